// A click the window manager holds (its grab) while it looks at it, with
// keys typed after it that the server does not hold: the click acts first,
// the keys after it, as made; a click outside the program's windows holds
// no key, and a click the window manager keeps for itself holds the keys
// only a while.
//
// The test holds the click itself, on a connection of its own, as a window
// manager does (a grab of the button on the root window, the pointer frozen
// until it lets the click go on), so that the keys surely come first.

#include "ui/inputrules.h"
#include "ui/inputrules_fortests.h"
#include "xdisplay.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QtGui/qguiapplication_platform.h>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <qpa/qwindowsysteminterface.h>
#include <xcb/xcb.h>

namespace {

// A state the server and the window manager reach, however loaded the
// machine, well within this.
constexpr int kCapMs = 60000;

// The key events the program has had from the server.
class KeysSeen : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type == "xcb_generic_event_t") {
            auto *event = static_cast<xcb_generic_event_t *>(message);
            const int kind = event->response_type & 0x7f;
            if (kind == XCB_KEY_PRESS || kind == XCB_KEY_RELEASE)
                ++keys;
            if (kind == XCB_KEY_PRESS)
                lastPress = reinterpret_cast<xcb_key_press_event_t *>(event)->time;
        }
        return false;
    }
    int keys = 0;
    // The server's time of the last key press.
    xcb_timestamp_t lastPress = 0;
};

// What the window manager does with the click it held.
enum class LetGo { OnToTheWindow, KeptForItself };

struct Case {
    const char *name;
    // Whether the click is on the program's second field, or on the
    // desktop beside the window.
    bool onTheWindow;
    LetGo letGo;
    QString first, second;
};

void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }

class HeldClick : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "these tests need the X server";
        inputrules::clickAccessKeysAtOnce();
        window = std::make_unique<QWidget>(nullptr, Qt::Window);
        auto *layout = new QVBoxLayout(window.get());
        first = new QLineEdit(window.get());
        second = new QLineEdit(window.get());
        layout->addWidget(first);
        layout->addWidget(second);
        window->resize(300, 120);
        window->show();
        first->setFocus();
        int looks = 0;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                if (QApplication::activeWindow() == window.get() && inputrules::atRest())
                    return true;
                // A loaded window manager may pass a request over.
                if (++looks % 50 == 0)
                    window->activateWindow();
                return false;
            },
            kCapMs))
            << "the window did not get the keyboard: Qt's active window is "
            << (QApplication::activeWindow() == window.get() ? "it"
                    : QApplication::activeWindow()           ? "another"
                                                             : "none")
            << ", the program " << (inputrules::atRest() ? "at rest" : "not at rest") << ", " << looks << " looks; "
            << serversView(window->windowHandle()).toStdString();
        qApp->installNativeEventFilter(&seen);

        manager = xcb_connect(nullptr, nullptr);
        ASSERT_FALSE(xcb_connection_has_error(manager)) << "no second connection to the server";
        root = xcb_setup_roots_iterator(xcb_get_setup(manager)).data->root;
        const std::unique_ptr<xcb_generic_error_t, decltype(&std::free)> error(
            xcb_request_check(manager,
                              xcb_grab_button_checked(manager, 0, root, XCB_EVENT_MASK_BUTTON_PRESS, XCB_GRAB_MODE_SYNC,
                                                      XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE, XCB_BUTTON_INDEX_1,
                                                      XCB_MOD_MASK_ANY)),
            &std::free);
        ASSERT_FALSE(error) << "the click cannot be held: error " << int(error->error_code);
    }
    void TearDown() override
    {
        if (manager) {
            xcb_ungrab_button(manager, XCB_BUTTON_INDEX_1, root, XCB_MOD_MASK_ANY);
            xcb_disconnect(manager);
        }
        qApp->removeNativeEventFilter(&seen);
        window.reset();
        QTest::qWait(0);
    }

    // The time of the press the test's grab holds, once the server has
    // given it; 0 while it has not.
    xcb_timestamp_t heldPress()
    {
        while (std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> e{xcb_poll_for_event(manager), &std::free})
            if ((e->response_type & 0x7f) == XCB_BUTTON_PRESS)
                held = reinterpret_cast<xcb_button_press_event_t *>(e.get())->time;
        return held;
    }

    // "12", a click at at, "ab": five strokes.
    void prepare(Typist &typist, const QPoint &at)
    {
        QString why;
        ASSERT_TRUE(typist.prepare(QString::fromLocal8Bit(qgetenv("DISPLAY")),
                                   TypedKeys().text(QStringLiteral("12")).click(at).text(QStringLiteral("ab")), &why))
            << qPrintable(why);
        ASSERT_EQ(typist.strokes(), 5);
    }

    std::unique_ptr<QWidget> window;
    QLineEdit *first = nullptr;
    QLineEdit *second = nullptr;
    KeysSeen seen;
    xcb_connection_t *manager = nullptr;
    xcb_window_t root = XCB_NONE;
    xcb_timestamp_t held = 0;
};

class HeldClickTest : public HeldClick, public ::testing::WithParamInterface<Case> {};

