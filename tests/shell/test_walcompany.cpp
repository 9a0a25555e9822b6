#include "companies/archiveshared.h"
#include "companies/backup.h"
#include "companies/companylistedit.h"
#include "companies/zipreader.h"
#include "data/sql.h"
#include "shell/companyopen.h"
#include "shell/companytasks.h"
#include "shell/importdbdlg.h"
#include "shell/restoredlg.h"
#include "copyway.h"
#include "test_company_support.h"
#include "ui/messages.h"

#include <QTest>

// A company file in write-ahead-log mode (the file keeps the mode; another
// tool may have set it), open in the program with a change saved since it
// was opened: that change sits in the open connection's log. The program's
// own connection is no other program's write under way: every company file
// task takes the company with its saved change, as it takes any other.

using namespace companytest;

namespace {

const QString kCompany = QStringLiteral("Lodrek0001.db");

// The company's name in its books.
QString nameIn(const QString &file)
{
    return scalarOf(file, QStringLiteral("select NAME from ORGANISATION where ID = 1")).toString();
}

// The name the open company's own connection reads.
QString openName()
{
    sql::Query q(companyDb());
    const sql::FirstRow row = q.scalar({QStringLiteral("select NAME from ORGANISATION where ID = 1"), {}});
    return row.value().toString();
}

bool hasSideFiles(const QString &file)
{
    return QFileInfo::exists(file + QStringLiteral("-wal")) || QFileInfo::exists(file + QStringLiteral("-shm"))
        || QFileInfo::exists(file + QStringLiteral("-journal"));
}

QString abs(const QString &name) { return QDir::current().absoluteFilePath(name); }

// A task as the user starts it, and what it leaves.
struct Task {
    const char *name; // the test's
    const char *what;
    std::function<void(ScriptedDialogs &)> run;
    std::function<QStringList()> told;
    std::function<void()> check;
};

std::vector<Task> tasks()
{
    return {
        {"Koopia", "\"Koopia\" of the open company", copyFirstCompany,
         [] { return QStringList{QStringLiteral("Kas salvestada muutused?")}; },
         [] {
             EXPECT_EQ(nameIn(QStringLiteral("Lodrek0002.db")), QStringLiteral("Salvestatud"));
             EXPECT_EQ(readCompanyList().entries.size(), 2);
             EXPECT_TRUE(companyDb().isOpen());
             EXPECT_EQ(openName(), QStringLiteral("Salvestatud"));
         }},
        {"Backup", "the backup",
         [](ScriptedDialogs &dialogs) {
             dialogs.file(abs(QStringLiteral("c.zip")));
             BackupDatabases();
         },
         [] {
             return QStringList{QStringLiteral("Salvesta varukoopia"),
                                QStringLiteral("Varukoopia tehtud: ") + QDir::toNativeSeparators(abs(QStringLiteral("c.zip")))};
         },
         [] {
             ZipReader zip;
             ASSERT_TRUE(zip.open(QStringLiteral("c.zip")));
             ASSERT_EQ(zip.entries().size(), 2);
             ASSERT_EQ(zip.extractToFile(1, QStringLiteral("out.db")), ZipReader::Result::Ok);
             EXPECT_EQ(nameIn(QStringLiteral("out.db")), QStringLiteral("Salvestatud"));
             EXPECT_TRUE(companyDb().isOpen());
             EXPECT_EQ(openName(), QStringLiteral("Salvestatud"));
         }},
        {"Restore", "the restore of the open company",
         [](ScriptedDialogs &dialogs) {
             BackUpRestore dlg;
             dialogs.file(abs(QStringLiteral("b.zip")));
             dlg.currentBtn.click();
         },
         [] {
             return QStringList{archivetext::chooseArchiveTitle(), QStringLiteral("Andmebaas varukoopiast taastatud")};
         },
         [] {
             // Read by itself: the program holds the books it opened again.
             EXPECT_EQ(scalarAlone(kCompany, QStringLiteral("select NAME from ORGANISATION where ID = 1")).toString(),
                       QStringLiteral("Algne"));
             EXPECT_TRUE(companyDb().isOpen());
             EXPECT_EQ(openName(), QStringLiteral("Algne"));
         }},
        // The archive of another installation brings its own file of the
        // open company's name: that file whole, no log played into it.
        {"Import", "the import",
         [](ScriptedDialogs &dialogs) {
             ImportDlg dlg;
             QTest::keyClicks(&dlg.confirmEdit, QStringLiteral("jah"));
             dialogs.file(abs(QStringLiteral("other.zip")));
             dlg.importBtn.click();
         },
         [] {
             return QStringList{archivetext::chooseArchiveTitle(), QStringLiteral("Andmebaasid varukoopiast imporditud")};
         },
         [] {
             EXPECT_EQ(readBytes(kCompany), readBytes(QStringLiteral("other.db")));
             EXPECT_FALSE(hasSideFiles(kCompany));
             EXPECT_EQ(nameIn(kCompany), QStringLiteral("Teine"));
             EXPECT_FALSE(companyDb().isOpen());
         }},
    };
}

class WalCompany : public ShellFolder, public ::testing::WithParamInterface<int> {};

} // namespace

