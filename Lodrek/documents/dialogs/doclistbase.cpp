/*
 * Fills a grid with document rows slice by slice and runs the actions on them. Load drops any read
 * under way, reads the first slice under a busy run and leaves the rest to a timer; m_reading
 * tells whether slices are still due, and the grid's sorting is off for that time. Add, Open,
 * Delete and Find call readRest first, so that they work on the full list. The derived class
 * supplies queries, editor and deletion, and after an edit only the cursor row is read again.
 */
#include "documents/dialogs/doclistbase.h"

#include "data/entries.h"
#include "data/globals.h"
#include "data/schema.h"
#include "data/transaction.h"
#include "data/values.h"
#include "documents/dialogs/docfilterdlg.h"
#include "forms/entriesdlg.h"
#include "forms/smalldialogs.h"
#include "core/convert.h"
#include "core/textform.h"
#include "ui/busyrun.h"
#include "ui/grid.h"
#include "ui/help.h"
#include "ui/messages.h"
#include "ui/readonlybooks.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>

DocListBase::DocListBase(xParentCtrl &panel, GridCtrl &grid, QPushButton &filterBtn, QWidget &firstButton, Slots listSlots,
                         QString helpTopic)
    : m_panel(panel), m_grid(grid), m_filterBtn(filterBtn), m_firstButton(firstButton), m_slots(listSlots),
      m_helpTopic(std::move(helpTopic))
{
    m_panel.SetHelpTopic(m_helpTopic);
    m_grid.Editing(false);
    m_step = std::make_unique<QTimer>();
    m_step->setInterval(0);
    // Interval 0 reads one slice per turn of the event loop, so the window stays usable in
    // between. The first row gets the cursor once, when rows exist, and a cursor the user has set
    // meanwhile is kept.
    QObject::connect(m_step.get(), &QTimer::timeout, &m_panel, [this] {
        if (!readSlice() || !m_cursorToFirst || m_grid.GetCount() == 0)
            return;
        m_cursorToFirst = false;
        if (m_grid.GetCursor() < 0)
            m_grid.SetCursor(0);
    });
}

// Defined here, where QTimer is a complete type, as deleting it through m_step needs.
DocListBase::~DocListBase() = default;

// "B" gives layout slot 3, for example; a type outside the table keeps -1, and its layout is then
// neither restored nor stored.
DocListBase::Slots DocListBase::Slots::forDocType(const QString &docType)
{
    static const struct {
        const char *type;
        int layout;
    } layouts[] = {{"A", 6}, {"B", 3}, {"C", 9}, {"D", 12}, {"E", 15}, {"F", 17}, {"G", 19}, {"H", 21}};
    Slots s;
    for (const auto &l : layouts)
        if (docType == QLatin1String(l.type))
            s.layout = l.layout;
    s.filter = FilterSlot::forDocType(docType);
    return s;
}

void DocListBase::addColumns(const QList<docList::Column> &columns)
{
    using D = docList::Display;
    m_grid.Ready(false);
    for (const docList::Column &c : columns) {
        // An index has no visible column, yet its value can be read by id, as CursorId does with
        // the document ID.
        if (c.display == D::Hidden) {
            m_grid.AddIndex(c.id.toString());
            continue;
        }
        GridColumn &column = m_grid.AddColumn(c.id.toString(), c.caption, c.width);
        switch (c.display) {
        case D::Date:
            column.SetConvert(m_dateConvert);
            break;
        case D::Amount:
            column.SetConvert(m_sumConvert).AlignRight();
            break;
        case D::Unpaid:
            column.SetConvert(m_unpaidConvert).AlignRight();
            break;
        case D::Tick:
            column.Option();
            break;
        case D::Hidden:
        case D::Text:
            break;
        }
    }
    m_grid.Ready(true);
}

// Layout and filter come before Load: the layout applies to columns already added, and Load
// queries with m_filter. Load's virtual calls reach the derived class because its constructor body
// is already running.
void DocListBase::startList()
{
    if (m_slots.layout >= 0) {
        const QString layout = Params().slot(m_slots.layout);
        if (!layout.isEmpty())
            m_grid.LoadFromString(layout);
    }
    if (m_slots.filter >= 0)
        m_filter = loadFilter(m_slots.filter);
    m_grid.WhenEnter = [this] { Open(); };
    m_grid.WhenLeftDouble = [this] { Open(); };
    Load();
    m_grid.setFocus();
    if (m_grid.GetCount() > 0)
        m_grid.SetCursor(0);
    else
        m_cursorToFirst = !IsLoaded();
}

