/*
 * Books one month's depreciation over the asset register and, as a separate step, tells whether a
 * date may be booked. The run reads the latest document's date and the candidate assets into
 * memory, lets depreciateAsset work out each amount, and writes a document row, new register
 * values and a pair of postings for each asset booked. Everything is written in one transaction,
 * and the result members are filled only once it has succeeded. run does not call check, so a
 * caller that wants the refusals must ask for them first.
 */
#include "fixedassets/deprecrun.h"

#include "data/dberror.h"
#include "data/entries.h"
#include "data/schema.h"
#include "data/sql.h"
#include "data/transaction.h"
#include "data/values.h"
#include "documents/numbering.h"
#include "documents/storevalues.h"
#include "fixedassets/deprecdoc.h"
#include "fixedassets/depreciation.h"

#include <QDate>
#include <vector>

namespace {

// Shared by the queries and the new header, so a document booked here is found by the next check
// and sets the start of the next run.
const QString kDocType = QStringLiteral("L");

// A register row copied to memory, so that the reading is over before the loop reuses the same
// query for the header. input feeds the calculation; the rest goes unchanged into the row and its
// postings.
struct Asset {
    QVariant code;
    AssetDepreciationInput input;
    QVariant department, project, expenseAccount, deprecAccount;
};

} // namespace

// A text that is no valid date gets the month-end refusal too: 2024-02-29 passes, 2024-02-28 does
// not.
DepreciationRun::Check DepreciationRun::check(const QString &endDate)
{
    Check c;
    if (!isMonthEnd(endDate)) {
        c.refusal = QStringLiteral("Lõpukuupäev peab olema kuu lõpukuupäev");
        return c;
    }
    sql::Query q(m_db);
    const sql::FirstRow same =
        q.scalar(sql::Select({sql::countAll()}).from(col::DOCHEADER).where(col::DOCTYPE == kDocType && col::DOCDATE == endDate));
    // A failed first count is carried over instead of running the second, so one test below covers
    // both and q still holds the error of the query that failed.
    const sql::FirstRow later = same.failed()
        ? same
        : q.scalar(sql::Select({sql::countAll()})
                       .from(col::DOCHEADER)
                       .where(col::DOCTYPE == kDocType && col::DOCDATE > QVariant(endDate)));
    if (later.failed()) {
        c.error = q.error();
        return c;
    }
    // A document of the same date refuses; later ones only warn, and only when the date itself is
    // free.
    if (same.value().toLongLong() > 0)
        c.refusal = QStringLiteral("Selle kuupäevaga dokument on juba olemas");
    else if (later.value().toLongLong() > 0)
        c.warning = QStringLiteral("Hilisema kuupäevaga saldod on juba olemas");
    return c;
}

