/*
 * Keeps trade documents in the database: reads one back whole, starts a new one, saves it and
 * deletes it together with its stock moves and ledger entries. A save goes through
 * store::saveDocument, which is handed check and write; write then keeps a fixed order of stored
 * entries, total, header, item rows with their stock moves, tax rows, new entries and last the
 * unpaid remainder. Item rows and tax rows share the DOCROW table and are told apart by ROWTYPE, R
 * or S. Each item row carries the values last stored beside the edited ones, so that a later save
 * can reverse the stock move made before.
 */
#include "documents/docstore.h"

#include "data/centsums.h"
#include "data/dberror.h"
#include "data/entries.h"
#include "data/globals.h"
#include "data/schema.h"
#include "data/sql.h"
#include "data/transaction.h"
#include "data/values.h"
#include "documents/numbering.h"
#include "documents/postings.h"
#include "documents/settlement.h"
#include "documents/stockeffect.h"
#include "documents/storecheck.h"
#include "documents/storevalues.h"
#include "documents/storewriters.h"
#include "documents/validation.h"
#include "core/convert.h"

namespace {

using store::failWith;
using store::storedDate;
using store::written;

// Takes whatever builder store::writeHeader passes in, so the list of header columns stands in one
// place. The entry number goes through entryNoValue, which stores NULL for a field that holds no
// number.
template <typename Builder>
void setHeaderColumns(Builder &b, const TradeDocument &doc)
{
    const DocHeader &h = doc.header;
    b.set(col::ENTRYNO, entryNoValue(h.ENTRYNO))
        .set(col::DOCTYPE, doc.docType)
        .set(col::DOCNO, written(h.DOCNO))
        .set(col::DOCDATE, written(h.DOCDATE))
        .set(col::TRDATE, written(h.TRDATE));
    // A due date and a reference number are an invoice's: another document
    // leaves those stored as they are.
    if (isInvoiceType(doc.docType))
        b.set(col::DUEDATE, written(h.DUEDATE)).set(col::REFNO, written(h.REFNO));
    // The PAYSUM set here is provisional: readUnpaid reads the column back after the payment rows
    // have been settled.
    b.set(col::CLIENTID, written(h.CLIENTID))
        .set(col::ACCOUNT, written(h.ACCOUNT))
        .set(col::DEPARTMENTID, written(h.DEPARTMENTID))
        .set(col::PROJECTID, written(h.PROJECTID))
        .set(col::TOTALSUM, written(h.TOTALSUM))
        .set(col::PAYSUM, written(h.PAYSUM))
        .set(col::INFO, written(h.INFO));
}

// The R in ROWTYPE is what load, the closing test of writeItemRows and the stock part of remove
// select by. Only the current values are written; the old ones serve the stock reversal and the
// recognition of the stored row.
template <typename Builder>
void setRowColumns(Builder &b, qint64 docId, const DocRow &r)
{
    b.set(col::DOCID, docId)
        .set(col::ROWTYPE, QStringLiteral("R"))
        .set(col::ITEMID, written(r.ITEMID))
        .set(col::TAXID, written(r.TAXID))
        .set(col::DESCRIPTION, written(r.DESCRIPTION))
        .set(col::AMOUNT, written(r.AMOUNT))
        .set(col::PRICE, written(r.PRICE))
        .set(col::DISCOUNT, written(r.DISCOUNT))
        .set(col::SUM, written(r.SUM))
        .set(col::ACCOUNT, written(r.ACCOUNT))
        .set(col::DEPARTMENTID, written(r.DEPARTMENTID))
        .set(col::PROJECTID, written(r.PROJECTID))
        .set(col::COST, written(r.COST))
        .set(col::CACCOUNT, written(r.CACCOUNT))
        .set(col::SACCOUNT, written(r.SACCOUNT));
}

// Names only the columns a tax row has. Item, discount and cost columns are not mentioned, so an
// update leaves them as they are in the table.
template <typename Builder>
void setTaxColumns(Builder &b, qint64 docId, const TaxRow &t)
{
    b.set(col::DOCID, docId)
        .set(col::ROWTYPE, QStringLiteral("S"))
        .set(col::TAXID, written(t.TAXID))
        .set(col::DESCRIPTION, written(t.DESCRIPTION))
        .set(col::AMOUNT, written(t.AMOUNT))
        .set(col::PRICE, written(t.PRICE))
        .set(col::SUM, written(t.SUM))
        .set(col::ACCOUNT, written(t.ACCOUNT));
}

} // namespace

