#include "companies/companylistedit.h"

#include "companies/booksmark.h"
#include "companies/journals.h"
#include "companies/programform.h"
#include "companies/unfinishedbooks.h"
#include "companies/stagedbooks.h"
#include "companies/wholebooks.h"
#include "data/filekind.h"
#include "data/readfile.h"
#include "data/savefile.h"
#include "data/sidefiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cerrno>
#include <unistd.h>

namespace companytext {
QString unsafeName(const QString &name) { return QStringLiteral("Lubamatu failinimi: ") + name; }
QString copyFailed(const QString &file) { return QStringLiteral("Ettevõtte andmebaasi ei õnnestunud luua: ") + file; }
QString deleteFailed(const QString &file) { return QStringLiteral("Andmebaasi faili ei õnnestunud kustutada: ") + file; }
QString listWriteFailed() { return QStringLiteral("Ettevõtete nimekirja ei õnnestunud salvestada"); }
QString copying(const QString &file) { return QStringLiteral("Loon ettevõtte andmebaasi ") + file; }
QString fileStillUsed(const QString &file, const QString &company)
{
    return QStringLiteral("Andmebaasi faili %1 ei kustutatud, sest seda kasutab ka ettevõte %2").arg(file, company);
}
QString damagedListKept(const QString &kept)
{
    return QStringLiteral("Ettevõtete nimekiri %1 ei olnud lõpuni loetav. Kõik selles nimetatud ettevõtted ei pruugi "
                          "olla näha; vana nimekiri on alles failina %2")
        .arg(kCompanyListFile, kept);
}
} // namespace companytext

QString CompanyListEdit::load()
{
    m_rows.clear();
    const CompanyListRead read = readCompanyList();
    m_damaged = read.exists && !read.ok();
    for (const CompanyEntry &e : read.entries) {
        Row row;
        row.id = e.id;
        row.name = e.name;
        row.file = e.file;
        if (!e.id.isEmpty())
            m_lastNo = std::max(m_lastNo, leadingNumber(e.id));
        m_rows.append(row);
    }
    return read.error;
}

int CompanyListEdit::findFile(const QString &file) const
{
    for (int i = 0; i < count(); ++i)
        if (m_rows.at(i).status != Deleted && m_rows.at(i).file == file)
            return i;
    return -1;
}

int CompanyListEdit::addRow(const QString &templateFile)
{
    Row row;
    row.status = New;
    row.templateFile = templateFile;
    // Anything of the next number's name may be on disk without a row (a file
    // left over from an earlier list, a link whose target is gone, a journal):
    // the number moves on rather than write over it or through it.
    for (;;) {
        ++m_lastNo;
        row.id = QString::asprintf("%04d", m_lastNo);
        row.file = companyFileName(row.id);
        bool named = false;
        for (const Row &r : std::as_const(m_rows))
            named = named || r.file == row.file;
        if (!named && takenCompanyName(row.file).isEmpty())
            break;
    }
    m_rows.append(row);
    return count() - 1;
}

int CompanyListEdit::addCopy(int source)
{
    const QString from = source >= 0 && source < count() ? m_rows.at(source).file : QString();
    if (!from.isEmpty() && !isCompanyFileName(from))
        return -1;
    return addRow(from);
}

void CompanyListEdit::setName(int row, const QString &name)
{
    if (row >= 0 && row < count())
        m_rows[row].name = name;
}

void CompanyListEdit::removeRow(int row)
{
    if (row >= 0 && row < count())
        m_rows.removeAt(row);
}

void CompanyListEdit::markDeleted(int row)
{
    if (row >= 0 && row < count())
        m_rows[row].status = Deleted;
}

