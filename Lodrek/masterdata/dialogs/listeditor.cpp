#include "masterdata/dialogs/listeditor.h"
#include "masterdata/dialogs/listeditor_fortests.h"

#include "data/dberror.h"
#include "data/globals.h"
#include "data/schema.h"
#include "data/values.h"
#include "masterdata/dialogs/panelkeys.h"
#include "qtf/qtf.h"
#include "qtf/widestrows.h"
#include "ui/busyrun.h"
#include "ui/reportdlg.h"
#include "forms/smalldialogs.h"
#include "ui/help.h"
#include "ui/lodrekimg.h"
#include "ui/messages.h"
#include "ui/readonlybooks.h"

#include <QKeyEvent>

namespace {
const QString kIdColumn = QStringLiteral("ID");
// The codes read in one step of the event loop: a few milliseconds.
constexpr int kCodesPerStep = 2000;
// The wait for a transaction to end before the next step.
constexpr int kTransactionWaitMs = 50;
} // namespace

ListEditor::ListEditor(ListTable table, Options options, QWidget *parent)
    : WithListLayout<xParentCtrl>(parent), m_table(std::move(table)), m_options(std::move(options))
{
    setFocus();
    addBtn.setIcon(LodrekImg::icon(LodrekImg::Add));
    deleteBtn.setIcon(LodrekImg::icon(LodrekImg::Delete));
    acceptBtn.setIcon(LodrekImg::icon(LodrekImg::Accept));
    rejectBtn.setIcon(LodrekImg::icon(LodrekImg::Reject));
    findBtn.setIcon(LodrekImg::icon(LodrekImg::Find));
    reportBtn.setIcon(LodrekImg::icon(LodrekImg::Report));
    helpBtn.setIcon(LodrekImg::icon(LodrekImg::Help));
    closeBtn.setIcon(LodrekImg::icon(LodrekImg::Close));
    if (!m_options.helpTopic.isEmpty())
        SetHelpTopic(helpTopicId(m_options.helpTopic));

    connect(&addBtn, &QPushButton::clicked, this, [this] { AddRow(); });
    connect(&deleteBtn, &QPushButton::clicked, this, [this] { DeleteRow(); });
    connect(&acceptBtn, &QPushButton::clicked, this, [this] { AcceptEdit(); });
    connect(&rejectBtn, &QPushButton::clicked, this, [this] { RejectEdit(); });
    connect(&findBtn, &QPushButton::clicked, this, [this] { Find(); });
    connect(&reportBtn, &QPushButton::clicked, this, [this] { Print(); });
    connect(&helpBtn, &QPushButton::clicked, this, [this] { ShowHelp(); });
    connect(&closeBtn, &QPushButton::clicked, this, [this] { ClosePanel(); });
    gridCtrl.WhenLeftClick = [this] { StartRowEdit(); };
    gridCtrl.WhenAcceptRow = [this] { OnAcceptRow(); };
    gridCtrl.WhenRemoveRow = [this] { OnRemoveRow(); };
    // The row left has been accepted or dropped by now.
    gridCtrl.WhenChangeRow = [this] { SettleCellEditing(); };
    connect(&m_codesStep, &QTimer::timeout, this, [this] { ReadCodesAhead(); });
}

ListEditor::~ListEditor() = default;

QSqlDatabase ListEditor::Db() const { return companyDb(); }

void ListEditor::BeginColumns()
{
    gridCtrl.Ready(false);
    gridCtrl.AddIndex(kIdColumn);
}

void ListEditor::FinishSetup()
{
    gridCtrl.Ready(true);
    // Books open to be read alone: the list is looked at, no row opens.
    lookOnlyWhenReadOnly(*this);
    // Esc, F1, Ctrl+F and Ctrl+Tab are the panel's even while a row is open
    // in the grid's editors (Esc closes, asking about the open row).
    m_keys = std::make_unique<PanelKeys>(this, [this](QKeyEvent *e) { return PanelKey(e) && Key(e); });
    const QString layout = Params().slot(m_options.paramsSlot);
    if (!layout.isEmpty())
        gridCtrl.LoadFromString(layout);
    Load();
    gridCtrl.setFocus();
    if (gridCtrl.GetCount() > 0)
        gridCtrl.SetCursor(0);
    if (m_options.codes)
        m_codesStep.start(0);
}

