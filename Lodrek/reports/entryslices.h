#pragma once

#include "data/booksversion.h"
#include "data/centsums.h"
#include "data/sql.h"
#include "data/sqlid.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringView>
#include <QVariant>
#include <QtGlobal>
#include <algorithm>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <vector>

// Texts in the database's order, that of their UTF-8 bytes, which is the
// order of their code points: UTF-16 units compare the same but for the
// surrogates, which stand for code points above every other unit's.
int compareText(QStringView a, QStringView b);
// Values in the order by which the database sorts and groups them: NULL
// first (NULLs are equal), then numbers by value, then texts, then anything
// else by its bytes.
int compareAsDatabase(const QVariant &a, const QVariant &b);

// Texts as keys in the database's order (compareText).
struct DatabaseTextOrder {
    bool operator()(const QString &a, const QString &b) const { return compareText(a, b) < 0; }
};

// Debit and credit sums of entry rows as a report gathers them slice by
// slice: each slice's sums as the database gives them (sql::moneySum), added
// exactly, so that the figures are those of one read over all the rows
// whatever the slices. A side is empty when no row had an amount there (the
// NULL of SQL's sum()).
struct EntrySums {
    MoneySum debit, credit;
    EntrySums &operator+=(const EntrySums &other)
    {
        debit += other.debit;
        credit += other.credit;
        return *this;
    }
    // Adds a slice's two sums; false when one is no sum (*error set).
    bool add(const QVariant &d, const QVariant &c, QString *error = nullptr) { return addTo(debit, credit, d, c, error); }
    // The same into two sums kept elsewhere.
    static bool addTo(MoneySum &debit, MoneySum &credit, const QVariant &d, const QVariant &c, QString *error = nullptr);
};

// Sums kept by account (or another code) in the order of one read grouped
// by it, the order in which they are handed on.
template <class Sums>
using AccountSums = std::map<QString, Sums, DatabaseTextOrder>;

// The sums of entry rows per account, up to kMostAccountAmounts amounts a
// row: the database hands each slice's accounts at once, gathered in C++
// (lodrek_account_sums), so that no row is sorted to group it as a grouped
// read sorts every row, and no value of a row becomes a QVariant. The sums
// are exact, as sql::moneySum adds each amount (NULL left out, anything else
// as its number); an account is the text a grouped read gives for its code,
// a row without one (NULL or empty) left out.
constexpr int kMostAccountAmounts = 4;
// Makes lodrek_account_sums known to db's SQLite connection (once); false,
// with *error, as sql::registerFunctions.
bool registerAccountSums(const QSqlDatabase &db, QString *error);
// Reads the entry rows where cond holds and hands each account's sums (one
// of each of amounts, in their order; empty when no row had one) to add;
// false with *error when the read fails, its bytes do not read or add
// returns false (unreadSumText()). With a side, an expression of the row
// that is 0 or 1 (or neither: the row adds nothing), the sums are those of
// the rows of side 0, then those of side 1: one test of a row's date in
// place of one for each of its amounts.
bool ReadAccountSums(const QSqlDatabase &db, const sql::Expr &cond, const QList<sql::Expr> &amounts,
                     const std::function<bool(const QString &account, const MoneySum *sums)> &add, QString *error,
                     const sql::Expr &side = {});

// Runs a read of sums and hands every row to row; false with *error when the
// statement fails or row returns false (a sum that does not read).
bool ReadSums(const QSqlDatabase &db, const sql::Statement &statement, const std::function<bool(sql::Query &)> &row,
              QString *error);
// The text of a sum that does not read.
QString unreadSumText();

// Values from low to high, each bound left out when null; open bounds leave
// the value itself out.
struct SliceRange {
    QVariant low, high;
    bool lowOpen = false, highOpen = false;

    // The bounds as terms on column; an empty condition when there are none.
    sql::Expr terms(const sql::Expr &column) const;
};

