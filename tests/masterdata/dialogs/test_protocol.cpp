/*
 * Calls the operations of the list editors directly and checks after them what the grid row holds,
 * which message boxes came up and what the company tables contain. Most tests use the department
 * list, which starts with the two rows MYYK and YLD; the others cover lists that behave
 * differently or rules that hold for all of them. Answers go into boxes before the call that asks,
 * and answerFind() comes before Find(), since the call itself waits for the dialog. The later
 * tests type into the live cell editors with typeCell() and backTab(), which needs the dialog to
 * be shown first.
 */
#include "mdfixture.h"

#include "masterdata/dialogs/accountdlg.h"
#include "masterdata/dialogs/balancedlg.h"
#include "masterdata/dialogs/bankdlg.h"
#include "masterdata/dialogs/clientdlg.h"
#include "masterdata/dialogs/codelistdlg.h"
#include "masterdata/dialogs/itemdlg.h"
#include "masterdata/dialogs/taxdlg.h"
#include "forms/smalldialogs.h"
#include "ui/lookups.h"

#include <QTest>

// The shared editing protocol on real company files: save, ask and refuse
// paths, deletes, failed writes, find and closing.

namespace {

const QString kSave = QStringLiteral("Kas salvestada muutused?");
const QString kDelete = QStringLiteral("Kas kustutada rida?");

// FindKey gives a row index, so 0 is a hit and only a negative result means the key is absent.
bool lookupHas(xPopUpTable &list, const QString &key) { return list.FindKey(key) >= 0; }

// Answers the modal find window once it runs: types text and presses key.
void answerFind(const QString &text, Qt::Key key = Qt::Key_Return)
{
    // The zero timer fires once an event loop runs, which is the one inside Find(). The text and
    // key are captured by copy because answerFind() has returned by then.
    QTimer::singleShot(0, [text, key] {
        auto *dlg = qobject_cast<FindDlg *>(QApplication::activeModalWidget());
        // Leaves only this lambda on failure; the test that called answerFind() goes on.
        ASSERT_NE(dlg, nullptr);
        dlg->findTextField.setFocus();
        dlg->findTextField.selectAll();
        dlg->findTextField.setText(text);
        QTest::keyClick(&dlg->findTextField, key);
    });
}

} // namespace

using ProtocolTest = MasterDataTest;

TEST_F(ProtocolTest, YesWritesANewRowAndGivesItsId)
{
    DepartmentDlg dlg;
    // The two stored departments, counted here because later checks in this test rely on the
    // position of the new row between them.
    EXPECT_EQ(dlg.gridCtrl.GetCount(), 2);
    EXPECT_EQ(dlg.gridCtrl.GetCursor(), 0);
    addRow(dlg, {{col::DEPARTMENTID, QStringLiteral("LADU")}, {col::NAME, QStringLiteral("Ladu")}});
    const int row = dlg.gridCtrl.GetCursor();
    EXPECT_EQ(row, 1); // after the cursor row, not at the end
    boxes->answer(ScriptedDialogs::Yes);
    dlg.AcceptEdit();
    EXPECT_EQ(boxes->texts(), QStringList{kSave});
    EXPECT_FALSE(dlg.gridCtrl.IsEdit());
    EXPECT_EQ(count(QStringLiteral("DEPARTMENT"), QStringLiteral("DEPARTMENTID = 'LADU' and NAME = 'Ladu'")), 1);
    // The ID is assigned on insert and must be carried back into the grid row, because later
    // updates and deletes have to find the stored row.
    EXPECT_EQ(dlg.gridCtrl.Get(row, QStringLiteral("ID")).toLongLong(),
              scalar(QStringLiteral("select ID from DEPARTMENT where DEPARTMENTID = 'LADU'")).toLongLong());
    // No operation is pending any more, so the row now counts as a stored one.
    EXPECT_EQ(dlg.gridCtrl.GetRowOp(row), RowOp::None);
    // IsChanged tells that something was written, not that a row is being edited: it stays true
    // after the row has closed, and it stays false after an answer of No.
    EXPECT_TRUE(dlg.IsChanged());
}

