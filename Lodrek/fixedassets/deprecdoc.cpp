#include "fixedassets/deprecdoc.h"

#include "data/dberror.h"
#include "data/globals.h"
#include "data/schema.h"
#include "data/sql.h"
#include "data/transaction.h"
#include "data/values.h"
#include "documents/numbering.h"
#include "documents/storecheck.h"
#include "documents/storewriters.h"
#include "documents/storevalues.h"
#include "fixedassets/depreciation.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <optional>

namespace {

const QString kDocType = QStringLiteral("L");
const QString kNotFound = QStringLiteral("Dokumenti ei leitud");

// The latest depreciation document's date, or Null.
sql::FirstRow latestDate(sql::Query &q)
{
    return q.scalar(sql::Select({sql::max(col::DOCDATE)}).from(col::DOCHEADER).where(col::DOCTYPE == kDocType));
}

// DEPREC of the asset moved by exactly `change`; LASTCALCDATE set too when
// lastCalc is given (a Null value clears it), and the date it held before
// put into *lastCalcWas when that is given.
bool adjustAsset(sql::Query &q, const QVariant &code, double change, const QVariant *lastCalc, QVariant *lastCalcWas = nullptr)
{
    if (IsNullValue(code))
        return true;
    const sql::FirstRow asset =
        q.firstRow(sql::Select({col::DEPREC, col::LASTCALCDATE}).from(col::FIXASSETS).where(col::ITEMID == code));
    if (asset.failed())
        return false;
    const double now = asset.hasRow() ? ValueToDouble(q.value(0)) : 0.0;
    if (lastCalcWas && asset.hasRow())
        *lastCalcWas = store::written(q.value(1));
    sql::Update u(col::FIXASSETS);
    u.set(col::DEPREC, RoundTo(now + change, 2));
    if (lastCalc)
        u.set(col::LASTCALCDATE, *lastCalc);
    return q.exec(u.where(col::ITEMID == code));
}

// The latest earlier depreciation document of each asset `which` selects (a
// condition on DOCROW.ITEMID): the date of the latest "L" document before
// docDate holding a depreciation row of it, by asset code.
bool earlierDepreciationDates(sql::Query &q, const QString &docDate, const sql::Expr &which, QHash<QString, QVariant> &dates)
{
    const sql::Expr item(col::DOCROW, col::ITEMID);
    return q.forEachRow(sql::Select({item, sql::max(sql::Expr(col::DOCHEADER, col::DOCDATE))})
                            .from(col::DOCROW)
                            .innerJoin(col::DOCHEADER, sql::Expr(col::DOCROW, col::DOCID) == sql::Expr(col::DOCHEADER, col::ID))
                            .where(which && sql::Expr(col::DOCHEADER, col::DOCDATE) < QVariant(docDate)
                                   && sql::Expr(col::DOCHEADER, col::DOCTYPE) == kDocType
                                   && sql::Expr(col::DOCROW, col::ROWTYPE) == QStringLiteral("D"))
                            .groupBy({item}),
                        [&] { dates.insert(q.value(0).toString(), store::written(q.value(1))); });
}

// What LASTCALCDATE goes back to when a depreciation row of the document
// dated docDate comes off its asset: the date the asset held before the row
// was booked (kept in the row's DESCRIPTION: a date typed in the register is
// restored too), or, for a row stored without it (or with text that is no
// date), the asset's latest earlier depreciation document. Those are read
// once, for the assets `which` selects (a condition on DOCROW.ITEMID), when
// first needed.
class LastCalcRestore {
public:
    LastCalcRestore(sql::Query &q, QString docDate, sql::Expr which)
        : m_q(q), m_docDate(std::move(docDate)), m_which(std::move(which))
    {}

