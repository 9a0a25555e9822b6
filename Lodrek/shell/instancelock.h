#pragma once

#include <QString>

// Makes sure only one copy of the program runs on one folder of books, and
// only one for a user. Each lock is an advisory lock (flock) on a file of the
// program's own, held for the whole run: "__LODREK_EXE__.lock" in the user's
// runtime folder (the temporary folder when there is none), and
// kFolderLockFile in the folder of books, where another user's copy finds it
// too. The operating system drops a lock when the process ends in any way,
// so whatever a crashed copy left in the file (nothing, garbage, another
// host's name) never refuses a start; only a copy that runs holds the lock.
// A lock is never taken on a company file itself: SQLite's own locks on a
// file go when any other descriptor of that file is closed.
class InstanceLock {
public:
    enum class Result {
        Acquired,       // this copy holds the lock now
        AlreadyRunning, // another live copy holds it
        Failed,         // the lock file cannot be made or locked
    };

    // The user's lock in folder; empty picks the runtime or temp folder.
    explicit InstanceLock(const QString &folder = QString());
    ~InstanceLock();
    InstanceLock(const InstanceLock &) = delete;
    InstanceLock &operator=(const InstanceLock &) = delete;

    // The lock of the folder of books folder, which every user's copy
    // working there must be able to take.
    static InstanceLock forBooks(const QString &folder);

    Result acquire();
    bool isHeld() const { return m_fd >= 0; }
    // Frees the lock before the object ends (the destructor does it too).
    void release();
    QString fileName() const { return m_fileName; }

    static QString defaultFolder();

private:
    enum class Kind { User, Books };
    InstanceLock(const QString &fileName, Kind kind);

    QString m_fileName;
    Kind m_kind = Kind::User;
    int m_fd = -1; // the locked file, open while the lock is held
};
