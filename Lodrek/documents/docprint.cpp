#include "documents/docprint.h"

#include "data/centsums.h"
#include "data/globals.h"
#include "data/schema.h"
#include "data/sql.h"
#include "data/values.h"
#include "qtf/qtf.h"

namespace {

QString esc(const QVariant &v)
{
    if (IsNullValue(v))
        return QString();
    if (v.typeId() == QMetaType::QDate)
        return qtfEscape(DateDisplayText(v.toDate()));
    return qtfEscape(v.toString());
}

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
    if (row.failed())
        *error = q.error();
    if (!row.hasRow())
        return std::nullopt;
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
    if (doc.docType == QLatin1String("A"))
        hd += QStringLiteral("Arveldusarve  ") + qtfEscape(bankAccountNo) + QStringLiteral(" &Pank  ") + qtfEscape(bankCode)
            + QStringLiteral(" &");
    if (!IsNullValue(org.value(col::PHONE)))
        hd += QStringLiteral("Telefon ") + esc(org.value(col::PHONE)) + QStringLiteral(" &");
    if (!IsNullValue(org.value(col::FAX)))
        hd += QStringLiteral("Faks  ") + esc(org.value(col::FAX)) + QStringLiteral(" &");
    if (!IsNullValue(org.value(col::VATNO)))
        hd += QStringLiteral("KMKR  ") + esc(org.value(col::VATNO)) + QStringLiteral(" &");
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
    hd += QStringLiteral("{{10:2:2:2:2~t7;b7 [* [2 Nimetus:: [> Km]:: [> Kogus]:: [> Hind]:: [> Summa]]]}}");

    std::vector<const DocRow *> printed;
    for (const DocRow &r : doc.rows)
        if (r.isLive())
            printed.push_back(&r);
    QString &rows = out.rows;
    rows += QStringLiteral("{{10:2:2:2:2~;") + (printed.size() == 1 ? QStringLiteral("b7") : QString()) + QStringLiteral(" [2");
    for (size_t i = 0; i < printed.size(); ++i) {
        const DocRow &r = *printed[i];
        QVariant rate;
        if (!hasNoValue(r.TAXID) && taxes)
            if (const std::optional<TaxInfo> t = taxes(r.TAXID.toString()))
                rate = t->rate;
        rows += QLatin1Char(' ') + esc(r.ITEMID) + QLatin1Char(' ') + esc(r.DESCRIPTION) + QStringLiteral(":: [> ")
            + AmountText(rate, 1) + QStringLiteral("%]:: [> ") + quantityText(r.AMOUNT) + QStringLiteral("]:: [> ")
            + AmountText(r.PRICE, 2) + QStringLiteral("]:: [> ") + AmountText(r.SUM, 2) + QLatin1Char(']');
        if (i + 1 < printed.size())
            rows += QStringLiteral("::");
        if (i + 2 == printed.size())
            rows += QStringLiteral("b7");
    }
    rows += QStringLiteral("]}}&");

    QString &cl = out.closing;
    cl += QStringLiteral("{{10:3:2:2~ [2 ");
    int taxCount = 0;
    for (const TaxRow &t : doc.taxRows) {
        if (!t.isLive())
            continue;
        ++taxCount;
        cl += QStringLiteral(":: ") + esc(t.DESCRIPTION) + QStringLiteral(":: [> ") + AmountText(t.AMOUNT, 2)
            + QStringLiteral("]:: [> ") + AmountText(t.SUM, 2) + QStringLiteral("]::t0 ");
    }
    cl += QStringLiteral("::") + (taxCount > 0 ? QStringLiteral("t7") : QStringLiteral("~"));
    cl += QStringLiteral(" :: [* [> Kokku]:: [> ") + AmountText(h.TOTALSUM, 2) + QStringLiteral("]]]}}");
    cl += QStringLiteral("&&[2 ") + esc(h.INFO) + QStringLiteral("&&&&&");
    cl += QStringLiteral("{{1:1~ Väljastas: :: Võttis vastu:}}]");
    return out;
}
