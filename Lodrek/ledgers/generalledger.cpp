#include "ledgers/generalledger.h"

#include "data/schema.h"
#include "data/sql.h"
#include "data/transaction.h"
#include "data/values.h"
#include "forms/formbuilder.h"
#include "ledgers/ledgerheader.h"
#include "qtf/qtf.h"
#include "reports/openingbalance.h"
#include "ui/lookups.h"

#include <QHash>
#include <optional>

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
    const bool copied = rows.forEachRow([&] {
        QVariantList row;
        row.reserve(columns);
        for (int i = 0; i < columns; ++i)
            row << rows.value(i);
        return insert.exec(insertText, row);
    });
    if (!copied)
        return fail(insert.error().isEmpty() ? rows.error() : insert.error());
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
            if (!copyRows(company, QStringLiteral("insert into INITSUM (ACCOUNT, DSUM, CSUM) values (?, ?, ?)"), 3))
                return false;
        }
        if (!company.exec(sql::Select({col::ACCOUNT, sql::sum(col::DSUM).as(col::DSUM), sql::sum(col::CSUM).as(col::CSUM)})
                              .from(col::ENTRIES)
                              .where(before)
                              .groupBy({col::ACCOUNT})))
            return fail(company.error());
        const bool copied = company.forEachRow([&] {
            if (company.value(1).isNull() && company.value(2).isNull())
                return true;
            return insert.exec(QStringLiteral("insert into INITSUM (ACCOUNT, DSUM, CSUM) values (?, ?, ?)"),
                               {company.value(0), company.value(1), company.value(2)});
        });
        if (!copied)
            return fail(insert.error().isEmpty() ? company.error() : insert.error());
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
    const bool copied = company.forEachRow([&] {
        if (company.value(6).isNull() && company.value(7).isNull())
            return true;
        QVariantList row;
        row.reserve(11);
        for (int i = 0; i < 11; ++i)
            row << company.value(i);
        return insert.exec(insertLine, row);
    });
    if (!copied)
        return fail(insert.error().isEmpty() ? company.error() : insert.error());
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
    if (!q.forEachRow(sql::Select({col::ACCOUNT, col::NAME, col::DC}).from(col::ACCOUNTS), [&] {
            chart.insert(q.value(0).toString(), Side{q.value(1).toString(), q.value(2).toString()});
        }))
        return fail(q.error());

    struct Opening {
        double debit = 0, credit = 0;
    };
    QHash<QString, Opening> opening;
    sql::Query s(m_scratch);
    if (!s.exec(QStringLiteral("select ACCOUNT, sum(DSUM), sum(CSUM) from INITSUM group by ACCOUNT")) || !s.forEachRow([&] {
            opening.insert(s.value(0).toString(), Opening{ValueToDouble(s.value(1)), ValueToDouble(s.value(2))});
        }))
        return fail(s.error());
    QStringList accounts;
    if (!s.exec(QStringLiteral("select distinct ACCOUNT from ACCOUNTLIST order by ACCOUNT"))
        || !s.forEachRow([&] { accounts << s.value(0).toString(); }))
        return fail(s.error());

    // One ordered pass over the postings: each account's lines follow one
    // another, and the accounts come in the same order, those without lines
    // (an opening balance alone) between them.
    const QString konto = form::text("Konto");
    const QString algsaldo = form::text("algsaldo");
    const QString loppsaldo = form::text("lõppsaldo");
    const QString kaive = form::text("Käive kokku");
    struct Block {
        QString account, dc, text;
        double openBalance = 0, dt = 0, ct = 0;
        bool content = false;
    };
    std::optional<Block> open; // the account whose lines come now
    qsizetype nextAccount = 0;
    const auto begin = [&](const QString &account) {
        const auto side = chart.constFind(account);
        const QString dc = side == chart.cend() ? QString() : side->dc;
        const QString name = side == chart.cend() || side->name.isEmpty() ? account : side->name;
        const Opening o = opening.value(account);
        const double openBalance = o.debit - o.credit; // debit minus credit
        const auto [openD, openC] = balanceCells(dc, openBalance);
        open = Block{account,
                     dc,
                     QStringLiteral(" ::-2 %1 %2 %3 %4:: :: :: [> %5]:: [> %6]:: :: :: ::")
                         .arg(konto, qtfEscape(account), qtfEscape(name), algsaldo, openD, openC),
                     openBalance,
                     0,
                     0,
                     RoundCents(openBalance) != 0};
    };
    const auto end = [&] {
        Block &b = *open;
        if (b.content) {
            b.text += QStringLiteral(" ::-2 %1:: :: :: [> %2]:: [> %3]:: :: :: ::")
                          .arg(kaive, b.dt == 0 ? QString() : AmountText(b.dt), b.ct == 0 ? QString() : AmountText(b.ct));
            const auto [closeD, closeC] = balanceCells(b.dc, b.openBalance + b.dt - b.ct);
            b.text += QStringLiteral(" ::-2 %1 %2 %3:: :: :: [> %4]:: [> %5]:: :: :: ::")
                          .arg(konto, qtfEscape(b.account), loppsaldo, closeD, closeC);
            rows += b.text;
            rows += QStringLiteral(" :: :: :: :: :: :: :: :: ::");
            if (figures)
                figures->append({b.account, b.openBalance, b.dt, b.ct, b.openBalance + b.dt - b.ct});
        }
        open.reset();
    };
    sql::Query lines(m_scratch);
    if (!lines.exec(QStringLiteral("select ACCOUNT, ENTRYNO, DOCNO, TRDATE, DOCTYPE, DSUM, CSUM, CLIENTID, DEPARTMENTID, "
                                   "PROJECTID from LEDGER order by ACCOUNT, ENTRYNO, TRDATE, DOCID")))
        return fail(lines.error());
    bool unlisted = false; // a line of no listed account: it and all after it are left out
    const bool read = lines.forEachRow([&] {
        const QString account = lines.value(0).toString();
        while (!unlisted && !(open && open->account == account)) {
            if (open)
                end();
            if (nextAccount < accounts.size())
                begin(accounts[nextAccount++]);
            else
                unlisted = true;
        }
        if (unlisted)
            return;
        const QVariant d = lines.value(5), c = lines.value(6);
        if (RoundValue(d, 2) != 0 || RoundValue(c, 2) != 0) {
            open->text += QStringLiteral(" %1:: %2:: %3:: %4:: [> %5]:: [> %6]:: %7:: %8:: %9::")
                              .arg(entryNoText(lines.value(1)), IsoToLocalDateText(lines.value(3).toString()),
                                   qtfEscape(lines.value(2).toString()), DocTypeName(lines.value(4).toString()), AmountText(d),
                                   AmountText(c), qtfEscape(clientNameText(lines.value(7))), qtfEscape(lines.value(8).toString()),
                                   qtfEscape(lines.value(9).toString()));
            open->dt += ValueToDouble(d);
            open->ct += ValueToDouble(c);
            open->content = true;
        }
    });
    if (!read)
        return fail(lines.error());
    if (open)
        end();
    while (nextAccount < accounts.size()) {
        begin(accounts[nextAccount++]);
        end();
    }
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
