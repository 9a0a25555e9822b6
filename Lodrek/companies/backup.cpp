#include "companies/backup.h"

#include "companies/archiveshared.h"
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

bool archiveReadsBack(const QString &archive, const QList<std::pair<QString, qint64>> &expected)
{
    ZipReader zip;
    if (!zip.open(archive) || zip.entries().size() != expected.size())
        return false;
    for (qsizetype i = 0; i < expected.size(); ++i) {
        const ZipReader::Entry &e = zip.entries().at(i);
        if (e.folder || e.name != expected.at(i).first || e.size != expected.at(i).second)
            return false;
        NullDevice sink;
        if (zip.extract(e.index, sink) != ZipReader::Result::Ok)
            return false;
    }
    return true;
}

QString notOpenedText(const QString &file) { return QStringLiteral("Faili ei õnnestunud avada: ") + file; }

enum class BooksJudged { Taken, Refused, Cancelled };

// Judges the books of files by the rule every restore and the import take
// them back by (booksStatus), before anything is written: books that are
// not whole are named with their company and what is wrong. Books whose
// indexes alone are out of step are taken, a restore rebuilds them; any
// other books not whole refuse the backup, which would be one no restore
// takes back. A file that does not read is left to the backup's own words.
BooksJudged judgeBooks(const QStringList &files, const TaskIo &io)
{
    const CompanyListRead list = readCompanyList();
    const auto companyOf = [&list](const QString &file) {
        for (const CompanyEntry &e : list.entries)
            if (e.file == file)
                return e.name;
        return QString();
    };
    QStringList judged;
    for (const QString &file : files) {
        if (file == kCompanyListFile || judged.contains(file) || !isPlainFileName(file) || regularFileStatus(file) != 0
            || !settleJournal(file))
            continue;
        judged << file;
        bool cancelled = false;
        const int status = booksStatus(file, io.startProgress(QStringLiteral("Loon varukoopiat")), &cancelled);
        if (cancelled)
            return BooksJudged::Cancelled;
        if (!booksContentStatus(status))
            continue;
        const QString text = notWholeBooksText(companyOf(file), file, status);
        if (status != kIndexOutOfStep) {
            io.warn(withWriteFailure(QStringLiteral("Varukoopiat ei tehtud"), text));
            return BooksJudged::Refused;
        }
        io.warn(text);
    }
    return BooksJudged::Taken;
}

QString writeFailedText(const QString &archivePath, const QString &failure)
{
    return withWriteFailure(QStringLiteral("Varukoopia kirjutamine ebaõnnestus, varukoopiat ei tehtud: ") + archivePath, failure);
}

} // namespace

bool WriteBackup(const QString &archivePath, const QStringList &files, const TaskIo &io)
{
    for (const QString &f : files) {
        if (sameFile(f, archivePath)) {
            io.warn(QStringLiteral("Varukoopiat ei saa salvestada andmebaasi faili asemele: ") + archivePath);
            return false;
        }
    }

    // The books are judged as they are read, the open company closed; it
    // opens again whatever comes of the backup, so that books that no
    // longer open are not left open.
    closeCompanyDb();
    const auto reopen = [&io] {
        if (io.reopenCompany)
            io.reopenCompany(false);
    };
    if (const BooksJudged judged = judgeBooks(files, io); judged != BooksJudged::Taken) {
        if (judged == BooksJudged::Cancelled)
            io.info(QStringLiteral("Varukoopia tegemine katkestatud"));
        reopen();
        return false;
    }

    // The archive is made beside its final place and takes it when complete;
    // what writes cut off by a crash left in that folder goes first.
    FileReplacement part(archivePath, FileReplacement::Temporary::Named);
    if (!part.open(QIODevice::WriteOnly)) {
        io.warn(writeFailedText(archivePath, part.failure()));
        reopen();
        return false;
    }

    bool writeFailed = false;
    bool cancelled = false;
    QStringList missed;                      // listed files the archive does not hold
    QList<std::pair<QString, qint64>> added; // entry names and sizes, in order
    {
        xZipStream zip(part);
        QStringList seen;
        for (const QString &file : files) {
            if (writeFailed)
                break;
            // A file named twice (or the list named as a company) goes in once:
            // two entries of one name would make an archive nothing reads back.
            if (seen.contains(file))
                continue;
            seen << file;
            if (!isPlainFileName(file)) {
                io.warn(companytext::unsafeName(file));
                missed << file;
                continue;
            }
            // A pipe named like a company is not waited on, nor is it asked
            // to SQLite.
            if (const int status = regularFileStatus(file)) {
                io.warn(status == ENOENT ? notOpenedText(file) : fileReadFailure(file, status));
                missed << file;
                continue;
            }
            // A crash in the middle of a write leaves a journal; SQLite
            // settles it on opening, so the copy is of committed data. A
            // change that stays makes the file as it lies no books at all.
            QString unsettled;
            if (!settleJournal(file, &unsettled)) {
                io.warn(unsettled);
                missed << file;
                continue;
            }
            QFile in(file);
            QString unread;
            if (!openRegularFile(in, &unread)) {
                io.warn(unread);
                missed << file;
                continue;
            }
            const TaskIo::Step progress = io.startProgress(QStringLiteral("Loon varukoopiat"));
            const qint64 size = in.size();
            const bool ok = zip.AddStream(in, size, file, progress, QDateTime::currentDateTime());
            if (ok) {
                added.append({file, size});
                continue;
            }
            missed << file;
            switch (zip.lastError()) {
            case xZipStream::Error::Cancelled:
                cancelled = true;
                break;
            case xZipStream::Error::TooLarge:
                io.warn(QStringLiteral("Fail on varukoopia jaoks liiga suur: ") + file);
                continue;
            case xZipStream::Error::TooManyEntries:
                io.warn(QStringLiteral("Varukoopiasse ei mahu rohkem faile: ") + file);
                continue;
            case xZipStream::Error::Read:
                io.warn(QStringLiteral("Faili ei õnnestunud lugeda: ") + file);
                continue;
            default:
                writeFailed = true;
                break;
            }
            if (cancelled)
                break;
        }
        if (!cancelled && !writeFailed)
            writeFailed = !zip.Finish();
    }
    // The finished archive is read back with the program's own reader before
    // it counts as made: every entry by name and size, its data by CRC.
    if (!cancelled && !writeFailed)
        writeFailed = !archiveReadsBack(part.temporaryPath(), added);
    const bool made = !cancelled && !writeFailed && part.commit();
    if (!made)
        part.cancel();

    if (cancelled)
        io.info(QStringLiteral("Varukoopia tegemine katkestatud"));
    else if (!made)
        io.warn(writeFailedText(archivePath, part.failure()));
    reopen();
    if (made && missed.isEmpty())
        io.info(QStringLiteral("Varukoopia tehtud: ") + QDir::toNativeSeparators(archivePath));
    else if (made)
        io.warn(QStringLiteral("Varukoopia tehtud, kuid sellest puuduvad failid %1: %2")
                    .arg(missed.join(QStringLiteral(", ")), QDir::toNativeSeparators(archivePath)));
    return made;
}
