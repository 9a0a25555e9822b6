#pragma once

// A file another user of a shared folder of books keeps for themselves
// (mode 0600), and the program run by a user who may not read it. The tests
// run as root here and in CI, whom no permission stops: then the program runs
// as "nobody" (only the effective ids change, and are taken back when the
// scope ends), in a folder every user may write into. Run as another user
// already, the file is closed to its owner as well.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <sys/stat.h>
#include <unistd.h>

namespace anotheruser {

constexpr uid_t kNobody = 65534;

// Makes path a file the user of AsAnotherUser may not read: 0600 for root's
// own, 0000 when the tests run as another user. False when the system says
// no.
inline bool closeToOthers(const QString &path)
{
    return ::chmod(QFile::encodeName(path).constData(), ::geteuid() == 0 ? 0600 : 0) == 0;
}

// Opens folder to every user, as a shared folder of books is.
inline bool shareFolder(const QString &folder) { return ::chmod(QFile::encodeName(folder).constData(), 0777) == 0; }

// For the life of the object the process acts as "nobody" when it ran as
// root; as itself otherwise. isValid() false when the ids did not change.
class AsAnotherUser {
public:
    AsAnotherUser()
    {
        if (::geteuid() != 0) {
            m_valid = true;
            return;
        }
        m_changed = ::setegid(kNobody) == 0 && ::seteuid(kNobody) == 0;
        m_valid = m_changed;
    }
    ~AsAnotherUser()
    {
        if (m_changed && ::seteuid(0) == 0)
            (void)::setegid(0);
    }
    AsAnotherUser(const AsAnotherUser &) = delete;
    AsAnotherUser &operator=(const AsAnotherUser &) = delete;

    bool isValid() const { return m_valid; }

private:
    bool m_changed = false;
    bool m_valid = false;
};

} // namespace anotheruser
