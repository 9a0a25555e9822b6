#include "data/codepage.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>

QByteArray encodeCodePage(const QString &text, const char *codePage)
{
    QStringEncoder encoder(codePage);
    if (!encoder.isValid())
        return text.toLatin1();
    QByteArray out = encoder.encode(text);
    if (!encoder.hasError())
        return out;
    // Some character is missing from the code page: the codec writes its own
    // substitute, so convert character by character and put "?" in its place.
    out.clear();
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype n = (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) ? 2 : 1;
        QStringEncoder one(codePage);
        const QByteArray bytes = one.encode(QStringView(text).mid(i, n));
        out += one.hasError() ? QByteArray("?") : bytes;
        i += n;
    }
    return out;
}

QString decodeCodePage(const QByteArray &bytes, const char *codePage)
{
    QStringDecoder decoder(codePage);
    if (!decoder.isValid())
        return QString::fromLatin1(bytes);
    return decoder.decode(bytes);
}

bool isCarriedCharacter(char32_t c)
{
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return false;
    return !(c >= 0xFDD0 && c <= 0xFDEF) && (c & 0xFFFE) != 0xFFFE;
}

QString withoutUncarried(const QString &text)
{
    QString out;
    out.reserve(text.size());
    // QString::toUcs4 gives U+FFFD for a lone surrogate: walk the UTF-16.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            if (isCarriedCharacter(QChar::surrogateToUcs4(c, text.at(i + 1)))) {
                out.append(c);
                out.append(text.at(i + 1));
            }
            ++i;
        } else if (isCarriedCharacter(c.unicode())) {
            out.append(c);
        }
    }
    return out;
}

QString carriedText(const QString &text)
{
    // Below U+0300 every character is carried, and none composes with
    // another nor stands for another in NFC (the first mark is U+0300): such
    // a text, every code and name of the books as a rule, is its own.
    if (std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x300; }))
        return text;
    return withoutUncarried(text).normalized(QString::NormalizationForm_C);
}

QByteArray toWindows1252(const QString &text)
{
    const QString carried = carriedText(text);
    // ASCII and U+00A0 to U+00FF are the bytes of their codes in windows-1252
    // as in Latin-1: such a text needs no converter.
    if (std::all_of(carried.cbegin(), carried.cend(),
                    [](QChar c) { return c.unicode() < 0x80 || (c.unicode() >= 0xA0 && c.unicode() <= 0xFF); }))
        return carried.toLatin1();
    return encodeCodePage(carried, "windows-1252");
}

QString fromWindows1252(const QByteArray &bytes) { return decodeCodePage(bytes, "windows-1252"); }
