/*
 * Moves payments between the database and PaymentDocument, and keeps the header, its rows, its
 * entry lines and the remainders of the invoices it pays in step. A document comes from load or
 * create; save hands check and write to the shared saving routine. write goes from header to rows
 * to entries to invoices, each stage using what the earlier ones stored, and remove clears the
 * same tables and settles the same invoices again. openInvoices reads what a client's invoices
 * have left, counting the editor's unsaved amounts in place of the stored ones.
 */
#include "payments/paymentstore.h"

#include "data/centsums.h"
#include "data/dberror.h"
#include "data/entries.h"
#include "data/globals.h"
#include "data/schema.h"
#include "data/sql.h"
#include "data/transaction.h"
#include "data/values.h"
#include "documents/numbering.h"
#include "documents/settlement.h"
#include "documents/storecheck.h"
#include "documents/storevalues.h"
#include "documents/storewriters.h"
#include "payments/paymentcheck.h"
#include "core/convert.h"

namespace {

using store::failWith;
using store::storedDate;
using store::written;

template <typename Builder>
void setHeaderColumns(Builder &b, const PaymentDocument &doc)
{
    const PayHeader &h = doc.header;
    // paymentState counts on type "E" alone; a flag set on another type is written as "0".
    const bool marked = doc.docType == QLatin1String("E") && h.paymentState;
    b.set(col::ENTRYNO, entryNoValue(h.ENTRYNO))
        .set(col::DOCTYPE, doc.docType)
        .set(col::DOCNO, written(h.DOCNO))
        .set(col::DOCDATE, written(h.DOCDATE))
        .set(col::TRDATE, written(h.DOCDATE))
        .set(col::CLIENTID, written(h.CLIENTID))
        .set(col::REFNO, written(h.REFNO))
        .set(col::ACCOUNT, written(h.ACCOUNT))
        .set(col::DEPARTMENTID, written(h.DEPARTMENTID))
        .set(col::PROJECTID, written(h.PROJECTID))
        .set(col::TOTALSUM, written(h.TOTALSUM))
        .set(col::PAYMENTSTATE, marked ? QStringLiteral("1") : QStringLiteral("0"))
        .set(col::INFO, written(h.INFO));
}

template <typename Builder>
void setRowColumns(Builder &b, qint64 docId, const PayRow &r)
{
    // IDOCID is written as NULL on a manual row, not as the -1 invoiceId gives. The queries that
    // collect paid invoices test for NOT NULL and would take -1 for an invoice.
    b.set(col::DOCID, docId)
        .set(col::ROWTYPE, QStringLiteral("R"))
        .set(col::DESCRIPTION, written(r.DESCRIPTION))
        .set(col::SUM, written(r.SUM))
        .set(col::ACCOUNT, written(r.ACCOUNT))
        .set(col::IDOCNO, written(r.IDOCNO))
        .set(col::IDOCID, r.paysInvoice() ? QVariant(r.invoiceId()) : QVariant())
        .set(col::DEPARTMENTID, written(r.DEPARTMENTID))
        .set(col::PROJECTID, written(r.PROJECTID));
}

// The invoices the stored rows of a document pay.
bool storedInvoices(sql::Query &q, qint64 docId, QList<qint64> &ids)
{
    return q.forEachRow(
        sql::Select({col::IDOCID}).distinct().from(col::DOCROW).where(col::DOCID == QVariant(docId) && sql::notNull(col::IDOCID)),
        [&] { ids.append(q.value(0).toLongLong()); });
}

} // namespace

PaymentStore::PaymentStore(const QSqlDatabase &db) : m_db(db) {}

