#include "ledgers/daybook.h"

#include "data/schema.h"
#include "data/sql.h"
#include "data/values.h"
#include "core/formtext.h"
#include "ledgers/ledgerheader.h"
#include "qtf/qtf.h"

#include <QStringBuilder>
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

bool DayBook::Begin(const LedgerInputs &in, const std::function<bool()> &step, const std::function<bool()> &poll)
{
    m_error.clear();
    m_documents.clear();
    m_counting.reset();
    m_documentOpen = false;
    m_read = m_expected = 0;
    if (!markBooks() || !step())
        return false;
    // Each document's rows, slice by slice. Every row of the books is counted
    // in slices of the document index, in the order of the ids: then only as
    // far as each part reads, the first part's from the first slice.
    sql::Query company(m_company);
    LedgerInputs rowsIn;
    if (!ledgerRowInputs(company, in, rowsIn))
        return fail(company.error());
    m_cond = ledgerUnindexedPeriod(rowsIn);
    m_counting = ledgerSlices(m_company, rowsIn, ledgerPeriodDates(rowsIn), col::DOCID, m_sliceRows,
                              m_sliceRows * kDocumentIndexSpeed, m_countRest);
    const bool inIdOrder = m_cond.isEmpty();
    bool read = m_documents.measureSpan(company) || fail(company.error());
    while (read && !inIdOrder && m_counting) {
        read = countSlice();
        if (read && poll && !poll()) {
            m_documents.clear();
            m_counting.reset();
            return false;
        }
    }
    if (!read || !booksUnchanged()) {
        m_documents.clear();
        m_counting.reset();
        return false;
    }
    return step();
}

bool DayBook::countSlice()
{
    sql::Expr slice;
    if (!m_counting->next(slice)) {
        if (!m_counting->error().isEmpty())
            return fail(m_counting->error());
        m_counting.reset();
        return true;
    }
    if (!m_documents.addCounts(m_parts, slice && m_countRest, *m_counting))
        return fail(m_parts.error());
    if (m_counting->atEnd())
        m_counting.reset();
    return true;
}

bool DayBook::Next(QList<DayBookDocument> &documents, qsizetype rows)
{
    documents.clear();
    if (ReadPart(documents, rows))
        return true;
    documents.clear();
    m_documents.finish();
    m_counting.reset();
    return false;
}

bool DayBook::ReadPart(QList<DayBookDocument> &documents, qsizetype rows)
{
    if (atEnd())
        return true;
    // The next documents, at least one, of about `rows` rows: a range of
    // ids, so that the rows are found through the id index in their order;
    // or the next rows of a long document.
    // The documents of the part counted first, as far as it reads.
    while (m_counting && !m_documents.countedFor(rows, m_counting->endsWithinValue()))
        if (!countSlice())
            return false;
    if (m_documents.atEnd())
        return true;
    sql::Query &company = m_parts;
    DocumentRanges::Range range;
    if (!m_documents.next(company, rows, range) || !company.exec(entryRowsByDocument(range.cond && m_cond)))
        return fail(company.error());
    // A document's heading is read from its first entry.
    QVariant doc;
    const bool complete = company.forEachRow([&] {
        ++m_read;
        const QVariant id = company.value(0);
        if (documents.isEmpty() || id != doc) {
            doc = id;
            documents.append({company.value(1).toString(),
                              entryNoOf(company.value(2)),
                              company.value(3).toString(),
                              company.value(4).toString(),
                              {}});
            // The rest of the document the last part ended in.
            if (documents.size() == 1 && m_documentOpen && id == m_openDocument)
                documents.last().starts = false;
        }
        documents.last().lines.append({company.value(5).toString(), amountOf(company.value(6)), amountOf(company.value(7)),
                                       company.value(8).toString(), company.value(9).toString(), company.value(10).toString()});
    });
    if (!complete)
        return fail(company.error());
    m_expected += range.expected;
    const bool wentOn = !documents.isEmpty() && !documents.front().starts;
    if (m_documentOpen && !range.withinDocument && !wentOn)
        // The open document's last rows were none of the report's: it ends here.
        documents.prepend({{}, {}, {}, {}, {}, false, true});
    if (range.withinDocument) {
        if (!documents.isEmpty()) {
            documents.last().ends = false;
            m_openDocument = doc;
            m_documentOpen = true;
        }
    } else {
        m_documentOpen = false;
        if (m_read != m_expected)
            return booksChanged();
    }
    return booksUnchanged();
}

void DayBook::AppendRows(const QList<DayBookDocument> &documents, const LedgerNames &names, QString &body)
{
    CellTexts texts;
    for (const DayBookDocument &d : documents) {
        if (d.starts)
            body += u" [1* " % texts.docType(d.docType) % u":: " % entryNoText(d.entryNo) % u":: " % qtfEscape(d.docNo) % u":: "
                % texts.date(d.date) % u"]:: :: ::";
        for (const DayBookLine &l : d.lines)
            body += u' ' % qtfEscape(l.account) % u":: [> " % amountCell(l.debit) % u"]:: [> " % amountCell(l.credit) % u"]:: "
                % qtfEscape(nameOrCode(names.client, l.client)) % u":: " % qtfEscape(l.department) % u":: " % qtfEscape(l.project)
                % u"::";
        if (d.ends)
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
