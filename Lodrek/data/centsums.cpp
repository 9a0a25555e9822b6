#include "data/centsums.h"

#include "data/sqlfunctions.h"
#include "data/values.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <sqlite3.h>

namespace {

__extension__ typedef __int128 Units;

// Amounts from here on are no money: added beside the decimals, which then
// never come near the end of their range.
constexpr double kBeyond = 1e18;
// The decimals a sum keeps.
constexpr int kDecimals = 36;

// 10^n for n from 0 to 38, all an __int128 holds.
constexpr std::array<Units, 39> kPowers = [] {
    std::array<Units, 39> p{};
    p[0] = 1;
    for (size_t n = 1; n < p.size(); ++n)
        p[n] = p[n - 1] * 10;
    return p;
}();
constexpr Units kOne = kPowers[kDecimals];
// A sum's whole millionths and the decimals kept below them.
constexpr int kMillionthPlaces = 6;
constexpr Units kMillion = kPowers[kMillionthPlaces];
constexpr Units kMillionth = kPowers[kDecimals - kMillionthPlaces]; // in 10^-36
// Below this the doubles next to one lie far less than a cent from it.
constexpr double kCentsExact = 1e13;
// Below this the double of an integer is exact.
constexpr Units kExactWhole = Units(1) << 53;
// Below this (2^33) the doubles lie less than a millionth apart: no two
// decimals of six places read as the same double, so one that reads back as
// the amount is its shortest decimal.
constexpr double kMillionthsExact = 8589934592.0;
// Below this (2^51) RoundTo rounds a double to the places of a figure as its
// decimals round: the double lies too near them to carry a figure over a
// half.
constexpr double kRoundsExact = 2251799813685248.0;

// The amount in whole millionths when it is one of at most six decimals
// below kMillionthsExact: one multiplication and one division, no digits.
bool millionthsOf(double amount, qint64 &millionths)
{
    if (!(std::fabs(amount) < kMillionthsExact))
        return false;
    // Both exact below 2^53: the quotient is the double nearest to the
    // decimal, as reading its text gives.
    // The nearest integer without a call: the check below takes only the
    // right one.
    const double scaled = amount * 1e6;
    millionths = qint64(scaled + std::copysign(0.5, scaled));
    return double(millionths) / 1e6 == amount;
}

// The double nearest to n millionths, n an integer of 64 bits, when the
// quotient in 64 bits of significand is no tie between two doubles (which
// rounding it once more could take the wrong way): false then.
bool nearestOfMillionths(qint64 n, double &nearest)
{
    if constexpr (std::numeric_limits<long double>::digits < 64) {
        return false;
    } else {
        const long double quotient = static_cast<long double>(n) / 1e6L;
        const double d = double(quotient);
        // Both exact: what the quotient lies off d, and d's neighbour on
        // that side when the quotient lies halfway.
        const long double off = quotient - static_cast<long double>(d);
        if (off != 0) {
            const long double beyond = static_cast<long double>(d) + 2 * off;
            if (static_cast<long double>(double(beyond)) == beyond)
                return false;
        }
        nearest = d;
        return true;
    }
}

// The double nearest to millionths + fine x 10^-36 (0 <= fine < 10^30),
// millionths within 64 bits, from a quotient in 64 bits of significand:
// false when that lies too near the midpoint of two doubles to tell which
// the exact sum is nearer (then the digits tell).
bool nearestOfFine(qint64 millionths, Units fine, double &nearest)
{
    if constexpr (std::numeric_limits<long double>::digits < 64) {
        return false;
    } else {
        // Each step rounds once in 64 bits: the quotient lies within a few
        // of its last units of the sum, which the bound takes with room.
        const long double whole = static_cast<long double>(millionths) / 1e6L;
        const long double part = static_cast<long double>(fine) / 1e36L;
        const long double quotient = whole + part;
        const long double bound = (std::fabs(whole) + std::fabs(quotient) + 1e-6L) * 0x1p-60L;
        const double d = double(quotient);
        // The midpoints between d and its neighbours, exact in 64 bits: the
        // sum lies between them when the quotient lies further in than the
        // bound.
        const long double below = (static_cast<long double>(d) + std::nextafter(d, -std::numeric_limits<double>::infinity())) / 2;
        const long double above = (static_cast<long double>(d) + std::nextafter(d, std::numeric_limits<double>::infinity())) / 2;
        if (!(quotient - below > bound && above - quotient > bound))
            return false;
        nearest = d;
        return true;
    }
}

// A finite double as the shortest decimal that reads back as it:
// significand x 10^exponent, the significand of at most 17 digits.
struct Decimal {
    qint64 significand = 0;
    int exponent = 0;
};

Decimal shortestDecimal(double x)
{
    // "-d.ddde-XX": std::to_chars gives the shortest digits that round-trip.
    char text[64];
    const auto written = std::to_chars(text, text + sizeof text, x, std::chars_format::scientific);
    Decimal d;
    const char *at = text;
    const bool negative = *at == '-';
    if (negative)
        ++at;
    int digits = 0;
    for (; at < written.ptr && *at != 'e'; ++at) {
        if (*at != '.') {
            d.significand = d.significand * 10 + (*at - '0');
            ++digits;
        }
    }
    if (at < written.ptr && *at == 'e') {
        ++at;
        if (at < written.ptr && *at == '+')
            ++at;
        std::from_chars(at, written.ptr, d.exponent);
    }
    d.exponent -= digits - 1;
    if (negative)
        d.significand = -d.significand;
    return d;
}

void centsFunction(sqlite3_context *context, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        sqlite3_result_null(context);
    else
        sqlite3_result_int64(context, CentsOf(sqlite3_value_double(argv[0])));
}

void storedCentsFunction(sqlite3_context *context, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const double r = RoundCents(sqlite3_value_double(argv[0]));
    if (r == 0.0)
        sqlite3_result_null(context);
    else
        sqlite3_result_double(context, r);
}

// The sum of a group in the memory SQLite keeps for it, zeroed at first (an
// empty sum), aligned for no more than a double: copied in and out.
MoneySum groupSum(void *memory)
{
    MoneySum sum;
    if (memory)
        std::memcpy(static_cast<void *>(&sum), memory, sizeof sum);
    return sum;
}

void moneySumStep(sqlite3_context *context, int, sqlite3_value **argv)
{
    // As sum() takes a value: NULL left out, anything else as its number.
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return;
    void *memory = sqlite3_aggregate_context(context, sizeof(MoneySum));
    if (!memory) {
        sqlite3_result_error_nomem(context);
        return;
    }
    MoneySum sum = groupSum(memory);
    sum.add(sqlite3_value_double(argv[0]));
    std::memcpy(memory, static_cast<const void *>(&sum), sizeof sum);
}

void sumsSumStep(sqlite3_context *context, int, sqlite3_value **argv)
{
    const int type = sqlite3_value_type(argv[0]);
    if (type == SQLITE_NULL)
        return;
    void *memory = sqlite3_aggregate_context(context, sizeof(MoneySum));
    if (!memory) {
        sqlite3_result_error_nomem(context);
        return;
    }
    // An integer is whole millionths, as toValue gives one; bytes a sum when
    // they read as one; anything else a number as sum() takes it.
    MoneySum part;
    if (type == SQLITE_INTEGER)
        part = MoneySum::ofMillionths(sqlite3_value_int64(argv[0]));
    else if (type != SQLITE_BLOB
             || !MoneySum::fromBytes(static_cast<const char *>(sqlite3_value_blob(argv[0])), sqlite3_value_bytes(argv[0]), part))
        part = MoneySum(sqlite3_value_double(argv[0]));
    MoneySum sum = groupSum(memory);
    sum += part;
    std::memcpy(memory, static_cast<const void *>(&sum), sizeof sum);
}

void moneySumFinal(sqlite3_context *context)
{
    qint64 millionths = 0;
    char bytes[MoneySum::kBytes];
    switch (groupSum(sqlite3_aggregate_context(context, 0)).handOver(millionths, bytes)) {
    case MoneySum::Form::Empty:
        sqlite3_result_null(context);
        break;
    case MoneySum::Form::Millionths:
        sqlite3_result_int64(context, millionths);
        break;
    case MoneySum::Form::Bytes:
        sqlite3_result_blob(context, bytes, int(sizeof bytes), SQLITE_TRANSIENT);
        break;
    }
}

// The double nearest to millionths + fine x 10^-36 (0 <= fine < 10^30),
// through its digits.
double nearestOfDigits(Units millionths, Units fine)
{
    // A negative sum's whole part is below it and its fraction above.
    Units whole = millionths / kMillion;
    Units below = millionths % kMillion;
    if (below < 0) {
        below += kMillion;
        --whole;
    }
    Units fraction = below * kMillionth + fine;
    const bool negative = whole < 0;
    if (negative)
        whole = -whole;
    if (negative && fraction != 0) {
        --whole;
        fraction = kOne - fraction;
    }
    char digits[96];
    char *at = digits + sizeof digits;
    for (int n = 0; n < kDecimals; ++n) {
        *--at = char('0' + int(fraction % 10));
        fraction /= 10;
    }
    *--at = '.';
    do {
        *--at = char('0' + int(whole % 10));
        whole /= 10;
    } while (whole > 0);
    if (negative)
        *--at = '-';
    double v = 0;
    std::from_chars(at, digits + sizeof digits, v);
    return v;
}

} // namespace

