/*
 * Builds SQL text for SQLite out of small pieces and runs it through Qt, with the data of built
 * statements carried beside the text as bound values. Expr pairs a piece of text with the values
 * of its placeholders; the operators and functions combine such pairs, and Select, Insert, Update
 * and Delete collect them until statement() renders one Statement. Query binds and executes that,
 * then hands out rows and keeps its error, so a caller can tell an empty result from a failed
 * read. A statement must be run before its rows are read. ScratchDatabase gives statements a
 * private in-memory database to run on.
 */
#include "data/sql.h"

#include "data/dberror.h"
#include "data/transaction.h"
#include "data/values.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlRecord>
#include <QUuid>
#include <sqlite3.h>

namespace sql {

namespace {

// Aliases are literals of the code; anything else would be SQL text made of
// data, so it is refused (and shows up as a failing statement).
bool isPlainName(const char *name)
{
    // Null and empty names are refused here, since the loop below would let an empty one through.
    if (!name || !*name)
        return false;
    for (const char *p = name; *p; ++p) {
        const char c = *p;
        // Only ASCII letters, digits and the underscore pass, and no digit in front: "t1" is
        // accepted, "1t" and "a b" are not.
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || (p != name && c >= '0' && c <= '9');
        if (!ok)
            return false;
    }
    return true;
}

// A refused name stops a debug build at the assert. In a release build a fixed quoted text takes
// its place, so the characters of the refused name never get into the SQL.
QString plainName(const char *name)
{
    Q_ASSERT(isPlainName(name));
    return isPlainName(name) ? QString::fromLatin1(name) : QStringLiteral("\"invalid alias\"");
}

Expr binary(const Expr &a, const char *op, const Expr &b)
{
    // The values of a go before those of b because the text of a does: binding is by position, and
    // swapping either order alone would give each placeholder the other's data.
    QVariantList values = a.values();
    values += b.values();
    return Expr::fromParts(a.text() + u' ' + QLatin1StringView(op) + u' ' + b.text(), values);
}

Expr wrap(const char *before, const Expr &e, const char *after)
{
    return Expr::fromParts(QLatin1StringView(before) + e.text() + QLatin1StringView(after), e.values());
}

// The argument goes in without operand(): the function's own parentheses already keep it apart
// from what surrounds the call.
Expr function(const char *name, const Expr &e)
{
    return Expr::fromParts(QLatin1StringView(name) + u'(' + e.text() + u')', e.values());
}

Expr function2(const char *name, const Expr &a, const Expr &b)
{
    QVariantList values = a.values();
    values += b.values();
    return Expr::fromParts(QLatin1StringView(name) + u'(' + a.text() + QStringLiteral(", ") + b.text() + u')', values);
}

// Operands of comparisons and arithmetic are parenthesised when they are
// composite, so precedence never depends on how an expression was built.
Expr operand(const Expr &e)
{
    // A space is the sign of a composite text: "?" and "count(*)" stay bare, while "a = ?" becomes
    // "(a = ?)". A function call with two arguments has a space too and gets a pair it does not
    // need, which changes nothing in its meaning.
    const QString &t = e.text();
    bool simple = true;
    for (QChar c : t) {
        if (c == u' ') {
            simple = false;
            break;
        }
    }
    return simple ? e : wrap("(", e, ")");
}

// Serves comparisons, arithmetic and like; both sides pass operand() first, so a caller need not
// parenthesise them.
Expr compare(const Expr &a, const char *op, const Expr &b) { return binary(operand(a), op, operand(b)); }

void appendList(QString &text, QVariantList &values, const QList<Expr> &list)
{
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (i)
            text += QStringLiteral(", ");
        text += list[i].text();
        values += list[i].values();
    }
}

Statement toStatement(const Select &s) { return s.statement(); }

} // namespace

Expr::Expr(const SqlId &column) : m_text(column.toString()) {}

Expr::Expr(const SqlId &table, const SqlId &column) : m_text(table.toString() + u'.' + column.toString()) {}

