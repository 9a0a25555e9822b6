#include "companies/stagedbooks.h"

#include "companies/archiveshared.h"
#include "companies/companylist.h"
#include "companies/journals.h"
#include "companies/programform.h"
#include "companies/wholebooks.h"
#include "companies/zipreader.h"
#include "data/filefacts.h"
#include "data/readfile.h"
#include "data/savefile.h"
#include "data/sidefiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

QLatin1String stagingPrefix() { return QLatin1String(".Lodrek-import-"); }

QString stagingPattern() { return QDir::current().absoluteFilePath(stagingPrefix() + QStringLiteral("XXXXXX")); }

QString stagingFailure()
{
    // Asked of the folder: Qt's attempts leave no reason of their own.
    const QString folder = QDir::currentPath();
    const int error = ::faccessat(AT_FDCWD, QFile::encodeName(folder).constData(), W_OK | X_OK, AT_EACCESS) == 0 ? EIO : errno;
    return QStringLiteral("Kaustas %1 ei saanud luua ajutist kausta: %2")
        .arg(QDir::toNativeSeparators(folder), fileErrorReason(error));
}

QString sideFileOwner(const QString &entry)
{
    const qsizetype dash = entry.lastIndexOf(u'-');
    const QString owner = dash > 0 ? entry.left(dash) : QString();
    return !owner.isEmpty() && sideFilesOf(owner).contains(entry) ? owner : QString();
}

StagingRefusal stageCompanyFile(ZipReader &zip, const QString &file, const QString &staging, const TaskIo &io, bool books)
{
    const QDir folder(staging);
    for (const ZipReader::Entry &entry : zip.entries()) {
        const QString name = entry.fileName();
        if (name != file && !(name.startsWith(file) && sideFileOwner(name) == file))
            continue;
        // A link's data are the name of its target, a folder holds none:
        // neither is books, nor a side file of them.
        if (entry.kind != 0)
            return {entry.name,
                    books ? archivetext::notWholeBooks(entry.name, fileErrorReason(entry.kind))
                          : fileReadFailure(entry.name, entry.kind)};
        QString failure;
        const ZipReader::Result result =
            zip.extractToFile(entry.index, folder.filePath(entry.name), io.startProgress(archivetext::restoring()), {}, &failure);
        if (result != ZipReader::Result::Ok)
            return {entry.name, failure, result == ZipReader::Result::Cancelled};
    }
    // Nothing but the staged files lies in the folder: what SQLite plays
    // into the file is what the archive held for it.
    const QString staged = folder.filePath(file);
    if (QString unsettled; !settleJournal(staged, &unsettled))
        return {file, unsettled.replace(folder.path() + u'/', QString())};
    // Only whole books take the place of books; the company list is no
    // database.
    if (!books || file == kCompanyListFile)
        return {};
    bool cancelled = false;
    const int status = mendedBooksStatus(staged, io.startProgress(archivetext::restoring()), &cancelled);
    if (cancelled)
        return {file, QString(), cancelled};
    // Whole books come in the program's form, brought to it here, in the
    // task's own copy: they are whole still, the program's own write.
    if (status == 0) {
        const ProgramForm form = bringBooksToProgramForm(staged, true);
        if (!form.refused())
            return {QString(), QString(), false, true, form.rewritten};
        return {file, programFormFailure(QString(), file, form)};
    }
    // A rebuild short of room names the disk of the books' folder, not the archive.
    if (const QString room = rebuildRoomFailure(QFileInfo(folder.path()).absolutePath(), status); !room.isEmpty())
        return {file, room};
    return {file, withSchemaLack(archivetext::notWholeBooks(file, fileErrorReason(status)), staged, status)};
}

bool putStagedFile(const QString &staged, const QString &target, const TaskIo &io, const QString &text,
                   const std::function<bool()> &beforeReplace, QString *failure)
{
    const TaskIo::Step progress = io.startProgress(text);
    failure->clear();
    QFile in(staged);
    if (!openRegularFile(in, failure))
        return false;
    FileReplacement out(target);
    bool ok = out.open(QIODevice::WriteOnly);
    const qint64 total = in.size();
    qint64 done = 0;
    QByteArray buffer(256 * 1024, Qt::Uninitialized);
    while (ok) {
        const qint64 n = in.read(buffer.data(), buffer.size());
        if (n == 0)
            break;
        if (n < 0) {
            *failure = fileReadFailure(staged, EIO);
            return false;
        }
        ok = out.write(buffer.constData(), n) == n;
        done += n;
        if (ok && progress && progress(done, total))
            return false; // the writer drops what it wrote
    }
    // The copy on disk before the last moment to stop: a stop meanwhile
    // drops it.
    if (ok && !out.syncWritten([&] { return progress && progress(done, total); })) {
        *failure = out.failure();
        return false;
    }
    if (ok && io.stoppedAtLastStop())
        return false;
    // What beforeReplace refuses it has told in *failure.
    ok = ok && (!beforeReplace || beforeReplace()) && out.commit();
    if (!ok && failure->isEmpty())
        *failure = out.failure();
    return ok;
}