void DocListBase::showFilterImage() { m_filterBtn.setIcon(LodrekImg::icon(m_filter.buttonImage())); }

void DocListBase::SetFilter(const FilterSettings &filter)
{
    m_filter = filter;
    Load();
}

// A row without an ID gives -1 too, so Open and ShowEntries do nothing on it.
qint64 DocListBase::CursorId() const
{
    const int cur = m_grid.GetCursor();
    if (cur < 0)
        return -1;
    const QVariant id = m_grid.Get(cur, col::ID.toString());
    return IsNullValue(id) ? -1 : id.toLongLong();
}

void DocListBase::Load()
{
    {
        // Keys typed while the first rows are read are dropped: they were
        // meant for a list the user had not seen yet.
        const BusyRun busy;
        // Must come before IsSorting is asked below: if a read was cut short, sorting is still
        // off, and this puts the grid's own setting back. Otherwise "off" would be saved as that
        // setting and stay.
        endReading();
        m_cursorToFirst = false;
        m_grid.Clear();
        showFilterImage();
        m_slice = {};
        m_reading = true;
        // Rows still to come would not keep an order sorted now.
        m_sorting = m_grid.IsSorting();
        m_grid.Sorting(false);
        // When this slice is the last, it clears m_reading and the timer is not started.
        readSlice();
        m_grid.ClearOperations();
        m_grid.KillCursor();
    }
    // The rest in steps of the event loop once the run has let go of the
    // windows (its end delivers what waits, timers too).
    if (m_reading)
        m_step->start();
}

// With `last` set, readSlice ends the reading after this one call, so a list that does not slice
// is complete when Load returns.
bool DocListBase::querySlice(const FilterSettings &filter, docList::Slice &slice, QList<QVariantList> &rows, QString *error) const
{
    slice.last = true;
    return queryRows(filter, rows, error);
}

bool DocListBase::readSlice()
{
    if (!m_reading)
        return false;
    QList<QVariantList> rows;
    QString error;
    // Reading ends before the message appears, so no timer step can ask for another slice while it
    // is shown.
    if (!querySlice(m_filter, m_slice, rows, &error)) {
        // A list that did not read whole shows no part of it.
        endReading();
        m_grid.Clear();
        ShowDbError(error);
        return false;
    }
    for (const QVariantList &row : rows)
        m_grid.Add(row);
    // Sorting comes back only after the last rows are in.
    if (m_slice.last)
        endReading();
    return true;
}

// Of 10000 documents in slices of 4000, Load shows the first 4000 and this reads the other 6000 in
// one go. A failed slice also ends the loop and leaves the list empty.
void DocListBase::readRest()
{
    if (!m_reading)
        return;
    const BusyRun busy;
    while (readSlice() && m_reading) {}
}

// May be called with no read running. Sorting is then left alone, as m_sorting may be older than
// the grid's present setting.
void DocListBase::endReading()
{
    m_step->stop();
    if (m_reading)
        m_grid.Sorting(m_sorting);
    m_reading = false;
}

// Writes to the cursor row without looking for the id, so the caller must have the cursor on that
// document's row.
void DocListBase::RefreshRow(qint64 id)
{
    const int cur = m_grid.GetCursor();
    if (cur < 0)
        return;
    const BusyRun busy;
    QString error;
    const std::optional<QVariantList> values = queryRow(id, &error);
    if (!values) {
        if (!error.isEmpty())
            ShowDbError(error);
        return;
    }
    // The shorter of values and columns sets the end.
    for (int c = 0; c < values->size() && c < m_grid.GetColumnCount(); ++c)
        m_grid.Set(cur, c, values->at(c));
}

void DocListBase::Add()
{
    if (refuseBookChange())
        return;
    // The new row comes last, after every row read.
    readRest();
    qint64 id = -1;
    runEditor(id);
    if (id != -1) {
        // The blank row needs the cursor before RefreshRow can fill it. It is shown even if the
        // filter would not let it through.
        const int row = m_grid.Add();
        m_grid.SetCursor(row);
        RefreshRow(id);
    }
    m_grid.setFocus();
}

