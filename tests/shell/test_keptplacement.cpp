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
#include <QTest>
#include <QTimer>
#include <QWindow>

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

namespace {

// A window manager frames a window as it maps it, after the window has
// shown, and moves nothing as it does (the offscreen platform frames a window
// at once). Stood in here: a thin border, a title bar of 20 and a bottom
// border of 5, told once the window is mapped, that is exposed. (The sides
// are of 2 pixels, not 1 as a common one has: the offscreen platform keeps
// its own frame of 2 on the screen, and would move a window closer to the
// edge.)
constexpr QMargins kWindowManagerFrame(2, 20, 2, 5);

class WindowManagerFrame {
public:
    WindowManagerFrame()
    {
        setFrameSource([](const QWidget &w) {
            const QWindow *mapped = w.windowHandle();
            return mapped && mapped->isExposed() ? kWindowManagerFrame : QMargins();
        });
    }
    ~WindowManagerFrame() { setFrameSource({}); }
    WindowManagerFrame(const WindowManagerFrame &) = delete;
    WindowManagerFrame &operator=(const WindowManagerFrame &) = delete;
};

} // namespace

// The main window kept on a larger screen comes back whole on this one with
// the frame the window manager gives it, not one guessed before it had it;
// so does its normal placement when it was kept maximised and is restored;
// and that whole placement is what it keeps at exit.
TEST_F(KeptPlacement, TheMainWindowIsFittedWithTheFrameTheWindowManagerGivesIt)
{
    const QRect kept(320, 160, 1250, 800); // on a screen of 1600 x 1000
    const QRect area = keptplacement::screenArea();
    const QRect whole = fitPlacement(kept, kWindowManagerFrame, area);
    const WindowManagerFrame windowManager;
    for (const bool maximised : {false, true}) {
        SCOPED_TRACE(maximised ? "kept maximised, then restored" : "kept as a window");
        {
            Lodrek w; // writes its placement to the settings file as it goes
            w.setGeometry(kept);
            if (maximised) {
                w.setWindowState(Qt::WindowMaximized);
                w.close();
            }
        }
        {
            Lodrek w;
            w.OpenMain();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
            if (maximised) {
                ASSERT_TRUE(w.isMaximized());
                w.showNormal();
            }
            EXPECT_TRUE(QTest::qWaitFor([&] { return w.geometry() == whole; }))
                << keptplacement::text(w.geometry()) << ", whole with its frame at " << keptplacement::text(whole)
                << " on a screen of " << keptplacement::text(area);
            w.close();
        }
        Lodrek again;
        EXPECT_EQ(keptplacement::text(again.geometry()), keptplacement::text(whole)) << "kept at exit";
    }
}
