#pragma once

#include <QLockFile>
#include <QString>
#include <memory>

// Makes sure only one copy of the program runs for a user. The lock is a file
// "__LODREK_EXE__.lock" in the user's runtime folder (the temporary folder when
// there is none), held for the whole run. A copy that crashed leaves a file
// whose process is gone; the next start takes such a lock over.
class InstanceLock {
public:
    enum class Result {
        Acquired,       // this copy holds the lock now
        AlreadyRunning, // another live copy holds it
        Failed,         // the lock file cannot be made
    };

    // folder: where the lock file lives; empty picks the runtime or temp folder.
    explicit InstanceLock(const QString &folder = QString());
    ~InstanceLock();
    InstanceLock(const InstanceLock &) = delete;
    InstanceLock &operator=(const InstanceLock &) = delete;

    Result acquire();
    bool isHeld() const;
    // Frees the lock before the object ends (the destructor does it too).
    void release();
    QString fileName() const { return m_fileName; }

    static QString defaultFolder();

private:
    QString m_fileName;
    std::unique_ptr<QLockFile> m_lock;
};
