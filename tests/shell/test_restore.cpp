/*
 * Restores company databases from zip archives and checks the bytes on disk, the dialog texts and
 * the open company's connection. The fixture opens the first of three listed companies, writes
 * full.zip and keeps the bytes of the three files as they went in; a test then changes the
 * databases or builds an archive of its own and runs a RestoreTask. ReadCompanyList comes before
 * each RestoreAll, while RestoreOne is given a file name and also runs without that call.
 * RestoreOne returns true even where nothing was restored, so the outcome is read from the texts
 * and the bytes.
 */
#include "data/schema.h"
#include "companies/backup.h"
#include "companies/companylistedit.h"
#include "shell/companyopen.h"
#include "companies/restore.h"
#include "companies/zipstream.h"
#include "shell/companytasks.h"
#include "test_company_support.h"
#include "ui/messages.h"
#include "shell/archiveprogress_fortests.h"

#include <QSqlQuery>
#include <optional>

using namespace companytest;

namespace {

class Restore : public ShellFolder {
protected:
    void SetUp() override
    {
        ShellFolder::SetUp();
        // A fatal failure inside the helper ends only the helper, so it is checked here; without
        // the listed companies the steps below have nothing to work on.
        ASSERT_NO_FATAL_FAILURE(listThreeCompanies());
        ScriptedDialogs quiet;
        ASSERT_TRUE(OpenCompany(QStringLiteral("Lodrek0001.db"), QStringLiteral("Alfa")));
        ASSERT_TRUE(WriteBackup(QStringLiteral("full.zip"), backupFileList().files, shellTaskIo()));
        for (int i = 1; i <= 3; ++i)
            m_backedUp << readBytes(listedCompanyFile(i));
    }

    // Changes every company after the backup was taken.
    void changeAll()
    {
        // The connection is closed first, so the inserts go to files the program does not hold
        // open. The added row makes each file differ from its copy in the archive; without it a
        // restore that does nothing would pass.
        closeCompanyDb();
        for (int i = 1; i <= 3; ++i)
            ASSERT_TRUE(execSql(db(i), QStringLiteral("insert into DEPARTMENT (DEPARTMENTID, NAME) values ('D', 'later')")));
        ScriptedDialogs quiet;
        ASSERT_TRUE(ReopenCompany(false));
    }

    static QString db(int n) { return listedCompanyFile(n); }

    // Counted from 0 while the companies count from 1: company 3 is at index 2.
    QList<QByteArray> m_backedUp;
};

} // namespace

TEST_F(Restore, AllPutsEveryListedDatabaseBack)
{
    changeAll();
    RestoreTask task(shellTaskIo());
    task.ReadCompanyList();
    ScriptedDialogs dialogs;
    task.RestoreAll(QStringLiteral("full.zip"));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Andmebaasid varukoopiast taastatud")});
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(readBytes(db(i)), m_backedUp.at(i - 1)) << i;
    EXPECT_TRUE(companyDb().isOpen());
    EXPECT_EQ(companyDbPath(), db(1));
    EXPECT_EQ(OrgData().value(col::NAME).toString(), QStringLiteral("Firma 1"));
}

TEST_F(Restore, AllWithTwoOfThreeWarnsOnceAndSaysSome)
{
    // Company 2 is listed but not in the archive, and Lodrek9999.db is in the archive but not
    // listed: the first must be warned of and kept, the second must not be written.
    makeArchive(QStringLiteral("two.zip"),
                {{db(1), m_backedUp.at(0)}, {db(3), m_backedUp.at(2)}, {QStringLiteral("Lodrek9999.db"), "not listed"}});
    changeAll();
    const QByteArray second = readBytes(db(2));
    RestoreTask task(shellTaskIo());
    task.ReadCompanyList();
    ScriptedDialogs dialogs;
    task.RestoreAll(QStringLiteral("two.zip"));
    EXPECT_EQ(dialogs.texts(),
              (QStringList{QStringLiteral("Andmebaasi failis polnud:Lodrek0002.db"),
                           QStringLiteral("Mõned andmebaasid varukoopiast taastatud")}));
    EXPECT_EQ(readBytes(db(1)), m_backedUp.at(0));
    EXPECT_EQ(readBytes(db(2)), second);
    EXPECT_EQ(readBytes(db(3)), m_backedUp.at(2));
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("Lodrek9999.db")));
}

