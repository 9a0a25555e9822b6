#pragma once

// The balance sheet, the income statement and the cash-flow statement as
// figures: each reads its row scheme (ACCTYPE) and its amounts from the
// company database, rolls the amounts up by row-number prefix and walks the
// scheme in row-number order into the lines to print. The printouts
// (statementprint.h) only format these lines.

#include "data/booksversion.h"
#include "reports/coderollup.h"
#include "reports/entryslices.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

// Called between the steps of a computation: false when the user has
// cancelled, which ends the computation at once.
using ReportStep = std::function<bool()>;

enum class ReportOutcome { Done, Canceled, Failed };

namespace sql {
class Query;
struct Statement;
} // namespace sql

class SqlId;
namespace sql {
class Expr;
}
// The column as a grouping expression that no index serves. Grouping the
// entries on their indexed ACCOUNT makes SQLite walk that index and fetch
// every row out of table order; one pass over the table with a sort of the
// groups is about three times faster on years of books.
sql::Expr UnindexedColumn(const SqlId &column);

// How a report reads the entry rows it sums: in slices of sliceRows rows,
// poll (when set) between two.
struct EntrySlicing {
    ReportStep poll;
    qint64 sliceRows = kLedgerSliceRows;
};

// The side of an entry row in a read of the rows before a start and those
// from it at once (ReadAccountSums' side): 0 for a row dated before from, 1
// for one dated from it on where `more` also holds, NULL for neither (an
// undated row).
sql::Expr PeriodSide(const QVariant &from, const sql::Expr &more = {});

// The reads of entry rows a report sums, each in slices of about `sliceRows`
// rows (IndexSlices): no statement reads more, whatever the size or shape of
// the books. A read follows the index of its first exact code when it has
// one, else the date index. Between two slices poll runs, where the window
// answers; false from it stops the reading as a cancel does. The books are
// marked at begin and compared at end: a write meanwhile (the window
// answered) fails the report, whose parts would not be of one moment. From
// begin on, the connection knows sql::moneySum, in which the slices' sums
// are read and added (EntrySums): a figure does not depend on the slices.
class EntrySliceReader {
public:
    // The entry rows of a read: their dates (stored date texts), exact codes
    // on their columns (the narrowest first), and further terms on columns
    // no slice follows, each written unindexed (sql::unindexed).
    struct Rows {
        SliceRange dates;
        std::vector<std::pair<SqlId, QString>> codes;
        sql::Expr rest;
        // The rows may come in any order: with no code, and dates that take
        // in every dated row of the books, they are read in the order they
        // are kept (by ID), no row looked up through an index.
        bool anyOrder = false;
        // Rows in any order whose dates take in most of the books' days (so
        // most of their rows) are read by ID as well, the dates' terms on
        // each row: one pass over the rows as they are kept costs less than
        // each found through the date index.
        bool scanWhenMost = false;
    };

    EntrySliceReader(const QSqlDatabase &db, const EntrySlicing &slicing);

    ReportOutcome begin(QString *error);
    // Hands readSlice the condition of each slice of the rows in turn; false
    // from it is a failed read that has set *error.
    ReportOutcome read(const Rows &rows, const std::function<bool(const sql::Expr &cond)> &readSlice, QString *error);
    // The same a slice at a time, for a read that goes on in later steps:
    // open the rows, then take each slice's condition (with the rows' terms)
    // until next gives false, at their end or when the database failed
    // (*error set).
    void open(const Rows &rows);
    bool next(sql::Expr &cond, QString *error);
    // The open rows' slices follow the date index: each slice's dates come
    // after the dates of the slices before (a date cut into runs of rows
    // being the last of one slice and the first of the next).
    bool followsDates() const { return m_byDates && !m_byId; }
    // Failed, with "Kanded muutusid aruande koostamise ajal", when the books
    // changed since begin.
    ReportOutcome end(QString *error);

private:
    QSqlDatabase m_db;
    EntrySlicing m_slicing;
    BooksVersion m_books;
    // Whether the open rows are read by ID (every date taken in); false
    // with *error when the database failed.
    bool chooseOrder(const SliceRange &dates, QString *error);

