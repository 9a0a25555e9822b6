#pragma once

#include "ledgers/generalledger.h"

#include <vector>

// One posting line of a day book document.
struct DayBookLine {
    QString account;
    std::optional<double> debit; // none when the entry has none
    std::optional<double> credit;
    QString client; // codes
    QString department;
    QString project;
};
Q_DECLARE_TYPEINFO(DayBookLine, Q_RELOCATABLE_TYPE);

// One document of the day book: its heading from its first matching entry
// and its matching entries in their order. Or a piece of one, as a long
// document comes in parts: its heading is printed with the piece that starts
// it, the empty row after it with the one that ends it.
struct DayBookDocument {
    QString docType;
    std::optional<qint64> entryNo;
    QString docNo;
    QString date; // stored date text
    QList<DayBookLine> lines;
    bool starts = true;
    bool ends = true;
};
Q_DECLARE_TYPEINFO(DayBookDocument, Q_RELOCATABLE_TYPE);

// The day book: the documents of a period one after another in the order of
// their ids, each a bold heading (type, entry number, number, date) over its
// posting lines (account, debit, credit, client, department, project). The
// codes narrow the lines; a document without a matching line is left out.
class DayBook : public LedgerReader {
public:
    // sliceRows: the entry rows of a slice of Begin's reads (tests make it small).
    explicit DayBook(const QSqlDatabase &company, qint64 sliceRows = kLedgerSliceRows) : LedgerReader(company, sliceRows) {}

    // The documents with their matching entries; step() three times. False
    // when cancelled or on a database error (error()); documents then holds
    // nothing.
    bool Load(const LedgerInputs &in, const std::function<bool()> &step, QList<DayBookDocument> &documents);

    // The same in parts, in the order of the documents: Begin counts each
    // document's rows in slices of rows (stepping twice, calling poll()
    // between two slices; false from it cancels); each Next reads the
    // following documents, whole, of about `rows` entry rows together (at
    // least one document), or the next `rows` rows of a document longer than
    // that, until atEnd(). The parts together are what Load gives; when the
    // books were written since Begin, or a part's rows are not those counted,
    // the read fails. Ids other than whole numbers (a damaged file) are read
    // in one part. Where the inputs take every row of the books
    // (ledgerRowInputs), Begin counts nothing: the slices of the document
    // index are counted in the order of the ids as the parts need them.
    bool Begin(const LedgerInputs &in, const std::function<bool()> &step, const std::function<bool()> &poll = {});
    bool Next(QList<DayBookDocument> &documents, qsizetype rows);
    bool atEnd() const { return !m_counting && m_documents.atEnd(); }
    // The rows of the parts after the first.
    static constexpr qsizetype kRestRows = kLedgerPartRows;

    static QString Header(const QString &periodLine, const LedgerInputs &in);
    static QString BodyStart();
    // Appends the document groups (each followed by an empty row) to body.
    static void AppendRows(const QList<DayBookDocument> &documents, const LedgerNames &names, QString &body);
    static QString BodyEnd();

private:
    bool ReadPart(QList<DayBookDocument> &documents, qsizetype rows);
    // Counts the documents' rows of the next slice of m_counting, which ends
    // after the last. False on a database error.
    bool countSlice();

    sql::Expr m_cond; // the period, read through ranges of the document index
    DocumentRanges m_documents;
    // The slices still to count, and the terms a slice's count adds.
    std::unique_ptr<IndexSlices> m_counting;
    sql::Expr m_countRest;
    // The document whose heading is handed out and whose rows go on in the
    // next part.
    QVariant m_openDocument;
    bool m_documentOpen = false;
    qsizetype m_read = 0, m_expected = 0; // rows of the parts so far
};
