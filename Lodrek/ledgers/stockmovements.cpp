#include "ledgers/stockmovements.h"

#include "data/schema.h"
#include "data/sqlfunctions.h"
#include "data/values.h"
#include "documents/stockeffect.h"
#include "documents/tradedocument.h"

#include <QByteArray>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <sqlite3.h>
#include <tuple>

bool StockMovement::incoming() const { return stockComesIn(docType); }

namespace {

// What the item rows of a group moved, added row by row by the database
// through rowStockMove, the rule each row's save moved the stock by: whole
// ten-thousandths and whole cents, so that the sums are exact in any order.
// The database keeps it zeroed until the first row.
struct GroupSums {
    qint64 quantity = 0; // ten-thousandths
    qint64 cents = 0;
    double amount = 0;     // as entered
    double priceValue = 0; // quantity x price, unrounded
    bool started = false;
    bool comesIn = false;
};

// lodrek_stock_move(DOCTYPE, AMOUNT, SUM, COST, PRICE) of each row of a group.
void stockMoveStep(sqlite3_context *context, int, sqlite3_value **argv)
{
    auto *sums = static_cast<GroupSums *>(sqlite3_aggregate_context(context, sizeof(GroupSums)));
    if (!sums) {
        sqlite3_result_error_nomem(context);
        return;
    }
    if (!sums->started) {
        // A group is of one document type: the statement groups by it.
        sums->comesIn = stockComesIn(
            QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(argv[0])), sqlite3_value_bytes(argv[0])));
        sums->started = true;
    }
    const double amount = sql::argumentNumber(argv[1]);
    const StockMove move = rowStockMove(sums->comesIn, amount, sql::argumentNumber(argv[2]), sql::argumentNumber(argv[3]));
    sums->quantity += std::llround(move.quantity * 10000.0);
    sums->cents += CentsOf(move.value);
    sums->amount += amount;
    sums->priceValue += amount * sql::argumentNumber(argv[4]);
}

// The group's sums, as the bytes of a GroupSums.
void stockMoveFinal(sqlite3_context *context)
{
    const GroupSums none;
    const auto *sums = static_cast<const GroupSums *>(sqlite3_aggregate_context(context, 0));
    sqlite3_result_blob(context, sums ? sums : &none, int(sizeof(GroupSums)), SQLITE_TRANSIENT);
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

bool readStockMovements(const QSqlDatabase &db, const StockMovementFilter &filter, qint64 sliceRows,
                        const std::function<bool()> &poll, std::vector<StockMovement> &out, QString &error)
{
    out.clear();
    error.clear();
    if (!sql::registerFunctions(db,
                                {{.name = "lodrek_stock_move",
                                  .probe = "select lodrek_stock_move(null, null, null, null, null)",
                                  .arguments = 5,
                                  .step = stockMoveStep,
                                  .final = stockMoveFinal}},
                                &error))
        return false;

    const sql::Expr rowDept(col::DOCROW, col::DEPARTMENTID);
    const sql::Expr rowItem(col::DOCROW, col::ITEMID);
    const sql::Expr docType(col::DOCHEADER, col::DOCTYPE);
    // No index of the header's: each slice is read through its own range.
    const sql::Expr date = sql::unindexed(stockMovementDate());

    sql::Expr cond;
    if (!filter.department.isEmpty())
        cond = cond && (rowDept == QVariant(filter.department));
    if (!filter.after.isEmpty())
        cond = cond && (date > QVariant(filter.after));
    if (!filter.from.isEmpty())
        cond = cond && (date >= QVariant(filter.from));
    if (!filter.to.isEmpty())
        cond = cond && (date <= QVariant(filter.to));
    cond = cond && (sql::Expr(col::DOCROW, col::ROWTYPE) == QVariant(QStringLiteral("R"))) && sql::notNull(rowItem);
    const sql::Expr sums = sql::Expr::fromParts(
        QStringLiteral("lodrek_stock_move(%1, %2, %3, %4, %5)")
            .arg(docType.text(), sql::Expr(col::DOCROW, col::AMOUNT).text(), sql::Expr(col::DOCROW, col::SUM).text(),
                 sql::Expr(col::DOCROW, col::COST).text(), sql::Expr(col::DOCROW, col::PRICE).text()),
        {});

    // A group per item, department and type; an empty department is none,
    // and the codes are the texts they read as.
    using Key = std::tuple<QString, bool, QString, QString>; // item, no department, department, type
    struct Group {
        StockMovement movement;
        GroupSums sums;
    };
    std::map<Key, Group> groups;
    RowSlices slices(db, filter.item, sliceRows);
    sql::Query q(db);
    sql::Expr slice;
    while (slices.next(slice)) {
        // Grouped without the item index, so that the slice's range is what
        // the database reads.
        const bool read =
            q.forEachRow(sql::Select({rowItem, rowDept, docType, sums})
                             .from(col::DOCROW)
                             .innerJoin(col::DOCHEADER, sql::Expr(col::DOCROW, col::DOCID) == sql::Expr(col::DOCHEADER, col::ID))
                             .where(slice && cond)
                             .groupBy({sql::unindexed(rowItem), sql::unindexed(rowDept), sql::unindexed(docType)}),
                         [&] {
                             const QByteArray bytes = q.value(3).toByteArray();
                             if (bytes.size() != qsizetype(sizeof(GroupSums)))
                                 return false;
                             GroupSums add;
                             std::memcpy(&add, bytes.constData(), sizeof add);
                             const QVariant department = q.value(1);
                             const QString type = q.value(2).toString();
                             Group &g = groups[{q.value(0).toString(), IsNullValue(department), department.toString(), type}];
                             if (g.movement.item.isEmpty()) {
                                 g.movement.item = q.value(0).toString();
                                 g.movement.department = department;
                                 g.movement.docType = type;
                             }
                             g.sums.quantity += add.quantity;
                             g.sums.cents += add.cents;
                             g.sums.amount += add.amount;
                             g.sums.priceValue += add.priceValue;
                             return true;
                         });
        if (!read) {
            error = q.error().isEmpty() ? QStringLiteral("SQL error") : q.error();
            return false;
        }
        if (poll && !poll())
            return false;
    }
    if (!slices.error().isEmpty()) {
        error = slices.error();
        return false;
    }
    out.reserve(groups.size());
    for (auto &[key, g] : groups) {
        g.movement.amount = g.sums.amount;
        g.movement.priceValue = g.sums.priceValue;
        g.movement.stock = {double(g.sums.quantity) / 10000.0, double(g.sums.cents) / 100.0};
        out.push_back(std::move(g.movement));
    }
    return true;
}

double stockUnitValue(double quantity, double value)
{
    if (RoundTo(quantity, 4) == 0)
        return 0;
    return RoundTo(value / quantity, 2);
}

QString stockCells(double quantity, double value)
{
    return QStringLiteral("[> %1]:: [> %2]:: [> %3]")
        .arg(AmountText(RoundTo(quantity, 4), 4), AmountText(stockUnitValue(quantity, value), 2),
             AmountText(RoundTo(value, 2), 2));
}
