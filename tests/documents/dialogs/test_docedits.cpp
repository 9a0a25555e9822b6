// What the editor makes of a retyped client, a cancelled row edit, amounts
// past the limit, a document date that does not read and a header field a
// rule finds empty.

#include "docfixture.h"

#include "documents/dialogs/docdlg.h"
#include "ui/lookups.h"
#include "ui/messages.h"
#include "ui/period.h"
#include "core/periodpresets_fortests.h"

#include <QApplication>
#include <QTest>

namespace {

// Drives the document editor through its widgets, often with real key presses, and checks the
// outcome in its fields and grids, in the message boxes it raises and in the stored header. The
// fixture holds the clock at 31 July 2015 for the length of a test. A test opens the editor on a
// saved sale, or on id -1 for a new document, and shows it before it relies on focus. The id is
// compared again after a save, since a refused save of a new document must leave it at -1.
class DocEdits : public DocCompanyTest {
protected:
    void SetUp() override
    {
        DocCompanyTest::SetUp();
        // A new document's entry date is expected to be this day, so without a fixed clock the
        // date checks would depend on when the tests run.
        PeriodPresets::setClock([] { return QDate(2015, 7, 31); });
    }
    void TearDown() override
    {
        // The clock outlives the fixture object; left in place, it would give 2015 dates to tests
        // that run later in the same process.
        PeriodPresets::setClock({});
        DocCompanyTest::TearDown();
    }
    // Reads the database rather than the editor, so it shows what a save really wrote. The column
    // name is put into the SQL text as it stands.
    QVariant stored(qint64 id, const QString &column)
    {
        return value(QStringLiteral("select %1 from DOCHEADER where ID = %2").arg(column).arg(id));
    }
    static void onScreen(DocDlg &dlg)
    {
        dlg.show();
        // Qt gives keyboard focus only within the active window; without this, setFocus() and the
        // later focusWidget() checks would have nothing to work on.
        QApplication::setActiveWindow(&dlg);
    }
    // Opens the editor's row 0 at the quantity's editor.
    static void editQuantity(DocDlg &dlg)
    {
        // The cursor picks the row and StartEdit the column, so the cursor has to be placed first.
        // A failed ASSERT leaves only this helper; the calling test goes on.
        dlg.rowGrid.SetCursor(0);
        ASSERT_TRUE(dlg.rowGrid.StartEdit(dlg.rowGrid.FindCol(QStringLiteral("AMOUNT"))));
        dlg.gridAmountEdit.setFocus();
        // With the old text selected, typing replaces it: 3 becomes 5, not 35.
        dlg.gridAmountEdit.selectAll();
    }
};

} // namespace

TEST_F(DocEdits, RetypedClientIsSavedAndAnUntouchedOneKeepsItsKey)
{
    const TradeDocument sale = savedSale(QStringLiteral("KAUP"), 1);
    const int supplier = clientLookup().FindPrefix(QStringLiteral("Tarn"), clientLookup().displayColumn);
    ASSERT_GE(supplier, 0);
    const QString supplierCode = clientLookup().Get(supplier, 0).toString();
    const QString supplierName = clientLookup().Get(supplier, clientLookup().displayColumn).toString();
    // If both clients had the same code, the stored value could not show whether the retyped one
    // was saved.
    ASSERT_NE(supplierCode, QStringLiteral("OSTJA"));
    {
        qint64 id = sale.id;
        DocDlg dlg(id, QStringLiteral("A"));
        onScreen(dlg);
        dlg.clientEdit.setFocus();
        dlg.clientEdit.selectAll();
        QTest::keyClicks(&dlg.clientEdit, QStringLiteral("Tarn"));
        QTest::keyClick(&dlg.clientEdit, Qt::Key_Tab); // the header reaction reads and clears the flag
        ASSERT_EQ(dlg.clientEdit.text(), supplierName);
        // The flag is already clear when Save runs, so the new client must reach the database
        // without its help.
        ASSERT_FALSE(dlg.clientEdit.IsModified());
        dlg.Save();
        ASSERT_EQ(id, sale.id);
    }
    EXPECT_EQ(stored(sale.id, QStringLiteral("CLIENTID")).toString(), supplierCode);

    // A client no longer in the list: the untouched field keeps its key.
    QList<QVariantList> rows;
    // Only the lookup list in memory loses the client; the saved document still refers to it.
    for (int i = 0; i < clientLookup().GetCount(); ++i)
        if (i != supplier)
            rows.append(clientLookup().GetRow(i));
    clientLookup().SetRows(rows);
    {
        // Nothing is typed here, so the save has to carry a key that the list can no longer match.
        qint64 id = sale.id;
        DocDlg dlg(id, QStringLiteral("A"));
        dlg.Save();
        ASSERT_EQ(id, sale.id);
    }
    EXPECT_EQ(stored(sale.id, QStringLiteral("CLIENTID")).toString(), supplierCode);
}

