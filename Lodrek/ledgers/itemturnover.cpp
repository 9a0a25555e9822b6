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

#include <QHash>

// ---- data -------------------------------------------------------------------------

ItemTurnover::ItemTurnover(const QSqlDatabase &company, const QSqlDatabase &scratch, qint64 sliceRows)
    : ScratchLedger(company, scratch, sliceRows)
{}

QStringList ItemTurnover::createStatements()
{
    return {QStringLiteral("create table ITEMS (ITEMID TEXT, NAME TEXT, ITEMTYPE TEXT)"),
            QStringLiteral("create index ITEMS_ITEMID on ITEMS (ITEMID)"),
            // The quantities as exact sums (MoneySum::toValue): of no type,
            // which would turn one into a double.
            QStringLiteral("create table ITEMINITDATA (ITEMID TEXT, INAMOUNT, INSUM REAL, OUTAMOUNT, OUTSUM REAL)")};
}

QStringList ItemTurnover::tables() { return {QStringLiteral("ITEMINITDATA"), QStringLiteral("ITEMS")}; }

bool ItemTurnover::Load(const ItemTurnoverInputs &in, const std::function<bool()> &step, const std::function<bool()> &poll)
{
    m_error.clear();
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
    if (!in.itemType.isEmpty())
        itemCond = itemCond && (sql::Expr(col::ITEMTYPE) == QVariant(in.itemType));
    if (!company.exec(sql::Select({col::ITEMID, col::NAME, col::ITEMTYPE}).from(col::ITEMS).where(itemCond)))
        return fail(company.error());
    QHash<QString, QString> types;
    const bool items = company.forEachRow([&] {
        const QVariant item = company.value(0);
        const QString type = company.value(2).toString();
        if (!types.contains(item.toString()))
            types.insert(item.toString(), type);
        return insert.exec(QStringLiteral("insert into ITEMS (ITEMID, NAME, ITEMTYPE) values (?, ?, ?)"),
                           {item, company.value(1), company.value(2)});
    });
    if (!items)
        return fail(insert.error().isEmpty() ? company.error() : insert.error());
    if (!step())
        return false;

    StockMovementFilter filter;
    filter.department = in.department;
    filter.item = in.item;
    if (in.from.isValid())
        filter.from = SqlDateText(in.from);
    if (in.to.isValid())
        filter.to = SqlDateText(in.to);
    std::vector<StockMovement> moves;
    QString error;
    if (!readStockMovements(m_company, filter, m_sliceRows, poll, moves, error))
        return error.isEmpty() ? false : fail(error);
    // The movements came in slices: of one moment of the books with what was read before them.
    if (!booksUnchanged())
        return false;
    if (!step())
        return false;
    // Rows of items not copied above are kept here and dropped by the join of the body.
    const QString insertLine =
        QStringLiteral("insert into ITEMINITDATA (ITEMID, INAMOUNT, INSUM, OUTAMOUNT, OUTSUM) values (?, ?, ?, ?, ?)");
    for (const StockMovement &m : moves) {
        const QVariant item = m.item;
        QVariantList row;
        if (m.incoming())
            row = {item, m.stockQuantity.toValue(), m.stockValue, 0, 0.0};
        else if (types.value(item.toString()) == u"G")
            row = {item, 0, 0.0, (-m.stockQuantity).toValue(), -m.stockValue};
        else
            row = {item, 0, 0.0, m.amount.toValue(), m.priceValue};
        if (!insert.exec(insertLine, row))
            return fail(insert.error());
    }
    if (!t.commit())
        return fail(t.error());
    return step();
}