TEST_F(ProtocolTest, NoDropsANewRowAndRevertsAChangedOne)
{
    DepartmentDlg dlg;
    addRow(dlg, {{col::DEPARTMENTID, QStringLiteral("LADU")}});
    boxes->answer(ScriptedDialogs::No);
    dlg.AcceptEdit();
    // Two stored rows plus the new one made three; No takes the new one away again instead of
    // leaving it empty.
    EXPECT_EQ(dlg.gridCtrl.GetCount(), 2);
    EXPECT_EQ(count(QStringLiteral("DEPARTMENT")), 2);

    // The new row was the current one and is gone, so a stored row is chosen explicitly before its
    // values are read and changed.
    dlg.gridCtrl.SetCursor(0);
    const QVariant before = dlg.gridCtrl.Get(0, QStringLiteral("NAME"));
    setCells(dlg, {{col::NAME, QStringLiteral("Muudetud")}});
    boxes->answer(ScriptedDialogs::No);
    dlg.AcceptEdit();
    EXPECT_EQ(dlg.gridCtrl.Get(0, QStringLiteral("NAME")), before);
    EXPECT_EQ(count(QStringLiteral("DEPARTMENT"), QStringLiteral("NAME = 'Muudetud'")), 0);
    EXPECT_FALSE(dlg.IsChanged());
}

TEST_F(ProtocolTest, CancelKeepsTheRowOpenAndThePanelRunning)
{
    DepartmentDlg dlg;
    addRow(dlg, {{col::DEPARTMENTID, QStringLiteral("LADU")}});
    boxes->answer(ScriptedDialogs::Cancel);
    // Closing the panel passes through the same save question as AcceptEdit, and Cancel has to
    // stop it before any of the closing work is done.
    dlg.ClosePanel();
    EXPECT_TRUE(dlg.gridCtrl.IsEdit());
    EXPECT_TRUE(dlg.gridCtrl.IsNewRow(dlg.gridCtrl.GetCursor()));
    EXPECT_EQ(dlg.gridCtrl.Get(dlg.gridCtrl.GetCursor(), QStringLiteral("DEPARTMENTID")), QStringLiteral("LADU"));
    EXPECT_EQ(Params().slot(37), QString()); // not closed: nothing stored
    EXPECT_EQ(count(QStringLiteral("DEPARTMENT")), 2);
}

TEST_F(ProtocolTest, RefusedRowAsksNothingAndAddsNoRow)
{
    DepartmentDlg dlg;
    addRow(dlg, {{col::DEPARTMENTID, QStringLiteral("YLD")}});
    // Adding another row first has to close the open one. YLD is already stored, so the check
    // fails before the save question, and the count stays at 3, two stored rows and the open one,
    // not 4.
    dlg.AddRow();
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("Selline kood on juba olemas: YLD")});
    EXPECT_EQ(dlg.gridCtrl.GetCount(), 3);
    EXPECT_TRUE(dlg.gridCtrl.IsEdit());
    // Tühista drops it; then Välju closes.
    dlg.RejectEdit();
    EXPECT_EQ(dlg.gridCtrl.GetCount(), 2);
}

TEST_F(ProtocolTest, RenameUpdatesInPlace)
{
    ProjectDlg dlg;
    setCells(dlg, {{col::NAME, QStringLiteral("Uus nimi")}});
    boxes->answer(ScriptedDialogs::Yes);
    dlg.AcceptEdit();
    EXPECT_EQ(boxes->texts(), QStringList{kSave});
    EXPECT_EQ(scalar(QStringLiteral("select NAME from PROJECT where PROJECTID = 'P001'")).toString(), QStringLiteral("Uus nimi"));
    // Still one project, so the save updated the stored row and did not insert a second one.
    EXPECT_EQ(count(QStringLiteral("PROJECT")), 1);
}

// Tries both ways out of a row that was opened but not edited, accepting it and moving the cursor
// away. Neither may ask, as only a real difference counts as a change.
TEST_F(ProtocolTest, UnchangedRowAsksNothing)
{
    DepartmentDlg dlg;
    dlg.gridCtrl.StartEdit();
    dlg.AcceptEdit();
    dlg.gridCtrl.SetCursor(1);
    EXPECT_EQ(boxes->count(), 0);
    EXPECT_FALSE(dlg.IsChanged());
}

