#include "ledgers/itemstatus.h"

#include "data/centsums.h"
#include "data/schema.h"
#include "data/sql.h"
#include "data/transaction.h"
#include "data/values.h"
#include "core/formtext.h"
#include "ledgers/ledgerheader.h"
#include "ledgers/stockmovements.h"
#include "qtf/qtf.h"
#include "reports/entryslices.h"
#include "reports/openingbalance.h"

#include <algorithm>
#include <limits>

// ---- data -------------------------------------------------------------------------

ItemStatus::ItemStatus(const QSqlDatabase &company, const QSqlDatabase &scratch, qint64 sliceRows, qsizetype indexedLines,
                       qsizetype restLines)
    : ScratchLedger(company, scratch, sliceRows), m_indexedLines(indexedLines), m_restLines(std::max<qsizetype>(restLines, 1))
{}

ItemStatus::~ItemStatus() = default;

QStringList ItemStatus::createStatements()
{
    return {QStringLiteral("create table ITEMS (ITEMID TEXT, NAME TEXT)"),
            // The quantities as the opening holds them or as exact sums
            // (MoneySum::toValue): of no type, which would turn one into a
            // double.
            QStringLiteral("create table ITEMINITDATA (ITEMID TEXT, DEPARTMENTID, AMOUNT, SUM REAL)"),
            // The lines a part hands out come in code order from it.
            QStringLiteral("create index ITEMINITDATA_ITEMID on ITEMINITDATA (ITEMID)"),
            // Each part's lines find their names through it, not through an
            // index built for the statement.
            QStringLiteral("create index ITEMS_ITEMID on ITEMS (ITEMID)")};
}

QStringList ItemStatus::tables() { return {QStringLiteral("ITEMINITDATA"), QStringLiteral("ITEMS")}; }

bool ItemStatus::Load(const ItemStatusInputs &in, const std::function<bool()> &step, const std::function<bool()> &poll)
{
    m_lines.clear();
    if (!Begin(in, step))
        return false;
    QList<ItemStatusLine> lines;
    while (!m_atEnd) {
        if (!Next(lines, kPartRows, poll))
            return false;
        m_lines += lines;
    }
    return step() && step() && step();
}

bool ItemStatus::Figures(ItemStatusFigures &figures)
{
    figures = m_totals;
    figures.lines = m_lines;
    return true;
}

bool ItemStatus::Begin(const ItemStatusInputs &in, const std::function<bool()> &step)
{
    m_error.clear();
    m_in = in;
    m_openingId = QVariant();
    m_openingDate.clear();
    m_after = QVariant();
    m_atEnd = true;
    m_totals = ItemStatusFigures();
    m_value = MoneySum();
    m_listed = 0;
    m_indexedRows = 0;
    m_rangeSlices = 0;
    m_range.reset();
    m_rangeUpTo = QVariant();
    m_rangeRows = 0;
    m_rest.reset();
    m_restFilled = false;
    m_listedUpTo = QVariant();
    if (!markBooks())
        return false;
    // The opening balance to start from: the one in force before the date, or
    // without a date the latest of all.
    OpeningDocument openingDoc;
    QString error;
    if (!FindOpeningDocument(m_company, col::ITEMINITLIST, in.date.isValid() ? SqlDateText(in.date) : QString(), openingDoc,
                             &error))
        return fail(error);
    if (openingDoc.found) {
        m_openingId = openingDoc.id;
        m_openingDate = openingDoc.date;
    }
    if (!step())
        return false;
    sql::Query company(m_company);
    Transaction t(m_scratch);
    if (!t.isOpen())
        return fail(t.error());
    if (!company.exec(
            sql::Select({col::ITEMID, col::NAME}).from(col::ITEMS).where(col::ITEMTYPE == QVariant(QStringLiteral("G")))))
        return fail(company.error());
    if (!copyRows(company, QStringLiteral("insert into ITEMS (ITEMID, NAME) values (?, ?)"), 2))
        return false;
    if (!t.commit())
        return fail(t.error());
    // Item codes stored as bytes (by other tools) come after every text in
    // the item index but are listed among the texts: books that hold one
    // are read whole in slices of their rows, their lines handed out after.
    bool byteCodes = false;
    if (!itemCodesStoredAsBytes(m_company, byteCodes, error))
        return fail(error);
    if (byteCodes && m_in.item.isEmpty())
        m_rest = std::make_unique<StockMovementReader>(m_company, movementFilter(QVariant()), m_sliceRows);
    m_atEnd = false;
    return step();
}

