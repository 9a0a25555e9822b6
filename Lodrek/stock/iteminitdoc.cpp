/*
 * Loads, checks, saves and deletes stock opening-balance documents, each a dated header row with
 * item rows under it. A save runs check, which loads the stored form and hands it with the edited
 * one to rules, and then write, which puts down the header before the rows. Each row's state
 * decides what is written for it. dateClash serves both the check and callers that want to test a
 * date before making a document.
 */
#include "stock/iteminitdoc.h"

#include "data/dberror.h"
#include "data/schema.h"
#include "data/sql.h"
#include "data/transaction.h"
#include "data/values.h"
#include "documents/storecheck.h"
#include "documents/storevalues.h"
#include "documents/storewriters.h"

#include <QHash>

namespace {

using store::written;

using store::missingDocument;

// Item and department of a row as one key; an empty department is a value of
// its own.
QString rowKey(const ItemInitRow &r)
{
    // The null character keeps the two codes apart: without it item "1" with department "23" and
    // item "12" with department "3" would both give "123".
    return r.ITEMID.toString() + QChar(0) + (hasNoValue(r.DEPARTMENTID) ? QString() : r.DEPARTMENTID.toString());
}

// The columns a row writes; a cell holding nothing is bound as NULL, so
// every row has the same statement shape.
template <typename Builder>
void setRowColumns(Builder &b, qint64 docId, const ItemInitRow &r)
{
    b.set(col::DOCID, docId)
        .set(col::ITEMID, written(r.ITEMID))
        .set(col::AMOUNT, written(r.AMOUNT))
        .set(col::SUM, written(r.SUM))
        .set(col::DEPARTMENTID, written(r.DEPARTMENTID));
}

} // namespace

double itemInitPrice(const QVariant &amount, const QVariant &value)
{
    const double a = ValueToDouble(amount);
    const double v = ValueToDouble(value);
    // The zero test on the quantity also guards the division below. A quantity of 4 worth 10 gives
    // 2.5; a quantity of 4 with no value gives 0.
    if (hasNoValue(amount) || hasNoValue(value) || a == 0 || v == 0)
        return 0;
    return v / a;
}

ItemInitStore::ItemInitStore(const QSqlDatabase &db) : m_db(db) {}

std::optional<ItemInitDoc> ItemInitStore::load(qint64 id, QString *error) const
{
    auto failed = [&](const QString &why) -> std::optional<ItemInitDoc> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    if (id < 0)
        return failed(missingDocument(id));
    sql::Query q(m_db);
    const sql::FirstRow date = q.scalar(sql::Select({col::DOCDATE}).from(col::ITEMINITLIST).where(col::ID == id));
    if (!date.hasRow())
        return failed(date.failed() ? q.error() : missingDocument(id));
    ItemInitDoc doc;
    doc.id = id;
    if (!IsNullValue(date.value())) {
        const QDate d = QDate::fromString(date.value().toString().trimmed(), QStringLiteral("yyyy-MM-dd"));
        // Text that is no real date, such as 2024-02-30, becomes Null instead of failing the load;
        // rules then refuses the document until a date is entered.
        doc.DOCDATE = d.isValid() ? QVariant(d) : QVariant();
    }
    const bool rowsRead = q.forEachRow(sql::Select({col::ID, col::ITEMID, col::AMOUNT, col::SUM, col::DEPARTMENTID})
                                           .from(col::ITEMINITDATA)
                                           .where(col::DOCID == id)
                                           .orderBy({col::ID}),
                                       [&] {
                                           ItemInitRow r;
                                           r.id = q.value(0).toLongLong();
                                           r.state = RowLoaded;
                                           r.ITEMID = q.value(1);
                                           r.AMOUNT = q.value(2);
                                           r.SUM = q.value(3);
                                           r.DEPARTMENTID = q.value(4);
                                           doc.rows.push_back(std::move(r));
                                       });
    if (!rowsRead)
        return failed(q.error()); // a part of the rows is as bad as none
    return doc;
}

std::optional<InitDateClash> ItemInitStore::dateClash(const QDate &date, qint64 excludeId, QString *error) const
{
    const QString d = SqlDateText(date);
    sql::Query q(m_db);
    // The smallest date from d onward settles both questions in one query. With d 2024-03-31 and
    // documents of 2024-03-31 and 2024-06-30 the minimum is d itself, so Same wins over Later;
    // with the June one alone the answer is Later.
    const sql::FirstRow first =
        q.scalar(sql::Select({sql::min(col::DOCDATE)}).from(col::ITEMINITLIST).where(col::DOCDATE >= d && col::ID != excludeId));
    if (first.failed()) {
        if (error)
            *error = q.error();
        return std::nullopt;
    }
    // A minimum over no rows comes back as one row holding NULL, so "no such document" is told by
    // the value and not by a missing row.
    if (IsNullValue(first.value()))
        return InitDateClash::None;
    return first.value().toString() == d ? InitDateClash::Same : InitDateClash::Later;
}

std::optional<store::Refusal> ItemInitStore::check(const ItemInitDoc &doc, QStringList *warnings) const
{
    return store::checkWithStored(
        doc, [this](qint64 id, QString *why) { return load(id, why); },
        [&](const ItemInitDoc &stored) { return rules(doc, stored, warnings); });
}

