#include "core/convert.h"

#include "data/codepage.h"
#include "data/values.h"

#include <QDateTime>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <optional>

namespace {

const QString kDateError = QStringLiteral("Vigane kuupäev");
const QString kNumberError = QStringLiteral("Vigane number");

bool isTextType(const QVariant &v)
{
    const int t = v.typeId();
    return t == QMetaType::QString || t == QMetaType::QByteArray || t == QMetaType::QChar;
}

} // namespace

namespace {

// Leading blanks, an optional sign, then digits up to the first non-digit;
// 0 when there is no digit.
int leadingInt(QStringView s)
{
    qsizetype i = 0;
    while (i < s.size() && s[i].isSpace())
        ++i;
    bool neg = false;
    if (i < s.size() && (s[i] == u'-' || s[i] == u'+')) {
        neg = s[i] == u'-';
        ++i;
    }
    long long n = 0;
    while (i < s.size() && s[i] >= u'0' && s[i] <= u'9') {
        n = n * 10 + (s[i].unicode() - u'0');
        if (n > 1000000000)
            break;
        ++i;
    }
    return int(neg ? -n : n);
}

QStringView slice(const QString &text, qsizetype from, qsizetype len)
{
    if (from >= text.size())
        return {};
    return QStringView(text).mid(from, std::min(len, text.size() - from));
}

char32_t dateFilter(char32_t c)
{
    if (c >= '0' && c <= '9')
        return c;
    if (c == '.' || c == ',' || c == '/' || c == '-' || c == ' ')
        return '.';
    return 0;
}

} // namespace

QVariant MakeError(const QString &text) { return QVariant::fromValue(ErrorValue{text}); }

bool IsError(const QVariant &v) { return v.metaType() == QMetaType::fromType<ErrorValue>(); }

QString ErrorText(const QVariant &v) { return IsError(v) ? v.value<ErrorValue>().text : QString(); }

bool IsNull(const QVariant &v) { return IsNullValue(v) || IsError(v); }

bool SameCellValue(const QVariant &a, const QVariant &b)
{
    if (IsError(a) || IsError(b))
        return IsError(a) && IsError(b) && ErrorText(a) == ErrorText(b);
    return SameValue(a, b);
}

QString DisplayText(const QVariant &v)
{
    if (IsNull(v))
        return {};
    switch (v.typeId()) {
    case QMetaType::QDate:
        return DateDisplayText(v.toDate());
    case QMetaType::QDateTime:
        return DateDisplayText(v.toDateTime().date());
    case QMetaType::Double:
    case QMetaType::Float:
        return QString::number(v.toDouble(), 'g', 10);
    default:
        return v.toString();
    }
}

QString DateParts::displayText() const
{
    return QStringLiteral("%1.%2.%3")
        .arg(day, 2, 10, QLatin1Char('0'))
        .arg(month, 2, 10, QLatin1Char('0'))
        .arg(year, 4, 10, QLatin1Char('0'));
}

DateParts ReadDateText(const QString &text)
{
    DateParts p;
    p.year = leadingInt(slice(text, 0, 4));
    p.month = leadingInt(slice(text, 5, 2));
    p.day = leadingInt(slice(text, 8, 2));
    return p;
}

// ---- Converter

QVariant Converter::Format(const QVariant &value) const { return value; }

QVariant Converter::Scan(const QVariant &text) const
{
    if (IsNull(text))
        return {};
    if (isTextType(text))
        return carriedText(text.toString());
    return text;
}

char32_t Converter::Filter(char32_t c) const { return c; }

namespace {
// A number or a date as the sort value it is; Null otherwise.
QVariant numberOrDate(const QVariant &v)
{
    if (IsNumber(v))
        return v.toDouble();
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().isValid() ? v : QVariant();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    return {};
}

// A text that reads as a date ("31.07.2015", "1.2.15") as that date.
QVariant displayDateSortValue(const Converter &conv, const QVariant &value)
{
    if (isTextType(value)) {
        const QDate d = ConvertDate::ScanDate(value.toString());
        if (d.isValid())
            return d;
    }
    return conv.Converter::SortValue(value);
}
} // namespace

QVariant Converter::SortValue(const QVariant &value) const
{
    if (IsNull(value))
        return {};
    if (const QVariant v = numberOrDate(value); !IsNull(v))
        return v;
    const QVariant shown = Format(value);
    if (IsNull(shown))
        return {};
    if (const QVariant v = numberOrDate(shown); !IsNull(v))
        return v;
    return DisplayText(shown);
}

