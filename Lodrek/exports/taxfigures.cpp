#include "exports/taxfigures.h"

#include "data/booksversion.h"
#include "data/codepage.h"
#include "data/schema.h"
#include "data/sql.h"
#include "data/values.h"
#include "qtf/qtf.h"
#include "reports/entryslices.h"

#include <QCoreApplication>
#include <QHash>
#include <algorithm>
#include <functional>
#include <map>

using sql::Expr;

namespace {

const SqlId NETSUM{"NETSUM"};
const SqlId VATSUM{"VATSUM"};

QString tr(const char *text) { return QCoreApplication::translate("TaxReport", text); }

// The document types of one side: sales invoices and stock issues,
// purchase invoices and stock receipts.
QVariantList sideTypes(TaxSide side)
{
    return side == TaxSide::Sales ? QVariantList{QStringLiteral("C"), QStringLiteral("A")}
                                  : QVariantList{QStringLiteral("D"), QStringLiteral("B")};
}

// The tax rows of one side in the period.
Expr taxRows(const TaxPeriod &period, TaxSide side)
{
    Expr cond = Expr(col::DOCROW, col::ROWTYPE) == QVariant(QStringLiteral("S"));
    if (!period.from.isEmpty())
        cond = cond && Expr(col::DOCHEADER, col::TRDATE) >= QVariant(period.from);
    if (!period.to.isEmpty())
        cond = cond && Expr(col::DOCHEADER, col::TRDATE) <= QVariant(period.to);
    return cond && sql::in(Expr(col::DOCHEADER, col::DOCTYPE), sideTypes(side));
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

} // namespace

namespace {

// One side's tax rows, slice by slice of the documents of its types, summed
// per tax code.
ReportOutcome readSide(const QSqlDatabase &db, const TaxPeriod &period, TaxSide side, const EntrySlicing &slicing,
                       QList<TaxCodeSum> &rows, QString *error)
{
    rows.clear();
    Expr cond = Expr(col::DOCROW, col::ROWTYPE) == QVariant(QStringLiteral("S"));
    const Expr date = sql::unindexed(Expr(col::DOCHEADER, col::TRDATE));
    if (!period.from.isEmpty())
        cond = cond && (date >= QVariant(period.from));
    if (!period.to.isEmpty())
        cond = cond && (date <= QVariant(period.to));
    // The codes in the database's order (NULL first), each its sums in
    // millionths: whole numbers, added exactly whatever the slices.
    struct Units {
        QString taxId, description;
        qint64 base = 0, tax = 0;
    };
    auto before = [](const QVariant &a, const QVariant &b) { return compareAsDatabase(a, b) < 0; };
    std::map<QVariant, Units, decltype(before)> codes(before);
    auto units = [](const Expr &amount) {
        return sql::Expr::fromParts(QStringLiteral("sum(round(%1 * 1000000))").arg(amount.text()), {});
    };
    const Expr taxId(col::DOCROW, col::TAXID);
    sql::Query q(db);
    // The documents of each type of the side, in runs of the type index in
    // the order of their ids, so that a slice reads its rows where they lie
    // together: a document has a few rows, found through the document index.
    for (const QVariant &type : sideTypes(side)) {
        IndexSlices slices(db, col::DOCHEADER, col::DOCTYPE, std::max<qint64>(1, slicing.sliceRows / kScatteredRowsSlower),
                           IndexSlices::CutValues, IndexSlices::AnyValues, {type, type});
        for (Expr slice; slices.next(slice);) {
            const bool read =
                q.forEachRow(sql::Select({taxId, Expr(col::DOCROW, col::DESCRIPTION), units(Expr(col::DOCROW, col::AMOUNT)),
                                          units(Expr(col::DOCROW, col::SUM))})
                                 .from(col::DOCHEADER)
                                 .innerJoin(col::DOCROW, Expr(col::DOCHEADER, col::ID) == Expr(col::DOCROW, col::DOCID))
                                 .where(slice && cond)
                                 .groupBy({taxId}),
                             [&] {
                                 const QVariant id = q.value(0);
                                 auto at = codes.find(id);
                                 if (at == codes.end())
                                     at = codes.emplace(id, Units{id.toString(), {}, 0, 0}).first;
                                 // The description of the code's last row, as the database's
                                 // sum per code gave it.
                                 at->second.description = q.value(1).toString();
                                 at->second.base += qint64(q.value(2).toDouble());
                                 at->second.tax += qint64(q.value(3).toDouble());
                             });
            if (!read) {
                if (error)
                    *error = q.error().isEmpty() ? QStringLiteral("SQL error") : q.error();
                return ReportOutcome::Failed;
            }
            if (slicing.poll && !slicing.poll())
                return ReportOutcome::Canceled;
        }
        if (!slices.error().isEmpty()) {
            if (error)
                *error = slices.error();
            return ReportOutcome::Failed;
        }
    }
    for (auto &code : codes)
        rows.append({std::move(code.second.taxId), std::move(code.second.description), double(code.second.base) / 1e6,
                     double(code.second.tax) / 1e6});
    return ReportOutcome::Done;
}

} // namespace

std::optional<QList<TaxCodeSum>> readTaxCodeSums(const QSqlDatabase &db, const TaxPeriod &period, TaxSide side, QString *error)
{
    QList<TaxCodeSum> rows;
    if (readSide(db, period, side, {}, rows, error) != ReportOutcome::Done)
        return std::nullopt;
    return rows;
}

ReportOutcome readTaxReportSums(const QSqlDatabase &db, const TaxPeriod &period, const ReportStep &step, TaxReportSums &sums,
                                QString *error, const EntrySlicing &slicing)
{
    sums = {};
    BooksVersion mark;
    if (!readBooksVersion(db, mark, error))
        return ReportOutcome::Failed;
    if (const ReportOutcome o = readSide(db, period, TaxSide::Sales, slicing, sums.sales, error); o != ReportOutcome::Done)
        return o;
    if (step && !step())
        return ReportOutcome::Canceled;
    if (const ReportOutcome o = readSide(db, period, TaxSide::Purchases, slicing, sums.purchases, error);
        o != ReportOutcome::Done)
        return o;
    sql::Query versions(db);
    if (!booksAsMarked(versions, mark, error)) {
        sums = {};
        return ReportOutcome::Failed;
    }
    return ReportOutcome::Done;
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

// The month's sales base at one rate, as the database sums it.
struct RateRow {
    QVariant rate;
    QVariant base;
};

// The month as the books hold it.
struct KmdInfData {
    QList<SalesLine> sales;        // per invoice and rated tax code, ascending
    QList<PurchaseLine> purchases; // per invoice, ascending
    QHash<QString, Party> parties; // the clients the lines name, as far as they have a record
    QList<RateRow> salesByRate;    // every sales tax row, also of invoices without a line
    QVariant inputTax;             // the tax of every purchase tax row
};

// What the annex says of the month.
struct KmdInfFigures {
    QList<const SalesLine *> aLines; // of the clients reaching the threshold, ascending client code
    QList<const PurchaseLine *> bLines;
    qint64 base20 = 0; // cents
    qint64 base9 = 0;
    double inputTax = 0;
    QList<RateBase> outsideKmd2;
};

// The readers of the month: each runs its statement on q and reads every row;
// false when the statement or a row fails (q holds the error) or when the
// user cancels at one of its steps.

// Sales: one line per invoice and rated tax code.
bool readSales(sql::Query &q, const TaxPeriod &month, const StepCallback &next, QList<SalesLine> &out)
{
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
                    .orderBy({Expr(col::DOCHEADER, col::ID), Expr(col::DOCROW, col::TAXID)}))
        || !next())
        return false;
    const bool read = q.forEachRow([&] {
        // A code without a rate takes no part in the lines.
        if (IsNullValue(q.value(col::PRICE)))
            return;
        SalesLine l;
        l.docId = q.value(col::ID).toLongLong();
        l.docNo = q.value(col::DOCNO).toString();
        l.docDate = q.value(col::DOCDATE).toString();
        l.clientId = q.value(col::CLIENTID).toString();
        l.gross = ValueToDouble(q.value(col::TOTALSUM));
        l.net = ValueToDouble(q.value(NETSUM));
        l.rate = ValueToDouble(q.value(col::PRICE));
        l.vat = ValueToDouble(q.value(VATSUM));
        out.append(l);
    });
    return read && next();
}

