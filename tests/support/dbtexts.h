#pragma once

// What the user reads of a failed statement on a company file
// (dbErrorText, data/dberror.h), for the tests that make one fail.

#include <QString>

// A change a rule of the books refused (a trigger's raise, a constraint),
// with the rule's own words.
inline QString refusedByRule(const QString &file, const char *words)
{
    return QStringLiteral("Andmebaasi %1 ei saanud kasutada: andmebaasi reegel ei luba seda muudatust (%2)")
        .arg(file, QString::fromUtf8(words));
}
