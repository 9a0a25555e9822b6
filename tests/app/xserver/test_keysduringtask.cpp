// Keys typed through a real X server while a company file task works (the
// backup, a restore, the import), as the user starts it from its window:
// the box that ends the task, an information box as much as a warning,
// drops them and says how many; none of them acts in the box (an Enter
// among them would close it unread) nor after it in the window the user
// typed into. The user cannot know beforehand how a task ends.
//
// The task's run is held as it starts while the keys are typed, until
// every one waits in the program's queue (holdtherun.h).

#include "holdtherun.h"
#include "shell/cancelclicktasks.h"
#include "shell/importdbdlg.h"
#include "shell/restoredlg.h"
#include "ui/inputrules.h"
#include "ui/inputrules_fortests.h"

#include <QApplication>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

constexpr int kCapMs = HoldTheRun::kCapMs;

// A task started from the window the user typed into last, the title of
// the file dialog it asks its archive in, and what it says when done.
struct EndedTask {
    const char *name;
    std::function<void(ScriptedDialogs &, QWidget *from)> run;
    QString asked;
    QString said;
};

void PrintTo(const EndedTask &t, std::ostream *os) { *os << t.name; }

const EndedTask kTasks[] = {
    {"Backup",
     [](ScriptedDialogs &d, QWidget *) {
         d.file(QStringLiteral("b.zip"));
         BackupDatabases();
     },
     QStringLiteral("Salvesta varukoopia"), QStringLiteral("Varukoopia tehtud: b.zip")},
    {"RestoreOne",
     [](ScriptedDialogs &d, QWidget *from) {
         d.file(cancelclick::kBackup);
         BackUpRestore dlg(from);
         dlg.RestoreOne(cancelclick::kCompany);
     },
     archivetext::chooseArchiveTitle(), QStringLiteral("Andmebaas varukoopiast taastatud")},
    {"RestoreAll",
     [](ScriptedDialogs &d, QWidget *from) {
         d.file(cancelclick::kBackup);
         BackUpRestore dlg(from);
         dlg.RestoreAll();
     },
     archivetext::chooseArchiveTitle(), QStringLiteral("Andmebaasid varukoopiast taastatud")},
    {"Import",
     [](ScriptedDialogs &d, QWidget *from) {
         d.file(cancelclick::kBackup);
         ImportDlg dlg(from);
         dlg.confirmEdit.setText(QStringLiteral("JAH"));
         dlg.DoImport();
     },
     archivetext::chooseArchiveTitle(), QStringLiteral("Andmebaasid varukoopiast imporditud")},
};

class KeysDuringATaskTest : public cancelclick::TasksCompany, public ::testing::WithParamInterface<EndedTask> {
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "these tests need the X server";
        cancelclick::TasksCompany::SetUp();
    }
};

} // namespace

TEST_P(KeysDuringATaskTest, KeysTypedWhileATaskWorksAreDroppedByTheBoxThatEndsIt)
{
    const EndedTask &t = GetParam();
    // The window the user typed into last, a field of it with the keyboard.
    QWidget window;
    auto *field = new QLineEdit(&window);
    (new QVBoxLayout(&window))->addWidget(field);
    window.setGeometry(60, 60, 240, 80);
    window.show();
    int looks = 0;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            if (++looks % 50 == 0)
                window.activateWindow();
            return QApplication::activeWindow() == &window && field->hasFocus() && inputrules::atRest();
        },
        kCapMs))
        << "the window did not get the keyboard";
    inputrules::clickAccessKeysAtOnce(); // the program's rules for the user's input

    ScriptedDialogs dialogs;
    {
        HoldTheRun run(keysDuringTheRun());
        t.run(dialogs, &window);
        EXPECT_TRUE(run.held) << "the task ran in no run";
        EXPECT_TRUE(run.typed) << "the keys typed while the task worked did not all wait: " << run.why.toStdString();
    }
    EXPECT_EQ(dialogs.texts(), (QStringList{t.asked, t.said + QStringLiteral("\n\n") + kFourLeftUnused}));
    EXPECT_TRUE(QTest::qWaitFor([] { return inputrules::inputsWaiting() == 0 && inputrules::atRest(); }, kCapMs));
    QTest::qWait(50);
    EXPECT_EQ(field->text(), QString()) << "keys typed while the task worked acted after it";
}

INSTANTIATE_TEST_SUITE_P(EveryCompanyFileTask, KeysDuringATaskTest, ::testing::ValuesIn(kTasks),
                         [](const ::testing::TestParamInfo<EndedTask> &row) { return std::string(row.param.name); });
