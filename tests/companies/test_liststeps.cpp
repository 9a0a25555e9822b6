#include "companies/companylist.h"
#include "companies/companylistedit.h"
#include "companies/importdb.h"
#include "companies/journals.h"
#include "companies/wholebooks.h"
#include "companyfiles.h"
#include "support/commitsteps.h"
#include "waysin.h"
#include "data/savefile_fortests.h"

#include <algorithm>
#include <utility>

// The company list names only books that are there, whole, at every moment
// of every way that changes the companies: a way stopped by force at any of
// its steps (the program killed, the machine switched off) leaves no company
// listed whose books it removed or had not yet put in place.

using namespace companytest;

namespace {

const CompanyEntry kOne{QStringLiteral("0001"), QStringLiteral("Üks"), QStringLiteral("Lodrek0001.db")};
const CompanyEntry kTwo{QStringLiteral("0002"), QStringLiteral("Kaks"), QStringLiteral("Lodrek0002.db")};
const CompanyEntry kFive{QStringLiteral("0005"), QStringLiteral("Viis"), QStringLiteral("Lodrek0005.db")};
// The companies of another folder, whose books have the same file names.
const CompanyEntry kZeta{QStringLiteral("0001"), QStringLiteral("Zeta"), QStringLiteral("Lodrek0001.db")};
const CompanyEntry kEeta{QStringLiteral("0002"), QStringLiteral("Eeta"), QStringLiteral("Lodrek0002.db")};
const CompanyEntry kTheta{QStringLiteral("0005"), QStringLiteral("Theeta"), QStringLiteral("Lodrek0005.db")};

// The company a file of books belongs to: the name its books hold.
QString companyOf(const QString &file)
{
    return scalarOf(file, QStringLiteral("select NAME from ORGANISATION where ID = 1")).toString();
}

// Whose books a listed company may have: its own, the present or the
// archive's (ListSteps::makeFolder), and for a restore also the books the
// archive keeps under that file name, which the user chose to take back.
using Owners = std::function<QStringList(const CompanyEntry &listed)>;

// What a kill now would leave wrong: each company the list names whose
// books are not there, not whole as they would open (with a journal or log
// beside them played in), or another company's.
QStringList listedButNotWhole(const Owners &owners = {})
{
    QStringList wrong;
    const CompanyListRead list = readCompanyList();
    if (!list.ok())
        wrong << list.error;
    for (const CompanyEntry &e : list.entries) {
        if (!QFileInfo::exists(e.file)) {
            wrong << e.file + QStringLiteral(" puudub");
            continue;
        }
        QTemporaryDir moment;
        const QString copy = moment.filePath(e.file);
        for (const QString &suffix : {QString(), QStringLiteral("-journal"), QStringLiteral("-wal")})
            if (QFileInfo::exists(e.file + suffix))
                QFile::copy(e.file + suffix, copy + suffix);
        if (QString unsettled; !settleJournal(copy, &unsettled) || booksStatus(copy) != 0)
            wrong << e.file + QStringLiteral(" ei ole terve");
        else if (owners && !owners(e).contains(companyOf(copy)))
            wrong << e.file + QStringLiteral(" on ettevõtte ") + companyOf(copy) + QStringLiteral(" andmed, nimekirjas ")
                    + e.name;
    }
    return wrong;
}

// Whole books in the folder that the list does not name: what a way left
// half made, or half removed.
QStringList unlistedBooks()
{
    QStringList listed;
    for (const CompanyEntry &e : readCompanyList().entries)
        listed << e.file;
    QStringList unlisted;
    for (const QString &name : QDir().entryList(QDir::Files | QDir::Hidden))
        if (!listed.contains(name) && !isProgramFileName(name) && readBytes(name).startsWith(QByteArray("SQLite format 3", 16)))
            unlisted << name + QStringLiteral(" ei ole nimekirjas");
    return unlisted;
}

// What the next start leaves wrong after a kill now: the folder's files as
// they are, copied into a folder of their own, where the start's cleaning
// runs; each company listed with books not its own, and books left
// unlisted.
QStringList wrongAfterKill(const Owners &owners)
{
    QTemporaryDir moment;
    for (const QString &name : QDir().entryList(QDir::Files | QDir::Hidden))
        QFile::copy(name, moment.filePath(name));
    const QString here = QDir::currentPath();
    QDir::setCurrent(moment.path());
    removeCutOffLeftovers();
    QStringList wrong = listedButNotWhole(owners) + unlistedBooks();
    QDir::setCurrent(here);
    return wrong;
}

class ListSteps : public InFolder {
protected:
    // The folder of books: the companies of present, each with its books,
    // and the archive b.zip of the companies of archived, with files beside
    // them (a note) by their names.
    void makeFolder(const QList<CompanyEntry> &present, const QList<CompanyEntry> &archived, const QStringList &notes = {})
    {
        for (const CompanyEntry &e : present)
            ASSERT_TRUE(writeBytes(e.file, books(e.name)));
        ASSERT_TRUE(writeCompanyList(present));
        QList<std::pair<QString, QByteArray>> entries{{kCompanyListFile, companyListBytes(archived)}};
        for (const CompanyEntry &e : archived)
            entries.append({e.file, books(QStringLiteral("Arhiivist ") + e.name)});
        for (const QString &note : notes)
            entries.append({note, "märkmed"});
        makeArchive(QStringLiteral("../b.zip"), entries);
    }

