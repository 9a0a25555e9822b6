// A typist through a real X server: keys a few milliseconds apart while
// every core of the machine is busy, across the questions and dialogs they
// open, with a click among them, leave the same books and windows as the
// same keys typed slowly, each once the program is idle.

#include "../typeahead.h"
#include "backtomain.h"
#include "journal/dialogs/entryeditdlg.h"
#include "ui/inputrules.h"
#include "ui/inputrules_fortests.h"
#include "rowkeys.h"
#include "xdisplay.h"

#include <QAbstractNativeEventFilter>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QSqlQuery>
#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/qguiapplication_platform.h>
#include <cstring>
#include <iostream>
#include <xcb/xcb.h>

namespace {

// A state the program reaches, however loaded the machine, well within this.
constexpr int kCapMs = 120000;

// The key and button events the program has had from the X server.
class XInputSeen : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto *bytes = static_cast<const unsigned char *>(message);
        const int kind = bytes[0] & 0x7f;
        // A key's press or release, a button's (the pointer's come through
        // the input extension, whose event type follows the header).
        if (kind >= 2 && kind <= 5)
            ++m_count;
        if (kind == 2 || kind == 3)
            ++m_keys;
        else if (kind == 35) {
            const int extended = bytes[8] | bytes[9] << 8;
            // The server sends a button's event for the pointer the program
            // acts on and for the device behind it, and the second may come
            // first: a window manager holding the click (its grab) holds
            // only the pointer's. Counted is the pointer's, whose source
            // is another device.
            // Read only from an event long enough to hold them.
            quint32 length = 0;
            std::memcpy(&length, bytes + 4, sizeof length);
            quint16 device = 0, source = 0;
            if ((extended == 4 || extended == 5) && 32 + 4 * quint64(length) >= 58) {
                std::memcpy(&device, bytes + 10, sizeof device);
                std::memcpy(&source, bytes + 56, sizeof source);
                if (device != source)
                    ++m_count;
            }
        }
        return false;
    }
    // The key and button events that reached the program, and the key
    // events among them.
    int count() const { return m_count; }
    int keys() const { return m_keys; }

private:
    int m_count = 0;
    int m_keys = 0;
};

// Where the server sends keys now: the program's window (with its class)
// or another's.
std::string serversKeyboard()
{
    const xcb_window_t focus = keyboardWindow();
    if (focus == XCB_NONE)
        return "unknown";
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->windowHandle() && w->windowHandle()->handle() && xcb_window_t(w->winId()) == focus)
            return std::string("the program's ") + w->metaObject()->className();
    return "window " + std::to_string(focus) + ", not the program's";
}

// Where Qt has the keyboard and what it takes as blocking the main window,
// for a failure's message.
std::string qtsWindows()
{
    const auto name = [](const QObject *o) {
        return o ? std::string(o->metaObject()->className()) + " \"" + o->objectName().toStdString() + '"' : std::string("none");
    };
    QWindow *modal = QGuiApplication::modalWindow();
    std::string out = "Qt's focus window " + name(QGuiApplication::focusWindow()) + ", its modal window " + name(modal);
    if (modal)
        out += std::string(modal->isVisible() ? " showing" : " hidden") + (modal->isExposed() ? " exposed" : " not exposed");
    out += ", its modal widget " + name(QApplication::activeModalWidget());
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible())
            out += ", shown " + name(w) + (inputrules::inputHeld(w) ? " held" : "")
                + (w->windowHandle() && QGuiApplicationPrivate::instance()
                           && QGuiApplicationPrivate::instance()->isWindowBlocked(w->windowHandle())
                       ? " blocked"
                       : "");
    return out;
}

// The first line where two dumps of the books differ, as "slowly | spaced".
std::string firstDifference(const QString &slowly, const QString &spaced)
{
    const QStringList a = slowly.split(u'\n'), b = spaced.split(u'\n');
    for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i)
        if (a.value(i) != b.value(i))
            return (a.value(i) + QStringLiteral(" | ") + b.value(i)).toStdString();
    return {};
}

struct Outcome {
    QString books;
    QString windows;
    // The typist's key events the program never had from the server.
    int lost = 0;
    // The strokes the typist held back while the window manager held the
    // keyboard in a window of its own.
    int waited = 0;
};

