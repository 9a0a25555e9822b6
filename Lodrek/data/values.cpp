#include "data/values.h"

#include <QDateTime>
#include <cmath>
#include <limits>

// Cent rounding must see the difference between -0.005 and the double nearest
// to it, which needs the product formed with a 64-bit significand.
static_assert(std::numeric_limits<long double>::digits == 64, "RoundTo needs the x87 extended long double (64-bit significand)");

bool IsNullValue(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return true;
    if (v.typeId() == QMetaType::QString)
        return v.toString().isEmpty();
    if (v.typeId() == QMetaType::QByteArray)
        return v.toByteArray().isEmpty();
    return false;
}

bool IsNumber(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

bool SameValue(const QVariant &a, const QVariant &b)
{
    const bool an = IsNullValue(a);
    const bool bn = IsNullValue(b);
    if (an || bn)
        return an == bn;
    if (IsNumber(a) && IsNumber(b))
        return a.toDouble() == b.toDouble();
    if (a.typeId() == b.typeId())
        return a == b;
    return a.toString() == b.toString();
}

// --- Dates -----------------------------------------------------------------------

namespace {

// Reads a decimal integer from text[from, from + count): leading blanks, an
// optional sign, then digits up to the first non-digit; no digit gives 0.
int readInt(const QString &text, qsizetype from, qsizetype count)
{
    const qsizetype end = std::min(text.size(), from + count);
    qsizetype i = from;
    while (i < end && text.at(i) == u' ')
        ++i;
    bool negative = false;
    if (i < end && (text.at(i) == u'-' || text.at(i) == u'+')) {
        negative = text.at(i) == u'-';
        ++i;
    }
    long long n = 0;
    while (i < end && text.at(i) >= u'0' && text.at(i) <= u'9') {
        n = n * 10 + (text.at(i).unicode() - u'0');
        ++i;
    }
    return int(negative ? -n : n);
}

QString displayText(int year, int month, int day)
{
    // A date of the calendar written digit by digit: the formatter's parse
    // of its pattern cost more than the rest of a line of a file.
    if (day < 0 || day > 99 || month < 0 || month > 99 || year < 0 || year > 9999)
        return QString::asprintf("%02d.%02d.%04d", day, month, year);
    const char16_t text[] = {char16_t(u'0' + day / 10),    char16_t(u'0' + day % 10),        u'.',
                             char16_t(u'0' + month / 10),  char16_t(u'0' + month % 10),      u'.',
                             char16_t(u'0' + year / 1000), char16_t(u'0' + year / 100 % 10), char16_t(u'0' + year / 10 % 10),
                             char16_t(u'0' + year % 10)};
    return QString(reinterpret_cast<const QChar *>(text), std::size(text));
}

QDate dateOf(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::QDate:
        return v.toDate();
    case QMetaType::QDateTime:
        return v.toDateTime().date();
    default:
        return QDate();
    }
}

} // namespace

QString SqlDateText(const QDate &date)
{
    if (!date.isValid())
        return QString();
    return QString::asprintf("%4d-%02d-%02d", date.year(), date.month(), date.day());
}

QString SqlDateText(const QVariant &date)
{
    if (IsNullValue(date))
        return QString();
    QDate d = dateOf(date);
    if (!d.isValid() && date.typeId() == QMetaType::QString) {
        // A text is read as a stored date text, else as a display text.
        const QString text = date.toString();
        d = QDate::fromString(text, Qt::ISODate);
        if (!d.isValid())
            d = DisplayTextToDate(text);
    }
    return SqlDateText(d);
}

QString ToIsoDateText(const QString &displayText)
{
    if (displayText.isEmpty())
        return displayText;
    const QString year = displayText.size() > 4 ? displayText.right(4) : displayText;
    const QString month = displayText.mid(3, 2);
    const QString day = displayText.left(2);
    return year + u'-' + month + u'-' + day;
}

QString IsoToLocalDateText(const QString &dateText)
{
    if (dateText.isEmpty())
        return dateText;
    return displayText(readInt(dateText, 0, 4), readInt(dateText, 5, 2), readInt(dateText, 8, 2));
}