    std::unique_ptr<IndexSlices> m_slices;
    sql::Expr m_rest;
    bool m_byDates = false;
    // Read by ID: the dates' terms, whether the order is yet to be chosen,
    // and the IDs still to read.
    SliceRange m_dates;
    bool m_choose = false;
    bool m_scanWhenMost = false;
    bool m_byId = false;
    bool m_idsLeft = false;
    bool m_failed = false;
    qint64 m_nextId = 0, m_lastId = 0;
};

// Runs a read and hands every row to row. False with the database's error
// text in *error when the statement or a row fails to read.
bool ReadRows(const QSqlDatabase &db, const sql::Statement &statement, const std::function<void(sql::Query &)> &row,
              QString *error);

// One row of a report scheme.
struct SchemeRow {
    QString rowNo; // null when the row has no number (covers nothing)
    QString name;
    QString rowType; // "S" sum row; anything else a detail row
    QString sign;    // "+" shows the amount as summed; anything else negates it

    bool isSum() const { return rowType == QLatin1String("S"); }
    double signFactor() const { return sign == QLatin1String("+") ? 1.0 : -1.0; }
};

// The rows of scheme report ("B", "P" or "C") in row-number order, so that
// sub-rows follow their row. False with *error when the read fails.
bool ReadScheme(const QSqlDatabase &db, const QString &report, QList<SchemeRow> &rows, QString *error);

// Up to three amounts of one row code, credit minus debit, exact (added
// from the accounts' exact sums, rounded only as a line is printed):
// balance sheet a = opening document, b = entries after it before the start,
// c = entries of the period; the other statements use a alone.
struct StatementSums {
    MoneySum a, b, c;
    StatementSums &operator+=(const StatementSums &o)
    {
        a += o.a;
        b += o.b;
        c += o.c;
        return *this;
    }
};

// One printed line of a statement.
struct StatementLine {
    enum Kind { Heading, Detail, Total };
    Kind kind = Detail;
    QString rowNo;
    QString name;
    double amount = 0; // as printed (sign applied, rounded to cents); balance sheet: the end balance
    double start = 0;  // balance sheet: the start balance as printed
    bool operator==(const StatementLine &) const = default;
};

struct StatementResult {
    QList<StatementLine> lines;
    double profit = 0; // income statement: the "Kasum" amount, rounded
};

// The period of a statement; a null date is an open bound.
struct StatementPeriod {
    QDate from;
    QDate to;
};

// Balance sheet: the end and start balance of every row. Progress: four steps.
ReportOutcome ComputeBalanceSheet(const QSqlDatabase &db, const StatementPeriod &period, const ReportStep &step,
                                  StatementResult &result, QString *error, const EntrySlicing &slicing = {});

// Income statement: entries of every type but "J", of the department and the
// project when given (exact codes). Progress: three steps.
ReportOutcome ComputeIncomeStatement(const QSqlDatabase &db, const StatementPeriod &period, const QString &department,
                                     const QString &project, const ReportStep &step, StatementResult &result, QString *error,
                                     const EntrySlicing &slicing = {});

// Cash-flow statement: payments ("E", "G") by the account's CASHFLOWD,
// negative; receipts ("F", "H") by its CASHFLOWC, positive. Progress: four steps.
ReportOutcome ComputeCashFlow(const QSqlDatabase &db, const StatementPeriod &period, const ReportStep &step,
                              StatementResult &result, QString *error, const EntrySlicing &slicing = {});

// The scheme walk shared by the three statements. Each row's sums are the
// roll-up of its own number; a row whose sums say so is left out; a sum row
// opens a group (heading), its total line comes when a later row's number
// does not begin with the group's, innermost first, and at the end.
enum class StatementKind { Balance, Profit, CashFlow };
StatementResult WalkScheme(StatementKind kind, const QList<SchemeRow> &scheme, const CodeRollup<StatementSums> &sums);
