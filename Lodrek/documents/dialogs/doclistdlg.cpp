/*
 * Binds the shared list behaviour to the trade documents of one type. The constructor connects the
 * buttons, adds the columns and starts the list; from then on the base class calls back here for
 * rows, for the editor and for deletion, each working on the company database with m_docType or a
 * document id. Closing the panel stores the layout and filter.
 */
#include "documents/dialogs/doclistdlg.h"

#include "data/dberror.h"
#include "data/globals.h"
#include "documents/dialogs/docdlg.h"
#include "documents/doclistquery.h"
#include "documents/docstore.h"
#include "ui/help.h"

const QString &DocListDlg::helpTopic()
{
    static const QString topic = helpTopicId(QStringLiteral("Dokumentidenimekiri"));
    return topic;
}

// The form is the first base, so its grid and buttons exist when DocListBase takes references to
// them. m_docType is set before the body, where startList already queries with it.
DocListDlg::DocListDlg(const QString &docType, QWidget *parent)
    : WithDocListLayout<xParentCtrl>(parent),
      DocListBase(*this, gridCtrl, filterBtn, addBtn, Slots::forDocType(docType), helpTopic()), m_docType(docType)
{
    bindListButtons(*this, *this);
    addColumns(docList::tradeColumns(m_docType));
    startList();
}

DocListDlg::~DocListDlg() = default;

bool DocListDlg::queryRows(const FilterSettings &filter, QList<QVariantList> &rows, QString *error) const
{
    return docList::load(companyDb(), m_docType, filter, rows, error);
}

bool DocListDlg::querySlice(const FilterSettings &filter, docList::Slice &slice, QList<QVariantList> &rows, QString *error) const
{
    return docList::loadSlice(companyDb(), m_docType, filter, kSliceDocuments, slice, rows, error);
}

std::optional<QVariantList> DocListDlg::queryRow(qint64 id, QString *error) const
{
    return docList::row(companyDb(), m_docType, id, error);
}

// DocDlg holds the caller's id by reference and leaves its result there, which Add and Open read
// afterwards.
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
    // The list's transaction gets only true or false from here, so the reason is handed over as
    // the last database error.
    setLastDbError(error);
    return false;
}

void DocListDlg::Activate() { gridCtrl.setFocus(); }

bool DocListDlg::Key(QKeyEvent *e) { return listKey(e); }

void DocListDlg::endPanel()
{
    storeSettings();
    xParentCtrl::endPanel();
}