TEST_F(ProtocolTest, DeleteAsksForStoredRowsOnly)
{
    DepartmentDlg dlg;
    addRow(dlg, {{col::DEPARTMENTID, QStringLiteral("UUS")}});
    dlg.DeleteRow(); // a new row goes without a question
    EXPECT_EQ(boxes->count(), 0);
    EXPECT_EQ(dlg.gridCtrl.GetCount(), 2);

    dlg.gridCtrl.SetCursor(0);
    boxes->answer(ScriptedDialogs::No);
    dlg.DeleteRow();
    EXPECT_EQ(boxes->texts(), QStringList{kDelete});
    EXPECT_EQ(dlg.gridCtrl.GetCount(), 2);
    EXPECT_EQ(count(QStringLiteral("DEPARTMENT")), 2);

    // Read before the delete, since afterwards index 0 refers to the row that moved up.
    const QString code = dlg.gridCtrl.Get(0, QStringLiteral("DEPARTMENTID")).toString();
    boxes->answer(ScriptedDialogs::Yes);
    dlg.DeleteRow();
    EXPECT_EQ(dlg.gridCtrl.GetCount(), 1);
    EXPECT_EQ(count(QStringLiteral("DEPARTMENT"), QStringLiteral("DEPARTMENTID = '") + code + QStringLiteral("'")), 0);
    EXPECT_TRUE(dlg.IsChanged());
}

// The tax list departs from the department list in two ways: deleting a new row asks first, and a
// missing code keeps the row open without saying why.
TEST_F(ProtocolTest, TaxesAskBeforeDroppingANewRowAndRefuseAnEmptyCodeSilently)
{
    TaxDlg dlg;
    const int rows = dlg.gridCtrl.GetCount();
    addRow(dlg, {{col::NAME, QStringLiteral("Ilma koodita")}});
    dlg.AcceptEdit();
    EXPECT_EQ(boxes->count(), 0); // no message, no question
    EXPECT_TRUE(dlg.gridCtrl.IsEdit());
    boxes->answer(ScriptedDialogs::No);
    dlg.DeleteRow();
    EXPECT_EQ(boxes->texts(), QStringList{kDelete});
    // No keeps the unsaved row in the grid, so the count is still one above the stored rows.
    EXPECT_EQ(dlg.gridCtrl.GetCount(), rows + 1);
    boxes->answer(ScriptedDialogs::Yes);
    dlg.DeleteRow();
    EXPECT_EQ(dlg.gridCtrl.GetCount(), rows);
    // The table matches the starting count: the row without a code never reached it.
    EXPECT_EQ(count(QStringLiteral("TAX")), rows);
}

TEST_F(ProtocolTest, FailedInsertIsShownAndTheRowStaysPending)
{
    // The trigger lets the row pass the editor's own checks and the question, and then makes
    // SQLite abort the insert with a text the test can recognise.
    ASSERT_TRUE(company->exec(QStringLiteral(
        "create trigger no_insert before insert on DEPARTMENT begin select raise(abort, 'kirjutamine keelatud'); end")));
    const int lookupRows = departmentLookup().GetCount();
    {
        DepartmentDlg dlg;
        addRow(dlg, {{col::DEPARTMENTID, QStringLiteral("LADU")}, {col::NAME, QStringLiteral("Ladu")}});
        const int row = dlg.gridCtrl.GetCursor();
        boxes->answer(ScriptedDialogs::Yes);
        dlg.AcceptEdit();
        // The save question is entry 0 and the error entry 1. This is an ASSERT because the lines
        // below index entry 1.
        ASSERT_EQ(boxes->count(), 2);
        EXPECT_EQ(boxes->shown()[1].kind, ShownDialog::Warning);
        EXPECT_TRUE(boxes->shown()[1].text.startsWith(QStringLiteral("[* ")));
        EXPECT_TRUE(boxes->shown()[1].text.contains(QStringLiteral("kirjutamine keelatud")));
        // Still the open new row with what was typed; nothing stored.
        EXPECT_TRUE(dlg.gridCtrl.IsEdit());
        EXPECT_EQ(dlg.gridCtrl.GetCursor(), row);
        EXPECT_TRUE(dlg.gridCtrl.IsNewRow(row));
        EXPECT_EQ(dlg.gridCtrl.Get(row, QStringLiteral("DEPARTMENTID")), QStringLiteral("LADU"));
        // No ID may be left behind by the failed insert, or the row would look stored and the next
        // save would have nothing to update.
        EXPECT_TRUE(dlg.gridCtrl.Get(row, QStringLiteral("ID")).isNull());
        EXPECT_EQ(count(QStringLiteral("DEPARTMENT")), 2);

        // The user gives up on it; closing refills the list from what is stored.
        dlg.RejectEdit();
        dlg.ClosePanel();
    }
    // Checked after the dialog is destroyed: the same number of rows and no LADU, so the failed
    // row did not leak into the shared lookup.
    EXPECT_EQ(departmentLookup().GetCount(), lookupRows);
    EXPECT_FALSE(lookupHas(departmentLookup(), QStringLiteral("LADU")));
}