std::optional<store::Refusal> ItemInitStore::rules(const ItemInitDoc &doc, const ItemInitDoc &stored, QStringList *warnings) const
{
    auto fail = [](const QString &text, int row) { return store::Refusal{text, row, QString()}; };
    if (hasNoValue(doc.DOCDATE) || !doc.DOCDATE.toDate().isValid())
        return fail(QStringLiteral("Kuupäev peab olema täidetud"), -1);
    QString error;
    // The document's own id is excluded, so saving it again under an unchanged date does not clash
    // with itself.
    const std::optional<InitDateClash> clash = dateClash(doc.DOCDATE.toDate(), doc.id, &error);
    if (!clash)
        return fail(dbErrorMarkup(error), -1);
    if (*clash == InitDateClash::Same)
        return fail(QStringLiteral("Selle kuupäevaga saldod on juba olemas"), -1);
    if (*clash == InitDateClash::Later && warnings)
        warnings->append(store::kLaterBalancesExist);

    // For each row, the next row of the same item and department.
    const int n = int(doc.rows.size());
    std::vector<int> nextTwin(size_t(n), -1);
    {
        // Walking backwards, lastSeen holds the nearest later row of each key. Rows A, B, A give
        // 2, -1, -1, so the refusal met at row 0 points at row 2, the repeat, and not at the first
        // entry.
        QHash<QString, int> lastSeen;
        for (int i = n - 1; i >= 0; --i) {
            const QString key = rowKey(doc.rows[size_t(i)]);
            const auto it = lastSeen.constFind(key);
            if (it != lastSeen.cend())
                nextTwin[size_t(i)] = *it;
            lastSeen.insert(key, i);
        }
    }

    // What the stored document held: a code the editor loaded stays in its
    // cell as it was.
    const store::StoredRows<ItemInitRow> storedRows(stored.rows, [](const ItemInitRow &r) { return r.id; });
    store::EditorCodes codes(m_db);

    sql::Query q(m_db);
    for (int i = 0; i < n; ++i) {
        const ItemInitRow &r = doc.rows[size_t(i)];
        if (hasNoValue(r.ITEMID))
            return fail(QStringLiteral("Artikli rida peab olema täidetud"), i);
        // A row to delete skips these cell checks, since its quantity, value and department are
        // about to go, but it still meets the item, type and twin tests.
        if (r.isLive()) {
            // The cells as their editors take them: quantities and values
            // that read and stay within the amount limit, a department of
            // its list.
            if (const QString number = store::amountRefusal({&r.AMOUNT, &r.SUM}); !number.isEmpty())
                return fail(number, i);
            const QString unlisted =
                store::codeCellRefusal(codes, r, storedRows.of(r.id), {{LookupKind::Departments, &ItemInitRow::DEPARTMENTID}});
            if (!unlisted.isEmpty())
                return fail(unlisted, i);
        }
        if (!hasNoValue(r.SUM) && ValueToDouble(r.SUM) != 0 && !hasNoValue(r.AMOUNT) && ValueToDouble(r.AMOUNT) == 0)
            return fail(QStringLiteral("Summa ilma koguseta"), i);
        const sql::FirstRow type =
            q.scalar(sql::Select({col::ITEMTYPE}).from(col::ITEMS).where(col::ITEMID == r.ITEMID.toString()));
        // Failure is tested before absence: a failed query has no row either and would otherwise
        // be reported as an unknown item.
        if (type.failed())
            return fail(dbErrorMarkup(q.error()), i);
        if (!type.hasRow())
            return fail(QStringLiteral("Ei leia sellist artiklit"), i);
        if (type.value().toString() != QLatin1String("G"))
            return fail(QStringLiteral("Pole kaubaartikkel"), i);
        if (nextTwin[size_t(i)] >= 0)
            return fail(QStringLiteral("Topelt rida"), nextTwin[size_t(i)]);
    }
    return std::nullopt;
}

bool ItemInitStore::save(ItemInitDoc &doc, QString *error)
{
    // A later document does not stop the save: it is the editor's warning.
    return store::saveDocument(
        m_db, col::ITEMINITLIST, doc, [this](const ItemInitDoc &d) { return check(d); },
        [this](ItemInitDoc &work) { return write(work); }, error);
}

// Has to run inside the transaction of save: a false return can leave some rows already written,
// and the rollback is what undoes them.
bool ItemInitStore::write(ItemInitDoc &work) const
{
    sql::Query q(m_db);
    // A new document gets its id here, and the rows below need it as their DOCID.
    if (!store::writeHeader(q, col::ITEMINITLIST, work.id, [&](auto &b) { b.set(col::DOCDATE, written(work.DOCDATE)); }))
        return false;
    store::RowWriter rows(m_db, col::ITEMINITDATA);
    for (ItemInitRow &r : work.rows)
        if (!rows.write(
                r.state, r.id, [&](auto &b) { setRowColumns(b, work.id, r); },
                [&](store::StoredAs &b) { b.set(col::DOCID, work.id); }))
            return false;
    if (!rows.holdsNoOtherRow(col::DOCID == work.id))
        return false;
    // The states are reset only now, because until here they tell the writer whether to insert,
    // update or delete.
    store::markStored(work.rows);
    return true;
}

bool ItemInitStore::remove(qint64 id, QString *error)
{
    return runInTransaction(
        m_db,
        [&]() -> bool {
            // The rows go first, and the header is deleted only if that succeeded. A false result
            // fails the transaction, so a document that stays keeps its rows.
            sql::Query q(m_db);
            return q.exec(sql::Delete(col::ITEMINITDATA).where(col::DOCID == id))
                && q.exec(sql::Delete(col::ITEMINITLIST).where(col::ID == id));
        },
        error);
}
