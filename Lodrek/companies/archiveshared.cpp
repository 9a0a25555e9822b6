/*
 * Words the message for an archive that did not open, and remembers the last archive's folder in
 * one Params slot that the setter writes and the getter reads back.
 */
#include "companies/archiveshared.h"

#include "companies/zipreader.h"
#include "data/globals.h"
#include "data/savefile.h"

#include <QDir>
#include <QFileInfo>

namespace {
constexpr int kArchiveFolderSlot = 49;
}

QString archivetext::notOpened(const QString &archive, const ZipReader &zip)
{
    const QString file = QFileInfo(archive).fileName();
    return withWriteFailure(zip.notAnArchive() ? QStringLiteral("Fail ei ole Lodreki varukoopia või on rikutud: ") + file
                                               : restoreFailed(file),
                            zip.readFailure());
}

QString lastArchiveFolder()
{
    const QString kept = Params().slot(kArchiveFolderSlot);
    return kept.isEmpty() ? QDir::currentPath() : kept;
}

void setLastArchiveFolder(const QString &archiveFile)
{
    // Takes the archive file's path, not a folder's: the last part is cut off, so "/a/b.zip" keeps
    // "/a". A relative path is resolved against the current directory now, so a later change of
    // directory does not move the kept folder.
    Params().setSlot(kArchiveFolderSlot, QFileInfo(archiveFile).absolutePath());
}
