/*
 * Fills drop-down tables with small hand-made lists, drives a combo field over them with simulated
 * keys and direct calls, and checks both the text the field shows and the key it gives back. A
 * table is filled first, handed over with SetList, and then SetData or typing puts text in the
 * field, which GetData turns back into a key, a plain null or a null carrying an error text. The
 * table holds the rows and the cursor, so refilling it changes what an already bound field finds.
 * Some tests look up rows in the table or the converter directly, with no field on screen. The
 * later ones work on lists obtained from the look-up functions, whose columns have to be set up
 * before rows go in.
 */
#include "ui/combo.h"
#include "ui/lookups.h"
#include "ui/popuptable.h"

#include "uitest.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QScrollBar>
#include <QTableView>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Gives a table the layout most tests here rely on: the key in column 0 and the shown name in
// column 1. The Reset at the start lets a test call this again on the same table, with a field
// already bound to it.
void fill(xPopUpTable &t, const QList<QVariantList> &rows)
{
    t.Reset();
    t.AddIndex();
    t.AddColumn(QStringLiteral("Nimi"));
    t.displayColumn = 1;
    t.dropWidth = 300;
    t.SetRows(rows);
}

// The blank first row shifts the others, so "A1" is row 1 and "B7" is row 2 wherever a test names
// a row. A failed ASSERT in SetUp keeps the test body from running, so no key is sent to a window
// that never became active.
class ComboTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fill(table,
             {{QString(), QString()},
              {QStringLiteral("A1"), QStringLiteral("Alfa AS")},
              {QStringLiteral("B7"), QStringLiteral("Beeta OÜ")}});
        combo.SetList(table);
        combo.WhenSelect = [this] { ++selects; };
        combo.resize(200, 24);
        ASSERT_TRUE(showActive(combo));
        combo.setFocus();
    }
    // Declared before the combo because members are destroyed in reverse order: the field goes
    // first, while the list it was bound to still exists.
    xPopUpTable table;
    xCombo combo;
    // Counts the WhenSelect calls, so a test can tell a row being found from text merely changing.
    int selects = 0;
};

} // namespace

TEST(PopUpTableTest, FindPrefixRules)
{
    xPopUpTable t;
    fill(t,
         {{1, QStringLiteral("Alfa AS Tartu")},
          {2, QStringLiteral("Alfa AS")},
          {3, QStringLiteral("Õun OÜ")},
          {4, QStringLiteral("Alf")}});
    // A null or an empty key finds nothing, although every cell could be said to begin with an
    // empty text.
    EXPECT_EQ(t.FindPrefix(QVariant(), 1), -1);
    EXPECT_EQ(t.FindPrefix(QString(), 1), -1);
    // Rows 0 and 1 both begin with "alfa as". The earlier one wins, even though row 1 is the exact
    // text; preferring the whole text is left to Scan.
    EXPECT_EQ(t.FindPrefix(QStringLiteral("alfa as"), 1), 0);
    EXPECT_EQ(t.FindPrefix(QStringLiteral("õ"), 1), 2);
    // "alfa x" agrees with the first two rows for five characters, blank included, and a partial
    // agreement is no match.
    EXPECT_EQ(t.FindPrefix(QStringLiteral("alfa x"), 1), -1);
    // A cell shorter than the key never matches.
    fill(t, {{4, QStringLiteral("Alf")}});
    EXPECT_EQ(t.FindPrefix(QStringLiteral("Alfa"), 1), -1);
    // Letters fold one for one: ß stays one letter, as in the program's
    // character set.
    fill(t, {{5, QStringLiteral("Straße OÜ")}, {6, QStringLiteral("Strass AS")}});
    EXPECT_EQ(t.FindPrefix(QStringLiteral("straß"), 1), 0);
    EXPECT_EQ(t.FindPrefix(QStringLiteral("STRASS"), 1), 1);
    // FindDisplay compares the whole cell, so "Strass AS" does not answer here either, and "ss"
    // does not stand for "ß" in small or capital letters.
    EXPECT_EQ(t.FindDisplay(QStringLiteral("strasse oü")), -1);
    EXPECT_EQ(t.FindDisplay(QStringLiteral("STRASSE OÜ")), -1);
    EXPECT_EQ(t.FindDisplay(QStringLiteral("straße oü")), 0);
    // Letter case picks no row: the first that begins with the letters does.
    fill(t, {{7, QStringLiteral("AB")}, {8, QStringLiteral("abc")}});
    EXPECT_EQ(t.FindPrefix(QStringLiteral("a"), 1), 0);
    EXPECT_EQ(t.FindPrefix(QStringLiteral("Ab"), 1), 0);
}

