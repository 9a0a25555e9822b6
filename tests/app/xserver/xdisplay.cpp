#include "xdisplay.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>
#include <QDir>
#include <QFile>
#include <QThread>
#include <QWindow>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>
#include <chrono>
#include <random>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <pthread.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Generous: a loaded machine starts a server in well under a second.
constexpr int kStartCapMs = 60000;

// Runs program with args, its output into logPath, DISPLAY set when given,
// keepFd left open for it. The child dies with this process, even when
// this one is killed.
pid_t spawn(const QByteArray &program, const QList<QByteArray> &args, const QByteArray &logPath, const QByteArray &display,
            int keepFd = -1)
{
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(program.constData()));
    for (const QByteArray &a : args)
        argv.push_back(const_cast<char *>(a.constData()));
    argv.push_back(nullptr);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    // The child: only async-signal-safe calls until exec.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent)
        _exit(127);
    const int log = open(logPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (log >= 0) {
        dup2(log, STDOUT_FILENO);
        dup2(log, STDERR_FILENO);
    }
    const int null = open("/dev/null", O_RDONLY);
    if (null >= 0)
        dup2(null, STDIN_FILENO);
    for (int fd = 3; fd < 1024; ++fd)
        if (fd != keepFd)
            close(fd);
    if (!display.isEmpty())
        setenv("DISPLAY", display.constData(), 1);
    execvp(program.constData(), argv.data());
    _exit(127);
}

// Whether pid has ended (and is reaped).
bool ended(pid_t pid)
{
    int status = 0;
    return waitpid(pid, &status, WNOHANG) == pid;
}

void stop(pid_t &pid)
{
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    int status = 0;
    QDeadlineTimer cap(10000);
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (cap.hasExpired()) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        QThread::msleep(10);
    }
    pid = -1;
}

bool onPath(const char *program)
{
    for (const QString &dir : qEnvironmentVariable("PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts))
        if (QFileInfo::exists(QDir(dir).filePath(QLatin1String(program))))
            return true;
    return false;
}

// The window window nests in, and its screen's root; none when the server
// does not answer (the window gone).
std::optional<std::pair<Window, Window>> parentAndRoot(Display *dpy, Window window)
{
    Window root = None, parent = None, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(dpy, window, &root, &parent, &children, &count))
        return std::nullopt;
    if (children)
        XFree(children);
    return std::pair(parent, root);
}

// Whether window sits in a frame of the window manager's, shown.
bool framed(Display *dpy, Window window)
{
    const auto tree = parentAndRoot(dpy, window);
    XWindowAttributes attributes{};
    return tree && tree->first != tree->second && XGetWindowAttributes(dpy, window, &attributes)
        && attributes.map_state == IsViewable;
}

} // namespace

namespace {

// The private display's window manager, one a process.
pid_t runningManager = -1;

} // namespace

PrivateDisplay::~PrivateDisplay()
{
    runningManager = -1;
    stop(m_manager);
    stop(m_server);
}

pid_t PrivateDisplay::windowManager() { return runningManager; }

QString PrivateDisplay::log(const char *file) const
{
    QFile f(m_logs.filePath(QLatin1String(file)));
    return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()).trimmed() : QString();
}