    std::optional<QVariant> dateFor(const QVariant &code, const QVariant &kept)
    {
        if (!IsNullValue(kept) && QDate::fromString(kept.toString(), Qt::ISODate).isValid())
            return kept;
        if (!m_read) {
            if (!earlierDepreciationDates(m_q, m_docDate, m_which, m_dates))
                return std::nullopt;
            m_read = true;
        }
        return m_dates.value(code.toString());
    }

private:
    sql::Query &m_q;
    QString m_docDate;
    sql::Expr m_which;
    bool m_read = false;
    QHash<QString, QVariant> m_dates;
};

} // namespace

bool hasAccount(const QVariant &account) { return !hasNoValue(account) && !account.toString().trimmed().isEmpty(); }

QString missingAccountsText(const QString &code)
{
    return QStringLiteral("Põhivara kulumi kontod peavad olema täidetud %1").arg(code);
}

QVariant centsValue(const QVariant &amount)
{
    if (IsNullValue(amount))
        return QVariant();
    return RoundTo(ValueToDouble(amount), 2);
}

double DeprecDocument::total() const
{
    double sum = 0;
    for (const DeprecRow &r : rows)
        if (r.status != DeprecRow::Deleted)
            sum += ValueToDouble(r.SUM);
    return RoundTo(sum, 2);
}

bool DeprecDocStore::prepareNew(DeprecDocument &doc)
{
    doc = DeprecDocument();
    doc.DOCDATE = SqlDateText(QDate::currentDate());
    if (!autoEntryNumbering())
        return true;
    // Without a number in SETTINGS the field shows -1.
    doc.ENTRYNO = qint64(-1);
    QString error;
    const std::optional<qint64> next = proposedEntryNo(m_db, &error);
    if (!error.isEmpty()) {
        m_error = error;
        return false;
    }
    if (next) {
        doc.ENTRYNO = *next;
        doc.entryNoPreset = true;
    }
    return true;
}

bool DeprecDocStore::load(qint64 id, DeprecDocument &doc)
{
    doc = DeprecDocument();
    sql::Query q(m_db);
    const sql::FirstRow header =
        q.firstRow(sql::Select({col::ENTRYNO, col::DOCNO, col::DOCDATE}).from(col::DOCHEADER).where(col::ID == id));
    if (!header.hasRow()) {
        m_error = header.failed() ? q.error() : kNotFound;
        return false;
    }
    doc.id = id;
    doc.ENTRYNO = entryNoValue(q.value(0));
    doc.DOCNO = q.value(1).toString();
    doc.DOCDATE = q.value(2).toString();
    const bool rowsRead = q.forEachRow(
        sql::Select({col::ID, col::ITEMID, col::SUM, col::CACCOUNT, col::SACCOUNT, col::DEPARTMENTID, col::PROJECTID})
            .from(col::DOCROW)
            .where(col::DOCID == id)
            .orderBy({col::ID}),
        [&] {
            DeprecRow r;
            r.ID = q.value(0);
            r.status = DeprecRow::Loaded;
            r.ITEMID = store::written(q.value(1));
            r.SUM = IsNullValue(q.value(2)) ? QVariant() : QVariant(q.value(2).toDouble());
            r.CACCOUNT = store::written(q.value(3));
            r.SACCOUNT = store::written(q.value(4));
            r.DEPARTMENTID = store::written(q.value(5));
            r.PROJECTID = store::written(q.value(6));
            r.oldItem = r.ITEMID;
            r.oldSum = r.SUM;
            doc.rows.push_back(r);
        });
    if (!rowsRead) {
        doc.rows.clear(); // a part of the rows is as bad as none
        m_error = q.error();
        return false;
    }
    return true;
}

bool DeprecDocStore::assetDefaults(const QVariant &code, AssetDefaults &out)
{
    if (IsNullValue(code))
        return false;
    sql::Query q(m_db);
    if (!q.firstRow(sql::Select({col::NAME, col::DACCOUNT, col::CACCOUNT, col::DEPARTMENTID, col::PROJECTID})
                        .from(col::FIXASSETS)
                        .where(col::ITEMID == code))
             .hasRow())
        return false;
    out.NAME = q.value(0);
    out.SACCOUNT = store::written(q.value(1));
    out.CACCOUNT = store::written(q.value(2));
    out.DEPARTMENTID = store::written(q.value(3));
    out.PROJECTID = store::written(q.value(4));
    return true;
}

