#include "ledgers/daybook.h"

#include "data/schema.h"
#include "data/sql.h"
#include "data/values.h"
#include "core/formtext.h"
#include "ledgers/ledgerheader.h"
#include "qtf/qtf.h"

#include <QStringBuilder>
#include <algorithm>
#include <limits>

bool DayBook::Load(const LedgerInputs &in, const std::function<bool()> &step, QList<DayBookDocument> &documents)
{
    documents.clear();
    // Every document in one part: one read.
    if (Begin(in, step) && Next(documents, std::numeric_limits<qsizetype>::max()) && step())
        return true;
    documents.clear();
    return false;
}

bool DayBook::Begin(const LedgerInputs &in, const std::function<bool()> &step)
{
    m_error.clear();
    m_cond = ledgerPeriodCondition(in);
    m_lastDocument = QVariant();
    m_started = false;
    m_atEnd = true;
    m_read = 0;
    if (!step())
        return false;
    sql::Query company(m_company);
    const sql::FirstRow count = company.scalar(sql::Select({sql::countAll()}).from(col::ENTRIES).where(m_cond));
    if (count.failed())
        return fail(company.error());
    m_rows = count.value().toLongLong();
    m_atEnd = m_rows == 0;
    return step();
}

bool DayBook::Next(QList<DayBookDocument> &documents, qsizetype rows)
{
    documents.clear();
    if (ReadPart(documents, rows))
        return true;
    documents.clear();
    m_atEnd = true;
    return false;
}

bool DayBook::ReadPart(QList<DayBookDocument> &documents, qsizetype rows)
{
    if (m_atEnd)
        return true;
    // The documents after the last part's, in their order (NULL first); a
    // part that fills its limit may end inside a document, which is then
    // left for the next part (unless it is the part's only one: then the
    // limit grows).
    sql::Expr cond = m_cond;
    if (m_started)
        cond = cond && (m_lastDocument.isNull() ? sql::notNull(col::DOCID) : sql::Expr(col::DOCID) > m_lastDocument);
    const bool limited = rows < std::numeric_limits<int>::max();
    for (qsizetype limit = std::max<qsizetype>(rows, 1);; limit *= 2) {
        const bool bounded = limited && limit < std::numeric_limits<int>::max();
        sql::Select select = entryRowsByDocument(cond);
        if (bounded)
            select.limit(int(limit));
        sql::Query company(m_company);
        if (!company.exec(select))
            return fail(company.error());
        // A document's heading is read from its first entry.
        QVariant doc, lastDoc;
        qsizetype read = 0, lastDocStart = 0;
        const bool complete = company.forEachRow([&] {
            ++read;
            const QVariant id = company.value(0);
            if (documents.isEmpty() || id != doc) {
                lastDoc = doc;
                doc = id;
                lastDocStart = read - 1;
                documents.append({company.value(1).toString(),
                                  entryNoOf(company.value(2)),
                                  company.value(3).toString(),
                                  company.value(4).toString(),
                                  {}});
            }
            documents.last().lines.append({company.value(5).toString(), amountOf(company.value(6)), amountOf(company.value(7)),
                                           company.value(8).toString(), company.value(9).toString(),
                                           company.value(10).toString()});
        });
        if (!complete)
            return fail(company.error());
        if (!bounded || read < limit) {
            m_read += read;
            m_atEnd = true;
            break;
        }
        if (documents.size() > 1) {
            // The last document may go on past the limit: it starts the next part.
            documents.removeLast();
            m_read += lastDocStart;
            m_lastDocument = lastDoc;
            m_started = true;
            break;
        }
        documents.clear();
    }
    if (m_atEnd && m_read != m_rows)
        return fail(form::text("Kanded muutusid aruande koostamise ajal"));
    return true;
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
