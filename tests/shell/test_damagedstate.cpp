// Every window of the shell that keeps its state in the settings takes
// nothing of a state whose placement is damaged, and opens placed first and
// whole on the screen.

#include "shellfixture.h"
#include "helpwindowrun.h"
#include "data/frame.h"
#include "shell/helpwindow.h"
#include "shell/mainwindow.h"
#include "shell/orgselect.h"
#include "shell/templatesdlg.h"
#include "ui/damagedstate.h"
#include "ui/messages.h"

#include <QApplication>
#include <QSplitter>
#include <QTimer>

using DamagedState = ShellTest;

namespace {

// A company dialog keeps its state as it is destroyed and takes it back as
// it is built.
template <typename Dialog>
damagedstate::Window companyDialog(const char *name)
{
    return {name,
            damagedstate::framedWithColumns(),
            QByteArray(),
            damagedstate::splitterState(),
            [](const QRect &r) {
                ScriptedDialogs quiet;
                Dialog d;
                damagedstate::widenFirstColumn(d.gridCtrl);
                d.setGeometry(r);
            },
            [](const std::function<void(QWidget &)> &check) {
                ScriptedDialogs quiet;
                Dialog d;
                check(d);
            },
            [](QWidget &w) { return static_cast<Dialog &>(w).gridCtrl.StoreAsString(); }};
}

} // namespace

TEST_F(DamagedState, EveryShellWindowTakesNothingOfADamagedStateAndOpensPlacedFirst)
{
    damagedstate::expectEachPlacedFirstWhenDamaged({
        {"the main window", damagedstate::wholeFrame(), frame::store([](FrameWriter &) {}), damagedstate::widgetGeometry(),
         [](const QRect &r) {
             Lodrek w; // keeps its placement in the settings as it goes
             w.setGeometry(r);
             w.setWindowState(Qt::WindowMaximized);
             w.close();
         },
         [](const std::function<void(QWidget &)> &check) {
             // The program starts from its settings file.
             ASSERT_TRUE(frame::saveSettingsFile(QStringLiteral("Lodrek.cfg"), Params(), frame::ParamsSkippedSlot));
             Lodrek w;
             w.OpenMain();
             check(w);
             w.close();
         },
         [](QWidget &w) { return w.isMaximized() ? QStringLiteral("maximised") : QStringLiteral("a window"); }},
        {"the help window", damagedstate::base64Last(u';'), QByteArray(), damagedstate::splitterState(),
         [](const QRect &r) {
             HelpWindow w;
             w.zoomIn();
             w.zoomIn();
             w.splitter()->setSizes({300, 100});
             w.setGeometry(r);
             Params().setSlot(kHelpWindowParamsSlot, w.saveState());
         },
         [](const std::function<void(QWidget &)> &check) { runHelpWindowWith(check); },
         [](QWidget &w) {
             const auto &help = static_cast<HelpWindow &>(w);
             QStringList sizes;
             for (const int size : help.splitter()->sizes())
                 sizes << QString::number(size);
             return QStringLiteral("text size %1, splitter %2").arg(help.zoom()).arg(sizes.join(u' '));
         }},
        companyDialog<OrgSelectDlg>("the company selection"),
        companyDialog<OrgTemplateSelectDlg>("the template chooser"),
    });
}
