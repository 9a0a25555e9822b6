#pragma once

#include <QByteArray>
#include <QString>

// Texts in the code pages the stored files use, converted by Qt's ICU-backed
// codecs. A character the code page lacks becomes "?".

QByteArray toWindows1252(const QString &text);
QString fromWindows1252(const QByteArray &bytes); // every byte maps, so bytes survive a round trip

// Any code page known to Qt by name ("windows-1252", "IBM850" for ZIP entry names).
QByteArray encodeCodePage(const QString &text, const char *codePage);
QString decodeCodePage(const QByteArray &bytes, const char *codePage);
