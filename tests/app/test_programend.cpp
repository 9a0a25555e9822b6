// What the user did after the input that ends the program, still waiting
// when it ends, is said: one message tells how many inputs went unused.

#include "apptest.h"
#include "ui/messages.h"
#include "ui/touchdevices.h"

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <qpa/qwindowsysteminterface.h>

namespace {

enum class Made { Key, Click, Tap, CloseBox, ExitClick };

struct EndCase {
    const char *name;
    Made end;          // the input that ends the program: the main window's close box, or a click on the exit button
    QList<Made> after; // made at once after it
    int unused;        // how many the message names; 0: no message
};

void PrintTo(const EndCase &c, std::ostream *os) { *os << c.name; }

class ProgramEndTest : public ::testing::TestWithParam<EndCase> {};

// Runs the program, closes the company selection it opens, and once the
// main page is at rest makes the input that ends the program and then the
// case's inputs, all before the program takes the first.
TEST_P(ProgramEndTest, InputsMadeAfterTheEndAreSaidUnused)
{
    const EndCase &c = GetParam();
    QTemporaryDir lockDir, workDir;
    ASSERT_TRUE(lockDir.isValid() && workDir.isValid());
    const QString old = QDir::currentPath();
    QDir::setCurrent(workDir.path());
    ScriptedDialogs dialogs;
    bool made = false;
    int ticksAfter = 0;
    runPolling(lockDir.path(), [&](Lodrek *w) {
        if (auto *dlg = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            dlg->reject();
            return;
        }
        if (made) {
            // The input did not end the program: ended so, to fail below.
            if (++ticksAfter > 400)
                w->close();
            return;
        }
        if (!w->mainPage() || !inputrules::atRest())
            return;
        made = true;
        QWindow *to = w->windowHandle();
        const auto key = [to](Qt::Key k, const QString &text) {
            for (const auto type : {QEvent::KeyPress, QEvent::KeyRelease})
                QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(to, type, k, Qt::NoModifier,
                                                                                                     text);
        };
        const auto click = [to, w](QWidget *on) {
            const QPoint local = on->mapTo(w, on->rect().center());
            for (const auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
                QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::AsynchronousDelivery>(
                    to, local, w->mapToGlobal(local), type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                    Qt::LeftButton, type);
        };
        for (const Made m : QList<Made>{c.end} + c.after)
            switch (m) {
            case Made::Key:
                key(Qt::Key_A, QStringLiteral("a"));
                break;
            case Made::Click:
                click(w);
                break;
            case Made::Tap:
                tapAtOnce(to, w->mapToGlobal(QPointF(w->rect().center())));
                break;
            case Made::ExitClick:
                click(&w->mainPage()->closeButton);
                break;
            case Made::CloseBox:
                QWindowSystemInterface::handleCloseEvent<QWindowSystemInterface::AsynchronousDelivery>(to);
                break;
            }
    });
    QDir::setCurrent(old);
    EXPECT_TRUE(made) << "the main page never came to rest";
    EXPECT_LE(ticksAfter, 400) << "the input did not end the program";
    const QString said =
        QStringLiteral("Programm lõpetab töö. Pärast sulgemist tehtud klahvivajutusi ja klõpse jäi kasutamata: %1.")
            .arg(c.unused);
    EXPECT_EQ(dialogs.texts().contains(said), c.unused > 0) << "shown: " << dialogs.texts().join(u'|').toStdString();
    EXPECT_EQ(inputrules::inputsWaiting(), 0) << "inputs left waiting after the program's end";
}

const EndCase kEndCases[] = {
    {"CloseBoxThenNothing", Made::CloseBox, {}, 0},
    {"CloseBoxThenTwoKeys", Made::CloseBox, {Made::Key, Made::Key}, 2},
    {"CloseBoxThenAClick", Made::CloseBox, {Made::Click}, 1},
    {"CloseBoxThenAKeyAClickAndTheCloseBox", Made::CloseBox, {Made::Key, Made::Click, Made::CloseBox}, 3},
    {"ExitButtonThenNothing", Made::ExitClick, {}, 0},
    {"ExitButtonThenAKeyAndAClick", Made::ExitClick, {Made::Key, Made::Click}, 2},
    {"CloseBoxThenATap", Made::CloseBox, {Made::Tap}, 1},
    {"ExitButtonThenATapAKeyAndATap", Made::ExitClick, {Made::Tap, Made::Key, Made::Tap}, 3},
};

INSTANTIATE_TEST_SUITE_P(AfterTheEnd, ProgramEndTest, ::testing::ValuesIn(kEndCases),
                         [](const ::testing::TestParamInfo<EndCase> &i) { return std::string(i.param.name); });

} // namespace