TEST(PopUpTableTest, KeyLookUpIsExactAndFollowsRefills)
{
    xPopUpTable t;
    fill(t,
         {{QStringLiteral("10"), QStringLiteral("Alfa AS")},
          {QStringLiteral("1"), QStringLiteral("Tamm OÜ")},
          {QStringLiteral("1"), QStringLiteral("Teine")}});
    // Row 0 holds "10", which begins with "1", so a prefix search would return 0. The exact search
    // passes it by and stops at row 1, the first of the two equal keys.
    EXPECT_EQ(t.FindKey(QStringLiteral("1")), 1); // first of a duplicated key
    EXPECT_EQ(t.FindKey(QStringLiteral("10")), 0);
    EXPECT_EQ(t.FindKey(QStringLiteral("2")), -1);
    EXPECT_EQ(t.FindDisplay(QStringLiteral("tamm oü")), 1);
    // Clear drops the rows but the columns are not set up again before Add. The old key must then
    // be gone and the new one found at row 0, so nothing remembered from the earlier rows may
    // answer.
    t.Clear();
    t.Add({QStringLiteral("2"), QStringLiteral("Uus")});
    EXPECT_EQ(t.FindKey(QStringLiteral("1")), -1);
    EXPECT_EQ(t.FindKey(QStringLiteral("2")), 0);
}

TEST(ComboConvertTest, StoredKeyIsMatchedExactlyNotByPrefix)
{
    // Clients in name order: "10" Alfa AS before "1" Tamm OÜ.
    xPopUpTable t;
    fill(t,
         {{QString(), QString()},
          {QStringLiteral("10"), QStringLiteral("Alfa AS")},
          {QStringLiteral("1"), QStringLiteral("Tamm OÜ")}});
    xComboConvert c;
    c.SetList(&t);
    // Format goes from key to shown text and Scan goes back. "10" stands before "1" in the list,
    // so matching the key by its beginning would show "Alfa AS" for client "1".
    EXPECT_EQ(c.Format(QStringLiteral("1")), QVariant(QStringLiteral("Tamm OÜ")));
    EXPECT_EQ(c.Format(QStringLiteral("10")), QVariant(QStringLiteral("Alfa AS")));
    // A key with no row is shown as itself instead of becoming an error, so the user still sees
    // what is stored.
    EXPECT_EQ(c.Format(QStringLiteral("99")), QVariant(QStringLiteral("99")));
    EXPECT_EQ(c.Scan(QStringLiteral("Tamm OÜ")), QVariant(QStringLiteral("1")));

    xCombo combo;
    combo.SetList(t);
    combo.SetData(QStringLiteral("1"));
    EXPECT_EQ(combo.text(), QStringLiteral("Tamm OÜ"));
    EXPECT_EQ(combo.GetData(), QVariant(QStringLiteral("1")));
    // The table's cursor follows the field's key: the blank row is 0, "10" is 1 and "1" is 2.
    EXPECT_EQ(t.GetCursor(), 2);
}

TEST(ComboConvertTest, ScanPrefersWholeDisplayTextBeforePrefix)
{
    xPopUpTable t;
    fill(t, {{1, QStringLiteral("Alfa AS Tartu")}, {2, QStringLiteral("Alfa AS")}});
    xComboConvert c;
    c.SetList(&t);
    // "alfa as" begins row 0 but equals the whole of row 1, so key 2 is returned. "Alfa" equals no
    // row, and the search falls back to the first row that begins with it, key 1.
    EXPECT_EQ(c.Scan(QStringLiteral("alfa as")), QVariant(2));
    EXPECT_EQ(c.Scan(QStringLiteral("Alfa")), QVariant(1));
    // Empty input is a valid empty value: null, but not an error. An unmatched text gives an error
    // value that carries its own message.
    EXPECT_TRUE(IsNull(c.Scan(QString())));
    EXPECT_FALSE(IsError(c.Scan(QString())));
    const QVariant e = c.Scan(QStringLiteral("x"));
    EXPECT_TRUE(IsError(e));
    EXPECT_EQ(ErrorText(e), QStringLiteral("Sisestatud vigane väärtus!"));
    // Blanks count as characters.
    EXPECT_TRUE(IsError(c.Scan(QStringLiteral(" Alfa"))));
}