bool ItemStatus::Next(QList<ItemStatusLine> &lines, qint64 rows, const std::function<bool()> &poll)
{
    lines.clear();
    if (m_atEnd)
        return true;
    if (m_restFilled)
        return ListLines(m_restLines, lines);
    if (m_rest)
        return ReadRest(lines, poll);
    if (!m_range && !StartRange(rows))
        return false;
    return ReadRange(lines, poll);
}

qint64 ItemStatus::RangeRows(qint64 rows) const
{
    rows = std::max<qint64>(rows, 1);
    if (m_indexedRows == 0)
        return rows;
    // As many rows as the lines still lacking took so far; twice the rows
    // before when none gave a line.
    const qint64 lacking = std::clamp<qint64>(m_indexedLines - m_listed, 1, std::numeric_limits<int>::max());
    const qint64 estimate =
        m_listed > 0 ? qint64(std::min(double(m_indexedRows) * double(lacking) / double(m_listed), 1e15)) + 1 : 2 * m_indexedRows;
    return std::min(std::clamp(estimate, rows, std::max(rows, m_indexedRows * kRangeGrowth)), std::max(rows, kRangeMaxRows));
}

bool ItemStatus::pageOneRead() const { return m_atEnd || m_listed >= m_indexedLines || m_rangeSlices >= kPageOneSlices; }

bool ItemStatus::StartRange(qint64 rows)
{
    // A write since the parts before fails the read at once; one while
    // the range is read, after its last slice.
    if (!booksUnchanged())
        return false;
    // The range ends before the item of the row `rows` rows on in the item
    // index, so that it holds fewer rows; when that item is its first, the
    // range is that item alone, whose rows are read a slice at a time
    // however many they are. Past the last row, or for one item, it takes
    // the rest. Never at an empty code, which binds as none: its rows give
    // no line.
    const qint64 wanted = RangeRows(rows);
    QVariant upTo;
    bool oneItem = false;
    if (m_in.item.isEmpty()) {
        const sql::Expr item(col::DOCROW, col::ITEMID);
        const sql::Expr after = m_after.isNull() ? sql::notNull(item) : item > m_after;
        sql::Query q(m_company);
        const bool read = q.forEachRow(sql::Select({item})
                                           .from(col::DOCROW)
                                           .where(m_after.isNull() ? item > sql::Expr::emptyText() : item > m_after)
                                           .orderBy({item})
                                           .limit(1)
                                           .offset(int(std::min<qint64>(wanted, std::numeric_limits<int>::max()) - 1)),
                                       [&] { upTo = q.value(0); });
        if (!read)
            return fail(q.error());
        QVariant first, before;
        if (!upTo.isNull()
            && (!q.forEachRow(sql::Select({item}).from(col::DOCROW).where(after).orderBy({item}).limit(1),
                              [&] { first = q.value(0); })
                || !q.forEachRow(
                    sql::Select({item}).from(col::DOCROW).where(after && item < upTo).orderBy({sql::desc(item)}).limit(1),
                    [&] { before = q.value(0); })))
            return fail(q.error());
        oneItem = !upTo.isNull() && first.metaType() == upTo.metaType() && first == upTo;
        if (!oneItem && !before.isNull() && !before.toString().isEmpty())
            upTo = before;
    }
    m_rangeUpTo = upTo;
    m_rangeRows = wanted;
    // Every item's rows in the order they are kept; a range of items' found
    // through the item index first.
    const bool ranged = !m_after.isNull() || !upTo.isNull();
    StockMovementFilter filter = movementFilter(upTo);
    if (oneItem)
        filter.item = upTo.toString();
    m_range = std::make_unique<StockMovementReader>(m_company, filter, m_sliceRows,
                                                    ranged ? StockRowOrder::ItemIndex : StockRowOrder::Stored);
    return true;
}

