#include "ledgers/generalledger.h"

#include "data/schema.h"
#include "data/sql.h"
#include "data/transaction.h"
#include "data/values.h"
#include "core/formtext.h"
#include "ledgers/ledgerheader.h"
#include "qtf/qtf.h"
#include "reports/openingbalance.h"
#include "ui/lookups.h"

#include <QHash>

namespace {

struct Side {
    QString name;
    QString dc;
};

// A balance line's two amount cells by the account's normal side: a balance
// on the normal side is positive; an account without one (not in the chart)
// shows debit minus credit under "Deebet".
std::pair<QString, QString> balanceCells(const QString &dc, double debitMinusCredit)
{
    if (dc == u"C")
        return {QStringLiteral(" "), AmountText(-debitMinusCredit)};
    return {AmountText(debitMinusCredit), QStringLiteral(" ")};
}

} // namespace

sql::Expr ledgerCodeCondition(const LedgerInputs &in)
{
    sql::Expr cond;
    if (!in.account.isEmpty())
        cond = cond && (sql::Expr(col::ACCOUNT) == QVariant(in.account));
    if (!in.department.isEmpty())
        cond = cond && (sql::Expr(col::DEPARTMENTID) == QVariant(in.department));
    if (!in.project.isEmpty())
        cond = cond && (sql::Expr(col::PROJECTID) == QVariant(in.project));
    return cond;
}

bool ScratchLedger::fail(const QString &error)
{
    m_error = error.isEmpty() ? QStringLiteral("SQL error") : error;
    return false;
}

bool ScratchLedger::copyRows(sql::Query &rows, const QString &insertText, int columns)
{
    sql::Query insert(m_scratch);
    while (rows.next()) {
        QVariantList row;
        row.reserve(columns);
        for (int i = 0; i < columns; ++i)
            row << rows.value(i);
        if (!insert.exec(insertText, row))
            return fail(insert.error());
    }
    if (!rows.error().isEmpty())
        return fail(rows.error());
    return true;
}

GeneralLedger::GeneralLedger(const QSqlDatabase &company, const QSqlDatabase &scratch) : ScratchLedger(company, scratch) {}

QStringList GeneralLedger::createStatements()
{
    return {QStringLiteral("create table INITSUM (ACCOUNT TEXT, DSUM REAL, CSUM REAL)"),
            QStringLiteral("create table LEDGER (ACCOUNT TEXT, DOCID INTEGER, ENTRYNO INTEGER, DOCNO TEXT, TRDATE TEXT, "
                           "DOCTYPE TEXT, DSUM REAL, CSUM REAL, CLIENTID TEXT, DEPARTMENTID TEXT, PROJECTID TEXT)"),
            QStringLiteral("create table ACCOUNTLIST (ACCOUNT TEXT)")};
}

QStringList GeneralLedger::tables()
{
    return {QStringLiteral("INITSUM"), QStringLiteral("ACCOUNTLIST"), QStringLiteral("LEDGER")};
}

