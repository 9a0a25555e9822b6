#include "exports/taxfigures.h"

#include "data/codepage.h"
#include "data/schema.h"
#include "data/sql.h"
#include "data/values.h"
#include "qtf/qtf.h"

#include <QCoreApplication>
#include <map>

using sql::Expr;

namespace {

const SqlId NETSUM{"NETSUM"};
const SqlId VATSUM{"VATSUM"};

QString tr(const char *text) { return QCoreApplication::translate("TaxReport", text); }

// The tax rows of one side in the period.
Expr taxRows(const TaxPeriod &period, TaxSide side)
{
    Expr cond = Expr(col::DOCROW, col::ROWTYPE) == QVariant(QStringLiteral("S"));
    if (!period.from.isEmpty())
        cond = cond && Expr(col::DOCHEADER, col::TRDATE) >= QVariant(period.from);
    if (!period.to.isEmpty())
        cond = cond && Expr(col::DOCHEADER, col::TRDATE) <= QVariant(period.to);
    const QVariantList types = side == TaxSide::Sales ? QVariantList{QStringLiteral("C"), QStringLiteral("A")}
                                                      : QVariantList{QStringLiteral("D"), QStringLiteral("B")};
    return cond && sql::in(Expr(col::DOCHEADER, col::DOCTYPE), types);
}

sql::Select fromTaxRows(sql::Select select, const TaxPeriod &period, TaxSide side)
{
    select.from(col::DOCHEADER)
        .innerJoin(col::DOCROW, Expr(col::DOCHEADER, col::ID) == Expr(col::DOCROW, col::DOCID))
        .where(taxRows(period, side));
    return select;
}

QString amount(double v) { return AmountText(v, 2); }

// A field of the annex never carries its separator or a line end.
QString annexField(const QVariant &v)
{
    QString s = v.toString();
    for (QChar &c : s)
        if (c == u';' || c == u'\r' || c == u'\n')
            c = u' ';
    return s;
}

bool failed(sql::Query &q, KmdInfResult &r)
{
    if (q.error().isEmpty())
        return false;
    r.status = KmdInfResult::Failed;
    r.error = q.error();
    return true;
}

} // namespace

std::optional<QList<TaxCodeSum>> readTaxCodeSums(const QSqlDatabase &db, const TaxPeriod &period, TaxSide side, QString *error)
{
    sql::Query q(db);
    sql::Select select{Expr(col::DOCROW, col::TAXID), Expr(col::DOCROW, col::DESCRIPTION),
                       sql::sum(Expr(col::DOCROW, col::AMOUNT)).as(col::AMOUNT),
                       sql::sum(Expr(col::DOCROW, col::SUM)).as(col::SUM)};
    QList<TaxCodeSum> rows;
    bool ok = q.exec(
        fromTaxRows(select, period, side).groupBy({Expr(col::DOCROW, col::TAXID)}).orderBy({Expr(col::DOCROW, col::TAXID)}));
    while (ok && q.next())
        rows.append({q.value(col::TAXID).toString(), q.value(col::DESCRIPTION).toString(), ValueToDouble(q.value(col::AMOUNT)),
                     ValueToDouble(q.value(col::SUM))});
    if (!ok || !q.error().isEmpty()) {
        if (error)
            *error = q.error();
        return std::nullopt;
    }
    return rows;
}

QString taxReportHeaderQtf(const QString &companyName, const QString &periodLine)
{
    QString h = qtfEscape(companyName) + QStringLiteral("&");
    h += QStringLiteral("[> [1 %1: ??P/??C&]]").arg(tr("Leht"));
    h += QStringLiteral("[3 [* %1 ]]&").arg(tr("Maksude aruanne"));
    h += QStringLiteral("[2 ") + periodLine + QStringLiteral("]&");
    h += QStringLiteral("[1* {{1:3:1:1~;t5b5 ");
    h += QStringLiteral("%1:: %2:: [> %3]:: [> %4]").arg(tr("Rida"), tr("Nimetus"), tr("Alus"), tr("Maks"));
    h += QStringLiteral("}}]");
    return h;
}