class TypistTest : public TypeAheadTest {
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "these tests need the X server";
        TypeAheadTest::SetUp();
        qApp->installNativeEventFilter(&seen);
    }
    void TearDown() override
    {
        qApp->removeNativeEventFilter(&seen);
        TypeAheadTest::TearDown();
    }

    // The program idle: what the server sent has come, nothing of the
    // window system's is left, no run works, nothing waits, what the last
    // input set in motion is done, and the window on top has the keyboard:
    // Qt has it active, or the server sends it the keys (a FocusIn lost
    // among the window manager's moves leaves Qt with no active window
    // until the next key asks for one, as a user's key would).
    bool idle(int inputEvents) const
    {
        if (seen.count() < inputEvents || QWindowSystemInterface::windowSystemEventsQueued() > 0 || BusyRun::isRunning()
            || !inputrules::atRest())
            return false;
        QWidget *top = QApplication::activeModalWidget();
        if (!top)
            top = window.get();
        return QApplication::activeWindow() == top
            || (top->windowHandle() && top->windowHandle()->handle() && keyboardWindow() == xcb_window_t(top->winId()));
    }

    // Opens the main page's window opener; once it is up and idle types
    // before one stroke at a time, each once the program is idle; then keys,
    // as made when before is done, spaced (each 5 to 10 ms after the one
    // before, every core busy) or slowly; and what the user ends with once
    // the program is idle. The windows are closed again after.
    Outcome type(ColumnButton opener, const TypedKeys &before, const std::function<TypedKeys()> &keys, bool spaced, unsigned seed,
                 Typist::Looks looks = Typist::Looks::AtTheScreen)
    {
        Outcome out;
        QPushButton *button = columnButton(opener);
        EXPECT_TRUE(button && button->isEnabled());
        if (!button || !button->isEnabled())
            return out;
        // The pointer over a corner of the main window, where no dialog
        // shows: where no window has the keyboard (a window closed, the
        // window manager not yet given it to the one under), the server
        // sends the keys to the window under the pointer.
        const QPoint middle = window->mapToGlobal(QPoint(4, window->height() - 4));
        Typist hand;
        QString why;
        if (!hand.prepare(qEnvironmentVariable("DISPLAY"), TypedKeys().pointTo(middle), &why)) {
            ADD_FAILURE() << why.toStdString();
            return out;
        }
        hand.send(0);
        const int base = seen.count() + hand.inputEvents(1);

        enum class Step { Opening, Before, Typing, Settling, Closing, Done } step = Step::Opening;
        int next = 0, baseTyping = 0, baseKeys = 0, quietPolls = 0;
        std::unique_ptr<BusyCores> busy;
        QDeadlineTimer cap(kCapMs);
        QTimer poll;
        Typist main;
        const auto fail = [&](const std::string &what) {
            QWidget *active = QApplication::activeWindow();
            ADD_FAILURE() << what << "; the user has " << windowsAndFields().toStdString() << "; the program has had "
                          << seen.count() << " key and button events of the server, of "
                          << (step == Step::Before ? base + hand.inputEvents(hand.strokes())
                                                   : baseTyping + main.inputEvents(main.strokes()))
                          << "; inputs waiting " << inputrules::inputsWaiting() << ", the keyboard with "
                          << (active ? active->metaObject()->className() : "no window") << " (the server's with "
                          << serversKeyboard() << "); " << qtsWindows();
            busy.reset();
            step = Step::Closing;
            cap = QDeadlineTimer(kCapMs);
        };
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (step != Step::Closing && step != Step::Done && cap.hasExpired()) {
                fail("the program did not come to rest");
                return;
            }
            switch (step) {
            case Step::Opening:
                if (currentPanel() && currentPanel()->IsRunning() && idle(base)) {
                    if (!hand.prepare(qEnvironmentVariable("DISPLAY"), before, &why))
                        return fail(why.toStdString());
                    step = Step::Before;
                }
                return;
            case Step::Before:
                if (!idle(base + hand.inputEvents(next)))
                    return;
                if (next < hand.strokes()) {
                    hand.send(next++);
                    return;
                }
                if (!main.prepare(qEnvironmentVariable("DISPLAY"), keys(), &why))
                    return fail(why.toStdString());
                baseTyping = seen.count();
                baseKeys = seen.keys();
                next = 0;
                step = Step::Typing;
                if (spaced) {
                    busy = std::make_unique<BusyCores>();
                    main.sendSpaced(seed, kCapMs, looks);
                }
                return;
            case Step::Typing:
                if (spaced) {
                    if (!main.spacedDone())
                        return;
                    out.waited = main.waitedForTheWindowManager();
                    if (!main.spacedWhy().isEmpty())
                        return fail(main.spacedWhy().toStdString());
                    step = Step::Settling;
                    return;
                }
                if (!idle(baseTyping + main.inputEvents(next)))
                    return;
                if (next < main.strokes())
                    main.send(next++);
                else
                    step = Step::Settling;
                return;
            case Step::Settling: {
                const int typed = baseTyping + main.inputEvents(main.strokes());
                if (!idle(typed)) {
                    // Every key that came handled, and no more coming: the
                    // server's round trips are long done after many passes.
                    quietPolls = idle(0) ? quietPolls + 1 : 0;
                    if (quietPolls < 500)
                        return;
                }
                out.lost = baseKeys + main.keyEvents(main.strokes()) - seen.keys();
                busy.reset();
                out.books = company->dump();
                out.windows = windowsAndFields();
                step = Step::Closing;
                cap = QDeadlineTimer(kCapMs);
                return;
            }
            case Step::Closing:
                if (cap.hasExpired()) {
                    ADD_FAILURE() << "the windows do not close: " << windowsOnTop().toStdString();
                    step = Step::Done;
                    poll.stop();
                    return;
                }
                if (BusyRun::isRunning() || inputrules::inputsWaiting() > 0)
                    return;
                // Back to the main page: the dialog on top, then the panels
                // (their changes dropped).
                if (!backToTheMainPage())
                    return;
                step = Step::Done;
                poll.stop();
                return;
            case Step::Done:
                return;
            }
        });
        poll.start(2);
        QTimer::singleShot(0, button, [button] { button->click(); });
        EXPECT_TRUE(QTest::qWaitFor([&] { return step == Step::Done; }, 4 * kCapMs)) << "the typist did not come to an end";
        return out;
    }

    // A fresh copy of the company and the main window opened anew, as a
    // test of its own has them.
    void afresh()
    {
        TearDown();
        ASSERT_TRUE(QDir(settingsDir.path()).removeRecursively());
        ASSERT_TRUE(QDir().mkpath(settingsDir.path()));
        SetUp();
    }

    // The keys typed slowly, then three times spaced on a busy machine,
    // each on its own copy of the company: the same books and windows, and
    // every key typed reached the program. The typist types into the window
    // the desktop shows active, as a user does: a stroke waits while the
    // window manager holds the keyboard in a window of its own as it moves
    // it between windows (the program never reads that window's keys).
    // Each spaced run's books go to counted, when given.
    void sameAsSlowly(ColumnButton opener, const TypedKeys &before, const std::function<TypedKeys()> &keys,
                      const std::function<void(const Outcome &)> &counted = {}, Typist::Looks looks = Typist::Looks::AtTheScreen,
                      unsigned runs = 3)
    {
        const Outcome slowly = type(opener, before, keys, false, 0);
        EXPECT_FALSE(slowly.books.isEmpty());
        EXPECT_EQ(slowly.lost, 0) << "key events typed slowly never reached the program";
        for (unsigned run = 1; run <= runs; ++run) {
            SCOPED_TRACE(testing::Message() << "spaced run " << run);
            afresh();
            const Outcome spaced = type(opener, before, keys, true, run * 10, looks);
            if (counted)
                counted(spaced);
            if (spaced.waited > 0)
                std::cout << "[ keyboard ] the window manager held it before " << spaced.waited
                          << " strokes; the typist waited for it back" << std::endl;
            EXPECT_EQ(spaced.lost, 0) << "key events typed never reached the program";
            EXPECT_EQ(spaced.windows, slowly.windows);
            EXPECT_TRUE(spaced.books == slowly.books) << "the books differ: " << firstDifference(slowly.books, spaced.books);
        }
    }

    XInputSeen seen;
};

