#include "ledgers/daybook.h"

#include "data/schema.h"
#include "data/sql.h"
#include "data/transaction.h"
#include "data/values.h"
#include "forms/formbuilder.h"
#include "ledgers/ledgerheader.h"
#include "qtf/qtf.h"
#include "ui/lookups.h"

DayBook::DayBook(const QSqlDatabase &company, const QSqlDatabase &scratch) : ScratchLedger(company, scratch) {}

QStringList DayBook::createStatements()
{
    return {QStringLiteral("create table DAYBOOK (DOCID INTEGER, DOCTYPE TEXT, ENTRYNO INTEGER, DOCNO TEXT, TRDATE TEXT, "
                           "ACCOUNT TEXT, DSUM REAL, CSUM REAL, CLIENTID TEXT, DEPARTMENTID TEXT, PROJECTID TEXT)"),
            QStringLiteral("create index DOCID_IDX on DAYBOOK (DOCID)")};
}

QStringList DayBook::tables() { return {QStringLiteral("DAYBOOK")}; }

bool DayBook::Load(const LedgerInputs &in, const std::function<bool()> &step)
{
    m_error.clear();
    sql::Expr cond = ledgerCodeCondition(in);
    if (in.from.isValid())
        cond = cond && (sql::Expr(col::TRDATE) >= QVariant(SqlDateText(in.from)));
    if (in.to.isValid())
        cond = cond && (sql::Expr(col::TRDATE) <= QVariant(SqlDateText(in.to)));
    if (!step())
        return false;
    sql::Query company(m_company);
    if (!company.exec(sql::Select({col::DOCID, col::DOCTYPE, col::ENTRYNO, col::DOCNO, col::TRDATE, col::ACCOUNT, col::DSUM,
                                   col::CSUM, col::CLIENTID, col::DEPARTMENTID, col::PROJECTID})
                          .from(col::ENTRIES)
                          .where(cond)
                          .orderBy({col::DOCID, col::ID})))
        return fail(company.error());
    if (!step())
        return false;
    Transaction t(m_scratch);
    if (!t.isOpen())
        return fail(t.error());
    if (!copyRows(company,
                  QStringLiteral("insert into DAYBOOK (DOCID, DOCTYPE, ENTRYNO, DOCNO, TRDATE, ACCOUNT, DSUM, CSUM, CLIENTID, "
                                 "DEPARTMENTID, PROJECTID) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                  11))
        return false;
    if (!t.commit())
        return fail(t.error());
    return step();
}

bool DayBook::Body(QString &rows)
{
    m_error.clear();
    sql::Query q(m_scratch);
    // The rows of one document in the order they were copied, which is their order in ENTRIES.
    if (!q.exec(QStringLiteral("select DOCID, DOCTYPE, ENTRYNO, DOCNO, TRDATE, ACCOUNT, DSUM, CSUM, CLIENTID, DEPARTMENTID, "
                               "PROJECTID from DAYBOOK order by DOCID, rowid")))
        return fail(q.error());
    bool first = true;
    QVariant doc;
    const bool read = q.forEachRow([&] {
        const QVariant id = q.value(0);
        if (first || id != doc) {
            if (!first)
                rows += QStringLiteral(" :: :: :: :: :: ::");
            first = false;
            doc = id;
            rows += QStringLiteral(" [1* %1:: %2:: %3:: %4]:: :: ::")
                        .arg(DocTypeName(q.value(1).toString()), entryNoText(q.value(2)), qtfEscape(q.value(3).toString()),
                             IsoToLocalDateText(q.value(4).toString()));
        }
        rows +=
            QStringLiteral(" %1:: [> %2]:: [> %3]:: %4:: %5:: %6::")
                .arg(qtfEscape(q.value(5).toString()), AmountText(q.value(6)), AmountText(q.value(7)),
                     qtfEscape(clientNameText(q.value(8))), qtfEscape(q.value(9).toString()), qtfEscape(q.value(10).toString()));
    });
    if (!read)
        return fail(q.error());
    if (!first)
        rows += QStringLiteral(" :: :: :: :: :: ::");
    return true;
}

QString DayBook::Header(const QString &periodLine, const LedgerInputs &in)
{
    const QString heading =
        QStringLiteral("[1* {{3:1:1:3:2:2~;t5 %1:: %2:: %3:: %4:: :: ::t0;b5 %5:: %6:: %7:: %8:: %9:: %10}}]")
            .arg(form::text("Dok.tüüp"), form::text("Kanne"), form::text("Dok.nr"), form::text("Kuupäev"), form::text("Konto"),
                 form::text("Deebet"), form::text("Kreedit"), form::text("Klient"), form::text("Osakond"), form::text("Projekt"));
    return ledgerPageHeader("Päevaraamat", periodLine,
                            {codeFilter("Konto", in.account, accountLookup(), 2),
                             codeFilter("Osakond", in.department, departmentLookup(), 2),
                             codeFilter("Projekt", in.project, projectLookup(), 2)},
                            heading);
}

QString DayBook::BodyStart() { return QStringLiteral("[1 {{6:3:3:6:4:4~ "); }

QString DayBook::BodyEnd() { return QStringLiteral(" :: :: :: :: :: }}]"); }
