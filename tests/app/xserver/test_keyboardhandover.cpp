// The keyboard under X11 as windows close: a window that has the keyboard
// hands it to the window under it before the server hides it, so that no
// key typed meanwhile goes to the window manager; a key typed into a window
// not the program's (the window manager's, another program's) never reaches
// the program; and a key the server sent to a window that is gone by the
// time the program reads it still counts.

#include "ui/inputrules.h"
#include "ui/inputrules_fortests.h"
#include "xdisplay.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>
#include <csignal>
#include <QtGui/qguiapplication_platform.h>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <xcb/xcb.h>
#include <xcb/xinput.h>

// Last: Xlib's macros clash with the names of the headers above.
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace {

// A state the server and the window manager reach, however loaded the
// machine, well within this.
constexpr int kCapMs = 60000;

xcb_connection_t *connection() { return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection(); }

// A window with a field, shown, holding the keyboard in the server.
struct Window {
    // A window that never takes the keyboard leaves it where it is, as a
    // window the program opens while the user works in another program's
    // should (the window manager here gives a new window the keyboard
    // whatever it asks).
    enum class Keyboard { Ask, Leave };
    explicit Window(QWidget *owner = nullptr, bool dialog = false, Keyboard keyboard = Keyboard::Ask)
    {
        widget = dialog ? new QDialog(owner) : new QWidget(owner, Qt::Window);
        auto *layout = new QVBoxLayout(widget);
        field = new QLineEdit(widget);
        layout->addWidget(field);
        if (dialog)
            widget->setWindowModality(Qt::ApplicationModal);
        widget->resize(300, 120);
        if (keyboard == Keyboard::Leave) {
            widget->setAttribute(Qt::WA_ShowWithoutActivating);
            widget->setWindowFlag(Qt::WindowDoesNotAcceptFocus);
            widget->show();
            return;
        }
        widget->show();
        widget->activateWindow();
        field->setFocus();
    }
    ~Window() { delete widget.data(); }
    // Whether the window has the keyboard, asking for it again now and then
    // meanwhile, as the program does: a loaded window manager may pass a
    // request over.
    bool gotKeyboard()
    {
        if (hasKeyboard())
            return true;
        if (widget && ++looks % 50 == 0)
            widget->activateWindow();
        return false;
    }
    bool hasKeyboard() const
    {
        return widget && QApplication::activeWindow() == widget && keyboardWindow() == xcb_window_t(widget->winId());
    }

    QPointer<QWidget> widget;
    QLineEdit *field = nullptr;
    int looks = 0;
};

class KeyboardHandOverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "these tests need the X server";
        inputrules::clickAccessKeysAtOnce();
        main = std::make_unique<Window>();
        ASSERT_TRUE(QTest::qWaitFor([this] { return main->gotKeyboard(); }, kCapMs))
            << "the main window did not get the keyboard: the server's is on window " << keyboardWindow()
            << ", the main window is " << main->widget->winId() << ", Qt's active window is "
            << (QApplication::activeWindow() == main->widget ? "it"
                    : QApplication::activeWindow()           ? "another"
                                                             : "none")
            << "; " << serversView(main->widget->windowHandle()).toStdString();
    }
    void TearDown() override
    {
        main.reset();
        QTest::qWait(0);
    }

    // A dialog over the main window that gets the keyboard and closes, the
    // main window holding the keyboard again.
    void closeADialog()
    {
        {
            Window dialog(main->widget, true);
            ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.gotKeyboard(); }, kCapMs)) << "the dialog did not get the keyboard";
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return main->gotKeyboard() && inputrules::atRest(); }, kCapMs))
            << "the main window did not get the keyboard back";
    }

    std::unique_ptr<Window> main;
};

// A connection of the test's own to the server, as the window manager or
// another program has.
class OtherClient {
public:
    OtherClient() : m_c(xcb_connect(nullptr, nullptr)) {}
    ~OtherClient() { xcb_disconnect(m_c); }
    OtherClient(const OtherClient &) = delete;
    OtherClient &operator=(const OtherClient &) = delete;
    bool connected() const { return !xcb_connection_has_error(m_c); }
    xcb_connection_t *connection() const { return m_c; }

