#include "journal/journalprint.h"

#include "data/globals.h"
#include "data/schema.h"
#include "data/values.h"
#include "journal/storehelpers.h"
#include "qtf/qtf.h"

namespace {

QString esc(const QVariant &v) { return qtfEscape(journal::codeText(v)); }

// A money cell as printed: an empty amount prints as 0.
QString money(const QVariant &v) { return AmountText(hasNoValue(v) ? 0.0 : ValueToDouble(v)); }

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
    out += FormatFields(QStringLiteral("[2* {{1:1:1:2:2:2:2~ %s:: [> %s]:: [> %s]:: %s:: %s:: %s:: %s:: ][1 "),
                        {QStringLiteral("Konto"), QStringLiteral("Deebet"), QStringLiteral("Kreedit"), QStringLiteral("Osakond"),
                         QStringLiteral("Projekt"), QStringLiteral("Klient"), QStringLiteral("Arve")});
    for (const JournalRow &r : doc.rows) {
        if (!r.isLive())
            continue;
        out += FormatFields(QStringLiteral(" %s:: [> %s]:: [> %s]:: %s:: %s:: %s:: %s:: "),
                            {esc(r.ACCOUNT), money(r.DSUM), money(r.CSUM), esc(r.DEPARTMENTID), esc(r.PROJECTID), esc(r.CLIENTID),
                             esc(r.IDOCNO)});
    }
    out += QStringLiteral(" }} ] &&&&&&");
    out += FormatFields(QStringLiteral("[2 %s]"), {QStringLiteral("Koostas:")});
    return out;
}

QString accountInitQtf(const AccountInitDocument &doc, const std::function<QString(const QString &)> &accountName,
                       const std::function<QString(const QString &)> &clientName)
{
    QString out;
    out += FormatFields(QStringLiteral("[3* %s]&&"), {QStringLiteral("Kontode algsaldod")});
    out += FormatFields(QStringLiteral("[2 %s %s ]&&"), {QStringLiteral("Kuupäev"), DateDisplayText(doc.date)});
    out += FormatFields(QStringLiteral("[2* {{1:3:1:1:2:2:2~ %s:: %s:: [> %s]:: [> %s]:: %s:: %s:: %s:: ][1 "),
                        {QStringLiteral("Konto"), QStringLiteral("Nimetus"), QStringLiteral("Deebet"), QStringLiteral("Kreedit"),
                         QStringLiteral("Osakond"), QStringLiteral("Projekt"), QStringLiteral("Klient")});
    for (const AccountInitRow &r : doc.rows) {
        if (!r.isLive())
            continue;
        const QString account = journal::codeText(r.ACCOUNT);
        const QString client = journal::codeText(r.CLIENTID);
        out += FormatFields(QStringLiteral(" %s:: %s:: [> %s]:: [> %s]:: %s:: %s:: %s:: "),
                            {qtfEscape(account), qtfEscape(accountName(account)), money(r.DSUM), money(r.CSUM),
                             esc(r.DEPARTMENTID), esc(r.PROJECTID), qtfEscape(client.isEmpty() ? client : clientName(client))});
    }
    out += QStringLiteral(" }} ] &&&&&&");
    out += FormatFields(QStringLiteral("[2 %s ]"), {QStringLiteral("Koostas:")});
    return out;
}
