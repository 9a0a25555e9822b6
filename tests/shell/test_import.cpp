#include "companies/backup.h"
#include "companies/companylistedit.h"
#include "shell/companyopen.h"
#include "companies/importdb.h"
#include "companies/zipstream.h"
#include "support/commitsteps.h"
#include "shell/companytasks.h"
#include "test_company_support.h"
#include "ui/messages.h"
#include "shell/archiveprogress_fortests.h"

using namespace companytest;

namespace {

class Import : public ShellFolder {
protected:
    void SetUp() override
    {
        ShellFolder::SetUp();
        // The present installation: companies 1 and 2, company 1 open, and a
        // database no list names.
        ASSERT_TRUE(writeBytes(QStringLiteral("Lodrek0001.db"), readBytes(templateDb())));
        ASSERT_TRUE(writeBytes(QStringLiteral("Lodrek0002.db"), readBytes(templateDb())));
        ASSERT_TRUE(
            execSql(QStringLiteral("Lodrek0002.db"), QStringLiteral("insert into ORGANISATION (ID, NAME) values (1, 'Vana')")));
        ASSERT_TRUE(writeBytes(QStringLiteral("Lodrek0009.db"), "unlisted"));
        ASSERT_TRUE(writeCompanyList({{QStringLiteral("0001"), QStringLiteral("Üks"), QStringLiteral("Lodrek0001.db")},
                                      {QStringLiteral("0002"), QStringLiteral("Kaks"), QStringLiteral("Lodrek0002.db")}}));
        ScriptedDialogs quiet;
        ASSERT_TRUE(OpenCompany(QStringLiteral("Lodrek0001.db"), QStringLiteral("Üks")));
    }

    // The archive of another installation: companies 0001 and 0005.
    void makeOtherInstallation(const QString &archive)
    {
        m_otherList = companyListBytes({{QStringLiteral("0001"), QStringLiteral("Teine üks"), QStringLiteral("Lodrek0001.db")},
                                        {QStringLiteral("0005"), QStringLiteral("Viis"), QStringLiteral("Lodrek0005.db")}});
        m_other1 = companyBooks(QStringLiteral("Teine üks"));
        m_other5 = companyBooks(QStringLiteral("Viis"), 300000);
        makeArchive(archive,
                    {{kCompanyListFile, m_otherList},
                     {QStringLiteral("Lodrek0001.db"), m_other1},
                     {QStringLiteral("Lodrek0005.db"), m_other5}});
    }

    QByteArray m_otherList, m_other1, m_other5;
};

} // namespace

TEST(ImportConfirmation, OnlyJah)
{
    const std::pair<const char *, bool> cases[] = {
        {"JAH", true}, {"jah", true}, {" Jah ", true}, {"", false}, {"JA", false}, {"JAHH", false}, {"EI", false},
    };
    for (const auto &[typed, ok] : cases)
        EXPECT_EQ(importConfirmed(QString::fromLatin1(typed)), ok) << typed;
}

TEST_F(Import, ReplacesTheWholeSetOfCompanies)
{
    makeOtherInstallation(QStringLiteral("other.zip"));
    int notified = 0;
    setCompanyStateHandler([&] { ++notified; });
    ScriptedDialogs dialogs;
    EXPECT_EQ(ImportFromArchive(QStringLiteral("other.zip"), shellTaskIo()), ImportResult::Imported);
    setCompanyStateHandler({});
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Andmebaasid varukoopiast imporditud")});
    EXPECT_EQ(readBytes(kCompanyListFile), m_otherList);
    EXPECT_EQ(readBytes(QStringLiteral("Lodrek0001.db")), m_other1);
    EXPECT_EQ(readBytes(QStringLiteral("Lodrek0005.db")), m_other5);
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("Lodrek0002.db")));
    EXPECT_EQ(readBytes(QStringLiteral("Lodrek0009.db")), QByteArray("unlisted"));
    // No company is open until one is chosen; no staging folder is left.
    EXPECT_FALSE(companyDb().isOpen());
    EXPECT_TRUE(companyDbPath().isEmpty());
    EXPECT_GE(notified, 1);
    // The books brought whole are noted so, beside them.
    EXPECT_EQ(QDir().entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 6);
}