TEST_P(WalCompany, OpenWithASavedChangeIsTakenWithThatChange)
{
    const Task task = tasks().at(size_t(GetParam()));
    SCOPED_TRACE(task.what);
    ASSERT_TRUE(writeBytes(kCompany, readBytes(templateDb())));
    ASSERT_TRUE(execSql(kCompany, QStringLiteral("insert into ORGANISATION (ID, NAME) values (1, 'Algne')")));
    ASSERT_EQ(scalarOf(kCompany, QStringLiteral("pragma journal_mode = wal")).toString(), QStringLiteral("wal"));
    ASSERT_TRUE(writeCompanyList({{QStringLiteral("0001"), QStringLiteral("Üks"), kCompany}}));
    // The backup the restore reads, of the books as they were.
    ASSERT_TRUE(WriteBackup(QStringLiteral("b.zip"), backupFileList().files, TaskIo{}));
    // Another installation's archive, for the import.
    ASSERT_TRUE(writeBytes(QStringLiteral("other.db"), readBytes(templateDb())));
    ASSERT_TRUE(execSql(QStringLiteral("other.db"), QStringLiteral("insert into ORGANISATION (ID, NAME) values (1, 'Teine')")));
    makeArchive(QStringLiteral("other.zip"),
                {{kCompanyListFile, companyListBytes({{QStringLiteral("0001"), QStringLiteral("Teine"), kCompany}})},
                 {kCompany, readBytes(QStringLiteral("other.db"))}});

    {
        ScriptedDialogs quiet;
        ASSERT_TRUE(OpenCompany(kCompany, QStringLiteral("Üks")));
    }
    {
        sql::Query q(companyDb());
        ASSERT_TRUE(q.exec(sql::Statement{QStringLiteral("update ORGANISATION set NAME = 'Salvestatud' where ID = 1"), {}}));
    }
    // The change is in the open connection's log alone.
    ASSERT_GT(QFileInfo(kCompany + QStringLiteral("-wal")).size(), 0);
    ASSERT_EQ(openName(), QStringLiteral("Salvestatud"));

    ScriptedDialogs dialogs;
    task.run(dialogs);
    EXPECT_EQ(dialogs.texts().join(u'|').toStdString(), task.told().join(u'|').toStdString());
    task.check();
    CloseCompany();
}

INSTANTIATE_TEST_SUITE_P(EveryTask, WalCompany, ::testing::Range(0, int(tasks().size())),
                         [](const ::testing::TestParamInfo<int> &param) {
                             return std::string(tasks().at(size_t(param.param)).name);
                         });
