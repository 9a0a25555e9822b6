/*
 * Upper-cases a text one UTF-16 unit at a time, keeping positions.
 */
#include "ui/fold.h"

QString FoldLetters(QStringView s)
{
    QString out(s.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < s.size(); ++i)
        out[i] = s[i].toUpper();
    return out;
}