namespace {

// Copies the file from to the new file to through the program's writer, so
// the copy is on disk when it is named anywhere. *failure: the write's
// failure, or a source that did not read (one that is gone or no regular
// file). progress, when given, gets the bytes copied, and is asked on while
// the copy is synced; its answer true stops the copy, which then leaves
// nothing in to's place, and so does lastStop's, asked once the copy is on
// disk, before it takes its name.
bool copyFileTo(const QString &from, const QString &to, QString *failure, const TaskIo::Step &progress = {},
                const std::function<bool()> &lastStop = {})
{
    QFile in(from);
    if (!openRegularFile(in, failure))
        return false;
    // The new file has the writer's permissions, not the source's: an
    // installed template may be read-only, the company must be writable. The
    // earlier file it keeps is none, so a write that fails even after the
    // renaming leaves nothing in the file's place.
    FileReplacement out(to);
    out.keepEarlier();
    bool ok = out.open(QIODevice::WriteOnly);
    const qint64 total = in.size();
    qint64 done = 0;
    QByteArray buffer(256 * 1024, Qt::Uninitialized);
    while (ok) {
        const qint64 n = in.read(buffer.data(), buffer.size());
        if (n <= 0) {
            ok = n == 0;
            if (ok && progress && !out.syncWritten([&] { return progress(done, total); })) {
                *failure = out.failure();
                return false; // stopped, or the failure named
            }
            if (ok && lastStop && lastStop())
                return false;
            ok = ok && out.commit();
            break;
        }
        ok = out.write(buffer.constData(), n) == n;
        done += n;
        if (ok && progress && progress(done, total))
            return false; // the writer drops what it wrote
    }
    if (failure->isEmpty())
        *failure = out.failure();
    return ok;
}

// Copies a company file beside the list, only to a name nothing holds, nor
// the names of its side files (takenCompanyName). *failure: the name found
// taken, the copy's failure, or a change left in the source that did not
// settle. The check of the source and the copy show their progress in one
// window, whose cancel sets *cancelled and leaves nothing made. True with
// *codesRewritten set when the copy's codes were brought to the program's
// spelling.
bool copyCompanyFile(const QString &from, const QString &to, const TaskIo &io, QString *failure, bool *cancelled,
                     bool *codesRewritten)
{
    failure->clear();
    *cancelled = false;
    *codesRewritten = false;
    if (const QString taken = takenCompanyName(to); !taken.isEmpty()) {
        *failure = fileWriteFailure(taken, EEXIST);
        return false;
    }
    // A pipe named like the source is not waited on.
    if (const int status = regularFileStatus(from)) {
        *failure = fileReadFailure(from, status);
        return false;
    }
    // A crash in the middle of a write to the source left a journal: the
    // copy is of its committed books, or is not made. The source is held
    // from its check to the copy's end: another program's commit would
    // make a copy of no state the books had.
    const HeldBooks held(from);
    if (!held.held()) {
        *failure = held.failure();
        return false;
    }
    // A file that is no whole books would make a company that never opens,
    // or opens to wrong books; one SQLite may not read it fails without a
    // word of why.
    int unread = 0;
    const QString refused = refusedCompanyFile(from, &unread);
    if (!refused.isEmpty()) {
        *failure = fileReadFailure(refused, unread);
        return false;
    }
    // Long on large books (about 20 s a gigabyte): the window stays painted
    // and the user may stop.
    const TaskIo::Step progress = io.startProgress(companytext::copying(to));
    // The copy is of the books checked only when nothing wrote the source
    // from its check to the copy's end.
    const QByteArray seen = booksSeen(from);
    if ((unread = booksStatus(from, progress, cancelled)) != 0 && unread != kIndexOutOfStep) {
        if (!*cancelled)
            *failure = withSchemaLack(fileReadFailure(from, unread), from, unread);
        return false;
    }
    const TaskIo::Step copied = [&progress, cancelled](qint64 done, qint64 total) {
        *cancelled = *cancelled || (progress && progress(done, total));
        return *cancelled;
    };
    // The copy's last moment to stop, once it is on disk.
    const auto lastStop = [&io, cancelled] { return *cancelled = io.stoppedAtLastStop(); };
    // Books another tool wrote come in the program's form; books that
    // cannot be brought to it are refused, the source as it was.
    const ProgramForm form = bringBooksToProgramForm(from, false);
    if (form.refused()) {
        *failure = programFormFailure(QString(), from, form);
        return false;
    }
    if (unread != kIndexOutOfStep && !form.rewritten) {
        if (!copyFileTo(from, to, failure, copied, lastStop))
            return false;
        markMadeBooks(to, !seen.isEmpty() && booksSeen(from) == seen);
        return true;
    }
    // Books whose indexes alone are out of step, or whose codes are not in
    // the program's spelling, come over as a restore takes them: mended and
    // brought to the program's form in a copy in a staging folder of the
    // task's own, the source as it was, and put in place only when whole.
    // The copy is of the books just checked: it is read through again only
    // once rebuilt. A copy stopped by force on the way leaves only that
    // folder, which the next start removes.
    QTemporaryDir staging(stagingPattern());
    if (!staging.isValid()) {
        *failure = stagingFailure();
        return false;
    }
    const QString staged = staging.filePath(to);
    if (!copyFileTo(from, staged, failure, copied))
        return false;
    if (unread == kIndexOutOfStep && (unread = rebuiltBooksStatus(staged, progress, cancelled)) != 0) {
        if (!*cancelled) {
            const QString room = rebuildRoomFailure(QDir::currentPath(), unread);
            *failure = room.isEmpty() ? fileReadFailure(from, unread) : room;
        }
        return false;
    }
    const ProgramForm brought = bringBooksToProgramForm(staged, true);
    if (brought.refused()) {
        *failure = programFormFailure(QString(), to, brought);
        return false;
    }
    if (!copyFileTo(staged, to, failure, copied, lastStop))
        return false;
    // The copy mended and checked again in the task's own folder.
    markMadeBooks(to, true);
    *codesRewritten = brought.rewritten;
    return true;
}

} // namespace

