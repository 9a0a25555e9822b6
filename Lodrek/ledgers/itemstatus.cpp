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

// ---- data -------------------------------------------------------------------------

ItemStatus::ItemStatus(const QSqlDatabase &company, const QSqlDatabase &scratch, qint64 sliceRows)
    : ScratchLedger(company, scratch, sliceRows)
{}

QStringList ItemStatus::createStatements()
{
    return {QStringLiteral("create table ITEMS (ITEMID TEXT, NAME TEXT)"),
            // The quantities as the opening holds them or as exact sums
            // (MoneySum::toValue): of no type, which would turn one into a
            // double.
            QStringLiteral("create table ITEMINITDATA (ITEMID TEXT, DEPARTMENTID, AMOUNT, SUM REAL)")};
}

QStringList ItemStatus::tables() { return {QStringLiteral("ITEMINITDATA"), QStringLiteral("ITEMS")}; }

bool ItemStatus::Load(const ItemStatusInputs &in, const std::function<bool()> &step, const std::function<bool()> &poll)
{
    m_error.clear();
    if (!markBooks())
        return false;
    const QString date = in.date.isValid() ? SqlDateText(in.date) : QString();
    sql::Query company(m_company);

    // The opening balance to start from: the one in force before the date, or
    // without a date the latest of all.
    OpeningDocument openingDoc;
    QString error;
    if (!FindOpeningDocument(m_company, col::ITEMINITLIST, date, openingDoc, &error))
        return fail(error);
    const bool opening = openingDoc.found;
    const QVariant openingId = openingDoc.id;
    const QString openingDate = openingDoc.date;

    Transaction t(m_scratch);
    if (!t.isOpen())
        return fail(t.error());
    if (!company.exec(
            sql::Select({col::ITEMID, col::NAME}).from(col::ITEMS).where(col::ITEMTYPE == QVariant(QStringLiteral("G")))))
        return fail(company.error());
    if (!copyRows(company, QStringLiteral("insert into ITEMS (ITEMID, NAME) values (?, ?)"), 2))
        return false;
    if (!step())
        return false;

    const QString insertLine = QStringLiteral("insert into ITEMINITDATA (ITEMID, DEPARTMENTID, AMOUNT, SUM) values (?, ?, ?, ?)");
    if (opening) {
        sql::Expr cond = sql::Expr(col::DOCID) == openingId;
        if (!in.department.isEmpty())
            cond = cond && sql::Expr(col::DEPARTMENTID) == QVariant(in.department);
        if (!in.item.isEmpty())
            cond = cond && sql::Expr(col::ITEMID) == QVariant(in.item);
        // The stored quantity as every reader of amounts takes it: the
        // figures' aggregate would read bytes as a sum of its own.
        if (!company.exec(sql::Select({col::ITEMID, col::DEPARTMENTID, sql::storedAmount(col::AMOUNT), col::SUM})
                              .from(col::ITEMINITDATA)
                              .where(cond)))
            return fail(company.error());
    }
    if (!step())
        return false;
    if (opening && !copyRows(company, insertLine, 4))
        return false;
    if (!step())
        return false;

    StockMovementFilter filter;
    filter.department = in.department;
    filter.item = in.item;
    filter.after = openingDate;
    filter.to = date;
    std::vector<StockMovement> moves;
    if (!readStockMovements(m_company, filter, m_sliceRows, poll, moves, error))
        return error.isEmpty() ? false : fail(error);
    // The movements came in slices: of one moment of the books with what was read before them.
    if (!booksUnchanged())
        return false;
    if (!step())
        return false;
    sql::Query insert(m_scratch);
    for (const StockMovement &m : moves)
        if (!insert.exec(insertLine, {m.item, m.department, m.stockQuantity.toValue(), m.stockValue}))
            return fail(insert.error());
    if (!t.commit())
        return fail(t.error());
    return step();
}

bool ItemStatus::Figures(ItemStatusFigures &figures)
{
    m_error.clear();
    figures = ItemStatusFigures();
    // The quantities and values summed exactly, each line's and the total of
    // them, rounded only as printed.
    if (QString error; !sql::registerCentFunctions(m_scratch, &error))
        return fail(error);
    sql::Query q(m_scratch);
    if (!q.exec(QStringLiteral("select ITEMINITDATA.ITEMID, ITEMS.NAME, lodrek_sums_sum(ITEMINITDATA.AMOUNT), "
                               "lodrek_money_sum(ITEMINITDATA.SUM) "
                               "from ITEMINITDATA inner join ITEMS on ITEMINITDATA.ITEMID = ITEMS.ITEMID "
                               "group by ITEMINITDATA.ITEMID order by ITEMINITDATA.ITEMID")))
        return fail(q.error());
    ItemStatusFigures read;
    MoneySum total;
    bool unread = false;
    const bool lines = q.forEachRow([&] {
        MoneySum quantity, value;
        unread = unread || !MoneySum::fromValue(q.value(2), quantity) || !MoneySum::fromValue(q.value(3), value);
        const ItemStatusLine line{q.value(0).toString(), q.value(1).toString(), quantity, value.value()};
        read.quantity += line.quantity;
        total += value;
        read.lines.append(line);
    });
    if (!lines)
        return fail(q.error());
    if (unread)
        return fail(unreadSumText());
    read.value = total.value();
    figures = std::move(read);
    return true;
}

QString ItemStatus::BodyRows(const ItemStatusFigures &figures)
{
    QString rows;
    for (const ItemStatusLine &l : figures.lines)
        rows += QStringLiteral(" %1:: %2:: %3::").arg(qtfEscape(l.item), qtfEscape(l.name), stockCells(l.quantity, l.value));
    rows += QStringLiteral("t7 [* %1:: :: [> %2]:: :: [> %3]}}]]")
                .arg(form::text("Kokku"), quantityText(figures.quantity), AmountText(RoundTo(figures.value, 2), 2));
    return rows;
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

// The widest texts of the status's columns: the items' codes and names, each
// figure of the lines, the totals and the headings.
QString statusColumns(const ItemStatusFigures &figures)
{
    QStringList items, names;
    StockCellTexts cells;
    for (const ItemStatusLine &l : figures.lines) {
        items << l.item;
        names << l.name;
        cells.add(l.quantity, l.value);
    }
    std::vector<WidestTexts> columns = stockItemColumns(items, names);
    cells.appendColumns(columns, figures.quantity, figures.value);
    return qtfWidest(columns, 1);
}

} // namespace

QString ItemStatus::BodyStart(const ItemStatusFigures &figures)
{
    const QString columns = statusColumns(figures);
    return QStringLiteral("[1* {{2:4:1:1:1~t5b5") + columns
        + QStringLiteral(" %1:: %2:: %3:: %4:: %5}}]&")
              .arg(form::text("Artikkel"), form::text("Nimetus"), form::text("Kogus"), form::text("Laohind"), form::text("Summa"))
        + QStringLiteral("[1 {{2:4:1:1:1~") + columns;
}