Expr::Expr(const char *tableAlias, const SqlId &column) : m_text(plainName(tableAlias) + u'.' + column.toString()) {}

// The value travels in the list and only its placeholder in the text, so quotes or SQL words
// inside the data have no effect on the statement.
Expr Expr::value(const QVariant &v) { return fromParts(QStringLiteral("?"), {v}); }

Expr Expr::null() { return fromParts(QStringLiteral("NULL"), {}); }

Expr Expr::all() { return fromParts(QStringLiteral("*"), {}); }

Expr Expr::emptyText() { return fromParts(QStringLiteral("''"), {}); }

Expr Expr::as(const SqlId &alias) const { return fromParts(m_text + QStringLiteral(" as ") + alias.toString(), m_values); }

Expr Expr::as(const char *alias) const { return fromParts(m_text + QStringLiteral(" as ") + plainName(alias), m_values); }

// Joins text and values unchecked. The caller keeps the rule that the text has one "?" for each
// value, in the same order; a mismatch would show only when the statement is run or, worse, as
// data in the wrong place.
Expr Expr::fromParts(QString text, QVariantList values)
{
    Expr e;
    e.m_text = std::move(text);
    e.m_values = std::move(values);
    return e;
}

Expr operator==(const Expr &a, const Expr &b) { return compare(a, "=", b); }
Expr operator!=(const Expr &a, const Expr &b) { return compare(a, "<>", b); }
Expr operator<(const Expr &a, const Expr &b) { return compare(a, "<", b); }
Expr operator<=(const Expr &a, const Expr &b) { return compare(a, "<=", b); }
Expr operator>(const Expr &a, const Expr &b) { return compare(a, ">", b); }
Expr operator>=(const Expr &a, const Expr &b) { return compare(a, ">=", b); }

// In SQL "= NULL" is true for no row, so a null value turns the test into "is NULL" here and into
// "is not NULL" in the next operator. The ordering operators below do no such thing: compared with
// a null they match no row.
Expr operator==(const Expr &a, const QVariant &v) { return IsNullValue(v) ? isNull(a) : compare(a, "=", Expr::value(v)); }
Expr operator!=(const Expr &a, const QVariant &v) { return IsNullValue(v) ? notNull(a) : compare(a, "<>", Expr::value(v)); }
Expr operator<(const Expr &a, const QVariant &v) { return compare(a, "<", Expr::value(v)); }
Expr operator<=(const Expr &a, const QVariant &v) { return compare(a, "<=", Expr::value(v)); }
Expr operator>(const Expr &a, const QVariant &v) { return compare(a, ">", Expr::value(v)); }
Expr operator>=(const Expr &a, const QVariant &v) { return compare(a, ">=", Expr::value(v)); }

// An empty side is dropped rather than rendered, so a condition can be built up from a default
// Expr. Both sides are put in parentheses, which keeps an "or" inside one of them from being split
// by the "and".
Expr operator&&(const Expr &a, const Expr &b)
{
    if (a.isEmpty())
        return b;
    if (b.isEmpty())
        return a;
    return binary(wrap("(", a, ")"), "and", wrap("(", b, ")"));
}

// An empty side is dropped here too: it means "no condition given", not "true", so empty or b is
// just b.
Expr operator||(const Expr &a, const Expr &b)
{
    if (a.isEmpty())
        return b;
    if (b.isEmpty())
        return a;
    return binary(wrap("(", a, ")"), "or", wrap("(", b, ")"));
}

Expr operator!(const Expr &a) { return wrap("not (", a, ")"); }