DocumentStore::DocumentStore(const QSqlDatabase &db) : m_db(db) {}

// Header and rows are read through the same Query, so the header's values must all be taken over
// before the row select starts.
std::optional<TradeDocument> DocumentStore::load(qint64 id, QString *error) const
{
    const QString missing = store::missingDocument(id);
    // Every failing exit passes here. An empty reason is replaced by the missing-document message,
    // and a null error pointer is allowed.
    auto failed = [&](const QString &why) -> std::optional<TradeDocument> {
        if (error)
            *error = why.isEmpty() ? missing : why;
        return std::nullopt;
    };
    if (id < 0)
        return failed(missing);
    sql::Query q(m_db);
    const sql::FirstRow header = q.firstRow(
        sql::Select({col::DOCTYPE, col::ENTRYNO, col::DOCNO, col::DOCDATE, col::TRDATE, col::DUEDATE, col::CLIENTID, col::REFNO,
                     col::ACCOUNT, col::DEPARTMENTID, col::PROJECTID, col::TOTALSUM, col::PAYSUM, col::INFO})
            .from(col::DOCHEADER)
            .where(col::ID == id));
    if (header.failed())
        return failed(q.error());
    if (!header.hasRow())
        return failed(missing);
    TradeDocument doc;
    doc.id = id;
    // The indexes follow the select list above: a column put in the middle of it shifts every
    // number after it.
    doc.docType = q.value(0).toString();
    DocHeader &h = doc.header;
    // Null or a number from here on, the same form in which the save writes it.
    h.ENTRYNO = entryNoValue(q.value(1));
    h.DOCNO = q.value(2);
    h.DOCDATE = storedDate(q.value(3));
    h.TRDATE = storedDate(q.value(4));
    h.DUEDATE = storedDate(q.value(5));
    h.CLIENTID = q.value(6);
    h.REFNO = q.value(7);
    h.ACCOUNT = q.value(8);
    h.DEPARTMENTID = q.value(9);
    h.PROJECTID = q.value(10);
    h.TOTALSUM = q.value(11);
    h.PAYSUM = q.value(12);
    h.INFO = q.value(13);

    // Every row or none: a document saved from a part of its rows would store
    // a wrong total and post wrong entries.
    const bool rowsRead = q.forEachRow(
        sql::Select({col::ID, col::ROWTYPE, col::ITEMID, col::TAXID, col::DESCRIPTION, col::AMOUNT, col::PRICE, col::DISCOUNT,
                     col::SUM, col::ACCOUNT, col::DEPARTMENTID, col::PROJECTID, col::COST, col::CACCOUNT, col::SACCOUNT})
            .from(col::DOCROW)
            .where(col::DOCID == id)
            .orderBy({col::ID}),
        [&] {
            // The two row types read the same select but not the same columns, so the tax branch
            // jumps from index 6 to 8, over the discount. A row of any other type is added to
            // neither list.
            const QString type = q.value(1).toString();
            if (type == QLatin1String("R")) {
                DocRow r;
                r.id = q.value(0).toLongLong();
                r.state = RowLoaded;
                r.ITEMID = q.value(2);
                r.TAXID = q.value(3);
                r.DESCRIPTION = q.value(4);
                r.AMOUNT = q.value(5);
                r.PRICE = q.value(6);
                r.DISCOUNT = q.value(7);
                r.SUM = q.value(8);
                r.ACCOUNT = q.value(9);
                r.DEPARTMENTID = q.value(10);
                r.PROJECTID = q.value(11);
                r.COST = q.value(12);
                r.CACCOUNT = q.value(13);
                r.SACCOUNT = q.value(14);
                // These four keep what the table holds while the user edits the fields beside
                // them. If an amount of 5 is edited to 8, the save takes the stock move back with
                // 5 and makes the new one with 8.
                r.oldItem = r.ITEMID;
                r.oldAmount = r.AMOUNT;
                r.oldSum = r.SUM;
                r.oldCost = r.COST;
                doc.rows.push_back(std::move(r));
            } else if (type == QLatin1String("S")) {
                TaxRow t;
                t.id = q.value(0).toLongLong();
                t.state = RowLoaded;
                t.TAXID = q.value(3);
                t.DESCRIPTION = q.value(4);
                t.AMOUNT = q.value(5);
                t.PRICE = q.value(6);
                t.SUM = q.value(8);
                t.ACCOUNT = q.value(9);
                doc.taxRows.push_back(std::move(t));
            }
        });
    if (!rowsRead)
        return failed(q.error());
    // Only an invoice gets its paid part from the payment rows. If that sum cannot be read the
    // whole load fails, so an unknown payment is not shown as zero.
    if (isInvoiceType(doc.docType)) {
        QString why;
        const std::optional<double> paid = readPaidSum(id, &why);
        if (!paid)
            return failed(why);
        doc.paidSum = *paid;
    }
    return doc;
}

