#include "companies/restore.h"

#include "companies/archiveshared.h"
#include "companies/booksmark.h"
#include "companies/companylist.h"
#include "companies/companylistedit.h"
#include "companies/journals.h"
#include "companies/programform.h"
#include "companies/stagedbooks.h"
#include "companies/zipreader.h"
#include "data/globals.h"
#include "data/savefile.h"

#include <QDir>
#include <QSet>
#include <QTemporaryDir>
#include <algorithm>
#include <cerrno>
#include <functional>

namespace {

// How a company file's restore came out.
enum class Restored {
    Done,
    Failed,  // told
    Stopped, // the user stopped it: nothing told yet, nothing left of it
};

// Restores the company file file of zip, with whatever side files the
// archive holds for it, played into it in a staging folder first, so the
// company opens to the books the archive's company had committed. The old
// file's journal would be played into the restored file on its first
// opening: it is settled into the old file and cleared as the restored file
// is about to take its place. Failed, told with headline (the message of the
// file file) or the restore's message naming the entry at fault, when file
// stays as it was; Stopped, file as it was, once the staging folder is gone.
// Done with *codesRewritten set when the books' codes were brought to the
// program's spelling on the way (stageCompanyFile).
Restored restoreCompany(ZipReader &zip, const QString &file, const QString &headline, const TaskIo &io, bool *codesRewritten)
{
    *codesRewritten = false;
    QTemporaryDir staging(stagingPattern());
    if (!staging.isValid()) {
        io.warn(withWriteFailure(headline, stagingFailure()));
        return Restored::Failed;
    }
    const StagingRefusal staged = stageCompanyFile(zip, file, staging.path(), io);
    if (staged.cancelled)
        return Restored::Stopped;
    if (staged.refused()) {
        io.warn(withWriteFailure(staged.entry == file ? headline : archivetext::restoreFailed(staged.entry), staged.reason));
        return Restored::Failed;
    }
    QString failure;
    if (putStagedFile(
            staging.filePath(file), file, io, archivetext::restoring(),
            [&file, &failure] { return clearJournals(file, &failure); }, &failure)) {
        markMadeBooks(file, staged.whole);
        *codesRewritten = staged.codesRewritten;
        return Restored::Done;
    }
    // Only a stop leaves no reason.
    if (failure.isEmpty())
        return Restored::Stopped;
    io.warn(withWriteFailure(headline, failure));
    return Restored::Failed;
}

// Opens archive to restore the company files wanted names. False, with the
// reason told and nothing changed, when it does not open or the folder has
// no room for those files with their side files, each staged and then
// written in its place; an archive that does not open tells nothing of what
// it holds, so nothing more is said of it.
bool openArchive(ZipReader &zip, const QString &archive, const std::function<bool(const QString &entry)> &wanted,
                 const TaskIo &io)
{
    if (!zip.open(archive)) {
        io.warn(archivetext::notOpened(archive, zip));
        return false;
    }
    qint64 needed = 0;
    for (const ZipReader::Entry &entry : zip.entries()) {
        if (entry.folder)
            continue;
        if (wanted(entry.name))
            needed += 2 * entry.size;
        else if (const QString owner = sideFileOwner(entry.name); !owner.isEmpty() && wanted(owner))
            needed += entry.size;
    }
    if (roomFor(QDir::currentPath(), needed))
        return true;
    io.warn(noRoomText(QDir::currentPath()));
    return false;
}

// The name of the company the company list gives file, "" when none does.
QString listedCompanyName(const QString &file)
{
    for (const CompanyEntry &e : readCompanyList().entries)
        if (e.file == file)
            return e.name;
    return {};
}

// text, and below it what the user is told once of the restored books whose
// codes were brought to the program's spelling.
QString withRewrittenCodes(const QString &text, const QStringList &rewritten)
{
    return rewritten.isEmpty() ? text : (QStringList{text} + rewritten).join(u'\n');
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
    const TaskFileNames taskNames;
    for (Company &c : m_companies)
        c.found = c.restored = false;
    ZipReader zip;
    const auto listed = [this](const QString &entry) {
        return std::any_of(m_companies.cbegin(), m_companies.cend(), [&entry](const Company &c) { return c.file == entry; });
    };
    if (!openArchive(zip, archive, listed, m_io))
        return;
    const bool wasOpen = !companyDbPath().isEmpty();
    closeCompanyDb();
    // Each file once, with every entry of it and of its side files.
    QSet<QString> done;
    bool stopped = false;
    QStringList rewritten; // said of the books whose codes were rewritten
    for (const ZipReader::Entry &entry : zip.entries()) {
        if (stopped)
            break;
        // A folder or a link of a company file's name is found, and refused
        // as it is staged.
        const QString name = entry.fileName();
        if (done.contains(name))
            continue;
        // Every listed company whose file this is: two rows may name one file.
        QList<Company *> named;
        for (Company &c : m_companies)
            if (c.file == name)
                named << &c;
        if (named.isEmpty())
            continue;
        done.insert(name);
        for (Company *c : std::as_const(named))
            c->found = true;
        const QString file = named.first()->file;
        // The company list is never restored over (the import replaces it).
        if (!isCompanyFileName(file)) {
            m_io.warn(companytext::unsafeName(file));
            continue;
        }
        bool codesRewritten = false;
        const Restored outcome = restoreCompany(zip, file, archivetext::restoreFailed(entry.name), m_io, &codesRewritten);
        stopped = outcome == Restored::Stopped;
        if (codesRewritten)
            rewritten << codesRewrittenText(named.first()->name, file);
        for (Company *c : std::as_const(named))
            c->restored = outcome == Restored::Done;
    }
    zip.close();

    // Books that did not open again are no restore to report as done: the
    // user has been told they did not open.
    const bool reopened = !wasOpen || !m_io.reopenCompany || m_io.reopenCompany(true);

    int restored = 0;
    for (const Company &c : std::as_const(m_companies)) {
        // A stop leaves the rest unlooked for.
        if (!c.found && !stopped)
            m_io.warn(archivetext::notInArchive(c.file));
        restored += c.restored ? 1 : 0;
    }
    // Books rewritten are restored ones, said once with them; also when
    // the open company did not open again.
    if (!reopened) {
        if (!rewritten.isEmpty())
            m_io.info(rewritten.join(u'\n'));
        return;
    }
    if (stopped)
        m_io.info(archivetext::restoreStopped());
    if (restored == m_companies.size())
        m_io.info(withRewrittenCodes(QStringLiteral("Andmebaasid varukoopiast taastatud"), rewritten));
    else if (restored > 0)
        m_io.info(withRewrittenCodes(QStringLiteral("Mõned andmebaasid varukoopiast taastatud"), rewritten));
}

bool RestoreTask::RestoreOne(const QString &archive, const QString &file)
{
    const TaskFileNames taskNames;
    if (!file.isEmpty() && !isCompanyFileName(file)) {
        m_io.warn(companytext::unsafeName(file));
        return true;
    }
    ZipReader zip;
    if (!openArchive(
            zip, archive, [&file](const QString &entry) { return !file.isEmpty() && entry == file; }, m_io))
        return true;
    const bool current = !file.isEmpty() && file == companyDbPath();
    if (current)
        closeCompanyDb();

    const bool found = !file.isEmpty()
        && std::any_of(zip.entries().cbegin(), zip.entries().cend(),
                       [&file](const ZipReader::Entry &e) { return e.fileName() == file; });
    bool codesRewritten = false;
    const Restored outcome =
        found ? restoreCompany(zip, file, archivetext::restoreFailed(), m_io, &codesRewritten) : Restored::Failed;
    zip.close();
    const QStringList rewritten = codesRewritten ? QStringList{codesRewrittenText(listedCompanyName(file), file)} : QStringList();

    if (current && m_io.reopenCompany && !m_io.reopenCompany(true)) {
        if (codesRewritten)
            m_io.info(rewritten.constFirst());
        return false;
    }
    if (outcome == Restored::Done)
        m_io.info(withRewrittenCodes(QStringLiteral("Andmebaas varukoopiast taastatud"), rewritten));
    else if (outcome == Restored::Stopped)
        m_io.info(archivetext::restoreStopped());
    else if (!found)
        m_io.warn(QStringLiteral("Seda andmebaasi varukoopias ei olnud"));
    return true;
}