bool ItemTurnover::Figures(ItemTurnoverFigures &figures)
{
    m_error.clear();
    figures = ItemTurnoverFigures();
    // The quantities and values summed exactly, each line's and the totals of
    // them, rounded only as printed.
    if (QString error; !sql::registerCentFunctions(m_scratch, &error))
        return fail(error);
    sql::Query q(m_scratch);
    if (!q.exec(QStringLiteral("select ITEMINITDATA.ITEMID, ITEMS.NAME, lodrek_sums_sum(ITEMINITDATA.INAMOUNT), "
                               "lodrek_money_sum(ITEMINITDATA.INSUM), lodrek_sums_sum(ITEMINITDATA.OUTAMOUNT), "
                               "lodrek_money_sum(ITEMINITDATA.OUTSUM) "
                               "from ITEMINITDATA inner join ITEMS on ITEMINITDATA.ITEMID = ITEMS.ITEMID "
                               "group by ITEMINITDATA.ITEMID order by ITEMINITDATA.ITEMID")))
        return fail(q.error());
    ItemTurnoverFigures read;
    MoneySum inTotal, outTotal;
    bool unread = false;
    const bool lines = q.forEachRow([&] {
        MoneySum inQuantity, in, outQuantity, out;
        unread = unread || !MoneySum::fromValue(q.value(2), inQuantity) || !MoneySum::fromValue(q.value(3), in)
            || !MoneySum::fromValue(q.value(4), outQuantity) || !MoneySum::fromValue(q.value(5), out);
        const ItemTurnoverLine line{
            q.value(0).toString(), q.value(1).toString(), inQuantity, in.value(), outQuantity, out.value()};
        read.inQuantity += line.inQuantity;
        inTotal += in;
        read.outQuantity += line.outQuantity;
        outTotal += out;
        read.lines.append(line);
    });
    if (!lines)
        return fail(q.error());
    if (unread)
        return fail(unreadSumText());
    read.inValue = inTotal.value();
    read.outValue = outTotal.value();
    figures = std::move(read);
    return true;
}

QString ItemTurnover::BodyRows(const ItemTurnoverFigures &figures)
{
    QString rows;
    for (const ItemTurnoverLine &l : figures.lines)
        rows += QStringLiteral(" %1:: %2:: %3:: %4::")
                    .arg(qtfEscape(l.item), qtfEscape(l.name), stockCells(l.inQuantity, l.inValue),
                         stockCells(l.outQuantity, l.outValue));
    rows += QStringLiteral("t7 [* %1:: :: [> %2]:: :: [> %3]:: [> %4]:: :: [> %5]}}]]")
                .arg(form::text("Kokku"), quantityText(figures.inQuantity), AmountText(RoundTo(figures.inValue, 2), 2),
                     quantityText(figures.outQuantity), AmountText(RoundTo(figures.outValue, 2), 2));
    return rows;
}

QString ItemTurnover::Header(const QString &periodLine, const ItemTurnoverInputs &in)
{
    return ledgerPageHeader("Artiklite käibeandmik", periodLine, {codeFilter("Osakond", in.department, in.names.department)},
                            QString());
}

namespace {

// The widest texts of the turnover's columns: the items' codes and names,
// each figure of the lines, the totals and the headings.
QString turnoverColumns(const ItemTurnoverFigures &figures)
{
    QStringList items, names;
    StockCellTexts in, out;
    for (const ItemTurnoverLine &l : figures.lines) {
        items << l.item;
        names << l.name;
        in.add(l.inQuantity, l.inValue);
        out.add(l.outQuantity, l.outValue);
    }
    std::vector<WidestTexts> columns = stockItemColumns(items, names);
    in.appendColumns(columns, figures.inQuantity, figures.inValue);
    out.appendColumns(columns, figures.outQuantity, figures.outValue);
    return qtfWidest(columns, 1);
}

} // namespace

QString ItemTurnover::BodyStart(const ItemTurnoverFigures &figures)
{
    const QString columns = turnoverColumns(figures);
    return QStringLiteral("[1* {{2:4:1:1:1:1:1:1~t5b5;") + columns
        + QStringLiteral("|2 %1::|2 %2::-2 %3:: :: ::-2 %4:: :: ::")
              .arg(form::text("Artikkel"), form::text("Nimetus"), form::text("Sissetulek"), form::text("Väljaminek"))
        + QStringLiteral(" :: :: %1:: %2:: %3:: %4:: %5:: %6}}]&")
              .arg(form::text("Kogus"), form::text("Laohind"), form::text("Summa"), form::text("Kogus"), form::text("Laohind"),
                   form::text("Summa"))
        + QStringLiteral("[1 {{2:4:1:1:1:1:1:1~") + columns;
}