// A report read in parts is of one moment of the books: the books are
// marked (readBooksVersion) before the first part and asked after the parts.
// Whether they are still as marked; false with *error: the database's, or
// booksChangedText() when they were written meanwhile.
bool booksAsMarked(sql::Query &versions, const BooksVersion &mark, QString *error);
// "Kanded muutusid aruande koostamise ajal": the books changed while the
// report was read.
QString booksChangedText();

// The entry rows of a slice of a read that gathers a report's figures: a
// slice takes some milliseconds, and between two the window answers.
constexpr qint64 kLedgerSliceRows = 10000;
// How many times longer rows found through a code's index take than rows in
// the order they are kept: they lie scattered over the file, each a seek of
// its own.
constexpr qint64 kScatteredRowsSlower = 3;
// The rows of a slice read through a code's index where a slice of rows in
// the order they are kept would have `rows`: a slice takes as long either way.
constexpr qint64 scatteredSliceRows(qint64 rows) { return std::max<qint64>(1, rows / kScatteredRowsSlower); }

// The entry rows in the order of the index on one column (by its value, then
// by ID), in slices of about `size` rows: a statement over a slice reads no
// more than that, whatever the size of the books, and needs no sort. A slice
// holds the rows of the values up to the value `size` rows on, that value's
// too unless it has more than `size` rows of its own: those are cut into
// runs of `size` rows by ID, unless whole values are asked for (a document
// is never cut). The values may be narrowed to a range; NULL comes first
// when there is no bound. With whole numbers asked for, the rest from a value
// that is not one (the ids of a damaged file) is one slice.
//
// The slices are conditions on the column and ID; the caller adds its other
// terms through sql::unindexed, so that no other index is chosen over the
// slice's. No read is held between two slices.
class IndexSlices {
public:
    using Range = SliceRange;
    enum Values { CutValues, WholeValues };
    enum Kind { AnyValues, WholeNumbers };

    IndexSlices(const QSqlDatabase &db, const SqlId &column, qint64 size, Values values = CutValues, Kind kind = AnyValues,
                Range range = {});
    // The same over the rows of another table, by the index on its column:
    // the conditions name the table's columns (TABLE.COLUMN, TABLE.ID), so
    // that a statement joining it to another table reads them as its own.
    IndexSlices(const QSqlDatabase &db, const SqlId &table, const SqlId &column, qint64 size, Values values = CutValues,
                Kind kind = AnyValues, Range range = {});

    // The rows of one value (a chosen code), as with Range{value, value}.
    static std::unique_ptr<IndexSlices> ofValue(const QSqlDatabase &db, const SqlId &column, qint64 size, const QVariant &value);

    // The next slice's condition: false at the end (error() empty) or when
    // the database failed (error()).
    bool next(sql::Expr &slice);
    bool atEnd() const { return m_stage == Done; }
    // Whether every row of value is in the slices handed out.
    bool beyond(const QVariant &value) const;
    // Whether the slice handed out last is a run of a value cut by ID whose
    // rows go on in the next slice.
    bool endsWithinValue() const { return m_withinValue; }
    // The rows of the values not yet sliced, with the column unindexed, for
    // a read of them through another index; after a slice that does not end
    // within a value. With an alias, of the table's rows so named.
    sql::Expr remaining(const char *alias = nullptr) const;
    // The rows of the slices after this.
    void setSize(qint64 size);
    // A column to group a slice's rows by: as it is when the slices follow
    // its index, which then gives them in its order; else with no index, so
    // that the database keeps to the slice's index rather than read every
    // row in the column's order to spare itself the grouping.
    sql::Expr groupKey(const SqlId &column) const;
    const QString &error() const { return m_error; }

private:
    enum Stage { Nulls, Between, Within, Done };