namespace {

store::Refusal refusal(const QString &message, int row = -1) { return store::Refusal{message, row, QString()}; }

// The rules of DeprecDocStore::check, given the document's stored form.
std::optional<store::Refusal> checkDeprecDoc(const DeprecDocument &doc, const DeprecDocument &stored, const QSqlDatabase &db,
                                             QStringList *warnings)
{
    // An entry number that does not read comes first, as the editor reports it.
    if (const QVariant entryNo = store::asTyped(store::entryNoField(), doc.ENTRYNO); IsError(entryNo))
        return refusal(ErrorText(entryNo));
    if (doc.DOCDATE.trimmed().isEmpty())
        return refusal(QStringLiteral("Kuupäev peab olema täidetud"));
    if (!isMonthEnd(doc.DOCDATE))
        return refusal(QStringLiteral("Lõpukuupäev peab olema kuu lõpukuupäev"));
    // One document per month end: a second would book its month twice.
    sql::Query q(db);
    sql::Expr others = col::DOCTYPE == kDocType;
    if (doc.id >= 0)
        others = others && (col::ID != QVariant(doc.id));
    const sql::FirstRow same =
        q.scalar(sql::Select({sql::countAll()}).from(col::DOCHEADER).where(others && (col::DOCDATE == doc.DOCDATE)));
    const sql::FirstRow later = same.failed()
        ? same
        : q.scalar(sql::Select({sql::countAll()}).from(col::DOCHEADER).where(others && (col::DOCDATE > QVariant(doc.DOCDATE))));
    if (later.failed())
        return refusal(dbErrorMarkup(q.error()));
    if (same.value().toLongLong() > 0)
        return refusal(QStringLiteral("Selle kuupäevaga saldod on juba olemas"));
    if (later.value().toLongLong() > 0 && warnings)
        warnings->append(store::kLaterBalancesExist);
    // Every row counts, the deleted ones too: a hidden row of an asset and a
    // new row of the same asset would book it twice in one month.
    for (size_t i = 0; i < doc.rows.size(); ++i) {
        const QString code = doc.rows[i].ITEMID.toString().trimmed();
        if (code.isEmpty())
            return refusal(QStringLiteral("Artikli rida peab olema täidetud"), int(i));
        for (size_t j = i + 1; j < doc.rows.size(); ++j)
            if (doc.rows[j].ITEMID.toString().trimmed() == code)
                return refusal(QStringLiteral("Topelt rida"), int(j));
    }
    // A row posts its amount to both accounts: with either missing the
    // document's entries would not balance.
    for (size_t i = 0; i < doc.rows.size(); ++i) {
        const DeprecRow &r = doc.rows[i];
        if (r.status != DeprecRow::Deleted && (!hasAccount(r.CACCOUNT) || !hasAccount(r.SACCOUNT)))
            return refusal(missingAccountsText(r.ITEMID.toString().trimmed()), int(i));
    }
    // The cells as their editors take them: accounts of the chart's detail
    // accounts and departments and projects of their lists (or as the stored
    // row held them), an amount that reads and stays within the amount
    // limit. The asset is not checked: a row of an asset that is not in the
    // register is written, and moves no asset.
    const store::StoredRows<DeprecRow> storedRows(stored.rows, [](const DeprecRow &r) { return r.ID.toLongLong(); });
    store::EditorCodes codes(db);
    for (size_t i = 0; i < doc.rows.size(); ++i) {
        const DeprecRow &r = doc.rows[i];
        if (r.status == DeprecRow::Deleted)
            continue;
        QString refused = store::codeCellRefusal(codes, r, storedRows.of(r.ID),
                                                 {{LookupKind::Accounts, &DeprecRow::CACCOUNT},
                                                  {LookupKind::Accounts, &DeprecRow::SACCOUNT},
                                                  {LookupKind::Departments, &DeprecRow::DEPARTMENTID},
                                                  {LookupKind::Projects, &DeprecRow::PROJECTID}});
        if (refused.isEmpty())
            refused = store::amountRefusal({&r.SUM});
        if (!refused.isEmpty())
            return refusal(refused, int(i));
    }
    return std::nullopt;
}

} // namespace

