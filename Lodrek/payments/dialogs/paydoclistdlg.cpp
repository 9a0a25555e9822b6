/*
 * Fills and serves the list window for one payment document type. Loading the list and re-reading
 * a single row build on the same column list, so a re-read row has its values in the grid's order.
 * The filter is the one shared by document lists with the payment mark added. Opening a document
 * runs the payment editor as a panel, and deletion goes to the payment store.
 */
#include "payments/dialogs/paydoclistdlg.h"

#include "data/dberror.h"
#include "data/globals.h"
#include "data/schema.h"
#include "documents/doclistquery.h"
#include "payments/dialogs/paydocdlg.h"
#include "payments/paymentstore.h"
#include "ui/grid.h"
#include "ui/help.h"

namespace payList {

namespace {

sql::Expr h(const SqlId &column) { return sql::Expr(col::DOCHEADER, column); }

// The paid state of a payment list is the payment order's mark.
sql::Expr condition(const QString &docType, const FilterSettings &filter)
{
    // Mark "1" means still to be paid, so Unpaid asks for "1". PaidOnly takes "0" and also NULL,
    // which an equality test in SQL would not match. Any other setting leaves the shared condition
    // as it is.
    sql::Expr c = docList::filterCondition(docType, filter);
    if (filter.paid == FilterSettings::Unpaid)
        c = c && h(col::PAYMENTSTATE) == QVariant(QStringLiteral("1"));
    else if (filter.paid == FilterSettings::PaidOnly)
        c = c && (sql::isNull(h(col::PAYMENTSTATE)) || h(col::PAYMENTSTATE) == QVariant(QStringLiteral("0")));
    return c;
}

} // namespace

QList<docList::Column> columns(const QString &docType)
{
    QList<docList::Column> cols = docList::headColumns(QStringLiteral("Kande nr"));
    // Types other than "E" get the column with width 0 instead of no column, so row values keep
    // the same positions for every type.
    cols << docList::Column{col::DOCHEADER, col::PAYMENTSTATE, QStringLiteral("Tasuda"), docType == QLatin1String("E") ? 70 : 0,
                            docList::Display::Tick};
    return cols;
}

bool load(const QSqlDatabase &db, const QString &docType, const FilterSettings &filter, QList<QVariantList> &rows, QString *error)
{
    return docList::loadRows(db, columns(docType), condition(docType, filter), rows, error);
}

std::optional<QVariantList> row(const QSqlDatabase &db, const QString &docType, qint64 id, QString *error)
{
    // No filter is applied: the document is found by its id even if an edit has moved it outside
    // the list's filter.
    return docList::loadRow(db, columns(docType), id, error);
}

} // namespace payList

const QString &PayDocListDlg::helpTopic()
{
    static const QString topic = helpTopicId(QStringLiteral("Dokumentidenimekiri"));
    return topic;
}

PayDocListDlg::PayDocListDlg(const QString &docType, QWidget *parent)
    : WithDocListLayout<xParentCtrl>(parent),
      DocListBase(*this, gridCtrl, filterBtn, addBtn, Slots::forDocType(docType), helpTopic()), m_docType(docType)
{
    bindListButtons(*this, *this);
    addColumns(payList::columns(m_docType));
    startList();
}

PayDocListDlg::~PayDocListDlg() = default;

bool PayDocListDlg::queryRows(const FilterSettings &filter, QList<QVariantList> &rows, QString *error) const
{
    return payList::load(companyDb(), m_docType, filter, rows, error);
}

std::optional<QVariantList> PayDocListDlg::queryRow(qint64 id, QString *error) const
{
    return payList::row(companyDb(), m_docType, id, error);
}

void PayDocListDlg::runEditor(qint64 &id)
{
    PayDocDlg dlg(id, m_docType);
    RunPanel(dlg);
}

bool PayDocListDlg::removeDocument(qint64 id)
{
    QString error;
    PaymentStore store(companyDb());
    if (store.remove(id, &error))
        return true;
    // The bool result cannot carry the reason for the failure, so the text is left in
    // setLastDbError().
    setLastDbError(error);
    return false;
}

void PayDocListDlg::Activate() { gridCtrl.setFocus(); }

bool PayDocListDlg::Key(QKeyEvent *e) { return listKey(e); }

void PayDocListDlg::endPanel()
{
    storeSettings();
    xParentCtrl::endPanel();
}