bool GeneralLedger::Load(const LedgerInputs &in, const std::function<bool()> &step)
{
    m_error.clear();
    const sql::Expr filter = ledgerCodeCondition(in);
    sql::Expr period = filter;
    if (in.to.isValid())
        period = period && (sql::Expr(col::TRDATE) <= QVariant(SqlDateText(in.to)));

    Transaction t(m_scratch);
    if (!t.isOpen())
        return fail(t.error());
    sql::Query company(m_company);
    sql::Query insert(m_scratch);
    if (in.from.isValid()) {
        const QString start = SqlDateText(in.from);
        OpeningDocument doc;
        QString error;
        if (!FindOpeningDocument(m_company, in.from, doc, &error))
            return fail(error);
        sql::Expr before = filter && (sql::Expr(col::TRDATE) < QVariant(start));
        period = period && (sql::Expr(col::TRDATE) >= QVariant(start));
        if (doc.found) {
            before = before && (sql::Expr(col::TRDATE) > QVariant(doc.date));
            if (!company.exec(sql::Select({col::ACCOUNT, sql::sum(col::DSUM).as(col::DSUM), sql::sum(col::CSUM).as(col::CSUM)})
                                  .from(col::ACCOUNTINITDATA)
                                  .where(sql::Expr(col::DOCID) == QVariant(doc.id) && filter)
                                  .groupBy({col::ACCOUNT})))
                return fail(company.error());
            while (company.next())
                if (!insert.exec(QStringLiteral("insert into INITSUM (ACCOUNT, DSUM, CSUM) values (?, ?, ?)"),
                                 {company.value(0), company.value(1), company.value(2)}))
                    return fail(insert.error());
            if (!company.error().isEmpty())
                return fail(company.error());
        }
        if (!company.exec(sql::Select({col::ACCOUNT, sql::sum(col::DSUM).as(col::DSUM), sql::sum(col::CSUM).as(col::CSUM)})
                              .from(col::ENTRIES)
                              .where(before)
                              .groupBy({col::ACCOUNT})))
            return fail(company.error());
        while (company.next()) {
            if (company.value(1).isNull() && company.value(2).isNull())
                continue;
            if (!insert.exec(QStringLiteral("insert into INITSUM (ACCOUNT, DSUM, CSUM) values (?, ?, ?)"),
                             {company.value(0), company.value(1), company.value(2)}))
                return fail(insert.error());
        }
        if (!company.error().isEmpty())
            return fail(company.error());
    }
    if (!step())
        return false;

    if (!company.exec(sql::Select({col::ACCOUNT, col::DOCID, col::ENTRYNO, col::DOCNO, col::TRDATE, col::DOCTYPE,
                                   sql::sum(col::DSUM).as(col::DSUM), sql::sum(col::CSUM).as(col::CSUM), col::CLIENTID,
                                   col::DEPARTMENTID, col::PROJECTID})
                          .from(col::ENTRIES)
                          .where(period)
                          .groupBy({col::ACCOUNT, col::DOCID, col::ENTRYNO, col::CLIENTID, col::DEPARTMENTID, col::PROJECTID})))
        return fail(company.error());
    if (!step())
        return false;
    const QString insertLine =
        QStringLiteral("insert into LEDGER (ACCOUNT, DOCID, ENTRYNO, DOCNO, TRDATE, DOCTYPE, DSUM, CSUM, CLIENTID, DEPARTMENTID, "
                       "PROJECTID) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    while (company.next()) {
        if (company.value(6).isNull() && company.value(7).isNull())
            continue;
        QVariantList row;
        row.reserve(11);
        for (int i = 0; i < 11; ++i)
            row << company.value(i);
        if (!insert.exec(insertLine, row))
            return fail(insert.error());
    }
    if (!company.error().isEmpty())
        return fail(company.error());
    if (!insert.exec(
            QStringLiteral("insert into ACCOUNTLIST (ACCOUNT) select ACCOUNT from INITSUM union select ACCOUNT from LEDGER")))
        return fail(insert.error());
    if (!t.commit())
        return fail(t.error());
    return step();
}