    // Moves the keyboard to a window of its own that is not the window
    // manager's to manage (as the manager's own are not), marked as a
    // program's window (WM_STATE) where asked; done once this returns.
    xcb_window_t takeTheKeyboard(bool aProgramsWindow)
    {
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data;
        const xcb_window_t window = xcb_generate_id(m_c);
        const uint32_t overrideRedirect = 1;
        xcb_create_window(m_c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          screen->root_visual, XCB_CW_OVERRIDE_REDIRECT, &overrideRedirect);
        if (aProgramsWindow) {
            const xcb_atom_t wmState = atomNamed(m_c, "WM_STATE");
            const uint32_t normal[2] = {1, XCB_NONE};
            if (wmState != XCB_ATOM_NONE)
                xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, window, wmState, wmState, 32, 2, normal);
        }
        xcb_map_window(m_c, window);
        giveTheKeyboard(window);
        return window;
    }
    // Done once this returns.
    void giveTheKeyboard(xcb_window_t window)
    {
        xcb_set_input_focus(m_c, XCB_INPUT_FOCUS_PARENT, window, XCB_CURRENT_TIME);
        free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr));
    }
    void destroy(xcb_window_t window)
    {
        xcb_destroy_window(m_c, window);
        xcb_flush(m_c);
    }

    // A window of its own that takes keys and clicks, as a program's does,
    // mapped for the window manager to manage; done once this returns.
    xcb_window_t managedWindow()
    {
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data;
        const xcb_window_t window = xcb_generate_id(m_c);
        const uint32_t events = XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE | XCB_EVENT_MASK_BUTTON_PRESS
            | XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_FOCUS_CHANGE;
        xcb_create_window(m_c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 200, 120, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          screen->root_visual, XCB_CW_EVENT_MASK, &events);
        xcb_map_window(m_c, window);
        free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr));
        return window;
    }
    // Asks the window manager to give window the keyboard, as a pager or
    // the user's click does.
    void activate(xcb_window_t window)
    {
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data;
        xcb_client_message_event_t e{};
        e.response_type = XCB_CLIENT_MESSAGE;
        e.format = 32;
        e.window = window;
        e.type = atomNamed(m_c, "_NET_ACTIVE_WINDOW");
        e.data.data32[0] = 2; // from a pager: the user's own wish
        e.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(m_c, 0, screen->root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char *>(&e));
        xcb_flush(m_c);
        // What the server sent this connection is of no use here.
        while (std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> event{xcb_poll_for_event(m_c), &std::free})
            ;
    }
    // The middle of window on the screen.
    QPoint middle(xcb_window_t window)
    {
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data;
        const std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&std::free)> at(
            xcb_translate_coordinates_reply(m_c, xcb_translate_coordinates(m_c, window, screen->root, 100, 60), nullptr),
            &std::free);
        return at ? QPoint(at->dst_x, at->dst_y) : QPoint();
    }

private:
    xcb_connection_t *m_c;
};

struct Closing {
    const char *name;
    std::function<void(QWidget *)> close;
};

const Closing kClosings[] = {
    {"accept", [](QWidget *w) { static_cast<QDialog *>(w)->accept(); }},
    {"reject", [](QWidget *w) { static_cast<QDialog *>(w)->reject(); }},
    {"close", [](QWidget *w) { w->close(); }},
    {"hide", [](QWidget *w) { w->hide(); }},
    {"delete", [](QWidget *w) { delete w; }},
};

// A dialog over the main window, and one over a dialog, closed every way
// the program closes one: the moment the server has hidden it, the window
// under it has the keyboard, before the window manager could act (it waits
// while the server is held).
TEST_F(KeyboardHandOverTest, AWindowClosingHandsTheKeyboardToTheWindowUnderIt)
{
    for (const Closing &closing : kClosings)
        for (const bool overADialog : {false, true}) {
            SCOPED_TRACE(testing::Message() << closing.name << (overADialog ? ", over a dialog" : ", over the main window"));
            std::unique_ptr<Window> middle;
            if (overADialog) {
                middle = std::make_unique<Window>(main->widget, true);
                ASSERT_TRUE(QTest::qWaitFor([&] { return middle->gotKeyboard(); }, kCapMs));
            }
            Window *under = overADialog ? middle.get() : main.get();
            auto top = std::make_unique<Window>(under->widget, true);
            ASSERT_TRUE(QTest::qWaitFor([&] { return top->gotKeyboard(); }, kCapMs)) << "the dialog did not get the keyboard";
            const xcb_window_t underId = xcb_window_t(under->widget->winId());

            xcb_connection_t *c = connection();
            xcb_grab_server(c);
            QWidget *closed = top->widget;
            if (closing.name == std::string("delete"))
                top->widget = nullptr;
            closing.close(closed);
            const xcb_window_t now = keyboardWindow();
            xcb_ungrab_server(c);
            xcb_flush(c);

            EXPECT_EQ(now, underId) << "the keyboard went to window " << now << ", not to the window under the closed one";
            top.reset();
            ASSERT_TRUE(QTest::qWaitFor([&] { return under->gotKeyboard(); }, kCapMs))
                << "the window under did not get the keyboard";
            middle.reset();
            ASSERT_TRUE(QTest::qWaitFor([&] { return main->gotKeyboard(); }, kCapMs));
        }
}

// Sends a press and release of the key of sym as the server sends a key
// typed into window, whose number the event carries; the server delivers it
// to deliverTo.
void sendKey(xcb_window_t window, xcb_window_t deliverTo, KeySym sym)
{
    xcb_connection_t *c = connection();
    auto *display = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->display();
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    for (const uint8_t kind : {uint8_t(XCB_KEY_PRESS), uint8_t(XCB_KEY_RELEASE)}) {
        xcb_key_press_event_t e{};
        e.response_type = kind;
        e.detail = xcb_keycode_t(XKeysymToKeycode(display, sym));
        e.time = XCB_CURRENT_TIME;
        e.root = screen->root;
        e.event = window;
        e.child = XCB_NONE;
        e.same_screen = 1;
        xcb_send_event(c, 0, deliverTo, kind == XCB_KEY_PRESS ? XCB_EVENT_MASK_KEY_PRESS : XCB_EVENT_MASK_KEY_RELEASE,
                       reinterpret_cast<const char *>(&e));
    }
    xcb_flush(c);
}

