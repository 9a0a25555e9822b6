/*
 * Runs the list window for one payment type and ties it to the editor and the store. Both payList
 * reads, load for a whole filter and row for a single id, start from one shared select, so a row
 * read again by its id has the same cells as in the full list. The constructor lays out the grid
 * in that column order and only then starts the list. The window's query, edit and delete methods
 * pass their work on to these reads, to PayDocDlg and to PaymentStore.
 */
#include "payments/paydoclistdlg.h"

#include "data/dberror.h"
#include "data/globals.h"
#include "data/schema.h"
#include "data/sql.h"
#include "documents/doclistquery.h"
#include "payments/paydocdlg.h"
#include "payments/paymentstore.h"
#include "ui/grid.h"
#include "ui/help.h"

namespace payList {

namespace {

sql::Expr h(const SqlId &column) { return sql::Expr(col::DOCHEADER, column); }

sql::Select select()
{
    // ID comes first and the rest follow in the order of the constructor's AddIndex and AddColumn
    // calls. A column added, dropped or moved here needs the same change there and in kColumns.
    sql::Select s({h(col::ID), h(col::ENTRYNO), h(col::DOCNO), h(col::DOCDATE), sql::Expr(col::CLIENT, col::NAME),
                   h(col::ACCOUNT), h(col::TOTALSUM), h(col::PAYMENTSTATE)});
    // A left join, so a document whose CLIENTID matches no client still shows, with an empty name.
    s.from(col::DOCHEADER).leftJoin(col::CLIENT, sql::Expr(col::CLIENT, col::CLIENTID) == h(col::CLIENTID));
    return s;
}

// The paid state of a payment list is the payment order's mark.
sql::Expr condition(const QString &docType, const FilterSettings &filter)
{
    sql::Expr c = docList::filterCondition(docType, filter);
    // "1" marks an order still to be paid, so Unpaid asks for "1" and PaidOnly for "0" or NULL.
    // Without the NULL test, a header with no mark would show under neither choice. Other filter
    // values add no condition.
    if (filter.paid == FilterSettings::Unpaid)
        c = c && h(col::PAYMENTSTATE) == QVariant(QStringLiteral("1"));
    else if (filter.paid == FilterSettings::PaidOnly)
        c = c && (sql::isNull(h(col::PAYMENTSTATE)) || h(col::PAYMENTSTATE) == QVariant(QStringLiteral("0")));
    return c;
}

} // namespace

bool load(const QSqlDatabase &db, const QString &docType, const FilterSettings &filter, QList<QVariantList> &rows, QString *error)
{
    sql::Select s = select();
    s.where(condition(docType, filter)).orderBy({h(col::ID)});
    return docList::fetchRows(db, s, kColumns, rows, error);
}

std::optional<QVariantList> row(const QSqlDatabase &db, qint64 id, QString *error)
{
    sql::Select s = select();
    s.where(h(col::ID) == QVariant(id));
    return docList::fetchRow(db, s, kColumns, error);
}

} // namespace payList

int PayDocListDlg::LayoutSlot(const QString &docType)
{
    if (docType == QLatin1String("E"))
        return 15;
    if (docType == QLatin1String("F"))
        return 17;
    if (docType == QLatin1String("G"))
        return 19;
    if (docType == QLatin1String("H"))
        return 21;
    return -1;
}

const QString &PayDocListDlg::helpTopic()
{
    static const QString topic = helpTopicId(QStringLiteral("Dokumentidenimekiri"));
    return topic;
}

PayDocListDlg::PayDocListDlg(const QString &docType, QWidget *parent)
    : WithDocListLayout<xParentCtrl>(parent),
      DocListBase(*this, gridCtrl, filterBtn, addBtn, {LayoutSlot(docType), FilterSlot::forDocType(docType)}, helpTopic()),
      m_docType(docType)
{
    bindListButtons(*this, *this);

    gridCtrl.Ready(false);
    gridCtrl.AddIndex(col::ID.toString());
    gridCtrl.AddColumn(col::ENTRYNO.toString(), QStringLiteral("Kande nr"), 70);
    gridCtrl.AddColumn(col::DOCNO.toString(), QStringLiteral("Dok. nr"), 70);
    gridCtrl.AddColumn(col::DOCDATE.toString(), QStringLiteral("Dok kuup."), 70).SetConvert(m_dateConvert);
    gridCtrl.AddColumn(col::NAME.toString(), QStringLiteral("Klient"), 300);
    gridCtrl.AddColumn(col::ACCOUNT.toString(), QStringLiteral("Konto"), 70);
    gridCtrl.AddColumn(col::TOTALSUM.toString(), QStringLiteral("Summa"), 70).SetConvert(m_sumConvert).AlignRight();
    // The mark is written as "1" on type "E" alone, so the other types get a width of 0. The
    // column still has to be added for them, as the select returns its cell for every type.
    gridCtrl.AddColumn(col::PAYMENTSTATE.toString(), QStringLiteral("Tasuda"), m_docType == QLatin1String("E") ? 70 : 0).Option();
    gridCtrl.Ready(true);

    // Comes last, when the columns and their converters are in place to take the rows.
    startList();
}

PayDocListDlg::~PayDocListDlg() = default;

bool PayDocListDlg::queryRows(const FilterSettings &filter, QList<QVariantList> &rows, QString *error) const
{
    return payList::load(companyDb(), m_docType, filter, rows, error);
}

std::optional<QVariantList> PayDocListDlg::queryRow(qint64 id, QString *error) const
{
    return payList::row(companyDb(), id, error);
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
    // The bool result cannot carry the reason, so the store's message is left as the last database
    // error.
    setLastDbError(error);
    return false;
}

void PayDocListDlg::Activate() { gridCtrl.setFocus(); }

bool PayDocListDlg::Key(QKeyEvent *e) { return listKey(e); }

void PayDocListDlg::ClosePanel()
{
    // Settings are stored while the panel is still open, before the base class closes it.
    storeSettings();
    xParentCtrl::ClosePanel();
}
