#include "companies/backup.h"

#include "companies/archiveshared.h"
#include "companies/companylist.h"
#include "companies/companylistedit.h"
#include "companies/zipstream.h"
#include "data/globals.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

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

bool sameFile(const QString &a, const QString &b)
{
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

QString writeFailedText(const QString &archivePath)
{
    return QStringLiteral("Varukoopia kirjutamine ebaõnnestus, varukoopiat ei tehtud: ") + archivePath;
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

    // The archive is made beside its final place and renamed when complete.
    const QFileInfo target(archivePath);
    QTemporaryFile part(target.absolutePath() + u'/' + target.fileName() + QStringLiteral(".XXXXXX"));
    if (!part.open()) {
        io.warn(writeFailedText(archivePath));
        return false;
    }
    part.close();

    closeCompanyDb();
    bool writeFailed = false;
    bool cancelled = false;
    {
        xZipStream zip(part.fileName());
        writeFailed = !zip.isOpen();
        for (const QString &file : files) {
            if (writeFailed)
                break;
            if (!isPlainFileName(file)) {
                io.warn(companytext::unsafeName(file));
                continue;
            }
            QFile in(file);
            if (!QFileInfo(file).isFile() || !in.open(QIODevice::ReadOnly)) {
                io.warn(QStringLiteral("Faili ei õnnestunud avada") + file);
                continue;
            }
            const TaskIo::Step progress = io.startProgress(QStringLiteral("Loon varukoopiat"));
            const bool added = zip.AddStream(in, in.size(), file, progress, QDateTime::currentDateTime());
            if (added)
                continue;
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
    const bool made = !cancelled && !writeFailed && replaceFile(part.fileName(), archivePath);
    if (!made)
        QFile::remove(part.fileName());

    if (cancelled)
        io.info(QStringLiteral("Varukoopia tegemine katkestatud"));
    else if (!made)
        io.warn(writeFailedText(archivePath));
    if (io.reopenCompany)
        io.reopenCompany(false);
    if (made)
        io.info(QStringLiteral("Varukoopia tehtud: ") + QDir::toNativeSeparators(archivePath));
    return made;
}
