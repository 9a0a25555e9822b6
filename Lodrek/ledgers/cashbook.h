#pragma once

#include "ledgers/generalledger.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <functional>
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

// The cash book's figures, unrounded: the balance before the period, the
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
// before the start. Sums are of the unrounded amounts; each printed amount is
// rounded once.
class CashBook : public LedgerReader {
public:
    explicit CashBook(const QSqlDatabase &company) : LedgerReader(company) {}

    // Reads the figures. step() after each stage (five with a start date,
    // four without); false from it cancels. False when cancelled or on a
    // database error (error()).
    bool Load(const QDate &from, const QDate &to, const QString &account, const std::function<bool()> &step,
              CashBookFigures &figures);

    // The page header: title, period line, the account line and the column heading.
    static QString Header(const QString &periodLine, const QString &account, const LedgerNames &names);
    // The body: the table with the opening row, the documents, the totals and the closing row.
    static QString Body(const CashBookFigures &figures, const LedgerNames &names);
};