// The data folder is synced once the companies' files have their names and
// again once the list naming them has: done means on disk. A failed sync is
// a failed import, named with the system's reason: one before the list
// names the archive's books takes them back, the present companies as they
// were.
TEST_F(Import, TheDataFolderIsSyncedAfterTheCompaniesAndAfterTheList)
{
    makeOtherInstallation(QStringLiteral("other.zip"));
    {
        CommitSteps steps;
        ScriptedDialogs dialogs;
        ASSERT_EQ(ImportFromArchive(QStringLiteral("other.zip"), shellTaskIo()), ImportResult::Imported);
        // The three files extracted into the staging folder first, the
        // names the import makes noted, the books moved into places no
        // present list names (company 1's under another name), the list
        // naming them there, then company 1's books under their own name
        // again with the archive's list; the notes of the two books brought
        // whole last.
        ASSERT_EQ(steps.steps.size(), 3 * 3 + 3 + 10 + 2 * 3);
        const QString list = kCompanyListFile;
        EXPECT_EQ(steps.steps.mid(9, 13),
                  (QStringList{QStringLiteral("SyncFile Lodrek_pooleli.txt"), QStringLiteral("Rename Lodrek_pooleli.txt"),
                               QStringLiteral("SyncFolder Lodrek_pooleli.txt"), QStringLiteral("Rename Lodrek0001_2.db"),
                               QStringLiteral("Rename Lodrek0005.db"), QStringLiteral("SyncFolder ") + list,
                               QStringLiteral("SyncFile ") + list, QStringLiteral("Rename ") + list,
                               QStringLiteral("SyncFolder ") + list, QStringLiteral("SyncFolder ") + list,
                               QStringLiteral("Rename ") + list, QStringLiteral("SyncFolder ") + list,
                               QStringLiteral("SyncFolder ") + list}));
    }
    for (const int failing : {0, 1}) {
        SCOPED_TRACE(failing);
        makeOtherInstallation(QStringLiteral("other.zip"));
        CommitSteps steps;
        const QByteArray presentList = readBytes(kCompanyListFile);
        steps.fail(CommitSteps::Step::SyncFolder, EIO, 4 + failing);
        ScriptedDialogs dialogs;
        EXPECT_EQ(ImportFromArchive(QStringLiteral("other.zip"), shellTaskIo()), ImportResult::Partial);
        const QString renamed = failing == 0 ? QStringLiteral("Lodrek0001.db, Lodrek0005.db") : kCompanyListFile;
        EXPECT_EQ(dialogs.texts(),
                  (QStringList{QStringLiteral("Taastamine ebaõnnestus, faili ei õnnestunud lugeda/kirjutada: ") + renamed + u'\n'
                                   + fileWriteFailure(failing == 0 ? QDir::currentPath() : kCompanyListFile, EIO),
                               failing == 0 ? QStringLiteral("Andmebaase ei imporditud, senised andmebaasid jäid alles")
                                            : QStringLiteral("Importimine jäi pooleli")}));
        if (failing == 0) {
            EXPECT_EQ(readBytes(kCompanyListFile), presentList);
            // The places of the archive's books go again.
            EXPECT_EQ(QDir().entryList({QStringLiteral("*_*.db")}), QStringList());
        }
    }
}

