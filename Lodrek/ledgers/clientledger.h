#pragma once

#include "ledgers/generalledger.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

// The sales ("A") or purchase ("B") invoice ledger: client by client, the
// invoices of the period with their totals, what has been paid on them and
// what is still open.
//
// The lines are read client by client, in the order of the index on the
// documents' client (the lines without a client first), in slices of a
// bounded number of documents: a slice's invoices make one line each, and
// the payment rows (DOCROW.IDOCID) of payment documents whose TRDATE lies
// in the period make one line per invoice they settle, their sums added, in
// the slice of the client of its latest payment; an invoice's line and its
// payments' line are one line when their client and account agree. The
// paid amount always comes from the payment rows, each in cents, never from
// the invoice's own PAYSUM. A client's lines are handed out once its slices
// are read, by invoice id and account; so the first clients are there
// before the last are read, and a write to the books meanwhile fails the
// read.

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

// One listed invoice: dates as stored date text ("" when none). Its figures
// are those of the one rule of settlement (documents/settlement.h), so that
// every line foots as printed: "Summa" is its total in cents, "Tasutud" what
// its payment rows pay, each row in cents, and "Jääk" the one less the other.
struct ClientLedgerLine {
    QString docNo;
    QString date;
    QString dueDate;
    QString account;
    double invoiceTotal = 0; // TOTALSUM as read, as the rule takes it (0 without the invoice)
    qint64 paidCents = 0;
    qint64 totalCents() const;
    qint64 unpaidCents() const;
};

// A client with at least one listed line; its figures are the sums of its
// lines' printed figures, in cents. Or a piece of one, as a long client
// comes in parts: its name is printed with the piece that starts it, its
// "saldo" line (the sums of all its lines) with the one that ends it.
struct ClientLedgerSection {
    QString client; // code, "" for the invoices without one
    QList<ClientLedgerLine> lines;
    qint64 totalCents = 0;
    qint64 paidCents = 0;
    bool starts = true;
    bool ends = true;
    qint64 unpaidCents = 0; // what its lines leave to pay
};

// The listed sections and the sums of their printed figures ("Kokku").
struct ClientLedgerFigures {
    QList<ClientLedgerSection> sections;
    qint64 totalCents = 0;
    qint64 paidCents = 0;
    qint64 unpaidCents = 0;
};

class ClientLedger : public LedgerReader {
public:
    // sliceRows: the rows of a slice of Load's reads (tests make it small).
    explicit ClientLedger(const QSqlDatabase &company, qint64 sliceRows = kLedgerSliceRows);
    ~ClientLedger();

    // Reads every line in slices, step() three times, poll() (when set)
    // between two slices; false from either cancels. False when cancelled,
    // on a database error or when the books were written meanwhile
    // (error()). For a variant that lists the open lines alone (Unpaid,
    // Due), only the lines it may list are read: an invoice that its
    // payments of the period settle is left out with them, and Figures or
    // List of All after such a read would miss them.
    bool Load(const ClientLedgerInputs &in, const std::function<bool()> &step, const std::function<bool()> &poll = {},
              ClientLedgerVariant variant = ClientLedgerVariant::All);
    // The same read in parts: Begin marks the books and reads nothing (false
    // on a database error); List then starts the handing out, and each Next
    // reads the next slice when no client read is left to hand out.
    bool Begin(const ClientLedgerInputs &in, ClientLedgerVariant variant = ClientLedgerVariant::All);

    // The listed lines of the variant, by client, and their sums. dueText is the stored date
    // text of the due date ("" when none), read only by ClientLedgerVariant::Due:
    // a line is due when its due date is not after it (no due date counts as
    // the earliest). From what Load read; it may be asked again.
    void Figures(ClientLedgerVariant variant, const QString &dueText, ClientLedgerFigures &figures);

    // The same in parts: List starts them; each Next hands out pieces of
    // sections of about `rows` lines together of the clients read (the lines
    // of a client are put in order as it is reached), letting go of what it
    // handed out, or, with none left, reads one slice of clients after
    // Begin (and may hand out nothing), until atEnd(). False on a database
    // error or when the books were written since Begin (error()). BodyEnd
    // then closes the body with the sums of all.
    void List(ClientLedgerVariant variant, const QString &dueText);
    bool Next(QList<ClientLedgerSection> &sections, qsizetype rows);
    bool atEnd() const;
    // The first clients are read (those read through the client index):
    // what else is read comes in the one pass of the rest, whose clients
    // are handed out at its end.
    bool firstClientsRead() const;
    QString BodyEnd() const;

    // "Müügiarved" for mode "A", "Ostuarved" for "B" (the lookup key).
    static const char *Title(const QString &mode);
    // The page header: title, variant line, period line, the due date line
    // (ClientLedgerVariant::Due with a due date), client and account filter
    // lines, the column heading.
    static QString Header(const ClientLedgerInputs &in, ClientLedgerVariant variant, const QString &periodLine,
                          const QDate &dueDate);
    // Appends the sections (or pieces) to body, each by its client's name
    // from names with its lines and "saldo" line.
    static void AppendRows(const QList<ClientLedgerSection> &sections, const LedgerNames &names, QString &body);
    // The body: the sections, then "Kokku" when any client is listed.
    static QString Body(const ClientLedgerFigures &figures, const LedgerNames &names);

private:
    struct Client;
    struct Listing;
    struct Reading;

    // The first clients' slices read before the rest is read in one pass.
    static constexpr qsizetype kClientSlices = 4;
    // Reads the next slice (of clients, or of the rest); the clients it
    // completes go to m_order. False on a database error or a write since
    // Begin.
    bool ReadSlice();
    bool ReadRest();
    sql::Select paymentsOf(const sql::Expr &slice) const;
    // Whether the slice holds an invoice of the mode or a payment document
    // of it with rows: a slice without one has no line to read, and its two
    // reads, dearer to make ready than to run, are spared.
    bool holdsDocuments(const sql::Expr &slice, bool &any);
    // The slice's invoices; the lines of payments of the slice (of
    // `invoices` when given) whose latest payer is one of `clients`.
    bool readInvoices(const sql::Expr &slice, const sql::Expr &terms);
    bool readPayments(const sql::Expr &slice, const sql::Expr &invoices, const sql::Expr &clients);
    // The clients read are whole; and every one when last.
    bool complete(bool last = true);
    bool readDone() const;
    void clearRead();
    size_t clientIndex(const QVariant &client);
    // Adds a line of an invoice or of an invoice's payments to its client's.
    void add(const QVariant &client, const QVariant &id, const QVariant &account, ClientLedgerLine &&line, bool invoice);
    // Hands out pieces of the sections of about `rows` lines, letting go of
    // the lines handed out when release.
    void handOut(QList<ClientLedgerSection> &sections, qsizetype rows, bool release);

    // Where an invoice's line is, while reading.
    struct Place {
        size_t client = 0, line = 0;
    };

    std::vector<Client> m_clients;
    QHash<QString, size_t> m_clientAt;      // a client code's, while reading
    QHash<QString, size_t> m_otherClientAt; // NULL's, or a value not text's, by its key
    QHash<qint64, Place> m_invoiceAt;
    QHash<QString, Place> m_otherInvoiceAt; // of an id not a whole number, by its key
    std::vector<size_t> m_order;            // of m_clients read whole, in code order
    std::unique_ptr<Reading> m_reading;
    std::unique_ptr<Listing> m_listing;
};