Expr operator+(const Expr &a, const Expr &b) { return wrap("(", compare(a, "+", b), ")"); }
Expr operator-(const Expr &a, const Expr &b) { return wrap("(", compare(a, "-", b), ")"); }
Expr operator*(const Expr &a, const Expr &b) { return wrap("(", compare(a, "*", b), ")"); }
// SQLite divides two integers as integers: 7 / 2 gives 3. For 3.5 one of the operands has to be a
// real number.
Expr operator/(const Expr &a, const Expr &b) { return wrap("(", compare(a, "/", b), ")"); }
Expr operator+(const Expr &a, const QVariant &v) { return a + Expr::value(v); }
Expr operator-(const Expr &a, const QVariant &v) { return a - Expr::value(v); }
Expr operator*(const Expr &a, const QVariant &v) { return a * Expr::value(v); }
Expr operator/(const Expr &a, const QVariant &v) { return a / Expr::value(v); }
// The outer parentheses also keep two minus signs apart: negating twice gives "(-(-a))", where a
// bare "--" would start an SQL comment.
Expr operator-(const Expr &a) { return wrap("(-", operand(a), ")"); }

Expr isNull(const Expr &e) { return wrap("", operand(e), " is NULL"); }
Expr notNull(const Expr &e) { return wrap("", operand(e), " is not NULL"); }

// The unary plus leaves the value as it is, but SQLite then uses no index on the column for this
// term. The column's type affinity no longer applies in a comparison either.
Expr unindexed(const Expr &e) { return wrap("(+", operand(e), ")"); }

// "%" and "_" in the pattern act as wildcards, and SQLite's own like ignores the case of ASCII
// letters; startsWith does neither.
Expr like(const Expr &e, const QVariant &pattern) { return compare(e, "like", Expr::value(pattern)); }

Expr startsWith(const Expr &e, const QString &prefix)
{
    // substr rather than like: exact and case-sensitive, with no wildcards to escape.
    QVariantList values = e.values();
    // Length first, then prefix, as the placeholders stand: "AB" makes the test substr(e, 1, 2) =
    // 'AB'.
    values << int(prefix.size()) << prefix;
    return Expr::fromParts(QStringLiteral("substr(") + e.text() + QStringLiteral(", 1, ?) = ?"), values);
}

// Both ends belong to the range. With low above high no row matches, as the two are not swapped.
Expr between(const Expr &e, const QVariant &low, const QVariant &high)
{
    QVariantList values = e.values();
    values << low << high;
    return Expr::fromParts(operand(e).text() + QStringLiteral(" between ? and ?"), values);
}

Expr in(const Expr &e, const QVariantList &list)
{
    // An empty list matches no row, and the constant 0 says so; negated, it matches every row.
    if (list.isEmpty())
        return Expr::fromParts(QStringLiteral("0"), {});
    QString text = operand(e).text() + QStringLiteral(" in (");
    QVariantList values = e.values();
    // Each item takes a placeholder of its own, and SQLite caps how many a statement may have; the
    // form with a Select has no such cost per item. A null item matches nothing, and under "not"
    // it makes the test NULL instead of true for the rows that match no other item.
    for (qsizetype i = 0; i < list.size(); ++i) {
        text += i ? QStringLiteral(", ?") : QStringLiteral("?");
        values << list[i];
    }
    text += u')';
    return Expr::fromParts(text, values);
}

Expr in(const Expr &e, const Select &sub)
{
    const Statement s = toStatement(sub);
    QVariantList values = e.values();
    values += s.values;
    return Expr::fromParts(operand(e).text() + QStringLiteral(" in (") + s.text + u')', values);
}

Expr exists(const Select &sub)
{
    const Statement s = toStatement(sub);
    return Expr::fromParts(QStringLiteral("exists (") + s.text + u')', s.values);
}

// Stands where one value is expected: SQLite takes the first row's value, or NULL when the select
// gives no row.
Expr subquery(const Select &sub)
{
    const Statement s = toStatement(sub);
    return Expr::fromParts(u'(' + s.text + u')', s.values);
}

