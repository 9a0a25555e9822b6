/*
 * Drives GridCtrl as a user and an owner would, with keys, clicks and calls, and checks the
 * cursor, focus, stored rows and column widths that result. In the edit tests StartEdit opens
 * editors over a row, Get then reads the open editors while GetRow still gives the stored row, and
 * EndEdit(true) or a move to another row runs WhenAcceptRow before the row is let go.
 * EndEdit(false) and Esc give the old row back. The focus checks need a window shown and active
 * first. The later tests set up grids of their own for check boxes, sorting, saved layouts and
 * widths.
 */
#include "data/values.h"
#include "ui/combo.h"
#include "ui/dateedit.h"
#include "ui/editfield.h"
#include "ui/grid.h"
#include "ui/gridlayout.h"
#include "ui/messages.h"
#include "ui/option.h"

#include "gridtest.h"
#include "uitest.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <string>

namespace {

// Three rows of an index and three editable columns, between two line edits that show where the
// focus goes when it leaves the grid. The members are destroyed in reverse, so the editors go
// before the grid and the window goes last; were the window destroyed before its children, it
// would delete members that are not on the heap.
class GridTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto *lay = new QVBoxLayout(&window);
        lay->addWidget(&before);
        lay->addWidget(&grid);
        lay->addWidget(&after);
        // The index takes position 0, which is why CODE, NAME and SUM count from 1 and each row
        // added starts with its number.
        grid.AddIndex(QStringLiteral("ID"));
        grid.AddColumn(QStringLiteral("CODE"), QStringLiteral("Kood"), 60).Edit(codeEdit);
        grid.AddColumn(QStringLiteral("NAME"), QStringLiteral("Nimi"), 120).Edit(nameEdit);
        grid.AddColumn(QStringLiteral("SUM"), QStringLiteral("Summa"), 80).Edit(sumEdit);
        grid.Add({1, QStringLiteral("A"), QStringLiteral("Alfa"), 1.5});
        grid.Add({2, QStringLiteral("B"), QStringLiteral("Beeta"), 2.0});
        grid.Add({3, QStringLiteral("C"), QStringLiteral("Ceeder"), 3.0});
        window.resize(500, 300);
        // Keys go to the widget with the focus, so the key tests cannot work until the window is
        // active. The cursor is set to row 0 last: the tests start there with no row open.
        ASSERT_TRUE(showActive(window));
        grid.setFocus();
        ASSERT_TRUE(grid.SetCursor(0));
    }
    QWidget *focus() const { return QApplication::focusWidget(); }
    // The key goes to whatever holds the focus at that moment, so after a Tab that opens the next
    // editor the following key lands in that editor.
    void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) { keyToFocus(k, m); }

    QWidget window;
    QLineEdit before{&window};
    GridCtrl grid{&window};
    QLineEdit after{&window};
    EditField codeEdit;
    EditField nameEdit;
    EditDouble sumEdit;
    ScriptedDialogs dialogs;
    int CODE = 1, NAME = 2, SUM = 3;
};

} // namespace

TEST_F(GridTest, DefaultsAreThoseOfEveryGrid)
{
    GridCtrl g;
    EXPECT_TRUE(g.IsSelectRow());
    EXPECT_FALSE(g.IsAbsoluteWidths());
    EXPECT_FALSE(g.IsEditCell());
    EXPECT_FALSE(g.IsOneClickEdit());
    EXPECT_TRUE(g.IsSorting());
    EXPECT_TRUE(g.IsMultiSorting());
    EXPECT_FALSE(g.IsTabLeavesGrid());
    EXPECT_FALSE(g.IsEnterLikeTab());
    EXPECT_FALSE(g.IsTabAddsRow());
    EXPECT_FALSE(g.IsEscToWindow());
    EXPECT_TRUE(g.IsEditAppended());
    EXPECT_FALSE(g.IsFocusRect());
}

TEST_F(GridTest, WholeRowEditorsOpenTogetherCellEditingOnlyOne)
{
    ASSERT_TRUE(grid.StartEdit());
    EXPECT_TRUE(codeEdit.isVisible());
    EXPECT_TRUE(nameEdit.isVisible());
    EXPECT_TRUE(sumEdit.isVisible());
    EXPECT_EQ(focus(), &codeEdit);
    EXPECT_EQ(codeEdit.text(), QStringLiteral("A"));
    grid.EndEdit(false);

    grid.EditCell();
    ASSERT_TRUE(grid.StartEdit(NAME));
    EXPECT_FALSE(codeEdit.isVisible());
    EXPECT_TRUE(nameEdit.isVisible());
    EXPECT_FALSE(sumEdit.isVisible());
    // Leaving the cell stores it back; the next cell opens.
    nameEdit.end(false);
    QTest::keyClicks(&nameEdit, QStringLiteral("x"));
    key(Qt::Key_Tab);
    // GetRow gives the stored row, not the editors: Alfax is stored although the row is still open
    // at the next cell.
    EXPECT_EQ(grid.GetRow(0).at(NAME), QVariant(QStringLiteral("Alfax")));
    EXPECT_TRUE(sumEdit.isVisible());
    EXPECT_FALSE(nameEdit.isVisible());
    EXPECT_EQ(focus(), &sumEdit);
}

TEST_F(GridTest, TabWhileEditingCrossesCellsAndRowsAcceptingTheRowLeft)
{
    int accepts = 0;
    grid.WhenAcceptRow = [&] { ++accepts; };
    grid.StartEdit();
    codeEdit.selectAll();
    QTest::keyClicks(&codeEdit, QStringLiteral("X"));
    key(Qt::Key_Tab);
    EXPECT_EQ(focus(), &nameEdit);
    key(Qt::Key_Tab);
    EXPECT_EQ(focus(), &sumEdit);
    key(Qt::Key_Tab);
    EXPECT_EQ(accepts, 1);
    EXPECT_EQ(grid.GetCursor(), 1);
    EXPECT_TRUE(grid.IsEdit());
    EXPECT_EQ(focus(), &codeEdit);
    EXPECT_EQ(grid.Get(0, CODE), QVariant(QStringLiteral("X")));
    EXPECT_TRUE(grid.IsUpdatedRow(0));
    // Row 1 is open but nothing was typed in it, and opening alone does not mark a row as changed.
    EXPECT_FALSE(grid.IsUpdatedRow(1));
    key(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(grid.GetCursor(), 0);
    EXPECT_EQ(focus(), &sumEdit);
}

TEST_F(GridTest, TabAtTheLastCellAppendsARowOnlyWhenAsked)
{
    grid.SetCursor(2);
    grid.StartEdit(SUM);
    // SUM of row 2 is the last cell of all. With no row to go on to, the edit ends and the focus
    // passes to the next widget of the window.
    key(Qt::Key_Tab);
    EXPECT_EQ(grid.GetCount(), 3);
    EXPECT_FALSE(grid.IsEdit());
    EXPECT_EQ(focus(), &after);

    grid.TabAddsRow();
    grid.setFocus();
    grid.SetCursor(2);
    grid.StartEdit(SUM);
    key(Qt::Key_Tab);
    EXPECT_EQ(grid.GetCount(), 4);
    EXPECT_EQ(grid.GetCursor(), 3);
    EXPECT_TRUE(grid.IsNewRow(3));
    EXPECT_TRUE(grid.IsEdit());
    EXPECT_EQ(focus(), &codeEdit);
}

TEST_F(GridTest, TabWhileNotEditingByOption)
{
    key(Qt::Key_Tab);
    EXPECT_EQ(grid.GetCursor(), 1); // whole-row cursor: one row down
    EXPECT_EQ(focus(), &grid);

    grid.SelectRow(false);
    grid.SetCursor(1, CODE);
    key(Qt::Key_Tab);
    EXPECT_EQ(grid.GetCursor(), 1);
    EXPECT_EQ(grid.GetColCursor(), NAME);

    grid.TabLeavesGrid();
    key(Qt::Key_Tab);
    EXPECT_EQ(grid.GetColCursor(), NAME);
    EXPECT_EQ(focus(), &after);
}

TEST_F(GridTest, TabOutsideEditingIsLeftToThePanel)
{
    // Even with TabLeavesGrid, Tab inside an open cell still moves on.
    grid.TabLeavesGrid();
    grid.StartEdit(CODE);
    key(Qt::Key_Tab);
    EXPECT_EQ(focus(), &nameEdit);
}

TEST_F(GridTest, EnterAcceptsOrActsAsTab)
{
    grid.StartEdit(CODE);
    // Accepting by Enter closes the row and leaves the cursor on row 0; with EnterLikeTab below it
    // goes on to the next cell instead.
    key(Qt::Key_Return);
    EXPECT_FALSE(grid.IsEdit());
    EXPECT_EQ(grid.GetCursor(), 0);

    grid.EnterLikeTab();
    grid.StartEdit(CODE);
    key(Qt::Key_Return);
    EXPECT_TRUE(grid.IsEdit());
    EXPECT_EQ(focus(), &nameEdit);
}

TEST_F(GridTest, AnEditorWithAnEnterActionOfItsOwnKeepsEnter)
{
    int entered = 0;
    nameEdit.WhenEnter = [&] { ++entered; };
    for (bool enterLikeTab : {false, true}) {
        SCOPED_TRACE(enterLikeTab);
        grid.EnterLikeTab(enterLikeTab);
        grid.StartEdit(NAME);
        key(Qt::Key_Return);
        EXPECT_EQ(entered, enterLikeTab ? 2 : 1);
        EXPECT_TRUE(grid.IsEdit());
        EXPECT_EQ(focus(), &nameEdit);
        // The other cells' Enter is the grid's.
        grid.StartEdit(CODE);
        key(Qt::Key_Return);
        // Enter in CODE has no action of its own. Without EnterLikeTab it accepts and closes the
        // row; with it the focus moves on and the row stays open. So IsEdit equals the option, and
        // WhenEnter of NAME does not run again.
        EXPECT_EQ(grid.IsEdit(), enterLikeTab);
        EXPECT_EQ(entered, enterLikeTab ? 2 : 1);
        grid.EndEdit(false);
    }
}

TEST_F(GridTest, FocusEditOpensTheCursorCellOrGivesTheOpenEditorTheFocus)
{
    grid.SelectRow(false);
    ASSERT_TRUE(grid.SetCursor(1, NAME));
    before.setFocus();
    EXPECT_TRUE(grid.FocusEdit());
    EXPECT_TRUE(grid.IsEdit());
    EXPECT_EQ(grid.GetEditRow(), 1);
    EXPECT_EQ(focus(), &nameEdit);

    // The focus gone elsewhere comes back to the open editor, what was typed kept.
    QTest::keyClicks(&nameEdit, QStringLiteral("Uus"));
    after.setFocus();
    EXPECT_TRUE(grid.FocusEdit());
    EXPECT_EQ(focus(), &nameEdit);
    // What was typed took the place of Beeta. A second opening of the row would have loaded Beeta
    // again, so the text shows that FocusEdit only moved the focus.
    EXPECT_EQ(nameEdit.text(), QStringLiteral("Uus"));
    // An open editor with the focus keeps it.
    key(Qt::Key_Tab);
    ASSERT_EQ(focus(), &sumEdit);
    EXPECT_TRUE(grid.FocusEdit());
    EXPECT_EQ(focus(), &sumEdit);
    EXPECT_EQ(grid.GetEditRow(), 1);

    // With cell editing the open cell takes the focus back.
    grid.EndEdit(false);
    grid.EditCell();
    ASSERT_TRUE(grid.StartEdit(CODE));
    after.setFocus();
    EXPECT_TRUE(grid.FocusEdit());
    EXPECT_EQ(focus(), &codeEdit);
    // The cursor moved on from the open cell within its row: the row stays
    // in edit with no cell open, and the cursor cell opens with the focus.
    ASSERT_TRUE(grid.SetCursor(1, NAME));
    ASSERT_TRUE(grid.IsEdit());
    after.setFocus();
    EXPECT_TRUE(grid.FocusEdit());
    EXPECT_EQ(grid.GetColCursor(), NAME);
    EXPECT_EQ(focus(), &nameEdit);

    // Nothing to edit: the grid takes the focus alone.
    grid.Editing(false);
    after.setFocus();
    EXPECT_FALSE(grid.FocusEdit());
    EXPECT_EQ(focus(), &grid);
}

// A key that puts the focus into the grid (a window's Ctrl+Tab) while a
// row is open gives it to the open editor under the cursor, or else to the
// row's first open one.
TEST_F(GridTest, TheGridFocusedByAKeyGivesTheFocusToTheOpenEditor)
{
    grid.SelectRow(false);
    // SUM loses its editor, which gives the cursor a cell of the open row where nothing can take
    // the focus.
    grid.Column(SUM).NoEdit();
    const struct {
        const char *name;
        bool cellEditing;
        int cursorCol;
        QWidget *editor;
    } cases[] = {
        {"whole row, the cursor on an open cell", false, NAME, &nameEdit},
        {"whole row, the cursor on a cell without editor", false, SUM, &codeEdit},
        {"one cell", true, NAME, &nameEdit},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        grid.EditCell(c.cellEditing);
        ASSERT_TRUE(grid.SetCursor(1, NAME));
        ASSERT_TRUE(grid.StartEdit(NAME));
        // A move within the row keeps it open, so the cursor can stand apart from the editor that
        // was opened. In the second case it stands on SUM, which has no editor, and the focus
        // falls to CODE, the first open one.
        ASSERT_TRUE(grid.SetCursor(1, c.cursorCol));
        after.setFocus();
        grid.setFocus(Qt::TabFocusReason);
        EXPECT_TRUE(grid.IsEdit());
        EXPECT_EQ(focus(), c.editor);
        grid.EndEdit(false);
    }
}

// A grid whose window opens its cell by itself leaves Esc to the window,
// whatever the open row holds: the window's cancel drops it. Without the
// option Esc ends the edit in the grid.
TEST_F(GridTest, EscIsTheWindowsByOptionWhateverTheOpenRowHolds)
{
    // Counts the Esc presses that reach the window. A key event climbs to the parent only when the
    // widget that got it ignores it, so the count tells whether the grid kept Esc or passed it on.
    class EscSeen : public QObject {
    public:
        int count = 0;
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(e)->key() == Qt::Key_Escape)
                ++count;
            return false;
        }
    } windowSaw;
    window.installEventFilter(&windowSaw);
    grid.SelectRow(false);
    const struct {
        const char *name;
        bool option;
        const char *typed;
        bool newRow;
    } cases[] = {
        {"without the option, nothing typed", false, "", false},
        {"without the option, a change typed", false, "Q", false},
        {"without the option, a new row", false, "", true},
        {"nothing typed", true, "", false},
        {"a change typed", true, "Q", false},
        {"a new row", true, "", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        grid.EscToWindow(c.option);
        if (c.newRow)
            ASSERT_TRUE(grid.DoAppend());
        else
            ASSERT_TRUE(grid.StartEdit(CODE));
        ASSERT_TRUE(grid.IsEdit());
        if (*c.typed) {
            codeEdit.selectAll();
            QTest::keyClicks(&codeEdit, QString::fromLatin1(c.typed));
        }
        windowSaw.count = 0;
        key(Qt::Key_Escape);
        // With the option the grid keeps the row as it is for the window.
        EXPECT_EQ(grid.IsEdit(), c.option);
        EXPECT_EQ(windowSaw.count, c.option ? 1 : 0);
        // With the option the row is still open here and this drops it, as the window's cancel
        // would; without it the edit has already ended and the call changes nothing.
        grid.CancelEdit();
        EXPECT_EQ(grid.GetCount(), 3);
        EXPECT_EQ(grid.Get(0, CODE), QVariant(QStringLiteral("A")));
        ASSERT_TRUE(grid.SetCursor(0, CODE));
    }
    window.removeEventFilter(&windowSaw);
}

