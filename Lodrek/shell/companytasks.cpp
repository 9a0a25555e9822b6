/*
 * Binds the callbacks of TaskIo to the shell's message boxes, progress windows and company
 * reopening, and runs the backup command through them. The backup gathers the file list, asks for
 * a target and then hands both to WriteBackup with a fresh TaskIo.
 */
#include "shell/companytasks.h"

#include "companies/archiveshared.h"
#include "companies/backup.h"
#include "shell/archiveprogress.h"
#include "shell/companyopen.h"
#include "ui/busyrun.h"
#include "ui/messages.h"

#include <QDir>
#include <memory>

TaskIo shellTaskIo()
{
    TaskIo io;
    io.notice = [](TaskIo::Kind kind, const QString &text) {
        if (kind == TaskIo::Kind::Info)
            PromptOK(text);
        else
            Exclamation(text);
    };
    // Shared by the progress and lastStop callbacks, so a stop in one of several progress windows
    // can still be asked for after that window is gone. Each window itself lives as long as the
    // step function that holds it.
    auto task = std::make_shared<ArchiveProgress::Task>();
    io.progress = [task](const QString &text) -> TaskIo::Step {
        auto window = std::make_shared<ArchiveProgress>(text, task);
        return [window](qint64 done, qint64 total) { return window->step(done, total); };
    };
    io.lastStop = [task] { return ArchiveProgress::lastStop(*task); };
    io.reopenCompany = [](bool reload) { return ReopenCompany(reload); };
    io.closeCompany = [] { CloseCompany(); };
    return io;
}

void BackupDatabases()
{
    const BackupFiles list = backupFileList();
    if (!list.error.isEmpty()) {
        Exclamation(list.error);
        return;
    }
    const QString folder = lastArchiveFolder();
    const QString archive =
        SelectFileSave(QStringLiteral("Salvesta varukoopia"), QDir(folder).filePath(defaultBackupName(QDate::currentDate())),
                       archivetext::zipFilter());
    if (archive.isEmpty())
        return;
    // Stored before the writing starts, so the choice is remembered even when the backup fails.
    setLastArchiveFolder(archive);
    // One run: the keys typed on while it works, between its progress
    // windows too, are dropped by the box that ends it.
    const BusyRun busy;
    WriteBackup(archive, list.files, shellTaskIo());
}