QString Converter::FormatText(const QVariant &value) const { return DisplayText(Format(value)); }

namespace {
bool isBlank(char32_t c) { return QChar::category(c) == QChar::Separator_Space; }

bool isFigureDigit(char32_t c)
{
    c = figureChar(c);
    return c >= '0' && c <= '9';
}

// Whether the character at i of a number's text is one its reader reads
// past: a blank, or a currency sign with no digit on one side of it.
bool readPastInNumber(const QList<uint> &text, qsizetype i)
{
    const char32_t c = text[i];
    if (isBlank(c))
        return true;
    if (QChar::category(c) != QChar::Symbol_Currency)
        return false;
    const auto begin = text.cbegin();
    return std::none_of(begin, begin + i, isFigureDigit) || std::none_of(begin + i + 1, text.cend(), isFigureDigit);
}

// Whether each blank among a figure's digits (between its first digit and
// its last) separates thousands: one to three digits before the first,
// three after each, up to the decimal mark or the end ("1 234 567,89").
// A blank anywhere else among them stands between two figures ("2 15,00",
// "12,50 3", "2025 12,50"), which read past it would make one. Blanks
// before and after the digits (at a sign, a currency sign, a bracket) are
// no part of the figure.
bool blanksSeparateThousands(const QList<uint> &chars)
{
    const auto first = std::find_if(chars.cbegin(), chars.cend(), isFigureDigit);
    const auto last = std::find_if(chars.crbegin(), chars.crend(), isFigureDigit).base();
    if (first >= last || std::none_of(first, last, isBlank))
        return true;
    int digits = 0; // since the figure's start or the last blank
    bool grouped = false;
    auto at = first;
    for (; at != last; ++at) {
        if (isFigureDigit(*at)) {
            ++digits;
        } else if (isBlank(*at)) {
            if (digits == 0 || digits > 3 || (grouped && digits != 3))
                return false;
            grouped = true;
            digits = 0;
        } else {
            break;
        }
    }
    if (!grouped || digits != 3)
        return false;
    if (at == last)
        return true;
    // The decimals, with no blank among them.
    const char32_t mark = figureChar(*at);
    return (mark == U',' || mark == U'.') && std::none_of(at + 1, last, isBlank);
}

// Whether every character of text, but for whitespace at its ends, is one
// the converter takes as part of its figure or reads past.
bool readsWhole(const Converter &conv, const QString &text)
{
    const QList<uint> chars = text.trimmed().toUcs4();
    if (conv.EntryKind() == Converter::Entry::Number && !blanksSeparateThousands(chars))
        return false;
    for (qsizetype i = 0; i < chars.size(); ++i) {
        if (conv.Filter(chars[i]) != 0)
            continue;
        if (conv.EntryKind() == Converter::Entry::Number && readPastInNumber(chars, i))
            continue;
        return false;
    }
    return true;
}
} // namespace

QString Converter::FilterText(const QString &text) const
{
    if (EntryKind() != Entry::Text && !readsWhole(*this, text))
        return {};
    QString out;
    out.reserve(text.size());
    for (char32_t c : oneLineText(text).toUcs4()) {
        const char32_t f = Filter(c);
        if (f == 0)
            continue;
        if (QChar::requiresSurrogates(f)) {
            out.append(QChar(QChar::highSurrogate(f)));
            out.append(QChar(QChar::lowSurrogate(f)));
        } else {
            out.append(QChar(char16_t(f)));
        }
    }
    return out;
}

namespace {
// A mandatory line break of Unicode's line breaking classes: LF, CR, NEL,
// and the vertical tab, form feed, line and paragraph separators.
bool isLineBreak(char32_t c)
{
    return c == 0x0A || c == 0x0D || c == 0x85 || c == 0x0B || c == 0x0C || c == 0x2028 || c == 0x2029;
}

// What typing never enters: a control or format character.
bool isControl(char32_t c)
{
    const QChar::Category cat = QChar::category(c);
    return cat == QChar::Other_Control || cat == QChar::Other_Format;
}
} // namespace

