// Every QTF template the print routines write, assembled into whole printouts
// the way the routines put them together, with data text escaped. Each must
// parse without error and lay out into pages.

#include "qtf/qtf.h"
#include "ui/report.h"

#include <gtest/gtest.h>
#include <initializer_list>

namespace {

// A value put into a template: data text (escaped) or a piece of markup the
// routine itself chooses (cell codes such as "b7", "-1", "|1 ").
struct Arg {
    // Held as QString so that fmt can append it either as it stands or after qtfEscape.
    QString text;
    // Stays false for values built from a plain literal, so text is escaped unless a caller asks
    // otherwise. Only the two-argument constructor can set it, which is what code() does.
    bool markup = false;
    // Implicit, so the brace lists passed to fmt can hold bare literals. The bytes are read as
    // UTF-8, which the Estonian letters in the samples need.
    Arg(const char *t) : text(QString::fromUtf8(t)) {}
    Arg(const QString &t, bool m = false) : text(t), markup(m) {}
};
// Marks a value as template syntax. A cell code such as "t7" or a separator such as "::" has to go
// through here: a bare literal would be treated as data and escaped, and so would no longer act as
// markup.
Arg code(const char *t) { return Arg(QString::fromUtf8(t), true); }

// Fills "%s", "%d", "%2@!nl", "%4@!nl", "%1@!nl" in order; "%%" is a percent sign.
QString fmt(const char *pattern, std::initializer_list<Arg> args)
{
    // Decoding first makes the scan run over QString characters, so i and the placeholder lengths
    // count the same units even when the pattern holds non-ASCII text.
    const QString p = QString::fromUtf8(pattern);
    QString out;
    auto it = args.begin();
    for (qsizetype i = 0; i < p.size(); ++i) {
        if (p[i] != u'%') {
            out += p[i];
            continue;
        }
        // Checked before the placeholders, and consumes no value. In "[> %2@!nl%%]" with "20,00"
        // the scan takes "%2@!nl" as the placeholder first, then meets "%%" and writes one percent
        // sign after the number.
        if (p.mid(i, 2) == QLatin1String("%%")) {
            out += u'%';
            ++i;
            continue;
        }
        qsizetype len = 0;
        // The loop has no break because at most one entry can match: none of them is the beginning
        // of another. The digits in "%2@!nl" and its relatives format nothing here; the samples
        // already come with their decimals written out, and "%d" takes text just as "%s" does.
        for (const char *pat : {"%s", "%d", "%2@!nl", "%4@!nl", "%1@!nl"})
            if (p.mid(i, qsizetype(strlen(pat))) == QLatin1String(pat))
                len = qsizetype(strlen(pat));
        // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that
        // returns a value. The explicit return below does the stopping.
        EXPECT_GT(len, 0) << "unknown placeholder in " << pattern;
        EXPECT_NE(it, args.end()) << "too few values for " << pattern;
        // Going on would be wrong in both cases. A zero length would make the step at the end of
        // the loop cancel the loop's own increment, so the same percent sign would be read
        // forever, and an exhausted list would be read past its end. The caller gets the text
        // built so far.
        if (len == 0 || it == args.end())
            return out;
        // Only the pattern is scanned, not the inserted text, so a value such as "Kaup 50%
        // soodsam" can hold a percent sign without being taken for a placeholder.
        out += it->markup ? it->text : qtfEscape(it->text);
        ++it;
        // One less than the placeholder's length, because the loop's own increment supplies the
        // last step.
        i += len - 1;
    }
    // Catches a list longer than its pattern. Together with the check inside the loop, it ties the
    // number of values exactly to the number of placeholders.
    EXPECT_EQ(it, args.end()) << "too many values for " << pattern;
    return out;
}

// Chosen to hold an ampersand and square brackets, both of which mean something in the markup. A
// template that put it in without escaping would change the structure of the printout.
const char *const kCompany = "Vaher & Poeg [AS]";
const char *const kListHeader = "{{1:1:1~ [2;< %s] :: [*+117 %s] :: [2;> ??D %s ??P/??C ]}} ";

QString listHeader(const char *title) { return fmt(kListHeader, {kCompany, title, "Leht"}); }

// The header of the reports: company, page line, title, filters.
QString reportHeader(const char *title, const char *pageLine = "[> [1 %s: ??P/??C&]]", const char *titleLine = "[3 [* %s ]]&")
{
    // The company is escaped on its own and the ampersand is added afterwards, so that this one
    // stays markup. pageLine and titleLine must each hold exactly one placeholder. The "[2 " group
    // opened before the period stays open across the filter line and is closed by the last
    // literal, so a further filter has to go between the two.
    return qtfEscape(QString::fromUtf8(kCompany)) + u'&' + fmt(pageLine, {"Leht"}) + fmt(titleLine, {title})
        + QStringLiteral("[2 Periood`: 01.01.2026 kuni 31.01.2026&") + fmt("%s: %s %s &", {"Konto", "1000", "Kassa"})
        + QStringLiteral("]&");
}

// One complete sample. Header and body are kept apart because they are parsed separately and
// handed to the report by different calls, so each has to be valid markup by itself.
struct Printout {
    // Shown in the failure trace. It is a bare pointer, so it must refer to text that outlives the
    // list; the entries use string literals.
    const char *name;
    // Empty for documents that carry their title in the body. The test then leaves out its checks
    // on the header height.
    QString header;
    QString body;
    // A paper name passed to Report::SetPaper, such as "A4R". When empty, the report keeps its
    // default paper; the default value lets most entries leave the field out.
    QString landscape = {};
};

// Builds the samples afresh on each call. Within a table, cells are separated by "::" and rows are
// not marked at all: a row ends once as many cells have been written as there are widths before
// the "~". One separator too many or too few therefore shifts everything after it, so count cells
// when changing a template.
QList<Printout> printouts()
{
    QList<Printout> p;

    // Code-and-name lists (clients, items, departments, projects, ...).
    p.append({"code list", listHeader("Kliendid") + fmt("[1 {{4:20~;t5;b5 [* %s:: %s]}}]", {"Kood", "Nimetus"}),
              QStringLiteral("[1 {{4:20~ ") + fmt("%s:: %s", {"K1", "Kala & Co"}) + QStringLiteral(" :: ")
                  + fmt("%s:: %s", {"K2", "C++ arendus"}) + QStringLiteral("}}]")});
    // Chart of accounts.
    p.append({"chart of accounts",
              listHeader("Kontoplaan")
                  + fmt("[1 {{4:20:2:2:4:4~;t5;b5 [* %s:: %s:: %s:: %s:: %s:: %s]}}]",
                        {"Konto", "Nimetus", "D/K", "Tüüp", "Bilanss", "Kasum"}),
              QStringLiteral("[1 {{") + QStringLiteral("4:20:2:2:4:4") + QStringLiteral("~ ")
                  + fmt("%s:: %s:: %s:: %s:: %s:: %s", {"1000", "Kassa", "D", "A", "1.1", ""}) + QStringLiteral(" :: ")
                  + fmt("%s:: %s:: %s:: %s:: %s:: %s", {"1", "Varad", "D", "S", "", "2"}) + QStringLiteral("}}]")});
    // Report-row schemes (no blank before the second "::").
    p.append({"report rows",
              fmt("{{1:1:1~ [2;< %s] :: [*+117 %s]:: [2;> ??D %s ??P/??C ]}} ", {kCompany, "Bilansi read", "Leht"})
                  + fmt("[1 {{4:20:4:4~;t5;b5 [* %s:: %s:: %s:: %s]}}]", {"Kood", "Nimetus", "Tüüp", "+/-"}),
              QStringLiteral("[1 {{4:20:4:4~ ") + fmt("%s:: %s:: %s:: %s", {"1", "Varad", "S", "+"}) + QStringLiteral(":: ")
                  + fmt("%s:: %s:: %s:: %s", {"11", "Raha", "A", "-"}) + QStringLiteral("}}]")});
    // Taxes.
    p.append({"taxes",
              listHeader("Maksud")
                  + fmt("[1 {{4:20:4:4:4~;t5;b5 [* %s:: %s:: %s:: %s:: %s]}}]",
                        {"Kood", "Nimetus", "Määr", "Ostukonto", "Müügikonto"}),
              QStringLiteral("[1 {{4:20:4:4:4~ ")
                  + fmt("%s:: %s:: [> %2@!nl%%]:: %s:: %s", {"KM20", "Käibemaks", "20,00", "1530", "2530"})
                  + QStringLiteral("}}]")});
    // Item, bank and client lists of the master data.
    for (const char *widths : {"3:1:1:1", "4:20:4:4:2", "4:17:4:9:9", "4:20:4:4:30"}) {
        // The column count follows from the widths: "4:20:4:4:2" has four colons and so five
        // columns.
        const QString w = QString::fromLatin1(widths);
        const int n = int(w.count(u':')) + 1;
        QString heads, cells;
        // Separators go between cells, not after the last one. For five columns the heads become
        // "V0:: V1:: V2:: V3:: V4" and the cells "a0:: a1:: a2:: [> 1,00]:: a4". Index 3 exists
        // for each of the width lists, since the shortest has four columns.
        for (int i = 0; i < n; ++i) {
            heads += (i ? QStringLiteral(":: ") : QString()) + QStringLiteral("V%1").arg(i);
            cells +=
                (i ? QStringLiteral(":: ") : QString()) + (i == 3 ? QStringLiteral("[> 1,00]") : QStringLiteral("a%1").arg(i));
        }
        // The body repeats the same cells twice with " :: " between, which gives two full rows and
        // so exercises the join between records. Only "4:20:4:4:30" asks for landscape paper; the
        // other width lists pass an empty name.
        p.append(
            {widths,
             listHeader("Nimekiri") + QStringLiteral("[1 {{") + w + QStringLiteral("~;t5;b5 [* ") + heads
                 + QStringLiteral("]}}]"),
             QStringLiteral("[1 {{") + w + QStringLiteral("~ ") + cells + QStringLiteral(" :: ") + cells + QStringLiteral("}}]"),
             QString::fromLatin1(n == 5 && w.endsWith(QLatin1String("30")) ? "A4R" : "")});
    }
    // Fixed assets and their types.
    p.append({"fixed assets",
              listHeader("Põhivara")
                  + fmt("[1 {{4:15:4:4:4:4:4:4~;t5;b5 [* %s:: %s:: %s:: [> %s]:: %s:: [> %s]:: [> %s]:: [> %s]]}}]",
                        {"Kood", "Nimetus", "Tüüp", "Määr", "Soet.aeg", "Hind", "Kulum", "Jääk"}),
              QStringLiteral("[1 {{4:15:4:4:4:4:4:4~ ")
                  + fmt("%s:: %s:: %s:: [> %2@!nl%%]:: %s:: [> %2@!nl]:: [> %2@!nl]:: [> %2@!nl]",
                        {"P1", "Auto", "T1", "20,00", "01.01.2026", "1000,00", "100,00", "900,00"})
                  + QStringLiteral("}}]")});
    // Two records, joined by " :: ". The separator is added between them rather than by the row
    // template, so the last record is followed directly by the end of the table.
    p.append({"fixed asset types",
              listHeader("Põhivara liik")
                  + fmt("[1 {{4:20:4:4:4:4~;t5;b5 [* %s:: %s:: %s:: %s:: %s:: %s]}}]",
                        {"Kood", "Nimetus", "Määr", "Konto", "Kulu", "Kulum"}),
              QStringLiteral("[1 {{4:20:4:4:4:4~ ")
                  + fmt("%s:: %s:: [> %2@!nl%%]:: %s:: %s:: %s", {"T1", "Autod", "20,00", "2000", "5000", "2100"})
                  + QStringLiteral(" :: ")
                  + fmt("%s:: %s:: [> %2@!nl%%]:: %s:: %s:: %s", {"T2", "Arvutid", "33,00", "2010", "5010", "2110"})
                  + QStringLiteral("}}]")});

    // Sales invoice.
    {
        QString h = fmt("[4 [* %s]]", {kCompany});
        // The table opened here is filled piece by piece by the calls that follow and ends with
        // "]}}" further down. The "[2 " group starts before the table but closes inside it, at
        // "]::^ ", so the invoice number can follow in its own larger group. Moving one of these
        // pieces breaks the pairing.
        h += fmt("[2 {{2:1~b7 %s &%s &%s &%s %s:: ", {"Pikk 1", "10111 Tallinn", "Harjumaa Eesti", "Reg nr", "10000001"});
        h += fmt("%s %s &%s %s &", {"Arveldusarve ", "EE001", "Pank ", "HABA"});
        h += fmt("%s %s &", {"Telefon", "555 1234"});
        h += fmt("%s %s &", {"Faks ", "555 1235"});
        h += fmt("%s %s &", {"KMKR ", "EE100"});
        h += QStringLiteral("]::^ ");
        h += fmt("[4 [* %s %s %s]]:: ", {"Arve", "nr", "A-1/2026"});
        h += fmt("[2 %s %s &", {"Kuupäev ", "05.01.2026"});
        h += fmt("%s %s&", {"Tähtaeg", "19.01.2026"});
        h += fmt("%s %s", {"Viitenr ", "123"});
        h += QStringLiteral("]}}");
        h += fmt("[2 [* %s]] &", {"Saaja"});
        // A client name with brackets and an ampersand, so the header is tested with awkward data
        // besides the company name.
        h += fmt("[3 [* %s]]&", {"Klient [A] & Co"});
        h += fmt("[2 %s&", {"Tee 2"});
        h += fmt("%s %s&", {"50101", "Tartu"});
        h += fmt("%s %s&", {"Tartumaa", "Eesti"});
        h += fmt("%s %s ", {"Reg nr", "200"});
        h += fmt("%s %s", {"KMKR", "EE200"});
        h += QStringLiteral("]&");
        h += fmt("[2 [> %s ??P/??C]]", {"Leht nr"});
        h += fmt("{{10:2:2:2:2~t7;b7 [* [2 %s:: [> %s]:: [> %s]:: [> %s]:: [> %s]]]}}",
                 {"Nimetus", "Km", "Kogus", "Hind", "Summa"});
        // The placeholder after the semicolon is the format of the first item row. It is empty
        // here because another row follows; the row in the invoice without tax rows is the only
        // one and gets "b7" at once.
        QString b = fmt("{{10:2:2:2:2~;%s [2", {code("")});
        // The last two values are the separator and the cell code for the next row. "::" and "b7"
        // end up as "::b7", directly in front of the second row, so the format of the last row is
        // chosen while the row before it is being written.
        b += fmt(" %s %s:: [> %1@!nl%%]:: [> %4@!nl]:: [> %2@!nl]:: [> %2@!nl]%s%s",
                 {"A1", "Kaup 50% soodsam", "20,0", "1,0000", "10,00", "10,00", code("::"), code("b7")});
        // Last row, so both trailing codes are empty and the table can close. The tax rate is
        // empty too, but its percent sign belongs to the template and still prints.
        b += fmt(" %s %s:: [> %1@!nl%%]:: [> %4@!nl]:: [> %2@!nl]:: [> %2@!nl]%s%s",
                 {"", "Teenus_x", "", "2,0000", "5,00", "10,00", code(""), code("")});
        b += QStringLiteral("]}}&");
        // The sums table has four columns. The tax row writes a blank cell, the label and two
        // amounts; "::t0 " and "::t7" then start two blank cells of the next row, and the total's
        // label and amount fill its third and fourth columns.
        b += QStringLiteral("{{10:3:2:2~ [2 ");
        b += fmt(":: %s:: [> %2@!nl]:: [> %2@!nl]::t0 ", {"Käibemaks 20%", "20,00", "4,00"});
        b += fmt("::%s", {code("t7")});
        b += fmt(" :: [* [> %s]:: [> %2@!nl]]]}}", {"Kokku", "24,00"});
        b += fmt("&&[2 %s&&&&&", {"Tasuda 14 päeva jooksul"});
        b += fmt("{{1:1~ %s: :: %s:}}]", {"Väljastas", "Võttis vastu"});
        p.append({"sales invoice", h, b});
        // An invoice without tax rows closes its sums table with "::~ ".
        QString b2 = fmt("{{10:2:2:2:2~;%s [2", {code("b7")})
            + fmt(" %s %s:: [> %1@!nl%%]:: [> %4@!nl]:: [> %2@!nl]:: [> %2@!nl]%s%s",
                  {"A1", "Kaup", "", "1,0000", "10,00", "10,00", code(""), code("")})
            + QStringLiteral("]}}&{{10:3:2:2~ [2 ") + fmt("::%s", {code("~")})
            + fmt(" :: [* [> %s]:: [> %2@!nl]]]}}", {"Kokku", "10,00"}) + fmt("&&[2 %s&&&&&", {""})
            + fmt("{{1:1~ %s: :: %s:}}]", {"Väljastas", "Võttis vastu"});
        // Reuses the header of the sales invoice; only the body differs.
        p.append({"purchase invoice without tax rows", h, b2});
    }

    // Balance sheet.
    {
        QString h = qtfEscape(QString::fromUtf8(kCompany)) + u'&' + fmt("[1> %s: ??P/??C&]", {"Leht"})
            + fmt("[3* %s ]&", {"Bilanss"}) + QStringLiteral("[2 Periood`: 01.01.2026 kuni 31.12.2026&")
            + fmt("[2* {{3:1:1~;t7;b7 :: [> %s]:: [> %s]}} ]", {"31.12.2026", "01.01.2026"}) + QStringLiteral("]");
        // The row templates end with a separator, so each one leaves the first cell of the next
        // row already open. A heading such as "[* Varad:: :: :: ]" fills three cells and closes
        // its bold group inside that next cell.
        QString b = QStringLiteral("[2 {{3:1:1~ ");
        b += fmt("[* %s:: :: :: ]", {"Varad"});
        b += fmt("%s:: [> %2@!nl]:: [> %2@!nl]:: ", {"Raha", "100,00", "50,00"});
        b += fmt("[* %s:: :: :: ]", {"Käibevara"});
        b += fmt("%s:: [> %2@!nl]:: [> %2@!nl]:: ", {"Nõuded", "10,00", "5,00"});
        b += fmt("[* %s %s:: [> %2@!nl]:: [> %2@!nl]]:: ", {"Käibevara", "kokku", "10,00", "5,00"});
        b += fmt("[* %s %s:: [> %2@!nl]:: [> %2@!nl]]:: ", {"Varad", "kokku", "110,00", "55,00"});
        // Completes the row left open by the last total: two separators make three blank cells,
        // matching the three columns.
        b += QStringLiteral(" :: :: }}");
        p.append({"balance sheet", h, b});
    }
    // Income statement.
    {
        // The filter group is built by hand because this report has a department line instead of
        // the period and account lines that reportHeader writes.
        QString h = qtfEscape(QString::fromUtf8(kCompany)) + u'&' + fmt("[> [1 %s: ??P/??C&]]", {"Leht"})
            + fmt("[3 [* %s ]]&", {"Kasumiaruanne"}) + QStringLiteral("[2 ") + fmt("%s: %s %s &", {"Osakond", "O1", "Müük"})
            + QStringLiteral("]");
        // Three columns, of which the third stays blank in these rows. An amount row therefore
        // ends with ":: :: ", one separator for the blank cell and one to open the next row.
        QString b = QStringLiteral("[2 {{2:1:2~ ") + fmt("[* %s:: :: :: ]", {"Tulud"})
            + fmt("%s:: [> %2@!nl]:: :: ", {"Müük", "500,00"}) + fmt("[* %s %s:: [> %2@!nl]]:: :: ", {"Tulud", "kokku", "500,00"})
            + fmt("[* %s:: [> %2@!nl]]:: :: }}", {"Kasum", "500,00"});
        p.append({"income statement", h, b});
    }
    // Cash-flow statement (same shapes as the income statement with a final "]").
    p.append({"cash flow", reportHeader("Rahavoogude aruanne", "[> [1 %s: ??P/??C&]]", "[3 [* %s ]]&"),
              QStringLiteral("[2 {{2:1:2~ ") + fmt("[* %s:: :: :: ]", {"Äritegevus"})
                  + fmt("%s:: [> %2@!nl]:: :: ", {"Laekumised", "1,00"})
                  + fmt("[* %s %s:: [> %2@!nl]]:: :: ", {"Äritegevus", "kokku", "1,00"}) + QStringLiteral("}}]")});

    // Trial balance, unspecified and itemised.
    for (bool itemised : {false, true}) {
        QString h = qtfEscape(QString::fromUtf8(kCompany)) + u'&' + fmt("[> [1 ??D %s: ??P/??C&]]", {"Leht"})
            + fmt("[3 [* %s ]]&", {"Käibeandmik"}) + QStringLiteral("[2 ]&");
        // Eight columns in two heading rows. Without dates, the first cell gets "|1-1" and the
        // second stays blank; itemised, the first gets "|1" and the second "|1 Kuupäev", passed as
        // markup because code and text come as one value. Cells next to a "-1" cell are still
        // written out blank, so the first row counts eight either way.
        h += fmt("[0 [* {{3:3:1:1:1:1:1:1~;t5;b5;|1%s %s::%s::-1b0 %s:: ::-1 %s:: ::-1 %s:: ::b5 ",
                 {code(itemised ? "" : "-1"), "Konto", code(itemised ? "|1 Kuupäev" : " "), "Algsaldo", "Käive", "Lõppsaldo"});
        // The second heading row: the cell opened by "::b5 " and the one after it stay blank under
        // the account and date columns, then come debit and credit for each of the three amount
        // groups.
        h += QStringLiteral(":: :: [> Deebet]:: [> Kreedit]:: [> Deebet]:: [> Kreedit]:: [> Deebet]:: [> Kreedit]}}]]");
        QString b = QStringLiteral("[0 {{3:3:1:1:1:1:1:1~;");
        // Each row ends in "::" with nothing after it, so the "t5" that begins the total line
        // lands right behind a separator and is read as a cell code.
        for (int i = 0; i < 3; ++i)
            b += fmt(" %s:: %s:: [> %2@!nl]:: [> %2@!nl]:: [> %2@!nl]:: [> %2@!nl]:: [> %2@!nl]:: [> %2@!nl]::",
                     {"1000 Kassa", itemised ? "05.01.2026" : "", "100,00", "0,00", "50,00", "20,00", "130,00", "0,00"});
        b += fmt("t5 [* %s:: :: [> %2@!nl]:: [> %2@!nl]:: [> %2@!nl]:: [> %2@!nl]:: [> %2@!nl]:: [> %2@!nl]]}}",
                 {"Kokku", "1", "2", "3", "4", "5", "6"});
        b += QStringLiteral("[2 ") + QStringLiteral("]&");
        p.append({itemised ? "trial balance itemised" : "trial balance", h, b});
    }

    // Payment documents: cash receipt order with its receipt, cash disbursement, explanation, payment form.
    {
        // Shared by the three cash and payment documents that follow. It contains no table syntax,
        // so it can sit inside a cell of their outer table.
        const QString company = fmt("[2 [* %s]] [1 %s %s]&", {kCompany, "Reg nr", "1000"})
            + fmt("[1 %s %s&%s %s&%s]&&", {"Pikk 1", "10111", "Tallinn", "Harjumaa", "Eesti"});
        // Left open on purpose: it holds the headings and one line, and has started the next row.
        // Whoever uses it must add ":: :: }}]", which fills that row with three blank cells and
        // closes the table and the size group.
        const QString rows = fmt("[2 {{3:1:1~ %s:: %s:: %s:: ", {"Selgitus", "Summa", "Konto"})
            + fmt("%s:: %2@!nl:: %s:: ", {"Arve A-1", "12,00", "1210"});
        // One outer table of two columns, with the order in the wide left cell and its receipt in
        // the narrow right one, which starts at "::l5 ". The amount and line tables are nested
        // within those cells, so their closing braces have to come before the outer separator.
        QString h = QStringLiteral("{{3:1~ ") + company
            + fmt("{{1:1~ [3 [* %s %s %s]]:: [2 [> %s %s]]}}&&", {"Kassa sissetuleku order", "nr", "5", "Kuupäev", "05.01.2026"})
            + fmt("[3 {{1:1~ :: [* [> %s %2@!nl]]}}]&&", {"Summa", "12,00"})
            + fmt("[2 %s&%s]&[1 %s %s %s %s]&&", {"Maksja", "Klient", "Tee 2", "Tartu", "50101", "Eesti"})
            + fmt("[2 %s]&&", {"info"}) + rows + QStringLiteral(":: :: }}]&&") + fmt("[2 %s]", {"Võttis vastu"})
            + QStringLiteral("::l5 ") + company + fmt("[2 [* %s %s %s]]&", {"Kviitung orderile", "nr", "5"})
            + fmt("[1 %s %s]&&", {"Kuupäev", "05.01.2026"}) + fmt("[> [2 [* %s %2@!nl]]&] &", {"Summa", "12,00"})
            + fmt("[1 %s %s]&[1 %s %s %s %s]&&", {"Maksja", "Klient", "Tee 2", "Tartu", "50101", "Eesti"})
            + fmt("[1 %s]&&", {"info"}) + QStringLiteral("[1 {{3:1~ ") + fmt("%s:: %2@!nl:: ", {"Arve A-1", "12,00"})
            + QStringLiteral(":: }}]&&") + fmt("[1 %s]", {"Võttis vastu"}) + QStringLiteral(" }}");
        p.append({"cash receipt order", QString(), h});
        // The payer's address values are all empty, which checks that the template still parses
        // when nothing but blanks remains between the brackets. The right-hand cell is left blank.
        QString g = QStringLiteral("{{3:1~ ") + company
            + fmt("{{1:1~ [3 [* %s %s %s]]:: [2 [> %s %s]]}}&&", {"Kassa väljamineku order", "nr", "6", "Kuupäev", "05.01.2026"})
            + fmt("[3 {{1:1~ :: [* [> %s %2@!nl]]}}]&&", {"Summa", "12,00"})
            + fmt("[2 %s&%s]&[1 %s %s %s %s]&&", {"Maksja", "Klient", "", "", "", ""}) + fmt("[2 %s]&&", {""}) + rows
            + QStringLiteral(":: :: }}]&&&") + fmt("[2 %s&&&%s&&&%s]", {"Allkiri", "Isikut tõendav dokument", "Andis välja"})
            + QStringLiteral(":: }}");
        p.append({"cash disbursement order", QString(), g});
        QString e = QStringLiteral("{{3:1~ ") + company
            + fmt("{{1:1~ [3 [* %s %s %s]]:: [2 [> %s %s]]}}&&", {"Maksekorraldus", "nr", "7", "Kuupäev", "05.01.2026"})
            + fmt("[3 {{1:1~ :: [* [> %s %2@!nl]]}}]&&", {"Summa", "12,00"}) + fmt("[2 %s %s %s] &&", {"Saaja", "K1", "Klient"})
            + fmt("[2 %s]&&", {"info"}) + rows + QStringLiteral(":: :: }}]&&") + QStringLiteral(":: }}");
        p.append({"payment explanation", QString(), e});
        // A form of two columns, built as one table. The cell marked "|2" is followed by two rows
        // whose right-hand cell is blank, so each row still writes two cells. The explanation
        // holds ampersands as data; escaped, they must not act as markup.
        QString f = fmt("{{3:2^ :: %s %s %s :: ", {"Maksekorraldus", "nr", "7"})
            + fmt("[1 %s] &[2 %s ]:: [1 %s] &[2 %s ] :: ", {"Maksja", kCompany, "Kuupäev", "05.01.2026"})
            + fmt("[1 %s ] &[2 %s ]::|2 [1 %s ] &[2 %s ] :: ", {"Maksja konto", "EE001", "Selgitus", "Arve A-1&Arve A-2&"})
            + fmt("[1 %s ] &[2 %s ] :: :: ", {"Maksja pank", "HABA"}) + fmt("[1 %s] &[2 %s ] :: :: ", {"Saaja", "Klient"})
            + fmt("[1 %s] &[2 %s ] :: [1 %s] &[2 %s ] :: ", {"Saaja konto", "???", "Viitenumber", "123"})
            + fmt("[1 %s] &[2 %s ] :: [1 %s] &[2 [> %2@!nl]]:: ", {"Saaja pank", "???", "Summa", "12,00"})
            + fmt("[1 %s] :: [1 %s] }}", {"Allkirjad", "Panga märge"});
        p.append({"payment order form", QString(), f});
    }

    // Journal voucher, account and item opening balances, depreciation document.
    p.append(
        {"journal voucher", QString(),
         fmt("[2 [* %s]] [1 %s %s]&", {kCompany, "Reg nr", "1000"})
             + fmt("[1 %s %s&%s %s&%s]&&", {"Pikk 1", "10111", "Tallinn", "Harjumaa", "Eesti"})
             + fmt("{{2:1~;l0/0 [3* %s %s]:: ", {"Memoriaalorder", "M-1"}) + fmt("[2> %s %s]}}", {"Kanne", "15"})
             + fmt("[2 %s %s]&&", {"Kuupäev", "05.01.2026"}) + fmt("[2 %s %s ]&&", {"Selgitus", "Palk"})
             + fmt("[2* {{1:1:1:2:2:2:2~ %s:: [> %s]:: [> %s]:: %s:: %s:: %s:: %s:: ][1 ",
                   {"Konto", "Deebet", "Kreedit", "Osakond", "Projekt", "Klient", "Arve"})
             + fmt(" %s:: [> %2@!nl]:: [> %2@!nl]:: %s:: %s:: %s:: %s:: ", {"5000", "100,00", "0,00", "", "", "", ""})
             + fmt(" %s:: [> %2@!nl]:: [> %2@!nl]:: %s:: %s:: %s:: %s:: ", {"2000", "0,00", "100,00", "O1", "P1", "K1", "A-1"})
             + QStringLiteral(" }} ] &&&&&&") + fmt("[2 %s]", {"Koostas:"})});
    // The "[2* " group around the headings is closed by "][1 " in the first cell of the next row,
    // where the smaller group for the data begins. That one closes only after the table, so the
    // pair reaches across the table's end.
    p.append({"account opening balances", QString(),
              fmt("[3* %s]&&", {"Kontode algsaldod"}) + fmt("[2 %s %s ]&&", {"Kuupäev", "01.01.2026"})
                  + fmt("[2* {{1:3:1:1:2:2:2~ %s:: %s:: [> %s]:: [> %s]:: %s:: %s:: %s:: ][1 ",
                        {"Konto", "Nimetus", "Deebet", "Kreedit", "Osakond", "Projekt", "Klient"})
                  + fmt(" %s:: %s:: [> %2@!nl]:: [> %2@!nl]:: %s:: %s:: %s:: ", {"1000", "Kassa", "10,00", "0,00", "", "", ""})
                  + QStringLiteral(" }} ] &&&&&&") + fmt("[2 %s ]", {"Koostas:"})});
    // Same scheme with six columns; headings and data both write six cells and a trailing
    // separator.
    p.append({"item opening balances", QString(),
              fmt("[3* %s]&&", {"Artiklite algsaldod"}) + fmt("[2 %s %s ]&&", {"Kuupäev", "01.01.2026"})
                  + fmt("[2* {{1:3:1:1:1:2~ %s:: %s:: [> %s]:: [> %s]:: [> %s]:: %s:: ][1 ",
                        {"Artikkel", "Nimetus", "Kogus", "Hind", "Summa", "Osakond"})
                  + fmt(" %s:: %s:: [> %2@!nl]:: [> %2@!nl]:: [> %2@!nl]:: %s:: ", {"A1", "Kaup", "1,00", "2,00", "2,00", "O1"})
                  + QStringLiteral(" }} ] &&&&&&") + fmt("[2 %s ]", {"Koostas:"})});
    // Seven columns. Here the headings use size 1 like the data, so the switch at "][1 " only ends
    // the bold.
    p.append({"depreciation document", QString(),
              fmt("[3* %s]&&", {"Põhivara kulum"}) + fmt("[2 %s %s %s %s ]&&", {"Dok.nr", "K-1", "Kuupäev", "31.01.2026"})
                  + fmt("[2 %s %s ]&", {"Kanne", "16"})
                  + fmt("[1* {{4:15:4:4:4:4:4~ %s :: %s :: %s :: %s :: %s :: %s :: %s :: ][1 ",
                        {"Artikkel", "Nimetus", "Summa", "Osakond", "Projekt", "Kulu", "Kulum"})
                  + fmt(" %s :: %s:: [> %2@!nl ]:: %s :: %s :: %s :: %s :: ", {"P1", "Auto", "16,67", "", "", "5000", "2100"})
                  + QStringLiteral(" }} ] &&&&&&") + fmt("[2 %s ]", {"Koostas:"})});

    // General ledger (landscape).
    {
        // Only the column headings are added to the common report header. They form a table
        // separate from the body's, so both must list the same nine widths for the columns to line
        // up.
        QString h = reportHeader("Pearaamat")
            + fmt("[1* {{2:2:2:3:2:2:3:3:3~t5;b5; %s:: %s:: %s:: %s:: [> %s]:: [> %s]:: %s:: %s:: %s}}]",
                  {"Kanne", "Dok.tüüp", "Dok.nr", "Kuupäev", "Deebet", "Kreedit", "Klient", "Osakond", "Projekt"});
        QString b = QStringLiteral("[1 {{2:2:2:3:2:2:3:3:3~;");
        // The text sits in the second cell with the code "-2", and the third and fourth cells are
        // still written blank. That puts "10,00" in the fifth cell, under debit. Three more blank
        // cells complete the nine, and the last separator opens the next row.
        b += fmt(" ::-2 %s %s %s %s:: :: :: [> %s]:: [> %s]:: :: :: ::", {"Konto", "1000", "Kassa", "algsaldo", "10,00", ""});
        b += fmt(" %s:: %s:: %s:: %s:: [> %s]:: [> %s]:: %s:: %s:: %s::",
                 {"1", "Kassa sissetulek", "5", "05.01.2026", "12,00", "", "Klient", "O1", "P1"});
        b += fmt(" ::-2 %s:: :: :: [> %s]:: [> %s]:: :: :: ::", {"Käive kokku", "12,00", ""});
        b += fmt(" ::-2 %s %s %s:: :: :: [> %s]:: [> %s]:: :: :: ::", {"Konto", "1000", "lõppsaldo", "22,00", ""});
        // Nine separators: one completely blank row between accounts, and the start of the row
        // after it.
        b += QStringLiteral(" :: :: :: :: :: :: :: :: ::");
        b += QStringLiteral(" }} ]");
        p.append({"general ledger", h, b, QStringLiteral("A4R")});
    }
    // Day book.
    {
        // Two heading rows of six cells each, one for the document and one for its entries. The
        // first has only four titles, so two blank cells fill it up before "::t0;b5 " starts the
        // second.
        QString h = reportHeader("Päevaraamat") + QStringLiteral("[1* {{3:1:1:3:2:2~;t5 ")
            + fmt("%s:: %s:: %s:: %s:: :: ::t0;b5 ", {"Dok.tüüp", "Kanne", "Dok.nr", "Kuupäev"})
            + fmt("%s:: %s:: %s:: %s:: %s:: %s}}]", {"Konto", "Deebet", "Kreedit", "Klient", "Osakond", "Projekt"});
        QString b = QStringLiteral("[1 {{6:3:3:6:4:4~ ");
        // The entry number goes through "%d", which fmt fills with the given text like any other
        // placeholder.
        b += fmt(" [1* %s:: %d:: %s:: %s]:: :: ::", {"Müügiarve", "12", "A-1", "05.01.2026"});
        b += fmt(" %s:: [> %s]:: [> %s]:: %s:: %s:: %s::", {"1210", "24,00", "", "Klient", "", ""});
        b += QStringLiteral(" :: :: :: :: :: ::");
        // Five separators rather than six, because this is the last row: they make six blank cells
        // and leave none started when the table closes.
        b += QStringLiteral(" :: :: :: :: :: }}]");
        p.append({"day book", h, b});
    }
    // Cash book.
    {
        QString h = reportHeader("Kassaraamat") + QStringLiteral("[1* {{1:1:1:3:1:1~;t5b5 ")
            + fmt("%s:: %s:: %s:: %s:: [> %s]:: [> %s]", {"Kanne", "Dok.nr", "Kuupäev", "Klient", "Laekumine", "Makse"})
            + QStringLiteral("}}]");
        // The opening balance skips three blank cells to reach the receipts column. The bold group
        // of the closing lines is opened in the total's template and closed in that of the final
        // balance, so those two belong together and in this order.
        QString b = QStringLiteral("[1 {{1:1:1:3:1:1~ ") + fmt("[* %s:: :: :: :: [> %2@!nl]:: :: ]", {"Algsaldo", "10,00"})
            + fmt("%s:: %s:: %s:: %s:: [> %2@!nl]:: [> %2@!nl]:: ", {"1", "5", "05.01.2026", "Klient", "12,00", ""})
            + fmt("[* %s :: :: :: :: [> %2@!nl]:: [> %2@!nl]:: ", {"Kokku", "12,00", "0,00"})
            + fmt("%s :: :: :: :: [> %2@!nl]:: ]}}]", {"Lõppsaldo", "22,00"}) + QStringLiteral("&");
        p.append({"cash book", h, b});
    }
    // Sales and purchase invoice ledgers, by client.
    {
        QString h = qtfEscape(QString::fromUtf8(kCompany)) + u'&' + fmt("[> [1 %s: ??P/??C&]]", {"Leht"})
            + fmt("[3* %s]&", {"Müügiarvete register"}) + QStringLiteral("[2 ") + qtfEscape(QStringLiteral("Kõik arved")) + u'&'
            + fmt("%s: %s&", {"Tasumistähtaeg", "2026-01-31"}) + fmt("%s: %s %s&", {"Klient", "K1", "Klient"})
            + QStringLiteral("] ") + QStringLiteral("[1* {{1:1:1:1:1:1:1~;t7;b7")
            + fmt(" %s:: %s:: %s:: %s:: [> %s]:: [> %s]:: [> %s]",
                  {"Arve", "Kuupäev", "Tähtaeg", "Konto", "Summa", "Tasutud", "Saldo"})
            + QStringLiteral("}}]");
        // Each client has a table of its own, followed by a separate one for the grand total. Both
        // repeat the seven widths of the heading, which keeps the amounts under their columns. The
        // "-3" cell is followed by three blank ones, so the sums start in the fifth.
        QString b = fmt("[2* %s]&", {"Klient"}) + QStringLiteral("[1 {{1:1:1:1:1:1:1~;")
            + fmt(" %s:: %s:: %s:: %s:: [> %2@!nl]:: [> %2@!nl]:: [> %2@!nl]::",
                  {"A-1", "05.01.2026", "19.01.2026", "1210", "24,00", "0,00", "24,00"})
            + fmt("-3 [* %s %s :: :: :: :: [> %2@!nl]:: [> %2@!nl]:: [> %2@!nl]]", {"Klient", "saldo", "24,00", "0,00", "24,00"})
            + QStringLiteral("}}]&&") + QStringLiteral("{{1:1:1:1:1:1:1~;")
            + fmt("-3 [2* %s :: :: :: :: [> %2@!nl]:: [> %2@!nl]:: [> %2@!nl]]", {"Kokku", "24,00", "0,00", "24,00"})
            + QStringLiteral("}}");
        p.append({"invoice ledger", h, b});
    }
    // Stock status, stock turnover, fixed-asset register.
    {
        QString h = reportHeader("Laoseis");
        // The column headings are part of the body here, not of the page header. The total row
        // leaves the price cell blank and sums only quantity and value.
        QString b = fmt("[1* {{2:4:1:1:1~t5b5 %s:: %s:: %s:: %s:: %s}}]&", {"Artikkel", "Nimetus", "Kogus", "Laohind", "Summa"})
            + QStringLiteral("[1 {{2:4:1:1:1~")
            + fmt(" %s:: %s:: [> %4@!nl]:: [> %2@!nl]:: [> %2@!nl]::", {"A1", "Kaup", "1,0000", "2,00", "2,00"})
            + fmt("t7 [* %s:: :: [> %4@!nl]:: :: [> %2@!nl]}}]]", {"Kokku", "1,0000", "2,00"});
        // The body is wrapped here: this "[2 " is the outer group around both tables built above.
        p.append({"stock status", h, QStringLiteral("[2 ") + b});
    }
    {
        QString h = reportHeader("Artiklite käibeandmik");
        // The first heading row has two cells marked "|2" and two groups marked "-2", each group
        // followed by two blank cells, which makes eight. The second row leaves the first two
        // cells blank and names quantity, price and sum twice.
        QString b = QStringLiteral("[1* {{2:4:1:1:1:1:1:1~t5b5;")
            + fmt("|2 %s::|2 %s::-2 %s:: :: ::-2 %s:: :: ::", {"Artikkel", "Nimetus", "Sissetulek", "Väljaminek"})
            + fmt(" :: :: %s:: %s:: %s:: %s:: %s:: %s}}]&", {"Kogus", "Laohind", "Summa", "Kogus", "Laohind", "Summa"})
            + QStringLiteral("[1 {{2:4:1:1:1:1:1:1~")
            + fmt(" %s:: %s:: [> %4@!nl]:: [> %2@!nl]:: [> %2@!nl]:: [> %4@!nl]:: [> %2@!nl]:: [> %2@!nl]::",
                  {"A1", "Kaup", "1,0000", "2,00", "2,00", "0,0000", "0,00", "0,00"})
            + fmt("t7 [* %s:: :: [> %4@!nl]:: :: [> %2@!nl]:: [> %4@!nl]:: :: [> %2@!nl]}}]]",
                  {"Kokku", "1,0000", "2,00", "0,0000", "0,00"});
        p.append({"stock turnover", h, QStringLiteral("[2 ") + b});
    }
    {
        QString h = reportHeader("Põhivara seis");
        // Assets are grouped by type. The group heading is a row of one text and six blank cells,
        // and the group total puts its three amounts in cells three to five, under price,
        // depreciation and remaining value. The final total follows the same layout.
        QString b = fmt("[1* {{1:2:1:1:1:1:1~t5b5; %s:: %s:: [> %s]:: [> %s]:: [> %s]:: %s:: %s }}]&",
                        {"Artikkel", "Nimetus", "Soetushind", "Kulum", "Jääkmaks.", "Osakond", "Projekt"})
            + QStringLiteral("[1 {{1:2:1:1:1:1:1~;")
            + fmt(" %s:: %s:: [> %2@!nl]:: [> %2@!nl]:: [> %2@!nl]:: %s:: %s::",
                  {"P1", "Auto", "1000,00", "100,00", "900,00", "", ""})
            + fmt("-3 [* %s: %s:: :: :: :: :: :: ]::", {"Liik", "T1"})
            + fmt("-2 [* %s %s %s:: :: [> %2@!nl]:: [> %2@!nl]:: [> %2@!nl]:: :: ]::",
                  {"Liik", "T1", "kokku", "1000,00", "100,00", "900,00"})
            + fmt("t7 [* %s:: :: [> %2@!nl]:: [> %2@!nl]:: [> %2@!nl]:: :: ]}}", {"Kokku", "1000,00", "100,00", "900,00"});
        p.append({"fixed asset register", h, b});
    }
    // Tax report.
    {
        QString h = qtfEscape(QString::fromUtf8(kCompany)) + u'&' + fmt("[> [1 %s: ??P/??C&]]", {"Leht"})
            + fmt("[3 [* %s ]]&", {"Maksude aruanne"}) + QStringLiteral("[2 ") + QStringLiteral("]&")
            + QStringLiteral("[1* {{1:3:1:1~;t5b5 ") + fmt("%s:: %s:: [> %s]:: [> %s]", {"Rida", "Nimetus", "Alus", "Maks"})
            + QStringLiteral("}}]");
        // Sales and purchases are two tables with their captions as plain text before them. The
        // last row of the second one, started by "::t5 ", gives the balance of both: 100,00 and
        // -50,00 make 50,00, and 20,00 and -10,00 make 10,00.
        QString b = qtfEscape(QStringLiteral("Müügid")) + QStringLiteral("[1 {{1:3:1:1~ ")
            + fmt("[* %s:: %s:: [> %2@!nl]:: [> %2@!nl]]:: ", {"KM20", "Käibemaks", "100,00", "20,00"})
            + fmt("[* %s :: :: [> %2@!nl]:: [> %2@!nl]]}}]", {"Kokku", "100,00", "20,00"}) + qtfEscape(QStringLiteral("Ostud"))
            + QStringLiteral("[1 {{1:3:1:1~ ")
            + fmt("[* %s:: %s:: [> %2@!nl]:: [> %2@!nl]]:: ", {"KM20", "Käibemaks", "-50,00", "-10,00"})
            + fmt("[* %s :: :: [> %2@!nl]:: [> %2@!nl]]::t5 ", {"Kokku", "-50,00", "-10,00"})
            + fmt("[* [2 %s :: :: [> %2@!nl]:: [> %2@!nl]]]}}]", {"Kokku", "50,00", "10,00"});
        p.append({"tax report", h, b});
    }
    return p;
}

} // namespace

