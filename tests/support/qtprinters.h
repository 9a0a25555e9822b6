#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <cstdio>
#include <ostream>
#include <string>

// Readable test failures: Qt's texts print as text, not as bytes ("2-byte
// object <12-22>"). Every test program has these (the test build includes
// this header in each of its sources), so a comparison of Qt texts anywhere
// reads as text. A character that prints nothing (a control or format
// character, an unpaired surrogate) shows as its code, so that texts which
// differ only there are told apart.
namespace qtprinters {

inline std::string code(char32_t c)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "\\u{%04X}", unsigned(c));
    return buf;
}

inline std::string readable(QStringView s)
{
    std::string out;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        char32_t u = c.unicode();
        if (c.isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate())
            u = QChar::surrogateToUcs4(c, s[++i]);
        else if (c.isSurrogate()) {
            out += code(u);
            continue;
        }
        if (u == U'"' || u == U'\\')
            out += '\\';
        if (QChar::isPrint(u) || u == U' ')
            out += QString::fromUcs4(&u, 1).toStdString();
        else
            out += code(u);
    }
    return out;
}

} // namespace qtprinters

inline void PrintTo(QStringView s, std::ostream *os) { *os << '"' << qtprinters::readable(s) << '"'; }
inline void PrintTo(const QString &s, std::ostream *os) { PrintTo(QStringView(s), os); }
inline void PrintTo(QChar c, std::ostream *os)
{
    *os << '\'' << qtprinters::readable(QStringView(&c, 1)) << "' (U+"
        << QString::number(c.unicode(), 16).toUpper().rightJustified(4, u'0').toStdString() << ')';
}
inline void PrintTo(const QStringList &l, std::ostream *os)
{
    *os << '{';
    for (qsizetype i = 0; i < l.size(); ++i) {
        *os << (i ? ", " : "");
        PrintTo(l[i], os);
    }
    *os << '}';
}
inline void PrintTo(const QByteArray &b, std::ostream *os)
{
    *os << "b\"";
    for (const char ch : b) {
        const auto u = static_cast<unsigned char>(ch);
        if (u == '"' || u == '\\')
            *os << '\\' << ch;
        else if (u >= 0x20 && u < 0x7F)
            *os << ch;
        else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", u);
            *os << buf;
        }
    }
    *os << '"';
}