    bool fail();
    bool valueAt(const sql::Statement &select, QVariant &value, bool &found);
    // A value as a term of a statement (a bound empty text would be NULL).
    static sql::Expr term(const QVariant &value);
    sql::Expr lowerBound() const; // of the values not yet sliced
    sql::Expr upperBound() const;
    // The next run of `size` rows of the value or NULL in `is`, after m_afterId.
    bool nextRun(const sql::Expr &is, sql::Expr &slice);
    // The column and ID as the conditions name them.
    sql::Expr column() const;
    sql::Expr id() const;

    sql::Query m_query;
    SqlId m_table;
    bool m_named = false; // the conditions name the table
    SqlId m_column;
    qint64 m_size = 1;
    Values m_values;
    Kind m_kind;
    Range m_range;
    Stage m_stage;
    bool m_started = false; // a value was sliced: m_value is the last, the lower bound open
    QVariant m_value;       // Within: the value being cut; Between: the last value sliced
    qint64 m_afterId = std::numeric_limits<qint64>::min();
    bool m_withinValue = false;
    QString m_error;
};

// The documents of a report with their counts of rows, in the order of their
// ids (NULL first), gathered slice by slice; then read in parts, each a range
// of ids of whole documents with about the rows asked for, or a run of the
// rows of a document longer than that.
class DocumentRanges {
public:
    // A part to read: the condition on DOCID (and ID) of its rows; the rows
    // counted of the documents whose last rows it holds; whether it ends
    // within a document, whose rows go on in the next.
    struct Range {
        sql::Expr cond;
        qsizetype expected = 0;
        bool withinDocument = false;
    };

    void clear();
    // Counts the entry rows where cond holds (a slice of slices) per
    // document and adds them; false when the database failed
    // (company.error()).
    bool addCounts(sql::Query &company, const sql::Expr &cond, const IndexSlices &slices);
    // Takes the books' rows per document id (from the spans of ID and of
    // DOCID), so that a range after the first also spans ids of no more than
    // about the rows asked for: where the period or a code leaves most
    // documents out, a range's read passes over theirs too. False when the
    // database failed.
    bool measureSpan(sql::Query &company);
    // The first range too spans ids of no more than about the rows asked
    // for, as every later one: for a reader whose first pages come from
    // another read, so that no range passes over more of the books than
    // another (a ledger of an account whose rows are few among many).
    void spanFromTheFirst() { m_firstLong = false; }
    bool isEmpty() const { return m_documents.empty(); }
    // Where the counts are added slice by slice in the order of the ids (a
    // document whose rows go on in the next slice last, lastOpen): whether
    // next(rows) reads only documents counted whole, so that the rest may be
    // counted later.
    bool countedFor(qsizetype rows, bool lastOpen) const;
    bool atEnd() const { return m_next >= m_documents.size(); }
    void finish() { m_next = m_documents.size(); }
    // The next documents, at least one, of about `rows` rows (the rows
    // without a document by themselves; every document when an id is not a
    // whole number, as a damaged file's ranges are not read). A document of
    // more than `rows` rows is read in runs of `rows` rows of the file by ID,
    // found through the document index, whatever the report leaves out of
    // them. False when the database failed (company.error()).
    bool next(sql::Query &company, qsizetype rows, Range &range);

private:
    struct Document {
        QVariant id;
        qsizetype rows = 0;
    };
    // Adds the counts of a slice, in the order of their ids (two slices may
    // each hold rows of one document), taking them.
    void add(std::vector<Document> &slice);

    // The next run of the document m_documents[m_next], after m_afterId.
    bool nextRun(sql::Query &company, qsizetype rows, Range &range);

    std::vector<Document> m_documents;
    size_t m_next = 0;
    bool m_cutting = false; // m_documents[m_next] is read in runs
    qint64 m_afterId = std::numeric_limits<qint64>::min();
    bool m_byRanges = true;  // every id a whole number (or NULL)
    double m_rowsPerId = 0;  // 0: not measured
    bool m_firstLong = true; // the first range is as long as asked for
};