MoneySum MoneySum::product(double a, double b)
{
    MoneySum p;
    p.m_any = true;
    const double approximate = a * b;
    if (!std::isfinite(a) || !std::isfinite(b) || !std::isfinite(approximate) || std::fabs(approximate) >= kBeyond) {
        p.m_beyond = approximate;
        return p;
    }
    if (a == 0 || b == 0)
        return p;
    // A quantity times a price, both of at most six decimals: millionths of
    // millionths.
    if (qint64 x = 0, y = 0; millionthsOf(a, x) && millionthsOf(b, y)) {
        qint64 product = 0;
        if (!__builtin_mul_overflow(x, y, &product)) {
            qint64 millionths = product / 1000000;
            qint64 below = product % 1000000;
            if (below < 0) {
                below += 1000000;
                --millionths;
            }
            p.m_millionths = millionths;
            p.m_fine = Units(below) * kPowers[kDecimals - 2 * kMillionthPlaces];
        } else {
            p.addDecimal(Units(x) * y, -2 * kMillionthPlaces);
        }
        return p;
    }
    // Two significands of 17 digits multiply within an __int128.
    const Decimal x = shortestDecimal(a);
    const Decimal y = shortestDecimal(b);
    p.addDecimal(Units(x.significand) * y.significand, x.exponent + y.exponent);
    return p;
}

