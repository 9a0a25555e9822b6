/*
 * Shows the stored trade documents of one type in a grid and passes the work on: reading to
 * docList, editing to DocDlg, deletion to DocumentStore. The constructor lays out the grid before
 * it starts the list. The type given there is kept in m_docType and decides the columns, the rows
 * read and the editor opened.
 */
#include "documents/doclistdlg.h"

#include "data/dberror.h"
#include "data/globals.h"
#include "data/schema.h"
#include "documents/docdlg.h"
#include "documents/doclistquery.h"
#include "documents/docstore.h"
#include "documents/tradedocument.h"
#include "ui/help.h"

int DocListDlg::LayoutSlot(const QString &docType)
{
    // The number says where a type's layout is kept, so changing it would lose touch with a layout
    // stored earlier; an unknown type gets -1.
    if (docType == QLatin1String("A"))
        return 6;
    if (docType == QLatin1String("B"))
        return 3;
    if (docType == QLatin1String("C"))
        return 9;
    if (docType == QLatin1String("D"))
        return 12;
    return -1;
}

const QString &DocListDlg::helpTopic()
{
    static const QString topic = helpTopicId(QStringLiteral("Dokumentidenimekiri"));
    return topic;
}

// The slots come from the parameter docType, because m_docType is initialised only after the base
// classes.
DocListDlg::DocListDlg(const QString &docType, QWidget *parent)
    : WithDocListLayout<xParentCtrl>(parent),
      DocListBase(*this, gridCtrl, filterBtn, addBtn, {LayoutSlot(docType), FilterSlot::forDocType(docType)}, helpTopic()),
      m_docType(docType)
{
    bindListButtons(*this, *this);

    // The columns stand in the order of tradeColumns, which is the order of the values in the rows
    // that queryRows reads; change both together.
    gridCtrl.Ready(false);
    gridCtrl.AddIndex(col::ID.toString());
    gridCtrl.AddColumn(col::ENTRYNO.toString(), QStringLiteral("Kande. nr"), 70);
    gridCtrl.AddColumn(col::DOCNO.toString(), QStringLiteral("Dok. nr"), 70);
    gridCtrl.AddColumn(col::DOCDATE.toString(), QStringLiteral("Dok kuup."), 70).SetConvert(m_dateConvert);
    gridCtrl.AddColumn(col::NAME.toString(), QStringLiteral("Klient"), 300);
    gridCtrl.AddColumn(col::ACCOUNT.toString(), QStringLiteral("Konto"), 70);
    gridCtrl.AddColumn(col::TOTALSUM.toString(), QStringLiteral("Summa"), 70).SetConvert(m_sumConvert).AlignRight();
    if (isInvoiceType(m_docType)) {
        gridCtrl.AddColumn(col::PAYSUM.toString(), QStringLiteral("Tasumata"), 70).SetConvert(m_unpaidConvert).AlignRight();
        gridCtrl.AddColumn(col::DUEDATE.toString(), QStringLiteral("Tähtaeg"), 70).SetConvert(m_dateConvert);
    }
    gridCtrl.AddColumn(col::DEPARTMENTID.toString(), QStringLiteral("Osakond"), 70);
    gridCtrl.AddColumn(col::PROJECTID.toString(), QStringLiteral("Projekt"), 70);
    gridCtrl.Ready(true);

    startList();
}

DocListDlg::~DocListDlg() = default;

bool DocListDlg::queryRows(const FilterSettings &filter, QList<QVariantList> &rows, QString *error) const
{
    return docList::load(companyDb(), m_docType, filter, rows, error);
}

std::optional<QVariantList> DocListDlg::queryRow(qint64 id, QString *error) const
{
    // The filter is left out here, so a document that no longer passes it still yields its row.
    return docList::row(companyDb(), m_docType, id, error);
}

void DocListDlg::runEditor(qint64 &id)
{
    DocDlg dlg(id, m_docType);
    RunPanel(dlg);
}

bool DocListDlg::removeDocument(qint64 id)
{
    QString error;
    DocumentStore store(companyDb());
    if (store.remove(id, &error))
        return true;
    setLastDbError(error);
    return false;
}

void DocListDlg::Activate() { gridCtrl.setFocus(); }

bool DocListDlg::Key(QKeyEvent *e) { return listKey(e); }

void DocListDlg::ClosePanel()
{
    storeSettings();
    xParentCtrl::ClosePanel();
}