QString oneLineText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    bool broken = false; // a tab or line break since the last character kept
    for (char32_t c : carriedText(text).toUcs4()) {
        if (c == u'\t' || isLineBreak(c)) {
            broken = !out.isEmpty();
            continue;
        }
        if (isControl(c))
            continue;
        if (broken && !out.endsWith(u' '))
            out.append(u' ');
        broken = false;
        out.append(QString::fromUcs4(&c, 1));
    }
    // Dropping a format character may leave a letter and its mark side by side.
    return out.normalized(QString::NormalizationForm_C);
}

const Converter &StdConvert()
{
    static const Converter c;
    return c;
}

// ---- ConvertDate

QDate ConvertDate::ScanDate(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    QStringList parts;
    QString cur;
    for (QChar ch : t) {
        if (ch.isDigit() && ch.unicode() < 128) {
            cur.append(ch);
        } else if (ch == u'.' || ch == u',' || ch == u'/' || ch == u'-' || ch == u' ') {
            parts.append(cur);
            cur.clear();
        } else {
            return {};
        }
    }
    parts.append(cur);
    if (parts.size() != 3)
        return {};
    for (const QString &p : parts)
        if (p.isEmpty() || p.size() > 4)
            return {};
    if (parts[0].size() > 2 || parts[1].size() > 2)
        return {};
    int year = parts[2].toInt();
    if (parts[2].size() <= 2)
        year += 2000;
    return QDate(year, parts[1].toInt(), parts[0].toInt()); // invalid when no real date
}

QVariant ConvertDate::Format(const QVariant &value) const
{
    if (IsNull(value))
        return {};
    if (isTextType(value)) {
        const QString s = value.toString().trimmed();
        if (s.size() >= 5 && s[4] == u'-') {
            const QDate d = ReadDateText(s).date();
            if (d.isValid())
                return d;
        }
        return value;
    }
    return value;
}

QVariant ConvertDate::Scan(const QVariant &text) const
{
    if (text.typeId() == QMetaType::QDate && text.toDate().isValid())
        return text;
    if (text.typeId() == QMetaType::QDate || IsNull(text))
        return m_notNull ? MakeError(QStringLiteral("Sisesta kuupäev!")) : QVariant();
    const QDate d = ScanDate(text.toString());
    if (!d.isValid())
        return MakeError(kDateError);
    return d;
}

char32_t ConvertDate::Filter(char32_t c) const { return dateFilter(c); }

QVariant ConvertDate::SortValue(const QVariant &value) const { return displayDateSortValue(*this, value); }

// ---- numbers

bool isMinusSign(char32_t c)
{
    // What stands for a minus: the hyphen-minus, the minus signs, and the
    // hyphens and straight dashes that word processors and web pages put in
    // its place. Not the rest of the dash class: the wave dashes of East
    // Asian input ("〜12" is "about 12" or a range, U+301C, U+3030), the
    // hyphens of other scripts, the double, oblique and two- and three-em
    // dashes, nor vertical forms.
    switch (c) {
    case 0x002D: // hyphen-minus
    case 0x2212: // minus sign
    case 0x2052: // commercial minus sign
    case 0x02D7: // modifier letter minus sign
    case 0x2796: // heavy minus sign
    case 0x2010: // hyphen
    case 0x2011: // non-breaking hyphen
    case 0x2012: // figure dash
    case 0x2013: // en dash
    case 0x2014: // em dash
    case 0x2015: // horizontal bar
        return true;
    default:
        break;
    }
    // The superscript, subscript, small and full-width forms decompose to
    // one of the above.
    switch (QChar::decompositionTag(c)) {
    case QChar::Super:
    case QChar::Sub:
    case QChar::Small:
    case QChar::Wide:
        break;
    default:
        return false;
    }
    const QString base = QChar::decomposition(c);
    const QList<uint> code = base.toUcs4();
    return code.size() == 1 && code.front() != c && isMinusSign(code.front());
}

char32_t numberMinus(char32_t c) { return isMinusSign(c) ? U'-' : c; }

char32_t figureChar(char32_t c)
{
    switch (QChar::decompositionTag(c)) {
    case QChar::Wide:
    case QChar::Small:
    case QChar::Font:
    case QChar::Compat:
        if (const QList<uint> plain = QChar::decomposition(c).toUcs4(); plain.size() == 1 && plain.front() < 0x80)
            c = plain.front();
        break;
    default:
        break;
    }
    return numberMinus(c);
}

