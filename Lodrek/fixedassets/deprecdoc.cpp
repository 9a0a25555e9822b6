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

// DEPREC of the asset moved by exactly `change`.
bool adjustAsset(sql::Query &q, const QVariant &code, double change)
{
    if (IsNullValue(code))
        return true;
    const sql::FirstRow asset = q.scalar(sql::Select({col::DEPREC}).from(col::FIXASSETS).where(col::ITEMID == code));
    if (asset.failed())
        return false;
    const double now = asset.hasRow() ? ValueToDouble(asset.value()) : 0.0;
    return q.exec(sql::Update(col::FIXASSETS).set(col::DEPREC, RoundTo(now + change, 2)).where(col::ITEMID == code));
}

bool isDateText(const QVariant &v) { return !IsNullValue(v) && QDate::fromString(v.toString().trimmed(), Qt::ISODate).isValid(); }

// One depreciation row of an asset: its document's date and the date its
// asset held before the row was booked (kept in its DESCRIPTION).
struct AssetRow {
    qint64 id;
    QString date;
    QVariant kept;
};

// The asset's depreciation rows ("D" rows of the "L" documents), earliest first.
bool assetRows(sql::Query &q, const QVariant &code, std::vector<AssetRow> &out)
{
    out.clear();
    return q.forEachRow(sql::Select({sql::Expr(col::DOCROW, col::ID), sql::Expr(col::DOCHEADER, col::DOCDATE),
                                     sql::Expr(col::DOCROW, col::DESCRIPTION)})
                            .from(col::DOCROW)
                            .innerJoin(col::DOCHEADER, sql::Expr(col::DOCROW, col::DOCID) == sql::Expr(col::DOCHEADER, col::ID))
                            .where(sql::Expr(col::DOCROW, col::ITEMID) == code
                                   && sql::Expr(col::DOCHEADER, col::DOCTYPE) == kDocType
                                   && sql::Expr(col::DOCROW, col::ROWTYPE) == QStringLiteral("D"))
                            .orderBy({sql::Expr(col::DOCHEADER, col::DOCDATE), sql::Expr(col::DOCROW, col::ID)}),
                        [&] {
                            out.push_back({q.value(0).toLongLong(), q.value(1).toString().trimmed(), store::written(q.value(2))});
                        });
}

// The asset's row booked next after the document dated docDate: its
// earliest row in a later document; nullptr when there is none.
const AssetRow *nextRow(const std::vector<AssetRow> &rows, const QString &docDate)
{
    for (const AssetRow &r : rows)
        if (r.date > docDate)
            return &r;
    return nullptr;
}

// What an asset's LASTCALCDATE goes back to when its row of the document
// dated docDate comes off: the date it held before the row was booked (a
// date typed in the register is restored too), or, for a row stored without
// it (or with text that is no date), the date of its latest remaining row in
// an earlier document; Null when there is none.
QVariant dateBefore(const std::vector<AssetRow> &rows, const QString &docDate, const QVariant &kept)
{
    if (isDateText(kept))
        return kept;
    QVariant before;
    for (const AssetRow &r : rows)
        if (r.date < docDate)
            before = r.date;
    return before;
}

// The dates of an asset whose row of the document dated docDate, booked when
// it held `kept`, has come off it (deleted, given to another asset, or its
// document given another date: then the row, still stored, is movedRow).
// What followed the row now follows what came before it: the asset's next
// row, or with none the asset itself, gets back dateBefore, so that the
// month is booked again by the next run. A date of its own that followed the
// row instead (typed in the register after it) stays. So each asset's date
// is the month of its last row, or a date typed after it, however rows come
// and go, and what it held before its first row passes to the next.
bool takeRowOff(sql::Query &q, const QVariant &code, const QString &docDate, const QVariant &kept, qint64 movedRow = -1)
{
    if (hasNoValue(code))
        return true;
    std::vector<AssetRow> rows;
    if (!assetRows(q, code, rows))
        return false;
    std::erase_if(rows, [movedRow](const AssetRow &r) { return r.id == movedRow; });
    const QVariant back = dateBefore(rows, docDate, kept);
    if (const AssetRow *next = nextRow(rows, docDate)) {
        if (next->kept.toString().trimmed() != docDate)
            return true;
        return q.exec(sql::Update(col::DOCROW).set(col::DESCRIPTION, back).where(col::ID == next->id));
    }
    const sql::FirstRow asset = q.scalar(sql::Select({col::LASTCALCDATE}).from(col::FIXASSETS).where(col::ITEMID == code));
    if (asset.failed())
        return false;
    if (asset.value().toString().trimmed() != docDate)
        return true;
    return q.exec(sql::Update(col::FIXASSETS).set(col::LASTCALCDATE, back).where(col::ITEMID == code));
}

