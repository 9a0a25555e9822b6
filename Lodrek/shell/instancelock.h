#pragma once

#include <QString>

// Makes sure only one copy of the program runs for a user. The lock is an
// advisory lock (flock) on the file "__LODREK_EXE__.lock" in the user's
// runtime folder (the temporary folder when there is none), held for the
// whole run. The operating system drops it when the process ends in any way,
// so whatever a crashed copy left in the file (nothing, garbage, another
// host's name) never refuses a start; only a copy that runs holds the lock.
class InstanceLock {
public:
    enum class Result {
        Acquired,       // this copy holds the lock now
        AlreadyRunning, // another live copy holds it
        Failed,         // the lock file cannot be made or locked
    };

    // folder: where the lock file lives; empty picks the runtime or temp folder.
    explicit InstanceLock(const QString &folder = QString());
    ~InstanceLock();
    InstanceLock(const InstanceLock &) = delete;
    InstanceLock &operator=(const InstanceLock &) = delete;

    Result acquire();
    bool isHeld() const { return m_fd >= 0; }
    // Frees the lock before the object ends (the destructor does it too).
    void release();
    QString fileName() const { return m_fileName; }

    static QString defaultFolder();

private:
    QString m_fileName;
    int m_fd = -1; // the locked file, open while the lock is held
};
