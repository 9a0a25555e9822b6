#include "fixedassets/deprecdoc.h"

#include "data/dberror.h"
#include "data/globals.h"
#include "data/schema.h"
#include "data/sql.h"
#include "data/transaction.h"
#include "data/values.h"
#include "documents/storevalues.h"
#include "fixedassets/depreciation.h"

#include <QDate>

namespace {

const QString kDocType = QStringLiteral("L");

// The latest depreciation document's date before `before` ("" = any), or Null.
sql::FirstRow latestDate(sql::Query &q, const QString &before = QString(), qint64 excludeId = -1)
{
    sql::Expr cond = col::DOCTYPE == kDocType;
    if (!before.isEmpty())
        cond = cond && (col::DOCDATE < QVariant(before));
    if (excludeId >= 0)
        cond = cond && (col::ID != QVariant(excludeId));
    return q.scalar(sql::Select({sql::max(col::DOCDATE)}).from(col::DOCHEADER).where(cond));
}

// DEPREC of the asset moved by exactly `change`; LASTCALCDATE set too when
// lastCalc is given (a Null value clears it).
bool adjustAsset(sql::Query &q, const QVariant &code, double change, const QVariant *lastCalc)
{
    if (IsNullValue(code))
        return true;
    const sql::FirstRow current = q.scalar(sql::Select({col::DEPREC}).from(col::FIXASSETS).where(col::ITEMID == code));
    if (current.failed())
        return false;
    const double now = ValueToDouble(current.value());
    sql::Update u(col::FIXASSETS);
    u.set(col::DEPREC, RoundTo(now + change, 2));
    if (lastCalc)
        u.set(col::LASTCALCDATE, *lastCalc);
    return q.exec(u.where(col::ITEMID == code));
}

} // namespace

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
    doc.ENTRYNO = qint64(-1);
    sql::Query q(m_db);
    const sql::FirstRow next = q.scalar(sql::Select({col::ENTRYNO}).from(col::SETTINGS).where(col::ID == 1));
    if (next.failed()) {
        m_error = q.error();
        return false;
    }
    if (!IsNullValue(next.value())) {
        doc.ENTRYNO = next.value().toLongLong();
        doc.numberFromSettings = true;
    }
    return true;
}