TEST_F(ProtocolTest, FailedUpdateAndDeleteKeepTheRow)
{
    // One trigger blocks updates and the other deletes, so both failures can be tried on the same
    // project row.
    ASSERT_TRUE(company->execAll({
        QStringLiteral("create trigger no_update before update on PROJECT begin select raise(abort, 'muutmine keelatud'); end"),
        QStringLiteral(
            "create trigger no_delete before delete on PROJECT begin select raise(abort, 'kustutamine keelatud'); end"),
    }));
    ProjectDlg dlg;
    setCells(dlg, {{col::NAME, QStringLiteral("Uus nimi")}});
    boxes->answer(ScriptedDialogs::Yes);
    dlg.AcceptEdit();
    ASSERT_EQ(boxes->count(), 2);
    EXPECT_TRUE(boxes->lastText().contains(QStringLiteral("muutmine keelatud")));
    EXPECT_TRUE(dlg.gridCtrl.IsEdit());
    // The typed name survives the failed write, so the user can try again without retyping it.
    EXPECT_EQ(dlg.gridCtrl.Get(0, QStringLiteral("NAME")), QStringLiteral("Uus nimi"));
    // Leaving it asks again: the change is still pending.
    boxes->clear();
    boxes->answer(ScriptedDialogs::Yes);
    dlg.AcceptEdit();
    // The second Yes fails as well and adds its error after the question, so only the first text
    // is compared.
    EXPECT_EQ(boxes->texts().first(), kSave);
    boxes->answer(ScriptedDialogs::No);
    // No gives up the change, so the delete below starts from a row with nothing pending.
    dlg.AcceptEdit();

    boxes->clear();
    boxes->answer(ScriptedDialogs::Yes);
    dlg.DeleteRow();
    EXPECT_TRUE(boxes->lastText().contains(QStringLiteral("kustutamine keelatud")));
    EXPECT_EQ(dlg.gridCtrl.GetCount(), 1);
    // The original name is still stored, which shows that neither the update nor the delete had
    // any effect.
    EXPECT_EQ(scalar(QStringLiteral("select NAME from PROJECT")).toString(), QStringLiteral("Näidisprojekt"));
}

TEST_F(ProtocolTest, ClosingRefillsTheLookupOnlyAfterAWriteAndStoresTheLayout)
{
    {
        // Opened and closed without touching a row: the layout is stored on closing even though no
        // data was written.
        DepartmentDlg dlg;
        dlg.ClosePanel();
    }
    EXPECT_FALSE(Params().slot(37).isEmpty());
    // A marker that exists only in the lookup and not in the table. It survives as long as the
    // lookup is left alone and disappears when it is refilled from the database.
    departmentLookup().Add({QStringLiteral("VOORAS")});
    {
        DepartmentDlg dlg; // browsing only: the list is left alone
        dlg.ClosePanel();
    }
    EXPECT_TRUE(lookupHas(departmentLookup(), QStringLiteral("VOORAS")));
    {
        DepartmentDlg dlg;
        addRow(dlg, {{col::DEPARTMENTID, QStringLiteral("AAA")}});
        boxes->answer(ScriptedDialogs::Yes);
        // Closing raises the save question for the open row; after Yes the row is written first
        // and the lookup refilled after that, so AAA is included.
        dlg.ClosePanel();
    }
    EXPECT_FALSE(lookupHas(departmentLookup(), QStringLiteral("VOORAS")));
    // The two stored departments plus AAA. This is an ASSERT because the next line reads row 0.
    ASSERT_EQ(departmentLookup().GetCount(), 3);
    EXPECT_EQ(departmentLookup().Get(0, 0), QStringLiteral("AAA")); // in code order
}