bool PrivateDisplay::start(QString *why)
{
    for (const char *program : {"Xvfb", "openbox"})
        if (!onPath(program)) {
            *why = QStringLiteral("%1 is not installed: the tests that type through a real X server need the virtual X "
                                  "server and its window manager; scripts/install-deps.sh installs them")
                       .arg(QLatin1String(program));
            return false;
        }
    if (!m_logs.isValid()) {
        *why = QStringLiteral("no temporary folder for the X server's log");
        return false;
    }
    // The server picks a free display itself and writes its number once it
    // takes connections.
    int ready[2];
    if (pipe(ready) != 0) {
        *why = QStringLiteral("no pipe for the X server's display number");
        return false;
    }
    m_server = spawn("Xvfb",
                     {"-displayfd", QByteArray::number(ready[1]), "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset"},
                     QFile::encodeName(m_logs.filePath(QStringLiteral("xvfb.log"))), QByteArray(), ready[1]);
    close(ready[1]);
    QByteArray number;
    QDeadlineTimer cap(kStartCapMs);
    while (!number.endsWith('\n') && !cap.hasExpired()) {
        pollfd p{ready[0], POLLIN, 0};
        if (poll(&p, 1, 100) <= 0)
            continue;
        char buf[32];
        const ssize_t n = read(ready[0], buf, sizeof buf);
        if (n <= 0)
            break; // the server ended before it was ready
        number.append(buf, int(n));
    }
    close(ready[0]);
    bool ok = false;
    m_number = number.trimmed().toInt(&ok);
    if (!ok) {
        *why = QStringLiteral("Xvfb did not start: %1").arg(log("xvfb.log"));
        return false;
    }

    m_manager = spawn("openbox", {"--sm-disable"}, QFile::encodeName(m_logs.filePath(QStringLiteral("openbox.log"))),
                      name().toLocal8Bit());
    Display *dpy = XOpenDisplay(name().toLocal8Bit().constData());
    if (!dpy) {
        *why = QStringLiteral("no connection to Xvfb on %1").arg(name());
        return false;
    }
    // The manager takes the screen's manager selection first, and only then
    // asks for the windows' maps and takes the windows already there: a
    // window mapped meanwhile may be left unmapped for good. The manager
    // manages the screen once it has framed a window mapped after it took
    // the selection.
    const Atom selection = XInternAtom(dpy, "WM_S0", False);
    bool managed = false;
    while (!(managed = XGetSelectionOwner(dpy, selection) != None) && !cap.hasExpired() && !ended(m_manager))
        QThread::msleep(10);
    if (managed) {
        const Window probe = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 10, 10, 0, 0, 0);
        XMapWindow(dpy, probe);
        managed = false;
        for (int looks = 1; !(managed = framed(dpy, probe)) && !cap.hasExpired() && !ended(m_manager); ++looks) {
            QThread::msleep(10);
            // A map the manager passed over while it started.
            if (looks % 50 == 0)
                XMapWindow(dpy, probe);
        }
        XDestroyWindow(dpy, probe);
        XSync(dpy, False);
    }
    XCloseDisplay(dpy);
    if (!managed) {
        *why = QStringLiteral("openbox did not take the screen: %1").arg(log("openbox.log"));
        return false;
    }
    runningManager = m_manager;
    return true;
}

namespace {

using Action = TypedKeys::Action;

// The presses of one key, with Shift where its keysym needs it.
bool addKey(Display *dpy, KeySym sym, const std::vector<KeySym> &modifiers, std::vector<Action> &out)
{
    const KeyCode code = XKeysymToKeycode(dpy, sym);
    if (code == 0)
        return false;
    std::vector<KeySym> mods = modifiers;
    if (XkbKeycodeToKeysym(dpy, code, 0, 0) != sym && XkbKeycodeToKeysym(dpy, code, 0, 1) == sym)
        mods.push_back(XK_Shift_L);
    std::vector<KeyCode> modCodes;
    for (KeySym m : mods)
        modCodes.push_back(XKeysymToKeycode(dpy, m));
    for (KeyCode m : modCodes)
        out.push_back({Action::Key, m, true, {}});
    out.push_back({Action::Key, code, true, {}});
    out.push_back({Action::Key, code, false, {}});
    for (auto m = modCodes.rbegin(); m != modCodes.rend(); ++m)
        out.push_back({Action::Key, *m, false, {}});
    return true;
}

void sendStroke(Display *dpy, const TypedKeys::Stroke &stroke)
{
    for (const Action &a : stroke)
        switch (a.kind) {
        case Action::Key:
            XTestFakeKeyEvent(dpy, a.code, a.down ? True : False, CurrentTime);
            break;
        case Action::Button:
            XTestFakeButtonEvent(dpy, a.code, a.down ? True : False, CurrentTime);
            break;
        case Action::Motion:
            XTestFakeMotionEvent(dpy, -1, a.at.x(), a.at.y(), CurrentTime);
            break;
        }
}

Display *openWithXTest(const QString &display, QString *why)
{
    Display *dpy = XOpenDisplay(display.toLocal8Bit().constData());
    if (!dpy) {
        *why = QStringLiteral("no connection to the X server %1").arg(display);
        return nullptr;
    }
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(dpy, &event, &error, &major, &minor)) {
        XCloseDisplay(dpy);
        *why = QStringLiteral("the X server has no XTEST extension");
        return nullptr;
    }
    return dpy;
}

// Whether the server's keyboard is on a window the window manager made for
// itself (the window it parks the keyboard on when it gives it to no
// program's window, a frame): not on a program's window (one it manages,
// which carries WM_STATE, or one inside it), nor on the root or the window
// under the pointer, nor nowhere.
bool windowManagerHoldsTheKeyboard(Display *dpy)
{
    Window focus = None;
    int revert = 0;
    XGetInputFocus(dpy, &focus, &revert);
    const Window root = DefaultRootWindow(dpy);
    if (focus == None || focus == PointerRoot || focus == root)
        return false;
    const Atom wmState = XInternAtom(dpy, "WM_STATE", False);
    // Up the windows it nests in, as deep as windows nest.
    Window at = focus;
    for (int depth = 0; depth < 32 && at != None && at != root; ++depth) {
        Atom type = None;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char *data = nullptr;
        if (XGetWindowProperty(dpy, at, wmState, 0, 0, False, AnyPropertyType, &type, &format, &items, &after, &data) != Success)
            return false; // gone meanwhile: the keyboard moves on
        if (data)
            XFree(data);
        if (type != None)
            return false;
        const auto tree = parentAndRoot(dpy, at);
        if (!tree)
            return false;
        at = tree->first;
    }
    return true;
}

