#include "ledgers/clientledger.h"

#include "data/schema.h"
#include "data/sql.h"
#include "data/values.h"
#include "documents/settlement.h"
#include "core/formtext.h"
#include "ledgers/ledgerheader.h"
#include "qtf/qtf.h"

#include <algorithm>
#include <limits>

namespace {

// The payment documents whose rows settle the mode's invoices.
QVariantList paymentTypes(const QString &mode)
{
    if (mode == u"B")
        return {QStringLiteral("G"), QStringLiteral("E")};
    return {QStringLiteral("H"), QStringLiteral("F")};
}

bool listed(ClientLedgerVariant variant, const QString &dueText, const ClientLedgerLine &line)
{
    const bool open = !isSettled(line.unpaidCents());
    const QString &lineDue = line.dueDate;
    switch (variant) {
    case ClientLedgerVariant::Unpaid:
        return open;
    case ClientLedgerVariant::All:
        return true;
    case ClientLedgerVariant::Due:
        return open && lineDue <= dueText;
    }
    return false;
}

QString money(qint64 cents) { return AmountText(CentsMoney(cents)); }

// A column of DOCHEADER or DOCROW as a statement names it: by its alias, or
// by its table when it has none.
sql::Expr column(const char *alias, const SqlId &table, const SqlId &name)
{
    return alias ? sql::Expr(alias, name) : sql::Expr(table, name);
}

// The inputs' terms on a document's header named by `head`: the period and
// the client. None is served by an index (the documents are read through
// another index or by id).
sql::Expr unindexedHead(const char *head, const SqlId &name) { return sql::unindexed(column(head, col::DOCHEADER, name)); }
sql::Expr headTerms(const ClientLedgerInputs &in, const char *head)
{
    sql::Expr terms;
    if (in.from.isValid())
        terms = terms && (unindexedHead(head, col::TRDATE) >= QVariant(SqlDateText(in.from)));
    if (in.to.isValid())
        terms = terms && (unindexedHead(head, col::TRDATE) <= QVariant(SqlDateText(in.to)));
    if (!in.client.isEmpty())
        terms = terms && unindexedHead(head, col::CLIENTID) == QVariant(in.client);
    return terms;
}

// The inputs' terms on an invoice: its header's, and its account.
sql::Expr invoiceTerms(const ClientLedgerInputs &in, const char *head)
{
    if (in.account.isEmpty())
        return headTerms(in, head);
    return headTerms(in, head) && unindexedHead(head, col::ACCOUNT) == QVariant(in.account);
}

// The inputs' terms on a payment row (named by `row`) and its document's
// header (`head`): the header's, the row's account and the mode's payment
// types.
sql::Expr paymentTerms(const ClientLedgerInputs &in, const char *head, const char *row)
{
    sql::Expr terms = headTerms(in, head);
    if (!in.account.isEmpty())
        terms = terms && column(row, col::DOCROW, col::ACCOUNT) == QVariant(in.account);
    return terms && sql::in(unindexedHead(head, col::DOCTYPE), paymentTypes(in.mode));
}

// Whether two values are one client (or account) to the lines below: a
// text, a whole number or NULL, equal and of one kind. (Other kinds, which
// only a damaged file holds, count as different: the test only leaves out.)
sql::Expr sameKey(const sql::Expr &a, const sql::Expr &b)
{
    return sql::in(sql::typeOf(a), {QStringLiteral("text"), QStringLiteral("integer"), QStringLiteral("null")})
        && sql::typeOf(a) == sql::typeOf(b) && sql::coalesce(a == b, sql::isNull(a));
}

// Of the payment rows of one invoice (`row`, their headers `head`) summed
// as one group, with the invoice's header named by `invoice`: whether the
// group makes one line with the invoice and leaves nothing open on it. Its
// rows all have the invoice's client and account, so the payments' line
// joins the invoice's whoever paid last; and they settle the invoice by the
// one rule of settlement, as the listing's own test does. Any other line, a
// NULL among the values included, is left to the listing's own test.
sql::Expr settledGroup(const char *invoice, const char *head, const char *row)
{
    const sql::Expr total = column(invoice, col::DOCHEADER, col::TOTALSUM);
    return sql::in(sql::typeOf(total), {QStringLiteral("integer"), QStringLiteral("real")})
        && settledInStatement(total, sql::sum(sql::cents(column(row, col::DOCROW, col::SUM))))
        && (sql::countAll()
            == sql::sum(sameKey(column(head, col::DOCHEADER, col::CLIENTID), column(invoice, col::DOCHEADER, col::CLIENTID))
                        && sameKey(column(row, col::DOCROW, col::ACCOUNT), column(invoice, col::DOCHEADER, col::ACCOUNT))));
}

// The "Kokku" row that closes the body.
QString totalRow(qint64 totalCents, qint64 paidCents, qint64 unpaidCents)
{
    return QStringLiteral("{{1:1:1:1:1:1:1~;-3 [2* %1 :: :: :: :: [> %2]:: [> %3]:: [> %4]]}}")
        .arg(form::text("Kokku"), money(totalCents), money(paidCents), money(unpaidCents));
}

// A value as a key: equal values of one type give one key, values of two
// types two (the database's grouping of the columns read).
QString valueKey(const QVariant &v)
{
    if (v.isNull())
        return QStringLiteral("n");
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
        return u'i' + QString::number(v.toLongLong());
    case QMetaType::Double:
        return u'r' + QString::number(v.toDouble(), 'g', 17);
    case QMetaType::QString:
        return u't' + v.toString();
    default:
        return u'b' + QString::fromLatin1(v.toByteArray().toHex());
    }
}

} // namespace