TEST_F(ProtocolTest, AccountsLookupOffersNewDetailAccounts)
{
    {
        AccountDlg dlg;
        addRow(dlg,
               {{col::ACCOUNT, QStringLiteral("1020")},
                {col::NAME, QStringLiteral("Teine pank")},
                {col::DC, QStringLiteral("D")},
                {col::ROWTYPE, QStringLiteral("A")},
                {col::BALANCEROW, QStringLiteral("111")}});
        boxes->answer(ScriptedDialogs::Yes);
        dlg.ClosePanel();
        // Only the save question came up, so the account passed the editor's checks with these
        // values.
        EXPECT_EQ(boxes->texts(), QStringList{kSave});
    }
    EXPECT_TRUE(lookupHas(accountLookup(), QStringLiteral("1020")));
    // Closing the accounts list fills slot 31, as closing the department list fills slot 37.
    EXPECT_EQ(Params().slot(31).isEmpty(), false);
}

TEST_F(ProtocolTest, FindWrapsAndLooksInTheCursorColumnOnly)
{
    DepartmentDlg dlg; // MYYK Müügiosakond, YLD Üldosakond
    // The column is set along with the row because Find searches the cursor's column. The typed
    // "üld" finds "Üldosakond" in row 1, so case is ignored.
    dlg.gridCtrl.SetCursor(0, dlg.gridCtrl.FindCol(QStringLiteral("NAME")));
    answerFind(QStringLiteral("üld"));
    dlg.Find();
    EXPECT_EQ(dlg.gridCtrl.GetCursor(), 1);
    EXPECT_EQ(dlg.FindText(), QStringLiteral("üld"));
    EXPECT_EQ(boxes->count(), 0);

    // Only the cursor row holds it: found last, the cursor stays.
    answerFind(QStringLiteral("üld"));
    // The search starts after row 1, wraps to row 0, where "Müügiosakond" does not match, and ends
    // on row 1 itself, which counts as found and brings no message.
    dlg.Find();
    EXPECT_EQ(dlg.gridCtrl.GetCursor(), 1);
    EXPECT_EQ(boxes->count(), 0);

    answerFind(QStringLiteral("pole"));
    dlg.Find();
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("Ei leidnud otsitavat")});

    // A name is not found while the cursor is in the code column.
    boxes->clear();
    dlg.gridCtrl.SetCursor(0, dlg.gridCtrl.FindCol(QStringLiteral("DEPARTMENTID")));
    // Both names contain this text but neither code, MYYK or YLD, does, so a hit would mean the
    // search had left its column.
    answerFind(QStringLiteral("osakond"));
    dlg.Find();
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("Ei leidnud otsitavat")});
}

TEST_F(ProtocolTest, FindOnAnEmptyListAnswersAtOnce)
{
    // Emptied before the dialog is created, so that it loads no rows.
    ASSERT_TRUE(company->exec(QStringLiteral("delete from PROJECT")));
    ProjectDlg dlg;
    ASSERT_EQ(dlg.gridCtrl.GetCount(), 0);
    // The find window is expected to open even without rows; the message comes after it is
    // confirmed.
    answerFind(QStringLiteral("x"));
    dlg.Find();
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("Ei leidnud otsitavat")});
    // With an empty text too.
    boxes->clear();
    answerFind(QString());
    dlg.Find();
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("Ei leidnud otsitavat")});
}

