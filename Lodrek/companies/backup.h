#pragma once

#include "companies/taskio.h"

#include <QDate>
#include <QString>
#include <QStringList>

// The backup of every company database into one ZIP archive: the company
// list first, then each database it names, in list order.

struct BackupFiles {
    QStringList files; // "Lodrek_dblist.xml" and the list's File texts; empty without a list
    QString error;     // the parse error of the company list
};
BackupFiles backupFileList();

// "Varukoopia 2026-12-11.zip"
QString defaultBackupName(const QDate &today);

// Writes the archive archivePath from files, each company's books held
// (HeldBooks, companies/journals.h) from their check to the archive's end,
// the open company's by its own connection, so that each entry is a state
// its books committed; open books found with their indexes alone out of
// step are opened again, mended (TaskIo::reopenCompany). The archive takes every company a restore
// takes back: each file is first judged by the rule the restore and the
// import take books back by (booksStatus, companies/wholebooks.h), and a
// company whose books no restore would take (not whole beyond a rebuild of
// their indexes), whose file is not there, does not read or is larger than
// an entry of the archive may be (xZipStream::kMaxEntrySize) is left out,
// named with why; the archive's company list then names exactly the
// companies it holds, so that "Kõik", "Praegune" and the import take it.
// The archive is written under a temporary name and takes archivePath only
// when complete, so a failure or a cancel never leaves a partial archive
// nor replaces an earlier one. Every outcome is told through io. True when
// the archive was made.
bool WriteBackup(const QString &archivePath, const QStringList &files, const TaskIo &io);