QString taxReportSideQtf(const QList<TaxCodeSum> &rows, TaxSide side, TaxTotals &overall)
{
    const bool sales = side == TaxSide::Sales;
    const double sign = sales ? 1 : -1;
    QString t = sales ? tr("Müügid") : tr("Ostud");
    t += QStringLiteral("[1 {{1:3:1:1~ ");
    TaxTotals own;
    for (const TaxCodeSum &r : rows) {
        t += QStringLiteral("[* %1:: %2:: [> %3]:: [> %4]]:: ")
                 .arg(qtfEscape(r.taxId), qtfEscape(r.description), amount(sign * r.base), amount(sign * r.tax));
        own.base += sign * r.base;
        own.tax += sign * r.tax;
        overall.base += sign * r.base;
        overall.tax += sign * r.tax;
    }
    const QString kokku = tr("Kokku");
    if (sales) {
        t += QStringLiteral("[* %1 :: :: [> %2]:: [> %3]]}}]")
                 .arg(kokku, amount(RoundCents(own.base)), amount(RoundCents(own.tax)));
    } else {
        t += QStringLiteral("[* %1 :: :: [> %2]:: [> %3]]::t5 ")
                 .arg(kokku, amount(RoundCents(own.base)), amount(RoundCents(own.tax)));
        t += QStringLiteral("[* [2 %1 :: :: [> %2]:: [> %3]]]}}]")
                 .arg(kokku, amount(RoundCents(overall.base)), amount(RoundCents(overall.tax)));
    }
    return t;
}

namespace {

// One sales tax code of one invoice.
struct SalesLine {
    qint64 docId = 0;
    QString docNo;
    QString docDate;
    QString clientId;
    double gross = 0; // the header's total
    double total = 0; // the invoice's total without tax
    double net = 0;   // taxable base at this rate
    double rate = 0;
    double vat = 0;
    QString exception; // "03" when part of the invoice is untaxed
};

struct PurchaseLine {
    qint64 docId = 0;
    QString docNo;
    QString docDate;
    QString clientId;
    double gross = 0;
    double vat = 0;
};

struct Party {
    QString regNo;
    QString name;
};

// The client's registration code and name; empty texts without a record.
std::optional<Party> readParty(sql::Query &q, const QString &clientId)
{
    if (!q.exec(sql::Select({col::REGNO, col::NAME}).from(col::CLIENT).where(col::CLIENTID == QVariant(clientId)).limit(1)))
        return std::nullopt;
    Party p;
    if (q.next()) {
        p.regNo = q.value(col::REGNO).toString();
        p.name = q.value(col::NAME).toString();
    }
    if (!q.error().isEmpty())
        return std::nullopt;
    return p;
}

// Whether a month's turnover (in cents) reaches the threshold of 1000 either way.
bool reachesThreshold(qint64 cents) { return cents >= 100000 || cents <= -100000; }

// Appends the lines of every client whose lines' turnover (cents of each line,
// summed) reaches the threshold, in ascending client code and each client's
// lines in their order; lines without a client are left out. False when a
// client could not be read (the error is in party).
template <class Line>
bool partyLines(const QList<Line> &lines, const std::function<qint64(const Line &)> &cents, sql::Query &party,
                const std::function<QString(const Party &, const Line &)> &write, QString &out)
{
    std::map<QString, std::pair<qint64, QList<const Line *>>> byClient;
    for (const Line &l : lines) {
        if (l.clientId.isEmpty())
            continue;
        auto &[sum, own] = byClient[l.clientId];
        sum += cents(l);
        own.append(&l);
    }
    for (const auto &[clientId, entry] : byClient) {
        if (!reachesThreshold(entry.first))
            continue;
        const std::optional<Party> p = readParty(party, clientId);
        if (!p)
            return false;
        for (const Line *l : entry.second)
            out += write(*p, *l);
    }
    return true;
}

} // namespace

