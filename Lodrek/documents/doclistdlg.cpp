#include "documents/doclistdlg.h"

#include "data/entries.h"
#include "data/globals.h"
#include "data/schema.h"
#include "documents/docdlg.h"
#include "documents/docfilterdlg.h"
#include "documents/doclistquery.h"
#include "documents/docstore.h"
#include "documents/tradedocument.h"
#include "forms/entriesdlg.h"
#include "forms/smalldialogs.h"
#include "ui/help.h"
#include "ui/lodrekimg.h"
#include "ui/messages.h"

#include <QApplication>
#include <QKeyEvent>

int findRow(int count, int start, const std::function<QString(int)> &text, const QString &needle)
{
    if (count <= 0)
        return -1;
    const QString n = needle.toUpper();
    const bool fromTop = start < 0 || start >= count;
    for (int step = 1; step <= count; ++step) {
        const int row = fromTop ? step - 1 : (start + step) % count;
        if (text(row).toUpper().contains(n))
            return row;
    }
    return -1;
}

int DocListDlg::LayoutSlot(const QString &docType)
{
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

DocListDlg::DocListDlg(const QString &docType, QWidget *parent)
    : WithDocListLayout<xParentCtrl>(parent), m_docType(docType)
{
    SetHelpTopic(helpTopic());
    addBtn.setIcon(LodrekImg::icon(LodrekImg::Add));
    deleteBtn.setIcon(LodrekImg::icon(LodrekImg::Delete));
    editBtn.setIcon(LodrekImg::icon(LodrekImg::Edit));
    entryBtn.setIcon(LodrekImg::icon(LodrekImg::Entry));
    findBtn.setIcon(LodrekImg::icon(LodrekImg::Find));
    filterBtn.setIcon(LodrekImg::icon(LodrekImg::Filter));
    helpBtn.setIcon(LodrekImg::icon(LodrekImg::Help));
    closeBtn.setIcon(LodrekImg::icon(LodrekImg::Close));
    connect(&addBtn, &QPushButton::clicked, this, [this] { Add(); });
    connect(&deleteBtn, &QPushButton::clicked, this, [this] { Delete(); });
    connect(&editBtn, &QPushButton::clicked, this, [this] { Open(); });
    connect(&entryBtn, &QPushButton::clicked, this, [this] { ShowEntries(); });
    connect(&findBtn, &QPushButton::clicked, this, [this] { Find(); });
    connect(&filterBtn, &QPushButton::clicked, this, [this] { Filter(); });
    connect(&helpBtn, &QPushButton::clicked, this, [this] { Help(); });
    connect(&closeBtn, &QPushButton::clicked, this, [this] { ClosePanel(); });

    gridCtrl.Ready(false);
    gridCtrl.Editing(false);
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

    const QString layout = Params().slot(LayoutSlot(m_docType));
    if (!layout.isEmpty())
        gridCtrl.LoadFromString(layout);
    m_filter = loadFilter(FilterSlot::forDocType(m_docType));

    gridCtrl.WhenEnter = [this] { Open(); };
    gridCtrl.WhenLeftDouble = [this] { Open(); };

    Load();
    gridCtrl.setFocus();
    if (gridCtrl.GetCount() > 0)
        gridCtrl.SetCursor(0);
}

DocListDlg::~DocListDlg() = default;

void DocListDlg::showFilterImage() { filterBtn.setIcon(LodrekImg::icon(m_filter.buttonImage())); }

void DocListDlg::SetFilter(const FilterSettings &filter)
{
    m_filter = filter;
    Load();
}

void DocListDlg::Load()
{
    gridCtrl.Clear();
    showFilterImage();
    for (const QVariantList &row : docList::load(companyDb(), m_docType, m_filter))
        gridCtrl.Add(row);
    gridCtrl.ClearOperations();
    gridCtrl.KillCursor();
}

void DocListDlg::RefreshRow(qint64 id)
{
    const int cur = gridCtrl.GetCursor();
    if (cur < 0)
        return;
    if (const std::optional<QVariantList> values = docList::row(companyDb(), m_docType, id))
        for (int c = 0; c < values->size() && c < gridCtrl.GetColumnCount(); ++c)
            gridCtrl.Set(cur, c, values->at(c));
}

void DocListDlg::Add()
{
    qint64 id = -1;
    {
        DocDlg dlg(id, m_docType);
        RunPanel(dlg);
    }
    if (id != -1) {
        const int row = gridCtrl.Add();
        gridCtrl.SetCursor(row);
        RefreshRow(id);
    }
    gridCtrl.setFocus();
}

void DocListDlg::Open()
{
    const int cur = gridCtrl.GetCursor();
    if (cur < 0)
        return;
    const qint64 rowId = gridCtrl.Get(cur, col::ID.toString()).toLongLong();
    qint64 id = rowId;
    {
        DocDlg dlg(id, m_docType);
        RunPanel(dlg);
    }
    if (id != -1)
        RefreshRow(rowId);
    gridCtrl.setFocus();
}

void DocListDlg::ShowEntries()
{
    const int cur = gridCtrl.GetCursor();
    if (cur < 0)
        return;
    Entries entries(companyDb());
    entries.Load(gridCtrl.Get(cur, col::ID.toString()).toLongLong());
    EntriesDlg dlg(entries, true);
    RunPanel(dlg);
    gridCtrl.setFocus();
}

void DocListDlg::Delete()
{
    const int cur = gridCtrl.GetCursor();
    if (cur < 0)
        return;
    if (!PromptYesNo(QStringLiteral("Kas soovid kustutada dokumendi"))) {
        gridCtrl.setFocus();
        return;
    }
    const qint64 id = gridCtrl.Get(cur, col::ID.toString()).toLongLong();
    QString error;
    DocumentStore store(companyDb());
    if (!store.remove(id, &error)) {
        // Rolled back: the document, its entries and the stock are as they were.
        ShowDbError(error);
        return;
    }
    gridCtrl.RemoveRow(cur);
}

void DocListDlg::Filter()
{
    DocFilterDlg dlg(m_filter, this);
    if (dlg.exec() != IDOK)
        return;
    m_filter = dlg.filter;
    Load();
}

void DocListDlg::Find()
{
    RunFind(this, m_findText, [this](const QString &text) {
        const int count = gridCtrl.GetCount();
        const int start = gridCtrl.GetCursor();
        int column = gridCtrl.GetColCursor();
        if (column < 0)
            column = gridCtrl.FindCol(col::ENTRYNO.toString());
        const int row = findRow(count, start,
                                [&](int r) { return DisplayText(gridCtrl.Get(r, column)); }, text);
        if (row < 0)
            return false;
        gridCtrl.SetCursor(row, column);
        return true;
    });
}

void DocListDlg::Help() { ShowHelpTopic(helpTopic()); }

void DocListDlg::Activate() { gridCtrl.setFocus(); }

bool DocListDlg::Key(QKeyEvent *e)
{
    const auto mods = e->modifiers() & ~Qt::KeypadModifier;
    if (e->key() == Qt::Key_Escape && mods == Qt::NoModifier) {
        ClosePanel();
        return true;
    }
    if (e->key() == Qt::Key_F1 && mods == Qt::NoModifier) {
        Help();
        return true;
    }
    if (e->key() == Qt::Key_F && mods == Qt::ControlModifier) {
        Find();
        return true;
    }
    if ((e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab) && mods == Qt::ControlModifier) {
        QWidget *f = QApplication::focusWidget();
        if (f && (f == &gridCtrl || gridCtrl.isAncestorOf(f)))
            addBtn.setFocus();
        else
            gridCtrl.setFocus();
        return true;
    }
    return false;
}

void DocListDlg::ClosePanel()
{
    Params().setSlot(LayoutSlot(m_docType), gridCtrl.StoreAsString());
    storeFilter(FilterSlot::forDocType(m_docType), m_filter);
    xParentCtrl::ClosePanel();
}
