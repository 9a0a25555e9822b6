#pragma once

#include "ledgers/generalledger.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <functional>

// The sales ("A") or purchase ("B") invoice ledger: client by client, the
// invoices of the period with their totals, what has been paid on them and
// what is still open.
//
// Load gathers into the scratch table CLEDGER one row per invoice whose
// TRDATE lies in the period, and one row per invoice settled by payment rows
// (DOCROW.IDOCID) of payment documents whose TRDATE lies in the period, the
// payments summed per invoice. The paid amount always comes from the payment
// rows, never from the invoice's own PAYSUM. Sections then reads the table in
// one ordered pass: per client (in code order, the rows without a client
// first) one line per invoice and account.

enum class ClientLedgerVariant {
    Unpaid = 0, // "Tasumata arved": what is still open
    All = 1,    // "Arved ja tasumised": every invoice with its payments
    Due = 2,    // "Arved tasumistähtaeg": still open and due by a date
};

// What a run reads from the panel: the mode letter, the period (either date
// may be null), the exact client and account codes ("" for all) and the
// names printed beside codes.
struct ClientLedgerInputs {
    QString mode;
    QDate from;
    QDate to;
    QString client;
    QString account;
    LedgerNames names = {};
};

// One listed invoice: dates as stored date text ("" when none); the total
// and the paid amount unrounded.
struct ClientLedgerLine {
    QString docNo;
    QString date;
    QString dueDate;
    QString account;
    double total = 0;
    double paid = 0;
};

// A client with at least one listed line; total and paid are the unrounded
// sums of its lines.
struct ClientLedgerSection {
    QString client; // code, "" for the invoices without one
    QList<ClientLedgerLine> lines;
    double total = 0;
    double paid = 0;
};

// The listed sections and the sums of their totals and paid amounts.
struct ClientLedgerFigures {
    QList<ClientLedgerSection> sections;
    double total = 0;
    double paid = 0;
};

class ClientLedger : public ScratchLedger {
public:
    ClientLedger(const QSqlDatabase &company, const QSqlDatabase &scratch);

    static QStringList createStatements();
    static QStringList tables();

    // Refills CLEDGER in one transaction. step() advances the progress four
    // times; false from it cancels. False when cancelled or on a database
    // error (error()).
    bool Load(const ClientLedgerInputs &in, const std::function<bool()> &step);

    // The listed lines of the variant, by client, and their sums. dueText is the stored date
    // text of the due date ("" when none), read only by ClientLedgerVariant::Due:
    // a line is due when its due date is not after it (no due date counts as
    // the earliest). False on a database error; figures then holds nothing.
    bool Figures(ClientLedgerVariant variant, const QString &dueText, ClientLedgerFigures &figures);

    // "Müügiarved" for mode "A", "Ostuarved" for "B" (the lookup key).
    static const char *Title(const QString &mode);
    // The page header: title, variant line, period line, the due date line
    // (ClientLedgerVariant::Due with a due date), client and account filter
    // lines, the column heading.
    static QString Header(const ClientLedgerInputs &in, ClientLedgerVariant variant, const QString &periodLine,
                          const QDate &dueDate);
    // The body: a section per client (by its name from names) with its lines
    // and "saldo" line, then "Kokku" when any client is listed.
    static QString Body(const ClientLedgerFigures &figures, const LedgerNames &names);
};