// Purchases: one line per invoice with its whole tax.
bool readPurchases(sql::Query &q, const TaxPeriod &month, const StepCallback &next, QList<PurchaseLine> &out)
{
    sql::Select purchases{Expr(col::DOCHEADER, col::ID),       Expr(col::DOCHEADER, col::DOCNO),
                          Expr(col::DOCHEADER, col::DOCDATE),  Expr(col::DOCHEADER, col::CLIENTID),
                          Expr(col::DOCHEADER, col::TOTALSUM), sql::sum(Expr(col::DOCROW, col::SUM)).as(VATSUM)};
    if (!q.exec(fromTaxRows(purchases, month, TaxSide::Purchases)
                    .groupBy({Expr(col::DOCHEADER, col::ID)})
                    .orderBy({Expr(col::DOCHEADER, col::ID)}))
        || !next())
        return false;
    const bool read = q.forEachRow([&] {
        PurchaseLine l;
        l.docId = q.value(col::ID).toLongLong();
        l.docNo = q.value(col::DOCNO).toString();
        l.docDate = q.value(col::DOCDATE).toString();
        l.clientId = q.value(col::CLIENTID).toString();
        l.gross = ValueToDouble(q.value(col::TOTALSUM));
        l.vat = ValueToDouble(q.value(VATSUM));
        out.append(l);
    });
    return read && next();
}