std::optional<PaymentDocument> PaymentStore::load(qint64 id, QString *error) const
{
    // An empty reason means the read itself worked but found nothing, and it becomes the missing
    // document message.
    auto failed = [&](const QString &why) -> std::optional<PaymentDocument> {
        if (error)
            *error = why.isEmpty() ? store::missingDocument(id) : why;
        return std::nullopt;
    };
    if (id < 0)
        return failed(store::missingDocument(id));
    sql::Query q(m_db);
    const sql::FirstRow header =
        q.firstRow(sql::Select({col::DOCTYPE, col::ENTRYNO, col::DOCNO, col::DOCDATE, col::CLIENTID, col::REFNO, col::ACCOUNT,
                                col::DEPARTMENTID, col::PROJECTID, col::TOTALSUM, col::PAYMENTSTATE, col::INFO})
                       .from(col::DOCHEADER)
                       .where(col::ID == id));
    if (!header.hasRow())
        return failed(q.error()); // no error: no such document
    PaymentDocument doc;
    doc.id = id;
    doc.docType = q.value(0).toString();
    PayHeader &h = doc.header;
    h.ENTRYNO = entryNoValue(q.value(1));
    h.DOCNO = q.value(2);
    h.DOCDATE = storedDate(q.value(3));
    h.CLIENTID = q.value(4);
    h.REFNO = q.value(5);
    h.ACCOUNT = q.value(6);
    h.DEPARTMENTID = q.value(7);
    h.PROJECTID = q.value(8);
    h.TOTALSUM = q.value(9);
    // Any value but "1", NULL included, reads as not marked, which agrees with the list's paid
    // filter.
    h.paymentState = q.value(10).toString() == QLatin1String("1");
    h.INFO = q.value(11);

    const bool rowsRead = q.forEachRow(sql::Select({col::ID, col::DESCRIPTION, col::SUM, col::ACCOUNT, col::IDOCNO, col::IDOCID,
                                                    col::DEPARTMENTID, col::PROJECTID})
                                           .from(col::DOCROW)
                                           .where(col::DOCID == id && col::ROWTYPE == QStringLiteral("R"))
                                           .orderBy({col::ID}),
                                       [&] {
                                           PayRow r;
                                           r.id = q.value(0).toLongLong();
                                           r.state = RowLoaded;
                                           r.DESCRIPTION = q.value(1);
                                           r.SUM = q.value(2);
                                           r.ACCOUNT = q.value(3);
                                           r.IDOCNO = q.value(4);
                                           r.IDOCID = IsNullValue(q.value(5)) ? QVariant() : QVariant(q.value(5).toLongLong());
                                           r.DEPARTMENTID = q.value(6);
                                           r.PROJECTID = q.value(7);
                                           doc.rows.push_back(std::move(r));
                                       });
    if (!rowsRead)
        return failed(q.error()); // a part of the rows is as bad as none
    return doc;
}

PaymentDocument PaymentStore::create(const QString &docType, const QDate &today) const
{
    PaymentDocument doc;
    doc.docType = docType;
    // With no number proposed, ENTRYNO stays Null and entryNoPreset false, so write will not ask
    // for the numbering to be advanced.
    if (const std::optional<qint64> next = proposedEntryNo(m_db)) {
        doc.header.ENTRYNO = *next;
        doc.entryNoPreset = true;
    }
    doc.header.DOCDATE = today;
    return doc;
}

std::optional<store::Refusal> PaymentStore::check(const PaymentDocument &doc) const
{
    // The stored document is passed along because validatePayment lets codes and invoice amounts
    // that were left as stored pass.
    return store::checkWithStored(
        doc, [this](qint64 id, QString *why) { return load(id, why); },
        [&](const PaymentDocument &stored) { return validatePayment(doc, stored, m_db); });
}

std::optional<store::Refusal> PaymentStore::rowAmountRefusal(const PaymentDocument &doc, int row, const PayRow &loaded) const
{
    return invoiceRowRefusal(doc, row, loaded, m_db);
}

bool PaymentStore::save(PaymentDocument &doc, QString *error)
{
    return store::saveDocument(
        m_db, col::DOCHEADER, doc, [this](const PaymentDocument &d) { return check(d); },
        [this](PaymentDocument &work) { return write(work); }, error);
}