TEST_F(Restore, CaseDifferenceDoesNotMatch)
{
    // The entry differs from Lodrek0002.db only in the case of its first letter. Its content, x,
    // would show in the file if the names were taken as equal.
    makeArchive(QStringLiteral("case.zip"), {{QStringLiteral("lodrek0002.db"), "x"}});
    const QByteArray second = readBytes(db(2));
    RestoreTask task(shellTaskIo());
    ScriptedDialogs dialogs;
    EXPECT_TRUE(task.RestoreOne(QStringLiteral("case.zip"), db(2)));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Seda andmebaasi varukoopias ei olnud")});
    EXPECT_EQ(readBytes(db(2)), second);
}

TEST_F(Restore, CurrentIsRestoredAndReloaded)
{
    changeAll();
    ASSERT_EQ(companyDbPath(), db(1));
    // Changed through the open connection, so the name Firma 1 can only come back if the file is
    // replaced and OrgData is loaded anew.
    ASSERT_TRUE(execOnOpenCompany(QStringLiteral("update ORGANISATION set NAME = 'Muudetud' where ID = 1")));
    RestoreTask task(shellTaskIo());
    ScriptedDialogs dialogs;
    EXPECT_TRUE(task.RestoreOne(QStringLiteral("full.zip"), companyDbPath()));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Andmebaas varukoopiast taastatud")});
    EXPECT_EQ(readBytes(db(1)), m_backedUp.at(0));
    EXPECT_TRUE(companyDb().isOpen());
    EXPECT_EQ(OrgData().value(col::NAME).toString(), QStringLiteral("Firma 1"));
    // Only that file was written.
    EXPECT_NE(readBytes(db(2)), m_backedUp.at(1));
}

TEST_F(Restore, RestoreOneOfAnotherCompanyLeavesTheOpenOneOpen)
{
    changeAll();
    RestoreTask task(shellTaskIo());
    ScriptedDialogs dialogs;
    EXPECT_TRUE(task.RestoreOne(QStringLiteral("full.zip"), db(3)));
    EXPECT_EQ(readBytes(db(3)), m_backedUp.at(2));
    EXPECT_TRUE(companyDb().isOpen());
}

// Archives that must not change anything: the present data stay as they are.
TEST_F(Restore, BadArchivesLeaveThePresentDataUntouched)
{
    changeAll();
    const QByteArray good = readBytes(QStringLiteral("full.zip"));
    struct Bad {
        const char *name;
        QByteArray bytes;
    };
    QList<Bad> bad;
    {
        // Names that lead out of the folder, to an absolute path, into a subfolder and out again
        // with a backslash; none of them is a listed database.
        makeArchive(QStringLiteral("paths.zip"),
                    {{QStringLiteral("../x"), "up"},
                     {QStringLiteral("/etc/x"), "abs"},
                     {QStringLiteral("a/b.db"), "deep"},
                     {QStringLiteral("..\\y"), "back"}});
        bad.append({"paths", readBytes(QStringLiteral("paths.zip"))});
    }
    // A zip is read from the directory at its end, so losing the last 100 bytes takes away the
    // 22-byte end record.
    bad.append({"truncated", good.left(good.size() - 100)});
    {
        // A CRC that does not match the data (both headers alike, so the archive opens).
        QByteArray crc = good;
        const int local = 0; // first entry: the company list
        // The low two bytes of the compressed size are enough for a list under 65536 bytes. A
        // local header has 30 fixed bytes, then the name, then the data, so a list of 100 bytes
        // puts the second header at 130 plus the length of the list's name.
        const int listSize = int(quint8(crc[local + 18]) | (quint8(crc[local + 19]) << 8));
        const int second = 30 + kCompanyListFile.size() + listSize;
        crc[second + 14] = char(crc[second + 14] ^ 0x5A);
        // The directory's offset starts six bytes before the end of the file, as the archive has
        // no comment. A directory entry has 46 fixed bytes and then the name, so the second entry
        // follows the one for the list.
        const int directory = int(quint8(crc[crc.size() - 6]) | (quint8(crc[crc.size() - 5]) << 8)
                                  | (quint8(crc[crc.size() - 4]) << 16) | (quint8(crc[crc.size() - 3]) << 24));
        const int secondCentral = directory + 46 + kCompanyListFile.size();
        crc[secondCentral + 16] = char(crc[secondCentral + 16] ^ 0x5A);
        bad.append({"crc", crc});
    }
    for (const Bad &b : bad) {
        ASSERT_TRUE(writeBytes(QStringLiteral("bad.zip"), b.bytes));
        // Taken after bad.zip is written, as that file lies in the same folder and would otherwise
        // count as a change.
        const auto before = snapshot(dir());
        const auto outside = snapshot(root());
        RestoreTask task(shellTaskIo());
        task.ReadCompanyList();
        {
            ScriptedDialogs dialogs;
            task.RestoreAll(QStringLiteral("bad.zip"));
            EXPECT_FALSE(dialogs.texts().contains(QStringLiteral("Andmebaasid varukoopiast taastatud"))) << b.name;
        }
        {
            ScriptedDialogs dialogs;
            EXPECT_TRUE(task.RestoreOne(QStringLiteral("bad.zip"), db(1))) << b.name;
            EXPECT_FALSE(dialogs.texts().contains(QStringLiteral("Andmebaas varukoopiast taastatud"))) << b.name;
        }
        if (QByteArray(b.name) == "crc") {
            // The damaged entry is Lodrek0001.db; the others came back whole.
            EXPECT_EQ(snapshot(dir()).value(db(1)), before.value(db(1)));
        } else {
            EXPECT_EQ(snapshot(dir()), before) << b.name;
        }
        EXPECT_EQ(snapshot(root()), outside) << b.name;
        EXPECT_TRUE(companyDb().isOpen()) << b.name;
    }
    // Fails only on the content this archive carries, so a file of that name already on the
    // machine does not break the test.
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/etc/x")) && readBytes(QStringLiteral("/etc/x")) == "abs");
}

