#include "companies/backup.h"

#include "companies/archiveshared.h"
#include "companies/booksmark.h"
#include "companies/companylist.h"
#include "companies/companylistedit.h"
#include "companies/zipreader.h"
#include "companies/zipstream.h"
#include "companies/journals.h"
#include "companies/wholebooks.h"
#include "data/globals.h"
#include "data/readfile.h"
#include "data/savefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <list>

BackupFiles backupFileList()
{
    BackupFiles out;
    if (!QFileInfo::exists(kCompanyListFile))
        return out;
    const CompanyListRead read = readCompanyList();
    if (!read.ok()) {
        out.error = read.error;
        return out;
    }
    out.files << kCompanyListFile;
    for (const CompanyEntry &e : read.entries)
        out.files << e.file;
    return out;
}

QString defaultBackupName(const QDate &today)
{
    return QStringLiteral("Varukoopia ") + QString::asprintf("%04d-%02d-%02d", today.year(), today.month(), today.day())
        + QStringLiteral(".zip");
}

namespace {

// Takes any bytes and keeps none: reading an entry back only for its CRC.
class NullDevice : public QIODevice {
public:
    NullDevice() { open(QIODevice::WriteOnly); }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *, qint64 len) override { return len; }
};

bool sameFile(const QString &a, const QString &b)
{
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

// Whether the archive reads back as expected, its bytes counted in progress
// (the entries' sizes), whose true stops it: Cancelled.
ZipReader::Result archiveReadsBack(const QString &archive, const QList<std::pair<QString, qint64>> &expected,
                                   const TaskIo::Step &progress)
{
    ZipReader zip;
    if (!zip.open(archive) || zip.entries().size() != expected.size())
        return ZipReader::Result::Damaged;
    qint64 total = 0;
    for (const auto &entry : expected)
        total += entry.second;
    qint64 before = 0; // the bytes of the entries read back before
    for (qsizetype i = 0; i < expected.size(); ++i) {
        const ZipReader::Entry &e = zip.entries().at(i);
        if (e.folder || e.name != expected.at(i).first || e.size != expected.at(i).second)
            return ZipReader::Result::Damaged;
        NullDevice sink;
        const ZipReader::Result read =
            zip.extract(e.index, sink, [&](qint64 done, qint64) { return progress && progress(before + done, total); });
        if (read != ZipReader::Result::Ok)
            return read;
        before += e.size;
    }
    return ZipReader::Result::Ok;
}

QString notOpenedText(const QString &file) { return QStringLiteral("Faili ei õnnestunud avada: ") + file; }
QString tooLargeText(const QString &file) { return QStringLiteral("Fail on varukoopia jaoks liiga suur: ") + file; }

enum class Judged { Taken, LeftOut, Cancelled };

// Whether the listed file goes into the archive, judged before anything is
// written: a name that stays in the program's folder, a regular file whose
// change settles (a crash's journal is played into it, so the copy is of
// committed books), books by the rule every restore and the import take
// them back by (booksStatus). Books whose indexes alone are out of step go
// in, a restore rebuilds them; any other books not whole, or a file that is
// not there or larger than an entry of the archive may be, are left out,
// told with the company and why: the size is known before anything is
// written, and a file left out of a write under way has the archive written
// again without it. A file that does not read is left to the write's own
// words.
Judged judgeFile(const QString &file, const QString &company, const TaskIo &io, std::list<HeldBooks> *holds)
{
    if (!isPlainFileName(file)) {
        io.warn(companytext::unsafeName(file));
        return Judged::LeftOut;
    }
    // A pipe named like a company is not waited on, nor is it asked to
    // SQLite.
    if (const int status = regularFileStatus(file)) {
        io.warn(status == ENOENT ? notOpenedText(file) : fileReadFailure(file, status));
        return Judged::LeftOut;
    }
    // The list is no database; books are held from their check to the
    // archive's end, so that the archive holds what was checked, a state
    // the books committed.
    if (file != kCompanyListFile && !holds->emplace_back(file).held()) {
        io.warn(holds->back().failure());
        holds->pop_back();
        return Judged::LeftOut;
    }
    if (QFileInfo(file).size() > xZipStream::kMaxEntrySize) {
        io.warn(tooLargeText(file));
        return Judged::LeftOut;
    }
    if (file == kCompanyListFile)
        return Judged::Taken;
    bool cancelled = false;
    const int status = booksStatus(file, io.startProgress(QStringLiteral("Loon varukoopiat")), &cancelled);
    if (cancelled)
        return Judged::Cancelled;
    if (!booksContentStatus(status))
        return Judged::Taken;
    io.warn(notWholeBooksText(company, file, status));
    return status == kIndexOutOfStep ? Judged::Taken : Judged::LeftOut;
}

QString writeFailedText(const QString &archivePath, const QString &failure)
{
    return withWriteFailure(QStringLiteral("Varukoopia kirjutamine ebaõnnestus, varukoopiat ei tehtud: ") + archivePath, failure);
}

// One write of the archive of files into part, the company list (the first
// of files, when listed) as list when that is not empty, else as it lies.
struct Written {
    bool failed = false;                     // the archive did not write: part's failure says why
    bool cancelled = false;                  // the user stopped it
    QString leftOut;                         // a file that did not go in, told: the archive is to be written again without it
    QList<std::pair<QString, qint64>> added; // entry names and sizes, in order
};

Written writeArchive(FileReplacement &part, const QStringList &files, const QByteArray &list, const TaskIo &io)
{
    Written out;
    QList<std::pair<QString, qint64>> &added = out.added;
    {
        xZipStream zip(part);
        for (const QString &file : files) {
            const TaskIo::Step progress = io.startProgress(QStringLiteral("Loon varukoopiat"));
            const QDateTime now = QDateTime::currentDateTime();
            bool ok = false;
            qint64 size = 0;
            if (file == kCompanyListFile && !list.isEmpty()) {
                size = list.size();
                ok = zip.AddString(list, file, progress, now);
            } else {
                QFile in(file);
                QString unread;
                if (!openRegularFile(in, &unread)) {
                    io.warn(unread);
                    out.leftOut = file;
                    return out;
                }
                size = in.size();
                ok = zip.AddStream(in, size, file, progress, now);
            }
            if (ok) {
                added.append({file, size});
                continue;
            }
            switch (zip.lastError()) {
            case xZipStream::Error::Cancelled:
                out.cancelled = true;
                return out;
            case xZipStream::Error::TooLarge:
                io.warn(tooLargeText(file));
                break;
            case xZipStream::Error::TooManyEntries:
                io.warn(QStringLiteral("Varukoopiasse ei mahu rohkem faile: ") + file);
                break;
            case xZipStream::Error::Read:
                io.warn(QStringLiteral("Faili ei õnnestunud lugeda: ") + file);
                break;
            default:
                out.failed = true;
                return out;
            }
            out.leftOut = file;
            return out;
        }
        out.failed = !zip.Finish();
    }
    return out;
}

// The finished archive read back with the program's own reader before it
// counts as made (every entry by name and size, its data by CRC) and synced,
// in a window of its own in which the user may stop it until the archive is
// put in its place.
Written archiveMade(FileReplacement &part, Written written, const TaskIo &io)
{
    if (written.failed || written.cancelled || !written.leftOut.isEmpty())
        return written;
    const TaskIo::Step progress = io.startProgress(QStringLiteral("Loon varukoopiat"));
    const ZipReader::Result read = archiveReadsBack(part.temporaryPath(), written.added, progress);
    written.cancelled = read == ZipReader::Result::Cancelled;
    written.failed = read != ZipReader::Result::Ok && !written.cancelled;
    if (read == ZipReader::Result::Ok && !part.syncWritten([&progress] { return progress && progress(1, 1); })) {
        written.cancelled = part.failure().isEmpty();
        written.failed = !written.cancelled;
    }
    if (!written.failed && !written.cancelled && io.stoppedAtLastStop())
        written.cancelled = true;
    written.failed = written.failed || (!written.cancelled && !part.commit());
    return written;
}

} // namespace

