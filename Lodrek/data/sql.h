#pragma once

#include "data/sqlid.h"

#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <initializer_list>
#include <memory>
#include <type_traits>

// A small statement builder over the column identifiers. Every value goes to
// the database as a bound parameter: no data text ever becomes SQL text.
//
//   sql::Query q(db);
//   q.exec(sql::Select({col::ID, col::NAME}).from(col::CLIENT)
//              .where(col::CLIENTID == code && col::NAME != QVariant())
//              .orderBy({col::NAME}));
//   if (!q.forEachRow([&] { use(q.value(col::ID), q.value(col::NAME)); }))
//       return fail(q.error()); // none of the rows may be used
//
//   q.exec(sql::Update(col::ITEMS).set(col::AMOUNT, sql::Expr(col::AMOUNT) + 5)
//              .where(col::ITEMID == code));
//
// Values as bound: a Null QVariant and an empty text are written as NULL; a
// QDate (or the date of a QDateTime) is written as its stored date text
// "yyyy-mm-dd". Comparing with a Null value or an empty text gives "is NULL"
// (== ) and "is not NULL" (!=).
//
// Note: `col::A == col::B` with two bare identifiers compares the identifiers
// themselves (a bool); write `sql::Expr(col::A) == col::B` for a condition.
namespace sql {

// A piece of SQL with the values it binds, in order.
class Expr {
public:
    Expr() = default;
    Expr(const SqlId &column);                         // NOLINT: identifiers read as columns
    Expr(const SqlId &table, const SqlId &column);     // TABLE.COLUMN
    Expr(const char *tableAlias, const SqlId &column); // alias.COLUMN (alias a literal of the code)

    static Expr value(const QVariant &v); // one bound parameter
    static Expr null();                   // NULL
    static Expr all();                    // *
    static Expr emptyText();              // '': a bound empty text goes as NULL

    // Column alias for a select list: sum(DSUM) as DSUM; read back by that identifier.
    Expr as(const SqlId &alias) const;
    Expr as(const char *alias) const;

    bool isEmpty() const { return m_text.isEmpty(); }
    const QString &text() const { return m_text; }
    const QVariantList &values() const { return m_values; }

    // For the builder's own composition; the text must come from code, never from data.
    static Expr fromParts(QString text, QVariantList values);

private:
    QString m_text;
    QVariantList m_values;
};

// Conditions: comparisons of an expression with another or with a value.
Expr operator==(const Expr &a, const Expr &b);
Expr operator!=(const Expr &a, const Expr &b);
Expr operator<(const Expr &a, const Expr &b);
Expr operator<=(const Expr &a, const Expr &b);
Expr operator>(const Expr &a, const Expr &b);
Expr operator>=(const Expr &a, const Expr &b);
Expr operator==(const Expr &a, const QVariant &v);
Expr operator!=(const Expr &a, const QVariant &v);
Expr operator<(const Expr &a, const QVariant &v);
Expr operator<=(const Expr &a, const QVariant &v);
Expr operator>(const Expr &a, const QVariant &v);
Expr operator>=(const Expr &a, const QVariant &v);
// An empty operand of && and || is left out: `Expr cond; cond = cond && x;` builds up a filter.
Expr operator&&(const Expr &a, const Expr &b);
Expr operator||(const Expr &a, const Expr &b);
Expr operator!(const Expr &a);
// Arithmetic.
Expr operator+(const Expr &a, const Expr &b);
Expr operator-(const Expr &a, const Expr &b);
Expr operator*(const Expr &a, const Expr &b);
Expr operator/(const Expr &a, const Expr &b);
Expr operator+(const Expr &a, const QVariant &v);
Expr operator-(const Expr &a, const QVariant &v);
Expr operator*(const Expr &a, const QVariant &v);
Expr operator/(const Expr &a, const QVariant &v);
Expr operator-(const Expr &a);

Expr isNull(const Expr &e);
Expr notNull(const Expr &e);
// The same value, which no index serves (SQLite's unary plus): a condition
// on it leaves the choice of index to the other terms.
Expr unindexed(const Expr &e);
Expr like(const Expr &e, const QVariant &pattern);     // pattern bound; "%" and "_" as in SQL
Expr startsWith(const Expr &e, const QString &prefix); // codes below a prefix code; exact and case-sensitive
Expr between(const Expr &e, const QVariant &low, const QVariant &high);
Expr in(const Expr &e, const QVariantList &values); // an empty list gives a false condition
class Select;
Expr in(const Expr &e, const Select &subquery);
Expr exists(const Select &subquery);
Expr subquery(const Select &select); // (select ...) as a value

// Functions.
Expr sum(const Expr &e);
Expr count(const Expr &e);
Expr countAll(); // count(*)
Expr countDistinct(const Expr &e);
Expr max(const Expr &e);
Expr min(const Expr &e);
Expr avg(const Expr &e);
Expr coalesce(const Expr &e, const QVariant &otherwise); // ifnull(e, value)
Expr coalesce(const Expr &e, const Expr &otherwise);
Expr abs(const Expr &e);
Expr upper(const Expr &e);
Expr lower(const Expr &e);
Expr substr(const Expr &e, int start, int length); // start counts from 1
Expr length(const Expr &e);
Expr typeOf(const Expr &e); // the value's kind: "null", "integer", "real", "text" or "blob"
Expr caseWhen(const Expr &cond, const Expr &then, const Expr &otherwise);
Expr desc(const Expr &e); // in orderBy: descending

// The built statement: text and bound values. Select, Insert, Update and Delete
// convert to it.
struct Statement {
    QString text;
    QVariantList values;
};

class Select {
public:
    Select(std::initializer_list<Expr> columns);
    explicit Select(const QList<Expr> &columns);

