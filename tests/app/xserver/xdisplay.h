#pragma once

// A private X server (Xvfb) with a small window manager (openbox) on it, for
// the tests that need windows mapped, placed and given the keyboard as a
// desktop does, and keys typed through the server as a keyboard types them.

#include <QPoint>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <atomic>
#include <cstdint>
#include <sys/types.h>
#include <thread>
#include <vector>

class QWindow;
struct xcb_connection_t;

class PrivateDisplay {
public:
    PrivateDisplay() = default;
    PrivateDisplay(const PrivateDisplay &) = delete;
    PrivateDisplay &operator=(const PrivateDisplay &) = delete;
    // Ends the window manager and the server, whatever the tests did.
    ~PrivateDisplay();

    // Starts the server on a display no other uses and the window manager on
    // it, and returns once the manager manages the screen; false, with why,
    // when either cannot start.
    bool start(QString *why);
    // ":N", for DISPLAY.
    QString name() const { return QStringLiteral(":%1").arg(m_number); }
    // The window manager's process, for a test that stops it a while (as a
    // loaded machine keeps it from running); -1 while none runs.
    static pid_t windowManager();

private:
    QString log(const char *file) const;

    QTemporaryDir m_logs;
    pid_t m_server = -1;
    pid_t m_manager = -1;
    int m_number = -1;
};

// Keys typed through the X server on display, each a key with its
// modifiers ("Alt+F", "Tab", "Return", "Shift+Tab": X key names after the
// modifiers Alt, Ctrl and Shift) or, as text, every character of it as a
// key (with Shift where the keyboard needs it). Returns once the server has
// taken every key, so all are queued for the window with the keyboard before
// the program reads the first; false, with why, when one cannot be typed.
class TypedKeys {
public:
    TypedKeys &key(const QString &combination)
    {
        m_items << QStringLiteral("k") + combination;
        return *this;
    }
    TypedKeys &text(const QString &characters)
    {
        m_items << QStringLiteral("t") + characters;
        return *this;
    }
    // A click of the left button at a point of the screen.
    TypedKeys &click(const QPoint &global)
    {
        m_items << QStringLiteral("c%1,%2").arg(global.x()).arg(global.y());
        return *this;
    }
    // The pointer moved to a point of the screen.
    TypedKeys &pointTo(const QPoint &global)
    {
        m_items << QStringLiteral("m%1,%2").arg(global.x()).arg(global.y());
        return *this;
    }
    TypedKeys &operator+=(const TypedKeys &more)
    {
        m_items += more.m_items;
        return *this;
    }
    bool typeAtOnce(const QString &display, QString *why) const;

    // One stroke of the hand as the server's input: a key with its
    // modifiers, one character of a text, or a click.
    struct Action {
        enum Kind { Key, Button, Motion } kind;
        unsigned code; // a key code, or a button
        bool down;
        QPoint at;
    };
    using Stroke = std::vector<Action>;
    bool strokes(void *display, std::vector<Stroke> *out, QString *why) const;

private:
    QStringList m_items;
};

// Types keys through the server as a hand does, on a connection of its own:
// one stroke at a time, or all of them from a thread of its own, each a few
// milliseconds after the one before.
class Typist {
public:
    Typist() = default;
    Typist(const Typist &) = delete;
    Typist &operator=(const Typist &) = delete;
    // Waits for the thread's last stroke.
    ~Typist();

    // False, with why, when the server is not there or a key cannot be typed.
    bool prepare(const QString &display, const TypedKeys &keys, QString *why);
    int strokes() const { return int(m_strokes.size()); }
    // The key and button events the server sends for the first count strokes.
    int inputEvents(int count) const { return events(count, false); }
    // The key events among them.
    int keyEvents(int count) const { return events(count, true); }
    // Sends stroke i, and returns once the server has taken it.
    void send(int i);
    // Sends count strokes from stroke i in one go, as the server takes them
    // in one pass (one time on its clock, mostly), and returns once it has.
    void sendTogether(int i, int count);
    // Whether the typist looks at the screen as it types.
    enum class Looks { AtTheScreen, Not };
    // Sends every stroke from a thread of its own, each 5 to 10 ms after the
    // one before as a fast typist types (the pauses drawn from seed). As a
    // user types into the window the desktop shows active (AtTheScreen):
    // while the window manager holds the keyboard in a window of its own
    // (openbox parks it on one as it moves it between windows, late on a
    // loaded machine), a stroke waits until the keyboard is on a window of a
    // program again, at most capMs; one that waits longer is not typed, and
    // why says so. A typist who does not look types on regardless, as a
    // keyboard types what the hand strikes.
    void sendSpaced(unsigned seed, int capMs, Looks looks = Looks::AtTheScreen);
    bool spacedDone() const { return m_done; }
    // Once spacedDone: why a stroke was not typed; empty when all were.
    QString spacedWhy() const { return m_why; }
    // Once spacedDone: the strokes that waited for the window manager to
    // give the keyboard back.
    int waitedForTheWindowManager() const { return m_waited; }

private:
    int events(int count, bool keysOnly) const;

    void *m_display = nullptr;
    std::vector<TypedKeys::Stroke> m_strokes;
    std::thread m_thread;
    std::atomic<bool> m_done{false};
    QString m_why;
    int m_waited = 0;
};

// The window the X server sends the program's keys to now (the program's
// own connection asked); 0 when the server does not say.
std::uint32_t keyboardWindow();

// What Qt, the server and its window manager hold of a window of the
// program (exposed or not, mapped or not, framed by the manager or not, the
// manager's active window, where the keyboard is), for a test whose window
// never gets the keyboard.
QString serversView(const QWindow *window);

// The server's atom of name on connection c, made when it is new; 0 (None)
// when the server does not answer.
std::uint32_t atomNamed(xcb_connection_t *c, const char *name);

// Every core of the machine kept busy while it lives, as other work on a
// loaded machine keeps them.
class BusyCores {
public:
    BusyCores();
    ~BusyCores();
    BusyCores(const BusyCores &) = delete;
    BusyCores &operator=(const BusyCores &) = delete;

private:
    std::atomic<bool> m_stop{false};
    std::vector<std::thread> m_threads;
};
