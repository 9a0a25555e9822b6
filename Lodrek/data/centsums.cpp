#include "data/centsums.h"

#include "data/sqlfunctions.h"
#include "data/values.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <sqlite3.h>

namespace {

constexpr qint64 kMillionths = 1000000;
// Amounts from here on are no money: added beside the millionths, which
// then never come near the end of their range.
constexpr double kBeyond = 1e18;
// Below this many millionths the double of the integer is exact, and its
// quotient by a million the double nearest to the sum.
constexpr qint64 kExactUnits = qint64(1) << 53;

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

void MoneySum::add(double amount)
{
    m_any = true;
    if (!std::isfinite(amount) || std::fabs(amount) >= kBeyond) {
        m_beyond += amount;
        return;
    }
    // The whole part and the fraction are each exact; only the fraction's
    // millionths are rounded.
    const double whole = std::trunc(amount);
    m_units += Units(qint64(whole)) * kMillionths + std::llround((amount - whole) * double(kMillionths));
}

MoneySum &MoneySum::operator+=(const MoneySum &other)
{
    m_units += other.m_units;
    m_beyond += other.m_beyond;
    m_any = m_any || other.m_any;
    return *this;
}

MoneySum &MoneySum::operator-=(const MoneySum &other) { return *this += -other; }

MoneySum MoneySum::operator-() const
{
    MoneySum negated = *this;
    negated.m_units = -m_units;
    negated.m_beyond = -m_beyond;
    return negated;
}

double MoneySum::rounded() const { return RoundCents(value()); }

double MoneySum::value() const
{
    double v = 0;
    if (m_units > -kExactUnits && m_units < kExactUnits) {
        v = double(qint64(m_units)) / double(kMillionths);
    } else {
        // The digits of the sum, read back as the double nearest to them.
        char digits[64];
        char *at = digits + sizeof digits;
        Units rest = m_units < 0 ? -m_units : m_units;
        for (int n = 0; n < 7 || rest > 0; ++n) {
            if (n == 6)
                *--at = '.';
            *--at = char('0' + int(rest % 10));
            rest /= 10;
        }
        if (m_units < 0)
            *--at = '-';
        std::from_chars(at, digits + sizeof digits, v);
    }
    return m_beyond == 0 ? v : v + m_beyond;
}

QVariant MoneySum::toValue() const
{
    if (!m_any)
        return QVariant();
    if (m_beyond == 0 && m_units >= std::numeric_limits<qint64>::min() && m_units <= std::numeric_limits<qint64>::max())
        return QVariant(qlonglong(m_units));
    QByteArray bytes(sizeof m_units + sizeof m_beyond, Qt::Uninitialized);
    std::memcpy(bytes.data(), &m_units, sizeof m_units);
    std::memcpy(bytes.data() + sizeof m_units, &m_beyond, sizeof m_beyond);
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
        sum.m_units = value.toLongLong();
        sum.m_any = true;
        return true;
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        if (bytes.size() != qsizetype(sizeof sum.m_units + sizeof sum.m_beyond))
            return false;
        std::memcpy(&sum.m_units, bytes.constData(), sizeof sum.m_units);
        std::memcpy(&sum.m_beyond, bytes.constData() + sizeof sum.m_units, sizeof sum.m_beyond);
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