bool WriteBackup(const QString &archivePath, const QStringList &files, const TaskIo &io)
{
    const TaskFileNames taskNames;
    for (const QString &f : files) {
        if (sameFile(f, archivePath)) {
            io.warn(QStringLiteral("Varukoopiat ei saa salvestada andmebaasi faili asemele: ") + archivePath);
            return false;
        }
    }

    // The books are judged as they are read, each held meanwhile; the open
    // company stays open, held by the program. The company opens again,
    // whatever comes of the backup, when its connection was closed or its
    // books were left out (so that books that no longer open are not left
    // open), or the check found them with their indexes alone out of step
    // (mended as they open).
    const QString openFile = companyDbPath();
    const bool connected = companyDb().isOpen();
    std::list<HeldBooks> holds;
    QStringList missed; // listed files the archive does not hold
    const auto reopen = [&io, &openFile, connected, &holds, &missed] {
        holds.clear();
        if (io.reopenCompany && !openFile.isEmpty() && (!connected || missed.contains(openFile) || booksFoundOutOfStep(openFile)))
            io.reopenCompany(false);
    };
    const auto cancelled = [&io, &reopen] {
        io.info(QStringLiteral("Varukoopia tegemine katkestatud"));
        reopen();
        return false;
    };
    const CompanyListRead list = readCompanyList();
    const auto companyOf = [&list](const QString &file) {
        for (const CompanyEntry &e : list.entries)
            if (e.file == file)
                return e.name;
        return QString();
    };
    // A file named twice (or the list named as a company) goes in once: two
    // entries of one name would make an archive nothing reads back.
    QStringList taken;
    for (const QString &file : files) {
        if (taken.contains(file) || missed.contains(file))
            continue;
        switch (judgeFile(file, companyOf(file), io, &holds)) {
        case Judged::Taken:
            taken << file;
            break;
        case Judged::LeftOut:
            missed << file;
            break;
        case Judged::Cancelled:
            return cancelled();
        }
    }

    // The archive is made beside its final place and takes it when complete;
    // what writes cut off by a crash left in that folder goes first. A file
    // that does not go in after all is left out of a fresh write, so that
    // the archive's company list names exactly the files it holds.
    for (;;) {
        FileReplacement part(archivePath, FileReplacement::Temporary::Named);
        if (!part.open(QIODevice::WriteOnly)) {
            io.warn(writeFailedText(archivePath, part.failure()));
            reopen();
            return false;
        }
        QByteArray listBytes; // "" while it names no file left out
        if (!missed.isEmpty()) {
            // The list written names the companies of the list read: a list
            // that no longer reads would name none.
            if (!list.ok()) {
                io.warn(list.error);
                reopen();
                return false;
            }
            QList<CompanyEntry> kept;
            for (const CompanyEntry &e : list.entries)
                if (!missed.contains(e.file))
                    kept << e;
            listBytes = companyListBytes(kept);
        }
        const Written written = archiveMade(part, writeArchive(part, taken, listBytes, io), io);
        if (written.cancelled) {
            // What the backup made goes before it says it stopped: the box
            // may stay long, or the program end while it shows.
            part.cancel();
            return cancelled();
        }
        if (!written.leftOut.isEmpty()) {
            taken.removeAll(written.leftOut);
            missed << written.leftOut;
            continue;
        }
        if (written.failed) {
            const QString failed = writeFailedText(archivePath, part.failure());
            part.cancel();
            io.warn(failed);
            reopen();
            return false;
        }
        break;
    }
    reopen();
    if (missed.isEmpty())
        io.info(QStringLiteral("Varukoopia tehtud: ") + QDir::toNativeSeparators(archivePath));
    else
        io.warn(QStringLiteral("Varukoopia tehtud, kuid sellest puuduvad failid %1: %2")
                    .arg(missed.join(QStringLiteral(", ")), QDir::toNativeSeparators(archivePath)));
    return true;
}