// Over no rows sum gives NULL, not 0; coalesce(sum(e), 0) gives a number in that case too.
Expr sum(const Expr &e) { return function("sum", e); }
// Counts the rows where e is not NULL, while countAll counts the NULL ones as well.
Expr count(const Expr &e) { return function("count", e); }
Expr countAll() { return Expr::fromParts(QStringLiteral("count(*)"), {}); }
Expr countDistinct(const Expr &e) { return wrap("count(distinct ", e, ")"); }
Expr max(const Expr &e) { return function("max", e); }
Expr min(const Expr &e) { return function("min", e); }
Expr avg(const Expr &e) { return function("avg", e); }
Expr coalesce(const Expr &e, const QVariant &otherwise) { return function2("ifnull", e, Expr::value(otherwise)); }
Expr coalesce(const Expr &e, const Expr &otherwise) { return function2("ifnull", e, otherwise); }
Expr abs(const Expr &e) { return function("abs", e); }
// SQLite's built-in upper and lower change ASCII letters only; a letter such as "õ" stays as it
// is.
Expr upper(const Expr &e) { return function("upper", e); }
Expr lower(const Expr &e) { return function("lower", e); }
Expr length(const Expr &e) { return function("length", e); }
Expr typeOf(const Expr &e) { return function("typeof", e); }

// Positions count from 1: start 2 and length 3 take "bcd" out of "abcde".
Expr substr(const Expr &e, int start, int length)
{
    QVariantList values = e.values();
    values << start << length;
    return Expr::fromParts(QStringLiteral("substr(") + e.text() + QStringLiteral(", ?, ?)"), values);
}

// Values are gathered as the parts appear in the text: condition, then, else. A condition that
// comes out NULL counts as not met and gives the else part.
Expr caseWhen(const Expr &cond, const Expr &then, const Expr &otherwise)
{
    QVariantList values = cond.values();
    values += then.values();
    values += otherwise.values();
    return Expr::fromParts(QStringLiteral("(case when ") + cond.text() + QStringLiteral(" then ") + then.text()
                               + QStringLiteral(" else ") + otherwise.text() + QStringLiteral(" end)"),
                           values);
}

Expr desc(const Expr &e) { return wrap("", e, " desc"); }

// --- Select ------------------------------------------------------------------

Select::Select(std::initializer_list<Expr> columns) : m_columns(columns) {}

Select::Select(const QList<Expr> &columns) : m_columns(columns) {}

Select &Select::distinct()
{
    m_distinct = true;
    return *this;
}

// A later call replaces the table; further tables come in through the joins.
Select &Select::from(const SqlId &table)
{
    m_from = table.toString();
    return *this;
}

// "not indexed" forbids SQLite the table's indexes, though a lookup by rowid stays possible.
Select &Select::fromUnindexed(const SqlId &table)
{
    m_from = table.toString() + QStringLiteral(" not indexed");
    return *this;
}

// Once a table has an alias, SQLite knows it in this select by the alias alone, so its columns are
// to be named through the Expr constructor that takes one.
Select &Select::from(const SqlId &table, const char *alias)
{
    m_from = table.toString() + u' ' + plainName(alias);
    return *this;
}

Select &Select::join(const char *kind, const QString &table, const Expr &on)
{
    // The text begins with a space because statement() appends it straight after the table. Joins
    // are rendered in the order of the calls, and the values of each condition stay with its text.
    m_joins << Expr::fromParts(
        u' ' + QLatin1StringView(kind) + QStringLiteral(" join ") + table + QStringLiteral(" on ") + on.text(), on.values());
    return *this;
}

Select &Select::innerJoin(const SqlId &table, const Expr &on) { return join("inner", table.toString(), on); }

Select &Select::innerJoin(const SqlId &table, const char *alias, const Expr &on)
{
    return join("inner", table.toString() + u' ' + plainName(alias), on);
}

// A row without a partner is kept, with NULL in the joined columns. A test on those columns placed
// in where() instead of here drops such rows again.
Select &Select::leftJoin(const SqlId &table, const Expr &on) { return join("left", table.toString(), on); }

Select &Select::leftJoin(const SqlId &table, const char *alias, const Expr &on)
{
    return join("left", table.toString() + u' ' + plainName(alias), on);
}