// Writes nothing and reserves nothing: two editors opened one after the other can show the same
// number. A counter that could not be read looks the same here as numbering switched off, and the
// document starts without a number.
TradeDocument DocumentStore::create(const QString &docType, const QDate &today) const
{
    TradeDocument doc;
    doc.docType = docType;
    if (const std::optional<qint64> next = proposedEntryNo(m_db)) {
        doc.header.ENTRYNO = *next;
        // Tells write that the number came from the counter, which then has to move past the
        // number saved.
        doc.entryNoPreset = true;
    }
    doc.header.DOCDATE = today;
    doc.header.TRDATE = today;
    if (docType == QLatin1String("A"))
        doc.header.DUEDATE = docCalc::dueDate(today, OrgData().value(col::PAYTERM));
    doc.header.TOTALSUM = 0.0;
    doc.header.PAYSUM = 0.0;
    return doc;
}

// Adds up the SUM of the rows whose IDOCID names this document, each turned into whole cents first
// so that no binary fractions pile up. Rows of 40.10 and 9.90 give 4010 + 990 = 5000, returned as
// 50.00; with no such rows the SQL sum is NULL and reads as 0. The caller must pass a string for
// error, as load does.
std::optional<double> DocumentStore::readPaidSum(qint64 id, QString *error) const
{
    if (id < 0)
        return 0.0;
    // The select below calls the cents function inside SQL, so this connection must know it first.
    if (!sql::registerCentFunctions(m_db, error))
        return std::nullopt;
    sql::Query q(m_db);
    const sql::FirstRow v = q.scalar(sql::Select({sql::sum(sql::cents(col::SUM))}).from(col::DOCROW).where(col::IDOCID == id));
    if (v.failed()) {
        *error = q.error();
        return std::nullopt;
    }
    return CentsMoney(v.value().toLongLong());
}

// The id is compared as text, whatever type the variant holds. An id without a value is answered
// without a query.
std::optional<ItemRecord> DocumentStore::item(const QVariant &itemId) const
{
    if (hasNoValue(itemId))
        return std::nullopt;
    sql::Query q(m_db);
    if (!q.firstRow(sql::Select({col::ITEMID, col::ITEMTYPE, col::NAME, col::TAXID, col::PRICE, col::ACCOUNT, col::AMOUNT,
                                 col::SUM, col::CACCOUNT, col::SACCOUNT})
                        .from(col::ITEMS)
                        .where(col::ITEMID == itemId.toString()))
             .hasRow())
        return std::nullopt;
    // Filled by position: the members of ItemRecord and the select list above must keep the same
    // order.
    return ItemRecord{q.value(0), q.value(1), q.value(2), q.value(3), q.value(4),
                      q.value(5), q.value(6), q.value(7), q.value(8), q.value(9)};
}

std::optional<DocumentStore::ClientTerms> DocumentStore::clientTerms(const QVariant &clientId) const
{
    if (hasNoValue(clientId))
        return std::nullopt;
    sql::Query q(m_db);
    if (!q.firstRow(sql::Select({col::PAYTERM, col::REFNO}).from(col::CLIENT).where(col::CLIENTID == clientId.toString()))
             .hasRow())
        return std::nullopt;
    // Filled by position too: payment term first, then reference number.
    return ClientTerms{q.value(0), q.value(1)};
}

// Supplies two steps to store::checkWithStored: how to read the stored form, and how to judge the
// document against it. The stored form is read afresh, not taken from what the editor loaded
// earlier.
std::optional<store::Refusal> DocumentStore::check(const TradeDocument &doc) const
{
    return store::checkWithStored(
        doc, [this](qint64 id, QString *why) { return load(id, why); },
        [&](const TradeDocument &stored) { return validateDocument(doc, stored, m_db); });
}

