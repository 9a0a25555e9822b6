/*
 * Edits one document of opening balances: a date and rows of item, amount, sum and department,
 * with the price and the total worked out from them. The grid holds the live rows, m_loaded the
 * rows as they were read and m_removed the stored rows taken out since. orderedRows() joins the
 * grid with m_removed by place number, and Document() builds the document from that. m_editor
 * drives saving and closing through the callbacks given to it, while m_store reads, checks and
 * writes the document.
 */
#include "stock/dialogs/iteminitdocdlg.h"

#include "core/convert.h"
#include "data/globals.h"
#include "data/lookuprows.h"
#include "data/schema.h"
#include "data/sql.h"
#include "data/values.h"
#include "qtf/qtf.h"
#include "ui/busyrun.h"
#include "ui/help.h"
#include "ui/lodrekimg.h"
#include "ui/lookups.h"
#include "ui/messages.h"
#include "core/periodpresets.h"
#include "ui/reportdlg.h"

#include <QKeyEvent>
#include <algorithm>

namespace {

const QString kStatus = QStringLiteral("status");
const QString kPlace = QStringLiteral("place"); // the row's place among all rows, removed ones included
constexpr int kGridSlot = 46;

QString id(const SqlId &c) { return c.toString(); }

// The price is left out because it follows from amount and sum; a difference there alone is no
// change to store.
bool rowDiffers(const ItemInitRow &a, const ItemInitRow &b)
{
    return !SameCellValue(a.ITEMID, b.ITEMID) || !SameCellValue(a.AMOUNT, b.AMOUNT) || !SameCellValue(a.SUM, b.SUM)
        || !SameCellValue(a.DEPARTMENTID, b.DEPARTMENTID);
}

// A cell without a value is printed as 0.0, not as an empty cell.
QString amount(const QVariant &v) { return AmountText(hasNoValue(v) ? 0.0 : ValueToDouble(v), 2); }

} // namespace

const QString &ItemInitDocDlg::helpTopic()
{
    static const QString topic = helpTopicId(QStringLiteral("Artiklitealgsaldod"));
    return topic;
}

// The callback handed to m_editor closes the panel and stores the grid's state just before, while
// the grid still exists.
ItemInitDocDlg::ItemInitDocDlg(qint64 &docIdRef, QWidget *parent)
    : WithItemInitDocLayout<xParentCtrl>(parent), m_editor(docIdRef,
                                                           [this] {
                                                               storeGridState();
                                                               ClosePanel();
                                                           }),
      m_store(companyDb())
{
    SetHelpTopic(helpTopic());
    EditorFrame::bindButtons(*this,
                             {.add = [this] { AddRow(); },
                              .remove = [this] { DeleteRow(); },
                              .print = [this] { Print(); },
                              .save = [this] { Save(); },
                              .cancel = [this] { Cancel(); }});

    // The goods as they are now; items added or retyped later are not offered.
    goodsList.AddIndex();
    goodsList.AddColumn(QStringLiteral("Artikkel"), 70);
    goodsList.AddColumn(QStringLiteral("Nimi"), 150);
    goodsList.displayColumn = 1;
    goodsList.secondColumn = 2;
    goodsList.dropWidth = 220;
    {
        // The three selected fields fill the key index and the two visible columns in that order,
        // which is why ITEMID is asked for twice. A failed read leaves its text in m_loadError,
        // which is shown at the end of the constructor and also handed to the save.
        QList<QVariantList> goods;
        if (readSelectRows(
                companyDb(),
                sql::Select({col::ITEMID, col::ITEMID, col::NAME}).from(col::ITEMS).where(col::ITEMTYPE == QStringLiteral("G")),
                3, goods, &m_loadError))
            goodsList.SetRows(std::move(goods));
    }
    itemCombo.SetList(goodsList);
    departmentCombo.SetList(departmentLookup());
    amountEdit.SetConvert(amountConvert);
    valueEdit.SetConvert(valueConvert);
    sumEdit.SetConvert(valueConvert);
    sumEdit.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    sumEdit.SetNotEditable();
    docDateEdit.NotNull();

    // The grid needs its columns before load() can add rows. The callbacks below are set only
    // afterwards, so Recalc() is not run for each stored row as it is added.
    setupGrid();
    load();

    amountEdit.WhenAction = [this] { Recalc(); };
    valueEdit.WhenAction = [this] { Recalc(); };
    itemCombo.WhenSelect = [this] { Recalc(); };
    departmentCombo.WhenSelect = [this] { Recalc(); };
    rowGrid.WhenCursor = [this] { Recalc(); };
    rowGrid.WhenAcceptRow = [this] { Recalc(); };
    rowGrid.WhenLeftClick = [this] { rowGrid.StartEdit(rowGrid.GetColCursor()); };

    if (rowGrid.GetCount() > 0)
        rowGrid.SetCursor(0, rowGrid.FindCol(id(col::ITEMID)));
    if (!m_loadError.isEmpty())
        ShowDbError(m_loadError);
}

