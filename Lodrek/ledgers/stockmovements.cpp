#include "ledgers/stockmovements.h"

#include "core/formtext.h"
#include "data/centsums.h"
#include "data/dberror.h"
#include "data/largestamount.h"
#include "data/packedsums.h"
#include "data/schema.h"
#include "data/sqlfunctions.h"
#include "data/values.h"
#include "documents/stockeffect.h"
#include "documents/tradedocument.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <sqlite3.h>

bool StockMovement::incoming() const { return stockComesIn(docType); }

namespace {

// What the item rows of one item, department and document type moved, each
// row as rowStockMove says its save moved the stock: its quantity and whole
// cents, so that the sums are exact in any order.
struct GroupSums {
    MoneySum quantity;
    qint64 cents = 0;
    MoneySum amount;     // as entered
    MoneySum priceValue; // quantity x price, exact in any order

    void add(const GroupSums &other)
    {
        quantity += other.quantity;
        cents += other.cents;
        amount += other.amount;
        priceValue += other.priceValue;
    }
};

// A group's key: its item, whether it has no department (NULL or an empty
// code), its department and its type, as the texts the codes read as, each
// after its length.
QByteArrayView textOf(sqlite3_value *value)
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(value));
    return text ? QByteArrayView(text, sqlite3_value_bytes(value)) : QByteArrayView();
}

// A group's sums while a slice is read: whole millionths of each sum, as
// nearly every quantity, amount and product is, so that a slice's groups
// take a fraction of the memory; a group one of whose sums leaves that form
// (finer than a millionth, or past 64 bits) goes on in exact sums from that
// row. Its key is in the slice's buffer of keys.
struct SliceGroup {
    qint64 cents = 0;
    qint64 quantity = 0, amount = 0, priceValue = 0; // millionths
    qsizetype keyAt = 0, keySize = 0;
    qint32 exact = -1; // its index in Groups::exact, once taken
    bool comesIn = false;
};

// A group's three sums as exact sums.
struct ExactSums {
    MoneySum quantity, amount, priceValue;
};

// The groups of a slice, found by their key in a table of their places and
// hashes (open addressing, never more than a quarter full), the keys one
// after the other in one buffer: a row of a group already met costs a hash
// of its key and one comparison, and no allocation. Cleared for the next
// slice with its memory kept (spareGroups), so that slice after slice the
// groups take no memory anew.
struct Groups {
    struct Place {
        quint32 hash = 0;
        qint32 group = -1; // -1: free
    };
    std::vector<SliceGroup> groups;
    std::vector<char> keys;
    std::vector<Place> places = std::vector<Place>(256);
    std::vector<ExactSums> exact;
    std::vector<char> key;    // the row's, built in place of the last row's
    std::vector<char> packed; // the groups as stockMovesFinal hands them over

    QByteArrayView keyOf(const SliceGroup &g) const { return QByteArrayView(keys.data() + g.keyAt, g.keySize); }

    // The group of the key at hand; added (zero) when new.
    SliceGroup &find(bool &added)
    {
        const quint32 hash = hashOf(key);
        const size_t mask = places.size() - 1;
        added = false;
        for (size_t at = hash & mask; places[at].group >= 0; at = (at + 1) & mask) {
            if (places[at].hash != hash)
                continue;
            SliceGroup &g = groups[size_t(places[at].group)];
            if (size_t(g.keySize) == key.size() && std::memcmp(keys.data() + g.keyAt, key.data(), key.size()) == 0)
                return g;
        }
        SliceGroup &g = groups.emplace_back();
        g.keyAt = qsizetype(keys.size());
        g.keySize = qsizetype(key.size());
        keys.insert(keys.end(), key.begin(), key.end());
        if (4 * groups.size() > places.size()) {
            std::vector<Place> old(2 * places.size());
            old.swap(places);
            for (const Place &p : old)
                if (p.group >= 0)
                    place(p);
        }
        place({hash, qint32(groups.size() - 1)});
        added = true;
        return g;
    }
    void clear()
    {
        groups.clear();
        keys.clear();
        exact.clear();
        std::fill(places.begin(), places.end(), Place());
    }

private:
    static quint32 hashOf(const std::vector<char> &bytes)
    {
        quint64 h = 14695981039346656037ULL;
        for (const char c : bytes)
            h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
        return quint32(h ^ (h >> 32));
    }
    void place(const Place &p)
    {
        const size_t mask = places.size() - 1;
        size_t at = p.hash & mask;
        while (places[at].group >= 0)
            at = (at + 1) & mask;
        places[at] = p;
    }
};

