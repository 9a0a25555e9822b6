#include "ui/messages.h"
#include "ui/progresstest.h"
#include "ui/progresswindow.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

// A window a run works for, somewhere on the screen that is not its middle.
struct Worked {
    QWidget window;
    explicit Worked(QRect place = {40, 30, 700, 500})
    {
        window.setGeometry(place);
        window.show();
    }
};

} // namespace

// Titled with the program's title whatever the executable is called, and
// centred over the window it works for, wherever that is and whichever
// window is active.
TEST(ProgressWindow, TitledLodrekAndCentredOverTheWindowItWorksFor)
{
    ASSERT_NE(QApplication::applicationName(), QStringLiteral("Lodrek"));
    Worked worked;
    const AnotherWindowActive other;
    ProgressWindow progress(QStringLiteral("Leht 1/3"), QStringLiteral("Loobu"), 3, 0, &worked.window);
    progress.show();
    EXPECT_EQ(progress.windowTitle(), QStringLiteral("Lodrek"));
    expectCentredOn(progress.frameGeometry().center(), screenCentre(worked.window));
    EXPECT_TRUE(progress.isModal());
}

// A child of a window (a panel in the main window) is worked for where it
// shows.
TEST(ProgressWindow, CentredOverAPanelInsideAWindow)
{
    Worked worked({20, 20, 1000, 700});
    QWidget panel(&worked.window);
    panel.setGeometry(100, 60, 600, 400);
    panel.show();
    ProgressWindow progress(QString(), QStringLiteral("Katkesta"), 1, 0, &panel);
    progress.show();
    expectCentredOn(progress.frameGeometry().center(), screenCentre(panel));
}

// Named no window, a run started from a dialog works for the dialog.
TEST(ProgressWindow, WithoutAWindowNamedOverTheModalDialog)
{
    QDialog dialog;
    dialog.setGeometry(200, 150, 400, 300);
    QTimer::singleShot(0, &dialog, [&] {
        ProgressWindow progress(QStringLiteral("Taastan"), QStringLiteral("Katkesta"), 1000, 0, nullptr);
        progress.show();
        EXPECT_EQ(progress.windowTitle(), QStringLiteral("Lodrek"));
        expectCentredOn(progress.frameGeometry().center(), screenCentre(dialog));
        dialog.accept();
    });
    dialog.exec();
}

// Every message box closes the progress windows before it shows (the real
// boxes of the user), and a closed window does not come back.
TEST(ProgressWindow, EveryBoxShowsWithNoProgressWindowOverIt)
{
    const std::function<void()> boxes[] = {
        [] { Exclamation(QStringLiteral("Hoiatus")); },
        [] { PromptOK(QStringLiteral("Teade")); },
        [] { PromptYesNo(QStringLiteral("Kas jätkame?")); },
        [] { PromptYesNoCancel(QStringLiteral("Kas salvestada muutused?")); },
        [] { ShowDbError(QStringLiteral("database disk image is malformed")); },
    };
    Worked worked;
    for (const auto &show : boxes) {
        ProgressWindow progress(QStringLiteral("16%"), QStringLiteral("Katkesta"), 100, 0, &worked.window);
        progress.setValue(16);
        progress.show();
        ASSERT_EQ(int(progressWindowsShown().size()), 1);
        int underBox = -1;
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                underBox = int(progressWindowsShown().size());
                box->reject();
            }
        });
        poll.start();
        show();
        poll.stop();
        EXPECT_EQ(underBox, 0);
        EXPECT_TRUE(progress.isClosed());
        // The run goes on: its steps bring the window back no more.
        progress.setValue(50);
        progress.show();
        QApplication::processEvents();
        EXPECT_EQ(int(progressWindowsShown().size()), 0);
    }
}

// The file dialogs, and the boxes a script answers, close them the same way;
// a window not yet shown when the box comes does not show over it later.
TEST(ProgressWindow, FileDialogsAndScriptedBoxesCloseThemToo)
{
    const std::function<void()> dialogs[] = {
        [] { SelectFileOpen(QStringLiteral("Vali varukoopia")); }, [] { SelectFileSave(QStringLiteral("Salvesta PDF file")); },
        [] { SelectDirectory(QStringLiteral("Vali kaust")); },     [] { Exclamation(QStringLiteral("Hoiatus")); },
        [] { PromptYesNo(QStringLiteral("Kas jätkame?")); },
    };
    Worked worked;
    for (const auto &show : dialogs) {
        ScriptedDialogs script;
        QList<int> underDialog;
        script.watch([&](const ShownDialog &) { underDialog << int(progressWindowsShown().size()); });
        ProgressWindow shown(QStringLiteral("Loon varukoopiat"), QStringLiteral("Katkesta"), 1000, 0, &worked.window);
        shown.show();
        ProgressWindow waiting(QStringLiteral("Leht 1/3"), QStringLiteral("Loobu"), 3, 60000, &worked.window);
        show();
        EXPECT_EQ(underDialog, QList<int>{0});
        waiting.show();
        EXPECT_EQ(int(progressWindowsShown().size()), 0);
    }
}

// The bar shows what is done of the total, whatever the count (bytes pass
// the range of an int); a run that does not know its total (the books'
// check tells only that it goes on) shows a bar that moves, never one
// standing full from start to end.
TEST(ProgressWindow, TheBarShowsWhatIsDoneAndMovesWithoutATotal)
{
    Worked worked;
    ProgressWindow progress(QStringLiteral("Kontrollin andmebaasi"), QStringLiteral("Katkesta"), 1000, 0, &worked.window);
    const struct {
        qint64 done, total;
        int value, maximum;
    } cases[]{
        {0, 0, 0, 0}, {0, 0, 0, 0}, {250, 1000, 250, 1000}, {1000, 1000, 1000, 1000}, {20000000000, 40000000000, 500, 1000},
        {5, 0, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 of %2").arg(c.done).arg(c.total).toStdString());
        progress.showDone(c.done, c.total);
        EXPECT_EQ(progress.maximum(), c.maximum);
        EXPECT_EQ(progress.value(), c.value);
        EXPECT_FALSE(c.total == 0 && progress.maximum() > 0 && progress.value() == progress.maximum()) << "standing full";
    }
}