bool DeprecDocStore::load(qint64 id, DeprecDocument &doc)
{
    doc = DeprecDocument();
    sql::Query q(m_db);
    if (!q.exec(sql::Select({col::ENTRYNO, col::DOCNO, col::DOCDATE}).from(col::DOCHEADER).where(col::ID == id))) {
        m_error = q.error();
        return false;
    }
    if (!q.next()) {
        m_error = q.error().isEmpty() ? QStringLiteral("Dokumenti ei leitud") : q.error();
        return false;
    }
    doc.id = id;
    doc.ENTRYNO = IsNullValue(q.value(0)) ? QVariant() : QVariant(q.value(0).toLongLong());
    doc.DOCNO = q.value(1).toString();
    doc.DOCDATE = q.value(2).toString();
    if (!q.exec(sql::Select({col::ID, col::ITEMID, col::SUM, col::CACCOUNT, col::SACCOUNT, col::DEPARTMENTID, col::PROJECTID})
                    .from(col::DOCROW)
                    .where(col::DOCID == id)
                    .orderBy({col::ID}))) {
        m_error = q.error();
        return false;
    }
    while (q.next()) {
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
    }
    if (!q.error().isEmpty()) {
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
    if (!q.exec(sql::Select({col::NAME, col::DACCOUNT, col::CACCOUNT, col::DEPARTMENTID, col::PROJECTID})
                    .from(col::FIXASSETS)
                    .where(col::ITEMID == code))
        || !q.next())
        return false;
    out.NAME = q.value(0);
    out.SACCOUNT = store::written(q.value(1));
    out.CACCOUNT = store::written(q.value(2));
    out.DEPARTMENTID = store::written(q.value(3));
    out.PROJECTID = store::written(q.value(4));
    return true;
}

DeprecCheck DeprecDocStore::check(const DeprecDocument &doc)
{
    DeprecCheck c;
    if (doc.DOCDATE.trimmed().isEmpty()) {
        c.refusal = QStringLiteral("Kuupäev peab olema täidetud");
        return c;
    }
    if (!isMonthEnd(doc.DOCDATE)) {
        c.refusal = QStringLiteral("Lõpukuupäev peab olema kuu lõpukuupäev");
        return c;
    }
    // One document per month end: a second would book its month twice.
    sql::Query q(m_db);
    sql::Expr others = col::DOCTYPE == kDocType;
    if (doc.id >= 0)
        others = others && (col::ID != QVariant(doc.id));
    const sql::FirstRow same =
        q.scalar(sql::Select({sql::countAll()}).from(col::DOCHEADER).where(others && (col::DOCDATE == doc.DOCDATE)));
    const sql::FirstRow later = same.failed()
        ? same
        : q.scalar(sql::Select({sql::countAll()}).from(col::DOCHEADER).where(others && (col::DOCDATE > QVariant(doc.DOCDATE))));
    if (later.failed()) {
        c.refusal = QStringLiteral("[* ") + q.error() + QStringLiteral("]");
        return c;
    }
    if (same.value().toLongLong() > 0) {
        c.refusal = QStringLiteral("Selle kuupäevaga saldod on juba olemas");
        return c;
    }
    if (later.value().toLongLong() > 0)
        c.warning = QStringLiteral("Hilisema seisuga saldod on olemas");
    // Every row counts, the deleted ones too: a hidden row of an asset and a
    // new row of the same asset would book it twice in one month.
    for (size_t i = 0; i < doc.rows.size(); ++i) {
        const QString code = doc.rows[i].ITEMID.toString().trimmed();
        if (code.isEmpty()) {
            c.refusal = QStringLiteral("Artikli rida peab olema täidetud");
            c.row = int(i);
            return c;
        }
        for (size_t j = i + 1; j < doc.rows.size(); ++j) {
            if (doc.rows[j].ITEMID.toString().trimmed() == code) {
                c.refusal = QStringLiteral("Topelt rida");
                c.row = int(j);
                return c;
            }
        }
    }
    return c;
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
    Entries entries(m_db);
    if (!entries.Load(doc.id)) {
        m_error = entries.error();
        return false;
    }
    DeprecDocument work = doc;
    for (DeprecRow &r : work.rows)
        r.SUM = centsValue(r.SUM);
    const double total = work.total();
    const QVariant totalValue = total == 0.0 ? QVariant() : QVariant(total);
    const QVariant entryNo = IsNullValue(work.ENTRYNO) ? QVariant() : QVariant(work.ENTRYNO.toLongLong());

    const bool ok = runInTransaction(
        m_db,
        [&]() {
            sql::Query q(m_db);
            if (work.id < 0) {
                if (autoEntryNumbering() && work.numberFromSettings && !IsNullValue(entryNo)
                    && !q.exec(sql::Update(col::SETTINGS).set(col::ENTRYNO, entryNo.toLongLong() + 1).where(col::ID == 1)))
                    return false;
                if (!q.exec(sql::Insert(col::DOCHEADER)
                                .set(col::ENTRYNO, entryNo)
                                .set(col::DOCNO, work.DOCNO)
                                .set(col::DOCDATE, work.DOCDATE)
                                .set(col::DOCTYPE, kDocType)
                                .set(col::TOTALSUM, totalValue)))
                    return false;
                work.id = q.lastInsertId();
            } else if (!q.exec(sql::Update(col::DOCHEADER)
                                   .set(col::ENTRYNO, entryNo)
                                   .set(col::DOCNO, work.DOCNO)
                                   .set(col::DOCDATE, work.DOCDATE)
                                   .set(col::DOCTYPE, kDocType)
                                   .set(col::TOTALSUM, totalValue)
                                   .where(col::ID == work.id))) {
                return false;
            }
            const sql::FirstRow latest = latestDate(q);
            if (latest.failed())
                return false;
            const bool isLatest = latest.value().toString() == work.DOCDATE;
            QVariant previous;
            if (isLatest) {
                const sql::FirstRow before = latestDate(q, work.DOCDATE);
                if (before.failed())
                    return false;
                previous = store::written(before.value());
            }
            const QVariant docDate(work.DOCDATE);
            for (const DeprecRow &r : work.rows) {
                const auto rowValues = [&](auto &&b) -> decltype(auto) {
                    return b.set(col::DOCID, work.id)
                        .set(col::ROWTYPE, QStringLiteral("D"))
                        .set(col::ITEMID, r.ITEMID)
                        .set(col::SUM, r.SUM)
                        .set(col::CACCOUNT, r.CACCOUNT)
                        .set(col::SACCOUNT, r.SACCOUNT)
                        .set(col::DEPARTMENTID, r.DEPARTMENTID)
                        .set(col::PROJECTID, r.PROJECTID);
                };
                switch (r.status) {
                case DeprecRow::Added: {
                    sql::Insert ins(col::DOCROW);
                    if (!q.exec(rowValues(ins)))
                        return false;
                    if (!adjustAsset(q, r.ITEMID, ValueToDouble(r.SUM), isLatest ? &docDate : nullptr))
                        return false;
                    break;
                }
                case DeprecRow::Deleted:
                    if (!q.exec(sql::Delete(col::DOCROW).where(col::ID == r.ID)))
                        return false;
                    if (!adjustAsset(q, r.oldItem, -ValueToDouble(r.oldSum), isLatest ? &previous : nullptr))
                        return false;
                    break;
                case DeprecRow::Changed: {
                    sql::Update upd(col::DOCROW);
                    if (!q.exec(rowValues(upd).where(col::ID == r.ID)))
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
            buildPostings(work, entries);
            if (!entries.Save()) {
                setLastDbError(entries.error());
                return false;
            }
            return true;
        },
        &m_error);
    if (!ok)
        return false;
    doc.id = work.id;
    return true;
}

DeleteOutcome deleteLatestDepreciationDoc(const QSqlDatabase &db, qint64 id)
{
    DeleteOutcome out;
    sql::Query q(db);
    const sql::FirstRow date = q.scalar(sql::Select({col::DOCDATE}).from(col::DOCHEADER).where(col::ID == id));
    if (!date.hasRow()) {
        out.error = date.failed() ? q.error() : QStringLiteral("Dokumenti ei leitud");
        return out;
    }
    const sql::FirstRow latest = latestDate(q);
    if (latest.failed()) {
        out.error = q.error();
        return out;
    }
    const QString docDate = date.value().toString();
    if (latest.value().toString() > docDate) {
        out.refusal = QStringLiteral("Kustutada saab vaid kõige hilisemat dokumenti");
        return out;
    }
    struct Row {
        QVariant item;
        double sum;
    };
    std::vector<Row> rows;
    if (!q.exec(sql::Select({col::ITEMID, col::SUM}).from(col::DOCROW).where(col::DOCID == id))) {
        out.error = q.error();
        return out;
    }
    while (q.next())
        rows.push_back({q.value(0), ValueToDouble(q.value(1))});
    if (!q.error().isEmpty()) {
        out.error = q.error();
        return out;
    }
    out.deleted = runInTransaction(
        db,
        [&]() {
            for (const Row &r : rows) {
                if (IsNullValue(r.item))
                    continue;
                const sql::FirstRow deprec =
                    q.scalar(sql::Select({col::DEPREC}).from(col::FIXASSETS).where(col::ITEMID == r.item));
                if (deprec.failed())
                    return false;
                // Only the depreciation rows of earlier depreciation documents
                // say when the asset was last depreciated.
                const sql::FirstRow previous =
                    q.scalar(sql::Select({sql::max(sql::Expr(col::DOCHEADER, col::DOCDATE))})
                                 .from(col::DOCHEADER)
                                 .innerJoin(col::DOCROW, sql::Expr(col::DOCROW, col::DOCID) == sql::Expr(col::DOCHEADER, col::ID))
                                 .where(sql::Expr(col::DOCHEADER, col::DOCDATE) < QVariant(docDate)
                                        && sql::Expr(col::DOCHEADER, col::DOCTYPE) == kDocType
                                        && sql::Expr(col::DOCROW, col::ROWTYPE) == QStringLiteral("D")
                                        && sql::Expr(col::DOCROW, col::ITEMID) == r.item));
                if (previous.failed())
                    return false;
                const double left = RoundTo(ValueToDouble(deprec.value()) - r.sum, 2);
                if (!q.exec(sql::Update(col::FIXASSETS)
                                .set(col::DEPREC, left == 0.0 ? QVariant() : QVariant(left))
                                .set(col::LASTCALCDATE, store::written(previous.value()))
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
