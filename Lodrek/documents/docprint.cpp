/*
 * Turns a trade document into QTF markup for the report. The caller first fetches the client with
 * readPrintClient, then hands it to buildPrintedDocument along with the document, the company's
 * record, the bank details and the tax finder. The builder goes over the rows twice, once to
 * collect their texts and once to write them, because the column widths already go into the page
 * header. Free text is escaped as it enters the markup, while formatted figures go in as they are.
 */
#include "documents/docprint.h"

#include "data/centsums.h"
#include "data/globals.h"
#include "data/schema.h"
#include "data/sql.h"
#include "data/values.h"
#include "qtf/qtf.h"

namespace {

// A date is put in its display form, other values in their plain text, and null gives nothing.
QString esc(const QVariant &v)
{
    if (IsNullValue(v))
        return QString();
    if (v.typeId() == QMetaType::QDate)
        return qtfEscape(DateDisplayText(v.toDate()));
    return qtfEscape(v.toString());
}

// Trimming drops the joining space when one side is empty: no ZIP and the city Tartu give just
// "Tartu".
QString trimmedPair(const QVariant &a, const QVariant &b) { return (a.toString() + QLatin1Char(' ') + b.toString()).trimmed(); }

// A row's quantity at four decimals, rounded from its decimals: a double
// near the largest quantity lies too coarse for RoundTo's four places.
QString quantityText(const QVariant &amount) { return IsNullValue(amount) ? QString() : MoneySum(ValueToDouble(amount)).text(4); }

} // namespace

std::optional<PrintClient> readPrintClient(const QSqlDatabase &db, const QVariant &clientId, QString *error)
{
    if (hasNoValue(clientId))
        return std::nullopt;
    sql::Query q(db);
    const sql::FirstRow row =
        q.firstRow(sql::Select({col::NAME, col::REGNO, col::VATNO, col::ADDRESS, col::ZIP, col::CITY, col::REGION, col::COUNTRY})
                       .from(col::CLIENT)
                       .where(col::CLIENTID == clientId.toString()));
    // error must point to a string. It is written only on failure, so the caller hands it in empty
    // and reads it afterwards to tell a failed read from a missing client.
    if (row.failed())
        *error = q.error();
    if (!row.hasRow())
        return std::nullopt;
    // The values are taken by position, so the SELECT above must keep the order of PrintClient's
    // fields.
    return PrintClient{q.value(0), q.value(1), q.value(2), q.value(3), q.value(4), q.value(5), q.value(6), q.value(7)};
}

QString printTitle(const QString &docType)
{
    if (docType == QLatin1String("A"))
        return QStringLiteral("Arve");
    if (docType == QLatin1String("B"))
        return QStringLiteral("Ostuarve");
    if (docType == QLatin1String("C"))
        return QStringLiteral("Saateleht");
    if (docType == QLatin1String("D"))
        return QStringLiteral("Sissetuleku saateleht");
    return QStringLiteral("Dokument");
}

QString recipientCaption(const QString &docType)
{
    // Types other than A and C, unknown ones included, get the supplier's caption.
    return docType == QLatin1String("A") || docType == QLatin1String("C") ? QStringLiteral("Saaja ") : QStringLiteral("Tarnija ");
}