// The groups of the last slice read, cleared, for the next slice; let go
// when no reader is left to read one.
thread_local std::unique_ptr<Groups> spareGroups;
thread_local int movementReaders = 0;

// Adds a row's three sums to a group's millionths; false, with the group
// unchanged, when one is no whole millionths or a sum would pass 64 bits.
bool addMillionths(SliceGroup &group, const MoneySum &quantity, const MoneySum &amount, const MoneySum &priceValue)
{
    qint64 added[3] = {};
    char unused[MoneySum::kBytes];
    const MoneySum *sums[3] = {&quantity, &amount, &priceValue};
    qint64 *into[3] = {&group.quantity, &group.amount, &group.priceValue};
    qint64 sum[3] = {};
    for (int i = 0; i < 3; ++i)
        if (sums[i]->handOver(added[i], unused) != MoneySum::Form::Millionths
            || __builtin_add_overflow(*into[i], added[i], &sum[i]))
            return false;
    for (int i = 0; i < 3; ++i)
        *into[i] = sum[i];
    return true;
}

// lodrek_stock_moves(ITEMID, DEPARTMENTID, DOCTYPE, AMOUNT, SUM, COST, PRICE)
// of each item row: adds the row to its group. The groups are kept in C++,
// which the database's own grouping (a sort of every row) would cost
// several times over.
void stockMovesStep(sqlite3_context *context, int, sqlite3_value **argv)
{
    auto **groups = static_cast<Groups **>(sqlite3_aggregate_context(context, sizeof(Groups *)));
    if (!groups) {
        sqlite3_result_error_nomem(context);
        return;
    }
    if (!*groups)
        *groups = spareGroups ? spareGroups.release() : new Groups;
    std::vector<char> &key = (*groups)->key;
    const QByteArrayView item = textOf(argv[0]);
    const QByteArrayView department = textOf(argv[1]);
    const QByteArrayView type = textOf(argv[2]);
    key.resize(size_t(packed::partSize(item) + 1 + packed::partSize(department) + packed::partSize(type)));
    char *at = packed::putPart(key.data(), item);
    *at++ = department.isEmpty() ? '0' : '1';
    packed::putPart(packed::putPart(at, department), type);
    bool added = false;
    SliceGroup *group = &(*groups)->find(added);
    if (added)
        group->comesIn = stockComesIn(QString::fromUtf8(type));
    const double amount = sql::argumentNumber(argv[3]);
    const StockMove move = rowStockMove(group->comesIn, amount, sql::argumentNumber(argv[4]), sql::argumentNumber(argv[5]));
    group->cents += CentsOf(move.value);
    const MoneySum quantity(move.quantity), entered(amount);
    const MoneySum priceValue = MoneySum::product(amount, sql::argumentNumber(argv[6]));
    if (group->exact < 0 && addMillionths(*group, quantity, entered, priceValue))
        return;
    std::vector<ExactSums> &exact = (*groups)->exact;
    if (group->exact < 0) {
        group->exact = qint32(exact.size());
        exact.push_back({MoneySum::ofMillionths(group->quantity), MoneySum::ofMillionths(group->amount),
                         MoneySum::ofMillionths(group->priceValue)});
    }
    ExactSums &sums = exact[size_t(group->exact)];
    sums.quantity += quantity;
    sums.amount += entered;
    sums.priceValue += priceValue;
}

// Adds a group's sums to all under its key, the key copied only for a
// group new there.
void addGroup(QByteArrayView key, const GroupSums &sums, QHash<QByteArray, GroupSums> &all)
{
    auto known = all.find(QByteArray::fromRawData(key.data(), key.size()));
    if (known == all.end())
        known = all.insert(key.toByteArray(), GroupSums());
    known->add(sums);
}

// The groups of the reader reading a slice: stockMovesFinal adds the
// slice's to them, no bytes between; null when no reader reads one.
thread_local QHash<QByteArray, GroupSums> *readerGroups = nullptr;

