#pragma once

#include "data/booksversion.h"
#include "data/sql.h"
#include "reports/entryslices.h"
#include "ledgers/ledgerheader.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QTypeInfo>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

// What a ledger or day book run reads from its panel: the period (either
// date may be null), the exact codes it is narrowed to ("" for all) and the
// names printed beside codes.
struct LedgerInputs {
    QDate from;
    QDate to;
    QString account;
    QString department;
    QString project;
    LedgerNames names = {};
};

// Where a ledger's rows are exact codes: ACCOUNT, DEPARTMENTID and
// PROJECTID equal to the codes that are set.
sql::Expr ledgerCodeCondition(const LedgerInputs &in);
// The same within the period: TRDATE from the start to the end, where set.
sql::Expr ledgerPeriodCondition(const LedgerInputs &in);
// The same with no term served by an index: for reads through a range of
// another index, which then needs no sort.
sql::Expr ledgerUnindexedPeriod(const LedgerInputs &in);
// The period's dates as stored date texts, a missing one null.
IndexSlices::Range ledgerPeriodDates(const LedgerInputs &in);
// The inputs whose entry rows a ledger reads: in, its dates left out when
// the period holds every entry row of the books (every row dated, the first
// and the last date within it, as the date index gives them). Then the rows
// are found in the order of the account or the document index alone, with
// no row read to test its date, and read from the first slices of that
// index. False on a database error (q.error()).
bool ledgerRowInputs(sql::Query &q, const LedgerInputs &in, LedgerInputs &rows);
// Slices of about `size` entry rows of the inputs' codes with dates in
// `dates` (stored date texts): through the index of a code when one is set,
// else through the date index when a date bounds them, else through
// `column`'s index in slices of `columnSize`; rest gets the inputs' terms a
// statement over a slice adds.
std::unique_ptr<IndexSlices> ledgerSlices(const QSqlDatabase &db, const LedgerInputs &in, const IndexSlices::Range &dates,
                                          const SqlId &column, qint64 size, qint64 columnSize, sql::Expr &rest);
// The entry rows where cond holds, document by document (DOCID), each
// document's rows in their ID order: DOCID, DOCTYPE, ENTRYNO, DOCNO, TRDATE,
// ACCOUNT, DSUM, CSUM, CLIENTID, DEPARTMENTID, PROJECTID.
sql::Select entryRowsByDocument(const sql::Expr &cond);

// The entry rows of a part of a ledger read and printed for the report
// window: the first part is enough for its first pages.
constexpr qsizetype kLedgerPartRows = 600;
// Slices of every row counted from the account or the document index alone
// take this many times the rows: the index's entries read that much faster
// than rows (the account index's more so, as its groups are few, while each
// document's count is read as a row).
constexpr qint64 kAccountIndexSpeed = 10;
constexpr qint64 kDocumentIndexSpeed = 4;

// A computation that reads company data; a failure keeps the database's
// error text.
class LedgerReader {
public:
    QString error() const { return m_error; }

protected:
    explicit LedgerReader(const QSqlDatabase &company, qint64 sliceRows = kLedgerSliceRows)
        : m_company(company), m_sliceRows(sliceRows), m_parts(company), m_versions(company)
    {}
    bool fail(const QString &error);
    // The mark of the books as a read in parts begins; false on a database
    // error.
    bool markBooks();
    // False, failing with booksChanged(), when the books were written since
    // markBooks (or on a database error): the parts would not be of one
    // moment of the books.
    bool booksUnchanged();
    // Fails with booksChangedText(): the books changed while the report was
    // read.
    bool booksChanged();

    QSqlDatabase m_company;
    qint64 m_sliceRows;
    QString m_error;
    // Reads the parts: a part's statement is prepared once for them all.
    sql::Query m_parts;

private:
    sql::Query m_versions;
    BooksVersion m_books;
};

// A computation that gathers company data into a panel's scratch tables and
// writes its document from them.
class ScratchLedger : public LedgerReader {
protected:
    ScratchLedger(const QSqlDatabase &company, const QSqlDatabase &scratch, qint64 sliceRows = kLedgerSliceRows)
        : LedgerReader(company, sliceRows), m_scratch(scratch)
    {}
    // Inserts every remaining row of rows (its first `columns` values, in
    // order) with the scratch statement insertText; false at the first
    // failure to read or write (error()).
    bool copyRows(sql::Query &rows, const QString &insertText, int columns);

