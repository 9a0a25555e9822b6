#include "companies/importdb.h"

#include "companies/archiveshared.h"
#include "companies/booksmark.h"
#include "companies/companylist.h"
#include "companies/companylistedit.h"
#include "companies/journals.h"
#include "companies/stagedbooks.h"
#include "companies/unfinishedbooks.h"
#include "companies/zipreader.h"
#include "companies/programform.h"
#include "data/filefacts.h"
#include "data/filekind.h"
#include "data/globals.h"
#include "data/savefile.h"
#include "data/sidefiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <algorithm>
#include <cerrno>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString unchangedText() { return QStringLiteral("Andmebaase ei imporditud, senised andmebaasid jäid alles"); }

// The user stopped the import: what it staged goes first, then it says so.
ImportResult stopped(QTemporaryDir &staging, const TaskIo &io)
{
    staging.remove();
    io.info(QStringLiteral("Importimine katkestatud, senised andmebaasid jäid alles"));
    return ImportResult::Unchanged;
}

// A file of the archive beside the books that the import leaves out, and why.
QString leftOutText(const QString &entry, const QString &why)
{
    return withWriteFailure(QStringLiteral("Faili %1 varukoopiast ei imporditud").arg(entry), why);
}

ImportResult unchanged(const TaskIo &io, const QString &why)
{
    io.warn(why);
    io.warn(unchangedText());
    return ImportResult::Unchanged;
}

// Syncs the data folder once files have been renamed into it: until then
// a power cut can take the import back although it said done. False, the
// failure named after what was renamed, when the sync failed.
bool dataFolderSynced(const QString &renamed, const TaskIo &io)
{
    const int error = syncFolderOf(QDir::current().absoluteFilePath(kCompanyListFile));
    if (error == 0)
        return true;
    io.warn(withWriteFailure(archivetext::restoreFailed(renamed), fileWriteFailure(QDir::currentPath(), error)));
    return false;
}

// Why the file in the place name keeps it (refusalOfPlaces); "" when it
// may give way.
QString refusalOfPlace(const QString &name)
{
    int error = 0;
    if (const QString irregular = irregularCompanyFile(name, &error); !irregular.isEmpty())
        return fileWriteFailure(irregular, error);
    if (QString unsettled; !settleJournal(name, &unsettled))
        return unsettled;
    return {};
}

// Why the files in the places an import takes keep their places: names, the
// archive's files, replace theirs, and the present companies' files go. A
// pipe, a socket or a folder in the place of one, or of a company file's
// side file, would be replaced or removed itself or stop the import half
// way, none of it books of ours. A company file's side files are cleared as
// it gives way, which needs what they hold settled: a change that does not
// settle now (a journal SQLite does not open, another program's write under
// way) would stop the import after the first company was replaced. "" when
// the import may start; the company list, no database, has no side files.
QString refusalOfPlaces(const QStringList &names, const CompanyListRead &present)
{
    if (const int status = regularFileStatus(kCompanyListFile); status != 0 && status != ENOENT)
        return fileWriteFailure(kCompanyListFile, status);
    QStringList giving = names;
    giving.removeAll(kCompanyListFile);
    for (const CompanyEntry &e : present.entries)
        if (isCompanyFileName(e.file))
            giving << e.file;
    for (const QString &name : std::as_const(giving))
        if (const QString refusal = refusalOfPlace(name); !refusal.isEmpty())
            return refusal;
    return {};
}

// The files of the archive the import puts in place, in the archive's
// order: its entries but the side files of its company files, which are
// played into those in the staging folder (stageCompanyFile). "" in
// *refused, else the refusal of a side file whose company file the archive
// does not hold (it would be played into whatever file of that name there
// is). The company list's are refused before (ImportFromArchive).
QStringList filesInPlace(const QStringList &entries, QString *refused)
{
    // A file in a folder is no books, nor a side file of them.
    const auto ownerOf = [](const QString &name) { return isPlainFileName(name) ? sideFileOwner(name) : QString(); };
    QStringList files;
    for (const QString &name : entries)
        if (ownerOf(name).isEmpty())
            files << name;
    for (const QString &name : entries) {
        const QString owner = ownerOf(name);
        if (!owner.isEmpty() && !files.contains(owner)) {
            *refused = QStringLiteral("Fail %1 varukoopias kuulub andmebaasi %2 juurde, mida varukoopias pole").arg(name, owner);
            return {};
        }
    }
    return files;
}