bool PaymentStore::write(PaymentDocument &work) const
{
    // The amounts written in cents; a loaded row stays as stored.
    for (PayRow &r : work.rows)
        if (r.state == RowNew || r.state == RowChanged)
            r.SUM = payCalc::cents(r.SUM);
    // The stored lines, read before anything is written.
    Entries entries(m_db);
    if (!entries.Load(work.id))
        return failWith(entries.error());

    sql::Query q(m_db);
    // The rows' total, or the one stored when the save changes no row.
    if (!store::savedTotal(q, work.id, store::changesRows(work.rows), payCalc::total(work), work.header.TOTALSUM))
        return false;
    // Every invoice the document settled when it was stored, and every one
    // it settles now, is set anew from the rows at the end.
    QList<qint64> settled;
    // Read before the rows are rewritten, since an invoice a row no longer names must get its
    // remainder back. If a row moves from invoice 7 to invoice 9, 7 is found here and 9 in the row
    // loop, and both are settled. A new document has no stored rows to ask for.
    if (!work.isNew() && !storedInvoices(q, work.id, settled))
        return false;
    // The header goes before the rows and entries because they are written under work.id, which is
    // still -1 for a new document at this point. The numbering step comes first of all, as the
    // header columns include ENTRYNO.
    if (!advanceEntryNo(q, work.isNew() && work.entryNoPreset, work.header.ENTRYNO)
        || !store::writeHeader(q, col::DOCHEADER, work.id, [&](auto &b) { setHeaderColumns(b, work); }))
        return false;
    store::RowWriter rows(m_db, col::DOCROW);
    for (PayRow &r : work.rows) {
        // Rows marked for deletion are added too, and an invoice may be listed more than once,
        // both here and from the stored rows.
        if (r.paysInvoice())
            settled.append(r.invoiceId());
        if (!rows.write(
                r.state, r.id, [&](auto &b) { setRowColumns(b, work.id, r); },
                [&](store::StoredAs &b) { b.set(col::DOCID, work.id).set(col::ROWTYPE, QStringLiteral("R")); }))
            return false;
    }
    // The condition picks the same rows load reads: this document's, of type "R".
    if (!rows.holdsNoOtherRow(col::DOCID == work.id && col::ROWTYPE == QStringLiteral("R")))
        return false;
    // Built only now because the entries take the document's id and entry number, which the header
    // step has to settle first.
    BuildPostings(work, entries);
    if (!entries.Save())
        return failWith(entries.error());
    // Has to follow the row writes: a remainder is the invoice's total less what the rows in
    // DOCROW pay, so settling earlier would count the old amounts.
    if (!settleInvoices(m_db, settled))
        return false;

    // Reached only when every write has succeeded, so a failed save does not mark rows as stored
    // that are not. Clearing entryNoPreset keeps a later save from advancing the numbering for the
    // same document again.
    store::markStored(work.rows);
    work.entryNoPreset = false;
    return true;
}

bool PaymentStore::remove(qint64 id, QString *error)
{
    return runInTransaction(
        m_db,
        [&]() -> bool {
            sql::Query q(m_db);
            // The type is read only to learn whether the header exists; without this, deleting an
            // unknown id would match no rows and pass as a success.
            const sql::FirstRow type = q.scalar(sql::Select({col::DOCTYPE}).from(col::DOCHEADER).where(col::ID == id));
            if (type.failed())
                return false;
            if (!type.hasRow())
                return failWith(store::missingDocument(id));
            QList<qint64> settled;
            // The order matters: the paid invoices are known only from the rows, so they are
            // collected before the deletes, and they are settled after, when the payment no longer
            // counts. The chain stops at the first step that fails, and the false result makes the
            // whole transaction fail.
            return storedInvoices(q, id, settled) && q.exec(sql::Delete(col::ENTRIES).where(col::DOCID == id))
                && q.exec(sql::Delete(col::DOCROW).where(col::DOCID == id))
                && q.exec(sql::Delete(col::DOCHEADER).where(col::ID == id)) && settleInvoices(m_db, settled);
        },
        error);
}

