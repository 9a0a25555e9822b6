#include "ledgers/ledgerheader.h"

#include "data/globals.h"
#include "data/schema.h"
#include "core/formtext.h"
#include "data/values.h"
#include "qtf/qtf.h"
#include "ui/lookups.h"
#include "ui/popuptable.h"

HeaderFilter codeFilter(const char *caption, const QString &code, const xPopUpTable &list, int nameIndex)
{
    if (code.isEmpty())
        return {};
    const int row = list.FindKey(code);
    const QString name = row >= 0 ? list.Get(row, nameIndex).toString() : code;
    return {form::text(caption), code, name};
}

QString ledgerPageHeader(const char *title, const QString &periodLine, const QList<HeaderFilter> &filters,
                         const QString &columnHeading)
{
    QString h = qtfEscape(OrgData().value(col::NAME).toString()) + u'&';
    h += QStringLiteral("[> [1 %1: ??P/??C&]]").arg(form::text("Leht"));
    h += QStringLiteral("[3 [* %1 ]]&").arg(form::text(title));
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

QString clientNameText(const QVariant &clientId)
{
    const QString code = clientId.toString();
    if (code.isEmpty())
        return QString();
    const xPopUpTable &clients = clientLookup();
    const int row = clients.FindKey(code);
    return row >= 0 ? clients.Get(row, 1).toString() : code;
}

QString entryNoText(const QVariant &entryNo) { return IsNullValue(entryNo) ? QString() : QString::number(entryNo.toLongLong()); }