TEST_F(Import, BadArchivesChangeNothing)
{
    makeOtherInstallation(QStringLiteral("other.zip"));
    const QByteArray good = readBytes(QStringLiteral("other.zip"));
    QList<std::pair<const char *, QByteArray>> bad;
    const auto archiveWith = [&](const QString &entry) {
        makeArchive(QStringLiteral("tmp.zip"), {{kCompanyListFile, m_otherList}, {entry, "x"}});
        QByteArray bytes = readBytes(QStringLiteral("tmp.zip"));
        QFile::remove(QStringLiteral("tmp.zip"));
        return bytes;
    };
    bad.append({"../x", archiveWith(QStringLiteral("../x"))});
    bad.append({"/etc/x", archiveWith(QStringLiteral("/etc/x"))});
    bad.append({"a/b.db", archiveWith(QStringLiteral("a/b.db"))});
    bad.append({"truncated", good.left(good.size() - 30)});
    {
        // The last entry's data damaged: it fails its CRC only when read whole.
        QByteArray crc = good;
        const int at = crc.size() - 22 - 3 * 46 - 2 * 13 - kCompanyListFile.size() - 10;
        crc[at] = char(crc[at] ^ 0x01);
        bad.append({"crc", crc});
    }
    {
        makeArchive(QStringLiteral("tmp.zip"), {{QStringLiteral("Lodrek0001.db"), m_other1}});
        bad.append({"no list", readBytes(QStringLiteral("tmp.zip"))});
        QFile::remove(QStringLiteral("tmp.zip"));
    }
    {
        makeArchive(QStringLiteral("tmp.zip"),
                    {{kCompanyListFile, companyListBytes({{QStringLiteral("1"), QStringLiteral("x"), QStringLiteral("../x")}})}});
        bad.append({"unsafe list", readBytes(QStringLiteral("tmp.zip"))});
        QFile::remove(QStringLiteral("tmp.zip"));
    }
    {
        makeArchive(QStringLiteral("tmp.zip"), {{kCompanyListFile, "<FileList><DbFile>"}});
        bad.append({"broken list", readBytes(QStringLiteral("tmp.zip"))});
        QFile::remove(QStringLiteral("tmp.zip"));
    }
    bad.append({"not a zip", QByteArray("PK but nothing else")});

    for (const auto &[what, bytes] : bad) {
        ASSERT_TRUE(writeBytes(QStringLiteral("bad.zip"), bytes));
        const auto before = snapshot(dir());
        const auto outside = snapshot(root());
        ScriptedDialogs dialogs;
        EXPECT_EQ(ImportFromArchive(QStringLiteral("bad.zip"), shellTaskIo()), ImportResult::Unchanged) << what;
        EXPECT_FALSE(dialogs.texts().contains(QStringLiteral("Andmebaasid varukoopiast imporditud"))) << what;
        EXPECT_EQ(dialogs.lastText(), QStringLiteral("Andmebaase ei imporditud, senised andmebaasid jäid alles")) << what;
        EXPECT_EQ(snapshot(dir()), before) << what;
        EXPECT_EQ(snapshot(root()), outside) << what;
        EXPECT_TRUE(companyDb().isOpen()) << what;
        EXPECT_EQ(companyDbPath(), QStringLiteral("Lodrek0001.db")) << what;
    }
}

// A chosen file that is no backup archive is named as such, and nothing is
// imported.
TEST_F(Import, FileThatIsNoArchiveIsNamedSo)
{
    ASSERT_TRUE(writeBytes(QStringLiteral("old.zip"), "Lihtsalt tekst, mitte varukoopia\r\n"));
    const auto before = snapshot(dir());
    ScriptedDialogs dialogs;
    EXPECT_EQ(ImportFromArchive(QStringLiteral("old.zip"), shellTaskIo()), ImportResult::Unchanged);
    EXPECT_EQ(dialogs.texts(),
              (QStringList{QStringLiteral("Fail ei ole Lodreki varukoopia või on rikutud: old.zip"),
                           QStringLiteral("Andmebaase ei imporditud, senised andmebaasid jäid alles")}));
    EXPECT_EQ(snapshot(dir()), before);
    EXPECT_TRUE(companyDb().isOpen());
}

// A file of the archive whose name leads out of the folder is no books: it
// is left out with a word, never written, and the companies come.
TEST_F(Import, UnsafeEntryIsNamedInTheWarning)
{
    makeArchive(QStringLiteral("up.zip"), {{kCompanyListFile, companyListBytes({})}, {QStringLiteral("../x"), "x"}});
    const auto outside = snapshot(root());
    ScriptedDialogs dialogs;
    EXPECT_EQ(ImportFromArchive(QStringLiteral("up.zip"), shellTaskIo()), ImportResult::Imported);
    EXPECT_EQ(dialogs.texts().first(),
              QStringLiteral("Faili ../x varukoopiast ei imporditud\nLubamatu failinimi varukoopias: ../x"));
    EXPECT_EQ(snapshot(root()), outside);
}