// A key the server sent to a window that was gone when the program read it
// (typed into a question just before the key that closed it) goes to the
// window on top then: the main window, or a dialog open over it.
TEST_F(KeyboardHandOverTest, AKeyToAWindowGoneGoesToTheWindowOnTop)
{
    for (const bool dialogOnTop : {false, true}) {
        SCOPED_TRACE(dialogOnTop ? "a dialog on top" : "the main window on top");
        main->field->clear();
        xcb_window_t gone = XCB_NONE;
        {
            Window question(main->widget, true);
            ASSERT_TRUE(QTest::qWaitFor([&] { return question.gotKeyboard(); }, kCapMs));
            gone = xcb_window_t(question.widget->winId());
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return main->gotKeyboard(); }, kCapMs));
        std::unique_ptr<Window> dialog;
        if (dialogOnTop) {
            dialog = std::make_unique<Window>(main->widget, true);
            ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->gotKeyboard(); }, kCapMs));
        }
        Window *top = dialogOnTop ? dialog.get() : main.get();
        const auto topId = xcb_window_t(top->widget->winId());
        // Then a key to the window on top itself, which comes after it.
        sendKey(gone, topId, XK_a);
        sendKey(topId, topId, XK_b);
        ASSERT_TRUE(QTest::qWaitFor([&] { return top->field->text().endsWith(u'b') && inputrules::atRest(); }, kCapMs));
        EXPECT_EQ(top->field->text(), QStringLiteral("ab"));
        EXPECT_EQ(main->field->text(), dialogOnTop ? QString() : QStringLiteral("ab"));
    }
}

// Whether the pointer is on window or a window inside it: down the
// windows under it from the root, as deep as windows nest.
bool pointerOn(xcb_window_t window)
{
    xcb_connection_t *c = connection();
    xcb_window_t at = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    for (int depth = 0; depth < 32 && at != XCB_NONE; ++depth) {
        const std::unique_ptr<xcb_query_pointer_reply_t, decltype(&std::free)> pointer(
            xcb_query_pointer_reply(c, xcb_query_pointer(c, at), nullptr), &std::free);
        if (!pointer)
            return false;
        at = pointer->child;
        if (at == window)
            return true;
    }
    return false;
}

// Where the keyboard goes after a dialog over the main window has closed
// (the main window has it back), put there on a connection of the test's
// own as a window manager or another program puts it.
enum class After { Nothing, AClick };
struct Parking {
    const char *name;
    // Whether the window that takes the keyboard is a program's window a
    // window manager manages (it carries WM_STATE), not a window of the
    // window manager's own.
    bool aProgramsWindow;
    After before;
    bool mainTakesItBack;
};

const Parking kParkings[] = {
    {"the window manager's own window", false, After::Nothing, true},
    {"another program's window", true, After::Nothing, false},
    {"the window manager's own window after a click elsewhere", false, After::AClick, false},
};

// openbox, seeing a dialog that had the keyboard go, may park the keyboard
// on a window of its own and not give it on; every key typed after is lost.
// The main window the keyboard was handed to takes it back, unless the user
// has since moved the pointer off the program's windows to click elsewhere,
// or another program's window took it.
TEST_F(KeyboardHandOverTest, AKeyboardTheWindowManagerParksAfterADialogClosedComesBack)
{
    OtherClient other;
    ASSERT_TRUE(other.connected()) << "no second connection to the server";
    for (const Parking &parking : kParkings) {
        SCOPED_TRACE(parking.name);
        ASSERT_NO_FATAL_FAILURE(closeADialog());
        if (parking.before == After::AClick) {
            // The pointer from the main window to the desktop, and a click
            // there, as the user makes one: the program hears of the
            // pointer leaving its window, and of no click elsewhere.
            Typist typist;
            QString why;
            ASSERT_TRUE(typist.prepare(QString::fromLocal8Bit(qgetenv("DISPLAY")),
                                       TypedKeys()
                                           .pointTo(main->widget->geometry().center())
                                           .click(main->widget->frameGeometry().bottomRight() + QPoint(40, 40)),
                                       &why))
                << qPrintable(why);
            typist.send(0);
            // The closed dialog's frame is the window manager's to take
            // away, in its own time: until it has, the pointer rests on the
            // frame over the main window and never enters the main window.
            const auto mainId = xcb_window_t(main->widget->winId());
            ASSERT_TRUE(QTest::qWaitFor([&] { return pointerOn(mainId); }, kCapMs))
                << "the pointer never came onto the main window";
            typist.send(1);
        }
        const xcb_window_t parked = other.takeTheKeyboard(parking.aProgramsWindow);

        if (parking.mainTakesItBack) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return main->hasKeyboard(); }, kCapMs))
                << "the keyboard stayed with window " << keyboardWindow() << ", not the main window";
        } else {
            // The program has heard of the move once Qt says the main window
            // lost the keyboard. The window manager may yet move it on, as
            // it acts on the click in its own time; the program does not.
            ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == nullptr; }, kCapMs))
                << "the main window kept the keyboard: the server's is on window " << keyboardWindow() << ", the main window is "
                << main->widget->winId() << ", the window it was moved to " << parked;
            QTest::qWait(0);
            EXPECT_NE(keyboardWindow(), xcb_window_t(main->widget->winId())) << "the main window took the keyboard back";
        }
        other.destroy(parked);
        ASSERT_TRUE(QTest::qWaitFor([&] { return main->gotKeyboard() && inputrules::atRest(); }, kCapMs));
    }
}