void MoneySum::add(double amount)
{
    m_any = true;
    if (!std::isfinite(amount) || std::fabs(amount) >= kBeyond) {
        m_beyond += amount;
        return;
    }
    if (qint64 millionths = 0; millionthsOf(amount, millionths)) {
        m_millionths += millionths;
        return;
    }
    if (amount == std::trunc(amount)) {
        m_millionths += Units(qint64(amount)) * kMillion;
        return;
    }
    // Whole cents without writing out the digits: below kCentsExact no other
    // decimal of two places reads as the same double, so it is the shortest
    // one.
    if (std::fabs(amount) < kCentsExact) {
        const qint64 cents = std::llround(amount * 100);
        if (double(cents) / 100 == amount) {
            m_millionths += Units(cents) * kPowers[kMillionthPlaces - 2];
            return;
        }
    }
    const Decimal d = shortestDecimal(amount);
    addDecimal(d.significand, d.exponent);
}

void MoneySum::addDecimal(Units significand, int exponent)
{
    // The value is under 10^18, so a significand of whole millionths times
    // its power fits.
    if (exponent >= -kMillionthPlaces) {
        m_millionths += significand * kPowers[size_t(exponent + kMillionthPlaces)];
        return;
    }
    const int places = -exponent;
    if (places <= kDecimals) {
        const Units scale = kPowers[size_t(places - kMillionthPlaces)];
        m_millionths += significand / scale;
        m_fine += significand % scale * kPowers[size_t(kDecimals - places)];
    } else if (const int below = places - kDecimals; below < int(kPowers.size())) {
        // Rounded at the last decimal kept, a half up.
        const Units scale = kPowers[size_t(below)];
        Units kept = significand / scale;
        Units rest = significand % scale;
        if (rest < 0) {
            rest += scale;
            --kept;
        }
        m_fine += rest >= scale - rest ? kept + 1 : kept;
    }
    carry();
}

