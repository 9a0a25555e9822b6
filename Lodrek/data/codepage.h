#pragma once

#include <QByteArray>
#include <QString>

// Texts in the code pages the stored files use, converted by Qt's ICU-backed
// codecs. A character the code page lacks becomes "?".

// Whether a text file can carry c: no noncharacter (U+FDD0 to U+FDEF, and
// the last two code points of every plane, U+FFFE and U+FFFF among them)
// and no surrogate code point. Such a character means nothing and an XML
// reader refuses the file that holds it.
bool isCarriedCharacter(char32_t c);
// text without the characters no file carries (and without a surrogate
// that stands alone), as it is otherwise: for a file's name.
QString withoutUncarried(const QString &text);
// withoutUncarried, its letters composed (Unicode's NFC): a letter typed as
// one character and one pasted as a base letter and a combining mark are
// one text.
QString carriedText(const QString &text);

// The text of carriedText in windows-1252: a letter entered decomposed is
// written as the one character the code page has for it.
QByteArray toWindows1252(const QString &text);
QString fromWindows1252(const QByteArray &bytes); // every byte maps, so bytes survive a round trip

// Any code page known to Qt by name ("windows-1252", "IBM850" for ZIP entry names).
QByteArray encodeCodePage(const QString &text, const char *codePage);
QString decodeCodePage(const QByteArray &bytes, const char *codePage);