std::optional<int> DateTextYear(const QVariant &dateText)
{
    if (IsNullValue(dateText))
        return std::nullopt;
    return readInt(dateText.toString(), 0, 4);
}

std::optional<int> DateTextMonth(const QVariant &dateText)
{
    if (IsNullValue(dateText))
        return std::nullopt;
    return readInt(dateText.toString(), 5, 2);
}

std::optional<int> DateTextDay(const QVariant &dateText)
{
    if (IsNullValue(dateText))
        return std::nullopt;
    return readInt(dateText.toString(), 8, 2);
}

QDate DisplayTextToDate(const QString &text)
{
    // Day, month and year in that order, separated by anything that is not a digit.
    int parts[3] = {0, 0, 0};
    int found = 0;
    qsizetype i = 0;
    while (i < text.size() && found < 3) {
        while (i < text.size() && !(text.at(i) >= u'0' && text.at(i) <= u'9'))
            ++i;
        if (i == text.size())
            break;
        long long n = 0;
        int digits = 0;
        while (i < text.size() && text.at(i) >= u'0' && text.at(i) <= u'9') {
            if (digits < 9)
                n = n * 10 + (text.at(i).unicode() - u'0');
            ++digits;
            ++i;
        }
        parts[found++] = int(n);
    }
    if (found < 3)
        return QDate();
    return QDate(parts[2], parts[1], parts[0]);
}

QString DateDisplayText(const QDate &date)
{
    return date.isValid() ? displayText(date.year(), date.month(), date.day()) : QString();
}

QVariant LocalToIsoDateValue(const QVariant &v)
{
    if (IsNullValue(v))
        return v;
    QDate d = dateOf(v);
    if (!d.isValid())
        d = DisplayTextToDate(v.toString());
    if (!d.isValid())
        return QVariant();
    return QString::asprintf("%04d-%02d-%02d", d.year(), d.month(), d.day());
}

QVariant IsoToLocalDateValue(const QVariant &v)
{
    if (IsNullValue(v))
        return v;
    const QString text = v.typeId() == QMetaType::QDate ? SqlDateText(v.toDate()) : v.toString();
    return displayText(readInt(text, 0, 4), readInt(text, 5, 2), readInt(text, 8, 2));
}

// --- Numbers -----------------------------------------------------------------------

namespace {

__extension__ typedef __int128 Wide;

int bitLength(Wide v)
{
    int n = 0;
    for (; v != 0; v >>= 1)
        ++n;
    return n;
}

// The double nearest to q / 10^decimals (ties to even), q and 10^decimals
// below 2^115.
double nearestDouble(Wide q, Wide scale)
{
    const bool negative = q < 0;
    const Wide a = negative ? -q : q;
    // 53 bits of the quotient and the rest, at the power of two that gives them.
    int shift = 53 - (bitLength(a) - bitLength(scale));
    const auto quotient = [&](int s, Wide &rest, Wide &by) {
        const Wide num = s >= 0 ? a << s : a;
        by = s >= 0 ? scale : scale << -s;
        rest = num % by;
        return num / by;
    };
    Wide rest = 0;
    Wide by = 1;
    Wide bits = quotient(shift, rest, by);
    if (bits >= (Wide(1) << 53))
        bits = quotient(--shift, rest, by);
    if (2 * rest > by || (2 * rest == by && (bits & 1)))
        ++bits;
    const double r = std::ldexp(double(bits), -shift);
    return negative ? -r : r;
}

// floor(x * 10^decimals + 1/2) / 10^decimals of the double's exact value,
// for decimals 0 to 18.
double exactRound(double x, int decimals)
{
    if (x == std::trunc(x))
        return x; // no fraction to round
    int exponent = 0;
    const double fraction = std::frexp(x, &exponent);
    // x = m / 2^f, m of 53 bits; a fraction below 1 needs f of at most 52
    // more than the bits above the point, and the sum to round is at least
    // 2^51 / 10^18: f stays below 64.
    const Wide m = Wide(std::ldexp(fraction, 53));
    const int f = 53 - exponent;
    Wide scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    // floor((2 m 10^d + 2^f) / 2^(f + 1)): the right shift of a negative
    // number is its floor.
    const Wide q = (2 * m * scale + (Wide(1) << f)) >> (f + 1);
    return nearestDouble(q, scale);
}

} // namespace

