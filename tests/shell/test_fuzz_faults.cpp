// Faults the fuzzers of the settings, the company lists and the archives
// led to, each with the behaviour that mends it.

#include "shell/restore.h"
#include "test_company_support.h"
#include "ui/messages.h"

using namespace companytest;

namespace {
class ArchiveFaults : public InFolder {};
} // namespace

// An archive that does not open restores nothing, so the restore of all
// companies never says it restored them, even when the list is empty.
TEST_F(ArchiveFaults, UnreadableArchiveIsNoRestoreOfAnEmptyList)
{
    ASSERT_TRUE(writeCompanyList({}));
    const QList<std::pair<const char *, QByteArray>> archives = {
        {"empty", QByteArray()}, {"not a zip", QByteArray("PK\x03\x04 garbage")}, {"missing", QByteArray()}};
    for (const auto &[name, bytes] : archives) {
        const QString archive = QString::fromLatin1(name) + QStringLiteral(".zip");
        if (QByteArray(name) != "missing") {
            ASSERT_TRUE(writeBytes(archive, bytes));
        }
        const auto before = snapshot(dir());
        RestoreTask task;
        task.ReadCompanyList();
        ScriptedDialogs dialogs;
        task.RestoreAll(archive);
        EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Taastamine ebaõnnestus, faili ei õnnestunud lugeda/kirjutada: ") + archive}) << name;
        EXPECT_EQ(snapshot(dir()), before) << name;
    }
    // A readable archive still restores the empty list, as it always did.
    makeArchive(QStringLiteral("good.zip"), {{QStringLiteral("Lodrek0001.db"), "one"}});
    RestoreTask task;
    task.ReadCompanyList();
    ScriptedDialogs dialogs;
    task.RestoreAll(QStringLiteral("good.zip"));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Andmebaasid varukoopiast taastatud")});
}
