#include "companies/archiveshared.h"

#include "data/globals.h"

#include <QDir>
#include <QFileInfo>

namespace {
constexpr int kArchiveFolderSlot = 49;
}

QString lastArchiveFolder()
{
    const QString kept = Params().slot(kArchiveFolderSlot);
    return kept.isEmpty() ? QDir::currentPath() : kept;
}

void setLastArchiveFolder(const QString &archiveFile)
{
    Params().setSlot(kArchiveFolderSlot, QFileInfo(archiveFile).absolutePath());
}