// The room staging the files takes, but those left out: every entry of
// each and of its side files, as the archive declares them (of two entries
// of one name the earlier is there until the later takes its place), and
// for a rebuild of the indexes of books out of step in the file each
// plain file comes to, whose journal holds at most every page of it. No
// entry the import leaves out counts, whatever it declares; sizes no disk
// holds add up to the largest number, not past it.
qint64 roomToStage(const ZipReader &zip, const QStringList &files, const QStringList &leftOut)
{
    constexpr qint64 kAll = std::numeric_limits<qint64>::max();
    qint64 needed = 0;
    const auto add = [&needed](qint64 size) { needed = size < 0 || size > kAll - needed ? kAll : needed + size; };
    QMap<QString, qint64> rebuilt; // the books a file comes to: the last entry of its name
    for (const ZipReader::Entry &entry : zip.entries()) {
        const QString owner = !entry.folder && isPlainFileName(entry.name) ? sideFileOwner(entry.name) : QString();
        const QString file = owner.isEmpty() ? entry.name : owner;
        if (entry.folder || !files.contains(file) || leftOut.contains(file))
            continue;
        add(entry.size);
        if (owner.isEmpty() && file != kCompanyListFile && isPlainFileName(file))
            rebuilt.insert(file, entry.size);
    }
    for (const qint64 size : std::as_const(rebuilt))
        add(size);
    return needed;
}

// The folders of a file the archive keeps in a folder ("märkmed/2025.txt"):
// "märkmed"; none for a file beside the books. Empty with *plain false
// when a part of the name is no name the program takes (isPlainFileName):
// such a file is left out, never written.
QStringList foldersOf(const QString &entry, bool *plain)
{
    const QStringList parts = entry.split(u'/');
    *plain = std::all_of(parts.cbegin(), parts.cend(), [](const QString &part) { return isPlainFileName(part); });
    if (!*plain)
        return {};
    QStringList folders;
    for (qsizetype i = 1; i < parts.size(); ++i)
        folders << parts.mid(0, i).join(u'/');
    return folders;
}

// Why the folders a file in a folder goes into cannot take it ("" when they
// can): each is a folder there, or is not there and is made; a link is
// not followed out of the program's folder, and a file is no folder.
QString refusalOfFolders(const QStringList &folders)
{
    for (const QString &folder : folders) {
        struct stat st;
        if (::lstat(QFile::encodeName(folder).constData(), &st) != 0)
            return errno == ENOENT ? QString() : fileWriteFailure(folder, errno);
        if (!S_ISDIR(st.st_mode))
            return fileWriteFailure(folder, S_ISREG(st.st_mode) ? ENOTDIR : kNotRegularFile);
    }
    return {};
}

// Makes the folders of a file in a folder that are not there; 0, or the
// system's error with *failed naming the folder.
int makeFolders(const QStringList &folders, QString *failed)
{
    for (const QString &folder : folders) {
        if (::mkdir(QFile::encodeName(folder).constData(), 0777) != 0 && errno != EEXIST) {
            *failed = folder;
            return errno;
        }
    }
    return 0;
}

// Syncs the folders a file in a folder was renamed into, deepest first, up
// to the data folder (synced with the list): 0, or the system's error with
// *failed naming the file whose folder did not sync.
int syncFolders(const QString &file, const QStringList &folders, QString *failed)
{
    QString inside = file;
    for (qsizetype i = folders.size() - 1; i >= 0; --i) {
        if (const int error = syncFolderOf(inside)) {
            *failed = inside;
            return error;
        }
        inside = folders.at(i);
    }
    return 0;
}

