// A click on "Katkesta" of a task's progress window stops the task, as Esc
// does: the click acts as it comes, while the program still works on the
// click that started the task, not once the task has ended. Every task of
// the company files that shows one: the backup, the restore, the import,
// "Koopia" and "Lisa" of the company selection.

#include "companies/backup.h"
#include "companies/companylistedit.h"
#include "companies/restore.h"
#include "companies/templates.h"
#include "copyway.h"
#include "shell/companyopen.h"
#include "shell/companytasks.h"
#include "companies/importdb.h"
#include "shell/orgselect.h"
#include "shell/templatesdlg.h"
#include "test_company_support.h"
#include "ui/messages.h"
#include "ui/cancelclick.h"

#include <QApplication>
#include <QFile>
#include <QTimer>
#include <functional>
#include <vector>

using namespace companytest;

namespace {

const QString kCompany = QStringLiteral("Lodrek0001.db");
const QString kBackup = QStringLiteral("full.zip");

// The company "Üks", with rows enough that each task on it takes several
// steps, open, the shipped templates installed beside the program, and a
// backup of it; the company changed since.
class CancelClick : public ShellFolder {
protected:
    void SetUp() override
    {
        ShellFolder::SetUp();
        listLargeCompany(kCompany);
        installTemplates();
        ScriptedDialogs quiet;
        ArchiveProgress::setTestHook([](const QString &, qint64, qint64) { return false; });
        ASSERT_TRUE(OpenCompany(kCompany, QStringLiteral("Üks")));
        ASSERT_TRUE(WriteBackup(kBackup, backupFileList().files, shellTaskIo()));
        ArchiveProgress::setTestHook({});
        closeCompanyDb();
        ASSERT_TRUE(execSql(kCompany, QStringLiteral("insert into DEPARTMENT (DEPARTMENTID, NAME) values ('D', 'hiljem')")));
        ASSERT_TRUE(OpenCompany(kCompany, QStringLiteral("Üks")));
    }
};

struct Task {
    const char *what;
    std::function<void(ScriptedDialogs &)> run;
    // Whether the task stopped: nothing of what it makes is there.
    std::function<bool()> stopped;
};

bool changeKept() { return readBytes(kCompany).contains("hiljem"); }

int companiesListed() { return int(readCompanyList().entries.size()); }

std::vector<Task> tasks()
{
    return {
        {"varukoopia", [](ScriptedDialogs &) { WriteBackup(QStringLiteral("b.zip"), backupFileList().files, shellTaskIo()); },
         [] { return !QFile::exists(QStringLiteral("b.zip")); }},
        {"taastamine, praegune",
         [](ScriptedDialogs &) {
             RestoreTask task(shellTaskIo());
             task.RestoreOne(kBackup, kCompany);
         },
         [] { return changeKept(); }},
        {"taastamine, kõik",
         [](ScriptedDialogs &) {
             RestoreTask task(shellTaskIo());
             task.ReadCompanyList();
             task.RestoreAll(kBackup);
         },
         [] { return changeKept(); }},
        {"import", [](ScriptedDialogs &) { ImportFromArchive(kBackup, shellTaskIo()); }, [] { return changeKept(); }},
        {"Koopia", copyFirstCompany, [] { return companiesListed() == 1; }},
        {"Lisa", addFromTemplate, [] { return companiesListed() == 1; }},
    };
}

} // namespace

TEST_F(CancelClick, AClickOnKatkestaStopsEveryTaskAsItComes)
{
    for (const Task &t : tasks()) {
        SCOPED_TRACE(t.what);
        ScriptedDialogs dialogs;
        const CancelClicked cancel([&] { t.run(dialogs); });
        EXPECT_TRUE(cancel.clicked) << "no progress window showed";
        EXPECT_TRUE(cancel.whileBusy);
        EXPECT_TRUE(t.stopped());
        EXPECT_TRUE(QTest::qWaitFor([] { return inputrules::keysWaiting() == 0; }));
        EXPECT_TRUE(companyDb().isOpen());
    }
}