double RoundTo(double x, int decimals)
{
    double r;
    if (decimals >= 0) {
        long double scale = 1;
        for (int i = 0; i < decimals && std::isfinite(scale); ++i)
            scale *= 10;
        const double sum = double(static_cast<long double>(x) * scale + 0.5L);
        if (std::fabs(sum) >= 0x1p51 && std::isfinite(x)) [[unlikely]] {
            // From 2^51 a double holds the sum to a half or coarser: rounding
            // it there would lose the half itself. Such sums are taken
            // exactly.
            if (decimals <= 18)
                return exactRound(x, decimals);
            // A finite value whose scaled sum leaves the double range has no
            // digit left below that many decimals: it stays as it is instead
            // of turning infinite.
            if (std::isinf(sum))
                return x;
        }
        r = std::floor(sum) / double(scale);
    } else {
        const double scale = std::pow(10.0, -double(decimals));
        r = std::floor(x / scale + 0.5) * scale;
    }
    if (std::isnan(r) || std::fabs(r) <= 1e-8)
        return 0.0;
    return r;
}

double ValueToDouble(const QVariant &v)
{
    if (IsNullValue(v))
        return 0.0;
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? 1.0 : 0.0;
    return v.toDouble();
}

double RoundValue(const QVariant &v, int decimals)
{
    if (IsNullValue(v))
        return 0.0;
    return RoundTo(ValueToDouble(v), decimals);
}

// --- Document types ------------------------------------------------------------------

QString DocTypeName(const QString &docType)
{
    struct Name {
        const char16_t *letter;
        const char16_t *name;
    };
    static const Name names[] = {
        {u"A", u"Müügiarve"},      {u"B", u"Ostuarve"},        {u"C", u"Väljastus"},  {u"D", u"Saateleht"},
        {u"E", u"Maksekorraldus"}, {u"F", u"Laekumine panka"}, {u"G", u"Kassamakse"}, {u"H", u"Kassa laekumine"},
        {u"I", u"Memoriaalorder"}, {u"J", u"Per.Sulgemine"},   {u"L", u"PV kulum"},
    };
    for (const Name &n : names) {
        if (docType == QStringView(n.letter))
            return QString::fromUtf16(n.name);
    }
    return QStringLiteral("TUNDMATU DOK!!!");
}

// --- Texts -------------------------------------------------------------------------

QString AmountText(double v, int decimals)
{
    if (!std::isfinite(v))
        return QString();
    decimals = std::clamp(decimals, 0, 15);
    // Rounded by the money rule first, so the text shows the same cents as
    // every stored and summed amount.
    const double rounded = RoundTo(v, decimals);
    QString text = QString::number(rounded, 'f', decimals);
    if (text.startsWith(u'-')) {
        bool allZero = true;
        for (qsizetype i = 1; i < text.size() && allZero; ++i)
            allZero = text.at(i) == u'0' || text.at(i) == u'.';
        if (allZero)
            text.remove(0, 1);
    }
    text.replace(u'.', u',');
    return text;
}

QString AmountText(const QVariant &v, int decimals)
{
    if (IsNullValue(v))
        return QString();
    return AmountText(ValueToDouble(v), decimals);
}

QString FormatFields(const QString &pattern, const QStringList &fields)
{
    QString out;
    out.reserve(pattern.size() + 16 * fields.size());
    qsizetype next = 0;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == u'%' && i + 1 < pattern.size()) {
            const QChar f = pattern.at(i + 1);
            if (f == u'%') {
                out += u'%';
                ++i;
                continue;
            }
            if (f == u's' || f == u'd') {
                if (next < fields.size())
                    out += fields.at(next);
                ++next;
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

qint64 CentsOf(double x) { return qint64(std::llround(RoundCents(x) * 100.0)); }
