/*
 * Sums what came into stock and what went out for each item over a period, and prints the result
 * as rows of a QTF table. Begin copies the items to the scratch database and opens a range of item
 * codes. Each Next then does one step of the work, as m_stage tells: it reads a slice of
 * movements, stores groups of them as in and out rows, or lists finished lines. Ranges follow one
 * another in code order until one without an upper code has been listed. BodyStart, AppendRows and
 * BodyEnd give pieces of a single table and must be joined in that order.
 */
#include "ledgers/itemturnover.h"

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

#include <algorithm>

// ---- data -------------------------------------------------------------------------

ItemTurnover::ItemTurnover(const QSqlDatabase &company, const QSqlDatabase &scratch, qint64 sliceRows, qsizetype firstLines,
                           qsizetype restLines)
    : ScratchLedger(company, scratch, sliceRows), m_firstLines(firstLines), m_restLines(std::max<qsizetype>(restLines, 1))
{}

ItemTurnover::~ItemTurnover() = default;

QStringList ItemTurnover::createStatements()
{
    return {QStringLiteral("create table ITEMS (ITEMID TEXT, NAME TEXT, ITEMTYPE TEXT)"),
            QStringLiteral("create index ITEMS_ITEMID on ITEMS (ITEMID)"),
            // The quantities as exact sums (MoneySum::toValue): of no type,
            // which would turn one into a double.
            QStringLiteral("create table ITEMINITDATA (ITEMID TEXT, INAMOUNT, INSUM REAL, OUTAMOUNT, OUTSUM REAL)"),
            // The lines a call hands out come in code order from it.
            QStringLiteral("create index ITEMINITDATA_ITEMID on ITEMINITDATA (ITEMID)")};
}

QStringList ItemTurnover::tables() { return {QStringLiteral("ITEMINITDATA"), QStringLiteral("ITEMS")}; }

// Loops on atEnd and not on empty lines, since a Next that reads or stores gives none. Together
// with Begin it calls step three times. A false from step or poll ends it without setting an
// error.
bool ItemTurnover::Load(const ItemTurnoverInputs &in, const std::function<bool()> &step, const std::function<bool()> &poll)
{
    m_lines.clear();
    if (!Begin(in, step))
        return false;
    while (!atEnd()) {
        QList<ItemTurnoverLine> lines;
        if (!Next(lines, poll))
            return false;
        m_lines += lines;
    }
    return step() && step();
}

// The lines are only those Load gathered; m_totals keeps its own list empty, so a caller of Next
// must collect its lines itself.
bool ItemTurnover::Figures(ItemTurnoverFigures &figures)
{
    figures = m_totals;
    figures.lines = m_lines;
    return true;
}

bool ItemTurnover::Begin(const ItemTurnoverInputs &in, const std::function<bool()> &step)
{
    m_error.clear();
    m_in = in;
    m_types.clear();
    // Stays Done until StartRange has a reader ready, so after a Begin that fails earlier Next
    // gives no lines instead of using a null reader.
    m_stage = Stage::Done;
    m_reader.reset();
    m_after = QVariant();
    m_upTo = QVariant();
    m_rangeCodes = 0;
    m_listed = 0;
    m_listedUpTo = QVariant();
    m_totals = ItemTurnoverFigures();
    m_inValue = MoneySum();
    m_outValue = MoneySum();
    // Marked before the first read, so that the check in Next covers the items copied here too.
    if (!markBooks())
        return false;
    Transaction t(m_scratch);
    if (!t.isOpen())
        return fail(t.error());
    sql::Query company(m_company);
    sql::Query insert(m_scratch);

    // The items that may be listed, and each one's type for valuing what goes
    // out (the first row of a code decides).
    sql::Expr itemCond =
        (sql::Expr(col::ITEMTYPE) != QVariant(QStringLiteral("H"))) && (sql::length(col::ITEMTYPE) > QVariant(0));
    // Narrows the condition above and does not replace it: asking for type H still lists nothing.
    if (!in.itemType.isEmpty())
        itemCond = itemCond && (sql::Expr(col::ITEMTYPE) == QVariant(in.itemType));
    if (!company.exec(sql::Select({col::ITEMID, col::NAME, col::ITEMTYPE}).from(col::ITEMS).where(itemCond)))
        return fail(company.error());
    const bool items = company.forEachRow([&] {
        const QVariant item = company.value(0);
        const QString type = company.value(2).toString();
        if (!m_types.contains(item.toString()))
            m_types.insert(item.toString(), type);
        return insert.exec(QStringLiteral("insert into ITEMS (ITEMID, NAME, ITEMTYPE) values (?, ?, ?)"),
                           {item, company.value(1), company.value(2)});
    });
    // A failed insert also ends the loop over the company's rows, so its error is looked at first.
    if (!items)
        return fail(insert.error().isEmpty() ? company.error() : insert.error());
    if (!t.commit())
        return fail(t.error());
    // Ranges of codes only where the item index keeps them in the order the
    // lines are listed.
    bool byteCodes = false;
    if (QString error; !itemCodesStoredAsBytes(m_company, byteCodes, error))
        return fail(error);
    // The limit counts codes, not lines, as a code in the range may give no line. With 0 a single
    // range takes everything.
    if (!StartRange(in.item.isEmpty() && !byteCodes ? m_firstLines : 0))
        return false;
    return step();
}