// The transaction and the order of check and write belong to store::saveDocument; only the two
// steps that need this store are given here.
bool DocumentStore::save(TradeDocument &doc, QString *error)
{
    return store::saveDocument(
        m_db, col::DOCHEADER, doc, [this](const TradeDocument &d) { return check(d); },
        [this](TradeDocument &work) { return write(work); }, error);
}

// Returns at the first failure and undoes nothing itself, so it must run inside the transaction
// that save opens. It also changes work as it goes, so after a failure work is not to be used as
// the stored document.
bool DocumentStore::write(TradeDocument &work) const
{
    // The stored lines, read before anything is written.
    Entries entries(m_db);
    // BuildPostings later merges the new postings into these lines, so they have to be loaded
    // before it runs.
    if (!entries.Load(work.id))
        return failWith(entries.error());
    // The total in cents as the entries will post it, or as stored when the
    // save changes no row; the unpaid part of it is set from the payment rows
    // once the header is written.
    sql::Query q(m_db);
    if (!store::savedTotal(q, work.id, store::changesRows(work.rows) || store::changesRows(work.taxRows), docCalc::total(work),
                           work.header.TOTALSUM))
        return false;
    // Taken only after savedTotal has settled TOTALSUM; readUnpaid subtracts the stored remainder
    // from it.
    const double total = ValueToDouble(work.header.TOTALSUM);

    // The counter moves only for a new document whose number was proposed. The header goes before
    // the rows because they store work.id as their DOCID, and a new document has its id only once
    // the header is written.
    if (!advanceEntryNo(q, work.isNew() && work.entryNoPreset, work.header.ENTRYNO)
        || !store::writeHeader(q, col::DOCHEADER, work.id, [&](auto &b) { setHeaderColumns(b, work); }))
        return false;
    if (!writeItemRows(q, work))
        return false;
    store::RowWriter taxRows(m_db, col::DOCROW);
    for (TaxRow &t : work.taxRows)
        if (!taxRows.write(
                t.state, t.id, [&](auto &b) { setTaxColumns(b, work.id, t); },
                [&](store::StoredAs &b) { b.set(col::DOCID, work.id).set(col::ROWTYPE, QStringLiteral("S")); }))
            return false;
    // The filter names S rows alone: the item rows lie in the same table and get their own test in
    // writeItemRows.
    if (!taxRows.holdsNoOtherRow(col::DOCID == work.id && col::ROWTYPE == QStringLiteral("S")))
        return false;
    // Comes after the header because the entries carry the document's id, which is final by now.
    BuildPostings(work, entries);
    if (!entries.Save())
        return failWith(entries.error());
    // The remainder is the settlement's for every trade document, so it
    // follows the total saved (no payment names a stock document: its
    // remainder is its whole total).
    if (!readUnpaid(q, work, total))
        return false;

    // What is stored now.
    store::markStored(work.rows);
    // The next save of this same object must start from what is stored now. With the earlier
    // values left in place, it would take back a stock move that has already been reversed.
    for (DocRow &r : work.rows) {
        r.oldItem = r.ITEMID;
        r.oldAmount = r.AMOUNT;
        r.oldSum = r.SUM;
        r.oldCost = r.COST;
    }
    store::markStored(work.taxRows);
    // The counter has moved past this number, so it no longer counts as a proposal.
    work.entryNoPreset = false;
    return true;
}