qint64 ClientLedgerLine::totalCents() const { return invoiceCents(invoiceTotal); }

qint64 ClientLedgerLine::unpaidCents() const { return ::unpaidCents(invoiceTotal, paidCents); }

// A line of a client: its invoice id and account as the books hold them.
struct ClientLedger::Client {
    QVariant client;
    struct Line {
        QVariant id, account;
        ClientLedgerLine line;
        bool invoiced = false; // an invoice's own line (its number the invoice's)
    };
    std::vector<Line> lines;
    bool inOrder = false;
};

// The handing out of the lines of a variant.
struct ClientLedger::Listing {
    ClientLedgerVariant variant = ClientLedgerVariant::All;
    QString dueText;
    size_t at = 0;                          // in m_order
    size_t lineAt = 0;                      // of that client
    bool started = false;                   // its first piece handed out
    qint64 total = 0, paid = 0, unpaid = 0; // of its lines handed out
    bool any = false;                       // a client was listed
    qint64 allTotal = 0, allPaid = 0, allUnpaid = 0;
};

// The read in slices: the first clients through the index on the
// documents' client, so that they are there at once; the rest, every
// client after those, as one pass over the mode's invoices by the type
// index and over the payment rows by the index of the invoice they settle,
// which reads the rows in the order they are kept, as a read by client
// cannot. For the open lines alone, an invoice that payments name comes in
// that pass with their group, when the group leaves it open.
struct ClientLedger::Reading {
    std::unique_ptr<IndexSlices> slices;   // by client
    qsizetype clientSlices = 0;            // read
    std::unique_ptr<IndexSlices> invoices; // of the rest
    std::unique_ptr<IndexSlices> payments;
    sql::Expr rest;         // the clients of the rest
    sql::Expr restInvoices; // and their invoices (the open lines alone: those of an open group come with it)
    bool done = false;      // every line read
    QString type;           // of the mode's invoices
    QVariantList payTypes;  // the types of its payment documents
    sql::Expr invoiceTerms; // the terms on an invoice besides the slice's
    sql::Expr restTerms;    // of the rest's invoices
    sql::Expr paymentTerms; // on a payment row and its header
    sql::Expr openInvoice;  // for the open lines alone: the invoice a group settles (a join's terms)
    sql::Expr openGroup;    // and whether the group leaves it open
    size_t whole = 0;       // m_clients before this are read whole
    qsizetype lines = 0;    // read
    // The payments' lines of clients not yet read whole: added once their
    // invoices are.
    struct Payments {
        QVariant client, id, account;
        ClientLedgerLine line;
    };
    std::vector<Payments> pending;
};

ClientLedger::ClientLedger(const QSqlDatabase &company, qint64 sliceRows) : LedgerReader(company, sliceRows) {}

ClientLedger::~ClientLedger() = default;