namespace {
// The text of a figure as the number readers take it: each character as
// figureChar reads it, without what the reader reads past (blanks, a
// currency sign before or after the digits), and a figure in parentheses
// as one with a leading '-'. Nullopt when a parenthesis stands anywhere
// else or the figure in them has a sign of its own: such a text is no
// figure, and read without its parentheses it would turn positive.
std::optional<QString> figureText(const QString &text)
{
    const QList<uint> chars = text.trimmed().toUcs4();
    if (!blanksSeparateThousands(chars))
        return std::nullopt;
    QString s;
    s.reserve(chars.size());
    for (qsizetype i = 0; i < chars.size(); ++i) {
        if (readPastInNumber(chars, i))
            continue;
        // An invisible character (a byte order mark, a zero-width space)
        // is no part of a figure, wherever the number parser would skip it.
        if (QChar::category(chars[i]) == QChar::Other_Format)
            return std::nullopt;
        const char32_t c = figureChar(chars[i]);
        s.append(QString::fromUcs4(&c, 1));
    }
    if (!s.contains(u'(') && !s.contains(u')'))
        return s;
    if (!s.startsWith(u'(') || !s.endsWith(u')') || s.count(u'(') != 1 || s.count(u')') != 1)
        return std::nullopt;
    const QString inner = s.mid(1, s.size() - 2).trimmed();
    if (inner.isEmpty() || inner.startsWith(u'-') || inner.startsWith(u'+'))
        return std::nullopt;
    return u'-' + inner;
}

bool isFigureChar(char32_t c) { return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '(' || c == ')'; }
} // namespace

// ---- ConvertInt64

QVariant ConvertInt64::Format(const QVariant &value) const
{
    if (IsNull(value))
        return {};
    return value;
}

QVariant ConvertInt64::Scan(const QVariant &text) const
{
    if (IsNumber(text))
        return text.toLongLong();
    const std::optional<QString> s = figureText(text.toString());
    if (!s)
        return MakeError(kNumberError);
    if (s->isEmpty())
        return {};
    bool ok = false;
    const qlonglong n = s->toLongLong(&ok);
    if (!ok)
        return MakeError(kNumberError);
    return n;
}

char32_t ConvertInt64::Filter(char32_t c) const
{
    c = figureChar(c);
    return isFigureChar(c) ? c : 0;
}

// ---- ConvertDouble

namespace {
// The decimals of an amount pattern: the digit after '%' ("%2@!nl" -> 2).
int patternDecimals(const QString &pattern)
{
    const int pct = int(pattern.indexOf(u'%'));
    if (pct >= 0 && pct + 1 < pattern.size() && pattern[pct + 1].isDigit())
        return pattern[pct + 1].digitValue();
    return 2;
}
} // namespace

const QString &moneyPattern()
{
    static const QString pattern = QStringLiteral("%2@!nl");
    return pattern;
}

QVariant ConvertDouble::Format(const QVariant &value) const
{
    if (IsNull(value))
        return {};
    if (!IsNumber(value))
        return value;
    if (m_pattern.isEmpty())
        return value.toDouble();
    return AmountText(value.toDouble(), patternDecimals(m_pattern));
}

double ConvertDouble::GetMin() const
{
    if (m_ownRange)
        return m_min;
    return m_pattern.isEmpty() ? -kNumberLimit : -kAmountLimit;
}

double ConvertDouble::GetMax() const
{
    if (m_ownRange)
        return m_max;
    return m_pattern.isEmpty() ? kNumberLimit : kAmountLimit;
}

QVariant ConvertDouble::Scan(const QVariant &text) const
{
    double d = 0;
    if (IsNumber(text)) {
        d = text.toDouble();
    } else {
        std::optional<QString> s = figureText(text.toString());
        if (!s)
            return MakeError(kNumberError);
        if (s->isEmpty())
            return {};
        s->replace(u',', u'.');
        bool ok = false;
        d = s->toDouble(&ok);
        if (!ok)
            return MakeError(kNumberError);
    }
    // Infinity and NaN read as text ("inf", "nan") and overflowing exponents
    // are no amounts; neither is anything past the field's range.
    if (!std::isfinite(d) || d < GetMin() || d > GetMax())
        return MakeError(kNumberError);
    return d;
}

char32_t ConvertDouble::Filter(char32_t c) const
{
    c = figureChar(c);
    if (isFigureChar(c) || c == '.' || c == ',' || c == 'e' || c == 'E')
        return c;
    return 0;
}