// The groups, added to the reader's (the result NULL), or else handed over
// as bytes: each key, its cents and its three sums, written once into the
// groups' own buffer, which the database copies. The groups cleared are kept
// for the next slice.
void stockMovesFinal(sqlite3_context *context)
{
    auto **groups = static_cast<Groups **>(sqlite3_aggregate_context(context, 0));
    if (!groups || !*groups) {
        sqlite3_result_blob64(context, "", 0, SQLITE_STATIC);
        return;
    }
    Groups &all = **groups;
    *groups = nullptr;
    if (readerGroups) {
        for (const SliceGroup &g : all.groups) {
            GroupSums sums;
            sums.cents = g.cents;
            if (g.exact < 0) {
                sums.quantity = MoneySum::ofMillionths(g.quantity);
                sums.amount = MoneySum::ofMillionths(g.amount);
                sums.priceValue = MoneySum::ofMillionths(g.priceValue);
            } else {
                const ExactSums &exact = all.exact[size_t(g.exact)];
                sums.quantity = exact.quantity;
                sums.amount = exact.amount;
                sums.priceValue = exact.priceValue;
            }
            addGroup(all.keyOf(g), sums, *readerGroups);
        }
        sqlite3_result_null(context);
        all.clear();
        spareGroups.reset(&all);
        return;
    }
    size_t room = 0;
    for (const SliceGroup &g : all.groups)
        room += size_t(packed::partSize(all.keyOf(g))) + sizeof(qint64) + 3 * size_t(packed::kSumRoom);
    all.packed.resize(room);
    char *at = all.packed.data();
    for (const SliceGroup &g : all.groups) {
        at = packed::putPart(at, all.keyOf(g));
        std::memcpy(at, &g.cents, sizeof g.cents);
        at += sizeof g.cents;
        if (g.exact < 0) {
            at = packed::putMillionths(packed::putMillionths(packed::putMillionths(at, g.quantity), g.amount), g.priceValue);
        } else {
            const ExactSums &sums = all.exact[size_t(g.exact)];
            at = packed::putSum(packed::putSum(packed::putSum(at, sums.quantity), sums.amount), sums.priceValue);
        }
    }
    sqlite3_result_blob64(context, all.packed.data(), sqlite3_uint64(at - all.packed.data()), SQLITE_TRANSIENT);
    all.clear();
    spareGroups.reset(&all);
}

// Adds the groups of a slice (stockMovesFinal's bytes) to all; false when
// they do not read.
bool addGroups(QByteArrayView bytes, QHash<QByteArray, GroupSums> &all)
{
    qsizetype at = 0;
    while (at < bytes.size()) {
        QByteArrayView key;
        GroupSums sums;
        if (!packed::takePart(bytes, at, key) || bytes.size() - at < qsizetype(sizeof sums.cents))
            return false;
        std::memcpy(&sums.cents, bytes.data() + at, sizeof sums.cents);
        at += sizeof sums.cents;
        if (!packed::takeSum(bytes, at, sums.quantity) || !packed::takeSum(bytes, at, sums.amount)
            || !packed::takeSum(bytes, at, sums.priceValue))
            return false;
        addGroup(key, sums, all);
    }
    return true;
}

// The movement of a group's key and sums; false when the key does not read.
bool movementOf(QByteArrayView key, const GroupSums &sums, StockMovement &m)
{
    qsizetype at = 0;
    QByteArrayView item, department, type;
    if (!packed::takePart(key, at, item) || at >= key.size())
        return false;
    const bool none = key[at++] == '0';
    if (!packed::takePart(key, at, department) || !packed::takePart(key, at, type))
        return false;
    m.item = QString::fromUtf8(item);
    m.department = none ? QVariant() : QVariant(QString::fromUtf8(department));
    m.docType = QString::fromUtf8(type);
    m.amount = sums.amount;
    m.priceValue = sums.priceValue.value();
    m.stockQuantity = sums.quantity;
    m.stockValue = double(sums.cents) / 100.0;
    return true;
}

// The item rows of DOCROW in the order of their IDs, in slices of about
// `size` rows, each a range of IDs (of one item's rows, through the item
// index, when `item` is set): a statement over a slice reads no more than
// that, whatever the size of the books. No read is held between two slices.
class RowSlices {
public:
    RowSlices(const QSqlDatabase &db, const QString &item, qint64 size)
        : m_ends(db), m_size(std::clamp<qint64>(size, 1, std::numeric_limits<int>::max()))
    {
        if (!item.isEmpty())
            m_within = sql::Expr(col::DOCROW, col::ITEMID) == QVariant(item);
    }