size_t ClientLedger::clientIndex(const QVariant &client)
{
    // A text by itself; NULL and values of other types (a damaged file) by
    // their keys.
    const bool text = client.metaType().id() == QMetaType::QString && !client.isNull();
    QHash<QString, size_t> &index = text ? m_clientAt : m_otherClientAt;
    const QString key = text ? client.toString() : valueKey(client);
    auto at = index.constFind(key);
    if (at == index.cend()) {
        at = index.insert(key, m_clients.size());
        m_clients.push_back({client, {}, false});
    }
    return *at;
}

void ClientLedger::add(const QVariant &client, const QVariant &id, const QVariant &account, ClientLedgerLine &&line, bool invoice)
{
    const size_t at = clientIndex(client);
    std::vector<Client::Line> &lines = m_clients[at].lines;
    // An invoice comes once, before the payments: the place of its line is
    // kept by its id.
    const bool whole = id.metaType().id() == QMetaType::LongLong || id.metaType().id() == QMetaType::Int;
    const QString key = whole ? QString() : valueKey(id);
    if (invoice) {
        const Place place{at, lines.size()};
        if (whole)
            m_invoiceAt.insert(id.toLongLong(), place);
        else
            m_otherInvoiceAt.insert(key, place);
        lines.push_back({id, account, std::move(line), true});
        return;
    }
    // The payments of an invoice (one line of them) join its line when
    // their client and account are the invoice's.
    const Place none{std::numeric_limits<size_t>::max(), 0};
    const Place place = whole ? m_invoiceAt.value(id.toLongLong(), none) : m_otherInvoiceAt.value(key, none);
    if (place.client != at || compareAsDatabase(lines[place.line].account, account) != 0
        || lines[place.line].account.isNull() != account.isNull()) {
        lines.push_back({id, account, std::move(line), false});
        return;
    }
    // The sums added, the later date, the invoice's number.
    ClientLedgerLine &l = lines[place.line].line;
    l.paidCents += line.paidCents;
    l.date = std::max(l.date, line.date);
}

void ClientLedger::clearRead()
{
    m_clients.clear();
    m_clientAt.clear();
    m_otherClientAt.clear();
    m_invoiceAt.clear();
    m_otherInvoiceAt.clear();
    m_order.clear();
    m_reading.reset();
}

bool ClientLedger::Load(const ClientLedgerInputs &in, const std::function<bool()> &step, const std::function<bool()> &poll,
                        ClientLedgerVariant variant)
{
    bool read = Begin(in, variant) && step();
    while (read && !readDone())
        read = ReadSlice() && (!poll || poll());
    if (read && step() && booksUnchanged() && step())
        return true;
    clearRead();
    return false;
}

bool ClientLedger::Begin(const ClientLedgerInputs &in, ClientLedgerVariant variant)
{
    m_error.clear();
    m_listing.reset();
    clearRead();
    auto r = std::make_unique<Reading>();
    r->type = in.mode == u"B" ? QStringLiteral("B") : QStringLiteral("A");
    r->payTypes = paymentTypes(in.mode);
    // The terms on columns no slice follows.
    r->invoiceTerms = sql::unindexed(sql::Expr(col::DOCHEADER, col::DOCTYPE)) == QVariant(r->type) && invoiceTerms(in, nullptr);
    r->paymentTerms = paymentTerms(in, nullptr, nullptr);
    r->restTerms = r->invoiceTerms;
    // For the open lines alone, the invoices whose payments settle them
    // within the period and the payments of those are left out in SQL: the
    // listing would leave out their line, and a line read costs more than
    // a row the database passes over.
    if (variant != ClientLedgerVariant::All) {
        // The rest is read by the payments: an open group brings its
        // invoice's line, so that whether a group settles its invoice is
        // asked once; the rest's invoices read for themselves are those no
        // payment of the period names.
        r->restTerms = r->restTerms
            && !sql::exists(sql::Select({sql::Expr("r", col::ID)})
                                .from(col::DOCROW, "r")
                                .innerJoin(col::DOCHEADER, "h", sql::Expr("r", col::DOCID) == sql::Expr("h", col::ID))
                                .where(sql::Expr("r", col::IDOCID) == sql::Expr(col::DOCHEADER, col::ID)
                                       && paymentTerms(in, "h", "r")));
        r->invoiceTerms = r->invoiceTerms
            && !sql::coalesce(sql::subquery(
                                  sql::Select({settledGroup(nullptr, "h", "r")})
                                      .from(col::DOCROW, "r")
                                      .innerJoin(col::DOCHEADER, "h", sql::Expr("r", col::DOCID) == sql::Expr("h", col::ID))
                                      .where(sql::Expr("r", col::IDOCID) == sql::Expr(col::DOCHEADER, col::ID)
                                             && paymentTerms(in, "h", "r"))),
                              QVariant(0));
        r->openInvoice = sql::Expr("i", col::ID) == sql::Expr(col::DOCROW, col::IDOCID)
            && sql::unindexed(sql::Expr("i", col::DOCTYPE)) == QVariant(r->type) && invoiceTerms(in, "i");
        r->openGroup = !sql::coalesce(settledGroup("i", nullptr, nullptr), QVariant(0));
    }
    // A slice's documents are read as scattered rows; a chosen client's
    // alone.
    IndexSlices::Range clients;
    if (!in.client.isEmpty())
        clients = {in.client, in.client};
    r->slices = std::make_unique<IndexSlices>(m_company, col::DOCHEADER, col::CLIENTID, scatteredSliceRows(m_sliceRows),
                                              IndexSlices::CutValues, IndexSlices::AnyValues, clients);
    if (!markBooks())
        return false;
    m_reading = std::move(r);
    return true;
}