int removeCompanyFile(const QString &file, QString *culprit)
{
    *culprit = file;
    int error = 0;
    if (const QString irregular = irregularCompanyFile(file, &error); !irregular.isEmpty()) {
        *culprit = irregular;
        return error;
    }
    if (::unlink(QFile::encodeName(file).constData()) != 0 && errno != ENOENT)
        return errno;
    for (const QString &side : sideFilesOf(file))
        if (regularFileStatus(side, Links::Refuse) == 0 && ::unlink(QFile::encodeName(side).constData()) != 0
            && errno != ENOENT) {
            *culprit = side;
            return errno;
        }
    return 0;
}

bool CompanyListEdit::keepDamagedList(QStringList &warnings, QString *failure)
{
    if (!m_damaged)
        return true;
    if (!QFileInfo::exists(kCompanyListFile)) {
        m_damaged = false;
        return true;
    }
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString kept = kCompanyListFile + QStringLiteral(".vigane-") + stamp;
    for (int n = 2; nameHoldsFile(kept); ++n)
        kept = kCompanyListFile + QStringLiteral(".vigane-") + stamp + u'-' + QString::number(n);
    // A copy: the list itself is replaced only by the complete new one. The
    // list has no journal: it is no database.
    failure->clear();
    if (!copyFileTo(kCompanyListFile, kept, failure))
        return false;
    m_damaged = false;
    warnings << companytext::damagedListKept(kept);
    return true;
}

