#include "ledgers/itemstatus.h"

#include "data/globals.h"
#include "data/schema.h"
#include "data/sql.h"
#include "data/transaction.h"
#include "data/values.h"
#include "forms/formbuilder.h"
#include "ledgers/ledgerheader.h"
#include "ledgers/stockmovements.h"
#include "qtf/qtf.h"
#include "ui/combo.h"
#include "ui/lookups.h"
#include "ui/messages.h"
#include "ui/report.h"
#include "ui/reportdlg.h"

// ---- data -------------------------------------------------------------------------

ItemStatus::ItemStatus(const QSqlDatabase &company, const QSqlDatabase &scratch) : ScratchLedger(company, scratch) {}

QStringList ItemStatus::createStatements()
{
    return {QStringLiteral("create table ITEMS (ITEMID TEXT, NAME TEXT)"),
            QStringLiteral("create table ITEMINITDATA (ITEMID TEXT, DEPARTMENTID, AMOUNT REAL, SUM REAL)")};
}

QStringList ItemStatus::tables() { return {QStringLiteral("ITEMINITDATA"), QStringLiteral("ITEMS")}; }

bool ItemStatus::Load(const ItemStatusInputs &in, const std::function<bool()> &step)
{
    m_error.clear();
    const QString date = in.date.isValid() ? SqlDateText(in.date) : QString();
    sql::Query company(m_company);

    // The opening balance to start from: the latest dated before the date, or
    // without a date the latest of all; the lowest id among several on that day.
    sql::Expr openingCond = sql::notNull(col::DOCDATE);
    if (!date.isEmpty())
        openingCond = sql::Expr(col::DOCDATE) < QVariant(date);
    if (!company.exec(sql::Select({col::ID, col::DOCDATE})
                          .from(col::ITEMINITLIST)
                          .where(openingCond)
                          .orderBy({sql::desc(col::DOCDATE), col::ID})
                          .limit(1)))
        return fail(company.error());
    const bool opening = company.next();
    if (!company.error().isEmpty())
        return fail(company.error());
    const QVariant openingId = opening ? company.value(0) : QVariant();
    const QString openingDate = opening ? company.value(1).toString() : QString();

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
            cond = cond && (sql::Expr(col::DEPARTMENTID) == QVariant(in.department));
        if (!in.item.isEmpty())
            cond = cond && (sql::Expr(col::ITEMID) == QVariant(in.item));
        if (!company.exec(
                sql::Select({col::ITEMID, col::DEPARTMENTID, col::AMOUNT, col::SUM}).from(col::ITEMINITDATA).where(cond)))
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
    if (!company.exec(stockMovementSelect(filter)))
        return fail(company.error());
    if (!step())
        return false;
    sql::Query insert(m_scratch);
    while (company.next()) {
        const StockMovement m = stockMovementAt(company);
        const double amount = m.incoming() ? m.amount : -m.amount;
        const double value = m.incoming() ? m.priceValue : -m.costValue;
        if (!insert.exec(insertLine, {m.item, m.department, amount, value}))
            return fail(insert.error());
    }
    if (!company.error().isEmpty())
        return fail(company.error());
    if (!t.commit())
        return fail(t.error());
    return step();
}

bool ItemStatus::Body(QString &rows)
{
    m_error.clear();
    sql::Query q(m_scratch);
    if (!q.exec(QStringLiteral("select ITEMINITDATA.ITEMID, ITEMS.NAME, sum(ITEMINITDATA.AMOUNT), sum(ITEMINITDATA.SUM) "
                               "from ITEMINITDATA inner join ITEMS on ITEMINITDATA.ITEMID = ITEMS.ITEMID "
                               "group by ITEMINITDATA.ITEMID order by ITEMINITDATA.ITEMID")))
        return fail(q.error());
    // The totals add the unrounded sums.
    double quantity = 0, value = 0;
    while (q.next()) {
        const double amount = ValueToDouble(q.value(2));
        const double sum = ValueToDouble(q.value(3));
        rows += QStringLiteral(" %1:: %2:: %3::")
                    .arg(qtfEscape(q.value(0).toString()), qtfEscape(q.value(1).toString()), stockCells(amount, sum));
        quantity += amount;
        value += sum;
    }
    if (!q.error().isEmpty())
        return fail(q.error());
    rows += QStringLiteral("t7 [* %1:: :: [> %2]:: :: [> %3]}}]]")
                .arg(form::text("Kokku"), AmountText(RoundTo(quantity, 4), 4), AmountText(RoundTo(value, 2), 2));
    return true;
}

QString ItemStatus::Header(const ItemStatusInputs &in)
{
    const QString dateLine =
        in.date.isValid() ? form::text("Kuupäev") + QStringLiteral(": ") + DateDisplayText(in.date) + u'&' : QString();
    HeaderFilter item;
    if (!in.item.isEmpty())
        item = {form::text("Artikkel"), in.item, QString()};
    return ledgerPageHeader("Laoseis", dateLine, {codeFilter("Osakond", in.department, departmentLookup(), 2), item}, QString());
}

QString ItemStatus::BodyStart()
{
    return QStringLiteral("[1* {{2:4:1:1:1~t5b5 %1:: %2:: %3:: %4:: %5}}]&")
               .arg(form::text("Artikkel"), form::text("Nimetus"), form::text("Kogus"), form::text("Laohind"),
                    form::text("Summa"))
        + QStringLiteral("[1 {{2:4:1:1:1~");
}

// ---- panel ------------------------------------------------------------------------

ItemStatusReport::ItemStatusReport() : ReportPanel(22, QStringLiteral("topic://Lodrek/app/Laoseis$et-ee"))
{
    departmentEdit.SetList(departmentLookup());
    itemEdit.SetList(itemLookup());
    m_frame.setScratch(ItemStatus::createStatements(), ItemStatus::tables());
    m_frame.settings().addDate(dateToEdit).addCode(departmentEdit).addCode(itemEdit);
    for (xCombo *code : {&departmentEdit, &itemEdit}) {
        m_frame.addLocked(*code);
        m_frame.addChecked(*code);
        m_frame.addCleared(*code);
    }
    m_frame.addLocked(selectBtn);
    m_frame.setProgressTotal(8);
    m_frame.WhenBuild = [this](ReportRun &run) { return Build(run); };
    m_frame.Start();
}

ItemStatusReport::~ItemStatusReport() = default;

ItemStatusInputs ItemStatusReport::inputs() const { return {m_frame.dateTo(), fieldCode(departmentEdit), fieldCode(itemEdit)}; }

bool ItemStatusReport::Build(ReportRun &run)
{
    const ItemStatusInputs in = inputs();
    ItemStatus status(companyDb(), run.scratch()->db());
    if (!status.Load(in, [&run] { return run.step(); })) {
        if (!status.error().isEmpty())
            ShowDbError(status.error());
        return false;
    }
    QString rows;
    if (!status.Body(rows)) {
        ShowDbError(status.error());
        return false;
    }
    if (!run.step())
        return false;
    Report &report = run.dlg().report;
    report.AddHeader(ItemStatus::Header(in));
    report.AddText(ItemStatus::BodyStart());
    if (!run.step())
        return false;
    report.AddText(rows);
    return run.step();
}