TEST_F(DocEdits, EscAfterAChangedQuantityLeavesRowTaxAndTotalsAsTheyWere)
{
    const TradeDocument sale = savedSale(QStringLiteral("KAUP"), 3, 10.0);
    qint64 id = sale.id;
    DocDlg dlg(id, QStringLiteral("A"));
    onScreen(dlg);
    // Total and tax are taken before the edit, as the state that Esc must bring back.
    const QString total = dlg.totalSumEdit.text();
    const QVariant tax = dlg.sumGrid.Get(0, QStringLiteral("SUM"));
    editQuantity(dlg);
    QTest::keyClicks(&dlg.gridAmountEdit, QStringLiteral("5"));
    // The row sum follows the typing while the edit is still open: 5 × 10.00 = 50.00. This proves
    // there is something for Esc to undo.
    ASSERT_DOUBLE_EQ(dlg.rowGrid.Get(0, QStringLiteral("SUM")).toDouble(), 50.0);
    ASSERT_NE(dlg.totalSumEdit.text(), total);
    QTest::keyClick(&dlg.gridAmountEdit, Qt::Key_Escape);
    ASSERT_FALSE(dlg.rowGrid.IsEdit());
    EXPECT_DOUBLE_EQ(dlg.rowGrid.Get(0, QStringLiteral("AMOUNT")).toDouble(), 3.0);
    EXPECT_DOUBLE_EQ(dlg.rowGrid.Get(0, QStringLiteral("SUM")).toDouble(), 30.0);
    EXPECT_EQ(dlg.sumGrid.Get(0, QStringLiteral("SUM")), tax);
    EXPECT_EQ(dlg.totalSumEdit.text(), total);
    // What the printout and the postings preview read agrees with the rows.
    const TradeDocument shown = dlg.Document();
    ASSERT_EQ(shown.rows.size(), 1u);
    EXPECT_DOUBLE_EQ(shown.rows[0].SUM.toDouble(), 30.0);
    // The row must also count as unchanged again, not merely show its old figures.
    EXPECT_EQ(shown.rows[0].state, RowLoaded);
    EXPECT_DOUBLE_EQ(shown.header.TOTALSUM.toDouble(), sale.header.TOTALSUM.toDouble());
    dlg.Discard();
}

TEST_F(DocEdits, AmountsPastTheLimitAreRefused)
{
    const TradeDocument sale = savedSale(QStringLiteral("KAUP"), 1, 10.0);
    qint64 id = sale.id;
    DocDlg dlg(id, QStringLiteral("A"));
    onScreen(dlg);
    {
        // A quantity past the limit is the field's error.
        ScriptedDialogs boxes;
        editQuantity(dlg);
        QTest::keyClicks(&dlg.gridAmountEdit, QStringLiteral("1e20"));
        // A refused EndEdit(true) leaves the edit open, so the block ends it with EndEdit(false),
        // which drops the typed text.
        EXPECT_FALSE(dlg.rowGrid.EndEdit(true));
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Vigane number")});
        dlg.rowGrid.EndEdit(false);
    }
    {
        // Each figure within the limit, their product past it.
        ScriptedDialogs boxes;
        editQuantity(dlg);
        // 100000000000 × the price of 10 makes 1000000000000, so it is the row sum that is refused
        // here, not the quantity.
        QTest::keyClicks(&dlg.gridAmountEdit, QStringLiteral("100000000000"));
        EXPECT_FALSE(dlg.rowGrid.EndEdit(true));
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Rea summa on liiga suur")});
        EXPECT_TRUE(dlg.rowGrid.IsEdit());
        dlg.Save(); // the save ends the edit first, and is stopped there
        // One message came from EndEdit above and the second from Save.
        EXPECT_EQ(boxes.texts().size(), 2);
        dlg.rowGrid.EndEdit(false);
    }
    dlg.Discard();
    // The refused save must have left the stored total as the sale was first saved.
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select TOTALSUM from DOCHEADER where ID = %1").arg(sale.id)).toDouble(),
                     sale.header.TOTALSUM.toDouble());
}

