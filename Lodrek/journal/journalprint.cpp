/*
 * Builds the QTF text of two printouts, the journal voucher and the opening balances, from
 * documents already in memory. Both functions append heading lines to one string, pass the live
 * rows to a RowsTable, and add the finished table and a signature line. Text put straight into a
 * line goes through esc, while cells for the table stay raw because the table escapes them itself;
 * escaping in both places would print the escape marks.
 */
#include "journal/journalprint.h"

#include "data/globals.h"
#include "data/schema.h"
#include "data/values.h"
#include "journal/storehelpers.h"
#include "qtf/qtf.h"
#include "qtf/widestrows.h"

namespace {

QString code(const QVariant &v) { return journal::codeText(v); }
QString esc(const QVariant &v) { return qtfEscape(code(v)); }

// A money cell as printed: an empty amount prints as 0.
QString money(const QVariant &v) { return AmountText(hasNoValue(v) ? 0.0 : ValueToDouble(v)); }

// A print's table of rows: the headings' row in bold over the rows, the
// columns stating their widest texts as the rows' size measures them. A
// row's pattern is one %s a column; breaks marks the columns of text that
// breaks into lines (names).
class RowsTable {
public:
    // The shares, the %s of the row pattern, the headings and the breaks must agree in number and
    // order of columns. The separator added at the end closes the last cell, so formatted rows can
    // simply be appended to one another.
    RowsTable(const QString &shares, const QString &rowFormat, const QStringList &headings, const std::vector<bool> &breaks)
        : m_shares(shares), m_rowFormat(u' ' + rowFormat + QStringLiteral(":: ")), m_table(headings, breaks, 1)
    {}
    // A row's texts as read: each is escaped there.
    void add(const QStringList &row) { m_rows += FormatFields(m_rowFormat, m_table.add(row)); }
    QString text() const
    {
        // Call this after the last add, since the stated widths depend on the texts of all rows.
        // The headings use the rows' own pattern, so they stand over the amounts right-aligned as
        // well.
        return m_table.whole(QStringLiteral("[2* {{") + m_shares + u'~', FormatFields(m_rowFormat, m_table.headings()), m_rows);
    }

private:
    QString m_shares;
    QString m_rowFormat;
    StatedWidthsTable m_table;
    QString m_rows;
};

} // namespace

QString journalVoucherQtf(const JournalDocument &doc, const OrgRecord &org)
{
    QString out;
    out += FormatFields(QStringLiteral("[2 [* %s]] [1 %s %s]&"),
                        {esc(org.value(col::NAME)), QStringLiteral("Reg nr"), esc(org.value(col::REGNO))});
    out += FormatFields(QStringLiteral("[1 %s %s&%s %s&%s]&&"),
                        {esc(org.value(col::ADDRESS)), esc(org.value(col::ZIP)), esc(org.value(col::CITY)),
                         esc(org.value(col::REGION)), esc(org.value(col::COUNTRY))});
    // This opens a two-column table that the next append closes with }}; the two belong together.
    // The shares 2:1 give the title two thirds of the width.
    out += FormatFields(QStringLiteral("{{2:1~;l0/0 [3* %s %s]:: "), {QStringLiteral("Memoriaalorder"), esc(doc.DOCNO)});
    // Without the test, a missing number would be printed as 0; now the label stands alone.
    out +=
        FormatFields(QStringLiteral("[2> %s %s]}}"),
                     {QStringLiteral("Kanne"), hasNoValue(doc.ENTRYNO) ? QString() : QString::number(doc.ENTRYNO.toLongLong())});
    out += FormatFields(QStringLiteral("[2 %s %s]&&"), {QStringLiteral("Kuupäev"), DateDisplayText(doc.date)});
    if (!journal::codeText(doc.INFO).isEmpty())
        out += FormatFields(QStringLiteral("[2 %s %s ]&&"), {QStringLiteral("Selgitus"), esc(doc.INFO)});
    // Seven columns with shares adding up to 10, so the account gets a tenth of the width and each
    // dimension a fifth. All hold codes or amounts, so none is marked as breaking.
    RowsTable table(QStringLiteral("1:1:1:2:2:2:2"), QStringLiteral("%s:: [> %s]:: [> %s]:: %s:: %s:: %s:: %s"),
                    {QStringLiteral("Konto"), QStringLiteral("Deebet"), QStringLiteral("Kreedit"), QStringLiteral("Osakond"),
                     QStringLiteral("Projekt"), QStringLiteral("Klient"), QStringLiteral("Arve")},
                    {false, false, false, false, false, false, false});
    for (const JournalRow &r : doc.rows)
        if (r.isLive())
            table.add({code(r.ACCOUNT), money(r.DSUM), money(r.CSUM), code(r.DEPARTMENTID), code(r.PROJECTID), code(r.CLIENTID),
                       code(r.IDOCNO)});
    out += table.text();
    out += FormatFields(QStringLiteral("[2 %s]"), {QStringLiteral("Koostas:")});
    return out;
}

QString accountInitQtf(const AccountInitDocument &doc, const std::function<QString(const QString &)> &accountName,
                       const std::function<QString(const QString &)> &clientName)
{
    QString out;
    out += FormatFields(QStringLiteral("[3* %s]&&"), {QStringLiteral("Kontode algsaldod")});
    out += FormatFields(QStringLiteral("[2 %s %s ]&&"), {QStringLiteral("Kuupäev"), DateDisplayText(doc.date)});
    // Here the account name and the client are printed as names, so these two columns may break
    // into lines. The name's share is 3 of 12, a quarter of the width.
    RowsTable table(QStringLiteral("1:3:1:1:2:2:2"), QStringLiteral("%s:: %s:: [> %s]:: [> %s]:: %s:: %s:: %s"),
                    {QStringLiteral("Konto"), QStringLiteral("Nimetus"), QStringLiteral("Deebet"), QStringLiteral("Kreedit"),
                     QStringLiteral("Osakond"), QStringLiteral("Projekt"), QStringLiteral("Klient")},
                    {false, true, false, false, false, false, true});
    for (const AccountInitRow &r : doc.rows) {
        if (!r.isLive())
            continue;
        const QString account = journal::codeText(r.ACCOUNT);
        const QString client = journal::codeText(r.CLIENTID);
        // A row without a client keeps an empty cell and clientName is not called. The account
        // name is looked up for every live row.
        table.add({account, accountName(account), money(r.DSUM), money(r.CSUM), code(r.DEPARTMENTID), code(r.PROJECTID),
                   client.isEmpty() ? client : clientName(client)});
    }
    out += table.text();
    out += FormatFields(QStringLiteral("[2 %s ]"), {QStringLiteral("Koostas:")});
    return out;
}
