// Every window of the shell that keeps its placement in the settings opens
// whole on a screen smaller than the one it was kept on.

#include "shellfixture.h"
#include "helpwindowrun.h"
#include "data/frame.h"
#include "shell/helpwindow.h"
#include "shell/mainwindow.h"
#include "shell/orgselect.h"
#include "shell/templatesdlg.h"
#include "ui/keptplacement.h"
#include "ui/messages.h"
#include "ui/placement_fortests.h"

#include <QApplication>
#include <QSet>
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
         [](const Check &check) { runHelpWindowWith(check); }},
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

namespace {

// A window manager that maps a window as a common one does: a window whose
// frame would start off the screen it moves onto it first, then frames it
// (told once it is exposed). A maximised window's frame is its title bar
// alone, no side or bottom border.
constexpr QMargins kMaximisedFrame(0, 20, 0, 0);

class MappingWindowManager : public QObject {
public:
    MappingWindowManager()
    {
        setFrameSource([this](const QWidget &w) {
            const QWindow *mapped = w.windowHandle();
            if (!mapped || !m_framed.contains(mapped))
                return QMargins();
            return w.isMaximized() ? kMaximisedFrame : kWindowManagerFrame;
        });
        qApp->installEventFilter(this);
    }
    ~MappingWindowManager() override
    {
        qApp->removeEventFilter(this);
        setFrameSource({});
    }
    MappingWindowManager(const MappingWindowManager &) = delete;
    MappingWindowManager &operator=(const MappingWindowManager &) = delete;

protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        auto *mapped = qobject_cast<QWindow *>(watched);
        if (e->type() != QEvent::Expose || !mapped || !mapped->isExposed() || m_framed.contains(mapped))
            return false;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->windowHandle() != mapped || w->isMaximized())
                continue;
            const QRect framed = w->geometry().marginsAdded(kWindowManagerFrame);
            const QRect area = keptplacement::screenArea();
            const QPoint onTheScreen(std::max(0, area.left() - framed.left()), std::max(0, area.top() - framed.top()));
            if (!onTheScreen.isNull())
                w->setGeometry(w->geometry().translated(onTheScreen));
        }
        m_framed.insert(mapped);
        return false;
    }

private:
    QSet<const QWindow *> m_framed;
};

// A company dialog kept larger than the screen, and opened over the main window.
template <typename Dialog>
void expectWholeOverTheMainWindow(Lodrek &main, const char *name)
{
    SCOPED_TRACE(name);
    const QRect area = keptplacement::screenArea();
    QRect held;
    {
        ScriptedDialogs quiet;
        Dialog kept;
        kept.setGeometry(QRect(area.x() + 20, area.y() + 20, area.width() * 3 / 2, area.height() * 4 / 3));
        held = kept.geometry();
    }
    ScriptedDialogs quiet;
    Dialog d(&main);
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    const QRect whole = fitPlacement(held, kWindowManagerFrame, area);
    EXPECT_TRUE(QTest::qWaitFor([&] { return d.geometry() == whole; }))
        << keptplacement::text(d.geometry()) << ", whole with its frame at " << keptplacement::text(whole) << " on a screen of "
        << keptplacement::text(area);
}

} // namespace

// A dialog opened over the main window is fitted with the frame the window
// manager gives it, whatever state the main window is in: never a frame
// borrowed from a maximised main window, which has no side or bottom border.
TEST_F(KeptPlacement, ADialogIsFittedWithItsOwnFrameWhateverStateTheMainWindowIsIn)
{
    const MappingWindowManager windowManager;
    for (const bool maximised : {false, true}) {
        SCOPED_TRACE(maximised ? "over the main window maximised" : "over the main window");
        Lodrek w;
        w.OpenMain();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        if (maximised) {
            w.setWindowState(Qt::WindowMaximized);
            ASSERT_TRUE(QTest::qWaitFor([&] { return w.isMaximized(); }));
        }
        expectWholeOverTheMainWindow<OrgSelectDlg>(w, "the company selection");
        expectWholeOverTheMainWindow<OrgTemplateSelectDlg>(w, "the template chooser");
        w.close();
    }
}

// On a screen smaller than a window's first size (the main window's 720 x
// 520, the company selection's form), with no placement kept, each window
// opens whole with the frame the window manager gives it, as a kept one does.
TEST_F(KeptPlacement, EveryWindowsFirstSizeFitsTheSmallScreenItOpensOn)
{
    if (keptplacement::text(QGuiApplication::primaryScreen()->geometry()) != "0,0 640x480") {
        keptplacement::runOnScreens("screen-640x480.json");
        return;
    }
    const QRect area = keptplacement::screenArea();
    const WindowManagerFrame windowManager;
    const auto expectWhole = [&](QWidget &w) {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        EXPECT_TRUE(QTest::qWaitFor([&] { return area.contains(w.geometry().marginsAdded(kWindowManagerFrame)); }))
            << keptplacement::text(w.geometry().marginsAdded(kWindowManagerFrame)) << " with its frame, on a screen of "
            << keptplacement::text(area);
    };
    ASSERT_TRUE(Params().slot(0).isEmpty());
    Lodrek w;
    w.OpenMain();
    {
        SCOPED_TRACE("the main window");
        expectWhole(w);
    }
    {
        SCOPED_TRACE("the company selection");
        ScriptedDialogs quiet;
        OrgSelectDlg d(&w);
        d.show();
        expectWhole(d);
    }
    {
        SCOPED_TRACE("the template chooser");
        ScriptedDialogs quiet;
        OrgTemplateSelectDlg d(&w);
        d.show();
        expectWhole(d);
    }
    {
        SCOPED_TRACE("the help window");
        QTimer::singleShot(0, [&] {
            QWidget *help = QApplication::activeModalWidget();
            ASSERT_NE(qobject_cast<HelpWindow *>(help), nullptr);
            expectWhole(*help);
            help->close();
        });
        runHelpWindow(QString());
    }
}
