#include "shell/instancelock.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QString InstanceLock::defaultFolder()
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir())
        return runtime;
    return QDir::tempPath();
}

InstanceLock::InstanceLock(const QString &folder)
    : m_fileName(QDir(folder.isEmpty() ? defaultFolder() : folder).filePath(QStringLiteral("__LODREK_EXE__.lock")))
{
}

InstanceLock::~InstanceLock() { release(); }

InstanceLock::Result InstanceLock::acquire()
{
    if (isHeld())
        return Result::Acquired;
    auto lock = std::make_unique<QLockFile>(m_fileName);
    // A running copy keeps its lock however long it runs: only a lock whose
    // process is gone counts as stale (QLockFile checks the process itself).
    lock->setStaleLockTime(0);
    if (lock->tryLock(0)) {
        m_lock = std::move(lock);
        return Result::Acquired;
    }
    return lock->error() == QLockFile::LockFailedError ? Result::AlreadyRunning : Result::Failed;
}

bool InstanceLock::isHeld() const { return m_lock && m_lock->isLocked(); }

void InstanceLock::release()
{
    if (m_lock)
        m_lock->unlock();
    m_lock.reset();
}