// Repeated calls narrow the result: conditions a = 1 and b = 2 give "(a = ?) and (b = ?)". An
// empty condition changes nothing.
Select &Select::where(const Expr &cond)
{
    m_where = m_where && cond;
    return *this;
}

// Adds to the columns of earlier calls, as orderBy does; the order of the calls is the order in
// the text.
Select &Select::groupBy(std::initializer_list<Expr> columns)
{
    m_group << QList<Expr>(columns);
    return *this;
}

Select &Select::groupBy(const QList<Expr> &columns)
{
    m_group << columns;
    return *this;
}

Select &Select::having(const Expr &cond)
{
    m_having = m_having && cond;
    return *this;
}

Select &Select::orderBy(std::initializer_list<Expr> columns)
{
    m_order << QList<Expr>(columns);
    return *this;
}

Select &Select::orderBy(const QList<Expr> &columns)
{
    m_order << columns;
    return *this;
}

Select &Select::limit(int rows)
{
    m_limit = rows;
    return *this;
}

Select &Select::offset(int rows)
{
    m_offset = rows;
    return *this;
}

// Each clause adds its text and its values in the same step, in the order SQL wants the clauses,
// whatever order the setters were called in. A clause moved here has to take its values along.
Statement Select::statement() const
{
    Statement s;
    s.text = m_distinct ? QStringLiteral("select distinct ") : QStringLiteral("select ");
    appendList(s.text, s.values, m_columns);
    if (!m_from.isEmpty())
        s.text += QStringLiteral(" from ") + m_from;
    for (const Expr &j : m_joins) {
        s.text += j.text();
        s.values += j.values();
    }
    if (!m_where.isEmpty()) {
        s.text += QStringLiteral(" where ") + m_where.text();
        s.values += m_where.values();
    }
    if (!m_group.isEmpty()) {
        s.text += QStringLiteral(" group by ");
        appendList(s.text, s.values, m_group);
    }
    if (!m_having.isEmpty()) {
        s.text += QStringLiteral(" having ") + m_having.text();
        s.values += m_having.values();
    }
    if (!m_order.isEmpty()) {
        s.text += QStringLiteral(" order by ");
        appendList(s.text, s.values, m_order);
    }
    // A negative limit means none, while 0 is a real limit that gives no rows. SQL takes an offset
    // only after a limit, so an offset set alone is left out of the text.
    if (m_limit >= 0) {
        s.text += QStringLiteral(" limit ?");
        s.values << m_limit;
        if (m_offset >= 0) {
            s.text += QStringLiteral(" offset ?");
            s.values << m_offset;
        }
    }
    return s;
}

// --- Insert, Update, Delete --------------------------------------------------

Insert::Insert(const SqlId &table) : m_table(table.toString()) {}

Insert &Insert::set(const SqlId &column, const QVariant &v) { return set(column, Expr::value(v)); }

Insert &Insert::set(const SqlId &column, const Expr &e)
{
    // Columns and values are two lists matched by position, so they must grow together.
    m_columns << column.toString();
    m_values << e;
    return *this;
}

Statement Insert::statement() const
{
    Statement s;
    // An insert with no column set is written in this form because SQLite does not accept an empty
    // column list; each column then gets its default.
    if (m_columns.isEmpty()) {
        s.text = QStringLiteral("insert into ") + m_table + QStringLiteral(" default values");
        return s;
    }
    s.text = QStringLiteral("insert into ") + m_table + QStringLiteral(" (") + m_columns.join(QStringLiteral(", "))
        + QStringLiteral(") values (");
    appendList(s.text, s.values, m_values);
    s.text += u')';
    return s;
}

Update::Update(const SqlId &table) : m_table(table.toString()) {}

Update &Update::set(const SqlId &column, const QVariant &v) { return set(column, Expr::value(v)); }

Update &Update::set(const SqlId &column, const Expr &e)
{
    m_columns << column.toString();
    m_values << e;
    return *this;
}

Update &Update::where(const Expr &cond)
{
    m_where = m_where && cond;
    return *this;
}

