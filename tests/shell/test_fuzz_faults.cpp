// Faults the fuzzers of the settings, the company lists and the archives
// led to, each with the behaviour that mends it.

#include "companies/importdb.h"
#include "companies/restore.h"
#include "companies/templates.h"
#include "shell/companytasks.h"
#include "test_company_support.h"
#include "ui/messages.h"

#include <tuple>

using namespace companytest;

namespace {
class ArchiveFaults : public ShellFolder {};
} // namespace

// An archive that does not open restores nothing, so the restore of all
// companies never says it restored them, even when the list is empty.
TEST_F(ArchiveFaults, UnreadableArchiveIsNoRestoreOfAnEmptyList)
{
    ASSERT_TRUE(writeCompanyList({}));
    const QString noArchive = QStringLiteral("Fail ei ole Lodreki varukoopia või on rikutud: ");
    const QString unread = QStringLiteral("Taastamine ebaõnnestus, faili ei õnnestunud lugeda/kirjutada: ");
    const QList<std::tuple<const char *, QByteArray, QString>> archives = {
        {"empty", QByteArray(), noArchive},
        {"not a zip", QByteArray("PK\x03\x04 garbage"), noArchive},
        {"missing", QByteArray(), unread}};
    for (const auto &[name, bytes, said] : archives) {
        const QString archive = QString::fromLatin1(name) + QStringLiteral(".zip");
        if (QByteArray(name) != "missing") {
            ASSERT_TRUE(writeBytes(archive, bytes));
        }
        const auto before = snapshot(dir());
        RestoreTask task(shellTaskIo());
        task.ReadCompanyList();
        ScriptedDialogs dialogs;
        task.RestoreAll(archive);
        EXPECT_EQ(dialogs.texts(), QStringList{said + archive}) << name;
        EXPECT_EQ(snapshot(dir()), before) << name;
    }
    // A readable archive still restores the empty list, as it always did.
    makeArchive(QStringLiteral("good.zip"), {{QStringLiteral("Lodrek0001.db"), "one"}});
    RestoreTask task(shellTaskIo());
    task.ReadCompanyList();
    ScriptedDialogs dialogs;
    task.RestoreAll(QStringLiteral("good.zip"));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Andmebaasid varukoopiast taastatud")});
}

// A list file far larger than any list is refused with a message instead of
// being read whole into memory; the import that brings one changes nothing.
TEST_F(ArchiveFaults, OversizedListIsRefusedUnread)
{
    constexpr qint64 limit = 64 * 1024 * 1024;
    {
        QFile big(kCompanyListFile);
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        ASSERT_TRUE(
            big.write(companyListBytes({{QStringLiteral("0001"), QStringLiteral("Üks"), QStringLiteral("Lodrek0001.db")}})) > 0);
        ASSERT_TRUE(big.resize(limit + 1)); // sparse: nothing is written
    }
    const CompanyListRead read = readCompanyList();
    EXPECT_TRUE(read.exists);
    EXPECT_TRUE(read.entries.isEmpty());
    EXPECT_EQ(read.error, QStringLiteral("Fail on liiga suur: Lodrek_dblist.xml"));
    ASSERT_TRUE(QFile::copy(kCompanyListFile, kTemplateListFile));
    EXPECT_EQ(readTemplateList().error, QStringLiteral("Fail on liiga suur: Lodrek_dbtlist.xml"));
    ASSERT_TRUE(QFile::remove(kTemplateListFile));
    // At the limit it still reads (what follows the list's end is not looked at).
    ASSERT_TRUE(QFile(kCompanyListFile).resize(limit));
    EXPECT_EQ(readCompanyList().entries.size(), 1);

    // An archive whose company list unpacks to more than that.
    ASSERT_TRUE(writeCompanyList({{QStringLiteral("0001"), QStringLiteral("Üks"), QStringLiteral("Lodrek0001.db")}}));
    ASSERT_TRUE(writeBytes(QStringLiteral("Lodrek0001.db"), "present books"));
    makeArchive(root() + QStringLiteral("/big.zip"),
                {{kCompanyListFile, QByteArray(int(limit) + 1, ' ')},
                 {QStringLiteral("Lodrek0001.db"), companyBooks(QStringLiteral("Teised raamatud"))}});
    const auto before = snapshot(dir());
    ScriptedDialogs dialogs;
    EXPECT_EQ(ImportFromArchive(root() + QStringLiteral("/big.zip"), shellTaskIo()), ImportResult::Unchanged);
    EXPECT_EQ(snapshot(dir()), before);
    ASSERT_EQ(dialogs.count(), 2);
    EXPECT_TRUE(dialogs.texts().at(0).startsWith(QStringLiteral("Fail on liiga suur: ")));
    EXPECT_EQ(dialogs.texts().at(1), QStringLiteral("Andmebaase ei imporditud, senised andmebaasid jäid alles"));
}
