#pragma once

#include <QString>
#include <QStringList>
#include <string>

// Every character no file can carry, each as a text of its own: the
// noncharacters (U+FDD0 to U+FDEF, the last two code points of every plane)
// and a surrogate of each kind standing alone.
inline QStringList everyUncarriedCharacter()
{
    QStringList all;
    for (char32_t c = 0xFDD0; c <= 0xFDEF; ++c)
        all.append(QString::fromUcs4(&c, 1));
    for (char32_t plane = 0; plane <= 0x10; ++plane)
        for (const char32_t c : {plane << 16 | 0xFFFE, plane << 16 | 0xFFFF})
            all.append(QString::fromUcs4(&c, 1));
    all.append(QString(QChar(0xD800)));
    all.append(QString(QChar(0xDFFF)));
    return all;
}

// "U+FFFE": how a failed case names the character.
inline std::string uncarriedName(const QString &c)
{
    const char32_t code = c.size() == 2 ? QChar::surrogateToUcs4(c.at(0), c.at(1)) : c.at(0).unicode();
    return "U+" + QString::number(code, 16).toUpper().toStdString();
}
