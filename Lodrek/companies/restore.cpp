#include "companies/restore.h"

#include "companies/archiveshared.h"
#include "companies/companylist.h"
#include "companies/companylistedit.h"
#include "companies/zipreader.h"
#include "data/globals.h"

#include <QFileInfo>

namespace {

ZipReader::Result extractEntry(ZipReader &zip, const ZipReader::Entry &entry, const QString &target, const TaskIo &io)
{
    return zip.extractToFile(entry.index, target, io.startProgress(archivetext::restoring()));
}

} // namespace

void RestoreTask::ReadCompanyList()
{
    m_companies.clear();
    const CompanyListRead read = readCompanyList();
    for (const CompanyEntry &e : read.entries)
        m_companies.append({e.name, e.file});
    if (!read.ok())
        m_io.warn(read.error);
}

void RestoreTask::RestoreAll(const QString &archive)
{
    for (Company &c : m_companies)
        c.found = c.restored = false;
    const bool wasOpen = !companyDbPath().isEmpty();
    closeCompanyDb();

    ZipReader zip;
    const bool opened = zip.open(archive);
    if (!opened)
        m_io.warn(archivetext::restoreFailed(QFileInfo(archive).fileName()));
    for (const ZipReader::Entry &entry : zip.entries()) {
        if (entry.folder)
            continue;
        Company *company = nullptr;
        for (Company &c : m_companies) {
            if (c.file == entry.name) {
                company = &c;
                break;
            }
        }
        if (!company)
            continue;
        company->found = true;
        if (!isPlainFileName(company->file)) {
            m_io.warn(companytext::unsafeName(company->file));
            continue;
        }
        if (extractEntry(zip, entry, company->file, m_io) == ZipReader::Result::Ok)
            company->restored = true;
        else
            m_io.warn(archivetext::restoreFailed(entry.name));
    }
    zip.close();

    if (wasOpen && m_io.reopenCompany)
        m_io.reopenCompany(true);

    int restored = 0;
    for (const Company &c : std::as_const(m_companies)) {
        if (!c.found)
            m_io.warn(QStringLiteral("Andmebaasi failis polnud:") + c.file);
        restored += c.restored ? 1 : 0;
    }
    // An archive that did not open restored nothing, even of an empty list.
    if (opened && restored == m_companies.size())
        m_io.info(QStringLiteral("Andmebaasid varukoopiast taastatud"));
    else if (restored > 0)
        m_io.info(QStringLiteral("Mõned andmebaasid varukoopiast taastatud"));
}

bool RestoreTask::RestoreOne(const QString &archive, const QString &file)
{
    if (!file.isEmpty() && !isPlainFileName(file)) {
        m_io.warn(companytext::unsafeName(file));
        return true;
    }
    const bool current = !file.isEmpty() && file == companyDbPath();
    if (current)
        closeCompanyDb();

    bool found = false;
    bool restored = false;
    ZipReader zip;
    if (!zip.open(archive))
        m_io.warn(archivetext::restoreFailed(QFileInfo(archive).fileName()));
    for (const ZipReader::Entry &entry : zip.entries()) {
        if (entry.folder || file.isEmpty() || entry.name != file)
            continue;
        found = true;
        if (extractEntry(zip, entry, file, m_io) == ZipReader::Result::Ok)
            restored = true;
        else
            m_io.warn(archivetext::restoreFailed());
    }
    zip.close();

    if (current && m_io.reopenCompany && !m_io.reopenCompany(true))
        return false;
    if (restored)
        m_io.info(QStringLiteral("Andmebaas varukoopiast taastatud"));
    else if (!found)
        m_io.warn(QStringLiteral("Seda andmebaasi varukoopias ei olnud"));
    return true;
}
