// Keys typed at any speed do what the same keys typed slowly do: a key
// typed while a run works (a list's or an editor's first read, a save, a
// row's write) is handled in its turn by the window on top. Each case is
// typed at once, every key in the queue before the program takes the first,
// and leaves the books as the same keys typed one by one leave them.

#include "mainpagetest.h"
#include "ui/busyrun.h"
#include "ui/busytest.h"
#include "ui/inputrules.h"
#include "ui/panel.h"

#include <QDialog>
#include <QTimer>
#include <string>
#include <vector>

namespace {

struct Key {
    Qt::Key key;
    Qt::KeyboardModifiers mods = Qt::NoModifier;
    QString text;
};

const Key kTab{Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t")};
const Key kEnter{Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r")};
const Key kEsc{Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b")};
const Key kDown{Qt::Key_Down, Qt::NoModifier, QString()};

Key alt(char letter) { return {Qt::Key(QChar::fromLatin1(letter).toUpper().unicode()), Qt::AltModifier, QString()}; }

// The keys that type text: a letter (capital with Shift), a digit, a dot.
std::vector<Key> typed(const QString &text)
{
    std::vector<Key> keys;
    for (const QChar c : text)
        keys.push_back({Qt::Key(c.toUpper().unicode()), c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier, QString(c)});
    return keys;
}

std::vector<Key> operator+(std::vector<Key> a, const std::vector<Key> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// What the user ends with: the company's rows and the windows on top.
struct Outcome {
    QString books;
    QString windows;
};

class TypeAheadTest : public MainPageTest {
protected:
    void SetUp() override
    {
        MainPageTest::SetUp();
        // The program's own message boxes, which the keys answer.
        boxes.reset();
        seed();
    }

    // The vouchers the lists open: ten of each kind.
    void seed()
    {
        for (const char *type : {"A", "G"})
            for (int i = 1; i <= 10; ++i)
                ASSERT_TRUE(company->exec(QStringLiteral("insert into DOCHEADER (DOCTYPE, DOCNO, DOCDATE, TRDATE, DUEDATE, "
                                                         "CLIENTID, ACCOUNT, TOTALSUM, PAYSUM, ENTRYNO) values ('%1', '%2', "
                                                         "'2026-12-%2', '2026-12-%2', '2026-12-31', 'TARNIJA', '2100', 0, 0, %3)")
                                              .arg(QLatin1String(type))
                                              .arg(i, 2, 10, QLatin1Char('0'))
                                              .arg(1000 + i)));
    }

    // A key as the window system delivers it: to the control with the
    // keyboard in the active window (the one under a dialog the window
    // manager has not yet activated). A window manager gives the keyboard
    // back to the main window when a dialog closes; the offscreen platform
    // does not.
    void send(const Key &k, QTest::KeyAction action)
    {
        if (!QApplication::activeWindow()) {
            QWidget *top = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : window.get();
            top->activateWindow();
            QApplication::setActiveWindow(top);
        }
        QWidget *to = QApplication::focusWidget();
        if (!to)
            to = QApplication::activeWindow() ? QApplication::activeWindow() : currentPanel();
        QTest::sendKeyEvent(action, to, k.key, k.text, k.mods);
    }

    // The program at rest: no run, no key waiting, nothing queued left.
    static bool settled() { return !BusyRun::isRunning() && inputrules::keysWaiting() == 0; }

    // Types keys on the main window's panel the column button opens, at once
    // or one by one, and returns what the user ends with. The windows are
    // then closed (a message box rejected, each panel left without saving).
    Outcome type(ColumnButton opener, const std::vector<Key> &keys, bool atOnce)
    {
        QPushButton *button = columnButton(opener);
        EXPECT_TRUE(button && button->isEnabled());
        if (!button)
            return {};
        Outcome outcome;
        size_t next = 0;
        int queued = 0, delivered = 0, idle = 0;
        bool opened = false, done = false, noted = false;
        const auto queue = [&](std::function<void()> action) {
            ++queued;
            queueUserAction([&delivered, action] {
                ++delivered;
                action();
            });
        };
        QTimer step;
        step.setInterval(1);
        QObject::connect(&step, &QTimer::timeout, [&] {
            if (done)
                return;
            if (delivered < queued || !settled()) {
                idle = 0;
                return;
            }
            // Twice at rest: what a key posted for later has run too.
            if (++idle < 2)
                return;
            idle = 0;
            if (!opened) {
                opened = true;
                queue([button] { button->click(); });
                return;
            }
            if (next < keys.size()) {
                if (atOnce) {
                    for (; next < keys.size(); ++next) {
                        const Key k = keys[next];
                        queue([this, k] { send(k, QTest::Press); });
                        queue([this, k] { send(k, QTest::Release); });
                    }
                } else {
                    const Key k = keys[next++];
                    queue([this, k] {
                        send(k, QTest::Press);
                        send(k, QTest::Release);
                    });
                }
                return;
            }
            if (!noted) {
                noted = true;
                outcome.books = company->dump();
                QWidget *modal = QApplication::activeModalWidget();
                outcome.windows = QStringLiteral("%1 panels, %2%3")
                                      .arg(PanelHost::Depth())
                                      .arg(QString::fromLatin1(currentPanel()->metaObject()->className()),
                                           modal ? QStringLiteral(", ") + QString::fromLatin1(modal->metaObject()->className())
                                                   + QStringLiteral(" ") + modal->windowTitle()
                                                 : QString());
            }
            // Leaves every window: a dialog rejected, a question answered
            // "Ei", a panel closed.
            if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                dialog->reject();
                return;
            }
            if (PanelHost::Depth() > 0) {
                xParentCtrl *top = currentPanel();
                if (auto *reject = top->findChild<QAbstractButton *>(QStringLiteral("rejectBtn"));
                    reject && reject->isVisible() && reject->isEnabled())
                    reject->click();
                if (top == currentPanel() && top->IsRunning())
                    top->ClosePanel();
                return;
            }
            done = true;
        });
        step.start();
        EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 120000)) << "the windows did not close";
        step.stop();
        return outcome;
    }
};

// The voucher the list opens with Enter is read in a run: the Tab and the
// text typed meanwhile go to the field after the entry number, which stays.
TEST_F(TypeAheadTest, KeysTypedWhileAVoucherOpensKeepItsEntryNumber)
{
    const QString before = company->dump();
    type(ColumnButton::Entry,
         std::vector<Key>{kDown, kDown, kDown, kDown, kDown, kEnter, kTab} + typed(QStringLiteral("X9"))
             + std::vector<Key>{alt('s')},
         true);
    EXPECT_NE(company->dump(), before) << "Alt+S stored nothing";
    for (int i = 1; i <= 10; ++i)
        EXPECT_EQ(count(QStringLiteral("DOCHEADER"), QStringLiteral("DOCTYPE = 'G' and ENTRYNO = %1").arg(1000 + i)), 1) << i;
}

} // namespace