bool ClientLedger::readDone() const { return !m_reading || m_reading->done; }

bool ClientLedger::ReadSlice()
{
    Reading &r = *m_reading;
    if (r.invoices)
        return ReadRest();
    sql::Expr slice;
    if (!r.slices->next(slice))
        return r.slices->error().isEmpty() ? complete() : fail(r.slices->error());
    ++r.clientSlices;
    bool any = false;
    if (!holdsDocuments(slice, any))
        return false;
    if (any
        && (!readInvoices(slice, r.invoiceTerms)
            || !readPayments(slice, sql::in(sql::Expr(col::DOCROW, col::IDOCID), paymentsOf(slice)), slice)))
        return false;
    if (!booksUnchanged())
        return false;
    if (r.slices->endsWithinValue())
        return true;
    if (r.slices->atEnd())
        return complete();
    // The first clients are read once they fill a part, or after a few
    // slices whatever they hold (a variant may list few of their lines).
    if (r.lines < kLedgerPartRows && r.clientSlices < kClientSlices)
        return complete(false);
    r.rest = r.slices->remaining();
    if (!r.openInvoice.isEmpty())
        r.restInvoices = r.slices->remaining("i");
    const qint64 size = scatteredSliceRows(m_sliceRows);
    r.invoices = std::make_unique<IndexSlices>(m_company, col::DOCHEADER, col::DOCTYPE, size, IndexSlices::CutValues,
                                               IndexSlices::AnyValues, IndexSlices::Range{r.type, r.type});
    r.payments =
        std::make_unique<IndexSlices>(m_company, col::DOCROW, col::IDOCID, size, IndexSlices::WholeValues, IndexSlices::AnyValues,
                                      IndexSlices::Range{std::numeric_limits<qint64>::min(), QVariant()});
    return complete(false);
}

bool ClientLedger::ReadRest()
{
    Reading &r = *m_reading;
    sql::Expr slice;
    if (!r.invoices->atEnd()) {
        if (r.invoices->next(slice))
            return readInvoices(slice && r.rest, r.restTerms) && booksUnchanged();
        if (!r.invoices->error().isEmpty())
            return fail(r.invoices->error());
    }
    if (r.payments->next(slice))
        return readPayments(slice, {}, r.rest) && booksUnchanged();
    if (!r.payments->error().isEmpty())
        return fail(r.payments->error());
    return complete();
}

