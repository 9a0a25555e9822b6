#include "ledgers/clientledger.h"

#include "data/schema.h"
#include "data/sql.h"
#include "data/transaction.h"
#include "data/values.h"
#include "core/formtext.h"
#include "ledgers/ledgerheader.h"
#include "qtf/qtf.h"

namespace {

// The payment documents whose rows settle the mode's invoices.
QVariantList paymentTypes(const QString &mode)
{
    if (mode == u"B")
        return {QStringLiteral("G"), QStringLiteral("E")};
    return {QStringLiteral("H"), QStringLiteral("F")};
}

bool listed(ClientLedgerVariant variant, const QString &dueText, const QString &lineDue, double total, double paid)
{
    const bool open = RoundCents(total - paid) != 0;
    switch (variant) {
    case ClientLedgerVariant::Unpaid:
        return open;
    case ClientLedgerVariant::All:
        return true;
    case ClientLedgerVariant::Due:
        return open && lineDue <= dueText;
    }
    return false;
}

QString money(double x) { return AmountText(RoundCents(x)); }

} // namespace

ClientLedger::ClientLedger(const QSqlDatabase &company, const QSqlDatabase &scratch) : ScratchLedger(company, scratch) {}

QStringList ClientLedger::createStatements()
{
    return {QStringLiteral("create table CLEDGER (ID INTEGER, CLIENTID TEXT, ACCOUNT TEXT, DOCDATE TEXT, DUEDATE TEXT, "
                           "DOCNO TEXT, TOTALSUM REAL, PAYSUM REAL)")};
}

QStringList ClientLedger::tables() { return {QStringLiteral("CLEDGER")}; }

bool ClientLedger::Load(const ClientLedgerInputs &in, const std::function<bool()> &step)
{
    m_error.clear();
    const sql::Expr headTrDate(col::DOCHEADER, col::TRDATE);
    const sql::Expr headClient(col::DOCHEADER, col::CLIENTID);
    const sql::Expr rowAccount(col::DOCROW, col::ACCOUNT);
    const sql::Expr settled(col::DOCROW, col::IDOCID);

    sql::Expr invoices, payments;
    if (in.from.isValid()) {
        const QString start = SqlDateText(in.from);
        invoices = invoices && (sql::Expr(col::TRDATE) >= QVariant(start));
        payments = payments && (headTrDate >= QVariant(start));
    }
    if (in.to.isValid()) {
        const QString end = SqlDateText(in.to);
        invoices = invoices && (sql::Expr(col::TRDATE) <= QVariant(end));
        payments = payments && (headTrDate <= QVariant(end));
    }
    if (!in.client.isEmpty()) {
        invoices = invoices && (sql::Expr(col::CLIENTID) == QVariant(in.client));
        payments = payments && (headClient == QVariant(in.client));
    }
    if (!in.account.isEmpty()) {
        invoices = invoices && (sql::Expr(col::ACCOUNT) == QVariant(in.account));
        payments = payments && (rowAccount == QVariant(in.account));
    }
    invoices = invoices && (sql::Expr(col::DOCTYPE) == QVariant(in.mode == u"B" ? QStringLiteral("B") : QStringLiteral("A")));
    payments = payments && sql::in(sql::Expr(col::DOCHEADER, col::DOCTYPE), paymentTypes(in.mode)) && sql::notNull(settled);

    Transaction t(m_scratch);
    if (!t.isOpen())
        return fail(t.error());
    sql::Query scratch(m_scratch);
    if (!scratch.exec(QStringLiteral("delete from CLEDGER")))
        return fail(scratch.error());

    sql::Query company(m_company);
    if (!company.exec(sql::Select({col::ID, col::CLIENTID, col::ACCOUNT, col::DOCDATE, col::DUEDATE, col::DOCNO, col::TOTALSUM})
                          .from(col::DOCHEADER)
                          .where(invoices)))
        return fail(company.error());
    if (!step())
        return false;
    if (!copyRows(company,
                  QStringLiteral("insert into CLEDGER (ID, CLIENTID, ACCOUNT, DOCDATE, DUEDATE, DOCNO, TOTALSUM) "
                                 "values (?, ?, ?, ?, ?, ?, ?)"),
                  7))
        return false;
    if (!step())
        return false;

    // One row per settled invoice. With max() as the only min/max aggregate,
    // SQLite takes the client, account and number from the row of the latest
    // payment, so the line shows the payer and account of that payment.
    if (!company.exec(
            sql::Select({settled.as(col::ID), headClient, rowAccount, sql::max(sql::Expr(col::DOCHEADER, col::DOCDATE)),
                         sql::Expr(col::DOCROW, col::IDOCNO).as(col::DOCNO), sql::sum(sql::Expr(col::DOCROW, col::SUM))})
                .from(col::DOCROW)
                .innerJoin(col::DOCHEADER, sql::Expr(col::DOCROW, col::DOCID) == sql::Expr(col::DOCHEADER, col::ID))
                .where(payments)
                .groupBy({settled})))
        return fail(company.error());
    if (!step())
        return false;
    if (!copyRows(company,
                  QStringLiteral("insert into CLEDGER (ID, CLIENTID, ACCOUNT, DOCDATE, DOCNO, PAYSUM) values (?, ?, ?, ?, ?, ?)"),
                  6))
        return false;
    if (!t.commit())
        return fail(t.error());
    return step();
}

