#pragma once

#include <QString>
#include <QStringView>

// How the look-ups fold a text to match and order it: upper case letter by
// letter, so a text keeps its length (ß stays ß, as in the program's
// character set; QString::toUpper would make it SS).
QString FoldLetters(QStringView s);