TEST_F(GridTest, EndingTheEditKeepsTheCursorCell)
{
    // Enter, Esc and a refused-then-accepted row: the cursor stays in the
    // cell being edited (not the next open editor's), and the focus goes to
    // the grid, so the row reopens where it was left.
    grid.SelectRow(false);
    for (Qt::Key k : {Qt::Key_Return, Qt::Key_Escape}) {
        grid.StartEdit(NAME);
        ASSERT_EQ(focus(), &nameEdit);
        key(k);
        EXPECT_FALSE(grid.IsEdit());
        EXPECT_EQ(grid.GetColCursor(), NAME);
        EXPECT_EQ(focus(), &grid);
        // F2 opens the cell under the cursor, so NAME getting the focus shows that the cursor did
        // not stray to another column when the edit ended.
        key(Qt::Key_F2);
        EXPECT_EQ(focus(), &nameEdit);
        grid.EndEdit(false);
    }
}

TEST_F(GridTest, EnterWhileNotEditingRunsWhenEnter)
{
    int enters = 0;
    // With no WhenEnter set, Return on a closed row opens it; with one set the key runs the event
    // and the row stays closed.
    grid.WhenEnter = [&] { ++enters; };
    key(Qt::Key_Return);
    EXPECT_EQ(enters, 1);
    EXPECT_FALSE(grid.IsEdit());
}

TEST_F(GridTest, AcceptanceRefusedKeepsTheRowOpen)
{
    bool refuse = true;
    QVariant seen;
    int changed = -1;
    // Runs while the row is still open: Get already reads Q from the editor, and one cell counts
    // as changed. CancelAccept called in here makes the call that tried to leave the row return
    // false.
    grid.WhenAcceptRow = [&] {
        seen = grid.Get(grid.GetEditRow(), CODE);
        changed = grid.GetChangedCount();
        if (refuse)
            grid.CancelAccept();
    };
    grid.StartEdit(CODE);
    codeEdit.selectAll();
    QTest::keyClicks(&codeEdit, QStringLiteral("Q"));
    EXPECT_FALSE(grid.SetCursor(1));
    EXPECT_EQ(seen, QVariant(QStringLiteral("Q")));
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(grid.GetCursor(), 0);
    EXPECT_TRUE(grid.IsEdit());
    EXPECT_EQ(codeEdit.text(), QStringLiteral("Q"));
    EXPECT_EQ(grid.GetRow(0).at(CODE), QVariant(QStringLiteral("A")));
    // A new row too needs the open one accepted first, so it is refused and no row is added.
    EXPECT_FALSE(grid.DoAppend());
    EXPECT_EQ(grid.GetCount(), 3);
    refuse = false;
    EXPECT_TRUE(grid.SetCursor(1));
    EXPECT_EQ(grid.GetRow(0).at(CODE), QVariant(QStringLiteral("Q")));
}

TEST_F(GridTest, RevertRowRestoresAChangedRowAndDropsANewOne)
{
    // Reverting inside the event is not a refusal: the row is given up and the cursor moves on, so
    // SetCursor and EndEdit return true.
    grid.WhenAcceptRow = [&] { grid.RevertRow(); };
    grid.StartEdit(CODE);
    codeEdit.selectAll();
    QTest::keyClicks(&codeEdit, QStringLiteral("Q"));
    EXPECT_TRUE(grid.SetCursor(1));
    EXPECT_EQ(grid.Get(0, CODE), QVariant(QStringLiteral("A")));
    EXPECT_FALSE(grid.IsUpdatedRow(0));

    ASSERT_TRUE(grid.DoAppend());
    EXPECT_EQ(grid.GetCount(), 4);
    QTest::keyClicks(&codeEdit, QStringLiteral("N"));
    // A new row has no former values to go back to, so reverting it removes it: 4 rows become 3.
    EXPECT_TRUE(grid.EndEdit(true));
    EXPECT_EQ(grid.GetCount(), 3);
}

TEST_F(GridTest, LeavingARowCanBeRefused)
{
    bool refuse = true;
    // Asked before the cursor moves, by a key and by SetCursor alike. No row is open for editing
    // here, so this is apart from WhenAcceptRow.
    grid.WhenLeaveRow = [&] {
        if (refuse)
            grid.CancelLeave();
    };
    key(Qt::Key_Down);
    EXPECT_EQ(grid.GetCursor(), 0);
    EXPECT_FALSE(grid.SetCursor(2));
    refuse = false;
    key(Qt::Key_Down);
    EXPECT_EQ(grid.GetCursor(), 1);
}

TEST_F(GridTest, RemovalCanBeRefused)
{
    bool refuse = true;
    int asked = 0;
    grid.WhenRemoveRow = [&] {
        ++asked;
        if (refuse)
            grid.CancelRemove();
    };
    grid.SetCursor(1);
    EXPECT_FALSE(grid.Remove());
    EXPECT_EQ(grid.GetCount(), 3);
    refuse = false;
    EXPECT_TRUE(grid.Remove());
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(grid.GetCount(), 2);
    EXPECT_EQ(grid.GetCursor(), 1);
    EXPECT_EQ(grid.Get(1, CODE), QVariant(QStringLiteral("C")));
}

TEST_F(GridTest, EscCancelsTheEditAndDropsANewRow)
{
    grid.StartEdit(CODE);
    codeEdit.selectAll();
    QTest::keyClicks(&codeEdit, QStringLiteral("Z"));
    key(Qt::Key_Escape);
    EXPECT_FALSE(grid.IsEdit());
    EXPECT_EQ(grid.Get(0, CODE), QVariant(QStringLiteral("A")));

    ASSERT_TRUE(grid.DoAppend());
    EXPECT_TRUE(grid.IsEdit());
    key(Qt::Key_Escape);
    EXPECT_EQ(grid.GetCount(), 3);
}