bool ItemStatus::ReadRange(QList<ItemStatusLine> &lines, const std::function<bool()> &poll)
{
    if (!m_range->readSlice())
        return fail(m_range->error());
    ++m_rangeSlices;
    if (!m_range->atEnd())
        return !poll || poll();
    // Of one moment of the books with what was read before.
    if (!booksUnchanged())
        return false;
    std::vector<StockMovement> moves;
    if (!m_range->take(moves))
        return fail(m_range->error());
    m_range.reset();
    const QVariant upTo = m_rangeUpTo;
    if (!FillPart(upTo, moves) || !ListLines(0, lines))
        return false;
    m_after = upTo;
    m_atEnd = upTo.isNull();
    m_listed += lines.size();
    m_indexedRows += m_rangeRows;
    // The first pages' lines came through the item index; the rest of the
    // rows are read in the order they are kept, a slice a call, which costs
    // a fraction of finding each item's rows through the index.
    if (!m_atEnd && m_listed >= m_indexedLines)
        m_rest = std::make_unique<StockMovementReader>(m_company, movementFilter(QVariant()), m_sliceRows);
    return true;
}

StockMovementFilter ItemStatus::movementFilter(const QVariant &upTo) const
{
    StockMovementFilter filter;
    filter.department = m_in.department;
    filter.item = m_in.item;
    filter.after = m_openingDate;
    filter.to = m_in.date.isValid() ? SqlDateText(m_in.date) : QString();
    filter.itemAbove = m_after;
    filter.itemUpTo = upTo;
    return filter;
}

bool ItemStatus::ReadRest(QList<ItemStatusLine> &lines, const std::function<bool()> &poll)
{
    if (m_rest->atEnd())
        return FillRest(lines);
    if (!m_rest->readSlice())
        return fail(m_rest->error());
    // Of one moment of the books with what was read before.
    if (!booksUnchanged())
        return false;
    if (!m_rest->atEnd())
        return !poll || poll();
    // The rest's opening rows; its movements follow a bounded number a call.
    return FillPart(QVariant(), {});
}

bool ItemStatus::FillRest(QList<ItemStatusLine> &lines)
{
    // Turning every group into a movement and storing it at once would take
    // one call longer than the rest's reading does a slice.
    std::vector<StockMovement> moves;
    if (!m_rest->take(moves, m_restLines * kRestGroupsPerLine))
        return fail(m_rest->error());
    if (!FillPart(QVariant(), moves, false))
        return false;
    if (!m_rest->taken())
        return true;
    m_rest.reset();
    // The rest's lines are handed out a bounded number a call.
    m_restFilled = true;
    return ListLines(m_restLines, lines);
}

bool ItemStatus::FillPart(const QVariant &upTo, const std::vector<StockMovement> &moves, bool anew)
{
    Transaction t(m_scratch);
    if (!t.isOpen())
        return fail(t.error());
    sql::Query scratch(m_scratch);
    if (anew && !scratch.exec(QStringLiteral("delete from ITEMINITDATA")))
        return fail(scratch.error());

    const QString insertLine = QStringLiteral("insert into ITEMINITDATA (ITEMID, DEPARTMENTID, AMOUNT, SUM) values (?, ?, ?, ?)");
    const bool ranged = !m_after.isNull() || !upTo.isNull();
    if (anew && !m_openingId.isNull()) {
        // A range of items through the item index, not every row of the
        // opening through the document's.
        const sql::Expr docId(col::DOCID);
        sql::Expr cond = (ranged ? sql::unindexed(docId) : docId) == m_openingId;
        if (!m_in.department.isEmpty())
            cond = cond && sql::Expr(col::DEPARTMENTID) == QVariant(m_in.department);
        if (!m_in.item.isEmpty())
            cond = cond && sql::Expr(col::ITEMID) == QVariant(m_in.item);
        if (!m_after.isNull())
            cond = cond && sql::Expr(col::ITEMID) > m_after;
        if (!upTo.isNull())
            cond = cond && sql::Expr(col::ITEMID) <= upTo;
        // The stored quantity as every reader of amounts takes it: the
        // figures' aggregate would read bytes as a sum of its own.
        sql::Query company(m_company);
        if (!company.exec(sql::Select({col::ITEMID, col::DEPARTMENTID, sql::storedAmount(col::AMOUNT), col::SUM})
                              .from(col::ITEMINITDATA)
                              .where(cond)))
            return fail(company.error());
        if (!copyRows(company, insertLine, 4))
            return false;
    }

    // Many rows a statement: a statement's run costs several times the
    // storing of a row.
    const QString rowValues = QStringLiteral("(?, ?, ?, ?)");
    for (size_t at = 0; at < moves.size();) {
        const size_t end = std::min(moves.size(), at + size_t(kRowsAnInsert));
        QString text = QStringLiteral("insert into ITEMINITDATA (ITEMID, DEPARTMENTID, AMOUNT, SUM) values ") + rowValues;
        QVariantList values;
        values.reserve(qsizetype(end - at) * 4);
        for (size_t i = at; i < end; ++i) {
            const StockMovement &m = moves[i];
            if (i > at)
                text += QStringLiteral(", ") + rowValues;
            values << m.item << m.department << m.stockQuantity.toValue() << m.stockValue;
        }
        if (!scratch.exec(text, values))
            return fail(scratch.error());
        at = end;
    }
    if (!t.commit())
        return fail(t.error());
    m_listedUpTo = QVariant();
    return true;
}