TEST_F(Import, CancelChangesNothing)
{
    makeOtherInstallation(QStringLiteral("other.zip"));
    const auto before = snapshot(dir());
    int steps = 0;
    archiveprogress::setTestHook([&](const QString &, qint64, qint64) { return ++steps == 3; });
    ScriptedDialogs dialogs;
    EXPECT_EQ(ImportFromArchive(QStringLiteral("other.zip"), shellTaskIo()), ImportResult::Unchanged);
    EXPECT_EQ(snapshot(dir()), before);
    EXPECT_TRUE(companyDb().isOpen());
}

TEST_F(Import, DamagedPresentListStopsWithNothingTouched)
{
    makeOtherInstallation(QStringLiteral("other.zip"));
    ASSERT_TRUE(writeBytes(kCompanyListFile, "<FileList><DbFile><File>Lodrek0001.db"));
    const auto before = snapshot(dir());
    ScriptedDialogs dialogs;
    EXPECT_EQ(ImportFromArchive(QStringLiteral("other.zip"), shellTaskIo()), ImportResult::Stopped);
    EXPECT_EQ(dialogs.count(), 1);
    EXPECT_EQ(snapshot(dir()), before);
}

TEST_F(Import, PresentListWithUnsafeFileNeverDeletesOutside)
{
    ASSERT_TRUE(writeBytes(QDir(root()).filePath(QStringLiteral("x")), "outside"));
    ASSERT_TRUE(writeCompanyList({{QStringLiteral("1"), QStringLiteral("x"), QStringLiteral("../x")}}));
    makeOtherInstallation(QStringLiteral("other.zip"));
    ScriptedDialogs dialogs;
    EXPECT_EQ(ImportFromArchive(QStringLiteral("other.zip"), shellTaskIo()), ImportResult::Imported);
    EXPECT_TRUE(dialogs.texts().contains(companytext::unsafeName(QStringLiteral("../x"))));
    EXPECT_EQ(readBytes(QDir(root()).filePath(QStringLiteral("x"))), QByteArray("outside"));
}

// An archive whose list names a company file the archive does not hold (the
// backup writes such an archive when a listed file is gone), or holds only
// as a folder, is refused before anything changes, as the restore refuses
// it: else the present books of that name would be removed and the company
// listed without any.
TEST_F(Import, ListNamingAFileTheArchiveDoesNotHoldIsRefused)
{
    const QByteArray list = companyListBytes({{QStringLiteral("0001"), QStringLiteral("Üks"), QStringLiteral("Lodrek0001.db")},
                                              {QStringLiteral("0002"), QStringLiteral("Kaks"), QStringLiteral("Lodrek0002.db")}});
    const QByteArray books = readBytes(templateDb());
    struct Case {
        const char *what;
        QList<std::pair<QString, QByteArray>> entries;
        QString said;
    };
    const QList<Case> cases{
        {"no entry",
         {{kCompanyListFile, list}, {QStringLiteral("Lodrek0001.db"), books}},
         QStringLiteral("Andmebaasi failis polnud:Lodrek0002.db")},
        {"only its journal's entry",
         {{kCompanyListFile, list}, {QStringLiteral("Lodrek0001.db"), books}, {QStringLiteral("Lodrek0002.db-journal"), ""}},
         QStringLiteral("Fail Lodrek0002.db-journal varukoopias kuulub andmebaasi Lodrek0002.db juurde, mida varukoopias pole")},
        {"a folder",
         {{kCompanyListFile, list}, {QStringLiteral("Lodrek0001.db"), books}, {QStringLiteral("Lodrek0002.db/"), ""}},
         withWriteFailure(QStringLiteral("Taastamine ebaõnnestus, faili ei õnnestunud lugeda/kirjutada: Lodrek0002.db/"),
                          QStringLiteral("Fail Lodrek0002.db/ varukoopias ei ole terve andmebaas: see on kaust"))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        makeArchive(QStringLiteral("gone.zip"), c.entries);
        const auto before = snapshot(dir());
        ScriptedDialogs dialogs;
        EXPECT_EQ(ImportFromArchive(QStringLiteral("gone.zip"), shellTaskIo()), ImportResult::Unchanged);
        EXPECT_EQ(dialogs.texts(),
                  (QStringList{c.said, QStringLiteral("Andmebaase ei imporditud, senised andmebaasid jäid alles")}));
        EXPECT_EQ(snapshot(dir()), before);
        EXPECT_TRUE(companyDb().isOpen());
    }
}
