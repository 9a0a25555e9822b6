#include "companies/companylist.h"
#include "companies/companylistedit.h"
#include "companies/journals.h"
#include "companies/wholebooks.h"
#include "companyfiles.h"
#include "support/commitsteps.h"
#include "waysin.h"

#include <algorithm>

// The company list names only books that are there, whole, at every moment
// of every way that changes the companies: a way stopped by force at any of
// its steps (the program killed, the machine switched off) leaves no company
// listed whose books it removed or had not yet put in place.

using namespace companytest;

namespace {

const CompanyEntry kOne{QStringLiteral("0001"), QStringLiteral("Üks"), QStringLiteral("Lodrek0001.db")};
const CompanyEntry kTwo{QStringLiteral("0002"), QStringLiteral("Kaks"), QStringLiteral("Lodrek0002.db")};
const CompanyEntry kFive{QStringLiteral("0005"), QStringLiteral("Viis"), QStringLiteral("Lodrek0005.db")};

// What a kill now would leave wrong: each company the list names whose
// books are not there, or not whole as they would open (with a journal or
// log beside them played in).
QStringList listedButNotWhole()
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
    }
    return wrong;
}

class ListSteps : public InFolder {
protected:
    // The folder of books: the companies of present, each with its books,
    // and the archive b.zip of the companies of archived.
    void makeFolder(const QList<CompanyEntry> &present, const QList<CompanyEntry> &archived)
    {
        for (const CompanyEntry &e : present)
            ASSERT_TRUE(writeBytes(e.file, companyBooks(e.name)));
        ASSERT_TRUE(writeCompanyList(present));
        QList<std::pair<QString, QByteArray>> entries{{kCompanyListFile, companyListBytes(archived)}};
        for (const CompanyEntry &e : archived)
            entries.append({e.file, companyBooks(QStringLiteral("Arhiivist ") + e.name)});
        makeArchive(QStringLiteral("../b.zip"), entries);
    }
};

} // namespace

TEST_F(ListSteps, EveryStepOfEveryWayLeavesAListOfBooksThatAreThereWhole)
{
    struct Way {
        const char *name;
        std::function<void()> run;
    };
    const QList<Way> ways{
        {"import", [] { importSays(QStringLiteral("../b.zip")); }},
        {"Kõik", [] { restoreAllSays(QStringLiteral("../b.zip")); }},
        {"Praegune", [] { restoreOneSays(QStringLiteral("../b.zip"), kOne.file); }},
        {"Koopia",
         [] {
             CompanyListEdit list;
             list.load();
             list.addCopy(0);
             list.save();
         }},
        {"Lisa",
         [] {
             CompanyListEdit list;
             list.load();
             list.addRow(templateDb());
             list.save();
         }},
        {"Kustuta",
         [] {
             CompanyListEdit list;
             list.load();
             list.markDeleted(1);
             list.save();
         }},
    };
    const struct {
        const char *what;
        QList<CompanyEntry> present;
        QList<CompanyEntry> archived;
    } folders[] = {
        {"an archive of fewer companies than the folder", {kOne, kTwo}, {kOne}},
        {"an archive of more companies than the folder", {kOne, kTwo}, {kOne, kTwo, kFive}},
    };
    for (const auto &folder : folders) {
        SCOPED_TRACE(folder.what);
        for (const Way &way : ways) {
            SCOPED_TRACE(way.name);
            for (const QString &name : QDir().entryList(QDir::Files | QDir::Hidden))
                ASSERT_TRUE(QFile::remove(name));
            makeFolder(folder.present, folder.archived);
            QStringList faults;
            {
                CommitSteps steps;
                steps.onStep = [&faults](CommitSteps::Step step, const QString &target) {
                    for (const QString &wrong : listedButNotWhole())
                        faults << CommitSteps::name(step) + u' ' + QFileInfo(target).fileName() + QStringLiteral(": ") + wrong;
                };
                way.run();
                ASSERT_FALSE(steps.steps.isEmpty());
            }
            faults << listedButNotWhole();
            EXPECT_EQ(faults, QStringList());
        }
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