bool ItemStatus::ListLines(qsizetype limit, QList<ItemStatusLine> &lines)
{
    lines.clear();
    sql::Query q(m_scratch);
    if (QString error;
        !execItemLines(m_scratch, q, QStringLiteral("lodrek_sums_sum(ITEMINITDATA.AMOUNT), lodrek_money_sum(ITEMINITDATA.SUM)"),
                       m_listedUpTo, limit, error))
        return fail(error);
    QList<ItemStatusLine> read;
    QVariant last;
    ItemStatusFigures totals = m_totals;
    MoneySum total = m_value;
    bool unread = false;
    const bool listed = q.forEachRow([&] {
        MoneySum quantity, value;
        unread = unread || !MoneySum::fromValue(q.value(2), quantity) || !MoneySum::fromValue(q.value(3), value);
        const ItemStatusLine line{q.value(0).toString(), q.value(1).toString(), quantity, value.value()};
        totals.quantity += line.quantity;
        total += value;
        read.append(line);
        last = q.value(0);
    });
    if (!listed)
        return fail(q.error());
    if (unread)
        return fail(unreadSumText());
    if (m_restFilled)
        m_atEnd = limit <= 0 || read.size() < limit;
    m_listedUpTo = last;
    totals.value = total.value();
    m_totals = std::move(totals);
    m_value = total;
    lines = std::move(read);
    return true;
}

void ItemStatus::AppendRows(const QList<ItemStatusLine> &lines, QString &body)
{
    for (const ItemStatusLine &l : lines)
        body += QStringLiteral(" %1:: %2:: %3::").arg(qtfEscape(l.item), qtfEscape(l.name), stockCells(l.quantity, l.value));
}

QString ItemStatus::BodyEnd(const ItemStatusFigures &totals)
{
    return QStringLiteral("t7 [* %1:: :: [> %2]:: :: [> %3]}}]]")
        .arg(form::text("Kokku"), quantityText(totals.quantity), AmountText(RoundTo(totals.value, 2), 2));
}

QString ItemStatus::BodyRows(const ItemStatusFigures &figures)
{
    QString rows;
    AppendRows(figures.lines, rows);
    return rows + BodyEnd(figures);
}

QString ItemStatus::Header(const ItemStatusInputs &in)
{
    const QString dateLine =
        in.date.isValid() ? form::text("Kuupäev") + QStringLiteral(": ") + DateDisplayText(in.date) + u'&' : QString();
    HeaderFilter item;
    if (!in.item.isEmpty())
        item = {form::text("Artikkel"), in.item, QString()};
    return ledgerPageHeader("Laoseis", dateLine, {codeFilter("Osakond", in.department, in.names.department), item}, QString());
}

namespace {

// The widest texts of the status's columns, stated before its lines are
// read: the figures up to the largest the books take, with the headings.
QString statusColumns()
{
    std::vector<WidestTexts> columns = stockItemColumns({}, {});
    StockCellTexts::largest().appendColumns(columns, MoneySum(), 0);
    return qtfWidest(columns, 1);
}

} // namespace

QString ItemStatus::BodyStart()
{
    const QString columns = statusColumns();
    return QStringLiteral("[1* {{2:4:1:1:1~t5b5") + columns
        + QStringLiteral(" %1:: %2:: %3:: %4:: %5}}]&")
              .arg(form::text("Artikkel"), form::text("Nimetus"), form::text("Kogus"), form::text("Laohind"), form::text("Summa"))
        + QStringLiteral("[1 {{2:4:1:1:1~") + columns;
}