TEST_F(TypistTest, FortyDepartmentsAsTypedSlowly)
{
    sameAsSlowly(
        ColumnButton::DepartmentList, TypedKeys(), [] { return rowKeys(40); },
        [this](const Outcome &) {
            int right = 0;
            for (int i = 1; i <= 40; ++i)
                right += count(QStringLiteral("DEPARTMENT"),
                               QStringLiteral("DEPARTMENTID = 'T%1' and NAME = 'Nimi T %1'").arg(i, 2, 10, QLatin1Char('0')))
                    == 1;
            std::cout << "[ rows right ] " << right << " of 40 departments" << std::endl;
            QSqlQuery q(companyDb());
            q.exec(QStringLiteral("select DEPARTMENTID, NAME from DEPARTMENT order by DEPARTMENTID"));
            QStringList stored;
            while (q.next())
                stored << q.value(0).toString() + u'/' + q.value(1).toString();
            std::cout << "[ stored ] " << stored.join(QStringLiteral(", ")).toStdString() << std::endl;
        });
}

// As a keyboard types: the typist does not look at the screen, and types on
// while the window manager moves the keyboard between the program's windows
// (as a question closes).
TEST_F(TypistTest, FortyDepartmentsTypedWithoutLookingAsTypedSlowly)
{
    sameAsSlowly(
        ColumnButton::DepartmentList, TypedKeys(), [] { return rowKeys(40); },
        [this](const Outcome &spaced) {
            int right = 0;
            for (int i = 1; i <= 40; ++i)
                right += count(QStringLiteral("DEPARTMENT"),
                               QStringLiteral("DEPARTMENTID = 'T%1' and NAME = 'Nimi T %1'").arg(i, 2, 10, QLatin1Char('0')))
                    == 1;
            std::cout << "[ rows right ] " << right << " of 40 departments, " << spaced.lost << " key events lost" << std::endl;
        },
        Typist::Looks::Not);
}