    // The folder made again, every other file and folder gone, its archive
    // as it was made.
    void makeFolderAgain(const QList<CompanyEntry> &present)
    {
        for (const QString &name : QDir().entryList(QDir::Files | QDir::Hidden))
            ASSERT_TRUE(QFile::remove(name));
        for (const QString &name : QDir().entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden))
            ASSERT_TRUE(QDir(name).removeRecursively());
        for (const CompanyEntry &e : present)
            ASSERT_TRUE(writeBytes(e.file, books(e.name)));
        ASSERT_TRUE(writeCompanyList(present));
    }

private:
    // companyBooks, made once a name.
    QByteArray books(const QString &name)
    {
        if (!m_books.contains(name))
            m_books.insert(name, companyBooks(name));
        return m_books.value(name);
    }
    QMap<QString, QByteArray> m_books;
};

// Every way that changes the companies, as the program runs it.
struct Way {
    const char *name;
    std::function<void()> run;
    bool restore = false; // puts the archive's books of a file in that file's place
    QString copyOf;       // the company whose books a new company gets
};

const QList<Way> &ways()
{
    static const QList<Way> all{
        {"import", [] { importSays(QStringLiteral("../b.zip")); }, false, {}},
        {"Kõik", [] { restoreAllSays(QStringLiteral("../b.zip")); }, true, {}},
        {"Praegune", [] { restoreOneSays(QStringLiteral("../b.zip"), kOne.file); }, true, {}},
        {"Koopia",
         [] {
             CompanyListEdit list;
             list.load();
             list.addCopy(0);
             list.save();
         },
         false, kOne.name},
        {"Lisa",
         [] {
             CompanyListEdit list;
             list.load();
             list.addRow(templateDb());
             list.save();
         },
         false, companyOf(templateDb())},
        {"Kustuta",
         [] {
             CompanyListEdit list;
             list.load();
             list.markDeleted(1);
             list.save();
         },
         false,
         {}},
    };
    return all;
}

// The folders every way is run on: archives of the same folder and of
// another one, of fewer and of more companies than the folder, and one with
// a note named like a present company's books.
struct Folder {
    const char *what;
    QList<CompanyEntry> present;
    QList<CompanyEntry> archived;
    QStringList notes;
};