TEST_F(GridTest, ErrorInACellIsReportedAndRefusesTheRow)
{
    grid.StartEdit(SUM);
    sumEdit.setText(QStringLiteral("1,2,3"));
    // The text is set by code and not typed, so the field is marked as changed by hand; the text
    // of an untouched editor is not read back into the row.
    sumEdit.SetModified();
    EXPECT_FALSE(grid.EndEdit(true));
    EXPECT_TRUE(grid.IsEdit());
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("Vigane number"));
    // The unreadable text stays in the editor and the row keeps 1.5, so the user can mend it: 2,5
    // with a decimal comma then goes in as 2.5.
    EXPECT_EQ(grid.GetRow(0).at(SUM), QVariant(1.5));
    sumEdit.setText(QStringLiteral("2,5"));
    EXPECT_TRUE(grid.EndEdit(true));
    EXPECT_EQ(grid.Get(0, SUM), QVariant(2.5));
}

TEST_F(GridTest, AppendedRowsOpenForEditingUnlessSwitchedOff)
{
    int newRows = 0;
    grid.WhenNewRow = [&] { ++newRows; };
    grid.EditAppended(false);
    ASSERT_TRUE(grid.DoAppend());
    EXPECT_FALSE(grid.IsEdit());
    EXPECT_EQ(grid.GetCursor(), 3);
    EXPECT_TRUE(grid.IsNewRow(3));
    grid.EditAppended(true);
    ASSERT_TRUE(grid.DoInsertAfter());
    EXPECT_TRUE(grid.IsEdit());
    EXPECT_EQ(grid.GetCursor(), 4);
    EXPECT_EQ(newRows, 2);
    // Only the open new row, 4, is dropped. Row 3 was appended without being opened, so a
    // cancelled edit does not touch it and 4 rows remain.
    grid.EndEdit(false);
    EXPECT_EQ(grid.GetCount(), 4);
    grid.ClearOperations();
    EXPECT_FALSE(grid.IsNewRow(3));
}

TEST_F(GridTest, OneClickEditingStartsAtTheClickedCell)
{
    int clicks = 0;
    grid.WhenLeftClick = [&] { ++clicks; };
    const QRect r = grid.visualRect(grid.CellIndex(1, NAME));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, r.center());
    EXPECT_EQ(grid.GetCursor(), 1);
    EXPECT_FALSE(grid.IsEdit());
    EXPECT_EQ(clicks, 1);

    grid.OneClickEdit();
    const QRect r2 = grid.visualRect(grid.CellIndex(2, NAME));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, r2.center());
    EXPECT_EQ(grid.GetCursor(), 2);
    EXPECT_TRUE(grid.IsEdit());
    EXPECT_EQ(focus(), &nameEdit);
}

namespace {
QStringList codes(const GridCtrl &g)
{
    QStringList out;
    for (int r = 0; r < g.GetCount(); ++r)
        out << g.Get(r, 1).toString();
    return out;
}
// Clicks the middle of a heading, away from the edges, where a press would resize the column.
// sectionViewportPosition allows for moved and scrolled columns, and col is the column's own
// number whatever place it is shown in.
void clickHeader(GridCtrl &g, int col, Qt::KeyboardModifiers mods = {})
{
    QHeaderView *h = g.horizontalHeader();
    const int x = h->sectionViewportPosition(col) + h->sectionSize(col) / 2;
    QTest::mouseClick(h->viewport(), Qt::LeftButton, mods, QPoint(x, h->height() / 2));
}
} // namespace

TEST_F(GridTest, HeaderClickSortsCtrlClickAddsAColumn)
{
    grid.Clear();
    grid.Add({1, QStringLiteral("Zorro"), QStringLiteral("b"), 1.0});
    grid.Add({2, QStringLiteral("Sepp"), QStringLiteral("a"), 10.0});
    grid.Add({3, QStringLiteral("Šokk"), QStringLiteral("b"), 2.0});
    grid.Add({4, QStringLiteral("Tamm"), QStringLiteral("a"), 1.0});
    // In Estonian order Š follows S and Z comes before T, so ascending gives Sepp, Šokk, Zorro,
    // Tamm. A second click on the same heading turns the order round.
    clickHeader(grid, CODE);
    EXPECT_EQ(codes(grid), (QStringList{"Sepp", "Šokk", "Zorro", "Tamm"}));
    clickHeader(grid, CODE);
    EXPECT_EQ(codes(grid), (QStringList{"Tamm", "Zorro", "Šokk", "Sepp"}));
    clickHeader(grid, NAME);
    // NAME stays the first key and SUM orders the rows within each name: a has Tamm 1 and Sepp 10,
    // b has Zorro 1 and Šokk 2. A plain click would have dropped NAME.
    clickHeader(grid, SUM, Qt::ControlModifier);
    EXPECT_EQ(codes(grid), (QStringList{"Tamm", "Sepp", "Zorro", "Šokk"}));

    grid.MultiSorting(false);
    clickHeader(grid, SUM, Qt::ControlModifier);
    ASSERT_EQ(grid.GetSort().size(), 1u);
    EXPECT_EQ(grid.GetSort()[0].col, SUM);

    grid.Sorting(false);
    const QStringList was = codes(grid);
    clickHeader(grid, CODE);
    EXPECT_EQ(codes(grid), was);
}

TEST_F(GridTest, SortingKeepsTheCursorOnItsRow)
{
    grid.SetCursor(0); // "A"
    // Descending gives C, B, A, so the row of A goes from position 0 to 2 and the cursor goes with
    // it. Get without a row reads the cursor's row.
    grid.SortBy(CODE, true);
    EXPECT_EQ(grid.GetCursor(), 2);
    EXPECT_EQ(grid.Get(CODE), QVariant(QStringLiteral("A")));
}

TEST(GridStateTest, ColumnStateRoundTripsAndBadTextRestoresDefaults)
{
    auto make = [](GridCtrl &g) {
        g.AbsoluteWidths();
        g.AddIndex(QStringLiteral("ID"));
        g.AddColumn(QStringLiteral("CODE"), QStringLiteral("Kood"), 60);
        g.AddColumn(QStringLiteral("NAME"), QStringLiteral("Nimi"), 120);
        g.AddColumn(QStringLiteral("SUM"), QStringLiteral("Summa"), 80);
    };
    GridCtrl one;
    make(one);
    const QString defaults = one.StoreAsString();
    // moveSection takes places on screen while resizeSection takes column numbers, so SUM's place
    // is looked up first. SUM then stands at place 1, right after the index, and NAME is 200 wide.
    one.horizontalHeader()->moveSection(one.horizontalHeader()->visualIndex(3), 1);
    one.horizontalHeader()->resizeSection(2, 200);
    const QString state = one.StoreAsString();
    EXPECT_NE(state, defaults);

    GridCtrl other;
    make(other);
    EXPECT_EQ(other.StoreAsString(), defaults);
    other.LoadFromString(state);
    EXPECT_EQ(other.StoreAsString(), state);
    EXPECT_EQ(other.horizontalHeader()->sectionSize(2), 200);
    EXPECT_EQ(other.horizontalHeader()->visualIndex(3), 1);

    // Among the faults are a missing grid1 mark, a width that is no number, a column the grid does
    // not have, SUM left out and CODE named twice. One bad part refuses the whole text, so no half
    // of it is applied.
    for (const QString &bad :
         {QStringLiteral("xyz"), QStringLiteral("grid1|CODE=60;NAME=abc;SUM=80"), QStringLiteral("grid1|CODE=60;OTHER=10;SUM=80"),
          QStringLiteral("grid1|CODE=60;NAME=1"), QStringLiteral("grid1|CODE=60;CODE=60;SUM=80"), QString()}) {
        // The changed layout goes in first, so that ending at the defaults shows the grid was
        // reset and not just left alone.
        other.LoadFromString(state);
        other.LoadFromString(bad);
        EXPECT_EQ(other.StoreAsString(), defaults) << bad.toStdString();
    }
}

TEST_F(GridTest, RefittedOrAbsoluteWidths)
{
    auto shownWidth = [&] {
        int w = 0;
        for (int c = CODE; c <= SUM; ++c)
            w += grid.horizontalHeader()->sectionSize(c);
        return w;
    };
    window.resize(700, 300);
    QApplication::processEvents();
    EXPECT_EQ(shownWidth(), grid.viewport()->width());
    const int nameW = grid.horizontalHeader()->sectionSize(NAME);
    // CODE and NAME were given 60 and 120, so NAME gets twice as much; the 2 pixels allow for
    // whole-pixel rounding.
    EXPECT_NEAR(nameW, 2 * grid.horizontalHeader()->sectionSize(CODE), 2);

    // An absolute width is pixels and not a proportion, so 120 stays 120 when the window grows
    // from 700 to 800.
    grid.AbsoluteWidths();
    grid.ColumnWidths(QStringLiteral("60 120 80"));
    window.resize(800, 300);
    QApplication::processEvents();
    EXPECT_EQ(grid.horizontalHeader()->sectionSize(NAME), 120);
    EXPECT_EQ(grid.GetColumnWidths(), QStringLiteral("60 120 80"));
}

TEST_F(GridTest, ManyAppendedRowsReachTheView)
{
    grid.Clear();
    for (int i = 0; i < 5000; ++i)
        grid.Add({i, QString::number(i), QStringLiteral("x"), double(i)});
    EXPECT_EQ(grid.GetCount(), 5000);
    QApplication::processEvents();
    EXPECT_EQ(grid.model()->rowCount(), 5000);
    EXPECT_TRUE(grid.GoEnd());
    EXPECT_EQ(grid.Get(CODE), QVariant(QStringLiteral("4999")));
}

TEST(GridOwnershipTest, EditorsDeclaredBeforeOrAfterTheGridSurvive)
{
    {
        // The editor lives on the stack and outlives the grid, which is deleted with a row still
        // open. Were the editor deleted along with the grid as a child widget, SetData below would
        // touch a dead object.
        EditField early;
        auto grid = std::make_unique<GridCtrl>();
        grid->AddColumn(QStringLiteral("A"), QStringLiteral("A")).Edit(early);
        grid->Add({QStringLiteral("x")});
        grid->SetCursor(0);
        grid->StartEdit();
        grid.reset(); // the editor is handed back, not deleted
        early.SetData(QStringLiteral("still here"));
    }
    {
        auto grid = std::make_unique<GridCtrl>();
        {
            // The other way round: the editor dies while the column it was given to lives on. The
            // column has to notice, so that StartEdit finds nothing to open and returns false
            // rather than use it.
            EditField late;
            grid->AddColumn(QStringLiteral("A"), QStringLiteral("A")).Edit(late);
        }
        grid->Add({QStringLiteral("x")});
        grid->SetCursor(0);
        EXPECT_FALSE(grid->StartEdit()); // its editor is gone
    }
}

