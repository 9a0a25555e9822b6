/*
 * Builds a document list's columns by position: the trade list appends its own to the shared head,
 * so the ID is value 0 and TOTALSUM value 6 whatever the type.
 */
#include "documents/doclistcolumns.h"

#include "data/schema.h"
#include "documents/tradedocument.h"

namespace docList {

QList<Column> headColumns(const QString &entryNoCaption)
{
    using D = Display;
    const SqlId &h = col::DOCHEADER;
    return {{h, col::ID, QString(), 0, D::Hidden},
            {h, col::ENTRYNO, entryNoCaption, 70, D::Text},
            {h, col::DOCNO, QStringLiteral("Dok. nr"), 70, D::Text},
            {h, col::DOCDATE, QStringLiteral("Dok kuup."), 70, D::Date},
            {col::CLIENT, col::NAME, QStringLiteral("Klient"), 300, D::Text},
            {h, col::ACCOUNT, QStringLiteral("Konto"), 70, D::Text},
            {h, col::TOTALSUM, QStringLiteral("Summa"), 70, D::Amount}};
}

QList<Column> tradeColumns(const QString &docType)
{
    using D = Display;
    const SqlId &h = col::DOCHEADER;
    QList<Column> columns = headColumns(QStringLiteral("Kande. nr"));
    // The two invoice columns shift those after them: DEPARTMENTID is value 9 for an invoice type
    // and 7 otherwise, so find a value by its column's id rather than by a fixed index.
    if (isInvoiceType(docType))
        columns << Column{h, col::PAYSUM, QStringLiteral("Tasumata"), 70, D::Unpaid}
                << Column{h, col::DUEDATE, QStringLiteral("Tähtaeg"), 70, D::Date};
    columns << Column{h, col::DEPARTMENTID, QStringLiteral("Osakond"), 70, D::Text}
            << Column{h, col::PROJECTID, QStringLiteral("Projekt"), 70, D::Text};
    return columns;
}

} // namespace docList
