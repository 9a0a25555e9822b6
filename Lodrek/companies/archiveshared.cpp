#include "companies/archiveshared.h"

#include "data/globals.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <filesystem>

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

bool replaceFile(const QString &from, const QString &to)
{
    std::error_code ec;
    std::filesystem::rename(std::filesystem::path(QFile::encodeName(from).toStdString()),
                            std::filesystem::path(QFile::encodeName(to).toStdString()), ec);
    return !ec;
}