    QSqlDatabase m_scratch;
};

// One posting line of the general ledger: the entries of one document on one
// account with one entry number, client, department and project, summed
// exactly. The number, date and type are those of the first of them.
struct LedgerPosting {
    std::optional<qint64> entryNo;
    QString docNo;
    QString date; // stored date text
    QString docType;
    MoneySum debit; // empty when no entry of the line has one
    MoneySum credit;
    QString client; // codes
    QString department;
    QString project;
};
// Its members move as bytes: a list of lines grows without copying them.
Q_DECLARE_TYPEINFO(LedgerPosting, Q_RELOCATABLE_TYPE);

// One account block of the general ledger, amounts exact; or a piece of
// one, as a long account comes in parts: its opening line is printed with the
// piece that starts it, its turnover and closing lines with the one that ends
// it.
struct LedgerAccount {
    QString account;
    QString name;     // from the chart; the code itself when the chart lacks the account or its name
    QString dc;       // the normal side from the chart, "D" or "C"; "" when none
    MoneySum opening; // the balance before the period, debit minus credit
    // The period's turnover: the sums of the listed postings (of a piece, of
    // those up to its end).
    MoneySum debit;
    MoneySum credit;
    // The postings listed: those of which an amount rounds to a cent or more,
    // by entry number (none first), date and document.
    QList<LedgerPosting> postings;
    bool starts = true;
    bool ends = true;

    MoneySum closing() const { return opening + debit - credit; }
};
Q_DECLARE_TYPEINFO(LedgerAccount, Q_RELOCATABLE_TYPE);

// The general ledger: per account the balance before the period, every
// posting of the period, the turnover and the closing balance.
//
// Load reads and computes the account blocks; the document is printed from
// them. The balance before the period is the opening balance document in
// force for the start (the latest dated before it, the lowest ID on a shared
// date) plus the entries after its date and before the start; without a
// start there is none. Postings are summed per account, document, entry
// number, client, department and project, so two documents never merge into
// one line. An account is listed when its balance before the period rounds
// to a cent or more or a posting of it is listed.
class GeneralLedger : public LedgerReader {
public:
    // sliceRows: the entry rows of a slice of Begin's reads (tests make it small).
    explicit GeneralLedger(const QSqlDatabase &company, qint64 sliceRows = kLedgerSliceRows) : LedgerReader(company, sliceRows) {}

    // The listed accounts in code order. step() advances the progress three
    // times; false from it cancels. False when cancelled or on a database
    // error (error()); accounts then holds nothing.
    bool Load(const LedgerInputs &in, const std::function<bool()> &step, QList<LedgerAccount> &accounts);

    // The same in parts, account after account in code order, a long account
    // in pieces: Begin reads what every part needs (the balances before the
    // period, the chart, the accounts with their counts of rows) in slices of
    // rows, stepping twice and calling poll() between two slices (false from
    // it cancels). The first Next reads the first accounts whole, of about
    // `rows` entry rows together (no more than three times that), through the
    // account index; where a period leaves rows out and no code narrows them,
    // of those counted within a few slices of that index once one is whole,
    // and through the date index when the period holds fewer rows than those
    // slices would take as long to read. When the next account is too long
    // for that, its first
    // postings in print order: its rows' entry numbers, dates and documents
    // are sorted in slices by the database (poll() called between two; false
    // from it cancels, with no error), and the documents of the first are
    // read. Every Next hands out no more than `rows` postings. The
    // rest, the accounts after those read whole, is read in ranges of
    // documents: each later Next reads the next range of about `rows` rows
    // and hands out nothing until the last; from then on each Next hands out
    // accounts and pieces of accounts of no more than `rows` postings
    // together (one pass over the rows costs less than finding the accounts'
    // rows one by one through their index). The parts together are what Load
    // gives. When the books were written since Begin, or a part's rows are
    // not those counted, the read fails.
    bool Begin(const LedgerInputs &in, const std::function<bool()> &step, const std::function<bool()> &poll = {});
    bool Next(QList<LedgerAccount> &accounts, qsizetype rows, const std::function<bool()> &poll = {});
    bool atEnd() const { return !m_counting && m_next >= m_keys.size() && m_handing.at >= m_handing.accounts.size(); }
    // The rows of a range of the rest: a few milliseconds' reading.
    static constexpr qsizetype kRestRows = 2000;

