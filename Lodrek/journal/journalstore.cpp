#include "journal/journalstore.h"

#include "data/schema.h"
#include "data/sql.h"
#include "data/transaction.h"
#include "data/values.h"
#include "documents/numbering.h"
#include "documents/storecheck.h"
#include "documents/storewriters.h"
#include "core/convert.h"
#include "journal/journalcheck.h"
#include "journal/storehelpers.h"

using journal::failWith;
using journal::written;

namespace {

// A stored date text as a date; invalid when empty or unreadable.
QDate storedDate(const QVariant &v)
{
    if (IsNullValue(v))
        return {};
    return ReadDateText(v.toString().trimmed()).date();
}

} // namespace

JournalStore::JournalStore(const QSqlDatabase &db) : m_db(db) {}

std::optional<JournalDocument> JournalStore::load(qint64 id, QString *error) const
{
    const QString missing = store::missingDocument(id);
    auto failed = [&](const QString &why) -> std::optional<JournalDocument> {
        if (error)
            *error = why.isEmpty() ? missing : why;
        return std::nullopt;
    };
    if (id < 0)
        return failed(missing);
    sql::Query q(m_db);
    if (!q.firstRow(sql::Select({col::DOCTYPE, col::ENTRYNO, col::DOCNO, col::DOCDATE, col::TRDATE, col::INFO})
                        .from(col::DOCHEADER)
                        .where(col::ID == id))
             .hasRow())
        return failed(q.error()); // no error: no such document
    JournalDocument doc;
    doc.id = id;
    doc.docType = q.value(0).toString();
    doc.ENTRYNO = entryNoValue(q.value(1));
    doc.DOCNO = q.value(2);
    doc.DOCDATE = q.value(3);
    // The field shows TRDATE (a closing's end); DOCDATE only where it is empty.
    doc.date = storedDate(q.value(4));
    if (!doc.date.isValid())
        doc.date = storedDate(q.value(3));
    doc.INFO = q.value(5);

    std::vector<LedgerRow> rows;
    QVariantList invoiceNos;
    QString readError;
    if (!readLedgerRows(m_db, col::ENTRIES, id, rows, &readError, &col::IDOCNO, &invoiceNos))
        return failed(readError);
    for (size_t i = 0; i < rows.size(); ++i) {
        JournalRow r;
        static_cast<LedgerRow &>(r) = rows[i];
        r.IDOCNO = invoiceNos.value(qsizetype(i));
        doc.rows.push_back(std::move(r));
    }
    return doc;
}

JournalDocument JournalStore::create(const QString &docType, const QDate &today) const
{
    JournalDocument doc;
    doc.docType = docType;
    doc.date = today;
    if (const std::optional<qint64> next = proposedEntryNo(m_db)) {
        doc.ENTRYNO = *next;
        doc.entryNoPreset = true;
    }
    return doc;
}

std::optional<store::Refusal> JournalStore::check(const JournalDocument &doc) const
{
    return store::checkWithStored(
        doc, [this](qint64 id, QString *why) { return load(id, why); },
        [&](const JournalDocument &stored) { return checkJournal(doc, stored, m_db); });
}

bool JournalStore::save(JournalDocument &doc, QString *error)
{
    return store::saveDocument(
        m_db, col::DOCHEADER, doc, [this](const JournalDocument &d) { return check(d); },
        [this](JournalDocument &work) { return write(work); }, error);
}

bool JournalStore::write(JournalDocument &work) const
{
    const bool isNew = work.isNew();
    // A closing's DOCDATE is its period start: the field shows the end.
    const bool keepsDocDate = !isNew && work.docType == QLatin1String("J");
    const QVariant entryNo = entryNoValue(work.ENTRYNO);
    const QString dateText = SqlDateText(work.date);
    // The balance is checked in cents, each cell rounded (journalTotals): a
    // save that changes the rows writes every amount in those cents, so the
    // rows stored balance as checked; one that changes no row leaves every
    // amount, and the total, as stored (another tool's past the cent too).
    const bool rowsChanged = store::changesRows(work.rows);
    sql::Query q(m_db);
    QVariant total;
    if (!store::savedTotal(q, work.id, rowsChanged, journalTotals(work.rows).sum, total))
        return false;
    if (!advanceEntryNo(q, isNew && work.entryNoPreset, entryNo) || !store::writeHeader(q, col::DOCHEADER, work.id, [&](auto &b) {
            b.set(col::ENTRYNO, entryNo).set(col::DOCTYPE, work.docType).set(col::DOCNO, written(work.DOCNO));
            if (!keepsDocDate)
                b.set(col::DOCDATE, dateText);
            b.set(col::TRDATE, dateText).set(col::TOTALSUM, total).set(col::INFO, written(work.INFO));
        }))
        return false;
    if (!keepsDocDate)
        work.DOCDATE = dateText;

    // Every row carries its header's number, type, document number and
    // date: a stored row is given them even when it did not change.
    journal::LedgerRowWriter rows(m_db, col::ENTRIES,
                                  {col::DOCID, col::ENTRYNO, col::DOCTYPE, col::TRDATE, col::DOCNO, col::ACCOUNT, col::DSUM,
                                   col::CSUM, col::DEPARTMENTID, col::PROJECTID, col::CLIENTID, col::IDOCNO},
                                  {col::ENTRYNO, col::DOCTYPE, col::TRDATE, col::DOCNO});
    // A row's values, its amounts as amount(cell) gives them: in whole cents
    // as written, or as read (a loaded row is found by them, which need not
    // be whole cents, and a save that changes no row writes them back).
    const auto rowValues = [&](const JournalRow &r, QVariant (*amount)(const QVariant &)) {
        return QVariantList{work.id,
                            entryNo,
                            work.docType,
                            dateText,
                            written(work.DOCNO),
                            written(r.ACCOUNT),
                            amount(r.DSUM),
                            amount(r.CSUM),
                            written(r.DEPARTMENTID),
                            written(r.PROJECTID),
                            written(r.CLIENTID),
                            written(r.IDOCNO)};
    };
    QVariant (*const amount)(const QVariant &) = rowsChanged ? journalAmount : written;
    const auto values = [&](const JournalRow &r) { return rowValues(r, amount); };
    const auto asRead = [&](const JournalRow &r) { return rowValues(r, written); };
    if (!rows.write(work.rows, values, asRead, work.id))
        return false;
    for (JournalRow &r : work.rows) {
        r.DSUM = amount(r.DSUM);
        r.CSUM = amount(r.CSUM);
    }
    work.entryNoPreset = false;
    return true;
}

bool JournalStore::remove(qint64 id, QString *error)
{
    Transaction t(m_db);
    if (!t.isOpen())
        return failWith(error, t.error());
    sql::Query q(m_db);
    if (!q.exec(sql::Delete(col::ENTRIES).where(col::DOCID == id)))
        return failWith(error, q.error());
    if (!q.exec(sql::Delete(col::DOCHEADER).where(col::ID == id)))
        return failWith(error, q.error());
    if (q.rowsAffected() != 1)
        return failWith(error, QStringLiteral("Dokument %1 puudub").arg(id));
    if (!t.commit())
        return failWith(error, t.error());
    return true;
}