const QList<Folder> &folders()
{
    static const QList<Folder> all{
        {"an archive of fewer companies than the folder", {kOne, kTwo}, {kOne}, {}},
        {"an archive of more companies than the folder", {kOne, kTwo}, {kOne, kTwo, kFive}, {}},
        {"an archive of another folder of fewer companies", {kOne, kTwo}, {kZeta}, {}},
        {"an archive of another folder of more companies", {kOne, kTwo}, {kZeta, kEeta, kTheta}, {}},
        {"an archive with a note named like a present company's books", {kOne, kTwo}, {kZeta}, {kTwo.file}},
    };
    return all;
}

// Whose books a company listed after way on folder may have.
Owners ownersFor(const Way &way, const Folder &folder)
{
    return [&way, &folder](const CompanyEntry &listed) {
        QStringList owners{listed.name, QStringLiteral("Arhiivist ") + listed.name};
        for (const CompanyEntry &a : folder.archived)
            if (way.restore && a.file == listed.file)
                owners << QStringLiteral("Arhiivist ") + a.name;
        const bool made = std::none_of(folder.present.cbegin(), folder.present.cend(),
                                       [&listed](const CompanyEntry &e) { return e.file == listed.file; });
        if (made && !way.copyOf.isNull())
            owners << way.copyOf;
        return owners;
    };
}

} // namespace

TEST_F(ListSteps, EveryStepOfEveryWayLeavesAListOfBooksThatAreThereWhole)
{
    for (const Folder &folder : folders()) {
        SCOPED_TRACE(folder.what);
        makeFolder(folder.present, folder.archived, folder.notes);
        for (const Way &way : ways()) {
            SCOPED_TRACE(way.name);
            makeFolderAgain(folder.present);
            const Owners owners = ownersFor(way, folder);
            QStringList faults;
            {
                CommitSteps steps;
                bool looking = false; // the start's own writes are no step of the way
                steps.onStep = [&](CommitSteps::Step step, const QString &target) {
                    if (std::exchange(looking, true))
                        return;
                    const QString at = CommitSteps::name(step) + u' ' + QFileInfo(target).fileName() + QStringLiteral(": ");
                    for (const QString &wrong : listedButNotWhole(owners))
                        faults << at + wrong;
                    for (const QString &wrong : wrongAfterKill(owners))
                        faults << at + QStringLiteral("pärast käivitust: ") + wrong;
                    looking = false;
                };
                way.run();
                ASSERT_FALSE(steps.steps.isEmpty());
            }
            faults << listedButNotWhole(owners) << wrongAfterKill(owners);
            EXPECT_EQ(faults, QStringList());
        }
    }
}

// A disk that refuses any one step of a way (a file's sync, a rename, the
// folder's sync) leaves every company listed with its own books, whole, and
// the next start no books unlisted.
TEST_F(ListSteps, EveryStepOfEveryWayRefusedLeavesEachCompanyItsOwnBooks)
{
    for (const Folder &folder : folders()) {
        SCOPED_TRACE(folder.what);
        makeFolder(folder.present, folder.archived, folder.notes);
        for (const Way &way : ways()) {
            SCOPED_TRACE(way.name);
            makeFolderAgain(folder.present);
            QStringList all;
            {
                CommitSteps steps;
                way.run();
                all = steps.steps;
            }
            ASSERT_FALSE(all.isEmpty());
            const Owners owners = ownersFor(way, folder);
            for (qsizetype at = 0; at < all.size(); ++at) {
                SCOPED_TRACE(all.at(at).toStdString() + " refused, step " + std::to_string(at));
                makeFolderAgain(folder.present);
                {
                    CommitSteps steps;
                    int skip = 0;
                    for (qsizetype i = 0; i < at; ++i)
                        skip += all.at(i).section(u' ', 0, 0) == all.at(at).section(u' ', 0, 0) ? 1 : 0;
                    for (const CommitSteps::Step step :
                         {CommitSteps::Step::SyncFile, CommitSteps::Step::Rename, CommitSteps::Step::SyncFolder})
                        if (CommitSteps::name(step) == all.at(at).section(u' ', 0, 0))
                            steps.fail(step, EIO, skip);
                    way.run();
                }
                EXPECT_EQ(listedButNotWhole(owners), QStringList());
                // The next start.
                removeCutOffLeftovers();
                EXPECT_EQ(listedButNotWhole(owners) + unlistedBooks(), QStringList());
            }
        }
    }
}

