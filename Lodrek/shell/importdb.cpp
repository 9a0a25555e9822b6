/*
 * Replaces the company databases and the company list in the current folder with those of a zip
 * archive. The checks and the unpacking into a staging folder come first, so a bad archive is
 * turned down while the present files are untouched. Only then is the open company closed, the
 * unpacked databases put in place, those the archive does not bring removed, and the list replaced
 * last. The result tells the caller how far this went.
 */
#include "shell/importdb.h"

#include "shell/archiveprogress.h"
#include "shell/archiveshared.h"
#include "shell/companylist.h"
#include "shell/companylistedit.h"
#include "shell/companyopen.h"
#include "shell/zipreader.h"
#include "ui/messages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

namespace {

QString unchangedText() { return QStringLiteral("Andmebaase ei imporditud, senised andmebaasid jäid alles"); }

// Ends with the message that the old databases were kept, so it fits only returns made before
// CloseCompany.
ImportResult unchanged(const QString &why)
{
    Exclamation(why);
    Exclamation(unchangedText());
    return ImportResult::Unchanged;
}

} // namespace

// Spaces around the word and its case do not matter: " jah " passes, "JAH!" does not.
bool importConfirmed(const QString &typed) { return typed.trimmed().toUpper() == QStringLiteral("JAH"); }

ImportResult ImportFromArchive(const QString &archive)
{
    // The present list names the databases the import removes.
    const CompanyListRead present = readCompanyList();
    if (!present.ok()) {
        Exclamation(present.error);
        return ImportResult::Stopped;
    }

    ZipReader zip;
    if (!zip.open(archive))
        return unchanged(archivetext::restoreFailed(QFileInfo(archive).fileName()));
    QStringList names;
    for (const ZipReader::Entry &entry : zip.entries()) {
        if (entry.folder)
            continue;
        // The name is later joined to the staging folder and then used as a target in the current
        // one, so it is checked before anything is unpacked.
        if (!isPlainFileName(entry.name))
            return unchanged(archivetext::unsafeEntry(entry.name));
        if (!names.contains(entry.name))
            names << entry.name;
    }
    if (!names.contains(kCompanyListFile))
        return unchanged(QStringLiteral("Varukoopias pole ettevõtete nimekirja"));

    // QTemporaryDir deletes the folder and its contents when it goes out of scope, so the early
    // returns below need no clean-up.
    QTemporaryDir staging(QDir::current().absoluteFilePath(QStringLiteral(".Lodrek-import-XXXXXX")));
    if (!staging.isValid())
        return unchanged(archivetext::restoreFailed(QFileInfo(archive).fileName()));
    for (const ZipReader::Entry &entry : zip.entries()) {
        if (entry.folder)
            continue;
        ArchiveProgress progress(archivetext::restoring());
        const ZipReader::Result r = zip.extractToFile(
            entry.index, staging.filePath(entry.name),
            [&](qint64 done, qint64 total) { return progress.step(done, total); });
        if (r != ZipReader::Result::Ok)
            return unchanged(archivetext::restoreFailed(entry.name));
    }
    zip.close();

    const CompanyListRead incoming = readCompanyList(staging.filePath(kCompanyListFile));
    if (!incoming.ok())
        return unchanged(incoming.error);
    for (const CompanyEntry &e : incoming.entries)
        if (!e.file.isEmpty() && !isPlainFileName(e.file))
            return unchanged(companytext::unsafeName(e.file));

    // From here on the present companies give way.
    CloseCompany();
    bool failed = false;
    for (const QString &name : std::as_const(names)) {
        if (name == kCompanyListFile)
            continue;
        if (!replaceFile(staging.filePath(name), name)) {
            Exclamation(archivetext::restoreFailed(name));
            failed = true;
        }
    }
    const QSet<QString> brought(names.cbegin(), names.cend());
    // With databases a and c present and a and b in the archive, a and b are in place by now, c is
    // removed here and the new list follows. After a failed replacement both steps are skipped, so
    // the old list and the databases only it names remain.
    if (!failed) {
        for (const CompanyEntry &e : present.entries) {
            if (e.file.isEmpty() || brought.contains(e.file))
                continue;
            if (!isPlainFileName(e.file)) {
                Exclamation(companytext::unsafeName(e.file));
                continue;
            }
            QFile::remove(e.file);
        }
        failed = !replaceFile(staging.filePath(kCompanyListFile), kCompanyListFile);
        if (failed)
            Exclamation(archivetext::restoreFailed(kCompanyListFile));
    }
    if (failed) {
        Exclamation(QStringLiteral("Importimine jäi pooleli"));
        return ImportResult::Partial;
    }
    PromptOK(QStringLiteral("Andmebaasid varukoopiast imporditud"));
    return ImportResult::Imported;
}
