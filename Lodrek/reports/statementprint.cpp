/*
 * Turns figures already computed into QTF strings, a page header and a body for each report. Lines
 * are written in the order given, each with a fixed number of table cells, because QTF fills rows
 * by counting cells: one too few shifts every later row. The trial balance's header and body are
 * separate tables that line up only with the same column string, so TrialBalanceColumns comes
 * first, then the start, the rows and the end.
 */
#include "reports/statementprint.h"

#include "data/largestamount.h"
#include "data/values.h"
#include "core/formtext.h"
#include "qtf/qtf.h"

namespace {

// Keeps QTF marks inside a name from being read as layout. Apply it once, to raw text;
// HeaderLines::period is already QTF and must not pass through it.
QString esc(const QString &s) { return qtfEscape(s); }
QString amt(double v) { return AmountText(v, 2); }

// "Label: code name &" for each filter that is set.
QString filterLines(const QList<CodeFilter> &filters)
{
    // A filter with an empty code adds nothing. Label Projekt, code 12 and name Sild give
    // "Projekt: 12 Sild &", where & ends the paragraph.
    QString out;
    for (const CodeFilter &f : filters)
        if (!f.code.isEmpty())
            out += f.label + QStringLiteral(": ") + esc(f.code) + u' ' + esc(f.name) + QStringLiteral(" &");
    return out;
}

// The header of the income statement and the cash-flow statement.
QString plainHeader(const HeaderLines &h, const char *title, const QString &filters)
{
    return esc(h.company) + u'&' + QStringLiteral("[> [1 ") + form::text("Leht") + QStringLiteral(": ??P/??C&]]")
        + QStringLiteral("[3 [* ") + form::text(title) + QStringLiteral(" ]]&") + QStringLiteral("[2 ") + h.period + filters
        + u']';
}

QString kokku(const QString &name) { return esc(name) + u' ' + form::text("kokku"); }

} // namespace

QString BalanceSheetHeader(const HeaderLines &h)
{
    // A missing date becomes a word. The end column stands before the start column, as amount does
    // before start in BalanceSheetBody, and both tables share the widths 3:1:1.
    const QString end = h.to.isValid() ? DateDisplayText(h.to) : form::text("Lõpp");
    const QString start = h.from.isValid() ? DateDisplayText(h.from) : form::text("Algus");
    return esc(h.company) + u'&' + QStringLiteral("[1> ") + form::text("Leht") + QStringLiteral(": ??P/??C&]")
        + QStringLiteral("[3* ") + form::text("Bilanss") + QStringLiteral(" ]&") + QStringLiteral("[2 ") + h.period
        + QStringLiteral("[2* {{3:1:1~;t7;b7 :: [> ") + end + QStringLiteral("]:: [> ") + start + QStringLiteral("]}} ]") + u']';
}

QString BalanceSheetBody(const StatementResult &r)
{
    // Each kind of line must fill three cells: a heading its name and two blanks, a detail or
    // total its name and two amounts.
    QString out = QStringLiteral("[2 {{3:1:1~ ");
    for (const StatementLine &l : r.lines) {
        switch (l.kind) {
        case StatementLine::Heading:
            out += QStringLiteral("[* ") + esc(l.name) + QStringLiteral(":: :: :: ]");
            break;
        case StatementLine::Detail:
            out += esc(l.name) + QStringLiteral(":: [> ") + amt(l.amount) + QStringLiteral("]:: [> ") + amt(l.start)
                + QStringLiteral("]:: ");
            break;
        case StatementLine::Total:
            out += QStringLiteral("[* ") + kokku(l.name) + QStringLiteral(":: [> ") + amt(l.amount) + QStringLiteral("]:: [> ")
                + amt(l.start) + QStringLiteral("]]:: ");
            break;
        }
    }
    // Three blank cells make an empty last row.
    return out + QStringLiteral(" :: :: }}");
}

namespace {

// The body lines of the one-amount statements.
QString oneAmountLines(const StatementResult &r)
{
    // Three cells a line here too, but the third stays blank: a detail writes its name, its amount
    // and an empty cell.
    QString out;
    for (const StatementLine &l : r.lines) {
        switch (l.kind) {
        case StatementLine::Heading:
            out += QStringLiteral("[* ") + esc(l.name) + QStringLiteral(":: :: :: ]");
            break;
        case StatementLine::Detail:
            out += esc(l.name) + QStringLiteral(":: [> ") + amt(l.amount) + QStringLiteral("]:: :: ");
            break;
        case StatementLine::Total:
            out += QStringLiteral("[* ") + kokku(l.name) + QStringLiteral(":: [> ") + amt(l.amount) + QStringLiteral("]]:: :: ");
            break;
        }
    }
    return out;
}

} // namespace

QString IncomeStatementHeader(const HeaderLines &h, const QList<CodeFilter> &filters)
{
    return plainHeader(h, "Kasumiaruanne", filterLines(filters));
}

QString IncomeStatementBody(const StatementResult &r)
{
    // The last row takes r.profit instead of adding up the printed lines: WalkScheme counts an
    // amount once even when two detail rows cover it, so the two sums can differ.
    return QStringLiteral("[2 {{2:1:2~ ") + oneAmountLines(r) + QStringLiteral("[* ") + form::text("Kasum")
        + QStringLiteral(":: [> ") + amt(r.profit) + QStringLiteral("]]:: :: }}");
}