    // The widest texts of the ledger's columns, for the heading's table and
    // the body's (see qtfWidest), as Begin found them: dates, document types
    // and amounts up to the largest the books take, each with its heading;
    // the names of the clients and the codes of the departments and
    // projects the books' entries hold. Without Begin, the clients',
    // departments' and projects' columns keep their shares.
    QString columns() const { return m_columns.isEmpty() ? columnsOf(nullptr, nullptr, nullptr) : m_columns; }
    // The page header: title, period line, account/department/project
    // filter lines and the column heading, its columns as `columns` states.
    static QString Header(const QString &periodLine, const LedgerInputs &in,
                          const QString &columns = columnsOf(nullptr, nullptr, nullptr));
    static QString BodyStart(const QString &columns = columnsOf(nullptr, nullptr, nullptr));
    // Appends the body rows of the accounts (each block followed by an empty
    // row) to body.
    static void AppendRows(const QList<LedgerAccount> &accounts, const LedgerNames &names, QString &body);
    static QString BodyEnd();

private:
    // The code "w" of the ledger's columns: clients' names, departments' and
    // projects' codes as given (null: unknown, the column keeps its share).
    static QString columnsOf(const QStringList *clients, const QStringList *departments, const QStringList *projects);
    bool readColumns(sql::Query &q, const LedgerInputs &in);
    bool Read(const LedgerInputs &in, const std::function<bool()> &step, const std::function<bool()> &poll);
    bool ReadPart(QList<LedgerAccount> &accounts, qsizetype rows, const std::function<bool()> &poll);
    bool ReadFirst(qsizetype rows, const std::function<bool()> &poll);
    bool ReadRest(qsizetype rows);

    // The balance before the period, added exactly from the parts it is
    // read in.
    using Opening = EntrySums;
    struct Side {
        QString name;
        QString dc;
    };
    // An account as listed: its code text, the values the books hold it
    // under (an empty code stands for NULL and "" alike) and its rows.
    struct Key {
        QString account;
        QVariantList values;
        bool empty = false;
        qsizetype rows = 0;
    };
    // An entry row as a ledger line is summed from it.
    struct EntryRow {
        QVariant account, entryNo, client, department, project;
        QString docNo, date, docType;
        std::optional<double> debit, credit;
    };
    // An account read, its postings in the order read.
    struct Gathered {
        LedgerAccount account;
        bool inOrder = true; // the postings as read are in print order
        bool last = true;    // no more of them come in a later part
    };
    // The accounts of a part as its rows are read, document by document.
    struct Gathering {
        size_t first = 0, last = 0; // the part's accounts in m_keys
        qsizetype expected = 0;     // their rows as counted
        qsizetype read = 0;         // their rows read
        std::vector<Gathered> accounts;
        QHash<QString, qsizetype> position; // of an account in accounts
        QHash<QString, qsizetype> rowCount;
        // The rows of the document read last: a range may end within it.
        std::vector<EntryRow> document;
        QVariant docId;
    };
    // The first postings of an account too long for the first part: the
    // documents whose rows on it come first in print order.
    struct FirstSlice {
        QVariantList documents;
        qsizetype rows = 0; // the account's rows in them
    };
    // The accounts read, handed out in code order, each in pieces of its
    // postings in print order: runs of them put in order one by one, then
    // merged.
    struct Handing {
        std::vector<Gathered> accounts;
        size_t at = 0; // the account being handed out
        struct Run {
            qsizetype next = 0, end = 0;
        };
        std::vector<Run> runs; // of accounts[at]
        size_t runsSorted = 0;
        bool merging = false;     // every run in order
        std::vector<size_t> heap; // of runs with postings left, the next first
    };
    // The account whose pieces are being handed out, as far as they went.
    struct Current {
        QString account;
        MoneySum debit, credit;
        bool started = false; // its opening line handed out
    };