// A chosen file that is no backup archive is named as such, and a file that
// cannot be read is said to be so; nothing more is said of an archive that
// told nothing of what it holds, and the companies stay untouched.
TEST_F(Restore, FileThatIsNoArchiveIsNamedSo)
{
    changeAll();
    const QByteArray good = readBytes(QStringLiteral("full.zip"));
    const QString notAnArchive = QStringLiteral("Fail ei ole Lodreki varukoopia või on rikutud: old.zip");
    struct Case {
        const char *what;
        std::optional<QByteArray> bytes; // none: no such file
        QString said;
    };
    const Case cases[] = {
        {"text", QByteArray("Lihtsalt tekst, mitte varukoopia\r\n"), notAnArchive},
        {"picture", QByteArray("\x89PNG\r\n\x1a\n") + QByteArray(200, '\0'), notAnArchive},
        {"truncated", good.left(good.size() / 2), notAnArchive},
        {"missing", std::nullopt, QStringLiteral("Taastamine ebaõnnestus, faili ei õnnestunud lugeda/kirjutada: old.zip")},
    };
    for (const auto &[what, bytes, said] : cases) {
        SCOPED_TRACE(what);
        // The file of the round before must go, or the missing case would read it.
        QFile::remove(QStringLiteral("old.zip"));
        if (bytes) {
            ASSERT_TRUE(writeBytes(QStringLiteral("old.zip"), *bytes));
        }
        const auto before = snapshot(dir());
        RestoreTask task(shellTaskIo());
        task.ReadCompanyList();
        {
            ScriptedDialogs dialogs;
            task.RestoreAll(QStringLiteral("old.zip"));
            EXPECT_EQ(dialogs.texts(), QStringList{said});
        }
        {
            ScriptedDialogs dialogs;
            EXPECT_TRUE(task.RestoreOne(QStringLiteral("old.zip"), db(1)));
            EXPECT_EQ(dialogs.texts(), QStringList{said});
        }
        EXPECT_EQ(snapshot(dir()), before);
        EXPECT_TRUE(companyDb().isOpen());
    }
}