// The clients of both sides' tax rows; the first record of a code counts.
bool readParties(sql::Query &q, const TaxPeriod &month, const StepCallback &next, QHash<QString, Party> &out)
{
    const sql::Select named{Expr(col::DOCHEADER, col::CLIENTID)};
    const Expr clientId(col::CLIENT, col::CLIENTID);
    if (!q.exec(sql::Select({clientId, Expr(col::CLIENT, col::REGNO), Expr(col::CLIENT, col::NAME)})
                    .from(col::CLIENT)
                    .where(sql::in(clientId, fromTaxRows(named, month, TaxSide::Sales))
                           || sql::in(clientId, fromTaxRows(named, month, TaxSide::Purchases)))
                    .orderBy({Expr(col::CLIENT, col::ID)})))
        return false;
    const bool read = q.forEachRow([&] {
        const QString id = q.value(col::CLIENTID).toString();
        if (!out.contains(id))
            out.insert(id, Party{q.value(col::REGNO).toString(), q.value(col::NAME).toString()});
    });
    return read && next();
}

// KMD2: the month's sales bases by rate and its input tax, over every tax
// row, also of invoices without a line.
bool readKmd2Sums(sql::Query &q, const TaxPeriod &month, const StepCallback &next, KmdInfData &d)
{
    sql::Select byRate{Expr(col::DOCROW, col::PRICE), sql::sum(Expr(col::DOCROW, col::AMOUNT)).as(col::AMOUNT)};
    if (!q.exec(fromTaxRows(byRate, month, TaxSide::Sales).groupBy({Expr(col::DOCROW, col::PRICE)})) || !next())
        return false;
    if (!q.forEachRow([&] { d.salesByRate.append({q.value(col::PRICE), q.value(col::AMOUNT)}); }) || !next())
        return false;
    // A sum over no rows is NULL: no input tax.
    const sql::FirstRow inputTax =
        q.scalar(fromTaxRows(sql::Select{sql::sum(Expr(col::DOCROW, col::SUM)).as(col::SUM)}, month, TaxSide::Purchases));
    if (inputTax.failed())
        return false;
    d.inputTax = inputTax.value();
    return next();
}

// Reads the month's lines, the clients they name and the KMD2 sums' rows.
// False when the user cancelled or a read failed (r says which).
bool readKmdInf(const QSqlDatabase &db, const TaxPeriod &month, const StepCallback &next, KmdInfData &d, KmdInfResult &r)
{
    sql::Query q(db);
    const bool read = next() && readSales(q, month, next, d.sales) && readPurchases(q, month, next, d.purchases)
        && readParties(q, month, next, d.parties) && readKmd2Sums(q, month, next, d);
    if (!read && r.status != KmdInfResult::Cancelled) {
        r.status = KmdInfResult::Failed;
        r.error = q.error();
    }
    return read;
}

// Whether a month's turnover (in cents) reaches the threshold of 1000 either way.
bool reachesThreshold(qint64 cents) { return cents >= 100000 || cents <= -100000; }

// The lines of every client whose lines' turnover (cents of each line,
// summed) reaches the threshold, in ascending client code and each client's
// lines in their order; lines without a client are left out.
template <class Line, class Cents>
QList<const Line *> listedLines(const QList<Line> &lines, Cents cents)
{
    std::map<QString, std::pair<qint64, QList<const Line *>>> byClient;
    for (const Line &l : lines) {
        if (l.clientId.isEmpty())
            continue;
        auto &[sum, own] = byClient[l.clientId];
        sum += cents(l);
        own.append(&l);
    }
    QList<const Line *> out;
    for (const auto &[clientId, entry] : byClient)
        if (reachesThreshold(entry.first))
            out += entry.second;
    return out;
}

