#pragma once

// A lock another program holds on a user's file while the program writes
// over it: a reader's shared lock, a writer's exclusive one, by flock or by
// a record lock (fcntl), each through an open file description of its own,
// as another process holds it. A record lock of the whole file is what a
// network file system carries for either kind.

#include <QFile>
#include <QString>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

namespace lockedfile {

enum class Kind { FlockShared, FlockExclusive, RecordRead, RecordWrite };

struct Case {
    Kind kind;
    const char *what;
};

inline std::vector<Case> all()
{
    return {{Kind::FlockShared, "a reader's flock"},
            {Kind::FlockExclusive, "a writer's flock"},
            {Kind::RecordRead, "a reader's record lock"},
            {Kind::RecordWrite, "a writer's record lock"}};
}

// Holds a lock of kind on path for as long as it lives; isHeld() false when
// the file did not open or the lock was not granted.
class Holder {
public:
    Holder(const QString &path, Kind kind)
    {
        const bool write = kind == Kind::FlockExclusive || kind == Kind::RecordWrite;
        m_fd = ::open(QFile::encodeName(path).constData(), (write ? O_RDWR : O_RDONLY) | O_CLOEXEC);
        if (m_fd < 0)
            return;
        if (kind == Kind::FlockShared || kind == Kind::FlockExclusive) {
            m_held = ::flock(m_fd, (write ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0;
            return;
        }
        struct flock lock {};
        lock.l_type = write ? F_WRLCK : F_RDLCK;
        lock.l_whence = SEEK_SET; // the whole file
        m_held = ::fcntl(m_fd, F_OFD_SETLK, &lock) == 0;
    }
    ~Holder()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Holder(const Holder &) = delete;
    Holder &operator=(const Holder &) = delete;

    bool isHeld() const { return m_held; }

private:
    int m_fd = -1;
    bool m_held = false;
};

} // namespace lockedfile
