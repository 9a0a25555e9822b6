#pragma once

#include "ledgers/generalledger.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

// One cash document of the period.
struct CashBookLine {
    bool receipt = false; // "H"; a payment ("G") otherwise
    std::optional<qint64> entryNo;
    QString docNo;
    QString date; // stored date text
    QString client;
    double amount = 0; // TOTALSUM; 0 when there is none
};
Q_DECLARE_TYPEINFO(CashBookLine, Q_RELOCATABLE_TYPE);

// The cash book's figures, each the double nearest to its exact sum (rounded
// once, as printed): the balance before the period, the
// period's documents, the totals of the receipts and the payments, and the
// balance after the period (the balance before it, the receipts added and
// the payments taken off one document after another).
struct CashBookFigures {
    double opening = 0;
    QList<CashBookLine> lines;
    double receipts = 0;
    double payments = 0;
    double closing = 0;
};

// The cash book of one cash account: the cash receipts ("H") and payments
// ("G") whose header account is that account, between its balance before the
// period ("Algsaldo") and after it ("Lõppsaldo"), with their totals
// ("Kokku"). It reads document headers, not entries: other documents on the
// account take no part. The balance before the period is the account's
// debit minus credit in the opening-balance document in force for the start,
// plus the receipts and minus the payments after that document's date and
// before the start. Sums are exact sums of the amounts; each printed amount
// is rounded once.
//
// The documents are read in slices of the date index of a bounded number of
// rows, the balance before the period too; the books are marked before the
// first read and asked after each, so that a write meanwhile fails the
// report rather than show a balance of two moments.
class CashBook : public LedgerReader {
public:
    // sliceRows: the document rows of a slice of the balance's read (tests
    // make it small).
    explicit CashBook(const QSqlDatabase &company, qint64 sliceRows = kLedgerSliceRows) : LedgerReader(company, sliceRows) {}

    // Reads the figures. step() after each stage (five with a start date,
    // four without); false from it cancels. False when cancelled or on a
    // database error (error()), or when the books were written while they
    // were read.
    bool Load(const QDate &from, const QDate &to, const QString &account, const std::function<bool()> &step,
              CashBookFigures &figures);

    // The same in parts: Begin reads the balance before the period in
    // slices (stepping three times with a start date, twice without, and
    // calling poll() between two slices; false from either cancels); each
    // Next reads the period's documents of the next slice of about `rows`
    // document rows of the date index, until atEnd(). The figures so far
    // (figures(): the opening, the sums and the closing; its lines are
    // those handed out) are what Load gives at the end.
    bool Begin(const QDate &from, const QDate &to, const QString &account, const std::function<bool()> &step,
               const std::function<bool()> &poll = {});
    bool Next(QList<CashBookLine> &lines, qsizetype rows);
    bool atEnd() const { return !m_slices || m_slices->atEnd(); }
    const CashBookFigures &figures() const { return m_figures; }
    // The document rows of a part after the first: a few milliseconds' reading.
    static constexpr qsizetype kRestRows = 2000;

    // The page header: title, period line, the account line and the column heading.
    static QString Header(const QString &periodLine, const QString &account, const LedgerNames &names);
    // The body: the table with the opening row, the documents, the totals and the closing row.
    static QString Body(const CashBookFigures &figures, const LedgerNames &names);
    // The same in parts: the opening row; the documents' rows; the totals and
    // the closing row.
    static QString BodyStart(double opening);
    static void AppendRows(const QList<CashBookLine> &lines, const LedgerNames &names, QString &body);
    static QString BodyEnd(const CashBookFigures &figures);

private:
    bool Read(const QDate &from, const QDate &to, const QString &account, const std::function<bool()> &step,
              const std::function<bool()> &poll);
    bool ReadPart(QList<CashBookLine> &lines, qsizetype rows);

    // The exact sums behind the figures: the closing balance is made of
    // them, not of their doubles.
    void setFigures();

    sql::Expr m_cash; // the account's cash documents, on columns no slice follows
    std::unique_ptr<IndexSlices> m_slices;
    MoneySum m_opening, m_receipts, m_payments;
    CashBookFigures m_figures; // without lines
};
