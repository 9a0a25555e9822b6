// The list of stock opening balances: the whole road from an entered opening
// balance through the item data and the stock cost to the next opening
// balance generated from stock; delete, filter and find.

#include "stockfixture.h"

#include "documents/dialogs/docwidgethelpers.h"
#include "forms/enddatedlg.h"
#include "forms/perioddlg.h"
#include "forms/smalldialogs.h"
#include "stock/dialogs/iteminitdocdlg.h"
#include "stock/dialogs/iteminitlistdlg.h"
#include "stock/dialogs/stockactions.h"
#include "ui/messages.h"
#include "ui/period.h"
#include "core/periodpresets_fortests.h"

#include <QApplication>
#include <QTimer>

namespace {

// The next modal window of type W gets its fields set by fill, then its
// select button pressed.
template <typename W, typename F>
void whenModal(F fill)
{
    // A modal window blocks its caller but runs an event loop of its own, and the zero timer fires
    // there. So this has to be set up before the call that opens the window. fill is captured by
    // copy because whenModal has returned by then, and it must itself press the button that ends
    // the dialog.
    QTimer::singleShot(0, [fill] {
        auto *w = qobject_cast<W *>(QApplication::activeModalWidget());
        ASSERT_NE(w, nullptr);
        fill(*w);
    });
}

// Call it just before CreateFromStock(), which asks for the date; each call answers one dialog.
void answerEndDate(const QDate &date)
{
    whenModal<EndDateDlg>([date](EndDateDlg &d) {
        d.dateToEdit.SetData(date);
        d.selectBtn.click();
    });
}

class InitListTest : public StockCompanyTest {
protected:
    void SetUp() override
    {
        StockCompanyTest::SetUp();
        // A fixed today keeps the period presets the same on whatever day the tests run.
        PeriodPresets::setClock([] { return QDate(2025, 2, 14); });
        // Both slots start empty so that no test sees settings left by another: 26 is the number
        // the filter test passes to storeFilter and loadFilter, 45 the slot it expects to be
        // filled after ClosePanel().
        ParamsLocal().setSlot(26, QString());
        Params().setSlot(45, QString());
    }
    void TearDown() override
    {
        // The clock outlives the fixture object, so the fixed date would otherwise reach the tests
        // that run later.
        PeriodPresets::setClock({});
        StockCompanyTest::TearDown();
    }
    // The dates as the grid holds them, in year-month-day form and in grid order, so a comparison
    // checks the sorting as well.
    static QStringList dates(const ItemInitListDlg &list)
    {
        QStringList out;
        for (int i = 0; i < list.gridCtrl.GetCount(); ++i)
            out << list.gridCtrl.Get(i, col::DOCDATE.toString()).toString();
        return out;
    }
    // Collects the texts of the message boxes and gives the scripted answers. The tests clear it
    // between steps so that texts() and count() speak of one step only.
    ScriptedDialogs boxes;
};

TEST_F(InitListTest, FromAnOpeningBalanceToTheNextOne)
{
    ItemInitListDlg list;
    EXPECT_EQ(list.gridCtrl.GetCount(), 0);

    // Registered before Add(), which runs the editor panel; the callback fills in the document and
    // saves it from inside that call.
    whenPanelRuns([](xParentCtrl *p) {
        auto *dlg = qobject_cast<ItemInitDocDlg *>(p);
        ASSERT_NE(dlg, nullptr);
        dlg->docDateEdit.SetData(QDate(2024, 12, 31));
        dlg->AddRow();
        dlg->rowGrid.Set(0, col::ITEMID.toString(), QStringLiteral("KAUP"));
        dlg->rowGrid.Set(0, col::AMOUNT.toString(), 10.0);
        dlg->rowGrid.Set(0, col::SUM.toString(), 100.0);
        dlg->Save();
    });
    list.Add();
    EXPECT_EQ(dates(list), QStringList{QStringLiteral("2024-12-31")});
    EXPECT_EQ(list.gridCtrl.GetCursor(), 0);

    boxes.clear();
    // The recalculation asks before it starts, so the answer has to be waiting.
    boxes.answer(ScriptedDialogs::Yes);
    RecalcItemData();
    EXPECT_EQ(stock(QStringLiteral("KAUP")), QStringLiteral("10,0000 / 100,00"));
    // 20 at 12.50 add 250.00 to the opening 100.00, which makes 30 pieces worth 350.00.
    saved("B", QDate(2025, 1, 10), {{"KAUP", 20, 12.5, {}}});
    EXPECT_EQ(stock(QStringLiteral("KAUP")), QStringLiteral("30,0000 / 350,00"));
    // No cost is given, so the sale takes the average from the stock: 350.00 less 58.33 leaves
    // 291.67. The selling price of 20.00 plays no part in it.
    saved("A", QDate(2025, 1, 20), {{"KAUP", 5, 20.0, {}}});
    EXPECT_EQ(stock(QStringLiteral("KAUP")), QStringLiteral("25,0000 / 291,67"));

    boxes.clear();
    QTimer::singleShot(0, [] {
        auto *d = qobject_cast<PeriodDlg *>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        d->dateFromEdit.SetData(QDate(2025, 1, 1));
        d->dateToEdit.SetData(QDate(2025, 1, 31));
        d->selectBtn.click();
    });
    // January covers both the purchase and the sale. The costing has to arrive at the cost the
    // sale already took, so the stock stays the same.
    RecalcStockCost();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Laohinnad arvutatud")});
    // The period's average 350 / 30 unrounded, as the sale took it: 5 x 11,666... = 58,33.
    EXPECT_EQ(stock(QStringLiteral("KAUP")), QStringLiteral("25,0000 / 291,67"));

    boxes.clear();
    answerEndDate(QDate(2025, 1, 31));
    list.CreateFromStock();
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(dates(list), (QStringList{QStringLiteral("2024-12-31"), QStringLiteral("2025-01-31")}));
    // The cursor moves to the new document, which is what lets CursorId() below name it.
    EXPECT_EQ(list.gridCtrl.GetCursor(), 1);
    const qint64 id = list.CursorId();
    EXPECT_EQ(value(QStringLiteral("select ITEMID || ' ' || AMOUNT || ' ' || SUM from ITEMINITDATA where DOCID = %1").arg(id))
                  .toString(),
              QStringLiteral("KAUP 25.0 291.67"));

    // The same date a second time is refused with a message, and the list keeps its two rows.
    answerEndDate(QDate(2025, 1, 31));
    list.CreateFromStock();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Selle kuupäevaga saldo on juba olemas")});
    EXPECT_EQ(list.gridCtrl.GetCount(), 2);

    // Before a later one: warned, and made all the same from the one before.
    boxes.clear();
    answerEndDate(QDate(2025, 1, 15));
    list.CreateFromStock();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Hilisema kuupäevaga saldod on juba olemas, saldod luuakse siiski")});
    EXPECT_EQ(list.gridCtrl.GetCount(), 3);
    // The opening 10 of 31.12 plus the 20 bought on 10.01. The sale of 20.01 is after the chosen
    // date, and the balance of 31.01 is not the starting point.
    EXPECT_EQ(value(QStringLiteral("select AMOUNT from ITEMINITDATA where DOCID = %1").arg(list.CursorId())).toDouble(), 30.0);
}

// With no opening balance and no trade document there are no rows to write, and no header is left
// behind either, although a document without rows can be saved through opening().
TEST_F(InitListTest, NothingToGenerateSaysSo)
{
    ItemInitListDlg list;
    answerEndDate(QDate(2025, 1, 31));
    list.CreateFromStock();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Ridu pole, dokumenti ei moodustatud")});
    EXPECT_EQ(list.gridCtrl.GetCount(), 0);
    EXPECT_EQ(value(QStringLiteral("select count(*) from ITEMINITLIST")).toInt(), 0);
}

TEST_F(InitListTest, DeleteAsksAndKeepsTheRowWhenItFails)
{
    opening(QDate(2024, 12, 31), {{"KAUP", "", 1.0, 1.0}});
    opening(QDate(2025, 1, 31), {});
    ItemInitListDlg list;
    ASSERT_EQ(list.gridCtrl.GetCount(), 2);
    list.gridCtrl.SetCursor(0);

    list.Delete(); // "Ei"
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Kas soovid kustutada dokumendi")});
    EXPECT_EQ(list.gridCtrl.GetCount(), 2);

    ASSERT_TRUE(company->exec(QStringLiteral(
        "create trigger t_fail before delete on ITEMINITLIST begin select raise(abort, 'kustutamine keelatud'); end")));
    const QString before = company->dump();
    boxes.clear();
    boxes.answer(ScriptedDialogs::Yes);
    list.Delete();
    // The question and then the failure message; the row stays in the list because the document is
    // still stored.
    ASSERT_EQ(boxes.count(), 2);
    EXPECT_TRUE(boxes.lastText().startsWith(QStringLiteral("[* ")));
    EXPECT_EQ(list.gridCtrl.GetCount(), 2);
    EXPECT_EQ(company->dump(), before);

    ASSERT_TRUE(company->exec(QStringLiteral("drop trigger t_fail")));
    boxes.clear();
    boxes.answer(ScriptedDialogs::Yes);
    list.Delete();
    EXPECT_EQ(dates(list), QStringList{QStringLiteral("2025-01-31")});
    // The deleted document held the only stored row, so the table must now be empty.
    EXPECT_EQ(value(QStringLiteral("select count(*) from ITEMINITDATA")).toInt(), 0);
}

TEST_F(InitListTest, FilterFromAStartDateAndFindInTheStoredText)
{
    opening(QDate(2024, 6, 30), {});
    opening(QDate(2024, 12, 31), {});
    opening(QDate(2025, 1, 31), {});
    FilterSettings f;
    f.active = true;
    f.dateFrom = QStringLiteral("2024-12-31");
    // Stored before the list is created, because the list takes up its filter as it opens. The
    // start date is inclusive: the balance of 31.12 itself stays in.
    storeFilter(26, f);
    ItemInitListDlg list;
    EXPECT_EQ(dates(list), (QStringList{QStringLiteral("2024-12-31"), QStringLiteral("2025-01-31")}));
    EXPECT_TRUE(list.GetFilter().active);

    list.SetFilter(FilterSettings());
    EXPECT_EQ(list.gridCtrl.GetCount(), 3);

    // The date column is searched as stored: "01-31" finds, "31.01" does not.
    list.gridCtrl.SetCursor(0, list.gridCtrl.FindCol(col::DOCDATE.toString()));
    whenModal<FindDlg>([](FindDlg &d) {
        d.findTextField.SetData(QStringLiteral("01-31"));
        d.findBtn.click();
    });
    // The search starts at the first row, and only the third, 2025-01-31, contains the text.
    list.Find();
    EXPECT_EQ(list.gridCtrl.GetCursor(), 2);
    whenModal<FindDlg>([](FindDlg &d) {
        // The dialog opens again with the text last searched for.
        EXPECT_EQ(d.findTextField.GetText(), QStringLiteral("01-31"));
        d.findTextField.SetData(QStringLiteral("31.01"));
        d.findBtn.click();
    });
    list.Find();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Ei leidnud otsitavat")});
    // A search that finds nothing leaves the cursor where it was.
    EXPECT_EQ(list.gridCtrl.GetCursor(), 2);

    // Closing stores the list's present state: the cleared filter replaces the active one saved at
    // the start, and slot 45, emptied in SetUp, is filled.
    list.ClosePanel();
    EXPECT_FALSE(loadFilter(26).active);
    EXPECT_FALSE(Params().slot(45).isEmpty());
}

} // namespace