// "12", the click, "ab": the keys after the click reach the program while
// the click is held.
TEST_P(HeldClickTest, KeysTypedAfterAHeldClickComeAfterIt)
{
    const Case &c = GetParam();
    const QPoint at =
        c.onTheWindow ? second->mapToGlobal(second->rect().center()) : window->frameGeometry().bottomRight() + QPoint(40, 40);
    Typist typist;
    ASSERT_NO_FATAL_FAILURE(prepare(typist, at));
    typist.send(0);
    typist.send(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return first->text() == QStringLiteral("12") && inputrules::atRest(); }, kCapMs))
        << "the first keys: " << qPrintable(first->text());
    typist.send(2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return heldPress() != 0; }, kCapMs)) << "the grab did not hold the click";
    const int keysBefore = seen.keys;
    typist.send(3);
    typist.send(4);
    // The keys after the click have reached the program, and it has done
    // with them what it does while the click is held: typed them, or put
    // both keys' presses and releases in the queue.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return seen.keys >= keysBefore + 4 && QWindowSystemInterface::windowSystemEventsQueued() == 0
                && ((inputrules::atRest() && first->text().size() == 4) || inputrules::inputsWaiting() == 4);
        },
        kCapMs))
        << "the first field reads \"" << qPrintable(first->text()) << "\", inputs waiting " << inputrules::inputsWaiting();
    EXPECT_EQ(first->text(), c.onTheWindow ? QStringLiteral("12") : QStringLiteral("12ab"))
        << "what the first field read while the click was held";

    xcb_allow_events(manager, c.letGo == LetGo::OnToTheWindow ? XCB_ALLOW_REPLAY_POINTER : XCB_ALLOW_ASYNC_POINTER, held);
    xcb_flush(manager);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return first->text() + second->text() == QStringLiteral("12ab") && inputrules::atRest(); }, kCapMs))
        << "the fields read \"" << qPrintable(first->text()) << "\" and \"" << qPrintable(second->text()) << '"';
    EXPECT_EQ(first->text(), c.first);
    EXPECT_EQ(second->text(), c.second);
}

INSTANTIATE_TEST_SUITE_P(
    Clicks, HeldClickTest,
    ::testing::Values(Case{"OnAFieldLetGoOn", true, LetGo::OnToTheWindow, QStringLiteral("12"), QStringLiteral("ab")},
                      Case{"OnAFieldKeptByTheWindowManager", true, LetGo::KeptForItself, QStringLiteral("12ab"), {}},
                      Case{"BesideTheWindowLetGoOn", false, LetGo::OnToTheWindow, QStringLiteral("12ab"), {}}),
    [](const ::testing::TestParamInfo<Case> &made) { return std::string(made.param.name); });

} // namespace

// "1", then "2" and the click in one go, as a hand ends a word and clicks in
// the same millisecond, then "ab" while the click is held: the "2" the
// server sent before the click, in the click's millisecond, is the first
// field's; only the keys after the click wait for it.
TEST_F(HeldClick, AKeyTypedInTheClicksMillisecondBeforeItComesBeforeIt)
{
    // The server's clock may tick between the key and the click; the case
    // is tried until both fall in one millisecond.
    constexpr int kTries = 20;
    for (int attempt = 0; attempt < kTries; ++attempt) {
        first->clear();
        second->clear();
        first->setFocus();
        held = 0;
        // A click beside the last one, lest the two make a double click.
        const QPoint at = second->mapToGlobal(second->rect().center()) + QPoint(attempt % 2 ? 20 : -20, 0);
        Typist typist;
        ASSERT_NO_FATAL_FAILURE(prepare(typist, at));
        typist.send(0);
        ASSERT_TRUE(QTest::qWaitFor([&] { return first->text() == QStringLiteral("1") && inputrules::atRest(); }, kCapMs))
            << "the first key: " << qPrintable(first->text());
        const int keysBefore = seen.keys;
        typist.sendTogether(1, 2);
        ASSERT_TRUE(QTest::qWaitFor([&] { return heldPress() != 0 && seen.keys >= keysBefore + 2; }, kCapMs))
            << "the grab did not hold the click, or the key did not come";
        const bool oneMillisecond = seen.lastPress == held;
        typist.send(3);
        typist.send(4);
        ASSERT_TRUE(QTest::qWaitFor([&] { return seen.keys >= keysBefore + 6; }, kCapMs)) << "the keys after did not come";
        xcb_allow_events(manager, XCB_ALLOW_REPLAY_POINTER, held);
        xcb_flush(manager);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return first->text() + second->text() == QStringLiteral("12ab") && inputrules::atRest(); }, kCapMs))
            << "the fields read \"" << qPrintable(first->text()) << "\" and \"" << qPrintable(second->text()) << '"';
        EXPECT_EQ(first->text(), QStringLiteral("12")) << "the key typed before the click";
        EXPECT_EQ(second->text(), QStringLiteral("ab")) << "the keys typed after the click";
        if (oneMillisecond || HasFailure())
            return;
    }
    GTEST_SKIP() << "in " << kTries << " tries the server's clock ticked between the key and the click every time";
}