TEST(GridComboColumnTest, KeyColumnShowsTheLookUpTextOfItsEditor)
{
    xPopUpTable clients;
    clients.AddIndex();
    clients.AddColumn(QStringLiteral("Nimi"));
    clients.displayColumn = 1;
    clients.SetRows({{QStringLiteral("10"), QStringLiteral("Alfa AS")}, {QStringLiteral("1"), QStringLiteral("Tamm OÜ")}});
    xCombo clientEdit;
    clientEdit.SetList(clients);
    GridCtrl grid;
    grid.AddColumn(QStringLiteral("CLIENTID"), QStringLiteral("Klient"), 100).Edit(clientEdit);
    grid.Add({QStringLiteral("1")});
    grid.Add({QStringLiteral("7")});
    const QModelIndex i = grid.CellIndex(0, 0);
    EXPECT_EQ(grid.model()->data(i, Qt::DisplayRole), QVariant(QStringLiteral("Tamm OÜ")));
    EXPECT_EQ(grid.model()->data(grid.CellIndex(1, 0), Qt::DisplayRole), QVariant(QStringLiteral("7")));
    // Opened and accepted untouched, the row keeps its key.
    grid.SetCursor(0);
    ASSERT_TRUE(grid.StartEdit());
    EXPECT_EQ(clientEdit.text(), QStringLiteral("Tamm OÜ"));
    clientEdit.SetData(QStringLiteral("10")); // the open row reads its editor, shown or not
    EXPECT_EQ(grid.Get(0, 0), QVariant(QStringLiteral("10")));
    clientEdit.SetData(QStringLiteral("1"));
    EXPECT_TRUE(grid.EndEdit(true));
    EXPECT_EQ(grid.Get(0, 0), QVariant(QStringLiteral("1")));
    // The key was changed to 10 and back to 1 before the row was accepted, and a row that ends as
    // it began is not marked as changed.
    EXPECT_FALSE(grid.IsUpdatedRow(0));
}