bool ClientLedger::holdsDocuments(const sql::Expr &slice, bool &any)
{
    // One row tells; read to its end, so that no read stays open.
    const Reading &r = *m_reading;
    const sql::Expr type = sql::unindexed(sql::Expr(col::DOCHEADER, col::DOCTYPE));
    const sql::Expr rows = sql::exists(sql::Select({sql::Expr(col::DOCROW, col::ID)})
                                           .from(col::DOCROW)
                                           .where(sql::Expr(col::DOCROW, col::DOCID) == sql::Expr(col::DOCHEADER, col::ID)));
    any = false;
    const bool read = m_parts.forEachRow(sql::Select({sql::Expr(col::DOCHEADER, col::ID)})
                                             .from(col::DOCHEADER)
                                             .where(slice && (type == QVariant(r.type) || (sql::in(type, r.payTypes) && rows)))
                                             .limit(1),
                                         [&] { any = true; });
    return read || fail(m_parts.error());
}

sql::Select ClientLedger::paymentsOf(const sql::Expr &slice) const
{
    // The invoices that payments of the slice's documents settle.
    const sql::Expr settled(col::DOCROW, col::IDOCID);
    return sql::Select({settled})
        .from(col::DOCROW)
        .innerJoin(col::DOCHEADER, sql::Expr(col::DOCROW, col::DOCID) == sql::Expr(col::DOCHEADER, col::ID))
        .where(slice && m_reading->paymentTerms);
}

bool ClientLedger::readInvoices(const sql::Expr &slice, const sql::Expr &terms)
{
    Reading &r = *m_reading;
    sql::Query &company = m_parts;
    // Each invoice a line.
    const bool read =
        company.forEachRow(sql::Select({sql::Expr(col::DOCHEADER, col::ID), sql::Expr(col::DOCHEADER, col::CLIENTID),
                                        sql::Expr(col::DOCHEADER, col::ACCOUNT), sql::Expr(col::DOCHEADER, col::DOCDATE),
                                        sql::Expr(col::DOCHEADER, col::DUEDATE), sql::Expr(col::DOCHEADER, col::DOCNO),
                                        sql::Expr(col::DOCHEADER, col::TOTALSUM)})
                               .from(col::DOCHEADER)
                               .where(slice && terms),
                           [&] {
                               const QVariant account = company.value(2);
                               const double total = ValueToDouble(company.value(6));
                               add(company.value(1), company.value(0), account,
                                   {company.value(5).toString(), company.value(3).toString(), company.value(4).toString(),
                                    account.toString(), total, 0},
                                   true);
                               ++r.lines;
                           });
    return read || fail(company.error());
}

bool ClientLedger::readPayments(const sql::Expr &slice, const sql::Expr &invoices, const sql::Expr &clients)
{
    // One line per invoice that payment rows of the slice settle, all its
    // rows summed, through the index on the invoice they settle. With max()
    // as the only min/max aggregate, SQLite takes the client, account and
    // number from the row of the latest payment, so the line shows the payer
    // and account of that payment (the sums and counts that leave settled
    // invoices out change neither that nor the order the rows are visited
    // in); the line is kept where that payer is one of `clients`, so that a
    // line read again with another payer's documents is kept once.
    Reading &r = *m_reading;
    sql::Query &company = m_parts;
    const sql::Expr settled(col::DOCROW, col::IDOCID);
    const sql::Expr rowAccount(col::DOCROW, col::ACCOUNT);
    // The rest's open groups bring their invoice's line: its values, and
    // whether its client is the rest's (NULL ones when no invoice is joined).
    const bool rest = r.invoices != nullptr;
    const bool withInvoice = rest && !r.restInvoices.isEmpty();
    QList<sql::Expr> columns{settled,
                             sql::Expr(col::DOCHEADER, col::CLIENTID),
                             rowAccount,
                             sql::max(sql::Expr(col::DOCHEADER, col::DOCDATE)),
                             sql::Expr(col::DOCROW, col::IDOCNO),
                             sql::sum(sql::cents(sql::Expr(col::DOCROW, col::SUM))),
                             clients};
    if (withInvoice)
        columns << sql::Expr("i", col::ID) << sql::Expr("i", col::CLIENTID) << sql::Expr("i", col::ACCOUNT)
                << sql::Expr("i", col::DOCDATE) << sql::Expr("i", col::DUEDATE) << sql::Expr("i", col::DOCNO)
                << sql::Expr("i", col::TOTALSUM) << r.restInvoices;
    sql::Select groups(columns);
    groups.from(col::DOCROW).innerJoin(col::DOCHEADER, sql::Expr(col::DOCROW, col::DOCID) == sql::Expr(col::DOCHEADER, col::ID));
    if (!r.openInvoice.isEmpty())
        groups.leftJoin(col::DOCHEADER, "i", r.openInvoice);
    groups.where((invoices.isEmpty() ? slice : invoices) && r.paymentTerms).groupBy({settled});
    if (!r.openGroup.isEmpty())
        groups.having(r.openGroup);
    // The rest's invoices are all read before its payments, or with them:
    // their lines join at once. The first clients' wait for their clients'
    // invoices.
    const bool read = company.forEachRow(groups, [&] {
        if (withInvoice && !company.value(7).isNull() && company.value(14).toLongLong() == 1) {
            const QVariant account = company.value(9);
            add(company.value(8), company.value(7), account,
                {company.value(12).toString(), company.value(10).toString(), company.value(11).toString(), account.toString(),
                 ValueToDouble(company.value(13)), 0},
                true);
            ++r.lines;
        }
        if (company.value(6).toLongLong() != 1)
            return;
        const QVariant account = company.value(2);
        ClientLedgerLine line{company.value(4).toString(),  company.value(3).toString(), QString(), account.toString(), 0,
                              company.value(5).toLongLong()};
        if (rest)
            add(company.value(1), company.value(0), account, std::move(line), false);
        else
            r.pending.push_back({company.value(1), company.value(0), account, std::move(line)});
        ++r.lines;
    });
    return read || fail(company.error());
}