ItemInitDocDlg::~ItemInitDocDlg() = default;

// Builds the columns in the order in which addRow() passes its values. Price has no edit field, as
// Recalc() fills it.
void ItemInitDocDlg::setupGrid()
{
    rowGrid.Ready(false);
    rowGrid.Sorting(false);
    rowGrid.EnterLikeTab(true);
    rowGrid.AddIndex(id(col::ID));
    rowGrid.AddIndex(kStatus);
    rowGrid.AddColumn(id(col::ITEMID), QStringLiteral("Artikkel"), 100).Edit(itemCombo);
    rowGrid.AddColumn(id(col::AMOUNT), QStringLiteral("Kogus"), 70).Edit(amountEdit).SetConvert(amountConvert).AlignRight();
    rowGrid.AddColumn(id(col::PRICE), QStringLiteral("Hind"), 70).SetConvert(priceConvert).AlignRight();
    rowGrid.AddColumn(id(col::SUM), QStringLiteral("Summa"), 70).Edit(valueEdit).SetConvert(valueConvert).AlignRight();
    rowGrid.AddColumn(id(col::DEPARTMENTID), QStringLiteral("Osakond"), 70).Edit(departmentCombo);
    rowGrid.AddIndex(kPlace);
    // The stored state is applied only after all columns exist; an empty slot keeps the widths
    // given above.
    const QString state = Params().slot(kGridSlot);
    if (!state.isEmpty())
        rowGrid.LoadFromString(state);
    rowGrid.Ready(true);
}

void ItemInitDocDlg::load()
{
    // A negative id is a document not stored yet: it starts with today's date and no rows.
    if (m_editor.id() < 0) {
        docDateEdit.SetData(PeriodPresets::today());
        docDateEdit.ClearModify();
        return;
    }
    const BusyRun busy;
    QString error;
    const std::optional<ItemInitDoc> doc = m_store.load(m_editor.id(), &error);
    if (!doc) {
        // The editor then shows less than is stored and must not save over it.
        m_loadError = error;
        return;
    }
    docDateEdit.SetData(doc->DOCDATE);
    // Setting the date by code must not count as a change by the user, so the modified mark is
    // cleared.
    docDateEdit.ClearModify();
    // Each row goes to the grid for editing and to m_loaded as the original that rowDiffers()
    // later compares with.
    for (const ItemInitRow &r : doc->rows) {
        addRow(r);
        m_loaded.insert(r.id, r);
    }
    // The rows just added are stored ones, so the grid's marks for added rows are dropped.
    rowGrid.ClearOperations();
}

// The values follow the column order of setupGrid(). A negative id is stored as an empty cell,
// which rowAt() turns back into -1, and each row takes the next place number.
void ItemInitDocDlg::addRow(const ItemInitRow &r)
{
    rowGrid.Add({r.id >= 0 ? QVariant(r.id) : QVariant(), r.state, r.ITEMID, r.AMOUNT, itemInitPrice(r.AMOUNT, r.SUM), r.SUM,
                 r.DEPARTMENTID, m_nextPlace++});
}

// Reads a grid row back into a document row. The price is not read, since it is worked out from
// the other two values.
ItemInitRow ItemInitDocDlg::rowAt(int row) const
{
    ItemInitRow r;
    const QVariant rid = rowGrid.Get(row, id(col::ID));
    r.id = hasNoValue(rid) ? -1 : rid.toLongLong();
    r.state = rowGrid.Get(row, kStatus).toInt();
    r.ITEMID = rowGrid.Get(row, id(col::ITEMID));
    r.AMOUNT = rowGrid.Get(row, id(col::AMOUNT));
    r.SUM = rowGrid.Get(row, id(col::SUM));
    r.DEPARTMENTID = rowGrid.Get(row, id(col::DEPARTMENTID));
    return r;
}