// At least one set() has to come first, as SQLite refuses an empty list after "set". The assigned
// values precede those of the condition. Without a condition every row of the table is changed.
Statement Update::statement() const
{
    Statement s;
    s.text = QStringLiteral("update ") + m_table + QStringLiteral(" set ");
    for (qsizetype i = 0; i < m_columns.size(); ++i) {
        if (i)
            s.text += QStringLiteral(", ");
        s.text += m_columns[i] + QStringLiteral(" = ") + m_values[i].text();
        s.values += m_values[i].values();
    }
    if (!m_where.isEmpty()) {
        s.text += QStringLiteral(" where ") + m_where.text();
        s.values += m_where.values();
    }
    return s;
}

Delete::Delete(const SqlId &table) : m_table(table.toString()) {}

Delete &Delete::where(const Expr &cond)
{
    m_where = m_where && cond;
    return *this;
}

// Without a condition every row of the table is deleted.
Statement Delete::statement() const
{
    Statement s;
    s.text = QStringLiteral("delete from ") + m_table;
    if (!m_where.isEmpty()) {
        s.text += QStringLiteral(" where ") + m_where.text();
        s.values += m_where.values();
    }
    return s;
}

// --- Query ---------------------------------------------------------------------

QVariant boundValue(const QVariant &v)
{
    // Whatever IsNullValue counts as null is bound as SQL NULL, through an invalid QVariant.
    if (IsNullValue(v))
        return QVariant();
    switch (v.typeId()) {
    case QMetaType::QDate:
        return SqlDateText(v.toDate());
    case QMetaType::QDateTime:
        // Only the date of a QDateTime is bound; its time of day is dropped, so it compares as
        // text with stored dates of the same form.
        return SqlDateText(v.toDateTime().date());
    default:
        return v;
    }
}

Query::Query(const QSqlDatabase &db) : m_db(db), m_query(db) {}

// Records one failure in three places: this Query, the last database error, and the note kept for
// the connection. It reads m_db's error text, so it is called before anything else runs on the
// query.
void Query::failed(const QSqlError &error)
{
    m_error = dbErrorText(m_db, error);
    setLastDbError(m_error);
    noteFailedStatement(m_db, m_error);
    // The driver gives SQLite's result code; only its primary part is asked.
    const int code = error.nativeErrorCode().toInt() & 0xff;
    // Extended codes carry detail above the low byte: 517 (SQLITE_BUSY_SNAPSHOT) masks to 5,
    // SQLITE_BUSY.
    m_lockedByAnother = code == SQLITE_BUSY || code == SQLITE_LOCKED;
}

bool Query::run(const QString &text, const QVariantList &values)
{
    m_error.clear();
    m_lockedByAnother = false;
    // A statement of the same text as the last one reuses its preparation, so a
    // writer looping over rows with one Query prepares each shape once.
    bool ok = true;
    if (text != m_preparedText) {
        // Cleared before preparing, so that after a failure the same text is prepared afresh
        // instead of being taken as ready.
        m_preparedText.clear();
        // Rows can then only be walked forwards, and Qt need not cache those already passed. It is
        // set before the statement runs, as Qt requires.
        m_query.setForwardOnly(true);
        ok = m_query.prepare(text);
        if (ok)
            m_preparedText = text;
    }
    if (ok) {
        // Every position is bound again on each run, since a reused preparation still holds the
        // values of the previous one.
        for (qsizetype i = 0; i < values.size(); ++i)
            m_query.bindValue(int(i), boundValue(values[i]));
        ok = m_query.exec();
    }
    if (!ok)
        failed(m_query.lastError());
    return ok;
}

bool Query::exec(const Statement &statement) { return run(statement.text, statement.values); }