// Every FocusIn the server sends one window, kept from the program while
// this lives, as when Qt passes one over (it gives a FocusIn to a window a
// dialog blocks to the dialog, even one closing).
class FocusInsLost : public QAbstractNativeEventFilter {
public:
    explicit FocusInsLost(xcb_window_t window) : m_window(window) { qApp->installNativeEventFilter(this); }
    ~FocusInsLost() override { qApp->removeNativeEventFilter(this); }
    FocusInsLost(const FocusInsLost &) = delete;
    FocusInsLost &operator=(const FocusInsLost &) = delete;
    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        auto *event = static_cast<xcb_generic_event_t *>(message);
        return (event->response_type & 0x7f) == XCB_FOCUS_IN
            && reinterpret_cast<xcb_focus_in_event_t *>(event)->event == m_window;
    }

private:
    xcb_window_t m_window;
};

// A property change the test makes on a window of the program, seen once
// the program has read every event the server sent before it.
class Marker : public QAbstractNativeEventFilter {
public:
    Marker(xcb_connection_t *other, xcb_window_t window)
        : m_other(other), m_window(window), m_atom(atomNamed(other, "LODREK_TEST_MARKER"))
    {
        qApp->installNativeEventFilter(this);
    }
    ~Marker() override { qApp->removeNativeEventFilter(this); }
    Marker(const Marker &) = delete;
    Marker &operator=(const Marker &) = delete;
    void set()
    {
        const uint32_t value = 1;
        xcb_change_property(m_other, XCB_PROP_MODE_REPLACE, m_window, m_atom, XCB_ATOM_CARDINAL, 32, 1, &value);
        free(xcb_get_input_focus_reply(m_other, xcb_get_input_focus(m_other), nullptr));
    }
    bool seen() const { return m_seen; }
    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        auto *event = static_cast<xcb_generic_event_t *>(message);
        if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
            auto *change = reinterpret_cast<xcb_property_notify_event_t *>(event);
            m_seen = m_seen || (change->window == m_window && change->atom == m_atom);
        }
        return false;
    }

private:
    xcb_connection_t *m_other;
    xcb_window_t m_window;
    xcb_atom_t m_atom;
    bool m_seen = false;
};

// Every key and button event the server sends the program while this
// lives, as it is or through the input extension (raw or not).
class KeysReaching : public QAbstractNativeEventFilter {
public:
    KeysReaching()
    {
        if (const xcb_query_extension_reply_t *input = xcb_get_extension_data(connection(), &xcb_input_id);
            input && input->present)
            m_input = input->major_opcode;
        qApp->installNativeEventFilter(this);
    }
    ~KeysReaching() override { qApp->removeNativeEventFilter(this); }
    KeysReaching(const KeysReaching &) = delete;
    KeysReaching &operator=(const KeysReaching &) = delete;
    int count() const { return m_count; }
    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        auto *event = static_cast<xcb_generic_event_t *>(message);
        const int kind = event->response_type & 0x7f;
        if (kind >= XCB_KEY_PRESS && kind <= XCB_BUTTON_RELEASE) {
            ++m_count;
        } else if (kind == XCB_GE_GENERIC && m_input != 0) {
            const auto *ge = reinterpret_cast<const xcb_ge_generic_event_t *>(event);
            switch (ge->extension == m_input ? ge->event_type : 0) {
            case XCB_INPUT_KEY_PRESS:
            case XCB_INPUT_KEY_RELEASE:
            case XCB_INPUT_BUTTON_PRESS:
            case XCB_INPUT_BUTTON_RELEASE:
            case XCB_INPUT_RAW_KEY_PRESS:
            case XCB_INPUT_RAW_KEY_RELEASE:
            case XCB_INPUT_RAW_BUTTON_PRESS:
            case XCB_INPUT_RAW_BUTTON_RELEASE:
                ++m_count;
                break;
            default:
                break;
            }
        }
        return false;
    }

private:
    quint8 m_input = 0;
    int m_count = 0;
};

struct KeysElsewhere {
    const char *name;
    // Whether the window holding the keyboard is another program's (it
    // carries WM_STATE), not a window of the window manager's own.
    bool anotherProgram;
    // Whether the keyboard comes back to the main window between the two
    // keys, before the program reads either.
    bool backBetween;
    // Whether the program never hears that it came back (the main window's
    // FocusIn lost among the moves).
    bool backUnheard;
    QString mainReads;
    // The key events the server sent the program: those of the key typed
    // once the main window had the keyboard back (Shift, B: a press and a
    // release each), none of the key typed into the other window.
    int keyEvents;
};

const KeysElsewhere kKeysElsewhere[] = {
    {"held by the window manager", false, false, false, QStringLiteral("1"), 0},
    {"held by the window manager, back before the program reads them", false, true, false, QStringLiteral("1B"), 4},
    {"held by the window manager, back unheard", false, true, true, QStringLiteral("1B"), 4},
    {"on another program's window", true, false, false, QStringLiteral("1"), 0},
};