// One RowWriter serves all the rows, since the closing test is asked of the same object that wrote
// them. Each row's stock move follows its own write directly, so a row the writer refuses moves no
// goods.
bool DocumentStore::writeItemRows(sql::Query &q, TradeDocument &work) const
{
    store::RowWriter rows(m_db, col::DOCROW);
    for (DocRow &r : work.rows) {
        // The write and both stock steps go by this one value. A row to delete whose id is -1 was
        // never stored, so there is no move to take back for it.
        const int state = r.state;
        if (!rows.write(
                state, r.id, [&](auto &b) { setRowColumns(b, work.id, r); },
                [&](store::StoredAs &b) {
                    b.set(col::DOCID, work.id)
                        .set(col::ROWTYPE, QStringLiteral("R"))
                        .set(col::ITEMID, written(r.oldItem))
                        .set(col::AMOUNT, written(r.oldAmount))
                        .set(col::SUM, written(r.oldSum))
                        .set(col::COST, written(r.oldCost));
                }))
            return false;
        // The stock takes back what the stored row moved (a row deleted or
        // changed: the writer has refused one that was no longer there),
        // then moves what the row moves now (a new or changed one).
        if ((state == RowChanged || (state == RowToDelete && r.id != -1))
            && !applyStockMove(q, r.oldItem, -rowStockMove(work.docType, r.oldAmount, r.oldSum, r.oldCost)))
            return false;
        // A changed row gets both moves, which also covers a changed item: with 5 of one item
        // replaced by 3 of another, the first has its 5 reversed and the second then moves 3. A
        // row still in state RowLoaded gets neither.
        if ((state == RowNew || state == RowChanged)
            && !applyStockMove(q, r.ITEMID, rowStockMove(work.docType, r.AMOUNT, r.SUM, r.COST)))
            return false;
    }
    return rows.holdsNoOtherRow(col::DOCID == work.id && col::ROWTYPE == QStringLiteral("R"));
}

// Runs after the header is written, because settling works on the stored document and the
// remainder is then read back from its header row.
bool DocumentStore::readUnpaid(sql::Query &q, TradeDocument &work, double total) const
{
    // Unreadable payment rows fail here: taken as nothing paid, the whole
    // total would be stored as unpaid.
    if (!settleInvoices(m_db, {work.id}))
        return false;
    const sql::FirstRow unpaid = q.scalar(sql::Select({col::PAYSUM}).from(col::DOCHEADER).where(col::ID == work.id));
    if (unpaid.failed())
        return false;
    if (!unpaid.hasRow())
        return failWith(store::missingDocument(work.id));
    work.header.PAYSUM = ValueToDouble(unpaid.value());
    // Subtracted in whole cents: a total of 120.00 with 45.50 unpaid gives 12000 - 4550 = 7450, a
    // paid sum of 74.50.
    work.paidSum = CentsMoney(CentsOf(total) - CentsOf(ValueToDouble(unpaid.value())));
    return true;
}

// The stock is put right before anything is deleted, because the moves are worked out from the
// stored rows. Every false returned inside the lambda ends the transaction without a change.
bool DocumentStore::remove(qint64 id, QString *error)
{
    return runInTransaction(
        m_db,
        [&]() -> bool {
            sql::Query q(m_db);
            const sql::FirstRow type = q.scalar(sql::Select({col::DOCTYPE}).from(col::DOCHEADER).where(col::ID == id));
            if (type.failed())
                return false; // the database's error: the document may well be there
            if (!type.hasRow())
                return failWith(store::missingDocument(id));
            // Taken back as the save would: each stored row in turn, rounded
            // as every stock effect is.
            struct Stocked {
                QVariant item;
                StockMove move;
            };
            // Collected first and applied after the loop: applyStockMove runs its statements on
            // the same q that is still stepping through these rows.
            std::vector<Stocked> stocked;
            // All of them or nothing: a part taken back would leave the rest of the goods in stock.
            if (!q.forEachRow(sql::Select({col::ITEMID, col::AMOUNT, col::SUM, col::COST})
                                  .from(col::DOCROW)
                                  .where(col::DOCID == id && col::ROWTYPE == QStringLiteral("R") && sql::notNull(col::ITEMID))
                                  .orderBy({col::ID}),
                              [&] {
                                  stocked.push_back(
                                      {q.value(0), rowStockMove(type.value().toString(), q.value(1), q.value(2), q.value(3))});
                              }))
                return false;
            // The minus turns each move round, so goods a sale took out come back and goods a
            // purchase brought in leave again.
            for (const Stocked &s : stocked)
                if (!applyStockMove(q, s.item, -s.move))
                    return false;
            // The chain stops at the first statement that fails. The last one touches rows that
            // belong to other documents: a payment row that named this document stays, with its
            // link set to NULL.
            return q.exec(sql::Delete(col::ENTRIES).where(col::DOCID == id))
                && q.exec(sql::Delete(col::DOCROW).where(col::DOCID == id))
                && q.exec(sql::Delete(col::DOCHEADER).where(col::ID == id))
                && q.exec(sql::Update(col::DOCROW).set(col::IDOCID, QVariant()).where(col::IDOCID == id));
        },
        error);
}
