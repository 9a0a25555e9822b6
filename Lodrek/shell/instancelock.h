#pragma once

#include <QString>
#include <functional>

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
//
// A lock file is made whole before it takes its name: under a temporary
// name, given its permissions and locked, and only then linked into place,
// so that it is never seen unlocked or by fewer users than it is for. A file
// found under the name is only locked: never written, emptied or given other
// permissions, as it may be anything (another name of a user's file); only
// the lock of a folder of books that the version before made for its owner
// alone (this user's, of no other name, holding nothing or only a process
// number) is opened to every user, as the program makes it now. While
// the lock is held its file is registered as held (data/heldfiles.h): no
// writer of the program replaces it.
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

    // The steps of making a lock file that is not there yet, in their order:
    // the file made under a temporary name with its permissions, locked,
    // linked into place; Named once it has its name.
    enum class Step { Make, Lock, Link, Named };
    // What a test puts in the way of the steps
    // (shell/instancelock_fortests.h).
    using StepHook = std::function<int(Step step, const QString &fileName)>;

private:
    enum class Kind { User, Books };
    InstanceLock(const QString &fileName, Kind kind);

    Result lockFound(int fd);
    int makeLocked(int *error);
    bool putInPlace(const QString &made, int *error);
    void hold(int fd);

    QString m_fileName;
    Kind m_kind = Kind::User;
    int m_fd = -1; // the locked file, open while the lock is held
};