// openbox, seeing a dialog that had the keyboard go, may hold the keyboard
// on a window of its own a while before it gives it back (the main window
// takes it back at once). Once the window manager has dealt with the
// closing (the program no longer holds the keyboard), a key typed while it
// holds it was typed into a window not the program's, as one typed into
// another program's window, and never reaches the program; a key typed once
// the main window has it back does, once, however soon the keyboard came
// back. The test moves the keyboard and types before the program hears of
// the move.
TEST_F(KeyboardHandOverTest, KeysTypedIntoAWindowNotTheProgramsAfterADialogClosedNeverReachIt)
{
    OtherClient other;
    ASSERT_TRUE(other.connected()) << "no second connection to the server";
    const auto mainId = xcb_window_t(main->widget->winId());
    for (const KeysElsewhere &c : kKeysElsewhere) {
        SCOPED_TRACE(c.name);
        main->field->setText(QStringLiteral("1"));
        ASSERT_NO_FATAL_FAILURE(closeADialog());
        Typist typist;
        QString why;
        ASSERT_TRUE(typist.prepare(QString::fromLocal8Bit(qgetenv("DISPLAY")), TypedKeys().text(QStringLiteral("aB")), &why))
            << qPrintable(why);
        ASSERT_EQ(typist.strokes(), 2);

        KeysReaching reaching;
        std::optional<FocusInsLost> focusIns;
        if (c.backUnheard)
            focusIns.emplace(mainId);
        const xcb_window_t elsewhere = other.takeTheKeyboard(c.anotherProgram);
        typist.send(0);
        if (c.backBetween)
            other.giveTheKeyboard(mainId);
        typist.send(1);
        Marker marker(other.connection(), mainId);
        marker.set();

        EXPECT_TRUE(QTest::qWaitFor([&] { return marker.seen() && inputrules::atRest(); }, kCapMs))
            << "inputs waiting " << inputrules::inputsWaiting();
        EXPECT_EQ(main->field->text(), c.mainReads);
        EXPECT_EQ(reaching.count(), c.keyEvents) << "key events the server sent the program";
        focusIns.reset();
        other.destroy(elsewhere);
        ASSERT_TRUE(QTest::qWaitFor([&] { return main->gotKeyboard() && inputrules::atRest(); }, kCapMs));
    }
}