void MoneySum::carry()
{
    if (m_fine >= 0 && m_fine < kMillionth)
        return;
    m_millionths += m_fine / kMillionth;
    m_fine %= kMillionth;
    if (m_fine < 0) {
        m_fine += kMillionth;
        --m_millionths;
    }
}

MoneySum &MoneySum::operator+=(const MoneySum &other)
{
    m_millionths += other.m_millionths;
    m_fine += other.m_fine;
    if (m_fine >= kMillionth) {
        m_fine -= kMillionth;
        ++m_millionths;
    }
    m_beyond += other.m_beyond;
    m_any = m_any || other.m_any;
    return *this;
}

MoneySum &MoneySum::operator-=(const MoneySum &other) { return *this += -other; }

MoneySum MoneySum::operator-() const
{
    MoneySum negated = *this;
    negated.m_millionths = -m_millionths;
    negated.m_fine = -m_fine;
    negated.carry();
    negated.m_beyond = -m_beyond;
    return negated;
}

double MoneySum::rounded() const { return RoundCents(value()); }

qint64 MoneySum::cents() const { return CentsOf(value()); }

QString MoneySum::text(int decimals) const
{
    decimals = std::clamp(decimals, 0, kMillionthPlaces);
    const double v = value();
    if (m_beyond != 0 || std::fabs(v) * double(kPowers[size_t(decimals)]) < kRoundsExact)
        return AmountText(v, decimals);
    // Whole units of the last place, half up: what lies below them (of a
    // millionth and its fine part) against half of one.
    const Units scale = kPowers[size_t(kMillionthPlaces - decimals)];
    Units units = m_millionths / scale;
    Units below = m_millionths % scale;
    if (below < 0) {
        below += scale;
        --units;
    }
    if (2 * (below * kMillionth + m_fine) >= scale * kMillionth)
        ++units;
    const bool negative = units < 0;
    if (negative)
        units = -units;
    char digits[64];
    char *at = digits + sizeof digits;
    for (int n = 0; n < decimals; ++n) {
        *--at = char('0' + int(units % 10));
        units /= 10;
    }
    if (decimals > 0)
        *--at = ',';
    do {
        *--at = char('0' + int(units % 10));
        units /= 10;
    } while (units > 0);
    if (negative)
        *--at = '-';
    return QString::fromLatin1(at, digits + sizeof digits - at);
}

double MoneySum::value() const
{
    double v = 0;
    if (m_fine == 0 && m_millionths > -kExactWhole && m_millionths < kExactWhole)
        // Both exact: the quotient is the double nearest to the sum.
        v = double(qint64(m_millionths)) / 1e6;
    else if (m_millionths < std::numeric_limits<qint64>::min() || m_millionths > std::numeric_limits<qint64>::max()
             || !(m_fine == 0 ? nearestOfMillionths(qint64(m_millionths), v) : nearestOfFine(qint64(m_millionths), m_fine, v)))
        v = nearestOfDigits(m_millionths, m_fine);
    return m_beyond == 0 ? v : v + m_beyond;
}

static_assert(MoneySum::kBytes == sizeof(Units) * 2 + sizeof(double));

