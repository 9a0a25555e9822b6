#include "data/frame.h"
#include "shellfixture.h"
#include "shell/companyopen.h"
#include "support/tempcompany.h"
#include "ui/messages.h"

#include <gtest/gtest.h>

namespace {

using CompanyOpenTest = ShellTest;

// The per-company settings stored in a company file, read back as the next
// load would read them.
SettingsRecord storedSettings(const TempCompany &c)
{
    SettingsRecord r(32);
    const QVariant blob = c.scalar("select PARAMS from PARAMSLOCAL where ID = 1");
    EXPECT_TRUE(frame::loadSettings(blob.toByteArray(), r));
    return r;
}

} // namespace

// A list filter or report setting changed during the run belongs to the
// company it was made in: it is stored there when another company is chosen,
// not dropped.
TEST_F(CompanyOpenTest, ChoosingAnotherCompanyStoresTheSettingsOfTheOneLeft)
{
    TempCompany a, b;
    ASSERT_TRUE(a.ok() && b.ok());
    ScriptedDialogs dialogs;
    ASSERT_TRUE(OpenCompany(a.path(), QStringLiteral("Esimene")));
    ParamsLocal().setSlot(13, QStringLiteral("käibeandmiku seaded"));
    ParamsLocal().setSlot(31, QStringLiteral("2025-12-31"));
    ASSERT_TRUE(OpenCompany(b.path(), QStringLiteral("Teine")));
    EXPECT_EQ(dialogs.count(), 0);
    EXPECT_EQ(a.scalar("select count(*) from PARAMSLOCAL").toInt(), 1);
    const SettingsRecord stored = storedSettings(a);
    EXPECT_EQ(stored.slot(13), "käibeandmiku seaded");
    EXPECT_EQ(stored.slot(31), "2025-12-31");

    // Back in the first company its settings are there again.
    ParamsLocal().clear();
    ASSERT_TRUE(OpenCompany(a.path(), QStringLiteral("Esimene")));
    EXPECT_EQ(ParamsLocal().slot(13), "käibeandmiku seaded");
    closeCompanyDb();
}

TEST_F(CompanyOpenTest, ChoosingTheOpenCompanyAgainKeepsTheSettingsOfThisRun)
{
    // The settings stored at the last exit...
    TempCompany a;
    SettingsRecord stored(32);
    stored.setSlot(1, QStringLiteral("vana filter"));
    ASSERT_TRUE(a.exec(QStringLiteral("insert into PARAMSLOCAL (ID, PARAMS) values (1, x'%1')")
                           .arg(QString::fromLatin1(frame::storeSettings(stored).toHex()))));
    ASSERT_TRUE(OpenCompany(a.path(), QStringLiteral("Firma")));
    ASSERT_EQ(ParamsLocal().slot(1), "vana filter");
    // ...and those of this run, which choosing the company again keeps.
    ParamsLocal().setSlot(1, QStringLiteral("uus filter"));
    ASSERT_TRUE(OpenCompany(a.path(), QStringLiteral("Firma")));
    EXPECT_EQ(ParamsLocal().slot(1), "uus filter");
    closeCompanyDb();
}

// Settings that cannot be stored in the company left are reported as at exit;
// the chosen company opens all the same.
TEST_F(CompanyOpenTest, SettingsThatCannotBeStoredWhenLeavingAreReported)
{
    TempCompany broken, other;
    ASSERT_TRUE(broken.exec("drop table PARAMSLOCAL"));
    ScriptedDialogs dialogs;
    ASSERT_TRUE(OpenCompany(broken.path(), QStringLiteral("Katki")));
    EXPECT_EQ(dialogs.count(), 0);
    EXPECT_TRUE(OpenCompany(other.path(), QStringLiteral("Teine")));
    ASSERT_EQ(dialogs.count(), 1);
    EXPECT_EQ(dialogs.shown().at(0).kind, ShownDialog::Warning);
    EXPECT_TRUE(dialogs.lastText().startsWith("[* "));
    EXPECT_EQ(companyDbPath(), other.path());
    EXPECT_EQ(companyTitle(), "Lodrek - Teine");
    closeCompanyDb();
}

// Closing a company (deleted from the list, or before an import replaces
// every file) writes nothing into it.
TEST_F(CompanyOpenTest, ClosingACompanyWritesNothingIntoIt)
{
    TempCompany a;
    ASSERT_TRUE(OpenCompany(a.path(), QStringLiteral("Firma")));
    ParamsLocal().setSlot(2, QStringLiteral("filter"));
    CloseCompany();
    EXPECT_EQ(a.scalar("select count(*) from PARAMSLOCAL").toInt(), 0);
    EXPECT_TRUE(companyDbPath().isEmpty());
    EXPECT_EQ(companyTitle(), "Lodrek");
}