void ListEditor::ReadCodesAhead()
{
    // A failed read is left to the save, which needs the codes and says why.
    switch (codeforms::readAhead(Db(), *m_options.codes, kCodesPerStep)) {
    case codeforms::Reading::More:
        m_codesStep.setInterval(0);
        break;
    case codeforms::Reading::Waiting:
        m_codesStep.setInterval(kTransactionWaitMs);
        break;
    case codeforms::Reading::Done:
    case codeforms::Reading::Failed:
        m_codesStep.stop();
        break;
    }
}

void ListEditor::Load()
{
    const BusyRun busy;
    gridCtrl.Clear();
    // A list that did not read whole shows none of its rows.
    QString error;
    const QList<QVariantList> rows = m_table.load(Db(), &error);
    if (!error.isEmpty())
        ShowDbError(error);
    for (const QVariantList &row : rows)
        gridCtrl.Add(row);
    gridCtrl.ClearOperations();
}

RowValues ListEditor::Row(int row) const
{
    RowValues values;
    for (int c = 0; c < gridCtrl.GetColumnCount(); ++c)
        values.set(const_cast<GridCtrl &>(gridCtrl).Column(c).Id(), gridCtrl.Get(row, c));
    return values;
}

void ListEditor::Activate()
{
    gridCtrl.setFocus();
    StartRowEdit();
}

void ListEditor::SettleCellEditing()
{
    // Switching the grid's edit mode drops what an open row holds, so the
    // switch asked for by a search waits until no row is open.
    if (m_cellEditing && !gridCtrl.IsEditCell() && !gridCtrl.IsEdit())
        gridCtrl.EditCell(true);
}

void ListEditor::StartRowEdit()
{
    SettleCellEditing();
    gridCtrl.StartEdit();
}

void ListEditor::OnAcceptRow()
{
    const int row = gridCtrl.GetEditRow() >= 0 ? gridCtrl.GetEditRow() : gridCtrl.GetCursor();
    if (row < 0)
        return;
    const RowOp op = gridCtrl.GetRowOp(row);
    if (op == RowOp::None)
        return; // nothing typed: the row is left as it was
    RowValues values = Row(row);
    // The rules ask about the cells the write changes, as WriteRow writes them.
    if (op == RowOp::Update)
        for (int c = 0; c < gridCtrl.GetColumnCount(); ++c)
            if (!gridCtrl.IsChanged(c))
                values.markUnchanged(gridCtrl.Column(c).Id());
    if (!Allowed(Validate(values))) {
        gridCtrl.CancelAccept();
        return;
    }
    // A used code is not renamed: what names it would name nothing. The row
    // stays open with what was typed.
    if (op == RowOp::Update && !Allowed(RenameRefused(values))) {
        gridCtrl.CancelAccept();
        return;
    }
    switch (PromptYesNoCancel(QStringLiteral("Kas salvestada muutused?"))) {
    case 1:
        if (!WriteRow(row, op, values))
            gridCtrl.CancelAccept(); // shown; the row stays open and pending
        break;
    case 0:
        gridCtrl.RevertRow();
        break;
    default:
        gridCtrl.CancelAccept();
        break;
    }
}

bool ListEditor::Allowed(const Verdict &verdict)
{
    if (!verdict)
        return true;
    if (!verdict->isEmpty())
        Exclamation(*verdict);
    return false;
}

bool ListEditor::WriteRow(int row, RowOp op, const RowValues &checked)
{
    const BusyRun busy;
    QVariantList values;
    QList<bool> changed;
    for (const SqlId &c : m_table.columns()) {
        values.append(gridCtrl.Get(row, c.toString()));
        changed.append(gridCtrl.IsChanged(gridCtrl.FindCol(c.toString())));
    }
    // The rules asked before the question are asked again of the books as
    // the write finds them: another program may have written meanwhile.
    const ListTable::Check check = [&]() -> Verdict {
        if (Verdict v = Validate(checked))
            return v;
        return op == RowOp::Update ? RenameRefused(checked) : std::nullopt;
    };
    ListTable::Failure failure;
    bool ok = false;
    m_changed = true;
    if (op == RowOp::Insert) {
        qint64 id = -1;
        ok = m_table.insert(Db(), values, check, &id, &failure);
        if (ok)
            gridCtrl.Set(row, kIdColumn, id);
    } else {
        ok = m_table.update(Db(), gridCtrl.Get(row, kIdColumn), values, changed, check, &failure);
    }
    if (!ok) {
        Shown(failure);
        return false;
    }
    gridCtrl.ClearOperations();
    return true;
}