// The window the window manager parks the keyboard on (the one its check
// on the root names); none where it names none.
xcb_window_t windowManagersOwnWindow(xcb_connection_t *c)
{
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> check(
        xcb_get_property_reply(c, xcb_get_property(c, 0, root, atomNamed(c, "_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW, 0, 1),
                               nullptr),
        &std::free);
    if (!check || xcb_get_property_value_length(check.get()) < int(sizeof(xcb_window_t)))
        return XCB_NONE;
    return *static_cast<const xcb_window_t *>(xcb_get_property_value(check.get()));
}

// The window manager kept from running while this lives, as a loaded
// machine keeps it.
class WindowManagerStopped {
public:
    WindowManagerStopped() : m_pid(PrivateDisplay::windowManager())
    {
        if (m_pid > 0 && kill(m_pid, SIGSTOP) != 0)
            m_pid = -1;
    }
    ~WindowManagerStopped()
    {
        if (m_pid > 0)
            kill(m_pid, SIGCONT);
    }
    WindowManagerStopped(const WindowManagerStopped &) = delete;
    WindowManagerStopped &operator=(const WindowManagerStopped &) = delete;
    bool stopped() const { return m_pid > 0; }

private:
    pid_t m_pid;
};

// Whether a client other than the program could take the keyboard (none
// holds it); it lets it go at once.
bool keyboardFree(xcb_connection_t *other)
{
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(other)).data->root;
    const std::unique_ptr<xcb_grab_keyboard_reply_t, decltype(&std::free)> grab(
        xcb_grab_keyboard_reply(
            other, xcb_grab_keyboard(other, 0, root, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC), nullptr),
        &std::free);
    const bool taken = grab && grab->status == XCB_GRAB_STATUS_SUCCESS;
    if (taken) {
        xcb_ungrab_keyboard(other, XCB_CURRENT_TIME);
        free(xcb_get_input_focus_reply(other, xcb_get_input_focus(other), nullptr));
    }
    return taken;
}

// A question closed (by a key typed ahead, Esc, its close box, or the
// program) while the window manager lags behind, as on a loaded machine:
// openbox, dealing with the closing late, parks the keyboard on a window of
// its own, and the typist types on. The program holds the keyboard from the
// closing until the window manager has dealt with it: a key typed while the
// keyboard is parked reaches the window under the question, once; and the
// program lets the keyboard go after, whichever way the question closed.
// The test parks the keyboard and types before the program reads anything
// more, the window manager stopped meanwhile.
TEST_F(KeyboardHandOverTest, AKeyTypedWhileTheWindowManagerParksTheKeyboardAsAQuestionClosesReachesTheWindowUnderIt)
{
    OtherClient other;
    ASSERT_TRUE(other.connected()) << "no second connection to the server";
    const xcb_window_t parking = windowManagersOwnWindow(other.connection());
    ASSERT_NE(parking, xcb_window_t(XCB_NONE)) << "the window manager names no window of its own";
    const auto mainId = xcb_window_t(main->widget->winId());
    for (const Closing &closing : kClosings) {
        SCOPED_TRACE(closing.name);
        main->field->clear();
        auto question = std::make_unique<Window>(main->widget, true);
        ASSERT_TRUE(QTest::qWaitFor([&] { return question->gotKeyboard() && inputrules::atRest(); }, kCapMs))
            << "the question did not get the keyboard";
        Typist typist;
        QString why;
        ASSERT_TRUE(typist.prepare(QString::fromLocal8Bit(qgetenv("DISPLAY")), TypedKeys().text(QStringLiteral("a")), &why))
            << qPrintable(why);
        ASSERT_EQ(typist.strokes(), 1);

        KeysReaching reaching;
        {
            WindowManagerStopped lagging;
            ASSERT_TRUE(lagging.stopped()) << "the window manager could not be stopped";
            QWidget *closed = question->widget;
            if (closing.name == std::string("delete"))
                question->widget = nullptr;
            closing.close(closed);
            other.giveTheKeyboard(parking);
            typist.send(0);
        }
        question.reset();
        Marker marker(other.connection(), mainId);
        marker.set();

        EXPECT_TRUE(QTest::qWaitFor([&] { return marker.seen() && main->gotKeyboard() && inputrules::atRest(); }, kCapMs))
            << "inputs waiting " << inputrules::inputsWaiting() << ", the keyboard on window " << keyboardWindow();
        EXPECT_EQ(main->field->text(), QStringLiteral("a"));
        EXPECT_EQ(reaching.count(), 2) << "key events the server sent the program";
        EXPECT_TRUE(keyboardFree(other.connection())) << "the program still holds the keyboard";
    }
}

// A window of another program's that the window manager has given the
// keyboard keeps every key and click typed into it, while the program's
// windows open dialogs (leaving the keyboard where it is) and close them
// every way the program closes one: none reaches the program, through any
// event of the server's, and the program leaves the keyboard where it is.
TEST_F(KeyboardHandOverTest, KeysTypedIntoAnotherProgramsWindowNeverReachTheProgramAsItsDialogsOpenAndClose)
{
    OtherClient other;
    ASSERT_TRUE(other.connected()) << "no second connection to the server";
    const xcb_window_t theirs = other.managedWindow();
    const auto theirsHasTheKeyboard = [&, looks = 0]() mutable {
        if (keyboardWindow() == theirs)
            return true;
        // A loaded window manager may pass a request over.
        if (looks++ % 50 == 0)
            other.activate(theirs);
        return false;
    };
    ASSERT_TRUE(QTest::qWaitFor(theirsHasTheKeyboard, kCapMs))
        << "the other program's window did not get the keyboard: it is on window " << keyboardWindow();
    main->field->clear();
    KeysReaching reaching;
    for (const Closing &closing : kClosings) {
        SCOPED_TRACE(closing.name);
        Typist typist;
        QString why;
        ASSERT_TRUE(typist.prepare(QString::fromLocal8Bit(qgetenv("DISPLAY")),
                                   TypedKeys().text(QStringLiteral("pa")).click(other.middle(theirs)).text(QStringLiteral("Ss")),
                                   &why))
            << qPrintable(why);
        ASSERT_EQ(typist.strokes(), 5);
        auto dialog = std::make_unique<Window>(main->widget, true, Window::Keyboard::Leave);
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->widget->windowHandle()->isExposed() && inputrules::atRest(); }, kCapMs))
            << "the dialog did not show: " << serversView(dialog->widget->windowHandle()).toStdString();
        ASSERT_TRUE(QTest::qWaitFor(theirsHasTheKeyboard, kCapMs)) << "the keyboard is on window " << keyboardWindow();
        typist.send(0);
        typist.send(1);
        QWidget *closed = dialog->widget;
        if (closing.name == std::string("delete"))
            dialog->widget = nullptr;
        closing.close(closed);
        dialog.reset();
        for (int stroke = 2; stroke < typist.strokes(); ++stroke)
            typist.send(stroke);
        Marker marker(other.connection(), xcb_window_t(main->widget->winId()));
        marker.set();
        ASSERT_TRUE(QTest::qWaitFor([&] { return marker.seen() && inputrules::atRest(); }, kCapMs))
            << "inputs waiting " << inputrules::inputsWaiting();
        EXPECT_EQ(reaching.count(), 0) << "key and button events the server sent the program";
        EXPECT_EQ(main->field->text(), QString()) << "what the main window read";
        EXPECT_EQ(keyboardWindow(), theirs) << "the keyboard left the other program's window";
    }
    other.destroy(theirs);
}

