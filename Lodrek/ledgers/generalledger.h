#pragma once

#include "data/booksversion.h"
#include "data/sql.h"
#include "ledgers/entryslices.h"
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
// The entry rows of a slice of the reads that gather what every part needs:
// a slice takes some milliseconds, and between two the window answers.
constexpr qint64 kLedgerSliceRows = 10000;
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
    // Fails with "Kanded muutusid aruande koostamise ajal": the books changed
    // while the report was read.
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
    ScratchLedger(const QSqlDatabase &company, const QSqlDatabase &scratch) : LedgerReader(company), m_scratch(scratch) {}
    // Inserts every remaining row of rows (its first `columns` values, in
    // order) with the scratch statement insertText; false at the first
    // failure to read or write (error()).
    bool copyRows(sql::Query &rows, const QString &insertText, int columns);

    QSqlDatabase m_scratch;
};

// One posting line of the general ledger: the entries of one document on one
// account with one entry number, client, department and project, summed in
// their ID order. The number, date and type are those of the first of them.
struct LedgerPosting {
    std::optional<qint64> entryNo;
    QString docNo;
    QString date; // stored date text
    QString docType;
    std::optional<double> debit; // none when no entry of the line has one
    std::optional<double> credit;
    QString client; // codes
    QString department;
    QString project;
};
// Its members move as bytes: a list of lines grows without copying them.
Q_DECLARE_TYPEINFO(LedgerPosting, Q_RELOCATABLE_TYPE);

// One account block of the general ledger, amounts unrounded.
struct LedgerAccount {
    QString account;
    QString name;       // from the chart; the code itself when the chart lacks the account or its name
    QString dc;         // the normal side from the chart, "D" or "C"; "" when none
    double opening = 0; // the balance before the period, debit minus credit
    // The period's turnover: the sums of the listed postings.
    double debit = 0;
    double credit = 0;
    // The postings listed: those of which an amount rounds to a cent or more,
    // by entry number (none first), date and document.
    QList<LedgerPosting> postings;

    double closing() const { return opening + debit - credit; }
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

    // The same in parts, account after account in code order: Begin reads
    // what every part needs (the balances before the period, the chart, the
    // accounts with their counts of rows) in slices of rows, stepping twice
    // and calling poll() between two slices (false from it cancels). The
    // first Next reads the first accounts, at least one, of about `rows`
    // entry rows together, through the account index; or, when they are all
    // the accounts, all rows of the period at once. The accounts after it are
    // the rest, read in ranges of documents: each later Next reads the next
    // range of about `rows` rows and hands out nothing until the last, which
    // hands out every account of the rest (one pass over the rows costs less
    // than finding the accounts' rows one by one through their index). The
    // parts together are what Load gives. When the books were written since
    // Begin, or a part's rows are not those counted, the read fails.
    bool Begin(const LedgerInputs &in, const std::function<bool()> &step, const std::function<bool()> &poll = {});
    bool Next(QList<LedgerAccount> &accounts, qsizetype rows);
    bool atEnd() const { return m_next >= m_keys.size(); }
    // The rows of a range of the rest: a few milliseconds' reading.
    static constexpr qsizetype kRestRows = 2000;

    // The page header: title, period line, account/department/project
    // filter lines and the column heading.
    static QString Header(const QString &periodLine, const LedgerInputs &in);
    static QString BodyStart();
    // Appends the body rows of the accounts (each block followed by an empty
    // row) to body.
    static void AppendRows(const QList<LedgerAccount> &accounts, const LedgerNames &names, QString &body);
    static QString BodyEnd();

private:
    bool Read(const LedgerInputs &in, const std::function<bool()> &step, const std::function<bool()> &poll);
    bool ReadPart(QList<LedgerAccount> &accounts, qsizetype rows);
    bool ReadRest(QList<LedgerAccount> &accounts, qsizetype rows);

    struct Opening {
        double debit = 0, credit = 0;
    };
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
    // The accounts of a part as its rows are read, document by document.
    struct Gathering {
        size_t first = 0, last = 0; // the part's accounts in m_keys
        qsizetype expected = 0;     // their rows as counted
        qsizetype read = 0;         // their rows read
        bool readAll = false;       // every row of the part read
        qsizetype finished = 0;     // accounts with their postings in print order and their turnover
        QList<LedgerAccount> accounts;
        QHash<QString, qsizetype> position; // of an account in accounts
        QHash<QString, qsizetype> rowCount;
    };
    void startGathering(size_t first, size_t last);
    // Reads the rows where cond holds into m_gathering, passing over those of
    // accounts before its first when skipEarlier; *rows gets the rows read.
    bool gather(const sql::Expr &cond, bool skipEarlier, qsizetype *rows = nullptr);
    // Puts the postings of the next accounts in print order and sums their
    // turnover, some `postings` of them; true when every account is done.
    bool finishAccounts(qsizetype postings);
    // The part's accounts as printed, into accounts: with those with only a
    // balance before the period, in code order.
    void handOut(QList<LedgerAccount> &accounts);
    LedgerAccount block(const QString &account) const;

    QHash<QString, Opening> m_opening;
    QHash<QString, Side> m_chart;
    std::vector<Key> m_keys; // in code order
    size_t m_next = 0;
    sql::Expr m_period;
    sql::Expr m_periodUnindexed;
    int m_partsRead = 0; // since Begin
    Gathering m_gathering;
    // The ranges of the rest: where a date or a code narrows the rows, from
    // the documents counted at Begin, so that they pass over few documents
    // the report leaves out; else slices of the document index, every
    // document being in the report.
    bool m_rangesByCounts = false;
    DocumentRanges m_documents;
    std::unique_ptr<IndexSlices> m_restSlices;
};