TEST_F(TypistTest, FifteenClientsAsTypedSlowly)
{
    sameAsSlowly(ColumnButton::ClientList, TypedKeys(), [] { return rowKeys(15); });
}

// The voucher list's filter window: its first keys come before the window
// manager gives it the keyboard.
TEST_F(TypistTest, TheFilterDialogsDatesAsTypedSlowly)
{
    sameAsSlowly(ColumnButton::Entry, TypedKeys(), [] {
        return TypedKeys()
            .key(QStringLiteral("Alt+F"))
            .key(QStringLiteral("Tab"))
            .text(QStringLiteral("01.12.2026"))
            .key(QStringLiteral("Tab"))
            .text(QStringLiteral("31.12.2026"));
    });
}

// A new voucher's header typed right after Alt+L, and stored.
TEST_F(TypistTest, ANewVouchersHeaderAsTypedSlowly)
{
    sameAsSlowly(ColumnButton::Entry, TypedKeys(), [] {
        return TypedKeys()
            .key(QStringLiteral("Alt+L"))
            .key(QStringLiteral("Tab"))
            .text(QStringLiteral("V2"))
            .key(QStringLiteral("Tab"))
            .text(QStringLiteral("15.12.2026"))
            .key(QStringLiteral("Tab"))
            .key(QStringLiteral("Tab"))
            .key(QStringLiteral("Tab"))
            .text(QStringLiteral("Arve 7"))
            .key(QStringLiteral("Alt+K"))
            .key(QStringLiteral("Alt+S"));
    });
}

// In a new voucher, its number, a click into "Info", and a text there.
TEST_F(TypistTest, AClickAmongKeysInAVoucherAsMadeSlowly)
{
    // openbox holds a click on a window (its grab) while it looks at it, and
    // the keys typed after it are not held: on a loaded machine they reach
    // the program first, and wait for the click.
    sameAsSlowly(ColumnButton::Entry, TypedKeys().key(QStringLiteral("Alt+L")), [] {
        auto *editor = dynamic_cast<EntryEditDlg *>(currentPanel());
        EXPECT_TRUE(editor) << "no new voucher";
        TypedKeys keys;
        keys.key(QStringLiteral("Tab")).text(QStringLiteral("A1B2"));
        if (editor)
            keys.click(editor->infoEdit.mapToGlobal(editor->infoEdit.rect().center()));
        return keys.text(QStringLiteral("xyz")).key(QStringLiteral("Alt+K")).key(QStringLiteral("Alt+S"));
    });
}

} // namespace