bool ClientLedger::Figures(ClientLedgerVariant variant, const QString &dueText, ClientLedgerFigures &figures)
{
    m_error.clear();
    figures = {};
    // One ordered pass: the groups of a client follow one another, by invoice id.
    sql::Query q(m_scratch);
    if (!q.exec(QStringLiteral("select CLIENTID, ID, DOCNO, max(DOCDATE), max(DUEDATE), ACCOUNT, sum(TOTALSUM), sum(PAYSUM) "
                               "from CLEDGER group by CLIENTID, ID, ACCOUNT order by CLIENTID, ID, ACCOUNT")))
        return fail(q.error());
    ClientLedgerFigures read;
    ClientLedgerSection section;
    bool first = true;
    auto close = [&] {
        if (section.lines.isEmpty())
            return;
        read.total += section.total;
        read.paid += section.paid;
        read.sections.append(std::move(section));
    };
    const bool rows = q.forEachRow([&] {
        const QString client = q.value(0).toString();
        if (first || client != section.client) {
            close();
            section = ClientLedgerSection{client, {}, 0, 0};
            first = false;
        }
        const double total = ValueToDouble(q.value(6));
        const double paid = ValueToDouble(q.value(7));
        const QString due = q.value(4).toString();
        if (!listed(variant, dueText, due, total, paid))
            return;
        section.lines.append({q.value(2).toString(), q.value(3).toString(), due, q.value(5).toString(), total, paid});
        section.total += total;
        section.paid += paid;
    });
    if (!rows)
        return fail(q.error());
    close();
    figures = std::move(read);
    return true;
}

const char *ClientLedger::Title(const QString &mode) { return mode == u"B" ? "Ostuarved" : "Müügiarved"; }

QString ClientLedger::Header(const ClientLedgerInputs &in, ClientLedgerVariant variant, const QString &periodLine,
                             const QDate &dueDate)
{
    static const char *const variantLines[] = {"Tasumata arved", "Kõik arved", "Arved tasumistähtajal"};
    QString lines = form::text(variantLines[int(variant)]) + u'&' + periodLine;
    if (variant == ClientLedgerVariant::Due && dueDate.isValid())
        lines += QStringLiteral("%1: %2&").arg(form::text("Tasumistähtaeg"), SqlDateText(dueDate));
    const QString heading = QStringLiteral("[1* {{1:1:1:1:1:1:1~;t7;b7 %1:: %2:: %3:: %4:: [> %5]:: [> %6]:: [> %7]}}]")
                                .arg(form::text("Dok.nr"), form::text("Kuupäev"), form::text("Tähtaeg"), form::text("Konto"),
                                     form::text("Summa"), form::text("Tasutud"), form::text("Jääk"));
    return ledgerPageHeader(Title(in.mode), lines,
                            {codeFilter("Klient", in.client, in.names.client), codeFilter("Konto", in.account, in.names.account)},
                            heading);
}

QString ClientLedger::Body(const ClientLedgerFigures &figures, const LedgerNames &names)
{
    QString body;
    const QString saldo = form::text("saldo");
    for (const ClientLedgerSection &s : figures.sections) {
        const QString name = qtfEscape(nameOrCode(names.client, s.client));
        body += QStringLiteral("[2* %1]&[1 {{1:1:1:1:1:1:1~;").arg(name);
        for (const ClientLedgerLine &l : s.lines)
            body += QStringLiteral(" %1:: %2:: %3:: %4:: [> %5]:: [> %6]:: [> %7]::")
                        .arg(qtfEscape(l.docNo), qtfEscape(IsoToLocalDateText(l.date)), qtfEscape(IsoToLocalDateText(l.dueDate)),
                             qtfEscape(l.account), money(l.total), money(l.paid), money(l.total - l.paid));
        body += QStringLiteral("-3 [* %1 %2 :: :: :: :: [> %3]:: [> %4]:: [> %5]]}}]&&")
                    .arg(name, saldo, money(s.total), money(s.paid), money(s.total - s.paid));
    }
    if (!figures.sections.isEmpty())
        body += QStringLiteral("{{1:1:1:1:1:1:1~;-3 [2* %1 :: :: :: :: [> %2]:: [> %3]:: [> %4]]}}")
                    .arg(form::text("Kokku"), money(figures.total), money(figures.paid), money(figures.total - figures.paid));
    return body;
}