// The place the archive's books file name takes until the list that names
// them is in place: name itself when no present list names it and nothing
// on disk holds it or a side file's name (takenCompanyName), else the first
// such of name with "_2", "_3", ... before its suffix that no file of the
// archive nor another place takes (avoid).
QString freePlace(const QString &name, const QSet<QString> &avoid, const QStringList &present)
{
    const auto free = [&present](const QString &place) {
        return isCompanyFileName(place) && !present.contains(place) && takenCompanyName(place).isEmpty();
    };
    if (free(name))
        return name;
    const QFileInfo info(name);
    const QString stem = info.suffix().isEmpty() ? name : info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
    for (int n = 2;; ++n) {
        const QString place = stem + u'_' + QString::number(n) + suffix;
        if (!avoid.contains(place) && free(place))
            return place;
    }
}

} // namespace

QStringList removeCutOffLeftovers()
{
    const TaskFileNames taskNames;
    removeWriteLeftovers(QDir::current().absoluteFilePath(kCompanyListFile));
    static const QRegularExpression name(QStringLiteral("^%1[A-Za-z0-9]{6}$").arg(QRegularExpression::escape(stagingPrefix())));
    const QFileInfoList found = QDir::current().entryInfoList(
        QStringList{stagingPrefix() + u'*'}, QDir::Dirs | QDir::Hidden | QDir::NoSymLinks | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : found)
        if (name.match(entry.fileName()).hasMatch())
            QDir(entry.filePath()).removeRecursively(); // links inside are removed, not followed
    return removeUnfinishedBooks();
}

bool importConfirmed(const QString &typed) { return typed.trimmed().toUpper() == QStringLiteral("JAH"); }

