/*
 * Turns amount cells into stored values and adds up a voucher's two sides.
 */
#include "journal/journaldocument.h"

#include "data/values.h"
#include "documents/tradedocument.h"
#include "core/convert.h"

QVariant journalAmount(const QVariant &cell)
{
    if (hasNoValue(cell))
        return {};
    return RoundTo(ValueToDouble(cell), 2);
}

JournalTotals journalTotals(const std::vector<JournalRow> &rows)
{
    // Cells are rounded before they are added, so two debits of 0,004 total 0,00, not 0,01.
    // Integer cents also make the balance test below exact.
    const auto cents = [](const QVariant &cell) { return hasNoValue(cell) ? qint64(0) : CentsOf(ValueToDouble(cell)); };
    JournalTotals t;
    for (const JournalRow &r : rows) {
        if (!r.isLive())
            continue;
        t.debitCents += cents(r.DSUM);
        t.creditCents += cents(r.CSUM);
    }
    t.debit = CentsMoney(t.debitCents);
    t.credit = CentsMoney(t.creditCents);
    t.balance = CentsMoney(t.debitCents - t.creditCents);
    t.sum = t.debitCents == t.creditCents ? t.debit : 0.0;
    return t;
}