bool Query::exec(const QString &sqlText, const QVariantList &values)
{
    if (values.isEmpty()) {
        // Literal scripts of the scratch databases need no preparation.
        m_error.clear();
        m_lockedByAnother = false;
        // The direct exec below replaces the statement prepared in m_query. With the old text left
        // here, a later run() of it would skip preparing and execute the wrong statement.
        m_preparedText.clear();
        if (m_query.exec(sqlText))
            return true;
        failed(m_query.lastError());
        return false;
    }
    return run(sqlText, values);
}

bool Query::next()
{
    if (m_query.next())
        return true;
    // The end of the rows, or a row that could not be read: the latter is
    // kept as this statement's error, so a reader can tell a part from the whole.
    const QSqlError e = m_query.lastError();
    // Only the first error is kept; a further call after a failure does not overwrite it.
    if (e.isValid() && m_error.isEmpty())
        failed(e);
    return false;
}

QVariant Query::value(const SqlId &column) const { return m_query.value(column.toString()); }

QVariant Query::value(int index) const { return m_query.value(index); }

QVariant Query::value(const QString &name) const { return m_query.value(name); }

qint64 Query::lastInsertId() const
{
    // -1 stands for no id, for instance when the driver reports none.
    const QVariant id = m_query.lastInsertId();
    return id.isValid() ? id.toLongLong() : -1;
}

int Query::rowsAffected() const { return m_query.numRowsAffected(); }

// Asked before rows are read, so that a statement that failed or was never run is not taken for
// one with no rows. In a release build the latter sets an error of its own.
bool Query::readable()
{
    if (!m_error.isEmpty())
        return false; // the statement failed: there are no rows to vouch for
    if (m_query.isActive())
        return true;
    Q_ASSERT_X(false, "sql::Query", "rows read before a statement was run");
    m_error = unknownDbErrorText();
    return false;
}

// The row pointer is passed on untouched; only visit knows its type. False means a failed
// statement, a failed read or a stop asked for by visit, and error text is present only in the
// first two cases.
bool Query::visitRows(void *row, bool (*visit)(void *))
{
    if (!readable())
        return false;
    while (next()) {
        if (!visit(row)) {
            // Ends the unfinished select, which would otherwise keep its read lock on the
            // database.
            m_query.finish();
            return false;
        }
    }
    return m_error.isEmpty();
}

FirstRow Query::firstRow()
{
    if (!readable())
        return FirstRow(FirstRow::Failed);
    // A NULL in the first column is still a row: "select max(x)" over an empty table gives Row
    // with a null value, "select x" gives NoRow. The query stays on that row, so its other columns
    // can be read with value().
    if (next())
        return FirstRow(FirstRow::Row, value(0));
    return FirstRow(m_error.isEmpty() ? FirstRow::NoRow : FirstRow::Failed);
}

FirstRow Query::firstRow(const Statement &select)
{
    if (!exec(select))
        return FirstRow(FirstRow::Failed);
    return firstRow();
}

// --- ScratchDatabase ---------------------------------------------------------

ScratchDatabase::ScratchDatabase() : m_name(QStringLiteral("scratch-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    // Qt keeps connections by name for the whole program, and adding a name again replaces the
    // earlier one; the random part of the name lets several scratch databases exist at once.
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    m_db.setDatabaseName(QStringLiteral(":memory:"));
    // A constructor has no result to return, so a failed open is only recorded as the last
    // database error.
    if (!m_db.open())
        setLastDbError(dbErrorText(m_db, m_db.lastError()));
}

ScratchDatabase::~ScratchDatabase()
{
    m_db.close();
    // Qt wants no QSqlDatabase copy left when a connection is removed, so the member is emptied
    // first. Each Query holds a copy as well and has to be gone before this object is.
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
}

// Each list item has to be a single statement, as Qt's SQLite driver runs one at a time. The first
// failure ends the run; no transaction is opened here, so what earlier statements did is not
// undone.
bool ScratchDatabase::execAll(const QStringList &statements, QString *error)
{
    Query q(m_db);
    for (const QString &s : statements) {
        if (!q.exec(s)) {
            if (error)
                *error = q.error();
            return false;
        }
    }
    return true;
}

} // namespace sql