TEST(ComboConvertTest, UnchangedFieldKeepsAKeyGoneFromTheListOrSharingAName)
{
    xPopUpTable t;
    fill(t, {{QStringLiteral("1"), QStringLiteral("Tamm OÜ")}, {QStringLiteral("5"), QStringLiteral("Tamm OÜ")}});
    xCombo combo;
    combo.SetList(t);
    // Two rows share the name, so reading the key back from the text alone would give "1", the
    // first of them. An untouched field must return the key it was given.
    combo.SetData(QStringLiteral("5"));
    EXPECT_EQ(combo.text(), QStringLiteral("Tamm OÜ"));
    EXPECT_EQ(combo.GetData(), QVariant(QStringLiteral("5")));
    // "99" has no row and would be an error if it had been typed. Set as data, it is shown as it
    // stands and returned unchanged.
    combo.SetData(QStringLiteral("99"));
    EXPECT_EQ(combo.text(), QStringLiteral("99"));
    EXPECT_EQ(combo.GetData(), QVariant(QStringLiteral("99")));
}

TEST_F(ComboTest, RetypedCodeIsReadFromItsTextWhateverTheModifiedFlagSays)
{
    combo.SetData(QStringLiteral("A1"));
    ASSERT_EQ(combo.text(), QStringLiteral("Alfa AS"));
    combo.selectAll();
    // The typed letters replace the selected "Alfa AS", and the completion to "Beeta OÜ" moves the
    // field to another row without SetData being called.
    QTest::keyClicks(&combo, QStringLiteral("Be"));
    ASSERT_EQ(combo.text(), QStringLiteral("Beeta OÜ"));
    // An owner that reacted to the change clears the flag (the editors'
    // header reactions do): the text still decides.
    combo.ClearModify();
    EXPECT_EQ(combo.GetData(), QVariant(QStringLiteral("B7")));
    // Typed back to the remembered key's text, the field reads that key again.
    combo.selectAll();
    QTest::keyClicks(&combo, QStringLiteral("Alfa AS"));
    combo.ClearModify();
    EXPECT_EQ(combo.GetData(), QVariant(QStringLiteral("A1")));
    // A text that matches nothing is an error, not the old key.
    combo.selectAll();
    QTest::keyClicks(&combo, QStringLiteral("x"));
    combo.ClearModify();
    EXPECT_TRUE(IsError(combo.GetData()));
}

TEST(ComboConvertTest, UntouchedKeyGoneFromTheListSurvivesARefill)
{
    xPopUpTable t;
    fill(t, {{QStringLiteral("K1"), QStringLiteral("Kask AS")}});
    xCombo combo;
    combo.SetList(t);
    combo.SetData(QStringLiteral("K1"));
    // The rows are replaced behind the field's back, with no new SetList or SetData. The text
    // "Kask AS" now matches no row, yet the key is kept because the user has not touched the
    // field.
    fill(t, {{QStringLiteral("K2"), QStringLiteral("Kuusk AS")}});
    EXPECT_EQ(combo.GetData(), QVariant(QStringLiteral("K1")));
}

TEST_F(ComboTest, TypingCompletesWithRemainderSelected)
{
    QTest::keyClicks(&combo, QStringLiteral("b"));
    // The completed text takes the letter case of the row, so the typed "b" becomes "B".
    EXPECT_EQ(combo.text(), QStringLiteral("Beeta OÜ"));
    EXPECT_EQ(combo.selectedText(), QStringLiteral("eeta OÜ"));
    // The cursor stays after the typed part, with the remainder selected behind it. That is what
    // lets the next key overwrite the remainder.
    EXPECT_EQ(combo.cursorPosition(), 1);
    EXPECT_EQ(combo.GetData(), QVariant(QStringLiteral("B7")));
    EXPECT_EQ(selects, 1);
    // The next keystroke replaces the remainder and completes again.
    QTest::keyClicks(&combo, QStringLiteral("e"));
    EXPECT_EQ(combo.text(), QStringLiteral("Beeta OÜ"));
    EXPECT_EQ(combo.selectedText(), QStringLiteral("eta OÜ"));
    // WhenSelect is called for each completing keystroke, even when the same row is found again,
    // so an owner must tolerate repeated calls.
    EXPECT_EQ(selects, 2);
}