TEST_F(Restore, DamagedEntryIsReportedAndCountsOnlyWhatWasRestored)
{
    changeAll();
    makeArchive(QStringLiteral("one.zip"), {{db(2), m_backedUp.at(1)}});
    QByteArray bytes = readBytes(QStringLiteral("one.zip"));
    // Entry data start after 30 header bytes and the name: with the 13 characters of Lodrek0002.db
    // the byte turned is 30 + 13 + 100 = 143. The headers stay as they were, so the archive opens
    // and the damage shows only when the entry is read out.
    bytes[30 + db(2).size() + 100] = char(bytes[30 + db(2).size() + 100] ^ 0xFF);
    ASSERT_TRUE(writeBytes(QStringLiteral("one.zip"), bytes));
    const QByteArray second = readBytes(db(2));
    RestoreTask task(shellTaskIo());
    ScriptedDialogs dialogs;
    EXPECT_TRUE(task.RestoreOne(QStringLiteral("one.zip"), db(2)));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Taastamine ebaõnnestus, faili ei õnnestunud lugeda/kirjutada")});
    EXPECT_EQ(readBytes(db(2)), second);
}

TEST_F(Restore, CancelLeavesTheCompanyAsItWas)
{
    changeAll();
    const QByteArray first = readBytes(db(1));
    // The hook is called as the work goes on, and its true asks to stop, so the restore is
    // cancelled at the first report of progress.
    archiveprogress::setTestHook([](const QString &text, qint64, qint64) {
        EXPECT_EQ(text, QStringLiteral("Taastan varukoopiast"));
        return true;
    });
    RestoreTask task(shellTaskIo());
    ScriptedDialogs dialogs;
    EXPECT_TRUE(task.RestoreOne(QStringLiteral("full.zip"), db(1)));
    EXPECT_EQ(readBytes(db(1)), first);
    EXPECT_TRUE(companyDb().isOpen());
    EXPECT_FALSE(dialogs.texts().contains(QStringLiteral("Andmebaas varukoopiast taastatud")));
}

// Junk in the archive in the open company's place is refused: the books
// stay as they were, and open.
TEST_F(Restore, UnreadableArchivedCompanyIsNotRestored)
{
    // The entry is whole as far as the zip goes, so its checksum fits and the refusal has to come
    // from looking at the content as a database.
    makeArchive(QStringLiteral("junk.zip"), {{db(1), QByteArray(8192, 'j')}});
    const QByteArray present = readBytes(db(1));
    RestoreTask task(shellTaskIo());
    ScriptedDialogs dialogs;
    EXPECT_TRUE(task.RestoreOne(QStringLiteral("junk.zip"), db(1)));
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("Taastamine ebaõnnestus, faili ei õnnestunud lugeda/kirjutada\n"
                                         "Fail %1 varukoopias ei ole terve andmebaas: see ei ole andmebaas")
                              .arg(db(1))});
    EXPECT_EQ(readBytes(db(1)), present);
    EXPECT_TRUE(companyDb().isOpen());
    EXPECT_EQ(companyDbPath(), db(1));
    EXPECT_EQ(companyName(), QStringLiteral("Alfa"));
}

TEST_F(Restore, ListedUnsafeFileIsRefused)
{
    // The target exists and the archive has an entry of exactly the listed name, so neither a
    // missing file nor a missing entry can stop the write; only the check of the name can.
    ASSERT_TRUE(writeBytes(QDir(root()).filePath(QStringLiteral("x")), "outside"));
    ASSERT_TRUE(writeCompanyList({{QStringLiteral("1"), QStringLiteral("Väljas"), QStringLiteral("../x")}}));
    makeArchive(QStringLiteral("up.zip"), {{QStringLiteral("../x"), "overwritten"}});
    RestoreTask task(shellTaskIo());
    task.ReadCompanyList();
    ScriptedDialogs dialogs;
    task.RestoreAll(QStringLiteral("up.zip"));
    EXPECT_TRUE(dialogs.texts().contains(companytext::unsafeName(QStringLiteral("../x"))));
    EXPECT_EQ(readBytes(QDir(root()).filePath(QStringLiteral("x"))), QByteArray("outside"));
    dialogs.clear();
    EXPECT_TRUE(task.RestoreOne(QStringLiteral("up.zip"), QStringLiteral("../x")));
    EXPECT_EQ(dialogs.texts(), QStringList{companytext::unsafeName(QStringLiteral("../x"))});
    EXPECT_EQ(readBytes(QDir(root()).filePath(QStringLiteral("x"))), QByteArray("outside"));
}
