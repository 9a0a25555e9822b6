/*
 * Lets the user pick a backup archive and hands it to a RestoreTask for the open company, all
 * companies or one from a list. The single restores meet in RestoreOne(), which asks for the
 * archive itself.
 */
#include "shell/restoredlg.h"

#include "data/globals.h"
#include "companies/archiveshared.h"
#include "shell/companytasks.h"
#include "forms/smalldialogs.h"
#include "ui/busyrun.h"
#include "ui/messages.h"

// The open company's file is remembered here, once, for the button that restores it.
BackUpRestore::BackUpRestore(QWidget *parent) : WithBackUpRestoreLayout<QDialog>(parent), m_currentFile(companyDbPath())
{
    setWindowTitle(QStringLiteral("Taastamine varukoopiast"));
    connect(&currentBtn, &QPushButton::clicked, this, [this] { RestoreOne(m_currentFile); });
    connect(&allBtn, &QPushButton::clicked, this, [this] { RestoreAll(); });
    connect(&otherBtn, &QPushButton::clicked, this, [this] { RestoreOther(); });
}

BackUpRestore::~BackUpRestore() = default;

QString BackUpRestore::ChooseBackupFile()
{
    const QString file = SelectFileOpen(archivetext::chooseArchiveTitle(), lastArchiveFolder(), archivetext::zipFilter());
    // A cancelled choice leaves the remembered folder as it was.
    if (!file.isEmpty())
        setLastArchiveFolder(file);
    return file;
}

void BackUpRestore::RestoreOne(const QString &file)
{
    const QString archive = ChooseBackupFile();
    if (archive.isEmpty())
        return;
    // One run, as the backup's.
    const BusyRun busy;
    RestoreTask task(shellTaskIo());
    // The task answers false when the open company was not reopened; the window then stays.
    if (task.RestoreOne(archive, file))
        accept();
}

void BackUpRestore::RestoreAll()
{
    const QString archive = ChooseBackupFile();
    RestoreTask task(shellTaskIo());
    task.ReadCompanyList();
    if (archive.isEmpty())
        return;
    const BusyRun busy;
    task.RestoreAll(archive);
    accept();
}

void BackUpRestore::RestoreOther()
{
    RestoreTask task(shellTaskIo());
    task.ReadCompanyList();
    // Names are added in the order of task.companies(), so the picked index is also the company's
    // index. With nothing picked the range test below fails and nothing is restored.
    int chosen = -1;
    {
        ReportListDlg pick(QStringLiteral("Vali ettevõte"), this);
        for (const RestoreTask::Company &c : task.companies())
            pick.Add(c.name);
        pick.exec();
        chosen = pick.GetIndex();
    }
    if (chosen >= 0 && chosen < task.companies().size())
        RestoreOne(task.companies().at(chosen).file);
    accept();
}