TEST_F(DocEdits, DocumentDateThatDoesNotReadKeepsTheEntryDateAndIsNamed)
{
    qint64 id = -1;
    DocDlg dlg(id, QStringLiteral("A"));
    onScreen(dlg);
    dlg.accountEdit.SetData(QStringLiteral("1200"));
    dlg.docDateEdit.setFocus();
    dlg.docDateEdit.selectAll();
    // February has no 31st day, so the text has the form of a date but names none.
    QTest::keyClicks(&dlg.docDateEdit, QStringLiteral("31.02.2025"));
    QTest::keyClick(&dlg.docDateEdit, Qt::Key_Tab);
    // The entry date stays at the clock's day, neither emptied nor moved to a neighbouring date.
    EXPECT_EQ(dlg.trDateEdit.text(), QStringLiteral("31.07.2015"));
    ScriptedDialogs boxes;
    dlg.Save();
    ASSERT_FALSE(boxes.texts().isEmpty());
    EXPECT_EQ(boxes.texts().first(), QStringLiteral("Dok kp: Vigane kuupäev"));
    EXPECT_EQ(QApplication::focusWidget(), &dlg.docDateEdit);
    EXPECT_EQ(id, -1);
    // Read again, it carries the entry date as before.
    dlg.docDateEdit.selectAll();
    QTest::keyClicks(&dlg.docDateEdit, QStringLiteral("03.08.2015"));
    QTest::keyClick(&dlg.docDateEdit, Qt::Key_Tab);
    EXPECT_EQ(dlg.trDateEdit.text(), QStringLiteral("03.08.2015"));
    dlg.Discard();
}

// A header rule's refusal names its field, as a payment's do: after the
// warning the focus is there, for the user to correct, on a sales and on a
// purchase invoice alike.
TEST_F(DocEdits, HeaderRefusalPutsTheFocusOnItsField)
{
    // Both header accounts now ask for a department and a project, which the last two cases need;
    // the other cases fill both fields.
    ASSERT_TRUE(company->exec(QStringLiteral("update ACCOUNTS set DEPARTMENTCHECK = '1', PROJECTCHECK = '1' "
                                             "where ACCOUNT in ('1200', '2100')")));
    struct Invoice {
        const char *type;
        const char *client;
        const char *account;
    };
    struct Case {
        const char *what;
        // A function rather than a pointer to the field, because each case opens a new editor and
        // the field exists only within it.
        EditField &(*field)(DocDlg &); // left empty, and named
        QString message;
        bool codeFollows; // the header account's code ends the message
    };
    const Case cases[] = {
        {"no entry date", [](DocDlg &d) -> EditField & { return d.trDateEdit; },
         QStringLiteral("Kande kuupäev peab olema täidetud"), false},
        {"no client", [](DocDlg &d) -> EditField & { return d.clientEdit; }, QStringLiteral("Klient peab olema täidetud"), false},
        {"no header account", [](DocDlg &d) -> EditField & { return d.accountEdit; },
         QStringLiteral("Päise konto peab olema täidetud"), false},
        {"no department the account asks for", [](DocDlg &d) -> EditField & { return d.departmentEdit; },
         QStringLiteral("Päise kontol peab olema Osakond: "), true},
        {"no project the account asks for", [](DocDlg &d) -> EditField & { return d.projectEdit; },
         QStringLiteral("Päise kontol peab olema Projekt: "), true},
    };
    for (const Invoice &invoice : {Invoice{"A", "OSTJA", "1200"}, Invoice{"B", "TARNIJA", "2100"}}) {
        const QString account = QString::fromLatin1(invoice.account);
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(invoice.type) + ": " + c.what);
            qint64 id = -1;
            DocDlg dlg(id, QString::fromLatin1(invoice.type));
            onScreen(dlg);
            // Every field the rules ask for is filled first and then just one is emptied, so a
            // single rule can refuse the save.
            dlg.trDateEdit.SetData(QDate(2015, 7, 31));
            dlg.clientEdit.SetData(QString::fromLatin1(invoice.client));
            dlg.accountEdit.SetData(account);
            dlg.departmentEdit.SetData(QStringLiteral("YLD"));
            dlg.projectEdit.SetData(QStringLiteral("P001"));
            EditField &field = c.field(dlg);
            field.SetData(QVariant());
            // Focus starts on a field that no case names; otherwise the focus check could pass
            // without the editor having moved it.
            dlg.docNoEdit.setFocus();
            ScriptedDialogs boxes;
            dlg.Save();
            // The whole list is compared, so a second message would fail too. With account 1200
            // the department case expects "Päise kontol peab olema Osakond: 1200".
            EXPECT_EQ(boxes.texts(), QStringList{c.message + (c.codeFollows ? account : QString())});
            EXPECT_EQ(QApplication::focusWidget(), &field);
            EXPECT_EQ(id, -1);
            dlg.Discard();
        }
    }
}