// Opens the range above m_after up to m_upTo, so m_after must be set before the call. With codes
// 0, m_upTo stays null and the range runs to the end, which Next takes as the sign of the last
// one.
bool ItemTurnover::StartRange(qsizetype codes)
{
    m_upTo = QVariant();
    m_rangeCodes = codes;
    if (codes > 0) {
        if (QString error; !itemCodeOn(m_company, m_after, codes, m_upTo, error))
            return fail(error);
    }
    StockMovementFilter filter;
    filter.department = m_in.department;
    filter.item = m_in.item;
    if (m_in.from.isValid())
        filter.from = SqlDateText(m_in.from);
    if (m_in.to.isValid())
        filter.to = SqlDateText(m_in.to);
    filter.itemAbove = m_after;
    filter.itemUpTo = m_upTo;
    // A range up to a code holds a few items' rows, scattered over the
    // books: found through the item index, where a read of every row would
    // test all the others too. The rest is nearly every row.
    m_reader = std::make_unique<StockMovementReader>(m_company, filter, std::max<qint64>(m_sliceRows, 1),
                                                     m_upTo.isNull() ? StockRowOrder::Stored : StockRowOrder::ItemIndex);
    m_stage = Stage::Reading;
    return true;
}

// True with no lines does not mean the end. Poll is asked only after a slice that is not the
// range's last; the call that reads the last slice goes straight on to store the first groups.
bool ItemTurnover::Next(QList<ItemTurnoverLine> &lines, const std::function<bool()> &poll)
{
    lines.clear();
    switch (m_stage) {
    case Stage::Done:
        return true;
    case Stage::Reading:
        if (!m_reader->readSlice())
            return fail(m_reader->error());
        // Of one moment of the books with what was read before.
        if (!booksUnchanged())
            return false;
        if (!m_reader->atEnd())
            return !poll || poll();
        m_stage = Stage::Storing;
        return Store(kStoredGroups);
    case Stage::Storing:
        return Store(kStoredGroups);
    case Stage::Listing:
        break;
    }
    // A range's lines: all of those up to a code at once, the last range's
    // a bounded number a call.
    bool done = false;
    if (!ListLines(m_upTo.isNull() ? m_restLines : 0, lines, done))
        return false;
    if (!done)
        return true;
    if (m_upTo.isNull()) {
        m_stage = Stage::Done;
        return true;
    }
    // Too few lines yet for page 1: the next range twice the codes.
    m_after = m_upTo;
    // With m_firstLines 40 and 15 lines from the first 40 codes, the next range takes 80 codes;
    // once 40 lines are out, 0 asks for all that is left. m_rangeCodes is above 0 here, because
    // only a range with a code limit gets an upper code.
    return StartRange(m_listed < m_firstLines ? 2 * m_rangeCodes : 0);
}

bool ItemTurnover::Store(qsizetype limit)
{
    std::vector<StockMovement> moves;
    if (!m_reader->take(moves, limit))
        return fail(m_reader->error());
    Transaction t(m_scratch);
    if (!t.isOpen())
        return fail(t.error());
    sql::Query insert(m_scratch);
    // Rows of items not copied in Begin are kept here and dropped by the join of the lines.
    const QString insertLine =
        QStringLiteral("insert into ITEMINITDATA (ITEMID, INAMOUNT, INSUM, OUTAMOUNT, OUTSUM) values (?, ?, ?, ?, ?)");
    for (const StockMovement &m : moves) {
        const QVariant item = m.item;
        // Each movement fills one side and puts zeros on the other, so summing by item gives both.
        // Stock taken out is negative in the stock figures and is turned round: a G item with
        // quantity -3 and value -12 is stored as 3 and 12 out. Other types go out at the
        // document's own amount and price.
        QVariantList row;
        if (m.incoming())
            row = {item, m.stockQuantity.toValue(), m.stockValue, 0, 0.0};
        else if (m_types.value(m.item) == u"G")
            row = {item, 0, 0.0, (-m.stockQuantity).toValue(), -m.stockValue};
        else
            row = {item, 0, 0.0, m.amount.toValue(), m.priceValue};
        if (!insert.exec(insertLine, row))
            return fail(insert.error());
    }
    if (!t.commit())
        return fail(t.error());
    // An item's groups may be spread over several calls, so listing waits until the last is
    // stored; before that a line could show part of its sum.
    if (m_reader->taken()) {
        m_reader.reset();
        m_stage = Stage::Listing;
    }
    return true;
}