// The annex's figures of the data; fills in the sales lines' totals and
// exception codes. False when the user cancelled.
bool computeKmdInf(KmdInfData &d, const StepCallback &next, KmdInfFigures &f)
{
    // Per invoice: the total without the tax of its rated codes; "03" when that
    // total exceeds the sum of its taxable bases, compared in cents.
    struct Invoice {
        double vat = 0;
        double net = 0;
    };
    std::map<qint64, Invoice> invoices;
    for (const SalesLine &l : d.sales) {
        Invoice &inv = invoices[l.docId];
        inv.vat += l.vat;
        inv.net += l.net;
    }
    for (SalesLine &l : d.sales) {
        const Invoice &inv = invoices[l.docId];
        l.total = l.gross - inv.vat;
        l.exception = CentsOf(l.total) > CentsOf(inv.net) ? QStringLiteral("03") : QString();
    }
    if (!next())
        return false;

    // An invoice at two rates counts its total twice, once per line.
    f.aLines = listedLines(d.sales, [](const SalesLine &l) { return CentsOf(l.total); });
    if (!next())
        return false;
    f.bLines = listedLines(d.purchases, [](const PurchaseLine &l) { return CentsOf(l.gross) - CentsOf(l.vat); });

    // The KMD2 line has fields for 20 and 9 per cent only; the other rates'
    // sales are kept to be named before the file is written.
    std::map<double, qint64, std::greater<>> others;
    qint64 withoutRate = 0;
    for (const RateRow &row : d.salesByRate) {
        const qint64 base = CentsOf(RoundValue(row.base, 2));
        const double rate = RoundValue(row.rate, 2);
        if (IsNullValue(row.rate))
            withoutRate += base;
        else if (rate == 20)
            f.base20 += base;
        else if (rate == 9)
            f.base9 += base;
        else
            others[rate] += base;
    }
    for (const auto &[rate, cents] : others)
        if (cents != 0)
            f.outsideKmd2.append({rate, cents});
    if (withoutRate != 0)
        f.outsideKmd2.append({std::nullopt, withoutRate});
    f.inputTax = RoundValue(d.inputTax, 2);
    return next();
}

// The rate's whole part, as the A line has it (20,4 gives 20).
QString wholeRate(double rate) { return QString::number(static_cast<qint64>(std::clamp(rate, -1e15, 1e15))); }

// The file's text. Data is put into the lines in one pass, so a "%1" in a
// name or number is written as it is.
QString formatKmdInf(const KmdInfData &d, const KmdInfFigures &f, const TaxPeriod &month, const QString &regNo)
{
    const auto none = [](bool empty) { return empty ? QStringLiteral("TRUE") : QStringLiteral("FALSE"); };
    QString text = FormatFields(QStringLiteral("header;%s;;%d;%d;1\n"),
                                {annexField(regNo), QString::number(DateTextYear(month.to).value_or(0)),
                                 QString::number(DateTextMonth(month.to).value_or(0))});
    text += FormatFields(QStringLiteral("KMD2;%s;%s;FALSE;FALSE;%s;%s;;;;;;%s;;;;;;;;;;;;;;"),
                         {none(f.aLines.isEmpty()), none(f.bLines.isEmpty()), amount(f.base20 / 100.0), amount(f.base9 / 100.0),
                          amount(f.inputTax)});
    for (const SalesLine *l : f.aLines) {
        const Party p = d.parties.value(l->clientId);
        text += FormatFields(QStringLiteral("\nA;%s;%s;%s;%s;%s;%d;;%s;%s"),
                             {annexField(p.regNo), annexField(p.name), annexField(l->docNo),
                              annexField(IsoToLocalDateText(l->docDate)), amount(l->total), wholeRate(l->rate), amount(l->net),
                              l->exception});
    }
    for (const PurchaseLine *l : f.bLines) {
        const Party p = d.parties.value(l->clientId);
        text += FormatFields(QStringLiteral("\nB;%s;%s;%s;%s;%s;;%s;"),
                             {annexField(p.regNo), annexField(p.name), annexField(l->docNo),
                              annexField(IsoToLocalDateText(l->docDate)), amount(l->gross), amount(l->vat)});
    }
    return text;
}

} // namespace

KmdInfResult buildKmdInf(const QSqlDatabase &db, const TaxPeriod &month, const QString &regNo, const StepCallback &step)
{
    KmdInfResult r;
    const StepCallback next = [&] {
        if (step && !step()) {
            r.status = KmdInfResult::Cancelled;
            return false;
        }
        return true;
    };
    KmdInfData data;
    KmdInfFigures figures;
    if (!readKmdInf(db, month, next, data, r) || !computeKmdInf(data, next, figures))
        return r;
    const QString text = formatKmdInf(data, figures, month, regNo);
    if (!next())
        return r;
    r.bytes = toWindows1252(text);
    r.outsideKmd2 = figures.outsideKmd2;
    r.status = KmdInfResult::Ok;
    return r;
}

QString outsideKmd2Notice(const QList<RateBase> &sales)
{
    QString text = tr("KMD2 rida sisaldab ainult 20 % ja 9 % määraga müüke. Välja jäävad müügid:");
    for (const RateBase &s : sales) {
        QString rate;
        if (s.rate) {
            // "24 %", "20,4 %": the rate without trailing zeros.
            rate = AmountText(*s.rate, 2);
            while (rate.endsWith(u'0'))
                rate.chop(1);
            if (rate.endsWith(u','))
                rate.chop(1);
            rate += QStringLiteral(" %");
        } else {
            rate = tr("ilma määrata");
        }
        text += u'\n' + rate + QStringLiteral(": ") + amount(s.cents / 100.0);
    }
    return text + u'\n' + tr("Kas jätkame?");
}