    // The next slice's condition: false at the end (error() empty) or when
    // the database failed.
    bool next(sql::Expr &slice)
    {
        if (m_done)
            return false;
        const sql::Expr id(col::DOCROW, col::ID);
        const sql::Expr after = m_within && (id > QVariant(m_after));
        QVariant end;
        bool found = false;
        const bool read = m_ends.forEachRow(
            sql::Select({id}).from(col::DOCROW).where(after).orderBy({id}).limit(1).offset(int(m_size - 1)), [&] {
                end = m_ends.value(0);
                found = true;
            });
        if (!read) {
            m_done = true;
            return false;
        }
        // The last slice: no row `size` rows on, or an ID that is no whole
        // number (a damaged file), after which the rest is one slice.
        const int type = end.metaType().id();
        if (!found || (type != QMetaType::LongLong && type != QMetaType::Int)) {
            slice = after;
            m_done = true;
            return true;
        }
        m_after = end.toLongLong();
        slice = after && (id <= QVariant(m_after));
        return true;
    }
    QString error() const { return m_ends.error(); }

private:
    sql::Query m_ends;
    qint64 m_size;
    sql::Expr m_within;
    qint64 m_after = std::numeric_limits<qint64>::min();
    bool m_done = false;
};

} // namespace

// The conditions of a reader's slices, one a statement.
class StockMovementReader::Slices {
public:
    virtual ~Slices() = default;
    // The next slice's condition: false at the end (error() empty) or when
    // the database failed.
    virtual bool next(sql::Expr &slice) = 0;
    virtual QString error() const = 0;
    // The slice next() gave is known to be the last.
    virtual bool lastGiven() const { return false; }
};

class StockMovementReader::StoredSlices : public Slices {
public:
    StoredSlices(const QSqlDatabase &db, const QString &item, qint64 size) : m_rows(db, item, size) {}
    bool next(sql::Expr &slice) override { return m_rows.next(slice); }
    QString error() const override { return m_rows.error(); }

private:
    RowSlices m_rows;
};

// The rows `rows` selects through the item index, in slices of `size` of
// them in the order of their IDs: their IDs are read at the first slice
// (the index holds them: no row is read for it), and each slice takes
// those of its range of IDs through the index again: of each of the items
// when they are few (an item's IDs are in order in the index), else of the
// whole range, which with many items holds few rows. A list of the IDs
// themselves would cost more to prepare than the slice to read.
class StockMovementReader::ListedSlices : public Slices {
public:
    ListedSlices(const QSqlDatabase &db, const sql::Expr &rows, qint64 size)
        : m_ids(db), m_rows(rows), m_size(std::clamp<qint64>(size, 1, std::numeric_limits<int>::max()))
    {}

    bool next(sql::Expr &slice) override
    {
        if (!m_listed && !list())
            return false;
        if (m_at >= m_list.size())
            return false;
        const size_t end = m_at + size_t(std::min<qint64>(m_size, qint64(m_list.size() - m_at)));
        const sql::Expr id(col::DOCROW, col::ID);
        const sql::Expr rows = m_items.isEmpty()
            ? m_rows && sql::between(sql::unindexed(id), m_list[m_at], m_list[end - 1])
            : sql::in(sql::Expr(col::DOCROW, col::ITEMID), m_items) && sql::between(id, m_list[m_at], m_list[end - 1]);
        slice = sql::in(id, sql::Select({id}).from(col::DOCROW).where(rows));
        m_at = end;
        return true;
    }
    QString error() const override { return m_ids.error(); }
    bool lastGiven() const override { return m_listed && m_at >= m_list.size(); }

private:
    // The items named one by one: no more than this many (twice the codes
    // of a first page's range, whose items hold many rows each: a seek per
    // item costs less than a walk of all their IDs), and none whose code
    // binds as NULL.
    static constexpr qsizetype kNamedItems = 160;

    bool list()
    {
        const sql::Expr id(col::DOCROW, col::ID), item(col::DOCROW, col::ITEMID);
        m_listed = true;
        // The codes apart from the IDs, from the index alone: a code a row
        // would cost more to fetch than its ID.
        bool named = true;
        if (!m_ids.forEachRow(
                sql::Select({item}).distinct().from(col::DOCROW).where(m_rows).orderBy({item}).limit(int(kNamedItems + 1)), [&] {
                    const QVariant code = m_ids.value(0);
                    named = named && !IsNullValue(code);
                    m_items << code;
                }))
            return false;
        if (!named || m_items.size() > kNamedItems)
            m_items.clear();
        if (!m_ids.forEachRow(sql::Select({id}).from(col::DOCROW).where(m_rows),
                              [&] { m_list.push_back(m_ids.value(0).toLongLong()); }))
            return false;
        std::sort(m_list.begin(), m_list.end());
        return true;
    }