TEST_F(ProtocolTest, CodeEditorsConvertAndLimit)
{
    DepartmentDlg dep;
    ProjectDlg proj;
    const auto editor = [](ListEditor &dlg, const char *column) {
        return dynamic_cast<EditField *>(dlg.gridCtrl.Column(QString::fromLatin1(column)).Editor());
    };
    EditField *depCode = editor(dep, "DEPARTMENTID");
    EditField *projCode = editor(proj, "PROJECTID");
    ASSERT_TRUE(depCode && projCode);
    // The two code columns convert differently: "äb" becomes "ÄB" for departments, which keep the
    // umlaut, and "AB" for projects, which do not.
    EXPECT_EQ(depCode->GetConvert().FilterText(QStringLiteral("äb")), QStringLiteral("ÄB"));
    EXPECT_EQ(projCode->GetConvert().FilterText(QStringLiteral("äb")), QStringLiteral("AB"));
    // Scan strips the surrounding blanks, so " X1 " and "X1" give the same code.
    EXPECT_EQ(depCode->GetConvert().Scan(QStringLiteral(" X1 ")), QStringLiteral("X1"));
    depCode->setText(QString(15, u'A'));
    depCode->setFocus();
    // Puts the caret at the end with nothing selected. If the text were selected, the typed B
    // would replace it and the length would say nothing about the limit of 15.
    depCode->end(false);
    QTest::keyClicks(depCode, QStringLiteral("B"));
    EXPECT_EQ(depCode->text().size(), 15);
}

namespace {

// Gives null when the column's editor is not an EditField, so callers check the result or rely on
// a column known to have one.
EditField *cellEditor(ListEditor &dlg, const SqlId &column)
{
    return dynamic_cast<EditField *>(dlg.gridCtrl.Column(column.toString()).Editor());
}

// Types text into the open editor of column, as the user does.
void typeCell(ListEditor &dlg, const SqlId &column, const QString &text)
{
    EditField *e = cellEditor(dlg, column);
    // The assertions return from this helper only; the calling test continues after a failure
    // here.
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(e->isVisible()) << column.toString().toStdString() << " is not open";
    e->setFocus();
    // Selecting the old content makes the typed text replace it instead of being added to it.
    e->selectAll();
    QTest::keyClicks(e, text);
}

// Shift+Tab in the open editor of column: the previous cell.
void backTab(ListEditor &dlg, const SqlId &column)
{
    // Qt reports Shift+Tab as the separate key Backtab, so that is what is sent. sendEvent
    // delivers at once and does not take ownership, so the event can live on the stack and the
    // cell has moved when the call returns.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Backtab, Qt::ShiftModifier);
    QApplication::sendEvent(cellEditor(dlg, column), &press);
}

} // namespace

TEST_F(ProtocolTest, FindThatFindsNothingKeepsWhatWasTypedInTheOpenRow)
{
    DepartmentDlg dlg;
    // typeCell() insists on a visible editor, so the dialog has to be on screen.
    dlg.show();
    dlg.gridCtrl.SetCursor(0, dlg.gridCtrl.FindCol(QStringLiteral("NAME")));
    dlg.gridCtrl.StartEdit();
    typeCell(dlg, col::NAME, QStringLiteral("Muudetud"));
    answerFind(QStringLiteral("pole"));
    dlg.Find();
    // Only the search message and no save question: a search that does not leave the row must not
    // try to close it.
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("Ei leidnud otsitavat")});
    EXPECT_TRUE(dlg.gridCtrl.IsEdit());
    EXPECT_EQ(dlg.gridCtrl.Get(0, QStringLiteral("NAME")), QStringLiteral("Muudetud"));

    // Saved afterwards as usual.
    boxes->clear();
    boxes->answer(ScriptedDialogs::Yes);
    dlg.AcceptEdit();
    EXPECT_EQ(boxes->texts(), QStringList{kSave});
    EXPECT_EQ(count(QStringLiteral("DEPARTMENT"), QStringLiteral("NAME = 'Muudetud'")), 1);
}