    // Counts the accounts' rows of the next slice of m_counting; at its end
    // the accounts are all in m_keys, in code order. False on a database
    // error.
    bool countSlice();
    // Adds the sums of each account of a read of accountSums to its balance
    // before the period; rows of no amount add no account when
    // skipWithoutAmounts. False on a database error or a sum that does not read.
    bool addOpening(sql::Query &q, const sql::Statement &sums, bool skipWithoutAmounts);
    // Adds the next slice of m_openingSlices; false on a database error or
    // when the books changed.
    bool openingSlice();
    Key &countedKey(const QString &account);
    // The accounts counted whole so far, in code order, and the one being
    // counted after them.
    std::vector<Key> countedKeys() const;
    void startGathering(size_t first, size_t last);
    // Reads the rows where cond holds into m_gathering, passing over those of
    // accounts before its first when skipEarlier, and those of the slice
    // handed out before; *rows gets the rows read. The document read last is
    // kept open for the next range unless closeDocument.
    bool gather(const sql::Expr &cond, bool skipEarlier, bool closeDocument, qsizetype *rows = nullptr);
    void postDocument();
    // The documents of the first postings of account k, of fewer than `rows`
    // of its rows; nothing when its first document alone has more, or its
    // values are not those this reading can sort like the print order. False
    // when cancelled or on a database error.
    bool findFirstSlice(const Key &k, qsizetype rows, const std::function<bool()> &poll, FirstSlice &slice);
    // The part's accounts to hand out, in code order: with those with only a
    // balance before the period.
    void startHanding();
    // Hands out pieces of the accounts read, of about `rows` postings
    // together; nothing while the postings of a long account are being put in
    // order.
    void handOut(QList<LedgerAccount> &accounts, qsizetype rows);
    // Puts the postings of the account being handed out in order, run by
    // run, some `postings` of them; true when they are.
    bool orderRuns(qsizetype postings);
    LedgerAccount block(const QString &account) const;
    void clearParts();

    QHash<QString, Opening> m_opening;
    QHash<QString, Side> m_chart;
    QString m_columns;
    std::vector<Key> m_keys; // in code order
    // The count of the accounts' rows, slice by slice, while it goes on: the
    // accounts counted, in the order counted.
    std::unique_ptr<IndexSlices> m_counting;
    sql::Expr m_countRest;
    bool m_inCodeOrder = false; // the slices follow the account index
    // The first part's accounts counted in code order with their balances
    // before the period, both counted again after it through the date index
    // (m_rowsIn: the inputs of the rows read): first the balances, from the
    // opening document's (m_openingDocument), then the period's rows.
    bool m_countAgain = false;
    LedgerInputs m_rowsIn;
    std::optional<IndexSlices::Range> m_openingDates; // the entries' dates the balance adds
    QHash<QString, Opening> m_openingDocument;
    std::unique_ptr<IndexSlices> m_openingSlices;
    sql::Expr m_openingRest;
    std::vector<Key> m_counted;
    QHash<QString, size_t> m_keyOf;
    // The last account counted, and whether its rows go on in the next slice.
    struct Frontier {
        QString account;
        bool open = false;
    };
    std::optional<Frontier> m_countedTo;
    qint64 m_countSlices = 0; // the count's slices read
    // A short period counted whole at Begin through the date index, with the
    // balances before it: the first part's rows are read through it too.
    bool m_byDate = false;
    size_t m_next = 0;
    sql::Expr m_period;
    sql::Expr m_periodUnindexed;
    int m_partsRead = 0; // since Begin
    Gathering m_gathering;
    Handing m_handing;
    Current m_current;
    // The account the first part handed out a slice of, and its documents in
    // it: the rest reads on from there.
    QString m_sliced;
    std::vector<qint64> m_slicedDocuments; // ascending
    qsizetype m_slicedRows = 0;
    qsizetype m_readTotal = 0, m_expectedTotal = 0; // of the rest's ranges
    // The ranges of the rest: where a date or a code narrows the rows, from
    // the documents counted at Begin, so that they pass over few documents
    // the report leaves out; else slices of the document index, every
    // document being in the report.
    bool m_rangesByCounts = false;
    DocumentRanges m_documents;
    std::unique_ptr<IndexSlices> m_restSlices;
};