std::optional<store::Refusal> DeprecDocStore::check(const DeprecDocument &doc, QStringList *warnings) const
{
    const auto read = [this](qint64 id, QString *why) -> std::optional<DeprecDocument> {
        DeprecDocStore reader(m_db);
        DeprecDocument stored;
        if (reader.load(id, stored))
            return stored;
        *why = reader.error() == kNotFound ? store::missingDocument(id) : reader.error();
        return std::nullopt;
    };
    return store::checkWithStored(doc, read,
                                  [&](const DeprecDocument &stored) { return checkDeprecDoc(doc, stored, m_db, warnings); });
}

void DeprecDocStore::buildPostings(const DeprecDocument &doc, Entries &entries)
{
    entries.ClearPostings();
    entries.SetHeader(doc.id, doc.ENTRYNO, kDocType, QString(), doc.DOCDATE);
    for (const DeprecRow &r : doc.rows) {
        if (r.status == DeprecRow::Deleted)
            continue;
        entries.AddPosting(r.CACCOUNT, r.SUM, QVariant(), QVariant(), r.DEPARTMENTID, r.PROJECTID, QVariant());
        entries.AddPosting(r.SACCOUNT, QVariant(), r.SUM, QVariant(), r.DEPARTMENTID, r.PROJECTID, QVariant());
    }
}

bool DeprecDocStore::save(DeprecDocument &doc)
{
    m_error.clear();
    DeprecDocument work = doc;
    // A later document does not stop the save: it is the editor's warning.
    const bool ok = store::saveChecked(
        m_db, col::DOCHEADER, work.id, [&] { return check(doc); }, [&] { return write(work); }, &m_error);
    if (ok)
        doc.id = work.id;
    return ok;
}

bool DeprecDocStore::write(DeprecDocument &work) const
{
    // The stored lines, read before anything is written.
    Entries entries(m_db);
    if (!entries.Load(work.id))
        return store::failWith(entries.error());
    for (DeprecRow &r : work.rows)
        r.SUM = centsValue(r.SUM);
    const double total = work.total();
    const QVariant entryNo = entryNoValue(work.ENTRYNO);
    sql::Query q(m_db);
    if (!advanceEntryNo(q, work.id < 0 && work.entryNoPreset, entryNo)
        || !store::writeHeader(q, col::DOCHEADER, work.id, [&](auto &b) {
               b.set(col::ENTRYNO, entryNo)
                   .set(col::DOCNO, work.DOCNO)
                   .set(col::DOCDATE, work.DOCDATE)
                   .set(col::DOCTYPE, kDocType)
                   .set(col::TOTALSUM, total == 0.0 ? QVariant() : QVariant(total));
           }))
        return false;
    if (!writeRows(q, work))
        return false;
    buildPostings(work, entries);
    return entries.Save() || store::failWith(entries.error());
}

