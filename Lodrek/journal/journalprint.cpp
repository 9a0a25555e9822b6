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

// What a column of a print's rows holds: text that breaks into lines
// (names), a code on one line, or a figure, which holds nothing to escape.
enum class Cells { Breaking, Code, Figure };

// A print's table of rows, written row by row into out: the headings' row
// in bold over the rows, the columns stating their widest texts (see
// qtfWidest) as the rows' size measures them, put in where the table opens
// once the rows are written. A row's texts are given as read; each is
// escaped here.
class RowsTable {
public:
    RowsTable(QString &out, const QString &shares, const QString &rowFormat, const QStringList &headings,
              const std::vector<Cells> &cells)
        : m_out(out), m_rowFormat(u' ' + rowFormat + QStringLiteral(":: ")), m_cells(cells), m_widest(headings, breaking(cells))
    {
        m_out += QStringLiteral("[2* {{") + shares + u'~';
        m_codeAt = m_out.size();
        // The code outside the pattern: a text it states is never filled in.
        m_out += u' ' + FormatFields(rowFormat + QStringLiteral(":: ][1 "), headings);
    }

    void add(QStringList row)
    {
        m_widest.add(row);
        for (qsizetype c = 0; c < row.size(); ++c)
            if (size_t(c) >= m_cells.size() || m_cells[size_t(c)] != Cells::Figure)
                row[c] = qtfEscape(row[c]);
        m_out += FormatFields(m_rowFormat, row);
    }

    void close()
    {
        m_out.insert(m_codeAt, qtfWidest(m_widest.columns(), 1));
        m_out += QStringLiteral(" }} ] &&&&&&");
    }

private:
    static std::vector<bool> breaking(const std::vector<Cells> &cells)
    {
        std::vector<bool> out;
        for (const Cells c : cells)
            out.push_back(c == Cells::Breaking);
        return out;
    }

    QString &m_out;
    qsizetype m_codeAt = 0;
    QString m_rowFormat;
    std::vector<Cells> m_cells;
    WidestOfRows m_widest;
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
    out += FormatFields(QStringLiteral("{{2:1~;l0/0 [3* %s %s]:: "), {QStringLiteral("Memoriaalorder"), esc(doc.DOCNO)});
    out +=
        FormatFields(QStringLiteral("[2> %s %s]}}"),
                     {QStringLiteral("Kanne"), hasNoValue(doc.ENTRYNO) ? QString() : QString::number(doc.ENTRYNO.toLongLong())});
    out += FormatFields(QStringLiteral("[2 %s %s]&&"), {QStringLiteral("Kuupäev"), DateDisplayText(doc.date)});
    if (!journal::codeText(doc.INFO).isEmpty())
        out += FormatFields(QStringLiteral("[2 %s %s ]&&"), {QStringLiteral("Selgitus"), esc(doc.INFO)});
    RowsTable table(out, QStringLiteral("1:1:1:2:2:2:2"), QStringLiteral("%s:: [> %s]:: [> %s]:: %s:: %s:: %s:: %s"),
                    {QStringLiteral("Konto"), QStringLiteral("Deebet"), QStringLiteral("Kreedit"), QStringLiteral("Osakond"),
                     QStringLiteral("Projekt"), QStringLiteral("Klient"), QStringLiteral("Arve")},
                    {Cells::Code, Cells::Figure, Cells::Figure, Cells::Code, Cells::Code, Cells::Code, Cells::Code});
    for (const JournalRow &r : doc.rows)
        if (r.isLive())
            table.add({code(r.ACCOUNT), money(r.DSUM), money(r.CSUM), code(r.DEPARTMENTID), code(r.PROJECTID), code(r.CLIENTID),
                       code(r.IDOCNO)});
    table.close();
    out += FormatFields(QStringLiteral("[2 %s]"), {QStringLiteral("Koostas:")});
    return out;
}

QString accountInitQtf(const AccountInitDocument &doc, const std::function<QString(const QString &)> &accountName,
                       const std::function<QString(const QString &)> &clientName)
{
    QString out;
    out += FormatFields(QStringLiteral("[3* %s]&&"), {QStringLiteral("Kontode algsaldod")});
    out += FormatFields(QStringLiteral("[2 %s %s ]&&"), {QStringLiteral("Kuupäev"), DateDisplayText(doc.date)});
    RowsTable table(out, QStringLiteral("1:3:1:1:2:2:2"), QStringLiteral("%s:: %s:: [> %s]:: [> %s]:: %s:: %s:: %s"),
                    {QStringLiteral("Konto"), QStringLiteral("Nimetus"), QStringLiteral("Deebet"), QStringLiteral("Kreedit"),
                     QStringLiteral("Osakond"), QStringLiteral("Projekt"), QStringLiteral("Klient")},
                    {Cells::Code, Cells::Breaking, Cells::Figure, Cells::Figure, Cells::Code, Cells::Code, Cells::Breaking});
    for (const AccountInitRow &r : doc.rows) {
        if (!r.isLive())
            continue;
        const QString account = journal::codeText(r.ACCOUNT);
        const QString client = journal::codeText(r.CLIENTID);
        table.add({account, accountName(account), money(r.DSUM), money(r.CSUM), code(r.DEPARTMENTID), code(r.PROJECTID),
                   client.isEmpty() ? client : clientName(client)});
    }
    table.close();
    out += FormatFields(QStringLiteral("[2 %s ]"), {QStringLiteral("Koostas:")});
    return out;
}
