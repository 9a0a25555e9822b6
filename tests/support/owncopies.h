#pragma once

#include <QLatin1String>
#include <QString>
#include <QStringList>

// The names people give their own copies of file beside it: capitalised,
// of mixed case, with digits, of one case. None of them is the program's.
inline QStringList ownCopiesOf(const QString &file)
{
    QStringList out;
    for (const char *suffix : {"Backup", "Koopia", "Aprill", // capitalised
                               "EelMin", "QwErTy",           // mixed case
                               "Koopi1", "202405",           // digits
                               "koopia", "KOOPIA",           // one case
                               "vana", "Varukoopia"})
        out << file + u'.' + QLatin1String(suffix);
    return out;
}