bool GeneralLedger::Body(QString &rows, QList<LedgerAccountFigures> *figures)
{
    m_error.clear();
    // The chart gives each account its name and normal side, by exact code.
    QHash<QString, Side> chart;
    sql::Query q(m_company);
    if (!q.exec(sql::Select({col::ACCOUNT, col::NAME, col::DC}).from(col::ACCOUNTS)))
        return fail(q.error());
    while (q.next())
        chart.insert(q.value(0).toString(), Side{q.value(1).toString(), q.value(2).toString()});
    if (!q.error().isEmpty())
        return fail(q.error());

    struct Opening {
        double debit = 0, credit = 0;
    };
    QHash<QString, Opening> opening;
    sql::Query s(m_scratch);
    if (!s.exec(QStringLiteral("select ACCOUNT, sum(DSUM), sum(CSUM) from INITSUM group by ACCOUNT")))
        return fail(s.error());
    while (s.next())
        opening.insert(s.value(0).toString(), Opening{ValueToDouble(s.value(1)), ValueToDouble(s.value(2))});
    QStringList accounts;
    if (!s.exec(QStringLiteral("select distinct ACCOUNT from ACCOUNTLIST order by ACCOUNT")))
        return fail(s.error());
    while (s.next())
        accounts << s.value(0).toString();

    // One ordered pass over the postings: each account's lines follow one another.
    sql::Query lines(m_scratch);
    if (!lines.exec(QStringLiteral("select ACCOUNT, ENTRYNO, DOCNO, TRDATE, DOCTYPE, DSUM, CSUM, CLIENTID, DEPARTMENTID, "
                                   "PROJECTID from LEDGER order by ACCOUNT, ENTRYNO, TRDATE, DOCID")))
        return fail(lines.error());
    bool pending = lines.next();

    const QString konto = form::text("Konto");
    const QString algsaldo = form::text("algsaldo");
    const QString loppsaldo = form::text("lõppsaldo");
    const QString kaive = form::text("Käive kokku");
    for (const QString &account : std::as_const(accounts)) {
        const auto side = chart.constFind(account);
        const QString dc = side == chart.cend() ? QString() : side->dc;
        const QString name = side == chart.cend() || side->name.isEmpty() ? account : side->name;
        const Opening open = opening.value(account);
        const double openBalance = open.debit - open.credit; // debit minus credit
        bool content = RoundCents(openBalance) != 0;

        const auto [openD, openC] = balanceCells(dc, openBalance);
        QString block = QStringLiteral(" ::-2 %1 %2 %3 %4:: :: :: [> %5]:: [> %6]:: :: :: ::")
                            .arg(konto, qtfEscape(account), qtfEscape(name), algsaldo, openD, openC);
        double dt = 0, ct = 0;
        while (pending && lines.value(0).toString() == account) {
            const QVariant d = lines.value(5), c = lines.value(6);
            if (RoundValue(d, 2) != 0 || RoundValue(c, 2) != 0) {
                block += QStringLiteral(" %1:: %2:: %3:: %4:: [> %5]:: [> %6]:: %7:: %8:: %9::")
                             .arg(entryNoText(lines.value(1)), IsoToLocalDateText(lines.value(3).toString()),
                                  qtfEscape(lines.value(2).toString()), DocTypeName(lines.value(4).toString()), AmountText(d),
                                  AmountText(c), qtfEscape(clientNameText(lines.value(7))), qtfEscape(lines.value(8).toString()),
                                  qtfEscape(lines.value(9).toString()));
                dt += ValueToDouble(d);
                ct += ValueToDouble(c);
                content = true;
            }
            pending = lines.next();
        }
        if (!content)
            continue;
        block += QStringLiteral(" ::-2 %1:: :: :: [> %2]:: [> %3]:: :: :: ::")
                     .arg(kaive, dt == 0 ? QString() : AmountText(dt), ct == 0 ? QString() : AmountText(ct));
        const auto [closeD, closeC] = balanceCells(dc, openBalance + dt - ct);
        block += QStringLiteral(" ::-2 %1 %2 %3:: :: :: [> %4]:: [> %5]:: :: :: ::")
                     .arg(konto, qtfEscape(account), loppsaldo, closeD, closeC);
        rows += block;
        rows += QStringLiteral(" :: :: :: :: :: :: :: :: ::");
        if (figures)
            figures->append({account, openBalance, dt, ct, openBalance + dt - ct});
    }
    if (!lines.error().isEmpty())
        return fail(lines.error());
    return true;
}

QString GeneralLedger::Header(const QString &periodLine, const LedgerInputs &in)
{
    const QString heading =
        QStringLiteral("[1* {{2:2:2:3:2:2:3:3:3~t5;b5; %1:: %2:: %3:: %4:: [> %5]:: [> %6]:: %7:: %8:: %9}}]")
            .arg(form::text("Kanne"), form::text("Kuupäev"), form::text("Dok.nr"), form::text("Dok.tüüp"), form::text("Deebet"),
                 form::text("Kreedit"), form::text("Klient"), form::text("Osakond"), form::text("Projekt"));
    return ledgerPageHeader("Pearaamat", periodLine,
                            {codeFilter("Konto", in.account, accountLookup(), 2),
                             codeFilter("Osakond", in.department, departmentLookup(), 2),
                             codeFilter("Projekt", in.project, projectLookup(), 2)},
                            heading);
}

QString GeneralLedger::BodyStart() { return QStringLiteral("[1 {{2:2:2:3:2:2:3:3:3~;"); }

QString GeneralLedger::BodyEnd() { return QStringLiteral(" }} ]"); }