bool DepreciationRun::run(const QString &endDate)
{
    // Cleared first, so a failed run does not show the results of the one before.
    m_docId = -1;
    m_rows = 0;
    m_leftOut.clear();
    m_error.clear();
    // Filled inside the transaction and copied to the members after it, so a rolled-back
    // document's id never reaches the caller.
    qint64 docId = -1;
    int rowsWritten = 0;
    QStringList leftOut;
    const bool ok = runInTransaction(
        m_db,
        [&]() {
            sql::Query q(m_db);
            const sql::FirstRow latest =
                q.scalar(sql::Select({sql::max(col::DOCDATE)}).from(col::DOCHEADER).where(col::DOCTYPE == kDocType));
            if (latest.failed())
                return false;
            // Stays empty when there is no document yet. A latest document of 2024-01-31 gives
            // 2024-02-01, making February the earliest month; one of 2024-01-15 gives 2024-01-16,
            // so January stays open unless the asset's own last calculation covers it.
            QString nextStart;
            if (!IsNullValue(latest.value())) {
                const QDate d = QDate::fromString(latest.value().toString(), Qt::ISODate);
                if (d.isValid())
                    nextStart = SqlDateText(d.addDays(1));
            }

            std::vector<Asset> assets;
            // The strict comparison matches depreciateAsset, which books nothing for an asset
            // bought on the end date. A Null PDATE drops out here as well.
            const bool assetsRead =
                q.forEachRow(sql::Select({col::ITEMID, col::PRICE, col::RATE, col::PDATE, col::LASTCALCDATE, col::WRITEOFFDATE,
                                          col::DEPREC, col::DEPARTMENTID, col::PROJECTID, col::CACCOUNT, col::DACCOUNT})
                                 .from(col::FIXASSETS)
                                 .where(sql::notNull(col::ITEMID) && col::PDATE < QVariant(endDate))
                                 .orderBy({col::ITEMID}),
                             [&] {
                                 // The value numbers follow the order of the select list above and
                                 // must move with it.
                                 Asset a;
                                 a.code = q.value(0);
                                 a.input.price = ValueToDouble(q.value(1));
                                 a.input.rate = ValueToDouble(q.value(2));
                                 a.input.pdate = q.value(3).toString();
                                 a.input.lastCalcDate = q.value(4).toString();
                                 a.input.writeOffDate = q.value(5).toString();
                                 a.input.deprec = ValueToDouble(q.value(6));
                                 a.department = store::written(q.value(7));
                                 a.project = store::written(q.value(8));
                                 a.expenseAccount = store::written(q.value(9));
                                 a.deprecAccount = store::written(q.value(10));
                                 if (!IsNullValue(a.code))
                                     assets.push_back(a);
                             });
            if (!assetsRead)
                return false;

            Entries entries(m_db);
            // Summed as whole cents, so that the document total has no rounding drift from adding
            // doubles.
            qint64 totalCents = 0;
            sql::Query rowInsert(m_db);
            sql::Query assetUpdate(m_db);
            const QVariant end(endDate);
            for (const Asset &a : assets) {
                const AssetDepreciation d = depreciateAsset(a.input, endDate, nextStart);
                if (d.cents <= 0)
                    continue;
                // Booked on one account only, the document would not balance.
                if (!hasAccount(a.expenseAccount) || !hasAccount(a.deprecAccount)) {
                    leftOut << a.code.toString();
                    continue;
                }
                // The header and its entry number only once there is an amount,
                // so a run with nothing to book writes nothing at all.
                if (docId < 0) {
                    const std::optional<qint64> entryNo = takeEntryNo(q);
                    if (!entryNo)
                        return false;
                    if (!q.exec(sql::Insert(col::DOCHEADER)
                                    .set(col::ENTRYNO, *entryNo)
                                    .set(col::DOCTYPE, kDocType)
                                    .set(col::DOCDATE, end)))
                        return false;
                    // Read before q runs anything else. TOTALSUM is still unknown here and is set
                    // after the loop.
                    docId = q.lastInsertId();
                    entries.SetHeader(docId, *entryNo, kDocType, QString(), end);
                }
                // A price of 1200 at 20 per cent gives 2000 cents for one month, so 20.00; with
                // 1190 already depreciated the cap leaves 10.00.
                const double amount = double(d.cents) / 100.0;
                if (!rowInsert.exec(sql::Insert(col::DOCROW)
                                        .set(col::DOCID, docId)
                                        .set(col::ROWTYPE, QStringLiteral("D"))
                                        .set(col::ITEMID, a.code)
                                        .set(col::SUM, amount)
                                        .set(col::CACCOUNT, a.expenseAccount)
                                        .set(col::SACCOUNT, a.deprecAccount)
                                        .set(col::DEPARTMENTID, a.department)
                                        .set(col::PROJECTID, a.project)
                                        .set(col::DESCRIPTION, a.input.lastCalcDate)))
                    return false;
                // LASTCALCDATE moves to the end date here, so the asset's next booking starts the
                // month after; the row above took the former date from the copy in memory.
                const double deprec = RoundTo(a.input.deprec + amount, 2);
                if (!assetUpdate.exec(sql::Update(col::FIXASSETS)
                                          .set(col::DEPREC, deprec == 0.0 ? QVariant() : QVariant(deprec))
                                          .set(col::LASTCALCDATE, end)
                                          .where(col::ITEMID == a.code)))
                    return false;
                // The same amount goes to the expense account's debit and the other account's
                // credit, so each asset balances by itself.
                entries.AddPosting(a.expenseAccount, amount, QVariant(), QVariant(), a.department, a.project, QVariant());
                entries.AddPosting(a.deprecAccount, QVariant(), amount, QVariant(), a.department, a.project, QVariant());
                totalCents += d.cents;
                ++rowsWritten;
            }
            // No header means no amount was booked. That is a success with document id -1, though
            // leftOut may still name assets.
            if (docId < 0)
                return true;
            const double total = double(totalCents) / 100.0;
            if (!q.exec(sql::Update(col::DOCHEADER)
                            .set(col::TOTALSUM, total == 0.0 ? QVariant() : QVariant(total))
                            .where(col::ID == docId)))
                return false;
            // Saved last, when the loop has gathered all postings. Entries keeps its own error
            // text, so it is handed on before the rollback.
            if (!entries.Save()) {
                setLastDbError(entries.error());
                return false;
            }
            return true;
        },
        &m_error);
    if (!ok)
        return false;
    m_docId = docId;
    m_rows = rowsWritten;
    m_leftOut = leftOut;
    return true;
}

QString DepreciationRun::leftOutMessage(const QStringList &codes)
{
    if (codes.isEmpty())
        return QString();
    return QStringLiteral("Põhivara kulumi kontod puuduvad, kulumit ei arvestatud: ") + codes.join(QStringLiteral(", "));
}