enum class Typed { AtOnce, AfterAWait, Not };

// Types stroke unless the window manager holds the keyboard, and then once
// it has given it back, at most capMs later. The server is held while the
// keyboard is looked at and the stroke typed: the window manager cannot
// move the keyboard between the two.
Typed typeUnlessTheWindowManagerHolds(Display *dpy, const TypedKeys::Stroke &stroke, int capMs)
{
    QDeadlineTimer cap(capMs);
    for (bool waited = false;; waited = true) {
        XGrabServer(dpy);
        const bool held = windowManagerHoldsTheKeyboard(dpy);
        if (!held)
            sendStroke(dpy, stroke);
        XUngrabServer(dpy);
        XFlush(dpy);
        if (!held)
            return waited ? Typed::AfterAWait : Typed::AtOnce;
        if (cap.hasExpired())
            return Typed::Not;
        // The window manager works meanwhile; looked at again a moment on.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

} // namespace

bool TypedKeys::strokes(void *display, std::vector<Stroke> *out, QString *why) const
{
    auto *dpy = static_cast<Display *>(display);
    for (const QString &item : m_items) {
        const QString body = item.mid(1);
        if (item.startsWith(QLatin1Char('t'))) {
            for (const QChar c : body) {
                Stroke s;
                if (!addKey(dpy, KeySym(c.unicode()), {}, s)) {
                    *why = QStringLiteral("the keyboard has no key for \"%1\"").arg(c);
                    return false;
                }
                out->push_back(s);
            }
            continue;
        }
        if (item.startsWith(QLatin1Char('c')) || item.startsWith(QLatin1Char('m'))) {
            const QStringList xy = body.split(QLatin1Char(','));
            const QPoint at(xy.value(0).toInt(), xy.value(1).toInt());
            Stroke s{{Action::Motion, 0, false, at}};
            if (item.startsWith(QLatin1Char('c')))
                s.insert(s.end(), {{Action::Button, 1, true, at}, {Action::Button, 1, false, at}});
            out->push_back(s);
            continue;
        }
        QStringList parts = body.split(QLatin1Char('+'));
        QString keyName = parts.takeLast();
        if (keyName.size() == 1)
            keyName = keyName.toLower(); // the key, not its shifted letter
        std::vector<KeySym> mods;
        for (const QString &m : parts)
            mods.push_back(m == QLatin1String("Alt") ? XK_Alt_L : m == QLatin1String("Ctrl") ? XK_Control_L : XK_Shift_L);
        const KeySym sym = XStringToKeysym(keyName.toLatin1().constData());
        Stroke s;
        if (sym == NoSymbol || !addKey(dpy, sym, mods, s)) {
            *why = QStringLiteral("the keyboard has no key %1").arg(body);
            return false;
        }
        out->push_back(s);
    }
    return true;
}

bool TypedKeys::typeAtOnce(const QString &display, QString *why) const
{
    Display *dpy = openWithXTest(display, why);
    if (!dpy)
        return false;
    std::vector<Stroke> all;
    if (!strokes(dpy, &all, why)) {
        XCloseDisplay(dpy);
        return false;
    }
    for (const Stroke &s : all)
        sendStroke(dpy, s);
    // Returns once the server has handled every key.
    XSync(dpy, False);
    XCloseDisplay(dpy);
    return true;
}

Typist::~Typist()
{
    if (m_thread.joinable())
        m_thread.join();
    if (m_display)
        XCloseDisplay(static_cast<Display *>(m_display));
}

bool Typist::prepare(const QString &display, const TypedKeys &keys, QString *why)
{
    if (!m_display)
        m_display = openWithXTest(display, why);
    m_strokes.clear();
    return m_display && keys.strokes(m_display, &m_strokes, why);
}

int Typist::events(int count, bool keysOnly) const
{
    int events = 0;
    for (int i = 0; i < count && i < strokes(); ++i)
        for (const Action &a : m_strokes[size_t(i)])
            events += a.kind == Action::Key || (a.kind == Action::Button && !keysOnly) ? 1 : 0;
    return events;
}

void Typist::send(int i)
{
    auto *dpy = static_cast<Display *>(m_display);
    sendStroke(dpy, m_strokes[size_t(i)]);
    XSync(dpy, False);
}

void Typist::sendTogether(int i, int count)
{
    auto *dpy = static_cast<Display *>(m_display);
    for (int s = i; s < i + count; ++s)
        sendStroke(dpy, m_strokes[size_t(s)]);
    XSync(dpy, False);
}

void Typist::sendSpaced(unsigned seed, int capMs, Looks looks)
{
    m_done = false;
    m_why.clear();
    m_waited = 0;
    m_thread = std::thread([this, seed, capMs, looks] {
        std::mt19937 random(seed);
        std::uniform_int_distribution<int> pause(5, 10);
        auto *dpy = static_cast<Display *>(m_display);
        for (size_t i = 0; i < m_strokes.size(); ++i) {
            Typed typed = Typed::AtOnce;
            if (looks == Looks::AtTheScreen) {
                typed = typeUnlessTheWindowManagerHolds(dpy, m_strokes[i], capMs);
            } else {
                sendStroke(dpy, m_strokes[i]);
                XFlush(dpy);
            }
            if (typed == Typed::AfterAWait)
                ++m_waited;
            if (typed == Typed::Not) {
                m_why = QStringLiteral("stroke %1 of %2 was not typed: the window manager held the keyboard in a window "
                                       "of its own for %3 ms")
                            .arg(i + 1)
                            .arg(m_strokes.size())
                            .arg(capMs);
                break;
            }
            // A typist's hand between two keys.
            std::this_thread::sleep_for(std::chrono::milliseconds(pause(random)));
        }
        XSync(dpy, False);
        m_done = true;
    });
}

std::uint32_t keyboardWindow()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *c = x11 ? x11->connection() : nullptr;
    if (!c)
        return 0;
    const std::unique_ptr<xcb_get_input_focus_reply_t, decltype(&std::free)> focus(
        xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr), &std::free);
    return focus ? focus->focus : 0;
}