    Select &distinct();
    Select &from(const SqlId &table);
    Select &from(const SqlId &table, const char *alias);
    // The table's own rows, read past every index ("not indexed"): an index
    // out of step with its table misses rows the table holds.
    Select &fromUnindexed(const SqlId &table);
    Select &innerJoin(const SqlId &table, const Expr &on);
    Select &innerJoin(const SqlId &table, const char *alias, const Expr &on);
    Select &leftJoin(const SqlId &table, const Expr &on);
    Select &leftJoin(const SqlId &table, const char *alias, const Expr &on);
    Select &where(const Expr &cond); // an empty condition adds nothing
    Select &groupBy(std::initializer_list<Expr> columns);
    Select &groupBy(const QList<Expr> &columns);
    Select &having(const Expr &cond);
    Select &orderBy(std::initializer_list<Expr> columns);
    Select &orderBy(const QList<Expr> &columns);
    Select &limit(int rows);
    Select &offset(int rows); // after limit: the rows skipped first

    Statement statement() const;
    operator Statement() const { return statement(); } // NOLINT

private:
    Select &join(const char *kind, const QString &table, const Expr &on);

    bool m_distinct = false;
    QList<Expr> m_columns;
    QString m_from;
    QList<Expr> m_joins;
    Expr m_where;
    QList<Expr> m_group;
    Expr m_having;
    QList<Expr> m_order;
    int m_limit = -1;
    int m_offset = -1;
};

class Insert {
public:
    explicit Insert(const SqlId &table);
    Insert &set(const SqlId &column, const QVariant &v);
    Insert &set(const SqlId &column, const Expr &e);
    Statement statement() const;
    operator Statement() const { return statement(); } // NOLINT

private:
    QString m_table;
    QList<QString> m_columns;
    QList<Expr> m_values;
};

class Update {
public:
    explicit Update(const SqlId &table);
    Update &set(const SqlId &column, const QVariant &v);
    Update &set(const SqlId &column, const Expr &e);
    Update &where(const Expr &cond);
    Statement statement() const;
    operator Statement() const { return statement(); } // NOLINT

private:
    QString m_table;
    QList<QString> m_columns;
    QList<Expr> m_values;
    Expr m_where;
};

class Delete {
public:
    explicit Delete(const SqlId &table);
    Delete &where(const Expr &cond);
    Statement statement() const;
    operator Statement() const { return statement(); } // NOLINT

private:
    QString m_table;
    Expr m_where;
};

// The value as it is bound: Null and empty text to NULL, dates to date text.
QVariant boundValue(const QVariant &v);

// What reading the first row of a statement gave: a failure (the statement
// or the row could not be read; the query's error() says why), no row, or the
// row, whose values the query then gives (the first of them also here). It
// does not convert to bool on purpose: "no row" and "failed" are two answers
// and every caller picks what each one means.
class [[nodiscard]] FirstRow {
public:
    enum State { Failed, NoRow, Row };

    explicit FirstRow(State state, QVariant value = {}) : m_state(state), m_value(std::move(value)) {}

    bool failed() const { return m_state == Failed; }
    bool hasRow() const { return m_state == Row; }
    // The row's first value; null without a row.
    const QVariant &value() const { return m_value; }

private:
    State m_state;
    QVariant m_value;
};

// Runs statements on one connection and reads their rows. Every failure is
// kept as the database's error text (error()) and also recorded as the
// program's last database error (data/dberror.h) and, inside a transaction,
// as a failure that stops it from committing (data/transaction.h). Never throws.
//
// Rows are read whole or not at all: forEachRow visits every row or reports
// that it could not, and firstRow tells a missing row from a failed read.
class Query {
public:
    explicit Query(const QSqlDatabase &db);

