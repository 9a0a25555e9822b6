#include "data/centsums.h"

#include "data/sqlfunctions.h"
#include "data/values.h"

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
// Below this the doubles next to one lie far less than a cent from it.
constexpr double kCentsExact = 1e13;
// Below this the double of an integer is exact.
constexpr Units kExactWhole = Units(1) << 53;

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

void moneySumFinal(sqlite3_context *context)
{
    const QVariant v = groupSum(sqlite3_aggregate_context(context, 0)).toValue();
    if (v.isNull())
        sqlite3_result_null(context);
    else if (v.typeId() == QMetaType::LongLong)
        sqlite3_result_int64(context, v.toLongLong());
    else {
        const QByteArray bytes = v.toByteArray();
        sqlite3_result_blob(context, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
    }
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
    if (amount == std::trunc(amount)) {
        m_whole += qint64(amount);
        return;
    }
    // Whole cents, the most common amount, without writing out the digits:
    // below kCentsExact no other decimal of two places reads as the same
    // double, so it is the shortest one.
    if (std::fabs(amount) < kCentsExact) {
        const qint64 cents = std::llround(amount * 100);
        if (double(cents) / 100 == amount) {
            m_whole += cents / 100;
            m_fraction += Units(cents % 100) * kPowers[kDecimals - 2];
            carry();
            return;
        }
    }
    const Decimal d = shortestDecimal(amount);
    addDecimal(d.significand, d.exponent);
}

void MoneySum::addDecimal(Units significand, int exponent)
{
    // The value is under 10^18, so a whole significand times its power fits.
    if (exponent >= 0) {
        m_whole += significand * kPowers[size_t(exponent)];
        return;
    }
    const int places = -exponent;
    if (places <= kDecimals) {
        const Units scale = kPowers[size_t(places)];
        m_whole += significand / scale;
        m_fraction += significand % scale * kPowers[size_t(kDecimals - places)];
    } else if (const int below = places - kDecimals; below < int(kPowers.size())) {
        // Rounded at the last decimal kept, a half up.
        const Units scale = kPowers[size_t(below)];
        Units kept = significand / scale;
        Units rest = significand % scale;
        if (rest < 0) {
            rest += scale;
            --kept;
        }
        m_fraction += rest >= scale - rest ? kept + 1 : kept;
    }
    carry();
}

void MoneySum::carry()
{
    if (m_fraction >= 0 && m_fraction < kOne)
        return;
    m_whole += m_fraction / kOne;
    m_fraction %= kOne;
    if (m_fraction < 0) {
        m_fraction += kOne;
        --m_whole;
    }
}

MoneySum &MoneySum::operator+=(const MoneySum &other)
{
    m_whole += other.m_whole;
    m_fraction += other.m_fraction;
    carry();
    m_beyond += other.m_beyond;
    m_any = m_any || other.m_any;
    return *this;
}

MoneySum &MoneySum::operator-=(const MoneySum &other) { return *this += -other; }

MoneySum MoneySum::operator-() const
{
    MoneySum negated = *this;
    negated.m_whole = -m_whole;
    negated.m_fraction = -m_fraction;
    negated.carry();
    negated.m_beyond = -m_beyond;
    return negated;
}

double MoneySum::rounded() const { return RoundCents(value()); }

qint64 MoneySum::cents() const { return CentsOf(value()); }

double MoneySum::value() const
{
    double v = 0;
    if (m_fraction == 0 && m_whole > -kExactWhole && m_whole < kExactWhole) {
        v = double(qint64(m_whole));
    } else {
        // The digits of the sum, read back as the double nearest to them. A
        // negative sum's whole part is below it and its fraction above.
        const bool negative = m_whole < 0;
        Units whole = negative ? -m_whole : m_whole;
        Units fraction = m_fraction;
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
        std::from_chars(at, digits + sizeof digits, v);
    }
    return m_beyond == 0 ? v : v + m_beyond;
}

QVariant MoneySum::toValue() const
{
    if (!m_any)
        return QVariant();
    if (m_beyond == 0 && m_fraction == 0 && m_whole >= std::numeric_limits<qint64>::min()
        && m_whole <= std::numeric_limits<qint64>::max())
        return QVariant(qlonglong(m_whole));
    QByteArray bytes(sizeof m_whole + sizeof m_fraction + sizeof m_beyond, Qt::Uninitialized);
    std::memcpy(bytes.data(), &m_whole, sizeof m_whole);
    std::memcpy(bytes.data() + sizeof m_whole, &m_fraction, sizeof m_fraction);
    std::memcpy(bytes.data() + sizeof m_whole + sizeof m_fraction, &m_beyond, sizeof m_beyond);
    return QVariant(bytes);
}

bool MoneySum::fromValue(const QVariant &value, MoneySum &sum)
{
    sum = MoneySum();
    if (value.isNull())
        return true;
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
        sum.m_whole = value.toLongLong();
        sum.m_any = true;
        return true;
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        if (bytes.size() != qsizetype(sizeof sum.m_whole + sizeof sum.m_fraction + sizeof sum.m_beyond))
            return false;
        std::memcpy(&sum.m_whole, bytes.constData(), sizeof sum.m_whole);
        std::memcpy(&sum.m_fraction, bytes.constData() + sizeof sum.m_whole, sizeof sum.m_fraction);
        std::memcpy(&sum.m_beyond, bytes.constData() + sizeof sum.m_whole + sizeof sum.m_fraction, sizeof sum.m_beyond);
        if (sum.m_fraction < 0 || sum.m_fraction >= kOne) {
            sum = MoneySum();
            return false;
        }
        sum.m_any = true;
        return true;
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

Expr storedCents(const Expr &amount)
{
    return Expr::fromParts(QStringLiteral("lodrek_stored_cents(") + amount.text() + QStringLiteral(")"), amount.values());
}

} // namespace sql