void ListEditor::Shown(const ListTable::Failure &failure)
{
    if (failure.refusal)
        Allowed(failure.refusal);
    else
        ShowDbError(failure.error);
}

Verdict ListEditor::RenameRefused(const RowValues &row) const
{
    if (!m_options.usedCode)
        return std::nullopt;
    return TakingCodeRefused(row.id(), row.text(codeColumn(*m_options.usedCode)));
}

Verdict ListEditor::TakingCodeRefused(const QVariant &id, const std::optional<QString> &newCode) const
{
    if (!m_options.usedCode || IsNullValue(id))
        return std::nullopt; // a row never written is used by nothing
    const UsedCode kind = *m_options.usedCode;
    // The stored code is what the delete or the rename takes away, whatever
    // the row shows now.
    QString error;
    const std::optional<QString> code = storedCode(Db(), kind, id, &error);
    if (!code)
        return refuse(dbErrorMarkup(error));
    // The code itself, saved again: the code stays.
    if (newCode && *newCode == *code)
        return std::nullopt;
    const CodeUse use = codeInUse(Db(), kind, *code);
    if (!use.error.isEmpty())
        return refuse(dbErrorMarkup(use.error));
    if (use.used)
        return refuse(newCode ? codeChangeMessage(kind, *code) : codeInUseMessage(kind, *code));
    return std::nullopt;
}

void ListEditor::OnRemoveRow()
{
    const QVariant id = gridCtrl.Get(gridCtrl.GetCursor(), kIdColumn);
    if (!Allowed(TakingCodeRefused(id, std::nullopt))) {
        gridCtrl.CancelRemove();
        return;
    }
    if (!PromptYesNo(QStringLiteral("Kas kustutada rida?"))) {
        gridCtrl.CancelRemove();
        return;
    }
    m_changed = true;
    if (IsNullValue(id))
        return; // a row never written: nothing to delete in the table
    const BusyRun busy;
    ListTable::Failure failure;
    // Asked again as the delete finds the books: another program may have
    // come to use the code meanwhile.
    if (!m_table.remove(
            Db(), id, [&] { return TakingCodeRefused(id, std::nullopt); }, &failure)) {
        Shown(failure);
        gridCtrl.CancelRemove();
    }
}

void ListEditor::AddRow()
{
    if (refuseBookChange() || !AcceptOpenRow())
        return;
    if (gridCtrl.GetCount() > 0 && gridCtrl.IsCursor())
        gridCtrl.DoInsertAfter();
    else
        gridCtrl.DoAppend();
    StartRowEdit();
}

void ListEditor::DeleteRow()
{
    // Refused as it is asked for, whether or not a row is there to delete.
    if (refuseBookChange())
        return;
    const int row = gridCtrl.GetCursor();
    if (row < 0)
        return;
    if (gridCtrl.IsNewRow(row) && !m_options.askBeforeDroppingNewRow) {
        gridCtrl.EndEdit(false);
        if (row < gridCtrl.GetCount() && gridCtrl.IsNewRow(row))
            gridCtrl.RemoveRow(row);
        return;
    }
    gridCtrl.Remove();
}

void ListEditor::AcceptEdit() { AcceptOpenRow(); }

void ListEditor::RejectEdit()
{
    gridCtrl.EndEdit(false);
    gridCtrl.ClearOperations();
}

bool ListEditor::SearchFrom(const QString &text)
{
    const int count = gridCtrl.GetCount();
    if (count == 0)
        return false; // an empty list has nothing to find
    int col = gridCtrl.GetColCursor();
    if (col < 0) {
        col = gridCtrl.GetColumnCount() > 1 ? 1 : 0;
    }
    // From the first search on the grid edits one cell at a time.
    m_cellEditing = true;
    // Without a cursor row the search starts at the first row.
    const int r = findRow(
        count, gridCtrl.GetCursor(), [&](int row) { return DisplayText(gridCtrl.Get(row, col)); }, text);
    if (r < 0)
        return false;
    // A refused row stays open with what was typed, the cursor on it.
    if (AcceptOpenRow()) {
        SettleCellEditing();
        gridCtrl.SetCursor(r, col);
    }
    return true;
}