    sql::Query m_ids;
    sql::Expr m_rows;
    qint64 m_size;
    std::vector<qint64> m_list;
    QVariantList m_items; // the items named one by one, or none
    size_t m_at = 0;
    bool m_listed = false;
};

// The rows `rows` selects of one item, in slices of `size` of them in the
// order of their IDs, which is the item index's order within an item: each
// slice's last ID found by a walk of the index from the slice before, and
// whether any row follows it, so that a slice costs the same however many
// rows the item has and the last is known as such. Its rows fetched by
// their IDs, as a range's.
class StockMovementReader::ItemSlices : public Slices {
public:
    ItemSlices(const QSqlDatabase &db, const sql::Expr &rows, qint64 size)
        : m_ends(db), m_rows(rows), m_size(std::clamp<qint64>(size, 1, std::numeric_limits<int>::max()))
    {}

    bool next(sql::Expr &slice) override
    {
        if (m_last)
            return false;
        const sql::Expr id(col::DOCROW, col::ID);
        const sql::Expr after = m_rows && (id > QVariant(m_after));
        QVariant end;
        if (!m_ends.forEachRow(sql::Select({id}).from(col::DOCROW).where(after).orderBy({id}).limit(1).offset(int(m_size - 1)),
                               [&] { end = m_ends.value(0); }))
            return false;
        // No row `size` rows on, or an ID that is no whole number (a damaged
        // file): the rest is the last slice.
        const int type = end.metaType().id();
        sql::Expr rows = after;
        m_last = true;
        if (type == QMetaType::LongLong || type == QMetaType::Int) {
            m_after = end.toLongLong();
            rows = after && (id <= QVariant(m_after));
            if (!m_ends.forEachRow(sql::Select({id}).from(col::DOCROW).where(m_rows && (id > QVariant(m_after))).limit(1),
                                   [&] { m_last = false; }))
                return false;
        }
        slice = sql::in(id, sql::Select({id}).from(col::DOCROW).where(rows));
        return true;
    }
    QString error() const override { return m_ends.error(); }
    bool lastGiven() const override { return m_last; }

private:
    sql::Query m_ends;
    sql::Expr m_rows;
    qint64 m_size;
    qint64 m_after = std::numeric_limits<qint64>::min();
    bool m_last = false;
};

struct StockMovementReader::Groups : QHash<QByteArray, GroupSums> {};

StockMovementReader::StockMovementReader(const QSqlDatabase &db, const StockMovementFilter &filter, qint64 sliceRows,
                                         StockRowOrder order)
    : m_query(std::make_unique<sql::Query>(db)), m_rowDoc(col::DOCROW, col::DOCID), m_groups(std::make_unique<Groups>())
{
    ++movementReaders;
    if (!sql::registerFunctions(db,
                                {{.name = "lodrek_stock_moves",
                                  .probe = "select lodrek_stock_moves(null, null, null, null, null, null, null)",
                                  .arguments = 7,
                                  .step = stockMovesStep,
                                  .final = stockMovesFinal}},
                                &m_error)) {
        m_done = true;
        return;
    }
    const sql::Expr rowDept(col::DOCROW, col::DEPARTMENTID);
    const sql::Expr rowItem(col::DOCROW, col::ITEMID);
    // No index of the header's: each slice is read through its own range.
    const sql::Expr date = sql::unindexed(stockMovementDate());
    if (!filter.department.isEmpty())
        m_cond = m_cond && rowDept == QVariant(filter.department);
    if (!filter.after.isEmpty())
        m_cond = m_cond && (date > QVariant(filter.after));
    if (!filter.from.isEmpty())
        m_cond = m_cond && (date >= QVariant(filter.from));
    if (!filter.to.isEmpty())
        m_cond = m_cond && (date <= QVariant(filter.to));
    m_cond = m_cond && (sql::Expr(col::DOCROW, col::ROWTYPE) == QVariant(QStringLiteral("R"))) && sql::notNull(rowItem);
    // A range of items read in slices of IDs is a test of each row: never
    // through the item index, which would sort each slice's rows by ID.
    const bool throughIndex = sliceRows <= 0;
    const sql::Expr item = throughIndex ? rowItem : sql::unindexed(rowItem);
    sql::Expr items = sql::notNull(rowItem);
    if (!filter.item.isEmpty())
        items = items && (rowItem == QVariant(filter.item));
    if (!filter.itemAbove.isNull()) {
        m_cond = m_cond && (item > filter.itemAbove);
        items = items && (rowItem > filter.itemAbove);
    }
    if (!filter.itemUpTo.isNull()) {
        m_cond = m_cond && (item <= filter.itemUpTo);
        items = items && (rowItem <= filter.itemUpTo);
    }
    // The rows found through the item index or a slice's list of IDs: the
    // header of each by its own ID.
    if (throughIndex || order == StockRowOrder::ItemIndex)
        m_rowDoc = sql::unindexed(sql::Expr(col::DOCROW, col::DOCID));
    if (throughIndex)
        return;
    if (order == StockRowOrder::ItemIndex && !filter.item.isEmpty())
        m_slices = std::make_unique<ItemSlices>(db, items, sliceRows);
    else if (order == StockRowOrder::ItemIndex)
        m_slices = std::make_unique<ListedSlices>(db, items, sliceRows);
    else
        m_slices = std::make_unique<StoredSlices>(db, filter.item, sliceRows);
}

