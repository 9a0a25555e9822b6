#include "ledgers/daybook.h"

#include "data/schema.h"
#include "data/sql.h"
#include "data/values.h"
#include "core/formtext.h"
#include "ledgers/ledgerheader.h"
#include "qtf/qtf.h"

#include <QStringBuilder>

bool DayBook::Load(const LedgerInputs &in, const std::function<bool()> &step, QList<DayBookDocument> &documents)
{
    m_error.clear();
    documents.clear();
    if (Read(in, step, documents))
        return true;
    documents.clear();
    return false;
}

bool DayBook::Read(const LedgerInputs &in, const std::function<bool()> &step, QList<DayBookDocument> &documents)
{
    const sql::Expr cond = ledgerPeriodCondition(in);
    if (!step())
        return false;
    sql::Query company(m_company);
    if (!company.exec(entryRowsByDocument(cond)))
        return fail(company.error());
    if (!step())
        return false;
    // A document's heading is read from its first entry.
    QVariant doc;
    const bool read = company.forEachRow([&] {
        const QVariant id = company.value(0);
        if (documents.isEmpty() || id != doc) {
            doc = id;
            documents.append({company.value(1).toString(),
                              entryNoOf(company.value(2)),
                              company.value(3).toString(),
                              company.value(4).toString(),
                              {}});
        }
        documents.last().lines.append({company.value(5).toString(), amountOf(company.value(6)), amountOf(company.value(7)),
                                       company.value(8).toString(), company.value(9).toString(), company.value(10).toString()});
    });
    if (!read)
        return fail(company.error());
    return step();
}

void DayBook::AppendRows(const QList<DayBookDocument> &documents, const LedgerNames &names, QString &body)
{
    CellTexts texts;
    for (const DayBookDocument &d : documents) {
        body += u" [1* " % texts.docType(d.docType) % u":: " % entryNoText(d.entryNo) % u":: " % qtfEscape(d.docNo) % u":: "
            % texts.date(d.date) % u"]:: :: ::";
        for (const DayBookLine &l : d.lines)
            body += u' ' % qtfEscape(l.account) % u":: [> " % amountCell(l.debit) % u"]:: [> " % amountCell(l.credit) % u"]:: "
                % qtfEscape(nameOrCode(names.client, l.client)) % u":: " % qtfEscape(l.department) % u":: " % qtfEscape(l.project)
                % u"::";
        body += u" :: :: :: :: :: ::";
    }
}

QString DayBook::Header(const QString &periodLine, const LedgerInputs &in)
{
    const QString heading =
        QStringLiteral("[1* {{3:1:1:3:2:2~;t5 %1:: %2:: %3:: %4:: :: ::t0;b5 %5:: %6:: %7:: %8:: %9:: %10}}]")
            .arg(form::text("Dok.tüüp"), form::text("Kanne"), form::text("Dok.nr"), form::text("Kuupäev"), form::text("Konto"),
                 form::text("Deebet"), form::text("Kreedit"), form::text("Klient"), form::text("Osakond"), form::text("Projekt"));
    return ledgerPageHeader("Päevaraamat", periodLine,
                            {codeFilter("Konto", in.account, in.names.account),
                             codeFilter("Osakond", in.department, in.names.department),
                             codeFilter("Projekt", in.project, in.names.project)},
                            heading);
}

QString DayBook::BodyStart() { return QStringLiteral("[1 {{6:3:3:6:4:4~ "); }

QString DayBook::BodyEnd() { return QStringLiteral(" :: :: :: :: :: }}]"); }