bool ClientLedger::complete(bool last)
{
    // The clients read since the last whole ones are whole: their payments'
    // lines join their invoices', and they follow those before in code
    // order.
    Reading &r = *m_reading;
    for (Reading::Payments &p : r.pending)
        add(p.client, p.id, p.account, std::move(p.line), false);
    r.pending.clear();
    const size_t from = m_order.size();
    for (size_t i = r.whole; i < m_clients.size(); ++i)
        m_order.push_back(i);
    std::sort(m_order.begin() + qsizetype(from), m_order.end(),
              [this](size_t a, size_t b) { return compareAsDatabase(m_clients[a].client, m_clients[b].client) < 0; });
    r.whole = m_clients.size();
    m_clientAt.clear();
    m_otherClientAt.clear();
    m_invoiceAt.clear();
    m_otherInvoiceAt.clear();
    r.done = last;
    return true;
}

void ClientLedger::List(ClientLedgerVariant variant, const QString &dueText)
{
    m_listing = std::make_unique<Listing>();
    m_listing->variant = variant;
    m_listing->dueText = dueText;
}

bool ClientLedger::atEnd() const { return !m_listing || (m_listing->at >= m_order.size() && readDone()); }

bool ClientLedger::firstClientsRead() const { return readDone() || m_reading->invoices; }

bool ClientLedger::Next(QList<ClientLedgerSection> &sections, qsizetype rows)
{
    sections.clear();
    if (!m_listing)
        return true;
    if (m_listing->at >= m_order.size() && !readDone() && !ReadSlice()) {
        clearRead();
        m_listing.reset();
        return false;
    }
    handOut(sections, std::max<qsizetype>(rows, 1), true);
    return true;
}

void ClientLedger::Figures(ClientLedgerVariant variant, const QString &dueText, ClientLedgerFigures &figures)
{
    figures = {};
    List(variant, dueText);
    handOut(figures.sections, std::numeric_limits<qsizetype>::max(), false);
    figures.totalCents = m_listing->allTotal;
    figures.paidCents = m_listing->allPaid;
    figures.unpaidCents = m_listing->allUnpaid;
    m_listing.reset();
}