// Checks each sample twice, first with the parser alone, which gives the error text, then through
// a Report as in real printing. Failures inside the loop are not fatal, so one broken template
// does not hide the others.
TEST(QtfTemplates, EveryPrintoutParsesAndLaysOut)
{
    const QList<Printout> all = printouts();
    // Guards against a list that has shrunk or come out empty, in which case the loop would pass
    // without testing much. It now holds 33 entries.
    ASSERT_GE(all.size(), 30);
    for (const Printout &p : all) {
        SCOPED_TRACE(p.name);
        // Page fields are replaced in the text before it is parsed, so the header is expanded
        // first. The date is fixed to keep the result the same on any day.
        const qtf::Document header = qtf::parse(Report::expandPageFieldsText(p.header, 1, 1, QDate(2026, 1, 5)));
        EXPECT_TRUE(header.error.isEmpty()) << header.error.toStdString();
        const qtf::Document body = qtf::parse(p.body);
        EXPECT_TRUE(body.error.isEmpty()) << body.error.toStdString();

        // A new report for each sample, so paper, header and text from one cannot affect the next.
        Report report;
        // Set before anything is added or rendered, so that the layout uses the right page size.
        if (!p.landscape.isEmpty())
            report.SetPaper(p.landscape);
        // The header goes in with its page fields still unexpanded, unlike the copy parsed above.
        report.AddHeader(p.header);
        report.AddText(p.body);
        report.Render();
        // The samples are short, so a second page would mean that a table or a header has taken
        // far more room than it should.
        EXPECT_EQ(report.pageCount(), 1);
        EXPECT_TRUE(report.bodyError().isEmpty());
        // Documents without a header have no height to check. For the rest, the header must take
        // up some space yet leave at least half of the page to the body.
        if (!p.header.isEmpty()) {
            EXPECT_GT(report.headerHeight(), 0);
            EXPECT_LT(report.headerHeight(), report.pageHeight() / 2);
        }
    }
}

TEST(QtfTemplates, EscapedDataKeepsItsText)
{
    // The company name holds "&" and brackets; escaped, it prints as it is.
    const qtf::Document d = qtf::parse(Report::expandPageFieldsText(listHeader("Kliendid"), 2, 3, QDate(2026, 1, 5)));
    ASSERT_TRUE(d.error.isEmpty());
    EXPECT_EQ(qtf::plainText(d), QStringLiteral("Vaher & Poeg [AS] \tKliendid \t05.01.2026 Leht 2/3 \n \n"));

    // Data that looks like a page field stays data in a page header.
    const QString name = qtfEscape(u"Firma ??P ??C ??D");
    const qtf::Document e = qtf::parse(Report::expandPageFieldsText(name + QStringLiteral(" ??P"), 2, 3, QDate(2026, 1, 5)));
    ASSERT_TRUE(e.error.isEmpty());
    EXPECT_EQ(qtf::plainText(e), QStringLiteral("Firma ??P ??C ??D 2\n"));
}
