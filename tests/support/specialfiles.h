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

// While it lives, watches a named pipe: should the code under test still be
// waiting on it after a few seconds (opened for writing with no reader, or
// for reading with no writer), it opens the other end and drains it, so the
// wait ends and the test fails on its assertions instead of hanging. A run
// that waits on nothing never sees it act.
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
    void run()
    {
        std::unique_lock lock(m_mutex);
        if (m_wake.wait_for(lock, std::chrono::seconds(5), [this] { return m_stop; }))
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