bool DeprecDocStore::writeRows(sql::Query &q, const DeprecDocument &work) const
{
    const sql::FirstRow latest = latestDate(q);
    if (latest.failed())
        return false;
    const bool isLatest = latest.value().toString() == work.DOCDATE;
    // The assets of the rows taken off: the only ones whose date goes back.
    QVariantList removed;
    for (const DeprecRow &r : work.rows)
        if (r.status == DeprecRow::Deleted && !IsNullValue(r.oldItem))
            removed << r.oldItem;
    sql::Query restoreQuery(m_db);
    LastCalcRestore restore(restoreQuery, work.DOCDATE, sql::in(sql::Expr(col::DOCROW, col::ITEMID), removed));
    const QVariant docDate(work.DOCDATE);
    // The rows go through the document rows' writer, their statuses its states.
    static_assert(int(DeprecRow::Loaded) == RowLoaded && int(DeprecRow::Added) == RowNew && int(DeprecRow::Changed) == RowChanged
                  && int(DeprecRow::Deleted) == RowToDelete);
    store::RowWriter rows(m_db, col::DOCROW);
    for (const DeprecRow &r : work.rows) {
        qint64 id = IsNullValue(r.ID) ? -1 : r.ID.toLongLong();
        // The DESCRIPTION written with the row (the date kept with it), when set.
        std::optional<QVariant> kept;
        const auto writeRow = [&] {
            return rows.write(r.status, id, [&](auto &b) {
                b.set(col::DOCID, work.id)
                    .set(col::ROWTYPE, QStringLiteral("D"))
                    .set(col::ITEMID, r.ITEMID)
                    .set(col::SUM, r.SUM)
                    .set(col::CACCOUNT, r.CACCOUNT)
                    .set(col::SACCOUNT, r.SACCOUNT)
                    .set(col::DEPARTMENTID, r.DEPARTMENTID)
                    .set(col::PROJECTID, r.PROJECTID);
                if (kept)
                    b.set(col::DESCRIPTION, *kept);
            });
        };
        // A stored row's asset moves only once the writer found the row: it
        // refuses one that is no longer there, and the save with it.
        switch (r.status) {
        case DeprecRow::Added: {
            // The date the asset held before, kept with the row for
            // its removal.
            QVariant lastCalcWas;
            if (!adjustAsset(q, r.ITEMID, ValueToDouble(r.SUM), isLatest ? &docDate : nullptr, &lastCalcWas))
                return false;
            kept = isLatest ? lastCalcWas : QVariant();
            if (!writeRow())
                return false;
            break;
        }
        case DeprecRow::Deleted: {
            if (id < 0)
                break; // never stored: nothing to take off
            const sql::FirstRow stored = q.scalar(sql::Select({col::DESCRIPTION}).from(col::DOCROW).where(col::ID == id));
            if (stored.failed() || !writeRow())
                return false;
            QVariant back;
            if (isLatest) {
                const std::optional<QVariant> date = restore.dateFor(r.oldItem, stored.value());
                if (!date)
                    return false;
                back = *date;
            }
            if (!adjustAsset(q, r.oldItem, -ValueToDouble(r.oldSum), isLatest ? &back : nullptr))
                return false;
            break;
        }
        case DeprecRow::Changed: {
            // The date kept with the row is its first asset's.
            if (r.oldItem.toString() != r.ITEMID.toString())
                kept = QVariant();
            if (!writeRow())
                return false;
            if (r.oldItem.toString() == r.ITEMID.toString()) {
                if (!adjustAsset(q, r.ITEMID, ValueToDouble(r.SUM) - ValueToDouble(r.oldSum), nullptr))
                    return false;
            } else if (!adjustAsset(q, r.oldItem, -ValueToDouble(r.oldSum), nullptr)
                       || !adjustAsset(q, r.ITEMID, ValueToDouble(r.SUM), nullptr)) {
                return false;
            }
            break;
        }
        default:
            break;
        }
    }
    return true;
}

namespace {

// The delete rule: only the latest document comes off. The document's date
// when it may; else nullopt with out's refusal or error set.
std::optional<QString> deletableDate(sql::Query &q, qint64 id, DeleteOutcome &out)
{
    const sql::FirstRow date = q.scalar(sql::Select({col::DOCDATE}).from(col::DOCHEADER).where(col::ID == id));
    if (!date.hasRow()) {
        out.error = date.failed() ? q.error() : kNotFound;
        return std::nullopt;
    }
    const QString docDate = date.value().toString();
    const sql::FirstRow latest = latestDate(q);
    if (latest.failed()) {
        out.error = q.error();
        return std::nullopt;
    }
    if (latest.value().toString() > docDate) {
        out.refusal = QStringLiteral("Kustutada saab vaid kõige hilisemat dokumenti");
        return std::nullopt;
    }
    return docDate;
}

} // namespace