TEST_F(ComboTest, UnknownTextStaysAsTypedAndIsAnError)
{
    QTest::keyClicks(&combo, QStringLiteral("x"));
    EXPECT_EQ(combo.text(), QStringLiteral("x"));
    EXPECT_EQ(selects, 0);
    const QVariant v = combo.GetData();
    // An error value is also null, so IsNull alone cannot tell bad input from an empty field.
    // Callers need IsError or ErrorText for that.
    EXPECT_TRUE(IsNull(v));
    EXPECT_EQ(ErrorText(v), QStringLiteral("Sisestatud vigane väärtus!"));
}

TEST_F(ComboTest, SpaceAcceptsOneMoreCharacterBackspaceDropsTheTyped)
{
    QTest::keyClicks(&combo, QStringLiteral("b"));
    // With a completion showing, Space takes over the next character of the remainder instead of
    // being typed: the accepted part grows from "B" to "Be", so the selection starts at 2.
    QTest::keyClick(&combo, Qt::Key_Space);
    EXPECT_EQ(combo.text(), QStringLiteral("Beeta OÜ"));
    EXPECT_EQ(combo.selectionStart(), 2);
    EXPECT_EQ(combo.selectedText(), QStringLiteral("eta OÜ"));

    // Backspace removes the last accepted character and completes again. Deleting just the
    // selected remainder would leave "Be" standing.
    QTest::keyClick(&combo, Qt::Key_Backspace); // back to "B" completed
    EXPECT_EQ(combo.selectedText(), QStringLiteral("eeta OÜ"));
    QTest::keyClick(&combo, Qt::Key_Backspace); // nothing typed is left
    EXPECT_EQ(combo.text(), QString());
    EXPECT_TRUE(IsNull(combo.GetData()));
    EXPECT_FALSE(IsError(combo.GetData()));
}

TEST_F(ComboTest, SpaceWithoutCompletionIsTyped)
{
    // No row begins with "x", so there is no remainder to accept and Space goes in as an ordinary
    // character.
    QTest::keyClicks(&combo, QStringLiteral("x"));
    QTest::keyClick(&combo, Qt::Key_Space);
    EXPECT_EQ(combo.text(), QStringLiteral("x "));
}