StockMovementReader::~StockMovementReader()
{
    if (--movementReaders == 0)
        spareGroups.reset();
}

bool StockMovementReader::readSlice()
{
    if (m_done)
        return m_error.isEmpty();
    sql::Expr slice;
    if (m_slices && !m_slices->next(slice)) {
        m_done = true;
        m_error = m_slices->error();
        return m_error.isEmpty();
    }
    if (!m_slices) {
        // One statement: the next call finds no more.
        if (m_readOnce) {
            m_done = true;
            return true;
        }
        m_readOnce = true;
    }
    QStringList arguments;
    for (const sql::Expr &e :
         {sql::Expr(col::DOCROW, col::ITEMID), sql::Expr(col::DOCROW, col::DEPARTMENTID), sql::Expr(col::DOCHEADER, col::DOCTYPE),
          sql::Expr(col::DOCROW, col::AMOUNT), sql::Expr(col::DOCROW, col::SUM), sql::Expr(col::DOCROW, col::COST),
          sql::Expr(col::DOCROW, col::PRICE)})
        arguments << e.text();
    const sql::Expr moves =
        sql::Expr::fromParts(QStringLiteral("lodrek_stock_moves(") + arguments.join(QStringLiteral(", ")) + u')', {});
    sql::Query &q = *m_query;
    // The slice's groups come straight into this reader's.
    readerGroups = m_groups.get();
    const bool read = q.forEachRow(sql::Select({moves})
                                       .from(col::DOCROW)
                                       .innerJoin(col::DOCHEADER, m_rowDoc == sql::Expr(col::DOCHEADER, col::ID))
                                       .where(slice && m_cond),
                                   [&] {
                                       const QVariant groups = q.value(0);
                                       return groups.isNull() || addGroups(groups.toByteArray(), *m_groups);
                                   });
    readerGroups = nullptr;
    if (!read) {
        m_done = true;
        m_error = q.error().isEmpty() ? unknownDbErrorText() : q.error();
    }
    if (m_slices && m_slices->lastGiven())
        m_done = true;
    return read;
}

bool StockMovementReader::take(std::vector<StockMovement> &out) { return take(out, std::numeric_limits<qsizetype>::max()); }

bool StockMovementReader::take(std::vector<StockMovement> &out, qsizetype limit)
{
    out.clear();
    const qsizetype n = std::min(m_groups->size(), std::max<qsizetype>(limit, 1));
    out.reserve(size_t(n));
    auto g = m_groups->begin();
    for (qsizetype i = 0; i < n; ++i) {
        StockMovement m;
        if (!movementOf(g.key(), g.value(), m)) {
            out.clear();
            m_error = unknownDbErrorText();
            return false;
        }
        out.push_back(std::move(m));
        g = m_groups->erase(g);
    }
    if (m_groups->isEmpty())
        m_groups->clear(); // its buckets too
    return true;
}

bool StockMovementReader::taken() const { return m_groups->isEmpty(); }