bool ItemTurnover::ListLines(qsizetype limit, QList<ItemTurnoverLine> &lines, bool &done)
{
    lines.clear();
    sql::Query q(m_scratch);
    if (QString error;
        !execItemLines(m_scratch, q,
                       QStringLiteral("lodrek_sums_sum(ITEMINITDATA.INAMOUNT), lodrek_money_sum(ITEMINITDATA.INSUM), "
                                      "lodrek_sums_sum(ITEMINITDATA.OUTAMOUNT), lodrek_money_sum(ITEMINITDATA.OUTSUM)"),
                       m_listedUpTo, limit, error))
        return fail(error);
    QList<ItemTurnoverLine> read;
    QVariant last;
    // Totals are added up in copies and kept only once every row has been read, so a failed call
    // leaves the members as they were.
    ItemTurnoverFigures totals = m_totals;
    MoneySum inTotal = m_inValue, outTotal = m_outValue;
    bool unread = false;
    const bool listed = q.forEachRow([&] {
        MoneySum inQuantity, in, outQuantity, out;
        unread = unread || !MoneySum::fromValue(q.value(2), inQuantity) || !MoneySum::fromValue(q.value(3), in)
            || !MoneySum::fromValue(q.value(4), outQuantity) || !MoneySum::fromValue(q.value(5), out);
        const ItemTurnoverLine line{
            q.value(0).toString(), q.value(1).toString(), inQuantity, in.value(), outQuantity, out.value()};
        totals.inQuantity += line.inQuantity;
        inTotal += in;
        totals.outQuantity += line.outQuantity;
        outTotal += out;
        read.append(line);
        last = q.value(0);
    });
    if (!listed)
        return fail(q.error());
    if (unread)
        return fail(unreadSumText());
    // A full portion may not be the last: with a limit of 50 and 100 lines left, two full calls
    // are followed by an empty third that sets done.
    done = limit <= 0 || read.size() < limit;
    // Rows of earlier ranges stay in the scratch table. Were this reset to null by a range without
    // lines, the next listing would start from the first item and count those lines twice.
    if (!last.isNull())
        m_listedUpTo = last;
    // Taken anew from the exact sums each time. Adding doubles call after call would gather error,
    // as 0.1 + 0.2 already gives slightly more than 0.3.
    totals.inValue = inTotal.value();
    totals.outValue = outTotal.value();
    m_totals = std::move(totals);
    m_inValue = inTotal;
    m_outValue = outTotal;
    m_listed += read.size();
    lines = std::move(read);
    return true;
}

void ItemTurnover::AppendRows(const QList<ItemTurnoverLine> &lines, QString &body)
{
    for (const ItemTurnoverLine &l : lines)
        body += QStringLiteral(" %1:: %2:: %3:: %4::")
                    .arg(qtfEscape(l.item), qtfEscape(l.name), stockCells(l.inQuantity, l.inValue),
                         stockCells(l.outQuantity, l.outValue));
}

// Fills the eight columns BodyStart lays out, with name and both price cells empty, and closes the
// table. Values are rounded only after adding: three items of 0.004 make 0.012 and print as 0.01.
QString ItemTurnover::BodyEnd(const ItemTurnoverFigures &totals)
{
    return QStringLiteral("t7 [* %1:: :: [> %2]:: :: [> %3]:: [> %4]:: :: [> %5]}}]]")
        .arg(form::text("Kokku"), quantityText(totals.inQuantity), AmountText(RoundTo(totals.inValue, 2), 2),
             quantityText(totals.outQuantity), AmountText(RoundTo(totals.outValue, 2), 2));
}

QString ItemTurnover::BodyRows(const ItemTurnoverFigures &figures)
{
    QString rows;
    AppendRows(figures.lines, rows);
    return rows + BodyEnd(figures);
}

QString ItemTurnover::Header(const QString &periodLine, const ItemTurnoverInputs &in)
{
    return ledgerPageHeader("Artiklite käibeandmik", periodLine, {codeFilter("Osakond", in.department, in.names.department)},
                            QString());
}

namespace {

// The widest texts of the turnover's columns, stated before its lines are
// read: the figures up to the largest the books take, with the headings.
QString turnoverColumns()
{
    std::vector<WidestTexts> columns = stockItemColumns({}, {});
    const StockCellTexts largest = StockCellTexts::largest();
    // Once for what comes in and once for what goes out: the same three figure columns twice.
    largest.appendColumns(columns, MoneySum(), 0);
    largest.appendColumns(columns, MoneySum(), 0);
    return qtfWidest(columns, 1);
}

} // namespace

// The captions and the body are separate tables, so both must keep the same column ratios and
// widths to line up. Sissetulek and Väljaminek each stand over three columns, and the cells they
// cover still need their own empty entries. The text ends inside the open body table.
QString ItemTurnover::BodyStart()
{
    const QString columns = turnoverColumns();
    return QStringLiteral("[1* {{2:4:1:1:1:1:1:1~t5b5;") + columns
        + QStringLiteral("|2 %1::|2 %2::-2 %3:: :: ::-2 %4:: :: ::")
              .arg(form::text("Artikkel"), form::text("Nimetus"), form::text("Sissetulek"), form::text("Väljaminek"))
        + QStringLiteral(" :: :: %1:: %2:: %3:: %4:: %5:: %6}}]&")
              .arg(form::text("Kogus"), form::text("Laohind"), form::text("Summa"), form::text("Kogus"), form::text("Laohind"),
                   form::text("Summa"))
        + QStringLiteral("[1 {{2:4:1:1:1:1:1:1~") + columns;
}