    bool exec(const Statement &statement);
    // Literal SQL: for the scratch tables of in-memory databases only.
    bool exec(const QString &sqlText, const QVariantList &values = {});

    // Calls row() for every row of the statement run last, in order; row
    // reads the values through value(). row returns void, or bool where false
    // stops the loop and fails it. True when every row was read and visited.
    // False when the statement had failed, when a row could not be read
    // (error() says why; the rows visited before it are only a part and must
    // not be used) or when row returned false.
    template <typename F>
    [[nodiscard]] bool forEachRow(F &&row)
    {
        return visitRows(const_cast<void *>(static_cast<const void *>(std::addressof(row))), [](void *f) -> bool {
            auto &call = *static_cast<std::remove_reference_t<F> *>(f);
            if constexpr (std::is_void_v<decltype(call())>) {
                call();
                return true;
            } else {
                return bool(call());
            }
        });
    }
    // Runs select, then forEachRow.
    template <typename F>
    [[nodiscard]] bool forEachRow(const Statement &select, F &&row)
    {
        return exec(select) && forEachRow(std::forward<F>(row));
    }

    // The first row of the statement run last (of select when given): its
    // values then come from value(). The other rows are left unread.
    FirstRow firstRow();
    FirstRow firstRow(const Statement &select);
    // The first value of the first row of select: firstRow for a select of
    // one value (a NULL value gives a null QVariant).
    FirstRow scalar(const Statement &select) { return firstRow(select); }

    // The next row: false at the end and when a row fails to read (then
    // error() is set). The program reads through forEachRow and firstRow
    // (a test holds it to that); stepping by hand is left to tests.
    bool next();
    QVariant value(const SqlId &column) const; // by column name or alias
    QVariant value(int index) const;
    QVariant value(const QString &name) const;

    QString error() const { return m_error; }
    // The statement run last failed because another connection held the
    // database past the busy time (SQLite's BUSY or LOCKED).
    bool lockedByAnother() const { return m_lockedByAnother; }
    qint64 lastInsertId() const;
    int rowsAffected() const;

private:
    bool run(const QString &text, const QVariantList &values);
    bool readable(); // the statement run last succeeded and has rows to read
    bool visitRows(void *row, bool (*visit)(void *));

    void failed(const QSqlError &error);

    QSqlDatabase m_db;
    QSqlQuery m_query;
    QString m_preparedText; // text of the statement m_query holds prepared
    QString m_error;
    bool m_lockedByAnother = false;
};

// A private in-memory SQLite database (":memory:") on its own connection,
// closed and removed with the object; for the scratch tables of a report.
class ScratchDatabase {
public:
    ScratchDatabase();
    ~ScratchDatabase();
    ScratchDatabase(const ScratchDatabase &) = delete;
    ScratchDatabase &operator=(const ScratchDatabase &) = delete;

    bool isOpen() const { return m_db.isOpen(); }
    QSqlDatabase db() const { return m_db; }
    // Runs literal statements in order; false at the first failure.
    bool execAll(const QStringList &statements, QString *error = nullptr);

private:
    QString m_name;
    QSqlDatabase m_db;
};

} // namespace sql

// Comparisons with a bare identifier on the left are found here (the
// identifier's own namespace), so `col::ID == 5` builds a condition. (No
// (SqlId, Expr) equality here: sql::operator== already serves it, and a
// second one would be picked as a reversed candidate.)
inline sql::Expr operator==(const SqlId &a, const QVariant &v) { return sql::Expr(a) == v; }
inline sql::Expr operator!=(const SqlId &a, const QVariant &v) { return sql::Expr(a) != v; }
inline sql::Expr operator<(const SqlId &a, const QVariant &v) { return sql::Expr(a) < v; }
inline sql::Expr operator<=(const SqlId &a, const QVariant &v) { return sql::Expr(a) <= v; }
inline sql::Expr operator>(const SqlId &a, const QVariant &v) { return sql::Expr(a) > v; }
inline sql::Expr operator>=(const SqlId &a, const QVariant &v) { return sql::Expr(a) >= v; }
inline sql::Expr operator<(const SqlId &a, const sql::Expr &b) { return sql::Expr(a) < b; }
inline sql::Expr operator<=(const SqlId &a, const sql::Expr &b) { return sql::Expr(a) <= b; }
inline sql::Expr operator>(const SqlId &a, const sql::Expr &b) { return sql::Expr(a) > b; }
inline sql::Expr operator>=(const SqlId &a, const sql::Expr &b) { return sql::Expr(a) >= b; }
