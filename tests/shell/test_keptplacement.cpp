// Every window of the shell that keeps its placement in the settings opens
// whole on a screen smaller than the one it was kept on.

#include "shellfixture.h"
#include "data/frame.h"
#include "shell/helpwindow.h"
#include "shell/mainwindow.h"
#include "shell/orgselect.h"
#include "shell/templatesdlg.h"
#include "ui/keptplacement.h"
#include "ui/messages.h"

#include <QApplication>
#include <QTimer>

using KeptPlacement = ShellTest;
using keptplacement::Check;

namespace {

// A company dialog keeps its placement as it is destroyed and takes it back
// as it is built.
template <typename Dialog>
keptplacement::Window companyDialog(const char *name)
{
    return {name,
            [](const QRect &r) {
                ScriptedDialogs quiet;
                Dialog d;
                d.setGeometry(r);
                return d.geometry();
            },
            [](const Check &check) {
                ScriptedDialogs quiet;
                Dialog d;
                check(d);
            }};
}

} // namespace

TEST_F(KeptPlacement, ShellWindowsOpenWholeOnASmallerScreen)
{
    keptplacement::expectEachOpensWhole({
        {"the main window",
         [](const QRect &r) {
             Lodrek w; // writes its placement to the settings file as it goes
             w.setGeometry(r);
             return w.geometry();
         },
         [](const Check &check) {
             // The program starts from its settings file, the settings as
             // they were kept.
             ASSERT_TRUE(frame::saveSettingsFile(QStringLiteral("Lodrek.cfg"), Params(), frame::ParamsSkippedSlot));
             Lodrek w;
             w.OpenMain();
             check(w);
         }},
        {"the help window",
         [](const QRect &r) {
             HelpWindow w;
             w.setGeometry(r);
             Params().setSlot(kHelpWindowParamsSlot, w.saveState());
             return w.geometry();
         },
         [](const Check &check) {
             QTimer::singleShot(0, [&check] {
                 QWidget *help = QApplication::activeModalWidget();
                 ASSERT_NE(qobject_cast<HelpWindow *>(help), nullptr);
                 check(*help);
                 help->close();
             });
             runHelpWindow(QString());
         }},
        companyDialog<OrgSelectDlg>("the company selection"),
        companyDialog<OrgTemplateSelectDlg>("the template chooser"),
    });
}