QString CashFlowHeader(const HeaderLines &h) { return plainHeader(h, "Rahavoogude aruanne", QString()); }

QString CashFlowBody(const StatementResult &r)
{
    return QStringLiteral("[2 {{2:1:2~ ") + oneAmountLines(r) + QStringLiteral("}}");
}

QString TrialBalanceColumns(const TrialBalanceData &data)
{
    QStringList cells;
    cells.reserve(data.accounts.size());
    for (const TbAccount &a : data.accounts)
        cells << TbAccountCell(a);
    const TbSpecify specify = data.options.specify;
    WidestTexts key; // not itemised: empty
    if (specify == TbSpecify::Date)
        key = {false, {QStringLiteral("00.00.0000")}, {TbSpecifyTitle(specify)}};
    else if (specify != TbSpecify::None)
        key = {true, {}, {}}; // codes and names not gathered: the column keeps its share
    // The columns of figures are stated before the first line is read, at
    // the largest amount the books take, with its sign; a figure wider still
    // (a total, a sum account's or a balance run through the dates over many
    // such amounts) is given room by the layout, and set smaller at most.
    const QStringList widest{largestAmountText()};
    // The last list holds texts printed in bold: the heading, and the amount again because the
    // totals row is bold.
    auto figures = [&](const char *heading) { return WidestTexts{false, widest, {widest.front(), form::text(heading)}}; };
    // Eight columns in the order the rows fill them: account, itemisation, then debit and credit
    // of opening, turnover and closing.
    return qtfWidest({{true, longestTexts(cells), {form::text("Konto"), form::text("Kokku")}},
                      key,
                      figures("Deebet"),
                      figures("Kreedit"),
                      figures("Deebet"),
                      figures("Kreedit"),
                      figures("Deebet"),
                      figures("Kreedit")},
                     0);
}

QString TrialBalanceHeader(const HeaderLines &h, const QList<CodeFilter> &filters, TbSpecify specify, const QString &columns)
{
    // The itemisation's column has its heading cell, empty when not
    // itemised: a column no cell of its own starts in would be dropped from
    // the heading's table, and the heading's columns would no longer be the
    // body's.
    const QString b = QStringLiteral("|1 ") + esc(TbSpecifyTitle(specify));
    // Both heading rows count eight cells. "|1" stretches a cell over the row below and "-1" over
    // the next column, yet the covered cells are still written blank: Algsaldo is followed by an
    // empty cell, and the second row starts with two before its six Deebet and Kreedit titles.
    return esc(h.company) + u'&' + QStringLiteral("[> [1 ??D ") + form::text("Leht") + QStringLiteral(": ??P/??C&]]")
        + QStringLiteral("[3 [* ") + form::text("Käibeandmik") + QStringLiteral(" ]]&") + QStringLiteral("[2 ") + h.period
        + filterLines(filters) + QStringLiteral("]&") + QStringLiteral("[0 [* {{3:3:1:1:1:1:1:1~;t5;b5;") + columns
        + QStringLiteral("|1 ") + form::text("Konto") + QStringLiteral("::") + b + QStringLiteral("::-1b0 ")
        + form::text("Algsaldo") + QStringLiteral(":: ::-1 ") + form::text("Käive") + QStringLiteral(":: ::-1 ")
        + form::text("Lõppsaldo") + QStringLiteral(":: ::b5 ")
        + QStringLiteral(":: :: [> Deebet]:: [> Kreedit]:: [> Deebet]:: [> Kreedit]:: [> Deebet]:: [> Kreedit]}}]]");
}

// The widths must stay equal to those in TrialBalanceHeader.
QString TrialBalanceBodyStart(const QString &columns) { return QStringLiteral("[0 {{3:3:1:1:1:1:1:1~;") + columns; }

void AppendTrialBalanceRows(const QList<TbLine> &lines, QString &body)
{
    for (const TbLine &l : lines) {
        // Appends to body without clearing it, so the lines may come in several calls. The key
        // cell is written even when empty, to keep eight cells a row, and the closing "::" lets
        // the next row start at once.
        body += u' ' + esc(l.accountCell) + QStringLiteral(":: ") + esc(l.keyCell);
        for (double v : {l.openD, l.openC, l.turnD, l.turnC, l.closeD, l.closeC})
            body += QStringLiteral(":: [> ") + amt(v) + u']';
        body += QStringLiteral("::");
    }
}

QString TrialBalanceBodyEnd(const TrialBalance &tb)
{
    // Must follow the last row: "t5" is read as a cell format only at the start of a cell. The
    // blank second cell stands under the itemisation, so the six totals fall under their own
    // columns.
    QString out = QStringLiteral("t5 [* ") + form::text("Kokku") + QStringLiteral(":: ");
    for (double v : {tb.openD, tb.openC, tb.turnD, tb.turnC, tb.closeD, tb.closeC})
        out += QStringLiteral(":: [> ") + amt(v) + u']';
    return out + QStringLiteral("]}}");
}

QString TrialBalanceBody(const TrialBalance &tb, const QString &columns)
{
    QString out = TrialBalanceBodyStart(columns);
    AppendTrialBalanceRows(tb.lines, out);
    return out + TrialBalanceBodyEnd(tb);
}