TEST(GridComboColumnTest, ClientTypedPickedAndRefusedInAnOpenRow)
{
    ScriptedDialogs dialogs;
    xPopUpTable clients;
    clients.AddIndex();
    clients.AddColumn(QStringLiteral("Nimi"));
    clients.displayColumn = 1;
    // In name order "10" Alfa AS comes before "1" Tamm OÜ.
    clients.SetRows({{QString(), QString()},
                     {QStringLiteral("10"), QStringLiteral("Alfa AS")},
                     {QStringLiteral("1"), QStringLiteral("Tamm OÜ")}});
    QWidget window;
    auto *lay = new QVBoxLayout(&window);
    GridCtrl grid(&window);
    lay->addWidget(&grid);
    xCombo clientEdit;
    clientEdit.SetList(clients);
    EditField noteEdit;
    grid.AddColumn(QStringLiteral("CLIENTID"), QStringLiteral("Klient"), 100).Edit(clientEdit);
    grid.AddColumn(QStringLiteral("NOTE"), QStringLiteral("Märkus"), 100).Edit(noteEdit);
    grid.Add({QStringLiteral("1"), QStringLiteral("x")});
    window.resize(400, 300);
    ASSERT_TRUE(showActive(window));
    grid.setFocus();
    grid.SetCursor(0);
    const auto focus = [] { return QApplication::focusWidget(); };

    // Opened, tabbed through and accepted: client 1 stays client 1.
    keyToFocus(Qt::Key_Return);
    ASSERT_TRUE(grid.IsEdit());
    EXPECT_EQ(focus(), &clientEdit);
    EXPECT_EQ(clientEdit.text(), QStringLiteral("Tamm OÜ"));
    keyToFocus(Qt::Key_Tab);
    EXPECT_EQ(focus(), &noteEdit);
    keyToFocus(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(focus(), &clientEdit);
    keyToFocus(Qt::Key_Return);
    EXPECT_FALSE(grid.IsEdit());
    EXPECT_EQ(grid.Get(0, 0), QVariant(QStringLiteral("1")));
    EXPECT_FALSE(grid.IsUpdatedRow(0));

    // Typed "a": Alfa AS, client 10.
    keyToFocus(Qt::Key_Return);
    ASSERT_EQ(focus(), &clientEdit);
    // One letter completes to the name that begins with it, without regard to case, and with the
    // name comes the key 10 that is stored.
    typeText(&clientEdit, QStringLiteral("a"));
    EXPECT_EQ(clientEdit.text(), QStringLiteral("Alfa AS"));
    keyToFocus(Qt::Key_Return);
    EXPECT_FALSE(grid.IsEdit());
    EXPECT_EQ(grid.Get(0, 0), QVariant(QStringLiteral("10")));

    // Alt+Down drops the list inside the open row; Esc closes only the list,
    // Down and Enter pick, and the row stays open in the client cell.
    keyToFocus(Qt::Key_Return);
    ASSERT_EQ(focus(), &clientEdit);
    keyToFocus(Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(clients.IsOpen());
    // The list takes Esc first. Had the key got through to the grid, the whole edit would have
    // been cancelled.
    keyToFocus(Qt::Key_Escape);
    EXPECT_FALSE(clients.IsOpen());
    EXPECT_TRUE(grid.IsEdit());
    clientEdit.setFocus();
    keyToFocus(Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(clients.IsOpen());
    // The list opens at the client of the row, Alfa AS, so one step down is Tamm OÜ. The keys are
    // sent to the list's view, not to the field.
    QTest::keyClick(clients.DropView(), Qt::Key_Down);
    QTest::keyClick(clients.DropView(), Qt::Key_Return);
    EXPECT_FALSE(clients.IsOpen());
    EXPECT_EQ(clientEdit.text(), QStringLiteral("Tamm OÜ"));
    EXPECT_TRUE(grid.IsEdit());
    EXPECT_EQ(focus(), &clientEdit);
    keyToFocus(Qt::Key_Return);
    EXPECT_EQ(grid.Get(0, 0), QVariant(QStringLiteral("1")));

    // A name that no client has is reported and the row stays open.
    keyToFocus(Qt::Key_Return);
    clientEdit.selectAll();
    // No client's name begins with x. Enter is refused with a message, and the stored key stays 1.
    typeText(&clientEdit, QStringLiteral("x"));
    keyToFocus(Qt::Key_Return);
    EXPECT_TRUE(grid.IsEdit());
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("Sisestatud vigane väärtus!"));
    EXPECT_EQ(grid.GetRow(0).at(0), QVariant(QStringLiteral("1")));
}

TEST_F(GridTest, CellEditingCountsEveryCellChangedSinceTheRowOpened)
{
    // A cell stored on leaving it is still a change of the row: the row is
    // written back as updated, and reverting gives back the row as it was.
    grid.EditCell();
    int changed = -1;
    bool revert = false;
    // Each acceptance notes how many cells count as changed since the row was opened; with revert
    // set it also puts the old row back.
    grid.WhenAcceptRow = [&] {
        changed = grid.GetChangedCount();
        if (revert)
            grid.RevertRow();
    };
    ASSERT_TRUE(grid.StartEdit(CODE));
    codeEdit.selectAll();
    QTest::keyClicks(&codeEdit, QStringLiteral("X"));
    key(Qt::Key_Tab);
    ASSERT_EQ(focus(), &nameEdit);
    // CODE is stored and its editor closed, yet it still counts: the change is judged against the
    // row as it was opened, not against what is stored now.
    EXPECT_TRUE(grid.IsChanged(CODE));
    key(Qt::Key_Tab);
    ASSERT_EQ(focus(), &sumEdit);
    key(Qt::Key_Down);
    EXPECT_EQ(grid.GetCursor(), 1);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(grid.Get(0, CODE), QVariant(QStringLiteral("X")));
    EXPECT_TRUE(grid.IsUpdatedRow(0));

    revert = true;
    grid.EndEdit(false);
    grid.SetCursor(1, CODE);
    ASSERT_TRUE(grid.StartEdit(CODE));
    codeEdit.selectAll();
    QTest::keyClicks(&codeEdit, QStringLiteral("Y"));
    key(Qt::Key_Tab);
    EXPECT_TRUE(grid.EndEdit(true));
    // Y was stored when the cursor left the cell; the revert has to reach back past that to B.
    EXPECT_EQ(grid.Get(1, CODE), QVariant(QStringLiteral("B")));
    EXPECT_FALSE(grid.IsUpdatedRow(1));
}

TEST_F(GridTest, NewRowAsksTheOwnerOnceToLeaveTheRowBefore)
{
    int asked = 0;
    grid.WhenLeaveRow = [&] { ++asked; };
    // newRow is where the new row comes to stand with the cursor on row 1 of 3: at the end 3,
    // after it 2, in its place 1.
    const struct {
        bool (GridCtrl::*make)();
        int newRow; // from the cursor on row 1
    } ways[] = {{&GridCtrl::DoAppend, 3}, {&GridCtrl::DoInsertAfter, 2}, {&GridCtrl::DoInsertBefore, 1}};
    for (const auto &w : ways) {
        ASSERT_TRUE(grid.SetCursor(1));
        // Set to 0 after SetCursor, which may itself have asked about leaving a row.
        asked = 0;
        ASSERT_TRUE((grid.*w.make)());
        EXPECT_EQ(asked, 1) << w.newRow;
        EXPECT_EQ(grid.GetCursor(), w.newRow);
        EXPECT_TRUE(grid.IsNewRow(w.newRow));
        grid.EndEdit(false);
        EXPECT_EQ(grid.GetCount(), 3);
    }

    // An owner that asks the user: one question, one answer.
    grid.WhenLeaveRow = [&] {
        if (!PromptYesNo(QStringLiteral("Kas lahkuda reast?")))
            grid.CancelLeave();
    };
    dialogs.clear();
    // Two answers are queued and one is to be used. If DoAppend asked twice, the No would follow
    // the Yes and the row would be refused.
    dialogs.answer(ScriptedDialogs::Yes);
    dialogs.answer(ScriptedDialogs::No);
    EXPECT_TRUE(grid.DoAppend());
    EXPECT_EQ(dialogs.count(), 1);
    EXPECT_EQ(grid.GetCount(), 4);
    EXPECT_EQ(grid.GetCursor(), 3);
    grid.EndEdit(false);
    EXPECT_EQ(grid.GetCount(), 3);
    // Forgets the question counted so far but leaves the No in the queue.
    dialogs.clear();
    EXPECT_FALSE(grid.DoAppend()); // the remaining answer: No
    EXPECT_EQ(dialogs.count(), 1);
    EXPECT_EQ(grid.GetCount(), 3);
}

TEST_F(GridTest, EnterAsTabPastTheLastCellAcceptsAndDoesNotReopen)
{
    int accepts = 0;
    grid.WhenAcceptRow = [&] { ++accepts; };
    grid.EnterLikeTab();
    grid.SetCursor(2);
    ASSERT_TRUE(grid.StartEdit(SUM));
    // Enter works as Tab, and there is no cell after SUM of row 2 and no option set to add a row.
    // The row is accepted once and the cursor stays, without the row being opened again from its
    // first cell.
    key(Qt::Key_Return);
    EXPECT_EQ(accepts, 1);
    EXPECT_FALSE(grid.IsEdit());
    EXPECT_EQ(grid.GetCursor(), 2);
    EXPECT_EQ(grid.GetCount(), 3);
}

TEST(GridOwnershipTest, EditorsTakenOffAColumnSurviveTheGrid)
{
    // Both editors outlive the grids below. An editor taken off its column must be as free of the
    // grid as one still on it: if the grid kept it as a child, leaving the block would delete an
    // object on the stack.
    EditField early;
    EditField other;
    {
        GridCtrl grid;
        grid.AddColumn(QStringLiteral("A"), QStringLiteral("A")).Edit(early);
        grid.Column(0).NoEdit();
    }
    early.SetData(QStringLiteral("still here"));
    {
        GridCtrl grid;
        grid.AddColumn(QStringLiteral("A"), QStringLiteral("A")).Edit(early);
        grid.Column(0).Edit(other); // replaced
    }
    early.SetData(QStringLiteral("still here"));
    {
        GridCtrl grid;
        grid.AddColumn(QStringLiteral("A"), QStringLiteral("A")).Edit(early);
        grid.AddColumn(QStringLiteral("B"), QStringLiteral("B")).Edit(other);
        grid.Reset();
    }
    early.SetData(QStringLiteral("still here"));
    other.SetData(QStringLiteral("still here"));
    EXPECT_EQ(early.text(), QStringLiteral("still here"));
}

TEST_F(GridTest, AnUntouchedAmountIsNotStoredAsShown)
{
    // Two decimals: 2.3456 is shown as 2,35. Reading every editor back on acceptance would store
    // 2.35 and lose the rest, so an editor that was not changed is passed over.
    sumEdit.Convert().Pattern(QStringLiteral("%2@!nl"));
    grid.Set(0, SUM, 2.3456);
    ASSERT_TRUE(grid.StartEdit(NAME));
    EXPECT_EQ(sumEdit.text(), QStringLiteral("2,35"));
    nameEdit.selectAll();
    QTest::keyClicks(&nameEdit, QStringLiteral("Uus"));
    EXPECT_EQ(grid.GetChangedCount(), 1);
    EXPECT_TRUE(grid.EndEdit(true));
    EXPECT_EQ(grid.Get(0, SUM), QVariant(2.3456));
    EXPECT_EQ(grid.Get(0, NAME), QVariant(QStringLiteral("Uus")));
}

TEST_F(GridTest, CancellingACellEditedRowGivesBackEveryCellLeft)
{
    // As with the whole row's editors: a cancelled edit leaves the row as it
    // was, also the cells stored when the cursor left them.
    grid.EditCell();
    // Two ways to cancel, by Esc and by EndEdit(false). The second pass starts from the same row
    // only because the first restored it.
    for (bool byKey : {true, false}) {
        ASSERT_TRUE(grid.StartEdit(CODE));
        codeEdit.selectAll();
        QTest::keyClicks(&codeEdit, QStringLiteral("X"));
        // Tab stores X in CODE, while the Y typed next is still only in NAME's editor. The cancel
        // has to undo the one and drop the other.
        key(Qt::Key_Tab);
        ASSERT_EQ(focus(), &nameEdit);
        nameEdit.selectAll();
        QTest::keyClicks(&nameEdit, QStringLiteral("Y"));
        if (byKey)
            key(Qt::Key_Escape);
        else
            EXPECT_TRUE(grid.EndEdit(false));
        EXPECT_FALSE(grid.IsEdit());
        EXPECT_EQ(grid.Get(0, CODE), QVariant(QStringLiteral("A"))) << byKey;
        EXPECT_EQ(grid.Get(0, NAME), QVariant(QStringLiteral("Alfa"))) << byKey;
        EXPECT_FALSE(grid.IsUpdatedRow(0));
        EXPECT_EQ(grid.model()->data(grid.CellIndex(0, CODE), Qt::DisplayRole), QVariant(QStringLiteral("A")));
    }
}

TEST_F(GridTest, AnOwnerMovingTheCursorWhileTheRowIsAcceptedDoesNotAcceptItAgain)
{
    // Accepting runs the owner's event; a cursor move from inside it must not
    // start accepting the same row again (and again).
    int accepts = 0;
    // Moving the cursor leaves the row, and leaving an open row accepts it. Without a guard the
    // event would start itself again: EndEdit, WhenAcceptRow, SetCursor, WhenAcceptRow and so on.
    grid.WhenAcceptRow = [&] {
        ++accepts;
        grid.SetCursor(2);
    };
    ASSERT_TRUE(grid.StartEdit(CODE));
    codeEdit.selectAll();
    QTest::keyClicks(&codeEdit, QStringLiteral("X"));
    EXPECT_TRUE(grid.EndEdit(true));
    EXPECT_EQ(accepts, 1);
    EXPECT_FALSE(grid.IsEdit());
    EXPECT_EQ(grid.Get(0, CODE), QVariant(QStringLiteral("X")));
    EXPECT_TRUE(grid.IsUpdatedRow(0));
}

TEST_F(GridTest, EscRaisesOneEventAndGivesBackWhatTheOwnerComputed)
{
    // The owner keeps NAME as a figure computed from SUM while the row is
    // typed in (a row sum); Esc must leave the figure of the restored row.
    int cancels = 0;
    grid.WhenCancelRow = [&] { ++cancels; };
    // Runs as SUM is typed in and writes to another cell of the open row, so the row changes in a
    // place the user did not touch.
    sumEdit.WhenAction = [&] { grid.Set(0, NAME, QStringLiteral("computed")); };
    grid.StartEdit(SUM);
    sumEdit.selectAll();
    QTest::keyClicks(&sumEdit, QStringLiteral("5"));
    EXPECT_EQ(grid.Get(0, NAME), QVariant(QStringLiteral("computed")));
    key(Qt::Key_Escape);
    EXPECT_FALSE(grid.IsEdit());
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(grid.Get(0, SUM), QVariant(1.5));
    EXPECT_EQ(grid.Get(0, NAME), QVariant(QStringLiteral("Alfa")));
    EXPECT_EQ(grid.GetRowOp(0), RowOp::None);
    EXPECT_FALSE(sumEdit.IsModified());

    // A new row dropped by Esc, a row reverted by its owner: the same event.
    ASSERT_TRUE(grid.DoAppend());
    key(Qt::Key_Escape);
    EXPECT_EQ(cancels, 2);
    EXPECT_EQ(grid.GetCount(), 3);
    // From here each accepted row is reverted by its owner, which raises the cancel event although
    // EndEdit returns true.
    grid.WhenAcceptRow = [&] { grid.RevertRow(); };
    grid.SetCursor(1);
    grid.StartEdit(CODE);
    codeEdit.selectAll();
    QTest::keyClicks(&codeEdit, QStringLiteral("Q"));
    EXPECT_TRUE(grid.EndEdit(true));
    EXPECT_EQ(cancels, 3);
    EXPECT_EQ(grid.Get(1, CODE), QVariant(QStringLiteral("B")));
    // An accepted row is no cancel.
    grid.WhenAcceptRow = nullptr;
    grid.StartEdit(CODE);
    EXPECT_TRUE(grid.EndEdit(true));
    EXPECT_EQ(cancels, 3);
}

TEST(GridSortTest, ColumnsSortByValueNotByTheTextShown)
{
    const ConvertDouble money(QStringLiteral("%2@!nl"));
    const xGDateConvert displayDate;
    const AxConvertDate storedDate;
    GridCtrl g;
    // The rows must come in the order of the values: as plain texts 1000,00 would come before
    // 2,00, and 05.03.2025 before 15.06.2023.
    g.AddColumn(QStringLiteral("SUM"), QStringLiteral("Summa")).SetConvert(money);
    g.AddColumn(QStringLiteral("DATE"), QStringLiteral("Kp")).SetConvert(displayDate);
    g.AddColumn(QStringLiteral("TRDATE"), QStringLiteral("Kande kp")).SetConvert(storedDate);
    g.AddColumn(QStringLiteral("NAME"), QStringLiteral("Nimi"));
    const double sums[] = {-3, 10.5, -10, 2, -5, 10.25, 0, 999, 1000};
    const char *dates[] = {"05.03.2025", "01.12.2024", "31.01.2025", "02.02.2025", "15.06.2023",
                           "01.01.2025", "28.02.2025", "30.11.2024", "04.03.2025"};
    const char *names[] = {"Õun", "alfa", "Beeta", "Zeta", "šokk", "ALFA", "sai", "Ühe", "beeta"};
    for (int i = 0; i < 9; ++i) {
        const QString d = QString::fromUtf8(dates[i]);
        // The same day goes in twice, as shown in column 1 and as stored in column 2, so both
        // orders can be checked against one list of dates.
        g.Add({sums[i], d, ToIsoDateText(d), QString::fromUtf8(names[i])});
    }
    auto column = [&](int col) {
        QStringList out;
        for (int r = 0; r < g.GetCount(); ++r)
            out << g.Column(col).GetConvert().FormatText(g.Get(r, col));
        return out.join(QLatin1Char(' '));
    };
    g.SortBy(0);
    EXPECT_EQ(column(0), QStringLiteral("-10,00 -5,00 -3,00 0,00 2,00 10,25 10,50 999,00 1000,00"));
    g.SortBy(0, true);
    EXPECT_EQ(column(0), QStringLiteral("1000,00 999,00 10,50 10,25 2,00 0,00 -3,00 -5,00 -10,00"));
    const QString byDate =
        QStringLiteral("15.06.2023 30.11.2024 01.12.2024 01.01.2025 31.01.2025 02.02.2025 28.02.2025 04.03.2025 05.03.2025");
    g.SortBy(1);
    EXPECT_EQ(column(1), byDate);
    // Sorted by sum in between, so that the dates are out of order again and column 2 has
    // something to sort.
    g.SortBy(0);
    g.SortBy(2);
    EXPECT_EQ(column(1), byDate);
    // Texts the Estonian way with case folded; equal keys keep the order
    // they had (here: by sum, ALFA 10,25 before alfa 10,50).
    g.SortBy(0);
    g.SortBy(3);
    EXPECT_EQ(column(3), QString::fromUtf8("ALFA alfa Beeta beeta sai šokk Zeta Õun Ühe"));
    // The order of the names is turned round, but not that of equal names: ALFA still stands
    // before alfa and Beeta before beeta.
    g.SortBy(3, true);
    EXPECT_EQ(column(3), QString::fromUtf8("Ühe Õun Zeta šokk sai Beeta beeta ALFA alfa"));
}

TEST(GridStateTest, SavedWidthOfZeroGetsTheColumnsDefaultWidth)
{
    GridCtrl g;
    g.AbsoluteWidths();
    g.AddIndex(QStringLiteral("ID"));
    g.AddColumn(QStringLiteral("CODE"), QStringLiteral("Kood"), 60);
    g.AddColumn(QStringLiteral("NAME"), QStringLiteral("Nimi"), 120);
    // NAME is listed first, so it is shown at place 1, and its 0 stands for no width saved: it
    // gets the 120 it was set up with. CODE takes the 75 as it is.
    g.LoadFromString(QStringLiteral("grid1|NAME=0;CODE=75"));
    EXPECT_EQ(g.horizontalHeader()->sectionSize(2), 120);
    EXPECT_EQ(g.horizontalHeader()->sectionSize(1), 75);
    EXPECT_EQ(g.horizontalHeader()->visualIndex(2), 1); // the order is kept
    EXPECT_EQ(g.StoreAsString(), QStringLiteral("grid1|NAME=120;CODE=75"));
    // These widths go by the order the columns were added in, not the order shown: 0 is CODE's and
    // gives its default 60, 90 is NAME's.
    g.ColumnWidths(QStringLiteral("0 90"));
    EXPECT_EQ(g.horizontalHeader()->sectionSize(1), 60);
    EXPECT_EQ(g.horizontalHeader()->sectionSize(2), 90);
}

TEST(GridLayoutTextTest, ReadsWhatItWritesAndRefusesTheRest)
{
    const GridLayout layout{{QStringLiteral("NAME"), 120}, {QStringLiteral("CODE"), 0}};
    const QString text = WriteGridLayout(layout);
    EXPECT_EQ(text, QStringLiteral("grid1|NAME=120;CODE=0"));
    EXPECT_EQ(ReadGridLayout(text), layout);
    EXPECT_EQ(ReadGridLayout(QStringLiteral("grid1|")), GridLayout{});
    // Refused are another leading mark, a name given twice, no name, no width, a width below 0 or
    // as large as 100001, and text after the number. The last width does not fit in an int and
    // must be refused, not wrapped round to something that passes.
    for (const char *bad : {"", "grid2|A=1", "grid1|A=1;A=2", "grid1|=5", "grid1|A", "grid1|A=-1", "grid1|A=100001", "grid1|A=1x",
                            "grid1|A=99999999999999999999"})
        EXPECT_FALSE(ReadGridLayout(QString::fromUtf8(bad)).has_value()) << bad;
    EXPECT_EQ(ReadColumnWidths(QStringLiteral(" 60  0 80 ")), (std::vector<int>{60, 0, 80}));
    EXPECT_FALSE(ReadColumnWidths(QStringLiteral("60 -1")).has_value());
    EXPECT_EQ(WriteColumnWidths({60, 0, 80}), QStringLiteral("60 0 80"));
}

// ---- check boxes in cells

namespace {

// How the grids that hold check-box columns open them: the list editors
// open the whole row on a click, the invoice picker the cell alone and
// closes it again as the box turns.
enum class BoxGrid { RowOpensOnClick, CellClosesOnToggle, CellStaysOpen };

struct BoxCase {
    const char *name;
    BoxGrid kind;
};

void PrintTo(const BoxCase &c, std::ostream *os) { *os << c.name; }

// Runs each test below on the three kinds of grid, so a click must end in the same tick whether
// the box's editor is opened, kept open or closed on the way. There is no index here: CODE is
// column 0 and BOX 1.
class GridBoxTest : public ::testing::TestWithParam<BoxCase> {
protected:
    void SetUp() override
    {
        auto *lay = new QVBoxLayout(&window);
        lay->addWidget(&grid);
        grid.AddColumn(QStringLiteral("CODE"), QStringLiteral("Kood"), 60).Edit(codeEdit);
        // BOX can be changed, as it has an editor; SHOWN draws the same kind of box with no editor
        // behind it.
        grid.AddColumn(QStringLiteral("BOX"), QStringLiteral("Märk"), 60).Edit(box).Option();
        grid.AddColumn(QStringLiteral("SHOWN"), QStringLiteral("Näha"), 60).Option();
        for (const char *code : {"A", "B", "C"})
            grid.Add({QString::fromLatin1(code), QStringLiteral("0"), QStringLiteral("0")});
        grid.OneClickEdit();
        switch (GetParam().kind) {
        case BoxGrid::RowOpensOnClick:
            grid.WhenLeftClick = [this] { grid.StartEdit(); };
            break;
        case BoxGrid::CellClosesOnToggle:
            grid.EditCell();
            // The edit is ended from inside the event of the very box being turned, so its editor
            // is closed while it is still handling the click.
            box.WhenToggle = [this] { grid.EndEdit(true); };
            break;
        case BoxGrid::CellStaysOpen:
            grid.EditCell();
            break;
        }
        window.resize(400, 200);
        ASSERT_TRUE(showActive(window));
        grid.setFocus();
    }
    // Get reads the editor of an open row and the stored value of a closed one, so the answer
    // holds for all three kinds.
    bool ticked(int row) const { return xOptionDisplay::IsTicked(grid.Get(row, BOX)); }

    QWidget window;
    GridCtrl grid{&window};
    EditField codeEdit;
    xOption box;
    const int BOX = 1, SHOWN = 2;
};

} // namespace

TEST_P(GridBoxTest, OneClickTicksTheBoxAndTheNextUnticksIt)
{
    // The first click has to do two things, open the cell and turn the box; a click that only
    // opened it would leave row 1 unticked.
    clickCellBox(grid, 1, BOX);
    EXPECT_TRUE(ticked(1));
    clickCellBox(grid, 1, BOX);
    EXPECT_FALSE(ticked(1));
    clickCellBox(grid, 1, BOX);
    EXPECT_TRUE(ticked(1));
    // On another row as well; the row left keeps its tick.
    clickCellBox(grid, 2, BOX);
    EXPECT_TRUE(ticked(2));
    EXPECT_TRUE(ticked(1));
    EXPECT_FALSE(ticked(0));
}

TEST_P(GridBoxTest, AClickAnywhereInTheCellIsOnTheBox)
{
    for (bool expected : {true, false}) {
        // The point is 4 pixels from the right edge of the cell rather than on the box. It is
        // worked out anew for each click, as the first may have put an editor in the cell.
        const CellPoint p = cellPoint(grid, 0, BOX, grid.columnWidth(BOX) - 4);
        QTest::mouseClick(p.widget, Qt::LeftButton, {}, p.pos);
        EXPECT_EQ(ticked(0), expected);
    }
}

TEST_P(GridBoxTest, ADoubleClickIsTwoClicks)
{
    // Two turns end where they began: off, on, off here, and on, off, on for the double click
    // below.
    doubleClickCellBox(grid, 0, BOX);
    EXPECT_FALSE(ticked(0));
    clickCellBox(grid, 0, BOX);
    EXPECT_TRUE(ticked(0));
    doubleClickCellBox(grid, 0, BOX);
    EXPECT_TRUE(ticked(0));
}

TEST_P(GridBoxTest, SpaceOnTheOpenBoxTurnsItStill)
{
    ASSERT_TRUE(grid.SetCursor(0, BOX));
    ASSERT_TRUE(grid.StartEdit(BOX));
    ASSERT_EQ(QApplication::focusWidget(), &box);
    keyToFocus(Qt::Key_Space);
    EXPECT_TRUE(ticked(0));
}

TEST_P(GridBoxTest, AClickOnABoxOnlyShownChangesNothing)
{
    clickCellBox(grid, 0, SHOWN);
    clickCellBox(grid, 0, SHOWN);
    doubleClickCellBox(grid, 0, SHOWN);
    EXPECT_EQ(grid.Get(0, SHOWN), QVariant(QStringLiteral("0")));
    EXPECT_FALSE(ticked(0));
}

// The case names become part of the test names, where only letters, digits and underscores may
// stand.
INSTANTIATE_TEST_SUITE_P(Grids, GridBoxTest,
                         ::testing::Values(BoxCase{"RowOpensOnClick", BoxGrid::RowOpensOnClick},
                                           BoxCase{"CellClosesOnToggle", BoxGrid::CellClosesOnToggle},
                                           BoxCase{"CellStaysOpen", BoxGrid::CellStaysOpen}),
                         [](const ::testing::TestParamInfo<BoxCase> &i) { return std::string(i.param.name); });

// ---- column widths and dates

TEST(GridFitWidthsTest, SharesInProportionNoneNarrowerThanItsLeastWidth)
{
    // In the fourth case the shares of 440 are 70, 300 and 70. The first is short of 80 and is set
    // to 80; the other 360 are shared 300 to 70, which gives 291 and, to the last, the remaining
    // 69. In the sixth 10 is raised to 11, the 89 left give the second 11, short of its 12, so it
    // is raised as well and 77 remain.
    const struct {
        std::vector<int> weights;
        std::vector<int> least;
        int avail;
        std::vector<int> widths;
    } cases[] = {
        {{1, 1, 2}, {0, 0, 0}, 100, {25, 25, 50}},
        {{1, 1, 1}, {0, 0, 0}, 100, {33, 33, 34}},            // the last takes what rounding left
        {{0, 0}, {0, 0}, 10, {5, 5}},                         // a weight below 1 counts as 1
        {{70, 300, 70}, {80, 0, 0}, 440, {80, 291, 69}},      // a short share is pinned, the rest shared
        {{300, 70}, {0, 80}, 370, {290, 80}},                 // the rounding goes to the last one not pinned
        {{10, 12, 78}, {11, 12, 0}, 100, {11, 12, 77}},       // pinning one makes the next fall short
        {{70, 70}, {80, 80}, 100, {80, 80}},                  // least widths beyond the width: a scroll bar
        {{70, 300, 70}, {80, 0, 80}, 2000, {318, 1363, 319}}, // room enough: proportions alone
    };
    for (const auto &c : cases) {
        EXPECT_EQ(GridFitWidths(c.weights, c.least, c.avail), c.widths) << c.avail;
        int sum = 0;
        for (int w : c.widths)
            sum += w;
        int least = 0;
        for (int l : c.least)
            least += l;
        if (least <= c.avail) {
            EXPECT_EQ(sum, c.avail);
        }
    }
}

namespace {

// A grid alone in a window, its widths refitted or absolute.
struct GridWindow {
    explicit GridWindow(bool absolute)
    {
        auto *lay = new QVBoxLayout(&window);
        lay->addWidget(&grid);
        grid.AbsoluteWidths(absolute);
    }
    QWidget window;
    GridCtrl grid{&window};
};

// The user drags the right edge of col's heading dx pixels to the right
// (to the left when negative).
void dragEdge(GridCtrl &grid, int col, int dx)
{
    QHeaderView *h = grid.horizontalHeader();
    // The last pixel inside the section, close enough to the edge for the header to take the press
    // as a resize and not as a click.
    const int edge = h->sectionViewportPosition(col) + h->sectionSize(col) - 1;
    const int y = h->height() / 2;
    QTest::mousePress(h->viewport(), Qt::LeftButton, {}, QPoint(edge, y));
    QTest::mouseMove(h->viewport(), QPoint(edge + dx, y));
    QTest::mouseRelease(h->viewport(), Qt::LeftButton, {}, QPoint(edge + dx, y));
}

// A grid of a narrow date column between two others, at the widths of a
// list: the date column's proportion or width is short of a whole date.
struct DateGrid : GridWindow {
    // Five ways to make a date column: three converters, a date editor and Dates(). The widths add
    // up to 490; at 20 each the dates are far too narrow for ten characters, so what they get
    // beyond that comes from the grid.
    explicit DateGrid(bool absolute) : GridWindow(absolute)
    {
        grid.AddColumn(QStringLiteral("DOCNO"), QStringLiteral("Dok.nr"), 70);
        grid.AddColumn(QStringLiteral("AX"), QStringLiteral("Kuupäev"), 20).SetConvert(axDate);
        grid.AddColumn(QStringLiteral("CD"), QStringLiteral("Tähtaeg"), 20).SetConvert(date);
        grid.AddColumn(QStringLiteral("GD"), QStringLiteral("Algus"), 20).SetConvert(gDate);
        grid.AddColumn(QStringLiteral("ED"), QStringLiteral("Lõpp"), 20).Edit(dateEdit);
        grid.AddColumn(QStringLiteral("TD"), QStringLiteral("Päev"), 20).Dates();
        grid.AddColumn(QStringLiteral("NAME"), QStringLiteral("Nimi"), 300);
        grid.AddColumn(QStringLiteral("NO"), QStringLiteral("Nr"), 20);
        // The same day in each form the columns store: ISO text, a date value and the text as
        // shown. They must all come out as one and the same text.
        grid.Add({QStringLiteral("1"), QStringLiteral("2026-12-31"), QDate(2026, 12, 31), QStringLiteral("31.12.2026"),
                  QDate(2026, 12, 31), QDate(2026, 12, 31), QStringLiteral("Nimi"), QStringLiteral("1")});
        // Room for the dates and the other headings, with some to share.
        window.resize(600, 200);
    }
    AxConvertDate axDate;
    ConvertDate date;
    xGDateConvert gDate;
    AxEditDate dateEdit;
    const std::vector<int> dateCols{1, 2, 3, 4, 5};
};

} // namespace

TEST(GridDateWidthTest, ADateColumnShowsAWholeDateWhateverItsWidthOrProportion)
{
    for (bool absolute : {false, true}) {
        SCOPED_TRACE(absolute ? "absolute widths" : "refitted widths");
        DateGrid g(absolute);
        ASSERT_TRUE(showActive(g.window));
        QApplication::processEvents();
        for (int col : g.dateCols) {
            EXPECT_TRUE(g.grid.Column(col).ShowsDates()) << col;
            EXPECT_TRUE(columnShowsWhole(g.grid, col, wholeDate())) << col;
            // What the cell shows is that whole date.
            EXPECT_EQ(g.grid.model()->data(g.grid.CellIndex(0, col), Qt::DisplayRole).toString(), wholeDate()) << col;
        }
        EXPECT_FALSE(g.grid.Column(7).ShowsDates());
        if (absolute) {
            // The other columns keep their widths.
            EXPECT_EQ(g.grid.columnWidth(0), 70);
            EXPECT_EQ(g.grid.columnWidth(7), 20);
        } else {
            int shown = 0;
            for (int c = 0; c < g.grid.GetColumnCount(); ++c)
                shown += g.grid.columnWidth(c);
            EXPECT_EQ(shown, g.grid.viewport()->width());
        }
        // A narrower window narrows the others, not the dates.
        g.window.resize(250, 200);
        QApplication::processEvents();
        for (int col : g.dateCols)
            EXPECT_TRUE(columnShowsWhole(g.grid, col, wholeDate())) << col;
        // Widths as saved or set: the same.
        g.grid.ColumnWidths(QStringLiteral("70 5 5 5 5 5 300 20"));
        // The saved widths and the set ones both ask for less than a date needs, 1 and 5 pixels;
        // the least width holds against either.
        g.grid.LoadFromString(QStringLiteral("grid1|DOCNO=70;AX=1;CD=1;GD=1;ED=1;TD=1;NAME=300;NO=20"));
        for (int col : g.dateCols)
            EXPECT_TRUE(columnShowsWhole(g.grid, col, wholeDate())) << col;
    }
}

TEST(GridDateWidthTest, TheUserDoesNotDragADateNarrowerThanItsDate)
{
    for (bool absolute : {false, true}) {
        SCOPED_TRACE(absolute ? "absolute widths" : "refitted widths");
        DateGrid g(absolute);
        ASSERT_TRUE(showActive(g.window));
        const int col = 1;
        dragEdge(g.grid, col, -60);
        EXPECT_TRUE(columnShowsWhole(g.grid, col, wholeDate()));
        // Wider is the user's choice.
        const int wide = g.grid.columnWidth(col) + 30;
        // Started from the least width, the drag is followed pixel by pixel: 30 to the right is 30
        // wider, in a refitted grid as well.
        dragEdge(g.grid, col, 30);
        EXPECT_EQ(g.grid.columnWidth(col), wide);
    }
}

namespace {

// A grid of a narrow column that keeps its values whole between two others.
struct WholeGrid : GridWindow {
    // SUM's proportion is 5 of 325, less than 10 of the 600 pixels, so a long value in it shows
    // whole only because Whole() asks for more.
    WholeGrid() : GridWindow(false)
    {
        grid.AddColumn(QStringLiteral("NAME"), QStringLiteral("Nimi"), 300);
        grid.AddColumn(QStringLiteral("SUM"), QStringLiteral("Summa"), 5).Whole();
        grid.AddColumn(QStringLiteral("NO"), QStringLiteral("Nr"), 20);
        window.resize(600, 200);
    }
    // Every row's value in the whole column shows whole.
    ::testing::AssertionResult everyValueWhole()
    {
        // Stops at the first value that is cut and names it; a grid with no rows passes. The text
        // is the one the cell displays, measured against the column's width now.
        for (int row = 0; row < grid.GetCount(); ++row) {
            const QString text = grid.model()->data(grid.CellIndex(row, 1), Qt::DisplayRole).toString();
            if (!columnShowsWhole(grid, 1, text))
                return ::testing::AssertionFailure()
                    << "row " << row << " \"" << text.toStdString() << "\" is cut at " << grid.columnWidth(1);
        }
        return ::testing::AssertionSuccess();
    }
};

} // namespace

TEST(GridWholeValuesTest, EveryValueShowsWholeHoweverTheRowsComeChangeOrMove)
{
    const QString wide = QStringLiteral("999 999 999 999,99");
    const auto row = [](const QString &sum) { return QVariantList{QStringLiteral("n"), sum, QStringLiteral("1")}; };
    // The steps run in turn on one grid, and each starts from the rows the one before left.
    // Together they check that the width follows the widest value wherever it stands: a width
    // remembered by row number would go wrong once rows are sorted, removed or cleared.
    const struct {
        const char *name;
        std::function<void(GridCtrl &)> step;
    } steps[] = {
        {"rows added one at a time",
         [&](GridCtrl &g) {
             for (const char *sum : {"1", "22", "333"})
                 g.Add(row(QString::fromLatin1(sum)));
         }},
        {"a middle row set wider", [&](GridCtrl &g) { g.Set(1, 1, wide); }},
        {"sorted, the wide value moving, then the row it left set short",
         [&](GridCtrl &g) {
             g.Add(row(QStringLiteral("0")));
             g.SortBy(1, true);
             for (int r = 0; r < g.GetCount(); ++r)
                 if (g.Get(r, 1).toString() != wide)
                     g.Set(r, 1, QStringLiteral("4"));
         }},
        {"a row removed before the wide one",
         [&](GridCtrl &g) {
             for (int r = 0; r < g.GetCount(); ++r)
                 if (g.Get(r, 1).toString() == wide) {
                     g.Add(row(QStringLiteral("5")));
                     g.SortBy(1, false);
                     // Sorted upwards the wide row is the last, so removing row 0 moves it up one
                     // place.
                     g.RemoveRow(0);
                     g.Set(0, 1, QStringLiteral("6"));
                     return;
                 }
         }},
        {"cleared and filled again wider",
         [&](GridCtrl &g) {
             // The old widest value goes with the rows; the new one is a character longer, so a
             // width kept from before would cut it.
             g.Clear();
             g.Add(row(QStringLiteral("7")));
             g.Add(row(wide + QStringLiteral("9")));
         }},
    };
    WholeGrid g;
    ASSERT_TRUE(showActive(g.window));
    for (const auto &s : steps) {
        SCOPED_TRACE(s.name);
        s.step(g.grid);
        QApplication::processEvents();
        EXPECT_TRUE(g.everyValueWhole());
    }
}

namespace {

// A money converter that counts the cells it formats.
struct CountingMoney : MoneyConvert {
    // Counts the call and leaves the formatting to the base, so the cells show what they would
    // with MoneyConvert. It counts every use, painting and measuring alike.
    QVariant Format(const QVariant &value) const override
    {
        ++formatted;
        return MoneyConvert::Format(value);
    }
    mutable long formatted = 0;
};

} // namespace

// Every column of figures keeps its values whole by its converter, an
// account number's by its own word; a text's or a date's does not.
TEST(GridWholeValuesTest, AColumnOfFiguresKeepsItsValuesWholeByItsConverter)
{
    MoneyConvert money;
    ConvertDouble quantity(QStringLiteral("%4@!nl"));
    ConvertDouble plain;
    ConvertInt64 whole;
    convertZeroBlank unpaid(QStringLiteral("%2@!nl"));
    ConvertDate date;
    EditField moneyEdit;
    // EDITED below is given no converter, only this editor, and has to find out from the editor's
    // converter that it holds figures.
    moneyEdit.SetConvert(money);
    GridWindow g(false);
    const struct {
        const char *id;
        std::function<void(GridColumn &)> setUp;
        bool keeps;
    } columns[] = {
        {"MONEY", [&](GridColumn &c) { c.SetConvert(money); }, true},
        {"QUANTITY", [&](GridColumn &c) { c.SetConvert(quantity); }, true},
        {"DOUBLE", [&](GridColumn &c) { c.SetConvert(plain); }, true},
        {"INT", [&](GridColumn &c) { c.SetConvert(whole); }, true},
        {"UNPAID", [&](GridColumn &c) { c.SetConvert(unpaid); }, true},
        {"EDITED", [&](GridColumn &c) { c.Edit(moneyEdit); }, true},
        {"ACCOUNTNO", [](GridColumn &c) { c.Whole(); }, true},
        {"NAME", [](GridColumn &) {}, false},
        {"DATE", [&](GridColumn &c) { c.SetConvert(date); }, false},
    };
    for (const auto &c : columns) {
        SCOPED_TRACE(c.id);
        GridColumn &column = g.grid.AddColumn(QString::fromLatin1(c.id), QString::fromLatin1(c.id), 20);
        c.setUp(column);
        EXPECT_EQ(column.KeepsValuesWhole(), c.keeps);
    }
}

// A list of 100,000 rows measures the rows in view, not every row: filling
// it, changing rows out of view and stepping through it formats about as
// many cells as the window shows, and a wider value widens its column as
// it comes into view.
TEST(GridWholeValuesTest, OnlyTheRowsInViewAreMeasured)
{
    constexpr int kRows = 100000;
    const double widest = 999999999999.0;
    CountingMoney money;
    GridWindow g(false);
    g.grid.AddColumn(QStringLiteral("NAME"), QStringLiteral("Nimi"), 300);
    g.grid.AddColumn(QStringLiteral("SUM"), QStringLiteral("Summa"), 5).SetConvert(money);
    g.window.resize(600, 300);
    ASSERT_TRUE(showActive(g.window));
    for (int row = 0; row < kRows; ++row)
        g.grid.Add({QStringLiteral("n"), row == kRows - 1 ? -widest : double(row % 100)});
    QApplication::processEvents();
    ASSERT_EQ(g.grid.model()->rowCount(), kRows);
    // The rows that fit, and 2 more for those cut at the top and bottom edge. With 13 in view the
    // bound below is 260 calls, against 100,000 rows.
    const int inView = g.grid.viewport()->height() / g.grid.rowHeight(0) + 2;
    // The painting formats the rows in view too; a bound far below the rows.
    const long bound = 20L * inView;
    EXPECT_LT(money.formatted, bound);

    money.formatted = 0;
    // A thousand rows out of view are set to wider values; formatting each of them would go past
    // the bound.
    for (int row = 1000; row < 2000; ++row)
        g.grid.Set(row, 1, 12345.67);
    QApplication::processEvents();
    EXPECT_LT(money.formatted, bound);

    // Asks the model for the text and so adds to the count itself; it is called only after the
    // count has been checked.
    const auto shownWhole = [&g](int row) {
        const QString text = g.grid.model()->data(g.grid.CellIndex(row, 1), Qt::DisplayRole).toString();
        return columnShowsWhole(g.grid, 1, text);
    };
    money.formatted = 0;
    // Jumps to the widest value of all. Its column has to widen as the row comes into view, at the
    // cost of the rows shown there, not of those passed over.
    g.grid.GoEnd();
    QApplication::processEvents();
    EXPECT_LT(money.formatted, bound);
    EXPECT_TRUE(shownWhole(kRows - 1));
}

// ---- column widths and headings

namespace {

// A grid whose headings are wider than the widths its columns are given,
// but for the name's, at the widths of a list.
struct HeadingGrid : GridWindow {
    // The index takes column 0, so the shown ones are 1 to 3. Widths of 20 and 10 are short of
    // their headings, 300 is ample for Nimi.
    explicit HeadingGrid(bool absolute) : GridWindow(absolute)
    {
        grid.AddIndex(QStringLiteral("ID"));
        grid.AddColumn(QStringLiteral("PROFITROW"), QStringLiteral("Kasumi rida"), 20);
        grid.AddColumn(QStringLiteral("NAME"), QStringLiteral("Nimi"), 300);
        grid.AddColumn(QStringLiteral("PROJECTCHECK"), QStringLiteral("Proj."), 10);
        grid.Add({1, QStringLiteral("1"), QStringLiteral("Nimi"), QStringLiteral("1")});
        window.resize(500, 200);
    }
    bool headingsWhole()
    {
        for (int col : shown)
            if (!headingShowsWhole(grid, col))
                return false;
        return true;
    }
    const std::vector<int> shown{1, 2, 3};
};

} // namespace

TEST(GridHeadingWidthTest, AHeadingShowsWholeWhateverItsColumnsWidthOrProportion)
{
    for (bool absolute : {false, true}) {
        SCOPED_TRACE(absolute ? "absolute widths" : "refitted widths");
        HeadingGrid g(absolute);
        ASSERT_TRUE(showActive(g.window));
        QHeaderView *h = g.grid.horizontalHeader();
        EXPECT_TRUE(g.headingsWhole());
        if (absolute) {
            // A column is widened to its heading and no further; one whose
            // heading fits keeps its width.
            EXPECT_EQ(h->sectionSize(1), h->sectionSizeHint(1));
            EXPECT_EQ(h->sectionSize(2), 300);
            EXPECT_EQ(h->sectionSize(3), h->sectionSizeHint(3));
        } else {
            EXPECT_EQ(h->sectionSize(1) + h->sectionSize(2) + h->sectionSize(3), g.grid.viewport()->width());
        }
        // A narrower window narrows the name, not the headings.
        g.window.resize(200, 200);
        QApplication::processEvents();
        EXPECT_TRUE(g.headingsWhole());
        // Widths as saved or set: the same.
        g.grid.ColumnWidths(QStringLiteral("1 300 1"));
        EXPECT_TRUE(g.headingsWhole());
        g.grid.LoadFromString(QStringLiteral("grid1|PROFITROW=1;NAME=300;PROJECTCHECK=1"));
        EXPECT_TRUE(g.headingsWhole());
        // Nor does the user drag a column narrower than its heading.
        dragEdge(g.grid, 1, -60);
        EXPECT_TRUE(g.headingsWhole());
        // The sort arrow takes room beside the heading of its column only:
        // that column makes room for it, the others keep their widths.
        const int name = h->sectionSize(2);
        const int code = h->sectionSize(1);
        g.grid.SortBy(3);
        // Without the arrow in sight the next check would show nothing new.
        ASSERT_TRUE(h->isSortIndicatorShown());
        EXPECT_TRUE(g.headingsWhole());
        // Refitted, the room for the arrow comes out of the others' shares, so there the widths
        // may change.
        if (absolute) {
            EXPECT_EQ(h->sectionSize(1), code);
            EXPECT_EQ(h->sectionSize(2), name);
        }
    }
}

TEST(GridHeadingWidthTest, AGridThatShowsNoHeadingsKeepsTheWidthsGiven)
{
    GridWindow g(true);
    // Hidden before the columns come, so no heading asks for room and the 20 pixels stay, though
    // Kasumi rida would need more.
    g.grid.horizontalHeader()->hide();
    g.grid.AddColumn(QStringLiteral("PROFITROW"), QStringLiteral("Kasumi rida"), 20);
    g.grid.AddColumn(QStringLiteral("NAME"), QStringLiteral("Nimi"), 300);
    g.window.resize(500, 200);
    ASSERT_TRUE(showActive(g.window));
    EXPECT_EQ(g.grid.columnWidth(0), 20);
    EXPECT_EQ(g.grid.columnWidth(1), 300);
}

// A column set up with no width is one its window does not show (one that
// another type of document has): it is not shown at all, not even as a sliver
// of the header's least size with a piece of its heading, whatever the
// widths' kind and whichever way a width reaches it.
TEST(GridHeadingWidthTest, AColumnSetUpWithoutAWidthIsNotShown)
{
    // Two saved layouts, one giving COST 70 pixels and the other 0; neither may bring the column
    // back. The lambdas below hold them by reference, so they have to outlive ways.
    const QString costWidth = WriteGridLayout({{QStringLiteral("NAME"), 300}, {QStringLiteral("COST"), 70}});
    const QString noCostWidth = WriteGridLayout({{QStringLiteral("NAME"), 300}, {QStringLiteral("COST"), 0}});
    struct Way {
        const char *what;
        std::function<void(GridCtrl &)> after; // done once the columns are set up
    };
    const Way ways[] = {
        {"as set up", [](GridCtrl &) {}},
        {"given no width afterwards",
         [](GridCtrl &g) {
             g.Column(1).Width(70);
             g.Column(1).Width(0);
         }},
        {"shown again by its flag", [](GridCtrl &g) { g.Column(1).Hidden(false); }},
        {"a saved layout with a width for it", [&](GridCtrl &g) { g.LoadFromString(costWidth); }},
        {"a saved layout without one", [&](GridCtrl &g) { g.LoadFromString(noCostWidth); }},
        {"saved widths with one for it", [](GridCtrl &g) { g.ColumnWidths(QStringLiteral("300 70")); }},
    };
    for (bool absolute : {false, true}) {
        for (const Way &way : ways) {
            SCOPED_TRACE(std::string(absolute ? "absolute widths, " : "refitted widths, ") + way.what);
            // A new grid for each of the 6 ways with each kind of width, 12 in all, as a way that
            // showed the column would spoil the next.
            GridWindow g(absolute);
            g.grid.AddColumn(QStringLiteral("NAME"), QStringLiteral("Nimi"), 300);
            g.grid.AddColumn(QStringLiteral("COST"), QStringLiteral("Laohind"), 0);
            way.after(g.grid);
            g.window.resize(500, 200);
            ASSERT_TRUE(showActive(g.window));
            // Asked as hidden and not as 0 wide, since a header can keep a shown section at its
            // least size.
            EXPECT_TRUE(g.grid.isColumnHidden(1)) << "drawn " << g.grid.horizontalHeader()->sectionSize(1) << " wide";
            EXPECT_FALSE(g.grid.isColumnHidden(0));
            // A drag of the shown column's edge leaves the other out of sight.
            dragEdge(g.grid, 0, -40);
            // Refitting after the drag shares out the room again, and the hidden column must get
            // none of it.
            EXPECT_TRUE(g.grid.isColumnHidden(1)) << "drawn " << g.grid.horizontalHeader()->sectionSize(1) << " wide";
        }
    }
}