namespace {

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

} // namespace

std::uint32_t atomNamed(xcb_connection_t *c, const char *name)
{
    const Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name), nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

namespace {

// The first 32-bit value of a window's property; -1 when it has none.
qint64 property32(xcb_connection_t *c, xcb_window_t window, const char *name)
{
    const xcb_atom_t a = atomNamed(c, name);
    if (a == XCB_ATOM_NONE)
        return -1;
    const Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, a, XCB_GET_PROPERTY_TYPE_ANY, 0, 1), nullptr), &std::free);
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4)
        return -1;
    return *static_cast<const std::uint32_t *>(xcb_get_property_value(reply.get()));
}

} // namespace

QString serversView(const QWindow *qtWindow)
{
    const auto window = xcb_window_t(qtWindow->winId());
    const QString exposed = qtWindow->isExposed() ? QStringLiteral("Qt has it exposed") : QStringLiteral("Qt has it not exposed");
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *c = x11 ? x11->connection() : nullptr;
    if (!c)
        return QStringLiteral("no connection to the server");
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr), &std::free);
    const Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr), &std::free);
    static const char *const mapStates[] = {"unmapped", "unviewable", "viewable"};
    const QString mapped = !attributes ? QStringLiteral("gone")
        : attributes->map_state < 3    ? QLatin1String(mapStates[attributes->map_state])
                                       : QStringLiteral("map state %1").arg(attributes->map_state);
    return QStringLiteral("%1; window %2 %3, %4, WM_STATE %5; the manager's check window %6, its active window %7; "
                          "the server's keyboard on %8")
        .arg(exposed)
        .arg(window)
        .arg(mapped)
        .arg(!tree                      ? QStringLiteral("no parent")
                 : tree->parent == root ? QStringLiteral("on the root (not framed)")
                                        : QStringLiteral("framed"))
        .arg(property32(c, window, "WM_STATE"))
        .arg(property32(c, root, "_NET_SUPPORTING_WM_CHECK"))
        .arg(property32(c, root, "_NET_ACTIVE_WINDOW"))
        .arg(keyboardWindow());
}

BusyCores::BusyCores()
{
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    for (unsigned i = 0; i < cores; ++i)
        m_threads.emplace_back([this] {
            // Below the program, its X server and its window manager: every
            // core busy, the window manager still moving the keyboard
            // between windows in its time (a key the server sends while it
            // moves it goes to the manager's own window).
            const sched_param idle{};
            pthread_setschedparam(pthread_self(), SCHED_IDLE, &idle);
            volatile unsigned long spin = 0;
            while (!m_stop.load(std::memory_order_relaxed))
                spin = spin + 1;
        });
}

BusyCores::~BusyCores()
{
    m_stop = true;
    for (std::thread &t : m_threads)
        t.join();
}
