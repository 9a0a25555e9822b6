// Keys typed at any speed do what the same keys typed slowly do: a key
// typed while a run works (a list's or an editor's first read, a save, a
// row's write), or before the dialog it opened has the keyboard, is handled
// in its turn by the window on top. Each case is typed twice over the same
// company: at once, every key in the window system's queue before the
// program takes the first, and one by one, each once the program has
// settled (no run, no key waiting). Both leave the same books and the same
// windows on top.

#include "mainpagetest.h"
#include "ui/busyrun.h"
#include "ui/busytest.h"
#include "ui/inputrules.h"
#include "ui/panel.h"

#include <QDialog>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QTimer>
#include <QWindow>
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
const Key kDown{Qt::Key_Down};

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

    // A key as the window system delivers it: to the window that has the
    // keyboard now (the one under a dialog the window manager has not yet
    // activated). A window manager gives the keyboard back to the main
    // window when a dialog closes; the offscreen platform does not.
    void send(const Key &k, QTest::KeyAction action)
    {
        QWindow *to = QGuiApplication::focusWindow();
        if (!to) {
            QWidget *top = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : window.get();
            top->activateWindow();
            QApplication::setActiveWindow(top);
            to = top->windowHandle();
        }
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

    // The keys typed at once and one by one, each over a fresh company:
    // the same books and windows at the end. What typed slowly gives.
    Outcome expectSameAtAnySpeed(ColumnButton opener, const std::vector<Key> &keys)
    {
        const Outcome slowly = type(opener, keys, false);
        TearDown();
        SetUp();
        const Outcome atOnce = type(opener, keys, true);
        EXPECT_EQ(atOnce.windows.toStdString(), slowly.windows.toStdString());
        EXPECT_TRUE(atOnce.books == slowly.books) << "the books differ";
        if (atOnce.books != slowly.books) {
            const QStringList a = atOnce.books.split(QLatin1Char('\n')), b = slowly.books.split(QLatin1Char('\n'));
            for (qsizetype i = 0, shown = 0; i < std::max(a.size(), b.size()) && shown < 6; ++i)
                if (a.value(i) != b.value(i)) {
                    ++shown;
                    ADD_FAILURE() << "at once: " << a.value(i).toStdString() << "\nslowly:  " << b.value(i).toStdString();
                }
        }
        return slowly;
    }
};

// The voucher the list opens with Enter is read in a run: the Tab and the
// text typed meanwhile go to the field after the entry number, which stays.
TEST_F(TypeAheadTest, KeysTypedWhileAVoucherOpensKeepItsEntryNumber)
{
    const QString before = company->dump();
    const Outcome o = expectSameAtAnySpeed(ColumnButton::Entry,
                                           std::vector<Key>{kDown, kDown, kDown, kDown, kDown, kEnter, kTab}
                                               + typed(QStringLiteral("X9")) + std::vector<Key>{alt('s')});
    EXPECT_NE(o.books, before) << "the keys stored nothing";
    for (int i = 1; i <= 10; ++i)
        EXPECT_EQ(count(QStringLiteral("DOCHEADER"), QStringLiteral("DOCTYPE = 'G' and ENTRYNO = %1").arg(1000 + i)), 1) << i;
}

// "Osakonnad": twenty rows typed as Alt+L, Enter ("Jah" to "Kas salvestada
// muutused?"), the code, Tab, the name: each row is written in a run, and
// the next row's keys typed meanwhile make the next row.
TEST_F(TypeAheadTest, MasterDataRowsTypedAtOnceAreEachStored)
{
    std::vector<Key> keys;
    for (int i = 1; i <= 20; ++i) {
        keys.push_back(alt('l'));
        if (i > 1)
            keys.push_back(kEnter);
        keys = keys + typed(QStringLiteral("T%1").arg(i, 2, 10, QLatin1Char('0'))) + std::vector<Key>{kTab}
            + typed(QStringLiteral("Nimi %1").arg(i));
    }
    keys.push_back(alt('s'));
    expectSameAtAnySpeed(ColumnButton::DepartmentList, keys);
    for (int i = 1; i <= 20; ++i)
        EXPECT_EQ(count(QStringLiteral("DEPARTMENT"),
                        QStringLiteral("DEPARTMENTID = 'T%1' and NAME = 'Nimi %2'").arg(i, 2, 10, QLatin1Char('0')).arg(i)),
                  1)
            << i;
}

// In "Memoriaalorder", Alt+S saves the voucher and the list reads its row
// again, both runs; Alt+L, Tab and a text typed at once after it make a new
// voucher, which the next Alt+S stores.
TEST_F(TypeAheadTest, AltSThenAltLMakesTheNextVoucher)
{
    expectSameAtAnySpeed(ColumnButton::Entry,
                         std::vector<Key>{kEnter, alt('s'), alt('l'), kTab} + typed(QStringLiteral("V2"))
                             + std::vector<Key>{alt('s')});
}

// A dialog's first keys: "Filter" opens its dialog, and the keys typed at
// once after it reach the main window before the window manager gives the
// dialog the keyboard. They are the dialog's.
TEST_F(TypeAheadTest, ADialogsFirstKeysAreItsOwn)
{
    expectSameAtAnySpeed(ColumnButton::Entry,
                         std::vector<Key>{alt('f'), kTab} + typed(QStringLiteral("01.12.2026")) + std::vector<Key>{kTab}
                             + typed(QStringLiteral("31.12.2026")) + std::vector<Key>{kEnter});
}

// The class: random keys in a window the main page opens, typed at once and
// one by one, leave the same books and windows.
struct RandomCase {
    const char *name;
    ColumnButton opener;
    quint32 seed;
};

class TypeAheadRandomTest : public TypeAheadTest, public testing::WithParamInterface<RandomCase> {};

std::vector<Key> randomKeys(quint32 seed, int length)
{
    const std::vector<Key> alphabet{kTab,     kTab,     kEnter,   kEnter,   kEsc,     kDown,   kDown,
                                    alt('l'), alt('s'), alt('k'), alt('f'), alt('r'), alt('t')};
    QRandomGenerator random(seed);
    std::vector<Key> keys;
    for (int i = 0; i < length; ++i) {
        if (random.bounded(3) == 0)
            keys = keys + typed(QString::number(random.bounded(100)) + QChar(u'a' + char16_t(random.bounded(26))));
        else
            keys.push_back(alphabet[random.bounded(quint32(alphabet.size()))]);
    }
    return keys;
}

TEST_P(TypeAheadRandomTest, RandomKeysDoWhatTheyDoTypedSlowly)
{
    expectSameAtAnySpeed(GetParam().opener, randomKeys(GetParam().seed, 14));
}

INSTANTIATE_TEST_SUITE_P(Seeds, TypeAheadRandomTest,
                         testing::Values(RandomCase{"memoriaalorderid_1", ColumnButton::Entry, 1},
                                         RandomCase{"memoriaalorderid_2", ColumnButton::Entry, 2},
                                         RandomCase{"memoriaalorderid_3", ColumnButton::Entry, 3},
                                         RandomCase{"muugiarved_4", ColumnButton::InvoiceReceivable, 4},
                                         RandomCase{"muugiarved_5", ColumnButton::InvoiceReceivable, 5},
                                         RandomCase{"osakonnad_6", ColumnButton::DepartmentList, 6},
                                         RandomCase{"osakonnad_7", ColumnButton::DepartmentList, 7},
                                         RandomCase{"kliendid_8", ColumnButton::ClientList, 8}),
                         [](const testing::TestParamInfo<RandomCase> &p) { return std::string(p.param.name); });

} // namespace
