/*
 * Restores company databases from a zip archive by matching entry names with company file names
 * and extracting over the files in place. The open database is closed before its file is written
 * and reopened afterwards. RestoreAll() works on the companies that ReadCompanyList() collected,
 * so that has to run first; RestoreOne() needs only a file name.
 */
#include "shell/restore.h"

#include "data/globals.h"
#include "shell/archiveprogress.h"
#include "shell/archiveshared.h"
#include "shell/companylist.h"
#include "shell/companylistedit.h"
#include "shell/companyopen.h"
#include "shell/zipreader.h"
#include "ui/messages.h"

#include <QFileInfo>

namespace {

ZipReader::Result extractEntry(ZipReader &zip, const ZipReader::Entry &entry, const QString &target)
{
    // The progress object lives for one entry, and its answer to each step is handed back to the
    // extraction.
    ArchiveProgress progress(archivetext::restoring());
    return zip.extractToFile(entry.index, target,
                             [&](qint64 done, qint64 total) { return progress.step(done, total); });
}

} // namespace

void RestoreTask::ReadCompanyList()
{
    m_companies.clear();
    const CompanyListRead read = readCompanyList();
    // Entries that could be read are kept even when the list also reports an error.
    for (const CompanyEntry &e : read.entries)
        m_companies.append({e.name, e.file});
    if (!read.ok())
        Exclamation(read.error);
}

void RestoreTask::RestoreAll(const QString &archive)
{
    // The marks are reset so that a second run of the same task counts afresh.
    for (Company &c : m_companies)
        c.found = c.restored = false;
    // Noted before closing, so that only a company that was open is reopened.
    const bool wasOpen = !companyDbPath().isEmpty();
    closeCompanyDb();

    ZipReader zip;
    const bool opened = zip.open(archive);
    if (!opened)
        Exclamation(archivetext::restoreFailed(QFileInfo(archive).fileName()));
    for (const ZipReader::Entry &entry : zip.entries()) {
        if (entry.folder)
            continue;
        Company *company = nullptr;
        for (Company &c : m_companies) {
            // Names must be equal to the letter; entries that belong to no listed company are
            // skipped.
            if (c.file == entry.name) {
                company = &c;
                break;
            }
        }
        if (!company)
            continue;
        company->found = true;
        // The name becomes the target path, so anything but a plain file name is refused. The
        // company still counts as found and gets no second message below.
        if (!isPlainFileName(company->file)) {
            Exclamation(companytext::unsafeName(company->file));
            continue;
        }
        if (extractEntry(zip, entry, company->file) == ZipReader::Result::Ok)
            company->restored = true;
        else
            Exclamation(archivetext::restoreFailed(entry.name));
    }
    zip.close();

    if (wasOpen)
        ReopenCompany(true);

    // With three companies listed, three restored gives the full message, one or two the partial
    // one, and none no closing message.
    int restored = 0;
    for (const Company &c : std::as_const(m_companies)) {
        if (!c.found)
            Exclamation(QStringLiteral("Andmebaasi failis polnud:") + c.file);
        restored += c.restored ? 1 : 0;
    }
    // An archive that did not open restored nothing, even of an empty list.
    if (opened && restored == m_companies.size())
        PromptOK(QStringLiteral("Andmebaasid varukoopiast taastatud"));
    else if (restored > 0)
        PromptOK(QStringLiteral("Mõned andmebaasid varukoopiast taastatud"));
}

// False only when the open company could not be reopened. A refused name or a failed extraction
// has been reported and still gives true.
bool RestoreTask::RestoreOne(const QString &archive, const QString &file)
{
    if (!file.isEmpty() && !isPlainFileName(file)) {
        Exclamation(companytext::unsafeName(file));
        return true;
    }
    const bool current = !file.isEmpty() && file == companyDbPath();
    if (current)
        closeCompanyDb();

    bool found = false;
    bool restored = false;
    ZipReader zip;
    if (!zip.open(archive))
        Exclamation(archivetext::restoreFailed(QFileInfo(archive).fileName()));
    for (const ZipReader::Entry &entry : zip.entries()) {
        if (entry.folder || file.isEmpty() || entry.name != file)
            continue;
        found = true;
        if (extractEntry(zip, entry, file) == ZipReader::Result::Ok)
            restored = true;
        else
            Exclamation(archivetext::restoreFailed());
    }
    zip.close();

    if (current && !ReopenCompany(true))
        return false;
    if (restored)
        PromptOK(QStringLiteral("Andmebaas varukoopiast taastatud"));
    else if (!found)
        Exclamation(QStringLiteral("Seda andmebaasi varukoopias ei olnud"));
    return true;
}
