/*
 * Computes the figures of a trade document: row sums, tax rows, totals and due date. Data flows
 * one way, from price, quantity and discount to a row's sum, from the sums to one tax row per tax
 * code, and from both to the total and the unpaid remainder. recalcAll runs these steps in that
 * order; a caller using a single step must first have brought the earlier ones up to date. Rows
 * that are not live take no part.
 */
#include "documents/tradedocument.h"

#include "data/values.h"
#include "core/convert.h"
#include "documents/settlement.h"

bool stockGoesOut(const QString &docType) { return docType == QLatin1String("A") || docType == QLatin1String("C"); }

bool stockComesIn(const QString &docType) { return docType == QLatin1String("B") || docType == QLatin1String("D"); }

bool isTradeDocType(const QString &docType)
{
    return docType == QLatin1String("A") || docType == QLatin1String("B") || docType == QLatin1String("C")
        || docType == QLatin1String("D");
}

bool isInvoiceType(const QString &docType) { return docType == QLatin1String("A") || docType == QLatin1String("B"); }

bool hasNoValue(const QVariant &v) { return IsNullValue(v) || IsError(v); }

namespace docCalc {

double rowSum(const DocRow &row)
{
    if (hasNoValue(row.AMOUNT) || hasNoValue(row.PRICE))
        return 0;
    const double discount = ValueToDouble(row.DISCOUNT);
    // A missing discount counts as none. Price 10, quantity 3 and discount 15 give 10 * 3 * 0.85 =
    // 25.50.
    const double factor = hasNoValue(row.DISCOUNT) || discount == 0 ? 1.0 : 1.0 - discount / 100.0;
    return RoundCents(ValueToDouble(row.PRICE) * ValueToDouble(row.AMOUNT) * factor);
}

void recalcRow(DocRow &row) { row.SUM = rowSum(row); }

void applyItem(DocRow &row, const QString &docType, const ItemRecord &item)
{
    row.DESCRIPTION = item.NAME;
    row.TAXID = item.TAXID;
    row.PRICE = item.PRICE;
    const bool goods = item.ITEMTYPE.toString() == QLatin1String("G");
    // Where stock does not go out, the row posts to the item's SACCOUNT and its cost is its price;
    // the row's own CACCOUNT and SACCOUNT stay as they were.
    if (!stockGoesOut(docType)) {
        row.ACCOUNT = item.SACCOUNT;
        row.COST = row.PRICE;
    } else if (!goods) {
        row.ACCOUNT = item.ACCOUNT;
        row.COST = QVariant();
        row.CACCOUNT = QVariant();
        row.SACCOUNT = QVariant();
    } else {
        const double q = ValueToDouble(item.AMOUNT);
        row.ACCOUNT = item.ACCOUNT;
        // The average cost of the stock at hand, left unrounded: a value of 40.00 over 8 pieces is
        // 5.00. Zero quantity gives 0 instead of a division by zero.
        row.COST = q == 0 ? 0.0 : ValueToDouble(item.SUM) / q;
        row.CACCOUNT = item.CACCOUNT;
        row.SACCOUNT = item.SACCOUNT;
    }
    // Comes after the branches because it only drops the item code and sets the quantity; the
    // description, price and accounts filled in above stay.
    if (item.ITEMTYPE.toString() == QLatin1String("H")) {
        row.ITEMID = QVariant();
        row.AMOUNT = IsNullValue(item.AMOUNT) ? QVariant(1.0) : item.AMOUNT;
    }
}

void clearItem(DocRow &row)
{
    row.ITEMID = QVariant();
    row.COST = QVariant();
    row.CACCOUNT = QVariant();
    row.SACCOUNT = QVariant();
}

void priceChanged(DocRow &row, const QString &docType)
{
    // Outgoing rows keep their cost, which comes from the stock and not from the selling price.
    if (!stockGoesOut(docType))
        row.COST = row.PRICE;
}

void rebuildTaxRows(TradeDocument &doc, const TaxFinder &taxes)
{
    // Every tax row starts as deleted, and the loop below revives those whose code a live row
    // still uses. What stays marked is removed from the database at the save.
    for (TaxRow &t : doc.taxRows) {
        t.state = RowToDelete;
        t.AMOUNT = 0.0;
        t.SUM = 0.0;
    }
    const bool sales = stockGoesOut(doc.docType);
    for (const DocRow &row : doc.rows) {
        if (!row.isLive() || hasNoValue(row.TAXID))
            continue;
        const QString code = row.TAXID.toString();
        TaxRow *t = nullptr;
        for (TaxRow &candidate : doc.taxRows) {
            if (candidate.TAXID.toString() == code) {
                t = &candidate;
                break;
            }
        }
        if (t) {
            if (t->state == RowToDelete) {
                t->AMOUNT = 0.0;
                t->SUM = 0.0;
            }
            // A row with id -1 was never stored and must be inserted; one with another id is
            // updated in place.
            t->state = t->id == -1 ? RowNew : RowChanged;
        } else {
            doc.taxRows.emplace_back();
            // The pointer is taken after emplace_back, which may move the vector's elements, and
            // is used only within this pass of the loop.
            t = &doc.taxRows.back();
            t->TAXID = code;
            t->state = RowNew;
            t->AMOUNT = 0.0;
            t->SUM = 0.0;
        }
        if (taxes) {
            // When the finder knows nothing of the code, a tax row already there keeps its name,
            // rate and account.
            if (const std::optional<TaxInfo> info = taxes(code)) {
                t->DESCRIPTION = info->name;
                t->PRICE = info->rate;
                t->ACCOUNT = sales ? info->accountOut : info->accountIn;
            }
        }
        // Tax is reckoned anew on the summed base, not added up per row: three sums of 1.02 at 20
        // percent make 3.06 and a tax of 0.61, where rounding each row would give 0.60.
        t->AMOUNT = CentsMoney(CentsOf(ValueToDouble(t->AMOUNT)) + CentsOf(ValueToDouble(row.SUM)));
        t->SUM = RoundCents(ValueToDouble(t->PRICE) / 100.0 * ValueToDouble(t->AMOUNT));
    }
}

qint64 totalCents(const TradeDocument &doc)
{
    // Summed as the entries are: every amount in cents first.
    qint64 sum = 0;
    for (const DocRow &row : doc.rows)
        if (row.isLive())
            sum += CentsOf(ValueToDouble(row.SUM));
    for (const TaxRow &t : doc.taxRows)
        if (t.isLive())
            sum += CentsOf(ValueToDouble(t.SUM));
    return sum;
}

double total(const TradeDocument &doc) { return CentsMoney(totalCents(doc)); }

void recalcTotals(TradeDocument &doc)
{
    const qint64 t = totalCents(doc);
    doc.header.TOTALSUM = CentsMoney(t);
    // Uses the same unpaidCents as settleInvoices, so the editor and the stored PAYSUM follow one
    // rule.
    doc.header.PAYSUM = CentsMoney(unpaidCents(CentsMoney(t), CentsOf(doc.paidSum)));
}

void recalcAll(TradeDocument &doc, const TaxFinder &taxes)
{
    for (DocRow &row : doc.rows)
        if (row.isLive())
            recalcRow(row);
    // Needs the fresh row sums from the loop above, and the totals in turn need the tax rows.
    rebuildTaxRows(doc, taxes);
    recalcTotals(doc);
}

std::optional<int> termDays(const QVariant &payTerm)
{
    // Reads a leading whole number and ignores what follows: " 14 days" gives 14, "net 14" gives
    // nullopt.
    const QString s = payTerm.toString();
    int i = 0;
    while (i < s.size() && s.at(i).isSpace())
        ++i;
    bool negative = false;
    if (i < s.size() && (s.at(i) == QLatin1Char('+') || s.at(i) == QLatin1Char('-'))) {
        negative = s.at(i) == QLatin1Char('-');
        ++i;
    }
    if (i >= s.size() || !s.at(i).isDigit())
        return std::nullopt;
    qint64 n = 0;
    // The bound stops n at 999999999 at most, which still fits an int.
    while (i < s.size() && s.at(i).isDigit() && n < 100000000) {
        n = n * 10 + s.at(i).digitValue();
        ++i;
    }
    return int(negative ? -n : n);
}

QVariant dueDate(const QVariant &docDate, const QVariant &payTerm)
{
    if (IsNullValue(payTerm))
        return QVariant();
    const QDate date = docDate.toDate();
    const std::optional<int> days = termDays(payTerm);
    // 20 January with a term of 14 gives 3 February. A zero, negative or unreadable term falls
    // through to the document date itself.
    if (date.isValid() && days && *days > 0)
        return date.addDays(*days);
    // Returned only if it is held as a QDate; a date held as text gives Null here.
    return docDate.typeId() == QMetaType::QDate ? docDate : QVariant();
}

} // namespace docCalc