void DocListBase::Open()
{
    readRest();
    const qint64 rowId = CursorId();
    if (rowId < 0)
        return;
    // The editor overwrites its argument, with -1 when left without saving, so rowId keeps the
    // row's own id.
    qint64 id = rowId;
    runEditor(id);
    if (id != -1)
        RefreshRow(rowId);
    m_grid.setFocus();
}

void DocListBase::ShowEntries()
{
    const qint64 id = CursorId();
    if (id < 0)
        return;
    Entries entries(companyDb());
    // The busy run lasts only for this if statement and is over before the entries panel opens.
    if (const BusyRun busy; !entries.Load(id)) {
        ShowDbError(entries.error());
        return;
    }
    EntriesDlg dlg(entries, true);
    m_panel.RunPanel(dlg);
    m_grid.setFocus();
}

void DocListBase::Delete()
{
    const BusyRun busy;
    // Refused as it is asked for, whether or not a document is there to delete.
    if (refuseBookChange())
        return;
    readRest();
    // Taken after readRest, since restored sorting or a failed read can change the rows; RemoveRow
    // below relies on this number.
    const int cur = m_grid.GetCursor();
    if (cur < 0)
        return;
    if (!PromptYesNo(QStringLiteral("Kas soovid kustutada dokumendi"))) {
        m_grid.setFocus();
        return;
    }
    const qint64 id = CursorId();
    if (const QString refusal = deleteRefusal(id); !refusal.isEmpty()) {
        Exclamation(refusal);
        m_grid.setFocus();
        return;
    }
    QString error;
    if (!runInTransaction(
            companyDb(), [&] { return removeDocument(id); }, &error)) {
        // Rolled back: the document and everything it touched are as they were.
        ShowDbError(error);
        m_grid.setFocus();
        return;
    }
    // The row goes only after the transaction has succeeded, so the list never drops a document
    // that is still stored.
    m_grid.RemoveRow(cur);
    m_grid.setFocus();
}

QString DocListBase::deleteRefusal(qint64) const { return QString(); }

bool DocListBase::editFilter(FilterSettings &filter)
{
    DocFilterDlg dlg(filter, &m_panel);
    if (dlg.exec() != IDOK)
        return false;
    filter = dlg.filter;
    return true;
}

void DocListBase::Filter()
{
    // A copy, so a cancelled edit changes neither the filter nor the list.
    FilterSettings f = m_filter;
    if (!editFilter(f))
        return;
    m_filter = f;
    Load();
}

void DocListBase::Find()
{
    readRest();
    RunFind(&m_panel, m_findText, [this](const QString &text) {
        const int count = m_grid.GetCount();
        const int start = m_grid.GetCursor();
        int column = m_grid.GetColCursor();
        if (column < 0) {
            // No cursor cell: the first column the user sees.
            for (int c = 0; c < m_grid.GetColumnCount() && column < 0; ++c)
                if (!m_grid.Column(c).IsHidden() && m_grid.Column(c).GetWidth() > 0)
                    column = c;
        }
        if (column < 0)
            return false;
        // Compares the cells' display text, not their raw values.
        const int row = findRow(
            count, start, [&](int r) { return DisplayText(m_grid.Get(r, column)); }, text);
        if (row < 0)
            return false;
        // Keeping the column makes a repeated search go on from this hit in the same column.
        m_grid.SetCursor(row, column);
        return true;
    });
}

void DocListBase::Help() { ShowHelpTopic(m_helpTopic); }

bool DocListBase::listKey(QKeyEvent *e)
{
    // Keypad keys count like the main ones; other modifiers must match exactly.
    const auto mods = e->modifiers() & ~Qt::KeypadModifier;
    if (e->key() == Qt::Key_Escape && mods == Qt::NoModifier) {
        m_panel.ClosePanel();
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
        // The focus may be in a child widget of the grid, which counts as the grid.
        if (f && (f == &m_grid || m_grid.isAncestorOf(f)))
            m_firstButton.setFocus();
        else
            m_grid.setFocus();
        return true;
    }
    return false;
}

// The same -1 tests as in startList: what was not restored is not stored.
void DocListBase::storeSettings()
{
    if (m_slots.layout >= 0)
        Params().setSlot(m_slots.layout, m_grid.StoreAsString());
    if (m_slots.filter >= 0)
        storeFilter(m_slots.filter, m_filter);
}
