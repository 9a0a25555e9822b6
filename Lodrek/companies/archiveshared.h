#pragma once

#include <QString>

// What the backup, restore and import share: their messages and the folder
// of the last archive.
namespace archivetext {
inline QString restoreFailed() { return QStringLiteral("Taastamine ebaõnnestus, faili ei õnnestunud lugeda/kirjutada"); }
inline QString restoreFailed(const QString &entry)
{
    return QStringLiteral("Taastamine ebaõnnestus, faili ei õnnestunud lugeda/kirjutada: ") + entry;
}
// An archive file that did not open, by its name: no backup archive when it
// read but was none (ZipReader::notAnArchive), else not read.
inline QString notOpened(const QString &file, bool notAnArchive)
{
    return notAnArchive ? QStringLiteral("Fail ei ole Lodreki varukoopia või on rikutud: ") + file : restoreFailed(file);
}
inline QString unsafeEntry(const QString &entry) { return QStringLiteral("Lubamatu failinimi varukoopias: ") + entry; }
inline QString restoring() { return QStringLiteral("Taastan varukoopiast"); }
inline QString chooseArchiveTitle() { return QStringLiteral("Taasta varukoopiast"); }
inline QString zipFilter() { return QStringLiteral("ZIP (*.zip)"); }
} // namespace archivetext

// The folder of the last backup, restore or import archive (Params slot 49):
// the folder itself, or the current directory when none is kept.
QString lastArchiveFolder();
void setLastArchiveFolder(const QString &archiveFile);