// Joins live and removed rows in their original order. Each comes with its grid row, or -1 if it
// is no longer in the grid. If the rows at places 0, 1 and 2 are there and the middle one is
// removed, the result pairs them with grid rows 0, -1 and 1.
std::vector<std::pair<ItemInitRow, int>> ItemInitDocDlg::orderedRows() const
{
    std::vector<std::pair<int, std::pair<ItemInitRow, int>>> placed;
    for (int i = 0; i < rowGrid.GetCount(); ++i) {
        ItemInitRow r = rowAt(i);
        // A loaded row whose values differ is reported as changed even if Recalc() has not marked
        // it. Only the copy is altered here, not the grid.
        if (r.state == RowLoaded) {
            const auto loaded = m_loaded.constFind(r.id);
            if (loaded != m_loaded.cend() && rowDiffers(r, *loaded))
                r.state = RowChanged;
        }
        placed.push_back({rowGrid.Get(i, kPlace).toInt(), {r, i}});
    }
    for (const auto &[place, r] : m_removed)
        placed.push_back({place, {r, -1}});
    // Sorting by place puts the removed rows, appended last, back where they stood.
    std::stable_sort(placed.begin(), placed.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    std::vector<std::pair<ItemInitRow, int>> out;
    out.reserve(placed.size());
    for (auto &p : placed)
        out.push_back(std::move(p.second));
    return out;
}

ItemInitDoc ItemInitDocDlg::Document() const
{
    ItemInitDoc doc;
    doc.id = m_editor.id();
    const QVariant date = docDateEdit.GetData();
    doc.DOCDATE = hasNoValue(date) ? QVariant() : date;
    for (auto &[r, gridRow] : orderedRows())
        doc.rows.push_back(r);
    return doc;
}

void ItemInitDocDlg::Recalc()
{
    // The Set() calls below can lead back here through the grid's callbacks; the flag makes such a
    // nested call return at once.
    if (m_recalculating)
        return;
    m_recalculating = true;
    const int cur = rowGrid.GetCursor();
    if (cur >= 0 && cur < rowGrid.GetCount()) {
        const ItemInitRow r = rowAt(cur);
        // The state only moves from loaded to changed. A row typed back to its old values stays
        // changed.
        if (r.state == RowLoaded) {
            const auto loaded = m_loaded.constFind(r.id);
            if (loaded != m_loaded.cend() && rowDiffers(r, *loaded))
                rowGrid.Set(cur, kStatus, int(RowChanged));
        }
        const QVariant price = RoundCents(itemInitPrice(r.AMOUNT, r.SUM));
        // The cell is written only when the price really differs, which spares the grid needless
        // changes.
        if (!SameCellValue(rowGrid.Get(cur, id(col::PRICE)), price))
            rowGrid.Set(cur, id(col::PRICE), price);
    }
    // The total covers the whole grid and not just the current row; empty sums are skipped. Sums
    // of 10.00, none and 2.50 give 12.50.
    double total = 0;
    for (int i = 0; i < rowGrid.GetCount(); ++i)
        if (const QVariant v = rowGrid.Get(i, id(col::SUM)); !hasNoValue(v))
            total += ValueToDouble(v);
    sumEdit.SetData(RoundCents(total));
    m_recalculating = false;
}

void ItemInitDocDlg::AddRow()
{
    rowGrid.EndEdit(true);
    const int n = rowGrid.GetCount();
    rowGrid.DoAppend();
    // If the grid did not grow, no row was appended and there is nothing to set up. Otherwise the
    // new row has index n, the old count.
    if (rowGrid.GetCount() <= n)
        return;
    // The appended row has neither state nor place yet. Both are needed: the state tells
    // DeleteRow() that nothing is stored, and the place keeps the row last in orderedRows().
    rowGrid.Set(n, kStatus, int(RowNew));
    rowGrid.Set(n, kPlace, m_nextPlace++);
    rowGrid.SetCursor(n, rowGrid.FindCol(id(col::ITEMID)));
    rowGrid.StartEdit(rowGrid.FindCol(id(col::ITEMID)));
}

void ItemInitDocDlg::DeleteRow()
{
    const int cur = rowGrid.GetCursor();
    if (cur < 0) {
        Recalc();
        return;
    }
    // What was typed into a row that goes away does not matter.
    if (rowGrid.IsEdit() && !rowGrid.EndEdit(true))
        rowGrid.EndEdit(false, false, false);
    const ItemInitRow r = rowAt(cur);
    // A new row exists only in the grid and just disappears. A stored one is kept in m_removed
    // with its place and the delete state, so that saving learns of it.
    if (r.state != RowNew) {
        ItemInitRow removed = r;
        removed.state = RowToDelete;
        m_removed.push_back({rowGrid.Get(cur, kPlace).toInt(), removed});
    }
    // The row has to be read before this, as its index then belongs to the next row. Recalc()
    // follows because the total has changed.
    rowGrid.RemoveRow(cur);
    Recalc();
}

void ItemInitDocDlg::Save()
{
    const auto checkDoc = [this](const ItemInitDoc &doc) {
        // Taken in the same order as the rows of Document(), so the row number in a refusal can be
        // turned into a grid row.
        const std::vector<std::pair<ItemInitRow, int>> rows = orderedRows();
        QStringList warnings;
        const std::optional<store::Refusal> refusal = m_store.check(doc, &warnings);
        for (const QString &w : warnings)
            Exclamation(w);
        if (refusal) {
            Exclamation(refusal->message);
            // A refused row gets the cursor if it is still in the grid. A negative number means
            // the refusal concerns no row, and the focus goes to the date.
            const int row = refusal->row;
            if (row >= 0 && row < int(rows.size()) && rows[size_t(row)].second >= 0)
                rowGrid.SetCursor(rows[size_t(row)].second);
            else if (row < 0)
                docDateEdit.setFocus();
            return false;
        }
        // Shown each time the check passes: it reminds the user that the item data must be
        // recalculated after opening balances change.
        Exclamation(QStringLiteral("Peale lao algsaldode muutmist tuleb kindlasti teha Artiklite andmete arvutus"));
        return true;
    };
    // The load error is passed by address, so the editor sees its current value when saving.
    m_editor.save<ItemInitDoc>({.grid = rowGrid,
                                .loadError = &m_loadError,
                                .recalc = [this] { Recalc(); },
                                .collect = [this] { return Document(); },
                                .check = checkDoc,
                                .write = [this](ItemInitDoc &doc, QString *error) { return m_store.save(doc, error); }});
}

void ItemInitDocDlg::Cancel() { m_editor.cancel(); }

// Called from the close callback given to m_editor; setupGrid() reads the same slot the next time.
void ItemInitDocDlg::storeGridState() { Params().setSlot(kGridSlot, rowGrid.StoreAsString()); }

void ItemInitDocDlg::Help() { ShowHelpTopic(helpTopic()); }

void ItemInitDocDlg::Activate() { docDateEdit.setFocus(); }

bool ItemInitDocDlg::Key(QKeyEvent *e)
{
    return EditorKey(*this, e, rowGrid, addBtn, [this] { Cancel(); });
}

QString ItemInitDocDlg::printText(const ItemInitDoc &doc)
{
    const xPopUpTable &items = itemLookup();
    QString text = QStringLiteral("[3* %1]&&").arg(qtfEscape(QStringLiteral("Artiklite algsaldod")));
    text += QStringLiteral("[2 %1 %2 ]&&")
                .arg(QStringLiteral("Kuupäev"),
                     qtfEscape(hasNoValue(doc.DOCDATE) ? QString() : DateDisplayText(doc.DOCDATE.toDate())));
    text += QStringLiteral("[2* {{1:3:1:1:1:2~ Artikkel:: Nimetus:: [> Kogus]:: [> Hind]:: [> Summa]:: Osakond:: ][1 ");
    for (const ItemInitRow &r : doc.rows) {
        const QString code = r.ITEMID.toString();
        // An item missing from the lookup is printed with its code in place of the name.
        const int found = items.FindKey(code);
        const QString name = found >= 0 ? items.Get(found, 2).toString() : code;
        // All six values go into one arg() call. Qt then replaces the markers in a single pass, so
        // a %1 inside an item name stays as it is.
        text += QStringLiteral(" %1:: %2:: [> %3]:: [> %4]:: [> %5]:: %6:: ")
                    .arg(qtfEscape(code), qtfEscape(name), amount(r.AMOUNT), amount(RoundCents(itemInitPrice(r.AMOUNT, r.SUM))),
                         amount(r.SUM), qtfEscape(r.DEPARTMENTID.toString()));
    }
    text += QStringLiteral(" }} ] &&&&&&");
    text += QStringLiteral("[2 %1 ]").arg(QStringLiteral("Koostas:"));
    return text;
}

void ItemInitDocDlg::Print()
{
    // The open cell has to be taken first, otherwise its new value would be missing from the
    // print; if it is refused, nothing is printed.
    if (!rowGrid.EndEdit(true))
        return;
    Recalc();
    ReportDlg dlg;
    dlg.report.AddText(printText(Document()));
    dlg.Setup();
    RunPanel(dlg);
}