TEST_F(ComboTest, DropAndPick)
{
    combo.SetData(QStringLiteral("A1"));
    QTest::keyClick(&combo, Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(table.IsOpen());
    // The list opens on the row of the field's present key, here row 1 for "A1".
    EXPECT_EQ(table.GetCursor(), 1);
    // Rows only, whatever captions the columns have.
    EXPECT_TRUE(table.DropView()->horizontalHeader()->isHidden());
    EXPECT_EQ(table.DropView()->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    table.Pick(2);
    EXPECT_FALSE(table.IsOpen());
    EXPECT_EQ(combo.text(), QStringLiteral("Beeta OÜ"));
    EXPECT_EQ(combo.GetData(), QVariant(QStringLiteral("B7")));
    // One call in all: Pick reports the choice, while the earlier SetData does not count as a
    // selection.
    EXPECT_EQ(selects, 1);
    EXPECT_TRUE(combo.IsModified());

    // The clients' empty first row empties the field.
    combo.DropButton()->click();
    ASSERT_TRUE(table.IsOpen());
    // The list reopens on row 2, where the pick left it, so two steps up reach the blank row 0 and
    // Return takes it.
    QTest::keyClick(table.DropView(), Qt::Key_Up);
    QTest::keyClick(table.DropView(), Qt::Key_Up);
    QTest::keyClick(table.DropView(), Qt::Key_Return);
    EXPECT_EQ(combo.text(), QString());
    EXPECT_TRUE(IsNull(combo.GetData()));
    EXPECT_FALSE(IsError(combo.GetData()));
}

TEST_F(ComboTest, NotEditableNeverDrops)
{
    // Both ways of opening the list, the button and Alt+Down, have to respect the setting, and
    // turning it back on must restore the drop.
    combo.SetEditable(false);
    combo.DropButton()->click();
    EXPECT_FALSE(table.IsOpen());
    QTest::keyClick(&combo, Qt::Key_Down, Qt::AltModifier);
    EXPECT_FALSE(table.IsOpen());
    combo.SetEditable(true);
    combo.DropButton()->click();
    EXPECT_TRUE(table.IsOpen());
    // Nothing is picked here, so the list has to be closed by hand.
    table.CloseDrop();
}

TEST_F(ComboTest, RefilledTableIsSeenAtOnce)
{
    // The rows change in the table alone. The field is not given the list again and must search
    // the new rows at the next key.
    table.SetRows({{QStringLiteral("C3"), QStringLiteral("Ceeder OÜ")}});
    QTest::keyClicks(&combo, QStringLiteral("c"));
    EXPECT_EQ(combo.text(), QStringLiteral("Ceeder OÜ"));
    EXPECT_EQ(combo.GetData(), QVariant(QStringLiteral("C3")));
}

TEST_F(ComboTest, LostFocusKeepsTextAndClearsSelection)
{
    QTest::keyClicks(&combo, QStringLiteral("x"));
    QWidget other;
    other.setFocusPolicy(Qt::StrongFocus);
    // A second top-level window takes the focus away. Text that matches no row is kept as typed,
    // so the user can still correct it; matched text may change on leaving, as the typing test
    // further down shows.
    ASSERT_TRUE(showActive(other));
    other.setFocus();
    EXPECT_EQ(combo.text(), QStringLiteral("x"));
    EXPECT_FALSE(combo.hasSelectedText());
}

TEST(LookupsTest, SixSharedListsWithTheirColumns)
{
    SetLookupColumns();
    xPopUpTable *all[] = {&clientLookup(), &accountLookup(), &departmentLookup(), &projectLookup(), &itemLookup(), &taxLookup()};
    // Both arrays run parallel to the list of tables above. The counts agree with the cells per
    // row used in the typing test below: two for clients, four for accounts, six for taxes.
    const int indexes[] = {2, 4, 3, 3, 5, 6};
    const int widths[] = {300, 270, 220, 220, 220, 220};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(all[i]->GetIndexCount(), indexes[i]) << i;
        EXPECT_EQ(all[i]->displayColumn, 1);
        EXPECT_EQ(all[i]->dropWidth, widths[i]);
    }
    // Repeated calls return the same object, so rows set through one call are seen by every later
    // one.
    EXPECT_EQ(&clientLookup(), &clientLookup());
}

TEST(PopUpTableTest, ShortListDropsAsHighAsItsRowsWithEveryRowInView)
{
    QWidget owner;
    owner.resize(120, 24);
    ASSERT_TRUE(showActive(owner));
    // Adds columns without a Reset, so it expects a fresh table.
    auto make = [](xPopUpTable &t, int rows) {
        t.AddIndex();
        t.AddColumn(QStringLiteral("Kood"), 150);
        t.AddColumn(QStringLiteral("Nimi"), 150); // wider together than the drop
        t.displayColumn = 1;
        for (int i = 0; i < rows; ++i)
            t.Add({i, QStringLiteral("K%1").arg(i), QStringLiteral("Nimi %1").arg(i)});
    };
    xPopUpTable shortList;
    make(shortList, 3);
    xPopUpTable longList;
    make(longList, 40);
    // The long list is opened first just to measure its height, which is copied out before the
    // drop is closed.
    longList.PopUp(&owner, 200);
    ASSERT_NE(longList.DropView(), nullptr);
    const int longHeight = longList.DropView()->height();
    longList.CloseDrop();
    shortList.PopUp(&owner, 200);
    QTableView *view = shortList.DropView();
    ASSERT_NE(view, nullptr);
    // Lets pending layout and scroll bar updates finish; sizes read earlier could still be
    // provisional.
    QApplication::processEvents();
    EXPECT_LT(view->height(), longHeight);
    // The viewport leaves out the frame and the scroll bars, so its height is the room the rows
    // really have. The columns need 300 and the drop gives 200, and that overflow must not cost
    // the rows any height.
    EXPECT_EQ(view->viewport()->height(), 3 * view->verticalHeader()->defaultSectionSize());
    EXPECT_EQ(view->verticalScrollBar()->maximum(), 0); // no row hidden
    for (int r = 0; r < 3; ++r)
        EXPECT_TRUE(view->viewport()->rect().contains(view->visualRect(shortList.index(r, 0)))) << r;
    shortList.CloseDrop();
}

namespace {

// A list of one kind: clients show names and take codes too, the other
// lists show codes and take names too.
struct CodeListKind {
    const char *kind;
    // A function and not a table: each call gives the shared list itself, which the test refills
    // for its case.
    xPopUpTable &(*list)();
    QList<QVariantList> rows;
    const char *typed;  // typed key by key
    const char *shown;  // the field as it shows the text typed
    const char *key;    // the row found
    const char *leftAs; // the field once left
};

} // namespace

// Every kind of code field takes the code or the beginning of the name: the
// text typed finds its row by either, shows it as stored, and the field
// left shows the text its kind shows.
TEST(ComboTyping, EveryKindTakesTheCodeOrTheBeginningOfTheName)
{
    SetLookupColumns();
    // The display column is 1 in all these lists. For clients that cell is the name; the other
    // lists repeat the code there and keep the name in column 2, which is why a field that is left
    // shows a name for clients and a code elsewhere.
    const QList<QVariantList> clients = {{QVariant(), QVariant()},
                                         {QStringLiteral("OSTJA"), QStringLiteral("Ostja AS")},
                                         {QStringLiteral("TARN1"), QStringLiteral("Tarnija OÜ")}};
    const QList<QVariantList> accounts = {
        {QStringLiteral("1000"), QStringLiteral("1000"), QStringLiteral("Kassa"), QStringLiteral("D")},
        {QStringLiteral("1200"), QStringLiteral("1200"), QStringLiteral("Nõuded ostjate vastu"), QStringLiteral("D")}};
    const QList<QVariantList> departments = {{QStringLiteral("YLD"), QStringLiteral("YLD"), QStringLiteral("Üldosakond")},
                                             {QStringLiteral("MYYK"), QStringLiteral("MYYK"), QStringLiteral("Müügiosakond")}};
    const QList<QVariantList> projects = {{QStringLiteral("P001"), QStringLiteral("P001"), QStringLiteral("Näidisprojekt")}};
    const QList<QVariantList> items = {
        {QStringLiteral("KAUP"), QStringLiteral("KAUP"), QStringLiteral("Näidiskaup"), QStringLiteral("5000"),
         QStringLiteral("1430")},
        {QStringLiteral("TEENUS"), QStringLiteral("TEENUS"), QStringLiteral("Konsultatsioonitund"), QVariant(), QVariant()}};
    const QList<QVariantList> taxes = {{QStringLiteral("24"), QStringLiteral("24"), QStringLiteral("Käibemaks 24%"), 24,
                                        QStringLiteral("1300"), QStringLiteral("2300")},
                                       {QStringLiteral("MV"), QStringLiteral("MV"), QStringLiteral("Maksuvaba käive"), 0,
                                        QStringLiteral("1300"), QStringLiteral("2300")}};
    // "Tarn" begins both the code "TARN1" and the name "Tarnija OÜ", and for clients the name
    // wins. "TARN1" begins no name, so the code is found and shown while typing. "Kass" shows
    // "Kassa" at first, then "1000" once the field is left.
    const CodeListKind cases[] = {
        {"client by code", clientLookup, clients, "TARN1", "TARN1", "TARN1", "Tarnija OÜ"},
        {"client by code, small letters", clientLookup, clients, "tarn1", "TARN1", "TARN1", "Tarnija OÜ"},
        {"client by name", clientLookup, clients, "Tarn", "Tarnija OÜ", "TARN1", "Tarnija OÜ"},
        {"account by code", accountLookup, accounts, "12", "1200", "1200", "1200"},
        {"account by name", accountLookup, accounts, "Kass", "Kassa", "1000", "1000"},
        {"department by code", departmentLookup, departments, "MYYK", "MYYK", "MYYK", "MYYK"},
        {"department by name", departmentLookup, departments, "Müü", "Müügiosakond", "MYYK", "MYYK"},
        {"project by name", projectLookup, projects, "Näid", "Näidisprojekt", "P001", "P001"},
        {"item by code", itemLookup, items, "TEE", "TEENUS", "TEENUS", "TEENUS"},
        {"item by name", itemLookup, items, "Konsult", "Konsultatsioonitund", "TEENUS", "TEENUS"},
        {"tax code by code", taxLookup, taxes, "MV", "MV", "MV", "MV"},
        {"tax code by name", taxLookup, taxes, "Maksuvaba", "Maksuvaba käive", "MV", "MV"},
    };
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    // The layout hands both widgets to the window, which deletes them when it goes out of scope.
    auto *combo = new xCombo;
    auto *next = new QLineEdit;
    layout->addWidget(combo);
    layout->addWidget(next);
    ASSERT_TRUE(showActive(window));
    for (const CodeListKind &c : cases) {
        SCOPED_TRACE(c.kind);
        c.list().SetRows(c.rows);
        combo->SetList(c.list());
        // One field serves all the cases, so it is emptied after each change of list to keep the
        // previous case's text and key out of the next.
        combo->SetData(QVariant());
        combo->setFocus();
        // The literals are UTF-8 and some hold letters such as the "ü" in "Müü", so they are
        // decoded as such before being typed.
        typeText(combo, QString::fromUtf8(c.typed));
        EXPECT_EQ(combo->text(), QString::fromUtf8(c.shown));
        EXPECT_EQ(combo->GetData(), QVariant(QString::fromUtf8(c.key)));
        // Losing the focus swaps the matched text for the one in the display column. The key read
        // afterwards must be the same as before.
        next->setFocus();
        EXPECT_EQ(combo->text(), QString::fromUtf8(c.leftAs));
        EXPECT_EQ(combo->GetData(), QVariant(QString::fromUtf8(c.key)));
    }
}

// Editing keys act on the text as shown: a selection the user made is
// deleted whole, whatever completion went before it.
TEST(ComboTyping, EditingKeysActOnTheTextAsShown)
{
    SetLookupColumns();
    clientLookup().SetRows({{QVariant(), QVariant()},
                            {QStringLiteral("OSTJA"), QStringLiteral("Ostja AS")},
                            {QStringLiteral("TARN1"), QStringLiteral("Tarnija OÜ")}});
    // Two ways of selecting the text by keyboard, each run against every typed text below.
    const struct {
        const char *name;
        std::function<void(xCombo &)> select;
    } selections[] = {
        {"Ctrl+A", [](xCombo &c) { QTest::keyClick(&c, Qt::Key_A, Qt::ControlModifier); }},
        {"Shift+Home", [](xCombo &c) { QTest::keyClick(&c, Qt::Key_Home, Qt::ShiftModifier); }},
    };
    // The three texts cover a completed name, a whole code and a text without a row, which leave
    // the field in different states before the selection is made.
    for (const char *typed : {"Ta", "TARN1", "x"}) {
        for (const auto &s : selections) {
            SCOPED_TRACE(std::string(typed) + " " + s.name);
            xCombo combo;
            combo.SetList(clientLookup());
            ASSERT_TRUE(showActive(combo));
            combo.setFocus();
            QTest::keyClicks(&combo, QString::fromLatin1(typed));
            s.select(combo);
            // After "Ta" alone, Backspace would step back to "T" and complete again. The user's
            // own selection turns it into a plain delete that leaves nothing.
            QTest::keyClick(&combo, Qt::Key_Backspace);
            EXPECT_EQ(combo.text(), QString());
            // Typing afresh shows that no earlier typed part lingers: a leftover would be joined
            // to the new letters and miss the row.
            QTest::keyClicks(&combo, QStringLiteral("TARN1"));
            EXPECT_EQ(combo.text(), QStringLiteral("TARN1"));
            EXPECT_EQ(combo.GetData(), QVariant(QStringLiteral("TARN1")));
        }
    }
}