void ClientLedger::handOut(QList<ClientLedgerSection> &sections, qsizetype rows, bool release)
{
    if (!m_listing)
        return;
    Listing &h = *m_listing;
    qsizetype left = rows;
    while (h.at < m_order.size() && left > 0) {
        Client &c = m_clients[m_order[h.at]];
        if (!c.inOrder) {
            std::sort(c.lines.begin(), c.lines.end(), [](const Client::Line &a, const Client::Line &b) {
                const int byId = compareAsDatabase(a.id, b.id);
                return byId != 0 ? byId < 0 : compareAsDatabase(a.account, b.account) < 0;
            });
            c.inOrder = true;
        }
        ClientLedgerSection piece{c.client.toString(), {}, 0, 0, !h.started, false};
        for (; h.lineAt < c.lines.size() && piece.lines.size() < left; ++h.lineAt) {
            ClientLedgerLine &l = c.lines[h.lineAt].line;
            if (!listed(h.variant, h.dueText, l))
                continue;
            h.total += l.totalCents();
            h.paid += l.paidCents;
            h.unpaid += l.unpaidCents();
            piece.lines.append(release ? std::move(l) : l);
        }
        const bool whole = h.lineAt >= c.lines.size();
        if (!piece.lines.isEmpty() || (whole && h.started)) {
            piece.ends = whole;
            if (whole) {
                piece.totalCents = h.total;
                piece.paidCents = h.paid;
                piece.unpaidCents = h.unpaid;
            }
            h.started = true;
            left -= piece.lines.size() + 1;
            sections.append(std::move(piece));
        }
        if (!whole)
            continue;
        if (h.started) {
            h.any = true;
            h.allTotal += h.total;
            h.allPaid += h.paid;
            h.allUnpaid += h.unpaid;
        }
        if (release)
            c = Client();
        ++h.at;
        h.lineAt = 0;
        h.started = false;
        h.total = h.paid = h.unpaid = 0;
    }
}

QString ClientLedger::BodyEnd() const
{
    if (!m_listing || !m_listing->any)
        return {};
    return totalRow(m_listing->allTotal, m_listing->allPaid, m_listing->allUnpaid);
}

const char *ClientLedger::Title(const QString &mode) { return mode == u"B" ? "Ostuarved" : "Müügiarved"; }

QString ClientLedger::Header(const ClientLedgerInputs &in, ClientLedgerVariant variant, const QString &periodLine,
                             const QDate &dueDate)
{
    static const char *const variantLines[] = {"Tasumata arved", "Kõik arved", "Arved tasumistähtajal"};
    QString lines = form::text(variantLines[int(variant)]) + u'&' + periodLine;
    if (variant == ClientLedgerVariant::Due && dueDate.isValid())
        lines += QStringLiteral("%1: %2&").arg(form::text("Tasumistähtaeg"), SqlDateText(dueDate));
    const QString heading = QStringLiteral("[1* {{1:1:1:1:1:1:1~;t7;b7 %1:: %2:: %3:: %4:: [> %5]:: [> %6]:: [> %7]}}]")
                                .arg(form::text("Dok.nr"), form::text("Kuupäev"), form::text("Tähtaeg"), form::text("Konto"),
                                     form::text("Summa"), form::text("Tasutud"), form::text("Jääk"));
    return ledgerPageHeader(Title(in.mode), lines,
                            {codeFilter("Klient", in.client, in.names.client), codeFilter("Konto", in.account, in.names.account)},
                            heading);
}

void ClientLedger::AppendRows(const QList<ClientLedgerSection> &sections, const LedgerNames &names, QString &body)
{
    const QString saldo = form::text("saldo");
    for (const ClientLedgerSection &s : sections) {
        const QString name = qtfEscape(nameOrCode(names.client, s.client));
        if (s.starts)
            body += QStringLiteral("[2* %1]&[1 {{1:1:1:1:1:1:1~;").arg(name);
        for (const ClientLedgerLine &l : s.lines)
            body += QStringLiteral(" %1:: %2:: %3:: %4:: [> %5]:: [> %6]:: [> %7]::")
                        .arg(qtfEscape(l.docNo), qtfEscape(IsoToLocalDateText(l.date)), qtfEscape(IsoToLocalDateText(l.dueDate)),
                             qtfEscape(l.account), money(l.totalCents()), money(l.paidCents), money(l.unpaidCents()));
        if (s.ends)
            body += QStringLiteral("-3 [* %1 %2 :: :: :: :: [> %3]:: [> %4]:: [> %5]]}}]&&")
                        .arg(name, saldo, money(s.totalCents), money(s.paidCents), money(s.unpaidCents));
    }
}

QString ClientLedger::Body(const ClientLedgerFigures &figures, const LedgerNames &names)
{
    QString body;
    AppendRows(figures.sections, names, body);
    if (!figures.sections.isEmpty())
        body += totalRow(figures.totalCents, figures.paidCents, figures.unpaidCents);
    return body;
}
