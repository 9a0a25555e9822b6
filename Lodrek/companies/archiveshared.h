#pragma once

#include <QString>

class ZipReader;

// What the backup, restore and import share: their messages and the folder
// of the last archive.
namespace archivetext {
inline QString restoreFailed() { return QStringLiteral("Taastamine ebaõnnestus, faili ei õnnestunud lugeda/kirjutada"); }
// A restore the user stopped, its books as they were.
inline QString restoreStopped() { return QStringLiteral("Taastamine katkestatud"); }
inline QString restoreFailed(const QString &entry)
{
    return QStringLiteral("Taastamine ebaõnnestus, faili ei õnnestunud lugeda/kirjutada: ") + entry;
}
// The archive zip did not open, by its file name: no backup archive when it
// read but was none (ZipReader::notAnArchive), else not read, with the
// reason of a file that did not open at all on the next line.
QString notOpened(const QString &archive, const ZipReader &zip);
// The refusal of an archive's entry entry that is no whole books of a
// company (wholebooks.h), with the reason.
inline QString notWholeBooks(const QString &entry, const QString &reason)
{
    return QStringLiteral("Fail %1 varukoopias ei ole terve andmebaas: %2").arg(entry, reason);
}
// A company file the company list names that the archive does not hold.
inline QString notInArchive(const QString &file) { return QStringLiteral("Andmebaasi failis polnud:") + file; }
inline QString unsafeEntry(const QString &entry) { return QStringLiteral("Lubamatu failinimi varukoopias: ") + entry; }
inline QString restoring() { return QStringLiteral("Taastan varukoopiast"); }
inline QString chooseArchiveTitle() { return QStringLiteral("Taasta varukoopiast"); }
inline QString zipFilter() { return QStringLiteral("ZIP (*.zip)"); }
} // namespace archivetext

// The folder of the last backup, restore or import archive (Params slot 49):
// the folder itself, or the current directory when none is kept.
QString lastArchiveFolder();
void setLastArchiveFolder(const QString &archiveFile);