// Whether the date an asset held (a row's kept date, its LASTCALCDATE) is
// later than docDate: a date typed in the register after that month.
bool laterThan(const QVariant &held, const QString &docDate) { return isDateText(held) && held.toString().trimmed() > docDate; }

// The dates of an asset given the row rowId of the document dated docDate
// (added, taken over from another asset, or its document given this date),
// one rule whether a later row follows it or not: the asset's date is the
// later of its latest row's and a date typed in the register. The row keeps
// what the asset held at that point, just before what follows it (its next
// row, or with none the asset itself): what that held (the row before it, a
// date typed in the register after that, or before any row what the asset
// held then, a takeover's date, say), and what follows now follows this row.
// A date typed after the document's month stays where it is, ahead of the
// row, and the row keeps the date of the row before it.
bool giveRow(sql::Query &q, const QVariant &code, const QString &docDate, qint64 rowId)
{
    if (hasNoValue(code))
        return true;
    std::vector<AssetRow> rows;
    if (!assetRows(q, code, rows))
        return false;
    std::erase_if(rows, [rowId](const AssetRow &r) { return r.id == rowId; });
    QVariant held;
    const AssetRow *next = nextRow(rows, docDate);
    if (next) {
        held = next->kept;
    } else {
        const sql::FirstRow asset = q.scalar(sql::Select({col::LASTCALCDATE}).from(col::FIXASSETS).where(col::ITEMID == code));
        if (asset.failed())
            return false;
        held = store::written(asset.value());
    }
    QVariant kept = held;
    if (laterThan(held, docDate)) {
        kept = dateBefore(rows, docDate, QVariant());
    } else if (next) {
        if (!q.exec(sql::Update(col::DOCROW).set(col::DESCRIPTION, docDate).where(col::ID == next->id)))
            return false;
    } else if (!q.exec(sql::Update(col::FIXASSETS).set(col::LASTCALCDATE, docDate).where(col::ITEMID == code))) {
        return false;
    }
    return q.exec(sql::Update(col::DOCROW).set(col::DESCRIPTION, kept).where(col::ID == rowId));
}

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
    // The amounts written in cents; a loaded row stays as stored.
    for (DeprecRow &r : work.rows)
        if (r.status == DeprecRow::Added || r.status == DeprecRow::Changed)
            r.SUM = centsValue(r.SUM);
    const double computed = work.total();
    const QVariant entryNo = entryNoValue(work.ENTRYNO);
    sql::Query q(m_db);
    QVariant total;
    if (!store::savedTotal(q, work.id, store::changesRows(work.rows, &DeprecRow::status),
                           computed == 0.0 ? QVariant() : QVariant(computed), total))
        return false;
    // The stored document's date, which its rows leave when it changes.
    QString storedDate = work.DOCDATE;
    if (work.id >= 0) {
        const sql::FirstRow stored = q.scalar(sql::Select({col::DOCDATE}).from(col::DOCHEADER).where(col::ID == work.id));
        if (stored.failed())
            return false;
        storedDate = stored.value().toString();
    }
    if (!advanceEntryNo(q, work.id < 0 && work.entryNoPreset, entryNo)
        || !store::writeHeader(q, col::DOCHEADER, work.id, [&](auto &b) {
               b.set(col::ENTRYNO, entryNo)
                   .set(col::DOCNO, work.DOCNO)
                   .set(col::DOCDATE, work.DOCDATE)
                   .set(col::DOCTYPE, kDocType)
                   .set(col::TOTALSUM, total);
           }))
        return false;
    if (!writeRows(q, work, storedDate))
        return false;
    buildPostings(work, entries);
    return entries.Save() || store::failWith(entries.error());
}

