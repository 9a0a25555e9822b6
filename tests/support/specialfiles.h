#pragma once

// Files that are not regular files, named like the program's own: a named
// pipe, a Unix socket. A task that waits on a pipe would hang its test; the
// watchdog turns that into a failed assertion.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <optional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace specialfiles {

enum class Kind { Pipe, Socket };

inline const char *name(Kind kind) { return kind == Kind::Pipe ? "a named pipe" : "a Unix socket"; }

// Makes a file of kind at path; false when the system would not.
inline bool make(Kind kind, const QString &path)
{
    const QByteArray local = QFile::encodeName(path);
    if (kind == Kind::Pipe)
        return ::mkfifo(local.constData(), 0600) == 0;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (size_t(local.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, local.constData(), size_t(local.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // The socket's name stays on disk after the socket is closed.
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

// True when path itself (not what a link points to) is still of kind.
inline bool isOfKind(Kind kind, const QString &path)
{
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    return kind == Kind::Pipe ? S_ISFIFO(st.st_mode) : S_ISSOCK(st.st_mode);
}

// What a thread of this process waits on, as the system names the place it
// sleeps in; "" where the system does not say (no /proc, or "0").
inline QStringList threadWaits()
{
    QStringList waits;
    const QStringList tasks = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &task : tasks) {
        QFile f(QStringLiteral("/proc/self/task/%1/wchan").arg(task));
        const QByteArray wait = f.open(QIODevice::ReadOnly) ? f.readAll().trimmed() : QByteArray();
        waits << (wait == "0" ? QString() : QString::fromLatin1(wait));
    }
    return waits;
}

// True when a descriptor of this process is open on the file st describes.
inline bool openHere(const struct stat &st)
{
    const QStringList fds = QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &fd : fds) {
        struct stat open;
        if (::stat(QFile::encodeName(QStringLiteral("/proc/self/fd/") + fd).constData(), &open) == 0 && open.st_dev == st.st_dev
            && open.st_ino == st.st_ino)
            return true;
    }
    return false;
}

// While it lives, watches a named pipe: should the code under test wait on
// it (a thread of this process asleep opening a pipe that has no other end,
// or reading or writing this one), it opens the other end and drains it, so
// the wait ends and the test fails on its assertions instead of hanging. It
// tells a wait on the pipe by what the thread waits on, not by how long the
// run takes: a slow run that waits on nothing never sees it act. Where the
// system does not say what a thread waits on, it acts only after far longer
// than any run takes.
class PipeWatchdog {
public:
    explicit PipeWatchdog(const QString &fifo) : m_path(QFile::encodeName(fifo)), m_thread([this] { run(); }) {}
    ~PipeWatchdog()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        m_thread.join();
        if (m_reader >= 0)
            ::close(m_reader);
    }
    PipeWatchdog(const PipeWatchdog &) = delete;
    PipeWatchdog &operator=(const PipeWatchdog &) = delete;

    // True once the code under test was found waiting on the pipe.
    bool acted() const { return m_acted; }

private:
    // Whether a thread waits on the pipe; nullopt when no thread's wait is told.
    std::optional<bool> waitingOnPipe() const
    {
        bool told = false;
        for (const QString &wait : threadWaits()) {
            told = told || !wait.isEmpty();
            // Opening a pipe with no other end: no other pipe is opened here.
            if (wait == QLatin1String("wait_for_partner"))
                return true;
            if (wait.startsWith(QLatin1String("pipe_"))) {
                struct stat st;
                if (::stat(m_path.constData(), &st) == 0 && openHere(st))
                    return true;
            }
        }
        return told ? std::optional<bool>(false) : std::nullopt;
    }

    void run()
    {
        using namespace std::chrono;
        const auto untold = steady_clock::now() + minutes(3);
        std::unique_lock lock(m_mutex);
        while (!m_wake.wait_for(lock, milliseconds(20), [this] { return m_stop; })) {
            const std::optional<bool> waiting = waitingOnPipe();
            if (waiting.value_or(steady_clock::now() > untold))
                break;
        }
        if (m_stop)
            return;
        m_acted = true;
        // A reader for a waiting writer, held until the watch ends so that
        // the writer never writes into a pipe with none.
        m_reader = ::open(m_path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        do {
            char buffer[65536];
            while (m_reader >= 0 && ::read(m_reader, buffer, sizeof buffer) > 0) {}
            // A writer that comes and goes for a waiting reader: it reads the end.
            const int writer = ::open(m_path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (writer >= 0)
                ::close(writer);
        } while (!m_wake.wait_for(lock, std::chrono::milliseconds(100), [this] { return m_stop; }));
    }

    QByteArray m_path;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::atomic<bool> m_acted = false;
    int m_reader = -1;
    std::thread m_thread; // last: starts once the rest is made
};

// What may hold a name in place of a file of the program's own: a link to a
// user's own file, a link to a file that is not there, a pipe, a folder.
// Nothing of the program may follow, wait on or change any of them.
class NameTakers {
public:
    struct Taker {
        const char *what;
        std::function<bool(const QString &name)> make; // false when the system would not
    };

    NameTakers()
    {
        QFile f(m_userFile);
        m_made = f.open(QIODevice::WriteOnly) && f.write(kUserBytes) == qint64(sizeof kUserBytes - 1);
    }
    NameTakers(const NameTakers &) = delete;
    NameTakers &operator=(const NameTakers &) = delete;

    bool isValid() const { return m_made; }
    std::vector<Taker> all() const
    {
        return {
            {"a link to a file", [this](const QString &name) { return QFile::link(m_userFile, name); }},
            {"a dangling link", [this](const QString &name) { return QFile::link(m_missing, name); }},
            {"a pipe", [](const QString &name) { return ::mkfifo(QFile::encodeName(name).constData(), 0644) == 0; }},
            {"a folder", [](const QString &name) { return QDir().mkdir(name); }},
        };
    }
    // The user's file holds what it held, and the link's missing target was not made.
    bool leftAlone() const
    {
        QFile f(m_userFile);
        return f.open(QIODevice::ReadOnly) && f.readAll() == QByteArray(kUserBytes) && !QFileInfo::exists(m_missing);
    }

private:
    static constexpr char kUserBytes[] = "kasutaja oma fail\n";
    QTemporaryDir m_elsewhere;
    const QString m_userFile = m_elsewhere.filePath(QStringLiteral("oma.txt"));
    const QString m_missing = m_elsewhere.filePath(QStringLiteral("puudub"));
    bool m_made = false;
};

} // namespace specialfiles
