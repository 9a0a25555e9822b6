#pragma once

#include "data/sql.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

// The exact sum of money amounts, whatever their order and the parts it is
// taken in. Each amount is read as the decimal its double stands for (its
// shortest decimal that reads back as the same double: 0.1 is 0.1, and
// 82140099606.506 is that, not the double's own ...606.50599670...), and the
// decimals are added exactly: whole millionths and, below them, decimals to
// the 36th, as integers. Only the sum is rounded, once, to cents: the double
// nearest to it by RoundCents, as one amount of that value is. An amount
// beyond a million million millions (no money, a damaged file) is added as a
// double beside them; a digit below the 36th decimal (an amount under
// 10^-19, no money either) is rounded there.
//
// Amounts of at most six decimals (all the program writes) are whole
// millionths: read, added and turned back into a double without their
// digits written out.
//
// Its bytes are all of it, zeroed an empty sum: the database's aggregate
// keeps one in the memory it zeroes for a group.
class MoneySum {
public:
    MoneySum() = default;
    // The sum of one amount.
    explicit MoneySum(double amount) { add(amount); }
    // The exact product of two amounts' decimals (a quantity times a price):
    // 3.3333 x 0.0015 is 0.00499995, whatever the doubles' product is.
    static MoneySum product(double a, double b);
    void add(double amount);
    MoneySum &operator+=(const MoneySum &other);
    // Taking a sum off is adding it negated: a figure made of others (a
    // balance, what is left to pay) is exact as they are.
    MoneySum &operator-=(const MoneySum &other);
    MoneySum operator-() const;
    friend MoneySum operator+(MoneySum a, const MoneySum &b) { return a += b; }
    friend MoneySum operator-(MoneySum a, const MoneySum &b) { return a -= b; }
    // No amount was added: the database's sum would be NULL.
    bool isEmpty() const { return !m_any; }
    // Amounts beyond the decimals' range took part: their part, a double,
    // depends on the order the sum was taken in.
    bool hasBeyond() const { return m_beyond != 0; }
    // The double nearest to the sum (0 when empty).
    double value() const;
    // The sum as a figure is printed: rounded to cents once, by RoundCents,
    // from the double nearest to it.
    double rounded() const;
    // rounded() in whole cents.
    qint64 cents() const;
    // The sum rounded to `decimals` places (0 to 6) and written as
    // AmountText writes a number ("1234,5000"), from the decimals
    // themselves: a sum a double holds to that many places (money, a
    // quantity under some hundred thousand millions) as AmountText of
    // value(); a larger one half up toward plus infinity, as RoundTo rounds.
    QString text(int decimals) const;
    bool operator==(const MoneySum &) const = default;

    // The sum as lodrek_money_sum gives it: NULL when empty, else its whole
    // millionths as an integer when it is one (every sum of amounts of six
    // places at most, up to some nine million millions), or bytes.
    QVariant toValue() const;
    // A value lodrek_money_sum gave; false when it is none of its values.
    static bool fromValue(const QVariant &value, MoneySum &sum);

    // The same without a QVariant, as the database hands it on: an integer
    // costs no copy of bytes either way, and a sum no integer holds is these
    // many bytes.
    static constexpr int kBytes = 40;
    enum class Form { Empty, Millionths, Bytes };
    Form handOver(qint64 &millionths, char (&bytes)[kBytes]) const;
    static MoneySum ofMillionths(qint64 millionths);
    // false when the bytes are no sum.
    static bool fromBytes(const char *data, qsizetype size, MoneySum &sum);

private:
    __extension__ typedef __int128 Units;
    void addDecimal(Units significand, int exponent);
    void carry();
    Units m_millionths = 0;
    Units m_fine = 0; // in 10^-36, from 0 up to a millionth
    double m_beyond = 0;
    bool m_any = false;
};

// Money summed by the database as the program rounds it. A sum of REAL
// amounts carries float noise that grows with the amounts and the rows; a
// sum of whole cents is exact.
namespace sql {

// Makes two functions known to db's SQLite connection (once; later calls find
// them there):
//   lodrek_cents(x)         the amount in whole cents by CentsOf's rule, an
//                           integer; NULL stays NULL.
//   lodrek_stored_cents(x)  the amount rounded to cents as an entry row
//                           stores it: NULL when that is 0.
//   lodrek_money_sum(x)     an aggregate: the exact sum of the amounts x of a
//                           group (MoneySum::toValue), each taken as SQL's
//                           sum() takes it; NULL when every x is NULL.
//   lodrek_sums_sum(x)      an aggregate as lodrek_money_sum, of amounts and
//                           of sums it gave (MoneySum::toValue: an integer
//                           is a sum's millionths), each such sum whole.
// False, with *error, when db is no SQLite connection.
bool registerCentFunctions(const QSqlDatabase &db, QString *error = nullptr);

// lodrek_cents(amount): sum(cents(x)) is the exact sum of x in cents.
Expr cents(const Expr &amount);
// lodrek_stored_cents(amount).
Expr storedCents(const Expr &amount);
// lodrek_money_sum(amount): read the sums with MoneySum::fromValue and add
// them as MoneySums, so that sums of parts add up to the sum of the whole.
Expr moneySum(const Expr &amount);
// lodrek_sums_sum(amount): sums carried on whole through a table of the
// program's own.
Expr sumsSum(const Expr &amount);
// A stored amount column as it is carried into such a table: its value as
// lodrek_money_sum takes it, a double, bytes too (the number their text
// begins with), never read as a sum lodrek_sums_sum gave, which bytes
// another tool wrote there, or an integer (a sum's millionths), may look
// like.
Expr storedAmount(const Expr &amount);

} // namespace sql