TEST_F(ProtocolTest, FindRefusedByTheOpenRowKeepsItOpenWithItsValues)
{
    DepartmentDlg dlg; // MYYK, YLD
    dlg.show();
    dlg.AddRow();
    const int row = dlg.gridCtrl.GetCursor();
    typeCell(dlg, col::NAME, QStringLiteral("Teine"));
    typeCell(dlg, col::DEPARTMENTID, QStringLiteral("YLD")); // the search looks in the code column
    answerFind(QStringLiteral("MYYK"));
    // MYYK exists, so the search would have to leave the open row. That runs the row's check
    // first, the code YLD is a duplicate, and the cursor must stay.
    dlg.Find();
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("Selline kood on juba olemas: YLD")});
    EXPECT_EQ(dlg.gridCtrl.GetCursor(), row);
    EXPECT_TRUE(dlg.gridCtrl.IsEdit());
    EXPECT_TRUE(dlg.gridCtrl.IsNewRow(row));
    EXPECT_EQ(dlg.gridCtrl.Get(row, QStringLiteral("DEPARTMENTID")), QStringLiteral("YLD"));
    // The name was typed before the code and must survive the refused move as well, not just the
    // cell that was open.
    EXPECT_EQ(dlg.gridCtrl.Get(row, QStringLiteral("NAME")), QStringLiteral("Teine"));

    // Mended, it is saved with what was typed.
    typeCell(dlg, col::DEPARTMENTID, QStringLiteral("LADU"));
    boxes->clear();
    boxes->answer(ScriptedDialogs::Yes);
    dlg.AcceptEdit();
    // With the code mended the duplicate message is gone and only the usual question remains.
    EXPECT_EQ(boxes->texts(), QStringList{kSave});
    EXPECT_EQ(count(QStringLiteral("DEPARTMENT"), QStringLiteral("DEPARTMENTID = 'LADU' and NAME = 'Teine'")), 1);
}

// After a search the grid edits one cell at a time: a cell changed and left
// for another cell of the same row is still the row's change when the row
// is left.
TEST_F(ProtocolTest, CellChangedBeforeMovingToAnotherCellOfTheRowIsAskedAboutAndSaved)
{
    DepartmentDlg dlg; // MYYK Müügiosakond, YLD Üldosakond
    dlg.show();
    const int nameCol = dlg.gridCtrl.FindCol(QStringLiteral("NAME"));
    dlg.gridCtrl.SetCursor(0, nameCol);
    answerFind(QStringLiteral("üld"));
    dlg.Find();
    ASSERT_EQ(dlg.gridCtrl.GetCursor(), 1);
    // The rest of the test depends on this state: after the search a single cell is open, not the
    // whole row.
    ASSERT_TRUE(dlg.gridCtrl.IsEditCell());
    ASSERT_TRUE(dlg.gridCtrl.IsEdit());

    typeCell(dlg, col::NAME, QStringLiteral("Muudetud"));
    backTab(dlg, col::NAME); // to the code cell
    ASSERT_TRUE(cellEditor(dlg, col::DEPARTMENTID)->isVisible());
    boxes->answer(ScriptedDialogs::Yes);
    // The cell open at this moment is the code, which was not changed, so the question can only
    // come from the name cell left earlier.
    dlg.gridCtrl.SetCursor(0);
    EXPECT_EQ(boxes->texts(), QStringList{kSave});
    EXPECT_EQ(scalar(QStringLiteral("select NAME from DEPARTMENT where DEPARTMENTID = 'YLD'")).toString(),
              QStringLiteral("Muudetud"));
    EXPECT_TRUE(dlg.IsChanged());

    // No brings back what is stored, also for a cell left before.
    boxes->clear();
    // Row 0 is current after the move above; only its name cell is opened, to repeat the case with
    // No.
    dlg.gridCtrl.StartEdit(nameCol);
    typeCell(dlg, col::NAME, QStringLiteral("Ei jaa"));
    backTab(dlg, col::NAME);
    boxes->answer(ScriptedDialogs::No);
    // Leaving the row with No has to restore the name although its editor was already closed.
    dlg.gridCtrl.SetCursor(1);
    EXPECT_EQ(boxes->texts(), QStringList{kSave});
    EXPECT_EQ(dlg.gridCtrl.Get(0, QStringLiteral("NAME")), QStringLiteral("Müügiosakond"));
    EXPECT_EQ(count(QStringLiteral("DEPARTMENT"), QStringLiteral("NAME = 'Ei jaa'")), 0);
}