MoneySum::Form MoneySum::handOver(qint64 &millionths, char (&bytes)[kBytes]) const
{
    if (!m_any)
        return Form::Empty;
    if (m_beyond == 0 && m_fine == 0 && m_millionths >= std::numeric_limits<qint64>::min()
        && m_millionths <= std::numeric_limits<qint64>::max()) {
        millionths = qint64(m_millionths);
        return Form::Millionths;
    }
    std::memcpy(bytes, &m_millionths, sizeof m_millionths);
    std::memcpy(bytes + sizeof m_millionths, &m_fine, sizeof m_fine);
    std::memcpy(bytes + sizeof m_millionths + sizeof m_fine, &m_beyond, sizeof m_beyond);
    return Form::Bytes;
}

QVariant MoneySum::toValue() const
{
    qint64 millionths = 0;
    char bytes[kBytes];
    switch (handOver(millionths, bytes)) {
    case Form::Empty:
        return QVariant();
    case Form::Millionths:
        return QVariant(qlonglong(millionths));
    case Form::Bytes:
        break;
    }
    return QVariant(QByteArray(bytes, kBytes));
}

MoneySum MoneySum::ofMillionths(qint64 millionths)
{
    MoneySum sum;
    sum.m_millionths = millionths;
    sum.m_any = true;
    return sum;
}

bool MoneySum::fromBytes(const char *data, qsizetype size, MoneySum &sum)
{
    sum = MoneySum();
    if (size != kBytes)
        return false;
    std::memcpy(&sum.m_millionths, data, sizeof sum.m_millionths);
    std::memcpy(&sum.m_fine, data + sizeof sum.m_millionths, sizeof sum.m_fine);
    std::memcpy(&sum.m_beyond, data + sizeof sum.m_millionths + sizeof sum.m_fine, sizeof sum.m_beyond);
    if (sum.m_fine < 0 || sum.m_fine >= kMillionth) {
        sum = MoneySum();
        return false;
    }
    sum.m_any = true;
    return true;
}

bool MoneySum::fromValue(const QVariant &value, MoneySum &sum)
{
    sum = MoneySum();
    if (value.isNull())
        return true;
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
        sum = ofMillionths(value.toLongLong());
        return true;
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        return fromBytes(bytes.constData(), bytes.size(), sum);
    }
    default:
        return false;
    }
}

namespace sql {

bool registerCentFunctions(const QSqlDatabase &db, QString *error)
{
    return registerFunctions(
        db,
        {{.name = "lodrek_cents", .probe = "select lodrek_cents(0)", .arguments = 1, .call = centsFunction},
         {.name = "lodrek_stored_cents", .probe = "select lodrek_stored_cents(0)", .arguments = 1, .call = storedCentsFunction},
         {.name = "lodrek_money_sum",
          .probe = "select lodrek_money_sum(0)",
          .arguments = 1,
          .step = moneySumStep,
          .final = moneySumFinal},
         {.name = "lodrek_sums_sum",
          .probe = "select lodrek_sums_sum(0)",
          .arguments = 1,
          .step = sumsSumStep,
          .final = moneySumFinal}},
        error);
}

Expr cents(const Expr &amount)
{
    return Expr::fromParts(QStringLiteral("lodrek_cents(") + amount.text() + QStringLiteral(")"), amount.values());
}

Expr moneySum(const Expr &amount)
{
    return Expr::fromParts(QStringLiteral("lodrek_money_sum(") + amount.text() + QStringLiteral(")"), amount.values());
}

Expr storedAmount(const Expr &amount)
{
    // Bytes as SQLite takes them for a number: their text's leading number;
    // an integer as the double lodrek_money_sum reads it.
    QVariantList values = amount.values();
    values += amount.values();
    values += amount.values();
    return Expr::fromParts(QStringLiteral("(case when typeof(") + amount.text()
                               + QStringLiteral(") in ('blob', 'integer') then cast(") + amount.text()
                               + QStringLiteral(" as real) else ") + amount.text() + QStringLiteral(" end)"),
                           values);
}

Expr sumsSum(const Expr &amount)
{
    return Expr::fromParts(QStringLiteral("lodrek_sums_sum(") + amount.text() + QStringLiteral(")"), amount.values());
}

Expr storedCents(const Expr &amount)
{
    return Expr::fromParts(QStringLiteral("lodrek_stored_cents(") + amount.text() + QStringLiteral(")"), amount.values());
}

} // namespace sql
