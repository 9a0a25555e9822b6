#include "exports/taxfigures.h"

#include "data/booksversion.h"
#include "data/centsums.h"
#include "data/codepage.h"
#include "data/dberror.h"
#include "data/schema.h"
#include "data/sql.h"
#include "data/values.h"
#include "qtf/qtf.h"
#include "reports/entryslices.h"

#include <QCoreApplication>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <functional>
#include <deque>
#include <map>

using sql::Expr;

namespace {

const SqlId NETSUM{"NETSUM"};

// The lines of the annex made and encoded at once: some milliseconds' work.
constexpr qsizetype kKmdInfSliceLines = 2000;
// The steps of the annex's making, of kKmdInfSteps: the reads, the figures
// and the file's text.
constexpr int kKmdInfFormatSteps = 6;
const SqlId VATSUM{"VATSUM"};

QString tr(const char *text) { return QCoreApplication::translate("TaxReport", text); }

// The document types of one side: sales invoices and stock issues,
// purchase invoices and stock receipts.
QVariantList sideTypes(TaxSide side)
{
    return side == TaxSide::Sales ? QVariantList{QStringLiteral("C"), QStringLiteral("A")}
                                  : QVariantList{QStringLiteral("D"), QStringLiteral("B")};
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
    // The codes in the database's order (NULL first), each its exact sums,
    // which add up the same whatever the slices.
    struct Units {
        QString taxId, description;
        MoneySum base, tax;
    };
    auto before = [](const QVariant &a, const QVariant &b) { return compareAsDatabase(a, b) < 0; };
    std::map<QVariant, Units, decltype(before)> codes(before);
    if (!sql::registerCentFunctions(db, error))
        return ReportOutcome::Failed;
    const Expr taxId(col::DOCROW, col::TAXID);
    sql::Query q(db);
    // The documents of each type of the side, in runs of the type index in
    // the order of their ids, so that a slice reads its rows where they lie
    // together: a document has a few rows, found through the document index.
    for (const QVariant &type : sideTypes(side)) {
        IndexSlices slices(db, col::DOCHEADER, col::DOCTYPE, scatteredSliceRows(slicing.sliceRows), IndexSlices::CutValues,
                           IndexSlices::AnyValues, {type, type});
        for (Expr slice; slices.next(slice);) {
            bool valid = true;
            const bool read = q.forEachRow(
                sql::Select({taxId, Expr(col::DOCROW, col::DESCRIPTION), sql::moneySum(Expr(col::DOCROW, col::AMOUNT)),
                             sql::moneySum(Expr(col::DOCROW, col::SUM))})
                    .from(col::DOCHEADER)
                    .innerJoin(col::DOCROW, Expr(col::DOCHEADER, col::ID) == Expr(col::DOCROW, col::DOCID))
                    .where(slice && cond)
                    .groupBy({taxId}),
                [&] {
                    const QVariant id = q.value(0);
                    auto at = codes.find(id);
                    if (at == codes.end())
                        at = codes.emplace(id, Units{id.toString(), {}, {}, {}}).first;
                    // The description of the code's last row, as the database's
                    // sum per code gave it.
                    at->second.description = q.value(1).toString();
                    MoneySum base, tax;
                    valid = valid && MoneySum::fromValue(q.value(2), base) && MoneySum::fromValue(q.value(3), tax);
                    at->second.base += base;
                    at->second.tax += tax;
                });
            if (!read || !valid) {
                if (error)
                    *error = q.error().isEmpty() ? unknownDbErrorText() : q.error();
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
        rows.append({std::move(code.second.taxId), std::move(code.second.description), code.second.base, code.second.tax});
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
    const auto withSign = [sales](const MoneySum &sum) { return sales ? sum : -sum; };
    QString t = sales ? tr("Müügid") : tr("Ostud");
    t += QStringLiteral("[1 {{1:3:1:1~ ");
    TaxTotals own;
    for (const TaxCodeSum &r : rows) {
        const MoneySum base = withSign(r.base), tax = withSign(r.tax);
        t += QStringLiteral("[* %1:: %2:: [> %3]:: [> %4]]:: ")
                 .arg(qtfEscape(r.taxId), qtfEscape(r.description), amount(base.rounded()), amount(tax.rounded()));
        own.base += base;
        own.tax += tax;
        overall.base += base;
        overall.tax += tax;
    }
    const QString kokku = tr("Kokku");
    if (sales) {
        t += QStringLiteral("[* %1 :: :: [> %2]:: [> %3]]}}]").arg(kokku, amount(own.base.rounded()), amount(own.tax.rounded()));
    } else {
        t +=
            QStringLiteral("[* %1 :: :: [> %2]:: [> %3]]::t5 ").arg(kokku, amount(own.base.rounded()), amount(own.tax.rounded()));
        t += QStringLiteral("[* [2 %1 :: :: [> %2]:: [> %3]]]}}]")
                 .arg(kokku, amount(overall.base.rounded()), amount(overall.tax.rounded()));
    }
    return t;
}

namespace {

// What a line of either side takes from its invoice's header.
struct InvoiceHead {
    qint64 docId = 0;
    QString docNo;
    QString docDate;
    QString clientId;
    MoneySum gross; // the header's total
};

// One sales tax code of one invoice; its money exact, rounded as printed.
struct SalesLine : InvoiceHead {
    MoneySum total; // the invoice's total without tax
    MoneySum net;   // taxable base at this rate
    double rate = 0;
    MoneySum vat;
    QString exception; // "03" when part of the invoice is untaxed
};

// One purchase invoice with its whole tax.
struct PurchaseLine : InvoiceHead {
    MoneySum vat;
};

struct Party {
    QString regNo;
    QString name;
};

// The month's sales base at one rate, the exact sum of its rows.
struct RateRow {
    QVariant rate;
    MoneySum base;
};

// The month as the books hold it.
struct KmdInfData {
    // In the order read: by date, each invoice's lines together (by tax code).
    // Kept in blocks: a month's lines grow without being moved or copied at
    // once, and a line stays where it is as the next come.
    std::deque<SalesLine> sales;        // per invoice and rated tax code
    std::deque<PurchaseLine> purchases; // per invoice
    QHash<QString, Party> parties;      // the clients the lines name, as far as they have a record
    QList<RateRow> salesByRate;         // every sales tax row, also of invoices without a line
    MoneySum inputTax;                  // the tax of every purchase tax row
    bool unreadSum = false;             // a sum the database gave did not read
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

// The month is read in slices of its documents, each slice's statements
// read to their end before the window answers; the slices together give
// what one read of the month gives.

// A slice of the month's documents: some of one transaction date, by id,
// after the last of the slice before. A slice is a range of the date index
// (the date, then ids), not a list of ids: a statement binding thousands of
// values costs its parse time squared, and a range across dates would be
// scanned from its first date's start for every slice.
struct DocumentSlice {
    QVariant afterDate, afterId; // the last of the slice before; none for the first
    QVariant date;               // the slice's date
    QVariant lastId;             // none when the slice holds no document
    int documents = 0;
};

// The month's documents after (afterDate, afterId) by transaction date and
// id, all of them without afterId. The month has both bounds (the annex is of
// one month), so no document without a date comes into it.
Expr documentsAfter(const TaxPeriod &month, const QVariant &afterDate, const QVariant &afterId)
{
    const Expr date(col::DOCHEADER, col::TRDATE);
    Expr cond;
    // After a document of the month its start is implied: on the index, the
    // range of every slice would start at the month's start.
    if (!month.from.isEmpty())
        cond = (afterId.isValid() ? sql::unindexed(date) : date) >= QVariant(month.from);
    if (!month.to.isEmpty())
        cond = cond && date <= QVariant(month.to);
    if (afterId.isValid())
        cond = cond
            && Expr::fromParts(QStringLiteral("(%1, %2) > (?, ?)").arg(date.text(), Expr(col::DOCHEADER, col::ID).text()),
                               {afterDate, afterId});
    return cond;
}

// The documents of the slice, through the date index; none of an empty one,
// whose statements still read the tables.
Expr sliceDocuments(const DocumentSlice &slice)
{
    const Expr id(col::DOCHEADER, col::ID);
    if (!slice.lastId.isValid())
        return sql::in(id, QVariantList{});
    Expr cond = Expr(col::DOCHEADER, col::TRDATE) == slice.date && id <= slice.lastId;
    if (slice.afterId.isValid() && compareAsDatabase(slice.afterDate, slice.date) == 0)
        cond = cond && id > slice.afterId;
    return cond;
}

// The tax rows of one side in the slice: its documents through the date
// index, their rows through the rows' document index.
sql::Select fromSliceRows(sql::Select select, TaxSide side, const DocumentSlice &slice)
{
    select.from(col::DOCHEADER)
        .innerJoin(col::DOCROW, Expr(col::DOCHEADER, col::ID) == Expr(col::DOCROW, col::DOCID))
        .where(sliceDocuments(slice) && Expr(col::DOCROW, col::ROWTYPE) == QVariant(QStringLiteral("S"))
               && sql::in(sql::unindexed(Expr(col::DOCHEADER, col::DOCTYPE)), sideTypes(side)));
    return select;
}

// The statements of a slice, each on its own query, so that each is
// prepared once for the month.
struct SliceQueries {
    explicit SliceQueries(const QSqlDatabase &db) : sales(db), purchases(db), byRate(db), inputTax(db) {}
    sql::Query sales, purchases, byRate, inputTax;
    // The error of the statement that failed.
    QString error() const
    {
        for (const sql::Query *q : {&sales, &purchases, &byRate, &inputTax})
            if (!q->error().isEmpty())
                return q->error();
        return {};
    }
};

// The columns of a line's invoice, read first in every row of readLines;
// the side's own columns follow from OwnColumns on. A row's values are read
// by their place: a name looked up for each value was most of the read.
enum HeadColumn { HeadId, HeadDocNo, HeadDocDate, HeadClientId, HeadTotal, OwnColumns };

// The lines of one side in the slice, a line per invoice (and per the values
// of further grouping columns), ascending; line(head) reads a row's own
// columns from q.
template <class Line, class ReadLine>
bool readLines(sql::Query &q, TaxSide side, const DocumentSlice &slice, const QList<Expr> &columns, const QList<Expr> &groups,
               std::deque<Line> &out, ReadLine readLine)
{
    QList<Expr> all{Expr(col::DOCHEADER, col::ID), Expr(col::DOCHEADER, col::DOCNO), Expr(col::DOCHEADER, col::DOCDATE),
                    Expr(col::DOCHEADER, col::CLIENTID), Expr(col::DOCHEADER, col::TOTALSUM)};
    all += columns;
    // By the unindexed id: in the order of the document table the planner
    // would read every row of the books for each slice.
    QList<Expr> by{sql::unindexed(Expr(col::DOCHEADER, col::ID))};
    by += groups;
    return q.forEachRow(fromSliceRows(sql::Select(all), side, slice).groupBy(by).orderBy(by), [&] {
        Line l;
        l.docId = q.value(HeadId).toLongLong();
        l.docNo = q.value(HeadDocNo).toString();
        l.docDate = q.value(HeadDocDate).toString();
        l.clientId = q.value(HeadClientId).toString();
        l.gross = MoneySum(ValueToDouble(q.value(HeadTotal)));
        if (readLine(l))
            out.push_back(std::move(l));
    });
}

// A sum the database gave (sql::moneySum) added to sum; unread set when it
// is none. True, so that a line is still taken and the read goes on to its
// end.
bool addSum(MoneySum &sum, const QVariant &value, bool &unread)
{
    MoneySum read;
    if (MoneySum::fromValue(value, read))
        sum += read;
    else
        unread = true;
    return true;
}

// Sales: one line per invoice and rated tax code, by invoice and code.
bool readSales(sql::Query &q, const DocumentSlice &slice, std::deque<SalesLine> &out, bool &unread)
{
    enum { Net = OwnColumns, Rate, Vat };
    return readLines(q, TaxSide::Sales, slice,
                     {sql::moneySum(Expr(col::DOCROW, col::AMOUNT)).as(NETSUM), Expr(col::DOCROW, col::PRICE),
                      sql::moneySum(Expr(col::DOCROW, col::SUM)).as(VATSUM)},
                     {Expr(col::DOCROW, col::TAXID)}, out, [&q, &unread](SalesLine &l) {
                         // A code without a rate takes no part in the lines.
                         const QVariant rate = q.value(Rate);
                         if (IsNullValue(rate))
                             return false;
                         l.rate = ValueToDouble(rate);
                         return addSum(l.net, q.value(Net), unread) && addSum(l.vat, q.value(Vat), unread);
                     });
}

// Purchases: one line per invoice with its whole tax.
bool readPurchases(sql::Query &q, const DocumentSlice &slice, std::deque<PurchaseLine> &out, bool &unread)
{
    return readLines(q, TaxSide::Purchases, slice, {sql::moneySum(Expr(col::DOCROW, col::SUM)).as(VATSUM)}, {}, out,
                     [&q, &unread](PurchaseLine &l) { return addSum(l.vat, q.value(OwnColumns), unread); });
}

// KMD2: the slice's sales bases by rate, added exactly to those of the
// slices before (one row per rate, as the database groups them), over every
// sales tax row, also of invoices without a line.
bool readSalesByRate(sql::Query &q, const DocumentSlice &slice, KmdInfData &d)
{
    sql::Select byRate{Expr(col::DOCROW, col::PRICE), sql::moneySum(Expr(col::DOCROW, col::AMOUNT)).as(col::AMOUNT)};
    return q.forEachRow(fromSliceRows(byRate, TaxSide::Sales, slice).groupBy({Expr(col::DOCROW, col::PRICE)}), [&] {
        const QVariant rate = q.value(col::PRICE);
        auto same = std::find_if(d.salesByRate.begin(), d.salesByRate.end(),
                                 [&rate](const RateRow &r) { return compareAsDatabase(r.rate, rate) == 0; });
        if (same == d.salesByRate.end()) {
            d.salesByRate.append({rate, {}});
            same = d.salesByRate.end() - 1;
        }
        addSum(same->base, q.value(col::AMOUNT), d.unreadSum);
    });
}

// KMD2: the slice's input tax, over every purchase tax row, added exactly.
// Read to its end, so that no read of the file stays open between two
// slices.
bool readInputTax(sql::Query &q, const DocumentSlice &slice, KmdInfData &d)
{
    return q.forEachRow(
        fromSliceRows(sql::Select{sql::moneySum(Expr(col::DOCROW, col::SUM)).as(col::SUM)}, TaxSide::Purchases, slice),
        [&] { addSum(d.inputTax, q.value(col::SUM), d.unreadSum); });
}

// KMD2: the slice's input tax as the sum of its purchase lines' tax from
// firstLine on (each purchase tax row is in one line), read once with them;
// the slice's rows summed once more (readInputTax) only when a line's tax
// holds amounts beyond the exact range, whose sum depends on its order.
bool addInputTax(sql::Query &q, const DocumentSlice &slice, qsizetype firstLine, KmdInfData &d)
{
    MoneySum tax;
    for (auto line = d.purchases.cbegin() + firstLine; line != d.purchases.cend(); ++line) {
        if (line->vat.hasBeyond())
            return readInputTax(q, slice, d);
        tax += line->vat;
    }
    d.inputTax += tax;
    return true;
}

// The next slice of the month's documents after the slice before (by
// transaction date and id, through the date index): at most `count`, all of
// one date.
bool nextSlice(sql::Query &q, const TaxPeriod &month, int count, DocumentSlice &slice)
{
    slice.afterDate = slice.date;
    slice.afterId = slice.lastId;
    slice.documents = 0;
    bool otherDate = false;
    return q.forEachRow(sql::Select({Expr(col::DOCHEADER, col::TRDATE), Expr(col::DOCHEADER, col::ID)})
                            .from(col::DOCHEADER)
                            .where(documentsAfter(month, slice.afterDate, slice.afterId))
                            .orderBy({Expr(col::DOCHEADER, col::TRDATE), Expr(col::DOCHEADER, col::ID)})
                            .limit(count),
                        [&] {
                            // Read to its end, so that no read of the file
                            // stays open; the documents of a later date wait.
                            otherDate = otherDate || (slice.documents > 0 && compareAsDatabase(q.value(0), slice.date) != 0);
                            if (otherDate)
                                return;
                            slice.date = q.value(0);
                            slice.lastId = q.value(1);
                            ++slice.documents;
                        });
}

// The clients the lines name, read in slices of their records by id; the
// first record of a code counts.
bool readParties(sql::Query &q, KmdInfData &d, int sliceRows, const StepCallback &poll)
{
    QSet<QString> named;
    for (const SalesLine &l : std::as_const(d.sales))
        named.insert(l.clientId);
    for (const PurchaseLine &l : std::as_const(d.purchases))
        named.insert(l.clientId);
    QVariant lastId;
    for (;;) {
        int read = 0;
        Expr cond;
        if (lastId.isValid())
            cond = Expr(col::ID) > lastId;
        if (!q.forEachRow(sql::Select({col::ID, col::CLIENTID, col::REGNO, col::NAME})
                              .from(col::CLIENT)
                              .where(cond)
                              .orderBy({col::ID})
                              .limit(sliceRows),
                          [&] {
                              ++read;
                              lastId = q.value(col::ID);
                              const QString id = q.value(col::CLIENTID).toString();
                              if (named.contains(id) && !d.parties.contains(id))
                                  d.parties.insert(id, Party{q.value(col::REGNO).toString(), q.value(col::NAME).toString()});
                          }))
            return false;
        if (read < sliceRows || !lastId.isValid())
            return true;
        if (poll && !poll())
            return false;
    }
}

// Reads the month's lines, the clients they name and the KMD2 sums' rows in
// slices, calling polled between two; of one moment of the books or failed
// with "Kanded muutusid aruande koostamise ajal". False when the user
// cancelled (next or polled said so) or a read failed (r says which).
bool readKmdInf(const QSqlDatabase &db, const TaxPeriod &month, const StepCallback &next, const StepCallback &polled,
                int sliceDocuments, KmdInfData &d, KmdInfResult &r)
{
    sql::Query q(db);
    SliceQueries slices(db);
    sql::Query documents(db);
    sql::Query versions(db);
    const auto failed = [&r](const QString &error) {
        if (r.status != KmdInfResult::Cancelled) {
            r.status = KmdInfResult::Failed;
            r.error = error.isEmpty() ? unknownDbErrorText() : error;
        }
        return false;
    };
    BooksVersion mark;
    QString error;
    // The sums are read as sql::moneySum gives them.
    if (!sql::registerCentFunctions(db, &error) || !readBooksVersion(versions, mark, &error))
        return failed(error);
    if (!next())
        return false;
    DocumentSlice slice;
    for (bool first = true;; first = false) {
        if (!nextSlice(documents, month, sliceDocuments, slice))
            return failed(documents.error());
        // A month without documents is read too: its tax rows must read.
        if (slice.documents == 0 && !first)
            break;
        // Each side's statements one after the other, the slice's pages
        // still in the database's cache.
        const auto purchasesBefore = qsizetype(d.purchases.size());
        if (!readSales(slices.sales, slice, d.sales, d.unreadSum) || !readSalesByRate(slices.byRate, slice, d)
            || !readPurchases(slices.purchases, slice, d.purchases, d.unreadSum)
            || !addInputTax(slices.inputTax, slice, purchasesBefore, d))
            return failed(slices.error());
        if (d.unreadSum)
            return failed(unreadSumText());
        // The window answers after every slice, the last too.
        if (!polled())
            return false;
        if (slice.documents == 0)
            break;
    }
    if (!next())
        return false;
    if (!readParties(q, d, sliceDocuments, polled))
        return r.status == KmdInfResult::Cancelled ? false : failed(q.error());
    if (!next())
        return false;
    if (!booksAsMarked(versions, mark, &error))
        return failed(error);
    return next();
}

// Whether a month's turnover (in cents) reaches the threshold of 1000 either way.
bool reachesThreshold(qint64 cents) { return cents >= 100000 || cents <= -100000; }

// The lines of every client whose month's turnover (the exact sum of its
// lines' amounts, rounded once) reaches the threshold, in ascending client
// code and each client's lines in invoice order; lines without a client are
// left out.
template <class Line, class Amount>
QList<const Line *> listedLines(const std::deque<Line> &lines, Amount amount)
{
    // Found by hash for each line; the few clients put in order once.
    QHash<QString, std::pair<MoneySum, QList<const Line *>>> byClient;
    for (const Line &l : lines) {
        if (l.clientId.isEmpty())
            continue;
        auto &[sum, own] = byClient[l.clientId];
        sum += amount(l);
        own.append(&l);
    }
    QStringList clients = byClient.keys();
    std::sort(clients.begin(), clients.end());
    QList<const Line *> out;
    for (const QString &client : std::as_const(clients)) {
        auto &entry = byClient[client];
        if (!reachesThreshold(entry.first.cents()))
            continue;
        // The lines were read by date: a client's go by invoice, each
        // invoice's as read.
        std::stable_sort(entry.second.begin(), entry.second.end(),
                         [](const Line *a, const Line *b) { return a->docId < b->docId; });
        out += entry.second;
    }
    return out;
}

// The annex's figures of the data; fills in the sales lines' totals and
// exception codes. False when the user cancelled.
bool computeKmdInf(KmdInfData &d, const StepCallback &next, KmdInfFigures &f)
{
    // Per invoice: the total without the tax of its rated codes; "03" when that
    // total exceeds the sum of its taxable bases, compared in cents. An
    // invoice's lines lie together (a slice reads whole invoices, a line per
    // code): its sums are those of its run of lines, found without a search.
    for (auto first = d.sales.begin(); first != d.sales.end();) {
        MoneySum vat, net;
        auto end = first;
        for (; end != d.sales.end() && end->docId == first->docId; ++end) {
            vat += end->vat;
            net += end->net;
        }
        // Its lines share its header's total: the figures are the invoice's.
        const MoneySum total = first->gross - vat;
        const QString exception = total.cents() > net.cents() ? QStringLiteral("03") : QString();
        for (; first != end; ++first) {
            first->total = total;
            first->exception = exception;
        }
    }
    if (!next())
        return false;

    // An invoice at two rates counts its total twice, once per line.
    f.aLines = listedLines(d.sales, [](const SalesLine &l) { return l.total; });
    if (!next())
        return false;
    f.bLines = listedLines(d.purchases, [](const PurchaseLine &l) { return l.gross - l.vat; });

    // The KMD2 line has fields for 20 and 9 per cent only; the other rates'
    // sales are kept to be named before the file is written. Each field is
    // the exact sum of its rows, rounded once.
    std::map<double, MoneySum, std::greater<>> others;
    MoneySum withoutRate, base20, base9;
    for (const RateRow &row : d.salesByRate) {
        const double rate = RoundValue(row.rate, 2);
        if (IsNullValue(row.rate))
            withoutRate += row.base;
        else if (rate == 20)
            base20 += row.base;
        else if (rate == 9)
            base9 += row.base;
        else
            others[rate] += row.base;
    }
    f.base20 = base20.cents();
    f.base9 = base9.cents();
    for (const auto &[rate, sum] : others)
        if (const qint64 cents = sum.cents(); cents != 0)
            f.outsideKmd2.append({rate, cents});
    if (const qint64 cents = withoutRate.cents(); cents != 0)
        f.outsideKmd2.append({std::nullopt, cents});
    f.inputTax = d.inputTax.rounded();
    return next();
}

// The rate's whole part, as the A line has it (20,4 gives 20).
QString wholeRate(double rate) { return QString::number(static_cast<qint64>(std::clamp(rate, -1e15, 1e15))); }

// The file's text: the header and KMD2 lines, then a line per A line and
// per B line, each after a line end. Data is put into the lines in one pass,
// so a "%1" in a name or number is written as it is.
QString kmdInfHead(const KmdInfFigures &f, const TaxPeriod &month, const QString &regNo)
{
    const auto none = [](bool empty) { return empty ? QStringLiteral("TRUE") : QStringLiteral("FALSE"); };
    QString text = FormatFields(QStringLiteral("header;%s;;%d;%d;1\n"),
                                {annexField(regNo), QString::number(DateTextYear(month.to).value_or(0)),
                                 QString::number(DateTextMonth(month.to).value_or(0))});
    text += FormatFields(QStringLiteral("KMD2;%s;%s;FALSE;FALSE;%s;%s;;;;;;%s;;;;;;;;;;;;;;"),
                         {none(f.aLines.isEmpty()), none(f.bLines.isEmpty()), amount(f.base20 / 100.0), amount(f.base9 / 100.0),
                          amount(f.inputTax)});
    return text;
}

QString kmdInfLine(const KmdInfData &d, const SalesLine &l)
{
    const Party p = d.parties.value(l.clientId);
    return FormatFields(QStringLiteral("\nA;%s;%s;%s;%s;%s;%d;;%s;%s"),
                        {annexField(p.regNo), annexField(p.name), annexField(l.docNo), annexField(IsoToLocalDateText(l.docDate)),
                         amount(l.total.value()), wholeRate(l.rate), amount(l.net.value()), l.exception});
}

QString kmdInfLine(const KmdInfData &d, const PurchaseLine &l)
{
    const Party p = d.parties.value(l.clientId);
    return FormatFields(QStringLiteral("\nB;%s;%s;%s;%s;%s;;%s;"),
                        {annexField(p.regNo), annexField(p.name), annexField(l.docNo), annexField(IsoToLocalDateText(l.docDate)),
                         amount(l.gross.value()), amount(l.vat.value())});
}

// The file's bytes, made and encoded kKmdInfSliceLines lines at a time with
// poll() between two parts, and next() each time a sixth of the lines is
// done (kKmdInfFormatSteps in all). False when the user cancelled.
bool formatKmdInf(const KmdInfData &d, const KmdInfFigures &f, const TaxPeriod &month, const QString &regNo,
                  const StepCallback &next, const StepCallback &poll, QByteArray &bytes)
{
    const qsizetype lines = f.aLines.size() + f.bLines.size();
    int stepsDone = 0;
    QString part = kmdInfHead(f, month, regNo);
    // The file's bytes in one place from the start, about a hundred a line,
    // not copied to a larger one as they grow.
    bytes.reserve(bytes.size() + (lines + 2) * 128);
    for (qsizetype i = 0; i < lines; ++i) {
        part += i < f.aLines.size() ? kmdInfLine(d, *f.aLines[i]) : kmdInfLine(d, *f.bLines[i - f.aLines.size()]);
        const qsizetype done = i + 1;
        if (done % kKmdInfSliceLines != 0 && done != lines)
            continue;
        bytes += toWindows1252(part);
        part.clear();
        for (; stepsDone < kKmdInfFormatSteps - 1 && done * kKmdInfFormatSteps >= lines * (stepsDone + 1); ++stepsDone)
            if (!next())
                return false;
        if (done != lines && poll && !poll())
            return false;
    }
    bytes += toWindows1252(part);
    for (; stepsDone < kKmdInfFormatSteps; ++stepsDone)
        if (!next())
            return false;
    return true;
}

} // namespace

KmdInfResult buildKmdInf(const QSqlDatabase &db, const TaxPeriod &month, const QString &regNo, const StepCallback &step,
                         const StepCallback &poll, int sliceDocuments)
{
    KmdInfResult r;
    // The caller's callback, whose false cancels the annex.
    const auto cancelling = [&r](const StepCallback &callback) -> StepCallback {
        return [&r, &callback] {
            if (callback && !callback()) {
                r.status = KmdInfResult::Cancelled;
                return false;
            }
            return true;
        };
    };
    const StepCallback next = cancelling(step);
    const StepCallback polled = cancelling(poll);
    KmdInfData data;
    KmdInfFigures figures;
    if (!readKmdInf(db, month, next, polled, std::max(1, sliceDocuments), data, r) || !computeKmdInf(data, next, figures))
        return r;
    if (!formatKmdInf(data, figures, month, regNo, next, polled, r.bytes)) {
        r.bytes.clear();
        return r;
    }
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
