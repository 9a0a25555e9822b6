#pragma once

// The ways an archive's books come in, each run as the program runs it on
// the current directory, giving what it told the user.

#include "companies/importdb.h"
#include "companies/restore.h"
#include "../../fuzz/archive_input.h"

#include <QString>
#include <QStringList>

namespace companytest {

inline QStringList importSays(const QString &archive)
{
    fuzzinput::Told told;
    ImportFromArchive(archive, told.io());
    return told.texts();
}

// "Kõik": every company of the present list.
inline QStringList restoreAllSays(const QString &archive)
{
    fuzzinput::Told told;
    RestoreTask task(told.io());
    task.ReadCompanyList();
    task.RestoreAll(archive);
    return told.texts();
}

// "Praegune": the one company file file.
inline QStringList restoreOneSays(const QString &archive, const QString &file)
{
    fuzzinput::Told told;
    RestoreTask(told.io()).RestoreOne(archive, file);
    return told.texts();
}

} // namespace companytest