PrintedDocument buildPrintedDocument(const TradeDocument &doc, const OrgRecord &org, const std::optional<PrintClient> &client,
                                     const QString &bankAccountNo, const QString &bankCode, const TaxFinder &taxes)
{
    PrintedDocument out;
    const DocHeader &h = doc.header;
    QString &hd = out.header;
    hd += QStringLiteral("[4 [* ") + esc(org.value(col::NAME)) + QStringLiteral("]]");
    hd += QStringLiteral("[2 {{2:1~b7 ") + esc(org.value(col::ADDRESS)) + QStringLiteral(" &")
        + qtfEscape(trimmedPair(org.value(col::ZIP), org.value(col::CITY))) + QStringLiteral(" &")
        + qtfEscape(trimmedPair(org.value(col::REGION), org.value(col::COUNTRY))) + QStringLiteral(" &Reg nr ")
        + esc(org.value(col::REGNO)) + QStringLiteral(":: ");
    // Both captions are printed even when no account was given; only their values are then blank.
    if (doc.docType == QLatin1String("A"))
        hd += QStringLiteral("Arveldusarve  ") + qtfEscape(bankAccountNo) + QStringLiteral(" &Pank  ") + qtfEscape(bankCode)
            + QStringLiteral(" &");
    if (!IsNullValue(org.value(col::PHONE)))
        hd += QStringLiteral("Telefon ") + esc(org.value(col::PHONE)) + QStringLiteral(" &");
    if (!IsNullValue(org.value(col::FAX)))
        hd += QStringLiteral("Faks  ") + esc(org.value(col::FAX)) + QStringLiteral(" &");
    if (!IsNullValue(org.value(col::VATNO)))
        hd += QStringLiteral("KMKR  ") + esc(org.value(col::VATNO)) + QStringLiteral(" &");
    // Closes the [2 opened before the table; the dates further on open and close one of their own.
    // A bracket added in between needs its partner, or its formatting would run on into later
    // cells.
    hd += QStringLiteral("]::^ ");
    hd += QStringLiteral("[4 [* ") + printTitle(doc.docType) + QStringLiteral(" nr ") + esc(h.DOCNO) + QStringLiteral("]]:: ");
    hd += QStringLiteral("[2 Kuupäev  ") + esc(h.DOCDATE) + QStringLiteral(" &");
    if (!hasNoValue(h.DUEDATE))
        hd += QStringLiteral("Tähtaeg ") + esc(h.DUEDATE) + QStringLiteral("&");
    if (!hasNoValue(h.REFNO))
        hd += QStringLiteral("Viitenr  ") + esc(h.REFNO);
    hd += QStringLiteral("]}}");
    if (client) {
        hd += QStringLiteral("[2 [* ") + recipientCaption(doc.docType) + QStringLiteral("]] &");
        hd += QStringLiteral("[3 [* ") + esc(client->NAME) + QStringLiteral("]]&");
        hd += QStringLiteral("[2 ") + qtfEscape(client->ADDRESS.toString().trimmed()) + QStringLiteral("&");
        hd += qtfEscape(client->ZIP.toString().trimmed()) + QLatin1Char(' ') + qtfEscape(client->CITY.toString().trimmed())
            + QStringLiteral("&");
        hd += qtfEscape(client->REGION.toString().trimmed()) + QLatin1Char(' ') + qtfEscape(client->COUNTRY.toString().trimmed())
            + QStringLiteral("&");
        if (!IsNullValue(client->REGNO))
            hd += QStringLiteral("Reg nr ") + esc(client->REGNO) + QLatin1Char(' ');
        if (!IsNullValue(client->VATNO))
            hd += QStringLiteral("KMKR ") + esc(client->VATNO);
        hd += QStringLiteral("]&");
    }
    hd += QStringLiteral("[2 [> Leht nr ??P/??C]]");

    // Each row's texts, so that the heading's table and the rows' state the
    // widest of them alike.
    struct RowTexts {
        QString item, description, rate, quantity, price, sum;
    };
    std::vector<RowTexts> printed;
    std::vector<WidestTexts> widest = {{true, {}, {QStringLiteral("Nimetus")}},
                                       {false, {}, {QStringLiteral("Km")}},
                                       {false, {}, {QStringLiteral("Kogus")}},
                                       {false, {}, {QStringLiteral("Hind")}},
                                       {false, {}, {QStringLiteral("Summa")}}};
    for (const DocRow &r : doc.rows) {
        if (!r.isLive())
            continue;
        // Stays null without a TAXID, without a tax finder, or when the finder does not know the
        // ID.
        QVariant rate;
        if (!hasNoValue(r.TAXID) && taxes)
            if (const std::optional<TaxInfo> t = taxes(r.TAXID.toString()))
                rate = t->rate;
        // The reference holds only until the next emplace_back, which may move the elements; it is
        // not used beyond this turn of the loop.
        const RowTexts &t =
            printed.emplace_back(RowTexts{IsNullValue(r.ITEMID) ? QString() : r.ITEMID.toString(),
                                          IsNullValue(r.DESCRIPTION) ? QString() : r.DESCRIPTION.toString(), AmountText(rate, 1),
                                          quantityText(r.AMOUNT), AmountText(r.PRICE, 2), AmountText(r.SUM, 2)});
        widest[0].regular << (t.item + QLatin1Char(' ') + t.description);
        widest[1].regular << t.rate + QLatin1Char('%');
        widest[2].regular << t.quantity;
        widest[3].regular << t.price;
        widest[4].regular << t.sum;
    }
    for (WidestTexts &w : widest)
        w.regular = longestTexts(w.regular);
    // Worked out once, after the rows are collected, and put into both the heading's table here
    // and the rows' table below. The proportions 10:2:2:2:2 must also agree in the two, or the
    // figures would not stand under their captions.
    const QString columns = qtfWidest(widest, 2);
    hd += QStringLiteral("{{10:2:2:2:2~t7;b7") + columns
        + QStringLiteral(" [* [2 Nimetus:: [> Km]:: [> Kogus]:: [> Hind]:: [> Summa]]]}}");

    QString &rows = out.rows;
    // The bottom line, b7, belongs to the last row alone. A single row gets it here, at the
    // table's start; otherwise the loop writes it right after the separator that opens the last
    // row: with three rows that is at i = 1, as 1 + 2 = 3. With no rows it is not written.
    rows += QStringLiteral("{{10:2:2:2:2~;") + (printed.size() == 1 ? QStringLiteral("b7") : QString()) + columns
        + QStringLiteral(" [2");
    for (size_t i = 0; i < printed.size(); ++i) {
        const RowTexts &r = printed[i];
        rows += QLatin1Char(' ') + qtfEscape(r.item) + QLatin1Char(' ') + qtfEscape(r.description) + QStringLiteral(":: [> ")
            + r.rate + QStringLiteral("%]:: [> ") + r.quantity + QStringLiteral("]:: [> ") + r.price + QStringLiteral("]:: [> ")
            + r.sum + QLatin1Char(']');
        if (i + 1 < printed.size())
            rows += QStringLiteral("::");
        if (i + 2 == printed.size())
            rows += QStringLiteral("b7");
    }
    rows += QStringLiteral("]}}&");

    QString &cl = out.closing;
    // The first column is empty: the figures have its room.
    std::vector<WidestTexts> closing = {
        {false, {}, {}}, {true, {}, {}}, {false, {}, {QStringLiteral("Kokku")}}, {false, {}, {AmountText(h.TOTALSUM, 2)}}};
    for (const TaxRow &t : doc.taxRows) {
        if (!t.isLive())
            continue;
        closing[1].regular << (IsNullValue(t.DESCRIPTION) ? QString() : t.DESCRIPTION.toString());
        closing[2].regular << AmountText(t.AMOUNT, 2);
        closing[3].regular << AmountText(t.SUM, 2);
    }
    for (WidestTexts &w : closing)
        w.regular = longestTexts(w.regular);
    cl += QStringLiteral("{{10:3:2:2~") + qtfWidest(closing, 2) + QStringLiteral(" [2 ");
    int taxCount = 0;
    for (const TaxRow &t : doc.taxRows) {
        if (!t.isLive())
            continue;
        ++taxCount;
        // The table has four columns, the first left empty. The closing ::t0 already opens the
        // empty first cell of the next line, so the next tax, or the total, goes on with its
        // second cell.
        cl += QStringLiteral(":: ") + esc(t.DESCRIPTION) + QStringLiteral(":: [> ") + AmountText(t.AMOUNT, 2)
            + QStringLiteral("]:: [> ") + AmountText(t.SUM, 2) + QStringLiteral("]::t0 ");
    }
    // With taxes above it the total gets a dividing line, t7; without them this is the second cell
    // of the table's only line and has none.
    cl += QStringLiteral("::") + (taxCount > 0 ? QStringLiteral("t7") : QStringLiteral("~"));
    cl += QStringLiteral(" :: [* [> Kokku]:: [> ") + AmountText(h.TOTALSUM, 2) + QStringLiteral("]]]}}");
    // The [2 opened here stays open across the signatures' table and is closed by the very last
    // bracket.
    cl += QStringLiteral("&&[2 ") + esc(h.INFO) + QStringLiteral("&&&&&");
    cl += QStringLiteral("{{1:1~ Väljastas: :: Võttis vastu:}}]");
    return out;
}