// A key typed into a question that is deleted as it closes waits for the
// window on top. When Qt has not heard that the window under the question
// has the keyboard back, the program finds it by where the server sends
// the keys, asks for it, and the key reaches it.
TEST_F(KeyboardHandOverTest, AKeyTypedIntoAQuestionGoneReachesTheWindowUnderIt)
{
    main->field->clear();
    auto question = std::make_unique<Window>(main->widget, true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return question->gotKeyboard() && inputrules::atRest(); }, kCapMs));
    const auto mainId = xcb_window_t(main->widget->winId());
    FocusInsLost focusIns(mainId);
    // The key waits, as it does while the program works.
    inputrules::holdInput({question->widget});
    Typist typist;
    QString why;
    ASSERT_TRUE(typist.prepare(QString::fromLocal8Bit(qgetenv("DISPLAY")), TypedKeys().text(QStringLiteral("x")), &why))
        << qPrintable(why);
    typist.send(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return inputrules::inputsWaiting() == 2; }, kCapMs))
        << "inputs waiting " << inputrules::inputsWaiting();
    question.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return keyboardWindow() == mainId && QApplication::activeWindow() == nullptr; }, kCapMs))
        << "the server's keyboard is on window " << keyboardWindow() << ", the main window is " << mainId;
    inputrules::releaseInput();
    EXPECT_TRUE(QTest::qWaitFor([&] { return main->field->text() == QStringLiteral("x") && inputrules::atRest(); }, kCapMs))
        << "the main field reads \"" << qPrintable(main->field->text()) << "\", inputs waiting " << inputrules::inputsWaiting()
        << ", Qt's active window " << (QApplication::activeWindow() ? "the main window's" : "none");
}

// A second window of the program's (not the main window's), into which the
// user types typed first, and a question over it that gets the keyboard and
// is deleted as it closes, handing the keyboard back to the second window,
// while Qt hears nothing of that (the second window's FocusIns are lost
// while focusIns lives): no window of the program is active. question is
// the question's number.
void backFromAQuestionUnheard(const QString &typed, std::unique_ptr<Window> &second, std::optional<FocusInsLost> &focusIns,
                              xcb_window_t &question)
{
    second = std::make_unique<Window>();
    ASSERT_TRUE(QTest::qWaitFor([&] { return second->gotKeyboard() && inputrules::atRest(); }, kCapMs))
        << "the second window did not get the keyboard";
    if (!typed.isEmpty()) {
        Typist typist;
        QString why;
        ASSERT_TRUE(typist.prepare(QString::fromLocal8Bit(qgetenv("DISPLAY")), TypedKeys().text(typed), &why)) << qPrintable(why);
        for (int stroke = 0; stroke < typist.strokes(); ++stroke)
            typist.send(stroke);
        ASSERT_TRUE(QTest::qWaitFor([&] { return second->field->text() == typed && inputrules::atRest(); }, kCapMs))
            << "the second window read \"" << qPrintable(second->field->text()) << '"';
    }
    const auto secondId = xcb_window_t(second->widget->winId());
    auto asked = std::make_unique<Window>(second->widget, true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return asked->gotKeyboard() && inputrules::atRest(); }, kCapMs));
    question = xcb_window_t(asked->widget->winId());
    focusIns.emplace(secondId);
    asked.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return keyboardWindow() == secondId && QApplication::activeWindow() == nullptr; }, kCapMs))
        << "the server's keyboard is on window " << keyboardWindow() << ", the second window is " << secondId;
}

// A key the server sent to a question that is gone when the program reads
// it, while Qt has not heard where the keyboard went (no window of the
// program is active): it is the window on top's, the window the server
// sends the keys to now, which the question was over; not the program's
// first window, which the user left for a second one.
TEST_F(KeyboardHandOverTest, AKeyToAWindowGoneWhileNoWindowIsActiveGoesWhereTheServerSendsTheKeys)
{
    main->field->clear();
    std::unique_ptr<Window> second;
    std::optional<FocusInsLost> focusIns;
    xcb_window_t gone = XCB_NONE;
    ASSERT_NO_FATAL_FAILURE(backFromAQuestionUnheard(QString(), second, focusIns, gone));
    sendKey(gone, xcb_window_t(second->widget->winId()), XK_a);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return main->field->text().size() + second->field->text().size() == 1 && inputrules::atRest(); }, kCapMs))
        << "inputs waiting " << inputrules::inputsWaiting();
    EXPECT_EQ(second->field->text(), QStringLiteral("a"));
    EXPECT_EQ(main->field->text(), QString());
}

// The window manager parks the keyboard on a window of its own after a
// question over a second window closed, while no window of the program is
// active: the keyboard comes back to the window on top, the second window
// the user typed into, not to the program's first window.
TEST_F(KeyboardHandOverTest, AKeyboardTheWindowManagerParksComesBackToTheWindowTypedIntoLast)
{
    OtherClient other;
    ASSERT_TRUE(other.connected()) << "no second connection to the server";
    std::unique_ptr<Window> second;
    std::optional<FocusInsLost> focusIns;
    xcb_window_t gone = XCB_NONE;
    ASSERT_NO_FATAL_FAILURE(backFromAQuestionUnheard(QStringLiteral("s"), second, focusIns, gone));
    const auto secondId = xcb_window_t(second->widget->winId());
    const auto mainId = xcb_window_t(main->widget->winId());
    const xcb_window_t parked = other.takeTheKeyboard(false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return keyboardWindow() == secondId || keyboardWindow() == mainId; }, kCapMs))
        << "the keyboard stayed with window " << keyboardWindow();
    EXPECT_EQ(keyboardWindow(), secondId) << "the second window is " << secondId << ", the main window " << mainId;
    other.destroy(parked);
}