bool PaymentStore::openInvoices(const QString &client, const QString &payType, qint64 docId,
                                const QHash<qint64, double> &livePaid, std::vector<OpenInvoice> &out, QString *error) const
{
    // Emptied before any return, so the caller never keeps invoices from an earlier call, even
    // when this one fails.
    out.clear();
    const QString invoiceType = payCalc::invoiceType(payType);
    // A type that pays no invoices gives an empty list and success, not an error.
    if (invoiceType.isEmpty())
        return true;
    sql::Query q(m_db);
    auto failed = [&] {
        out.clear(); // no part of the invoices
        if (error)
            *error = q.error();
        return false;
    };
    // The remainders are read in whole cents, as the rule of settlement
    // takes them.
    if (!sql::registerCentFunctions(m_db, error))
        return false;
    // What the stored document pays each invoice, in cents: its remainder
    // has it taken off already.
    QHash<qint64, qint64> storedPaid;
    // A document not yet saved has a negative id and no stored payments, so storedPaid stays empty
    // and nothing is given back below.
    if (docId >= 0) {
        if (!q.forEachRow(sql::Select({col::IDOCID, sql::sum(sql::cents(col::SUM))})
                              .from(col::DOCROW)
                              .where(col::DOCID == QVariant(docId) && sql::notNull(col::IDOCID))
                              .groupBy({col::IDOCID}),
                          [&] { storedPaid.insert(q.value(0).toLongLong(), q.value(1).toLongLong()); }))
            return failed();
    }
    // Invoices this document pays, as stored or in the editor, are fetched even when their
    // remainder is 0. Say a stored row pays an invoice of 100.00 in full and the editor now has
    // 60.00 on it: the remainder reads 0, so the filter on open invoices would drop it, yet 0 +
    // 10000 - 6000 leaves 4000 cents to offer.
    QVariantList touched;
    for (auto it = storedPaid.cbegin(); it != storedPaid.cend(); ++it)
        touched.append(it.key());
    // The contains test keeps an invoice that is both stored and in the editor from being listed
    // twice.
    for (auto it = livePaid.cbegin(); it != livePaid.cend(); ++it)
        if (!storedPaid.contains(it.key()))
            touched.append(it.key());
    // What is left on each invoice by the rule, never its stored PAYSUM.
    const sql::Expr unpaidCents =
        unpaidCentsInStatement(sql::Expr(col::DOCHEADER, col::TOTALSUM), sql::Expr(col::DOCHEADER, col::ID));
    // Compared with "not zero" and not "above zero", so invoices with a negative remainder are
    // read as well.
    sql::Expr open = unpaidCents != QVariant(0);
    if (!touched.isEmpty())
        open = (open || sql::in(col::ID, touched));
    const bool read = q.forEachRow(sql::Select({col::ID, col::ACCOUNT, col::DOCNO, col::DOCDATE, col::DUEDATE, col::TOTALSUM,
                                                unpaidCents, col::REFNO, col::DEPARTMENTID, col::PROJECTID})
                                       .from(col::DOCHEADER)
                                       .where(sql::Expr(col::CLIENTID) == QVariant(client) && col::DOCTYPE == invoiceType && open)
                                       .orderBy({col::ID}),
                                   [&] {
                                       // The id is set first because both lookups in the sum below
                                       // use it; QHash gives 0 for an invoice that is not in the
                                       // map, so an untouched one keeps its remainder as read.
                                       OpenInvoice inv;
                                       inv.id = q.value(0).toLongLong();
                                       // The remainder with the stored
                                       // document's payment given back and the
                                       // editor's taken off.
                                       const qint64 unpaid =
                                           q.value(6).toLongLong() + storedPaid.value(inv.id) - CentsOf(livePaid.value(inv.id));
                                       // Tested again after the adjustment, since the query knows
                                       // nothing of the editor's amounts: an invoice with 10000
                                       // cents left and 100.00 on it in the editor comes to 0 and
                                       // is not offered.
                                       if (isSettled(unpaid))
                                           return; // settled in full
                                       // Converted back from cents to money, the unit of the
                                       // livePaid amounts the caller passes in.
                                       inv.unpaid = CentsMoney(unpaid);
                                       inv.ACCOUNT = q.value(1);
                                       inv.DOCNO = q.value(2);
                                       inv.DOCDATE = q.value(3);
                                       inv.DUEDATE = q.value(4);
                                       inv.TOTALSUM = q.value(5);
                                       inv.REFNO = q.value(7);
                                       inv.DEPARTMENTID = q.value(8);
                                       inv.PROJECTID = q.value(9);
                                       out.push_back(std::move(inv));
                                   });
    if (!read)
        return failed();
    return true;
}