bool readStockMovements(const QSqlDatabase &db, const StockMovementFilter &filter, qint64 sliceRows,
                        const std::function<bool()> &poll, std::vector<StockMovement> &out, QString &error)
{
    out.clear();
    error.clear();
    StockMovementReader reader(db, filter, sliceRows);
    while (reader.readSlice() && !reader.atEnd())
        if (poll && !poll())
            return false;
    if (!reader.error().isEmpty() || !reader.take(out)) {
        error = reader.error();
        return false;
    }
    return true;
}

bool itemCodesStoredAsBytes(const QSqlDatabase &db, bool &found, QString &error)
{
    found = false;
    const sql::Expr rowItem(col::DOCROW, col::ITEMID);
    sql::Query q(db);
    const bool read = q.forEachRow(
        sql::Select({rowItem}).from(col::DOCROW).where(rowItem >= sql::Expr::fromParts(QStringLiteral("x''"), {})).limit(1),
        [&found] { found = true; });
    error = read ? QString() : q.error();
    return read;
}

bool itemCodeOn(const QSqlDatabase &db, const QVariant &after, qsizetype codes, QVariant &code, QString &error)
{
    code = QVariant();
    const sql::Expr item(col::DOCROW, col::ITEMID);
    sql::Query q(db);
    const bool read = q.forEachRow(sql::Select({item})
                                       .distinct()
                                       .from(col::DOCROW)
                                       .where(after.isNull() ? item > sql::Expr::emptyText() : item > after)
                                       .orderBy({item})
                                       .limit(1)
                                       .offset(int(std::clamp<qint64>(codes, 1, std::numeric_limits<int>::max()) - 1)),
                                   [&] { code = q.value(0); });
    error = read ? QString() : q.error();
    return read;
}

double stockUnitValue(double quantity, double value)
{
    if (RoundTo(quantity, 4) == 0)
        return 0;
    return RoundTo(value / quantity, 2);
}

QString quantityText(const MoneySum &quantity) { return quantity.text(4); }

QString stockCells(const MoneySum &quantity, double value)
{
    return QStringLiteral("[> %1]:: [> %2]:: [> %3]")
        .arg(quantityText(quantity), AmountText(stockUnitValue(quantity.value(), value), 2), AmountText(RoundTo(value, 2), 2));
}

StockCellTexts StockCellTexts::largest()
{
    StockCellTexts texts;
    texts.quantities << largestAmountText(4);
    texts.units << largestAmountText(2);
    texts.values << largestAmountText(2);
    return texts;
}

void StockCellTexts::add(const MoneySum &quantity, double value)
{
    quantities << quantityText(quantity);
    units << AmountText(stockUnitValue(quantity.value(), value), 2);
    values << AmountText(RoundTo(value, 2), 2);
}

void StockCellTexts::appendColumns(std::vector<WidestTexts> &columns, const MoneySum &quantity, double value) const
{
    columns.push_back({false, longestTexts(quantities), {form::text("Kogus"), quantityText(quantity)}});
    columns.push_back({false, longestTexts(units), {form::text("Laohind")}});
    columns.push_back({false, longestTexts(values), {form::text("Summa"), AmountText(RoundTo(value, 2), 2)}});
}

std::vector<WidestTexts> stockItemColumns(const QStringList &items, const QStringList &names)
{
    return {{true, longestTexts(items), {form::text("Artikkel"), form::text("Kokku")}},
            {true, longestTexts(names), {form::text("Nimetus")}}};
}

bool execItemLines(const QSqlDatabase &scratch, sql::Query &q, const QString &sums, const QVariant &after, qsizetype limit,
                   QString &error)
{
    // The quantities and values summed exactly, each line's and the totals of
    // them, rounded only as printed.
    if (!sql::registerCentFunctions(scratch, &error))
        return false;
    QString text = QStringLiteral("select ITEMINITDATA.ITEMID, ITEMS.NAME, %1 "
                                  "from ITEMINITDATA inner join ITEMS on ITEMINITDATA.ITEMID = ITEMS.ITEMID ")
                       .arg(sums);
    QVariantList values;
    if (!after.isNull()) {
        text += QStringLiteral("where ITEMINITDATA.ITEMID > ? ");
        values << after;
    }
    text += QStringLiteral("group by ITEMINITDATA.ITEMID order by ITEMINITDATA.ITEMID");
    if (limit > 0) {
        text += QStringLiteral(" limit ?");
        values << limit;
    }
    const bool done = q.exec(text, values);
    error = done ? QString() : q.error();
    return done;
}