// Qt takes a FocusOut as the program's losing the keyboard unless a FocusIn
// follows within a moment. A FocusIn lost among the window manager's moves
// left Qt with no active window while the server sent the keys to the main
// window: the keys waited for an activation that never came. The server's
// word holds. The FocusOut comes here from the test, the keyboard staying
// with the main window, as the one left when its FocusIn is lost.
TEST_F(KeyboardHandOverTest, AWindowTheServerGivesTheKeyboardIsActiveWhateverFocusEventsCame)
{
    xcb_connection_t *c = connection();
    const auto mainId = xcb_window_t(main->widget->winId());
    ASSERT_EQ(keyboardWindow(), mainId);
    bool lost = false;
    const QMetaObject::Connection watch =
        QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, [&lost](QWindow *now) { lost |= !now; });
    xcb_focus_out_event_t out{};
    out.response_type = XCB_FOCUS_OUT;
    out.detail = XCB_NOTIFY_DETAIL_NONLINEAR;
    out.event = mainId;
    out.mode = XCB_NOTIFY_MODE_NORMAL;
    xcb_send_event(c, 0, mainId, XCB_EVENT_MASK_FOCUS_CHANGE, reinterpret_cast<const char *>(&out));
    xcb_flush(c);
    const bool toldLost = QTest::qWaitFor([&] { return lost; }, kCapMs);
    QObject::disconnect(watch);
    ASSERT_TRUE(toldLost) << "Qt did not take the FocusOut";
    EXPECT_TRUE(QTest::qWaitFor([&] { return main->hasKeyboard(); }, kCapMs))
        << "the server sends the keys to the main window, and Qt has as active "
        << (QApplication::activeWindow() ? QApplication::activeWindow()->metaObject()->className() : "no window");
}

} // namespace

// The fast typist (the one the typed-at-once cases use) types as a user
// does, into the window the desktop shows active: while the window manager
// holds the keyboard in a window of its own, a stroke waits for it to come
// back to a program's window, and one it never gives back is not typed,
// said so; a window of another program's that has the keyboard takes the
// strokes at once. Keys never go to the window manager's window.
struct Parked {
    const char *name;
    bool aProgramsWindow;
    bool typed;
};

const Parked kParked[] = {
    {"the window manager's own window", false, false},
    {"another program's window", true, true},
};

TEST_F(KeyboardHandOverTest, TheFastTypistWaitsWhileTheWindowManagerHoldsTheKeyboard)
{
    // Long enough for the typist to look at the keyboard; the window
    // manager's window keeps it for good here.
    constexpr int kNeverBackMs = 300;
    OtherClient other;
    ASSERT_TRUE(other.connected()) << "no second connection to the server";
    const QString display = QString::fromLocal8Bit(qgetenv("DISPLAY"));
    const auto mainId = xcb_window_t(main->widget->winId());
    // The user moves the pointer across the main window and off it first:
    // the program, having handed the keyboard on as an earlier window
    // closed, no longer takes it back from where it goes next.
    {
        const QRect frame = main->widget->frameGeometry();
        Typist hand;
        QString why;
        ASSERT_TRUE(hand.prepare(display,
                                 TypedKeys()
                                     .pointTo(main->widget->mapToGlobal(main->widget->rect().center()))
                                     .pointTo(frame.bottomRight() + QPoint(40, 40)),
                                 &why))
            << qPrintable(why);
        hand.send(0);
        hand.send(1);
        Marker marker(other.connection(), mainId);
        marker.set();
        ASSERT_TRUE(QTest::qWaitFor([&] { return marker.seen() && inputrules::atRest(); }, kCapMs));
    }
    for (const Parked &c : kParked) {
        SCOPED_TRACE(c.name);
        main->field->clear();
        Typist typist;
        QString why;
        ASSERT_TRUE(typist.prepare(display, TypedKeys().text(QStringLiteral("abc")), &why)) << qPrintable(why);
        KeysReaching reaching;
        const xcb_window_t parked = other.takeTheKeyboard(c.aProgramsWindow);
        typist.sendSpaced(1, kNeverBackMs);
        ASSERT_TRUE(QTest::qWaitFor([&] { return typist.spacedDone(); }, kCapMs)) << "the typist did not end";
        EXPECT_EQ(typist.spacedWhy().isEmpty(), c.typed) << "why: " << qPrintable(typist.spacedWhy());
        EXPECT_EQ(typist.waitedForTheWindowManager(), 0);
        Marker marker(other.connection(), mainId);
        marker.set();
        ASSERT_TRUE(QTest::qWaitFor([&] { return marker.seen() && inputrules::atRest(); }, kCapMs));
        EXPECT_EQ(reaching.count(), 0) << "key events the server sent the program";
        other.destroy(parked);
        ASSERT_TRUE(QTest::qWaitFor([&] { return main->gotKeyboard() && inputrules::atRest(); }, kCapMs));
    }

    // Given back while the typist waits: every stroke reaches the main
    // window, in order.
    main->field->clear();
    Typist typist;
    QString why;
    ASSERT_TRUE(typist.prepare(display, TypedKeys().text(QStringLiteral("abc")), &why)) << qPrintable(why);
    const xcb_window_t parked = other.takeTheKeyboard(false);
    typist.sendSpaced(2, kCapMs);
    other.giveTheKeyboard(mainId);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return typist.spacedDone() && main->field->text() == QStringLiteral("abc") && inputrules::atRest(); }, kCapMs))
        << "the main field reads \"" << qPrintable(main->field->text()) << "\"";
    EXPECT_EQ(typist.spacedWhy(), QString());
    other.destroy(parked);
}