CompanyListEdit::SaveResult CompanyListEdit::save(const TaskIo &io)
{
    const TaskFileNames taskNames;
    SaveResult result;
    // The companies listed after the damage are named only by the old file:
    // it is kept before anything else happens, or nothing is done.
    QString failure;
    if (!keepDamagedList(result.warnings, &failure)) {
        result.warnings << withWriteFailure(companytext::listWriteFailed(), failure);
        return result;
    }
    // A stop between a copy and the list that names it, or between the list
    // and a deleted company's removal, leaves books no list names, which
    // the next start removes: the names are noted before. A new company's
    // name something took meanwhile is none of its: the copy is refused.
    QStringList noted;
    QStringList ours; // the books it makes or removes
    for (const Row &row : std::as_const(m_rows)) {
        if (row.status == New && !row.templateFile.isEmpty() && takenCompanyName(row.file).isEmpty())
            noted << row.file;
        if (row.status == Deleted && findFile(row.file) < 0) {
            noted << row.file;
            ours << row.file;
        }
    }
    if (!noteUnfinishedBooks(noted, &failure)) {
        result.warnings << withWriteFailure(companytext::listWriteFailed(), failure);
        dropUnfinishedBooks(noted); // a note renamed in place, though not synced
        return result;
    }
    const struct Settled {
        const QStringList &noted;
        const QStringList &ours;
        ~Settled() { dropUnfinishedBooks(noted, ours); }
    } settled{noted, ours};
    QList<Row> kept;
    QList<Going> going; // deleted rows whose files go after the list
    for (int index = 0; index < count(); ++index) {
        Row row = m_rows.at(index);
        if (row.status == New) {
            if (!row.file.isEmpty() && !row.templateFile.isEmpty()) {
                if (!isCompanyFileName(row.file)) {
                    result.warnings << companytext::unsafeName(row.file);
                    kept.append(row);
                    continue;
                }
                bool cancelled = false;
                bool codesRewritten = false;
                if (!copyCompanyFile(row.templateFile, row.file, io, &failure, &cancelled, &codesRewritten)) {
                    // Stopped by the user: the row goes with nothing made.
                    if (cancelled) {
                        result.removed << index;
                        continue;
                    }
                    result.warnings << withWriteFailure(companytext::copyFailed(row.file), failure);
                    kept.append(row);
                    continue;
                }
                ours << row.file;
                if (codesRewritten)
                    result.warnings << codesRewrittenText(row.name, row.file);
            }
            row.status = Stored;
            row.templateFile.clear();
        } else if (row.status == Deleted) {
            if (!row.file.isEmpty()) {
                if (!isCompanyFileName(row.file)) {
                    // The list may have come from elsewhere: the row goes,
                    // a file outside the program's folder is never touched.
                    result.warnings << companytext::unsafeName(row.file);
                    result.removed << index;
                    continue;
                }
                // Another company's books in the same file stay: only the row goes.
                const int user = findFile(row.file);
                if (user >= 0) {
                    result.warnings << companytext::fileStillUsed(row.file, m_rows.at(user).name);
                    result.removed << index;
                    continue;
                }
                // A pipe or a device named like the file or a side file is
                // none of the company's.
                int error = 0;
                if (const QString irregular = irregularCompanyFile(row.file, &error); !irregular.isEmpty()) {
                    result.warnings << withWriteFailure(companytext::deleteFailed(row.file), fileWriteFailure(irregular, error));
                    row.status = Stored;
                    kept.append(row);
                    continue;
                }
                // Its file goes once the list no longer names it.
                going.append({index, kept.size(), row});
                continue;
            }
            result.removed << index;
            continue;
        }
        kept.append(row);
    }
    m_rows = kept;
    failure.clear();
    result.listWritten = writeCompanyList(storedEntries(), kCompanyListFile, &failure);
    if (!result.listWritten) {
        result.warnings << withWriteFailure(companytext::listWriteFailed(), failure);
        // The list on disk still names them: their files stay.
        restoreRows(going);
        return result;
    }
    // Stopped by force between the list and a file's removal, the save
    // leaves books no list names, never a company listed without books.
    QList<Going> stayed;
    for (const Going &g : std::as_const(going)) {
        QString culprit;
        const int error = removeCompanyFile(g.row.file, &culprit);
        if (error)
            result.warnings << withWriteFailure(companytext::deleteFailed(g.row.file), fileWriteFailure(culprit, error));
        // A side file that stayed after its books went names no company.
        if (error && nameHoldsFile(g.row.file))
            stayed.append(g);
        else
            result.removed << g.index;
    }
    std::sort(result.removed.begin(), result.removed.end());
    if (!stayed.isEmpty()) {
        restoreRows(stayed);
        failure.clear();
        result.listWritten = writeCompanyList(storedEntries(), kCompanyListFile, &failure);
        if (!result.listWritten)
            result.warnings << withWriteFailure(companytext::listWriteFailed(), failure);
    }
    return result;
}

void CompanyListEdit::restoreRows(const QList<Going> &rows)
{
    // In their order, each at its place among the rows kept before it.
    qsizetype inserted = 0;
    for (Going g : rows) {
        g.row.status = Stored;
        m_rows.insert(g.at + inserted++, g.row);
    }
}

QList<CompanyEntry> CompanyListEdit::storedEntries() const
{
    QList<CompanyEntry> out;
    for (const Row &r : m_rows)
        if (r.status == Stored)
            out.append({r.id, r.name, r.file});
    return out;
}