void ListEditor::Find()
{
    RunFind(this, m_findText, [this](const QString &text) { return SearchFrom(text); });
    gridCtrl.setFocus();
    StartRowEdit();
}

bool ListEditor::PanelKey(const QKeyEvent *e)
{
    const auto mods = e->modifiers() & ~Qt::KeypadModifier;
    switch (e->key()) {
    case Qt::Key_Escape:
    case Qt::Key_F1:
        return mods == Qt::NoModifier;
    case Qt::Key_F:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return mods == Qt::ControlModifier;
    default:
        return false;
    }
}

bool ListEditor::Key(QKeyEvent *e)
{
    const auto mods = e->modifiers() & ~Qt::KeypadModifier;
    if ((e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab) && mods == Qt::ControlModifier) {
        const QWidget *f = focusWidget();
        const bool inGrid = f && (f == &gridCtrl || gridCtrl.isAncestorOf(f));
        if (inGrid)
            addBtn.setFocus(Qt::TabFocusReason);
        else
            gridCtrl.setFocus(Qt::TabFocusReason);
        return true;
    }
    if (e->key() == Qt::Key_F && mods == Qt::ControlModifier) {
        Find();
        return true;
    }
    return xParentCtrl::Key(e);
}

void ListEditor::endPanel()
{
    if (!AcceptOpenRow())
        return;
    if (m_changed)
        RefillLookup();
    Params().setSlot(m_options.paramsSlot, gridCtrl.StoreAsString());
    xParentCtrl::endPanel();
}

QList<QStringList> ListEditor::GridTexts(const QList<SqlId> &columns) const
{
    QList<QStringList> rows;
    for (int r = 0; r < gridCtrl.GetCount(); ++r) {
        QStringList fields;
        for (const SqlId &c : columns)
            fields << DisplayText(gridCtrl.Get(r, c.toString()));
        rows << fields;
    }
    return rows;
}

void ListEditor::RunListReport(const QString &title, const QString &columnHeader, const QString &body, const QString &paper,
                               const QString &pageHeaderFormat)
{
    ReportDlg dlg;
    if (!paper.isEmpty())
        dlg.SetPaper(paper);
    const QString company = DisplayText(OrgData().value(col::NAME));
    dlg.report.AddHeader(FormatFields(pageHeaderFormat.isEmpty() ? kListPageHeader : pageHeaderFormat,
                                      {qtfEscape(company), qtfEscape(title), form::text("Leht")}));
    dlg.report.AddHeader(columnHeader);
    dlg.report.AddText(body);
    dlg.Setup();
    RunPanel(dlg);
    gridCtrl.setFocus();
    StartRowEdit();
}

QString listBody(const QString &head, const QString &rowFormat, const QList<QStringList> &rows, const QString &separator)
{
    QStringList parts;
    parts.reserve(rows.size());
    for (const QStringList &fields : rows)
        parts << FormatFields(rowFormat, qtfEscaped(fields));
    return head + parts.join(separator) + QStringLiteral("}}]");
}

QString listHeader(const QString &format, const QStringList &captions) { return FormatFields(format, qtfEscaped(captions)); }

ListTables listTables(const QString &opening, const QString &headerFormat, const QStringList &captions, const QString &rowFormat,
                      const QList<QStringList> &rows, const std::vector<bool> &breaks, const QString &separator)
{
    StatedWidthsTable table(captions, breaks);
    QStringList parts;
    parts.reserve(rows.size());
    for (const QStringList &r : rows)
        parts << FormatFields(rowFormat, table.add(r));
    // The code outside the patterns: a text it states is never filled in.
    const QString code = table.code();
    return {opening + QStringLiteral(";t5;b5") + code + FormatFields(u' ' + headerFormat, table.headings()),
            opening + code + u' ' + parts.join(separator) + QStringLiteral("}}]")};
}

bool readingCodes(const ListEditor &editor) { return editor.m_codesStep.isActive(); }