ImportResult ImportFromArchive(const QString &archive, const TaskIo &io)
{
    const TaskFileNames taskNames;
    // The present list names the databases the import removes.
    const CompanyListRead present = readCompanyList();
    if (!present.ok()) {
        io.warn(present.error);
        return ImportResult::Stopped;
    }

    ZipReader zip;
    if (!zip.open(archive))
        return unchanged(io, archivetext::notOpened(archive, zip));
    QStringList names;
    QStringList folders;                  // by their names without the "/"
    QMap<QString, QStringList> inFolders; // the files the archive keeps in folders, with their folders
    for (const ZipReader::Entry &entry : zip.entries()) {
        if (entry.folder) {
            folders << entry.fileName();
            continue;
        }
        // The company list is no database: its staging would play a
        // journal of it into it.
        if (sideFileOwner(entry.name) == kCompanyListFile)
            return unchanged(io, archivetext::unsafeEntry(entry.name));
        // No file in a folder is books: one whose name is no name the
        // program takes is left out, any other goes into its folder.
        bool plain = false;
        if (const QStringList into = foldersOf(entry.name, &plain); !plain) {
            io.warn(leftOutText(entry.name, archivetext::unsafeEntry(entry.name)));
            continue;
        } else if (!into.isEmpty()) {
            inFolders.insert(entry.name, into);
        }
        if (!names.contains(entry.name))
            names << entry.name;
    }
    if (!names.contains(kCompanyListFile))
        return unchanged(io, QStringLiteral("Varukoopias pole ettevõtete nimekirja"));

    QString refused;
    names = filesInPlace(names, &refused);
    if (!refused.isEmpty())
        return unchanged(io, refused);

    // A file in a folder keeps out of the place of a file the import puts in
    // place or removes: that name is made no folder.
    QStringList taken = names;
    for (const CompanyEntry &e : present.entries)
        taken << e.file;
    QStringList leftOut;
    for (auto it = inFolders.cbegin(); it != inFolders.cend(); ++it)
        if (taken.contains(it.value().constFirst()))
            leftOut << it.key();
    if (!roomFor(QDir::currentPath(), roomToStage(zip, names, leftOut)))
        return unchanged(io, noRoomText(QDir::currentPath()));
    QTemporaryDir staging(stagingPattern());
    if (!staging.isValid()) {
        // The folder of books refused it, not the archive: the folder is named.
        return unchanged(io, withWriteFailure(archivetext::restoreFailed(), stagingFailure()));
    }
    const auto refusedStaging = [&io, &staging](const StagingRefusal &refusal) {
        if (refusal.cancelled)
            return stopped(staging, io);
        return unchanged(io, withWriteFailure(archivetext::restoreFailed(refusal.entry), refusal.reason));
    };
    // The company list first, no database, with no side file: it names the
    // files that take the companies' places.
    if (const StagingRefusal refusal = stageCompanyFile(zip, kCompanyListFile, staging.path(), io); refusal.refused())
        return refusedStaging(refusal);
    const CompanyListRead incoming = readCompanyList(staging.filePath(kCompanyListFile));
    if (!incoming.ok())
        return unchanged(io, incoming.error);
    QSet<QString> listed;
    QSet<QString> checkedWhole;   // the books staged and checked whole
    QSet<QString> codesRewritten; // and of those, the books whose codes were rewritten
    for (const CompanyEntry &e : incoming.entries) {
        if (!e.file.isEmpty() && !isCompanyFileName(e.file))
            return unchanged(io, companytext::unsafeName(e.file));
        listed.insert(e.file);
    }
    for (const QString &name : std::as_const(leftOut))
        io.warn(leftOutText(name, fileWriteFailure(inFolders.value(name).constFirst(), EEXIST)));
    // Only the listed files must be whole books. Any other file (a note
    // kept beside the books) comes as it is, or is left out with a word
    // when it does not come whole: it is no reason to refuse the companies.
    for (const QString &name : std::as_const(names)) {
        if (name == kCompanyListFile || leftOut.contains(name))
            continue;
        const bool books = listed.contains(name);
        if (inFolders.contains(name) && !QDir(staging.path()).mkpath(inFolders.value(name).constLast())) {
            leftOut << name;
            io.warn(leftOutText(name, stagingFailure()));
            continue;
        }
        const StagingRefusal refusal = stageCompanyFile(zip, name, staging.path(), io, books);
        if (refusal.whole)
            checkedWhole.insert(name);
        if (refusal.codesRewritten)
            codesRewritten.insert(name);
        if (!refusal.refused())
            continue;
        if (books || refusal.cancelled)
            return refusedStaging(refusal);
        leftOut << name;
        io.warn(leftOutText(name, refusal.reason.isEmpty() ? archivetext::restoreFailed(refusal.entry) : refusal.reason));
    }
    zip.close();
    // A company the list names comes with its books, or the import would
    // remove the present ones and list a company without any.
    for (const CompanyEntry &e : incoming.entries) {
        if (e.file.isEmpty() || names.contains(e.file))
            continue;
        if (!folders.contains(e.file))
            return unchanged(io, archivetext::notInArchive(e.file));
        const QString folder = e.file + u'/';
        return unchanged(
            io,
            withWriteFailure(archivetext::restoreFailed(folder), archivetext::notWholeBooks(folder, fileErrorReason(EISDIR))));
    }
    // A file beside the books keeps out of a place that is not free to
    // take it.
    for (const QString &name : std::as_const(names)) {
        if (name == kCompanyListFile || listed.contains(name) || leftOut.contains(name))
            continue;
        QString refusal = refusalOfFolders(inFolders.value(name));
        if (refusal.isEmpty())
            refusal = refusalOfPlace(name);
        if (!refusal.isEmpty()) {
            leftOut << name;
            io.warn(leftOutText(name, refusal));
        }
    }
    for (const QString &name : std::as_const(leftOut))
        names.removeAll(name);
    if (const QString refusal = refusalOfPlaces(names, present); !refusal.isEmpty())
        return unchanged(io, refusal);

    // The archive's books take names no present list names and nothing on
    // disk holds: the present list names its own companies' books until the
    // list that names the archive's takes its place in one rename, and a
    // stop before leaves only books no list names, which the next start
    // removes (unfinishedbooks.h). An archive of another folder names other
    // companies' books by the present ones' names.
    QSet<QString> avoid(names.cbegin(), names.cend()); // no place for an archive's books
    for (const QString &name : std::as_const(leftOut))
        avoid.insert(name);
    QStringList presentFiles; // the present companies' books, which all go
    for (const CompanyEntry &e : present.entries) {
        if (isCompanyFileName(e.file) && !presentFiles.contains(e.file))
            presentFiles << e.file;
    }
    QMap<QString, QString> placeOf; // an archive's books file, and its place until the switch
    for (const QString &name : std::as_const(names)) {
        if (!listed.contains(name))
            continue;
        const QString place = freePlace(name, avoid, presentFiles);
        avoid.insert(place);
        placeOf.insert(name, place);
    }
    QStringList renamed; // the archive's books placed under another name
    for (auto it = placeOf.cbegin(); it != placeOf.cend(); ++it)
        if (it.key() != it.value())
            renamed << it.key();

    // From here on the present companies give way: the user's last moment
    // to stop the import.
    if (io.stoppedAtLastStop())
        return stopped(staging, io);
    // What a stop leaves unlisted the next start removes: the places of the
    // archive's books, and the present books once the list no longer names
    // them.
    QStringList noted = placeOf.values() + presentFiles;
    if (QString failure; !noteUnfinishedBooks(noted, &failure)) {
        dropUnfinishedBooks(noted); // a note renamed in place, though not synced
        return unchanged(io, withWriteFailure(archivetext::restoreFailed(kUnfinishedBooksFile), failure));
    }
    if (io.closeCompany)
        io.closeCompany();
    else
        closeCompanyDb();
    // Puts the staged file name in its place target, into its folders (made
    // when not there); "", or the failure of the write.
    const auto moveIn = [&staging, &inFolders](const QString &name, const QString &target) {
        const QStringList into = inFolders.value(name);
        QString failure;
        QString culprit = target;
        int error = makeFolders(into, &culprit);
        // The replaced file's journal would be played into the new one.
        if (error == 0 && target != kCompanyListFile && !clearJournals(target, &failure))
            return failure;
        if (error == 0 && (error = renameOver(staging.filePath(name), target)) != 0)
            culprit = target;
        if (error == 0)
            error = syncFolders(target, into, &culprit);
        return error == 0 ? QString() : fileWriteFailure(culprit, error);
    };
    const auto partial = [&io] {
        io.warn(QStringLiteral("Importimine jäi pooleli"));
        return ImportResult::Partial;
    };
    // Nothing present changed: the archive's books no list names go again.
    const auto takenBack = [&io, &placeOf, &noted](const QStringList &placed) {
        for (const QString &name : placed) {
            QString culprit;
            removeCompanyFile(placeOf.value(name), &culprit);
        }
        dropUnfinishedBooks(noted, noted);
        io.warn(unchangedText());
        return ImportResult::Partial;
    };
    QStringList placed; // the archive's books now in their places
    for (const QString &name : std::as_const(names)) {
        if (!listed.contains(name))
            continue;
        if (const QString failure = moveIn(name, placeOf.value(name)); !failure.isEmpty()) {
            io.warn(withWriteFailure(archivetext::restoreFailed(name), failure));
            return takenBack(placed);
        }
        placed << name;
    }
    // The companies' new names on disk before the list that names them.
    if (!dataFolderSynced(placed.join(QStringLiteral(", ")), io))
        return takenBack(placed);
    // The list that names the archive's companies by their places, in one
    // rename: the archive's own when it names them so.
    QList<CompanyEntry> placedEntries = incoming.entries;
    for (CompanyEntry &e : placedEntries)
        e.file = placeOf.value(e.file, e.file);
    if (renamed.isEmpty()) {
        if (const QString failure = moveIn(kCompanyListFile, kCompanyListFile); !failure.isEmpty()) {
            io.warn(withWriteFailure(archivetext::restoreFailed(kCompanyListFile), failure));
            return takenBack(placed);
        }
        if (!dataFolderSynced(kCompanyListFile, io))
            return partial(); // which list a power cut leaves the next start finds
    } else if (QString failure; !writeCompanyList(placedEntries, kCompanyListFile, &failure)) {
        io.warn(withWriteFailure(archivetext::restoreFailed(kCompanyListFile), failure));
        // Renamed and not synced, the list names the archive's companies
        // until a power cut may give the present one back.
        if (readCompanyList().entries != placedEntries)
            return takenBack(placed);
        return partial();
    }
    // The present books no list names any more go, and so does what lay
    // unlisted in the place of an archive's books, with their side files: a
    // journal left there would be played into the books that take the name.
    bool cleared = true;
    for (const CompanyEntry &e : present.entries)
        if (!e.file.isEmpty() && !isCompanyFileName(e.file))
            io.warn(companytext::unsafeName(e.file));
    for (const QString &file : presentFiles + renamed) {
        // Cleared first, while a link in the file's place still leads to
        // where SQLite keeps them.
        QString culprit;
        if (!clearJournals(file) || removeCompanyFile(file, &culprit) != 0)
            cleared = false;
    }
    // A file beside the books that does not come is left out with a word.
    for (const QString &name : std::as_const(names)) {
        if (name == kCompanyListFile || listed.contains(name))
            continue;
        if (const QString failure = moveIn(name, name); !failure.isEmpty())
            io.warn(leftOutText(name, failure));
    }
    // The archive's books renamed take their own names back, under the
    // archive's own list: each name first made a second name of its books,
    // the list switched in one rename, and only then the places go. A folder
    // where a file takes no second name (or a name that did not go) keeps
    // the places, named by the list in place.
    bool named = !renamed.isEmpty() && cleared && noteUnfinishedBooks(renamed, nullptr);
    QStringList linked;
    for (const QString &name : std::as_const(renamed)) {
        if (!named)
            break;
        named = ::link(QFile::encodeName(placeOf.value(name)).constData(), QFile::encodeName(name).constData()) == 0;
        if (named)
            linked << name;
    }
    if (named) {
        const int error = syncFolderOf(QDir::current().absoluteFilePath(kCompanyListFile));
        named = error == 0 && moveIn(kCompanyListFile, kCompanyListFile).isEmpty();
    }
    QStringList madeBooks = placeOf.values();
    if (!renamed.isEmpty() && !named) {
        for (const QString &name : std::as_const(linked))
            ::unlink(QFile::encodeName(name).constData());
    } else if (named) {
        if (!dataFolderSynced(kCompanyListFile, io))
            return partial();
        for (const QString &name : std::as_const(renamed))
            ::unlink(QFile::encodeName(placeOf.value(name)).constData());
        // A power cut before this sync brings back only names no list names.
        syncFolderOf(QDir::current().absoluteFilePath(kCompanyListFile));
        madeBooks = placeOf.keys();
    }
    dropUnfinishedBooks(noted + renamed, noted + renamed);
    // Noted once in their places, which changes the files' times, and after
    // the companies' own files are written.
    for (const QString &file : std::as_const(madeBooks))
        markMadeBooks(file, checkedWhole.contains(placeOf.key(file, file)));
    // Said once of each books whose codes were rewritten, by the first
    // company the list names them for and the file they now have.
    QStringList told{QStringLiteral("Andmebaasid varukoopiast imporditud")};
    for (const CompanyEntry &e : incoming.entries)
        if (codesRewritten.remove(e.file))
            told << codesRewrittenText(e.name, named ? e.file : placeOf.value(e.file, e.file));
    io.info(told.join(u'\n'));
    return ImportResult::Imported;
}