KmdInfResult buildKmdInf(const QSqlDatabase &db, const TaxPeriod &month, const QString &regNo, const StepCallback &step)
{
    KmdInfResult r;
    const auto next = [&] {
        if (step && !step()) {
            r.status = KmdInfResult::Cancelled;
            return false;
        }
        return true;
    };
    sql::Query q(db);
    sql::Query party(db);

    if (!next()) // the scratch work of the run starts
        return r;
    const QString header = QStringLiteral("header;%1;;%2;%3;1\n")
                               .arg(annexField(regNo))
                               .arg(DateTextYear(month.to).value_or(0))
                               .arg(DateTextMonth(month.to).value_or(0));
    if (!next())
        return r;

    // Sales: one line per invoice and tax code.
    sql::Select sales{Expr(col::DOCHEADER, col::ID),
                      Expr(col::DOCHEADER, col::DOCNO),
                      Expr(col::DOCHEADER, col::DOCDATE),
                      Expr(col::DOCHEADER, col::CLIENTID),
                      Expr(col::DOCHEADER, col::TOTALSUM),
                      Expr(col::DOCROW, col::TAXID),
                      sql::sum(Expr(col::DOCROW, col::AMOUNT)).as(NETSUM),
                      Expr(col::DOCROW, col::PRICE),
                      sql::sum(Expr(col::DOCROW, col::SUM)).as(VATSUM)};
    if (!q.exec(fromTaxRows(sales, month, TaxSide::Sales)
                    .groupBy({Expr(col::DOCHEADER, col::ID), Expr(col::DOCROW, col::TAXID)})
                    .orderBy({Expr(col::DOCHEADER, col::ID), Expr(col::DOCROW, col::TAXID)}))) {
        failed(q, r);
        return r;
    }
    if (!next())
        return r;
    QList<SalesLine> lines;
    while (q.next()) {
        // A code without a rate takes no part in the annex.
        if (IsNullValue(q.value(col::PRICE)))
            continue;
        SalesLine l;
        l.docId = q.value(col::ID).toLongLong();
        l.docNo = q.value(col::DOCNO).toString();
        l.docDate = q.value(col::DOCDATE).toString();
        l.clientId = q.value(col::CLIENTID).toString();
        l.gross = ValueToDouble(q.value(col::TOTALSUM));
        l.net = ValueToDouble(q.value(NETSUM));
        l.rate = ValueToDouble(q.value(col::PRICE));
        l.vat = ValueToDouble(q.value(VATSUM));
        lines.append(l);
    }
    if (failed(q, r) || !next())
        return r;

    // Per invoice: the total without the tax of its rated codes; "03" when that
    // total exceeds the sum of its taxable bases, compared in cents.
    struct Invoice {
        double vat = 0;
        double net = 0;
    };
    std::map<qint64, Invoice> invoices;
    for (const SalesLine &l : lines) {
        Invoice &inv = invoices[l.docId];
        inv.vat += l.vat;
        inv.net += l.net;
    }
    if (!next())
        return r;
    for (SalesLine &l : lines) {
        const Invoice &inv = invoices[l.docId];
        l.total = l.gross - inv.vat;
        l.exception = CentsOf(l.total) > CentsOf(inv.net) ? QStringLiteral("03") : QString();
    }
    if (!next())
        return r;

    // Clients in ascending code whose lines' totals reach the threshold; an
    // invoice at two rates counts its total twice, once per line.
    QString aText;
    const bool aRead = partyLines<SalesLine>(
        lines, [](const SalesLine &l) { return CentsOf(l.total); }, party,
        [](const Party &p, const SalesLine &l) {
            return QStringLiteral("\nA;%1;%2;%3;%4;%5;%6;;%7;%8")
                .arg(annexField(p.regNo), annexField(p.name), annexField(l.docNo), annexField(IsoToLocalDateText(l.docDate)),
                     amount(l.total))
                .arg(static_cast<int>(l.rate))
                .arg(amount(l.net), l.exception);
        },
        aText);
    if (!aRead) {
        failed(party, r);
        return r;
    }
    if (!next())
        return r;

    // Purchases: one line per invoice with its whole tax.
    sql::Select purchases{Expr(col::DOCHEADER, col::ID),       Expr(col::DOCHEADER, col::DOCNO),
                          Expr(col::DOCHEADER, col::DOCDATE),  Expr(col::DOCHEADER, col::CLIENTID),
                          Expr(col::DOCHEADER, col::TOTALSUM), sql::sum(Expr(col::DOCROW, col::SUM)).as(VATSUM)};
    if (!q.exec(fromTaxRows(purchases, month, TaxSide::Purchases)
                    .groupBy({Expr(col::DOCHEADER, col::ID)})
                    .orderBy({Expr(col::DOCHEADER, col::ID)}))) {
        failed(q, r);
        return r;
    }
    if (!next())
        return r;
    QList<PurchaseLine> bought;
    while (q.next()) {
        PurchaseLine l;
        l.docId = q.value(col::ID).toLongLong();
        l.docNo = q.value(col::DOCNO).toString();
        l.docDate = q.value(col::DOCDATE).toString();
        l.clientId = q.value(col::CLIENTID).toString();
        l.gross = ValueToDouble(q.value(col::TOTALSUM));
        l.vat = ValueToDouble(q.value(VATSUM));
        bought.append(l);
    }
    if (failed(q, r) || !next())
        return r;
    if (!next())
        return r;
    QString bText;
    const bool bRead = partyLines<PurchaseLine>(
        bought, [](const PurchaseLine &l) { return CentsOf(l.gross) - CentsOf(l.vat); }, party,
        [](const Party &p, const PurchaseLine &l) {
            return QStringLiteral("\nB;%1;%2;%3;%4;%5;;%6;")
                .arg(annexField(p.regNo), annexField(p.name), annexField(l.docNo), annexField(IsoToLocalDateText(l.docDate)),
                     amount(l.gross), amount(l.vat));
        },
        bText);
    if (!bRead) {
        failed(party, r);
        return r;
    }

    // KMD2: the month's sales bases at 20 and 9 per cent and its input tax,
    // over every tax row, also of invoices without a line above.
    sql::Select byRate{Expr(col::DOCROW, col::PRICE), sql::sum(Expr(col::DOCROW, col::AMOUNT)).as(col::AMOUNT)};
    if (!q.exec(fromTaxRows(byRate, month, TaxSide::Sales).groupBy({Expr(col::DOCROW, col::PRICE)}))) {
        failed(q, r);
        return r;
    }
    if (!next())
        return r;
    qint64 base20 = 0;
    qint64 base9 = 0;
    while (q.next()) {
        const double rate = RoundValue(q.value(col::PRICE), 2);
        const qint64 base = CentsOf(RoundValue(q.value(col::AMOUNT), 2));
        if (rate == 20)
            base20 += base;
        else if (rate == 9)
            base9 += base;
    }
    if (failed(q, r) || !next())
        return r;
    const sql::FirstRow inputTax =
        q.scalar(fromTaxRows(sql::Select{sql::sum(Expr(col::DOCROW, col::SUM)).as(col::SUM)}, month, TaxSide::Purchases));
    if (inputTax.failed()) {
        failed(q, r);
        return r;
    }
    if (!next())
        return r;

    const QString kmd2 = QStringLiteral("KMD2;%1;%2;FALSE;FALSE;%3;%4;;;;;;%5;;;;;;;;;;;;;;")
                             .arg(aText.isEmpty() ? QStringLiteral("TRUE") : QStringLiteral("FALSE"),
                                  bText.isEmpty() ? QStringLiteral("TRUE") : QStringLiteral("FALSE"), amount(base20 / 100.0),
                                  amount(base9 / 100.0), amount(RoundValue(inputTax.value(), 2)));
    r.bytes = toWindows1252(header + kmd2 + aText + bText);
    r.status = KmdInfResult::Ok;
    return r;
}