bool DeprecDocStore::writeRows(sql::Query &q, const DeprecDocument &work, const QString &storedDate) const
{
    // An asset's dates follow its rows (takeRowOff, giveRow): first every
    // row is written and its amount moved, then the assets that lost a row
    // have their dates given back, then those that gained one move on, so a
    // row given to an asset that lost another in the same save starts from
    // the date given back. A document given another date takes each of its
    // stored rows off at the date it had and gives it at the new one.
    const bool redated = work.id >= 0 && storedDate != work.DOCDATE;
    struct TakenOff {
        QVariant item;
        QVariant kept;        // the date the asset held before the row was booked
        qint64 movedRow = -1; // the row, when it stays with its asset at the new date
    };
    struct Given {
        QVariant item;
        qint64 rowId;
    };
    std::vector<TakenOff> takenOff;
    std::vector<Given> given;
    // The rows go through the document rows' writer, their statuses its states.
    static_assert(int(DeprecRow::Loaded) == RowLoaded && int(DeprecRow::Added) == RowNew && int(DeprecRow::Changed) == RowChanged
                  && int(DeprecRow::Deleted) == RowToDelete);
    store::RowWriter rows(m_db, col::DOCROW);
    for (const DeprecRow &r : work.rows) {
        qint64 id = IsNullValue(r.ID) ? -1 : r.ID.toLongLong();
        if (r.status == DeprecRow::Deleted && id < 0)
            continue; // never stored: nothing to take off
        const bool movesAsset =
            r.status == DeprecRow::Deleted || (r.status == DeprecRow::Changed && r.oldItem.toString() != r.ITEMID.toString());
        const bool movesDate = redated && !movesAsset && r.status != DeprecRow::Added;
        if (movesAsset || movesDate) {
            const sql::FirstRow stored = q.scalar(sql::Select({col::DESCRIPTION}).from(col::DOCROW).where(col::ID == id));
            if (stored.failed())
                return false;
            // A row no longer stored has no date left to move.
            if (!movesDate || stored.hasRow()) {
                takenOff.push_back({r.oldItem, store::written(stored.value()), movesDate ? id : -1});
                if (movesDate)
                    given.push_back({r.ITEMID, id});
            }
        }
        // A stored row's asset moves only once the writer found the row as
        // it was loaded: it refuses one that is no longer stored so, and the
        // save with it.
        if (!rows.write(
                r.status, id,
                [&](auto &b) {
                    b.set(col::DOCID, work.id)
                        .set(col::ROWTYPE, QStringLiteral("D"))
                        .set(col::ITEMID, r.ITEMID)
                        .set(col::SUM, r.SUM)
                        .set(col::CACCOUNT, r.CACCOUNT)
                        .set(col::SACCOUNT, r.SACCOUNT)
                        .set(col::DEPARTMENTID, r.DEPARTMENTID)
                        .set(col::PROJECTID, r.PROJECTID);
                },
                [&](store::StoredAs &b) { b.set(col::DOCID, work.id).set(col::ITEMID, r.oldItem).set(col::SUM, r.oldSum); }))
            return false;
        switch (r.status) {
        case DeprecRow::Added:
            if (!adjustAsset(q, r.ITEMID, ValueToDouble(r.SUM)))
                return false;
            given.push_back({r.ITEMID, id});
            break;
        case DeprecRow::Deleted:
            if (!adjustAsset(q, r.oldItem, -ValueToDouble(r.oldSum)))
                return false;
            break;
        case DeprecRow::Changed:
            if (!movesAsset) {
                if (!adjustAsset(q, r.ITEMID, ValueToDouble(r.SUM) - ValueToDouble(r.oldSum)))
                    return false;
            } else {
                if (!adjustAsset(q, r.oldItem, -ValueToDouble(r.oldSum)) || !adjustAsset(q, r.ITEMID, ValueToDouble(r.SUM)))
                    return false;
                given.push_back({r.ITEMID, id});
            }
            break;
        default:
            break;
        }
    }
    if (!rows.holdsNoOtherRow(col::DOCID == work.id))
        return false;
    for (const TakenOff &t : takenOff)
        if (!takeRowOff(q, t.item, storedDate, t.kept, t.movedRow))
            return false;
    for (const Given &g : given)
        if (!giveRow(q, g.item, work.DOCDATE, g.rowId))
            return false;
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
            // The rows gone first: each asset's date goes back by the rows it keeps.
            if (!q.exec(sql::Delete(col::DOCROW).where(col::DOCID == id))
                || !q.exec(sql::Delete(col::DOCHEADER).where(col::ID == id))
                || !q.exec(sql::Delete(col::ENTRIES).where(col::DOCID == id)))
                return false;
            sql::Query update(db); // one statement shape: prepared once for all assets
            for (const Row &r : rows) {
                const double left = RoundTo(r.deprec - r.sum, 2);
                if (!update.exec(sql::Update(col::FIXASSETS)
                                     .set(col::DEPREC, left == 0.0 ? QVariant() : QVariant(left))
                                     .where(col::ITEMID == r.item))
                    || !takeRowOff(q, r.item, docDate, r.kept))
                    return false;
            }
            return true;
        },
        &out.error);
    return out;
}