DeleteOutcome depreciationDeleteRefusal(const QSqlDatabase &db, qint64 id)
{
    DeleteOutcome out;
    sql::Query q(db);
    deletableDate(q, id, out);
    return out;
}

DeleteOutcome deleteLatestDepreciationDoc(const QSqlDatabase &db, qint64 id)
{
    DeleteOutcome out;
    sql::Query q(db);
    const std::optional<QString> deletable = deletableDate(q, id, out);
    if (!deletable)
        return out;
    const QString docDate = *deletable;
    out.deleted = runInTransaction(
        db,
        [&]() {
            // Each row with what its asset holds now, in one read.
            struct Row {
                QVariant item;
                double sum;
                QVariant kept; // LASTCALCDATE before the row was booked
                double deprec;
            };
            std::vector<Row> rows;
            if (!q.exec(
                    sql::Select({sql::Expr(col::DOCROW, col::ITEMID), sql::Expr(col::DOCROW, col::SUM),
                                 sql::Expr(col::DOCROW, col::DESCRIPTION), sql::Expr(col::FIXASSETS, col::DEPREC),
                                 sql::Expr(col::DOCROW, col::ID)})
                        .from(col::DOCROW)
                        .leftJoin(col::FIXASSETS, sql::Expr(col::FIXASSETS, col::ITEMID) == sql::Expr(col::DOCROW, col::ITEMID))
                        .where(sql::Expr(col::DOCROW, col::DOCID) == id && sql::notNull(sql::Expr(col::DOCROW, col::ITEMID)))))
                return false;
            QHash<QString, size_t> rowOf; // two rows of one asset come off together
            QSet<qint64> seenRows;        // each row once, should two assets share its code
            if (!q.forEachRow([&] {
                    const qint64 rowId = q.value(4).toLongLong();
                    if (seenRows.contains(rowId))
                        return;
                    seenRows.insert(rowId);
                    const QString code = q.value(0).toString();
                    const auto seen = rowOf.constFind(code);
                    if (seen != rowOf.cend()) {
                        rows[*seen].sum += ValueToDouble(q.value(1));
                        return;
                    }
                    rowOf.insert(code, rows.size());
                    rows.push_back(
                        {q.value(0), ValueToDouble(q.value(1)), store::written(q.value(2)), ValueToDouble(q.value(3))});
                }))
                return false;
            // The assets of the rows stored without their earlier date.
            const sql::Expr kept("r", col::DESCRIPTION);
            const sql::Expr withoutDate =
                sql::in(sql::Expr(col::DOCROW, col::ITEMID),
                        sql::Select({sql::Expr("r", col::ITEMID)})
                            .from(col::DOCROW, "r")
                            .where(sql::Expr("r", col::DOCID) == id
                                   && (sql::isNull(kept) || !sql::like(kept, QStringLiteral("____-__-__")))));
            sql::Query restoreQuery(db);
            LastCalcRestore restore(restoreQuery, docDate, withoutDate);
            sql::Query update(db); // one statement shape: prepared once for all assets
            for (const Row &r : rows) {
                const std::optional<QVariant> back = restore.dateFor(r.item, r.kept);
                if (!back)
                    return false;
                const double left = RoundTo(r.deprec - r.sum, 2);
                if (!update.exec(sql::Update(col::FIXASSETS)
                                     .set(col::DEPREC, left == 0.0 ? QVariant() : QVariant(left))
                                     .set(col::LASTCALCDATE, *back)
                                     .where(col::ITEMID == r.item)))
                    return false;
            }
            return q.exec(sql::Delete(col::DOCROW).where(col::DOCID == id))
                && q.exec(sql::Delete(col::DOCHEADER).where(col::ID == id))
                && q.exec(sql::Delete(col::ENTRIES).where(col::DOCID == id));
        },
        &out.error);
    return out;
}