// Opening each stored row of every list and leaving it untouched, with the
// cursor or with Salvesta, asks nothing and writes nothing (no rounded
// figure, no emptied code).
TEST_F(ProtocolTest, BrowsingEveryRowOfEveryListAsksNothing)
{
    // BalanceDlg appears three times because its argument selects a different set of rows.
    const std::vector<std::pair<const char *, std::function<std::unique_ptr<ListEditor>()>>> lists{
        {"kontod", [] { return std::make_unique<AccountDlg>(); }},
        {"bilanss", [] { return std::make_unique<BalanceDlg>(QStringLiteral("B")); }},
        {"kasum", [] { return std::make_unique<BalanceDlg>(QStringLiteral("P")); }},
        {"rahavoog", [] { return std::make_unique<BalanceDlg>(QStringLiteral("C")); }},
        {"artiklid", [] { return std::make_unique<ItemDlg>(); }},
        {"kliendid", [] { return std::make_unique<ClientDlg>(); }},
        {"osakonnad", [] { return std::make_unique<DepartmentDlg>(); }},
        {"projektid", [] { return std::make_unique<ProjectDlg>(); }},
        {"maksud", [] { return std::make_unique<TaxDlg>(); }},
        {"pangad", [] { return std::make_unique<BankDlg>(); }},
    };
    // Figures finer than the columns show, and codes no look-up list offers.
    ASSERT_TRUE(company->execAll({
        QStringLiteral("insert into ITEMS (ITEMID, NAME, ITEMTYPE, TAXID, PRICE, AMOUNT, SUM, ACCOUNT, SACCOUNT, CACCOUNT) "
                       "values ('PEEN', 'Peen', 'G', 'ZZ', 1.23456, 2.345678, 12.3456789, '9', '9', '9')"),
        QStringLiteral("insert into TAX (TAXID, NAME, RATE, ACCOUNTIN, ACCOUNTOUT) values ('T7', 'Seitse', 7.125, '2', '99')"),
    }));
    // Taken after the inserts, so the comparison at the end sees only what the dialogs changed.
    const QString before = company->dump();
    for (const auto &[name, make] : lists) {
        std::unique_ptr<ListEditor> dlg = make();
        ASSERT_GT(dlg->gridCtrl.GetCount(), 0) << name;
        dlg->Activate();
        // The list opens on row 0, so the loop starts at 1. Moving to row r leaves row r - 1,
        // which is where a false change would ask; the last row is left by AcceptEdit after the
        // loop.
        for (int r = 1; r < dlg->gridCtrl.GetCount(); ++r) {
            ASSERT_TRUE(dlg->gridCtrl.SetCursor(r)) << name << " row " << r;
            dlg->gridCtrl.StartEdit();
        }
        dlg->AcceptEdit();
        EXPECT_EQ(boxes->texts(), QStringList()) << name;
        EXPECT_FALSE(dlg->IsChanged()) << name;
        boxes->clear();
    }
    // Comparing the whole database also catches a write that happened without any question.
    EXPECT_EQ(company->dump(), before);
}

TEST_F(ProtocolTest, CtrlTabMovesBetweenTheOpenRowAndTheButtons)
{
    DepartmentDlg dlg;
    dlg.show();
    // Widgets report keyboard focus only in the active window, so without this the hasFocus checks
    // would fail.
    QApplication::setActiveWindow(&dlg);
    dlg.Activate();
    EditField *code = cellEditor(dlg, col::DEPARTMENTID);
    ASSERT_TRUE(code->hasFocus());
    QTest::keyClick(code, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_TRUE(dlg.addBtn.hasFocus());
    QTest::keyClick(&dlg.addBtn, Qt::Key_Tab, Qt::ControlModifier);
    const QWidget *f = QApplication::focusWidget();
    // While a row is open the focus may sit in a cell editor inside the grid, so both the grid and
    // its descendants are accepted.
    EXPECT_TRUE(f == &dlg.gridCtrl || dlg.gridCtrl.isAncestorOf(f));
    EXPECT_TRUE(dlg.gridCtrl.IsEdit()); // the row stays open throughout
    EXPECT_EQ(boxes->count(), 0);
}
