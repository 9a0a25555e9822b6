/*
 * Turns ledger values into print text: page headers in QTF, cells for amounts, entry numbers,
 * dates and document types, and the distinct codes of a column. A report builds its filters with
 * codeFilter and hands them to ledgerPageHeader, which skips those without a caption. Null values
 * become empty optionals first, so that a missing figure prints blank and not as zero.
 */
#include "ledgers/ledgerheader.h"

#include "data/globals.h"
#include "data/schema.h"
#include "core/formtext.h"
#include "data/values.h"
#include "qtf/qtf.h"

#include <algorithm>
#include <cmath>

HeaderFilter codeFilter(const char *caption, const QString &code, const NameFinder &names)
{
    if (code.isEmpty())
        return {};
    return {form::text(caption), code, nameOrCode(names, code)};
}

QString ledgerPageHeader(const char *title, const QString &periodLine, const QList<HeaderFilter> &filters,
                         const QString &columnHeading)
{
    QString h = qtfEscape(OrgData().value(col::NAME).toString()) + u'&';
    h += QStringLiteral("[> [1 %1: ??P/??C&]]").arg(form::text("Leht"));
    h += QStringLiteral("[3 [* %1 ]]&").arg(form::text(title));
    // The period line goes in unescaped and no paragraph break is added after it, so it must bring
    // its own to keep the first filter off its line.
    h += QStringLiteral("[2 ") + periodLine;
    for (const HeaderFilter &f : filters)
        if (!f.caption.isEmpty())
            h += f.caption + QStringLiteral(": ") + qtfEscape(f.code) + (f.name.isEmpty() ? QString() : u' ' + qtfEscape(f.name))
                + QStringLiteral(" &");
    // The paragraph break leads into the column heading; a register whose
    // captions stand in its body ends the block without an empty line.
    if (columnHeading.isEmpty())
        return h + u']';
    return h + QStringLiteral("]&") + columnHeading;
}

std::optional<double> amountOf(const QVariant &value)
{
    if (IsNullValue(value))
        return std::nullopt;
    return ValueToDouble(value);
}

std::optional<qint64> entryNoOf(const QVariant &value)
{
    if (IsNullValue(value))
        return std::nullopt;
    return value.toLongLong();
}

QString entryNoText(std::optional<qint64> entryNo) { return entryNo ? QString::number(*entryNo) : QString(); }

QString amountCell(std::optional<double> amount) { return amount ? AmountText(*amount) : QString(); }

QString amountCell(const MoneySum &amount) { return amount.isEmpty() ? QString() : AmountText(amount.rounded()); }

// The reference points into the hash, so a later call that inserts a new date may invalidate it;
// copy the text to keep it longer.
const QString &CellTexts::date(const QString &stored)
{
    auto it = m_dates.find(stored);
    if (it == m_dates.end())
        it = m_dates.insert(stored, IsoToLocalDateText(stored));
    return *it;
}

const QString &CellTexts::docType(const QString &letter)
{
    auto it = m_docTypes.find(letter);
    if (it == m_docTypes.end())
        it = m_docTypes.insert(letter, DocTypeName(letter));
    return *it;
}

bool distinctCodes(sql::Query &q, const SqlId &table, const SqlId &column, int most, std::optional<QStringList> &codes)
{
    codes.emplace();
    // The least value after the last found: a look-up in the index each.
    QVariant last;
    for (int n = 0;; ++n) {
        sql::Select next = sql::Select({sql::min(sql::Expr(column))}).from(table);
        if (last.isValid())
            next.where(sql::Expr(column) > last);
        const auto row = q.scalar(next);
        if (row.failed())
            return false;
        // min() over no rows still gives one row, holding NULL: that ends the walk.
        if (!row.hasRow() || row.value().isNull())
            return true;
        // Tested only once a further value is found: with most 2, codes A and B are kept, but a
        // third, C, drops the list.
        if (n == most) {
            codes.reset();
            return true;
        }
        last = row.value();
        codes->append(last.toString());
    }
}
