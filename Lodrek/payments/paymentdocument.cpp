/*
 * Holds the sums and posting rules of payments, working on documents in memory. The type letter
 * decides which side the header account is posted on and which invoices may be paid. The header's
 * TOTALSUM and the header posting both come from totalCents, so they agree to the cent, and rows
 * marked RowToDelete count in neither. BuildPostings relies on the order in which paymentPostings
 * returns its list to find the invoice number of each row.
 */
#include "payments/paymentdocument.h"

#include "data/entries.h"
#include "data/values.h"
#include "core/convert.h"

namespace payCalc {

bool isPaymentType(const QString &docType)
{
    return docType == QLatin1String("E") || docType == QLatin1String("F") || docType == QLatin1String("G")
        || docType == QLatin1String("H");
}

bool headerCredited(const QString &docType) { return docType == QLatin1String("E") || docType == QLatin1String("G"); }

QString invoiceType(const QString &docType)
{
    if (headerCredited(docType))
        return QStringLiteral("B");
    if (docType == QLatin1String("F") || docType == QLatin1String("H"))
        return QStringLiteral("A");
    return QString();
}

QVariant cents(const QVariant &amount)
{
    if (hasNoValue(amount))
        return QVariant();
    return RoundCents(ValueToDouble(amount));
}

qint64 totalCents(const PaymentDocument &doc)
{
    qint64 sum = 0;
    // Each amount is rounded before it is added, as each is posted: two rows of 10.004 give 1000 +
    // 1000 cents, 20.00, where rounding the raw sum would give 20.01 and the entry would not
    // balance.
    for (const PayRow &r : doc.rows)
        if (r.isLive())
            sum += CentsOf(ValueToDouble(r.SUM));
    return sum;
}

double total(const PaymentDocument &doc) { return CentsMoney(totalCents(doc)); }

void recalcTotal(PaymentDocument &doc) { doc.header.TOTALSUM = total(doc); }

QString invoiceRowText(const QVariant &docNo) { return QStringLiteral("Arve nr: ") + docNo.toString(); }

} // namespace payCalc

std::vector<DocPosting> paymentPostings(const PaymentDocument &doc)
{
    std::vector<DocPosting> out;
    if (!payCalc::isPaymentType(doc.docType))
        return out;
    const bool credited = payCalc::headerCredited(doc.docType);
    const PayHeader &h = doc.header;
    // The header carries the rows' sum, so the debits always equal the credits.
    const QVariant total = payCalc::total(doc);
    // For an "F" with live rows of 10.00 and 5.00 this debits the header account 15.00, and the
    // loop credits 10.00 and 5.00; for an "E" the sides are swapped.
    out.push_back(
        {h.ACCOUNT, credited ? QVariant() : total, credited ? total : QVariant(), h.CLIENTID, h.DEPARTMENTID, h.PROJECTID});
    for (const PayRow &r : doc.rows) {
        if (!r.isLive())
            continue;
        const QVariant sum = payCalc::cents(r.SUM);
        out.push_back(
            {r.ACCOUNT, credited ? sum : QVariant(), credited ? QVariant() : sum, h.CLIENTID, r.DEPARTMENTID, r.PROJECTID});
    }
    return out;
}

void BuildPostings(const PaymentDocument &doc, Entries &entries)
{
    entries.ClearPostings();
    const PayHeader &h = doc.header;
    entries.SetHeader(doc.id, hasNoValue(h.ENTRYNO) ? QVariant() : QVariant(h.ENTRYNO.toLongLong()), doc.docType,
                      h.DOCNO.toString(), h.DOCDATE);
    const std::vector<DocPosting> postings = paymentPostings(doc);
    // The header posting names no invoice; each row posting its own.
    size_t rowIndex = 0;
    for (size_t i = 0; i < postings.size(); ++i) {
        QVariant invoiceNo;
        if (i > 0) {
            // Posting i belongs to the i-th live row, so deleted rows are stepped over: with rows
            // live, deleted, live, postings 1 and 2 take rows 0 and 2. This loop must skip exactly
            // the rows paymentPostings skips, or numbers land on the wrong posting and the index
            // can run past the rows.
            while (rowIndex < doc.rows.size() && !doc.rows[rowIndex].isLive())
                ++rowIndex;
            invoiceNo = doc.rows[rowIndex].IDOCNO;
            ++rowIndex;
        }
        AddDocPosting(entries, postings[i], invoiceNo);
    }
}