// The editor whose list does not write lists again the companies it was
// deleting, whose books stay: a later save names them.
TEST_F(ListSteps, RefusedListWriteListsTheDeletedCompaniesAgain)
{
    for (const CommitSteps::Step refused : {CommitSteps::Step::SyncFile, CommitSteps::Step::Rename}) {
        SCOPED_TRACE(CommitSteps::name(refused).toStdString());
        for (const QString &name : QDir().entryList(QDir::Files | QDir::Hidden))
            ASSERT_TRUE(QFile::remove(name));
        makeFolder({kOne, kTwo, kFive}, {});
        const QByteArray two = readBytes(kTwo.file);
        CompanyListEdit list;
        list.load();
        list.markDeleted(1);
        list.markDeleted(2);
        {
            // The list's own write fails, whatever else is written.
            savefile::setStepHook([refused](CommitSteps::Step step, const QString &target) {
                return step == refused && QFileInfo(target).fileName() == kCompanyListFile ? EIO : 0;
            });
            const CompanyListEdit::SaveResult result = list.save();
            savefile::setStepHook({});
            EXPECT_FALSE(result.listWritten);
            EXPECT_EQ(result.removed, QList<int>());
        }
        EXPECT_EQ(readCompanyList().entries, (QList<CompanyEntry>{kOne, kTwo, kFive}));
        EXPECT_EQ(readBytes(kTwo.file), two);
        ASSERT_EQ(list.count(), 3);
        for (const CompanyEntry &e : {kOne, kTwo, kFive}) {
            const int row = list.findFile(e.file);
            ASSERT_GE(row, 0) << e.file.toStdString();
            EXPECT_EQ(list.rows().at(row).status, CompanyListEdit::Stored);
        }
        // A later save, of another change, keeps them listed.
        list.setName(0, QStringLiteral("Üks ja teine"));
        EXPECT_TRUE(list.save().listWritten);
        EXPECT_EQ(readCompanyList().entries,
                  (QList<CompanyEntry>{{kOne.id, QStringLiteral("Üks ja teine"), kOne.file}, kTwo, kFive}));
    }
}

// Deleting companies: a file that does not go keeps its company listed; the
// others go, and so do their rows.
TEST_F(ListSteps, DeletedCompanyWhoseFileStaysIsListedAgain)
{
    makeFolder({kOne, kTwo, kFive}, {});
    // A folder of that name cannot be removed as a file.
    ASSERT_TRUE(QFile::remove(kTwo.file));
    ASSERT_TRUE(QDir().mkpath(kTwo.file + QStringLiteral("/sees")));
    CompanyListEdit list;
    list.load();
    list.markDeleted(0);
    list.markDeleted(1);
    list.markDeleted(2);
    const CompanyListEdit::SaveResult result = list.save();
    EXPECT_TRUE(result.listWritten);
    EXPECT_EQ(result.removed, (QList<int>{0, 2}));
    EXPECT_EQ(result.warnings,
              QStringList{companytext::deleteFailed(kTwo.file)
                          + QStringLiteral("\nFaili Lodrek0002.db ei saanud kirjutada: see on kaust")});
    EXPECT_EQ(readCompanyList().entries, QList<CompanyEntry>{kTwo});
    EXPECT_FALSE(QFileInfo::exists(kOne.file));
    EXPECT_FALSE(QFileInfo::exists(kFive.file));
    ASSERT_EQ(list.count(), 1);
    EXPECT_EQ(list.rows().at(0).status, CompanyListEdit::Stored);
}