// ---- AxConvertDate

QVariant AxConvertDate::Format(const QVariant &value) const
{
    if (IsNull(value))
        return value;
    if (value.typeId() == QMetaType::QDate)
        return value;
    const DateParts p = ReadDateText(value.toString().trimmed());
    const QDate d = p.date();
    if (d.isValid())
        return d;
    return p.displayText();
}

QVariant AxConvertDate::Scan(const QVariant &text) const { return text; }

// ---- convertTrim, convertToUpper, convertToUpperAscii

namespace {
QVariant trimmedText(const QVariant &text)
{
    if (!text.isValid() || text.isNull())
        return {};
    return carriedText(text.toString()).trimmed();
}

char32_t upper2048(char32_t c)
{
    if (c >= 2048)
        return c;
    return QChar::toUpper(c);
}

char32_t asciiBase(char32_t c)
{
    if (c < 32)
        return 0;
    if (c < 128)
        return (c >= 'a' && c <= 'z') ? c - 32 : c;
    if (c >= 2048)
        return 0;
    switch (c) {
    case 160:
        return ' ';
    case 215:
    case 247:
        return 0; // multiplication and division signs
    case 223:
        return 's'; // sharp s
    case 198:
    case 230:
        return 'A'; // AE
    case 208:
    case 240:
        return 'E'; // eth
    case 216:
    case 248:
        return 'O';
    case 222:
    case 254:
        return 'T'; // thorn
    case 255:
    case 376:
        return 'Y';
    case 306:
    case 307:
    case 338:
    case 339:
        return 0; // IJ, OE ligatures
    case 312:
        return 'k'; // kra
    case 329:
        return 'n'; // n preceded by apostrophe
    case 330:
    case 331:
        return 'E'; // eng
    case 383:
        return 'S'; // long s
    case 272:
    case 273:
        return 'D';
    case 294:
    case 295:
        return 'H';
    case 305:
        return 'I';
    case 319:
    case 320:
    case 321:
    case 322:
        return 'L';
    case 358:
    case 359:
        return 'T';
    default:
        break;
    }
    if (c < 192)
        return 0; // controls 128-159 and the signs 161-191
    const QString dec = QChar(char16_t(upper2048(c))).decomposition();
    if (!dec.isEmpty()) {
        const char16_t b = dec.at(0).unicode();
        if (b >= 'A' && b <= 'Z')
            return b;
        if (b >= 'a' && b <= 'z')
            return b - 32;
    }
    return 0;
}
} // namespace

QVariant convertTrim::Scan(const QVariant &text) const { return trimmedText(text); }

QVariant convertToUpper::Scan(const QVariant &text) const { return trimmedText(text); }

char32_t convertToUpper::Filter(char32_t c) const { return upper2048(c); }

QVariant convertToUpperAscii::Scan(const QVariant &text) const { return trimmedText(text); }

char32_t convertToUpperAscii::Filter(char32_t c) const { return asciiBase(c); }

// ---- convertZeroBlank

QVariant convertZeroBlank::Format(const QVariant &value) const
{
    if (IsNull(value))
        return {};
    if (IsNumber(value) && value.toDouble() == 0.0)
        return {};
    return ConvertDouble::Format(value);
}

// ---- xGDateConvert

QVariant xGDateConvert::Format(const QVariant &value) const
{
    if (IsNull(value))
        return value;
    if (value.typeId() == QMetaType::QDate || value.typeId() == QMetaType::QDateTime)
        return DisplayText(value);
    return value;
}

QVariant xGDateConvert::Scan(const QVariant &text) const
{
    if (IsNull(text))
        return {};
    if (text.typeId() == QMetaType::QDate)
        return DisplayText(text);
    const QDate d = ConvertDate::ScanDate(text.toString());
    if (!d.isValid())
        return MakeError(kDateError);
    // Still a text, but in the display layout: what reads it back to a
    // stored date (at fixed positions, or without the two-digit-year rule)
    // must get the date the text was taken for, not 1.2.15 as year 15.
    return DateDisplayText(d);
}

char32_t xGDateConvert::Filter(char32_t c) const { return dateFilter(c); }

QVariant xGDateConvert::SortValue(const QVariant &value) const { return displayDateSortValue(*this, value); }
