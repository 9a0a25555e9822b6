// The opening-balance editor and the two stock actions as the user meets
// them: messages in order, removed rows, prices, the print, and failures that
// keep the editor open.

#include "stockfixture.h"

#include "forms/formbuilder.h"
#include "forms/perioddlg.h"
#include "stock/dialogs/iteminitdocdlg.h"
#include "stock/dialogs/stockactions.h"
#include "ui/messages.h"
#include "qtf/qtf.h"
#include "ui/period.h"
#include "ui/reportdlg.h"
#include "ui/readablefigures.h"
#include "core/periodpresets_fortests.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>

namespace {

const QString kReminder = QStringLiteral("Peale lao algsaldode muutmist tuleb kindlasti teha Artiklite andmete arvutus");

class InitEditorTest : public StockCompanyTest {
protected:
    void SetUp() override
    {
        StockCompanyTest::SetUp();
        PeriodPresets::setClock([] { return QDate(2025, 2, 14); });
    }
    void TearDown() override
    {
        PeriodPresets::setClock({});
        StockCompanyTest::TearDown();
    }

    // Puts a value into a cell as its editor would, then recomputes.
    static void enter(ItemInitDocDlg &dlg, int row, const SqlId &column, const QVariant &v)
    {
        dlg.rowGrid.SetCursor(row, dlg.rowGrid.FindCol(column.toString()));
        dlg.rowGrid.Set(row, column.toString(), v);
        dlg.Recalc();
    }
    static void newRow(ItemInitDocDlg &dlg, const char *item, QVariant amount, QVariant sum, const char *department = "")
    {
        dlg.AddRow();
        const int row = dlg.rowGrid.GetCount() - 1;
        enter(dlg, row, col::ITEMID, QString::fromUtf8(item));
        enter(dlg, row, col::AMOUNT, amount);
        enter(dlg, row, col::SUM, sum);
        if (*department)
            enter(dlg, row, col::DEPARTMENTID, QString::fromUtf8(department));
        dlg.rowGrid.EndEdit(true);
    }

    ScriptedDialogs boxes;
};

TEST_F(InitEditorTest, NewDocumentSavedAfterTheReminder)
{
    qint64 id = -1;
    ItemInitDocDlg dlg(id);
    EXPECT_EQ(dlg.docDateEdit.GetData().toDate(), QDate(2025, 2, 14));
    EXPECT_EQ(dlg.rowGrid.GetCount(), 0);
    EXPECT_TRUE(dlg.sumEdit.text().isEmpty());
    // Only goods are offered.
    EXPECT_EQ(dlg.goodsList.GetCount(), 2);

    newRow(dlg, "KAUP", 10.0, 100.0);
    newRow(dlg, "RAAMAT", QVariant(), 12.5, "MYYK");
    EXPECT_EQ(dlg.sumEdit.text(), QStringLiteral("112,50"));
    dlg.Save();
    EXPECT_EQ(boxes.texts(), QStringList{kReminder});
    ASSERT_GT(id, 0);
    EXPECT_EQ(dlg.DocId(), id);
    EXPECT_EQ(value(QStringLiteral("select DOCDATE from ITEMINITLIST where ID = %1").arg(id)).toString(),
              QStringLiteral("2025-02-14"));
    EXPECT_EQ(value(QStringLiteral("select count(*) from ITEMINITDATA where DOCID = %1 and AMOUNT is null").arg(id)).toInt(), 1);
    EXPECT_FALSE(Params().slot(46).isEmpty());
}

TEST_F(InitEditorTest, MessagesInTheirOrder)
{
    opening(QDate(2025, 1, 31), {});
    opening(QDate(2025, 3, 31), {});
    qint64 id = -1;
    ItemInitDocDlg dlg(id);
    newRow(dlg, "KAUP", 1.0, 1.0);
    newRow(dlg, "RAAMAT", 0.0, 12.5);

    dlg.docDateEdit.SetData(QString());
    dlg.Save();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Kuupäev peab olema täidetud")});

    boxes.clear();
    dlg.docDateEdit.SetData(QDate(2025, 1, 31));
    dlg.Save();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Selle kuupäevaga saldod on juba olemas")});

    // A later document warns; then the rows are checked, the cursor to the row.
    boxes.clear();
    dlg.rowGrid.SetCursor(0);
    dlg.docDateEdit.SetData(QDate(2025, 2, 14));
    dlg.Save();
    EXPECT_EQ(boxes.texts(),
              (QStringList{QStringLiteral("Hilisema seisuga saldod on olemas"), QStringLiteral("Summa ilma koguseta")}));
    EXPECT_EQ(dlg.rowGrid.GetCursor(), 1);
    EXPECT_EQ(id, -1);

    boxes.clear();
    enter(dlg, 1, col::AMOUNT, 2.0);
    dlg.Save();
    EXPECT_EQ(boxes.texts(), (QStringList{QStringLiteral("Hilisema seisuga saldod on olemas"), kReminder}));
    EXPECT_GT(id, 0);
}

TEST_F(InitEditorTest, RemovedRowsStayInTheCheckAndThePrintUntilSaved)
{
    const qint64 stored = opening(QDate(2025, 1, 31), {{"KAUP", "", 3.0, 10.0}, {"RAAMAT", "", 3.0, 10.0}});
    qint64 id = stored;
    ItemInitDocDlg dlg(id);
    ASSERT_EQ(dlg.rowGrid.GetCount(), 2);
    // The cursor row shows its price in cents; the other one unrounded yet.
    EXPECT_EQ(dlg.rowGrid.Get(0, col::PRICE.toString()).toDouble(), 3.33);
    EXPECT_DOUBLE_EQ(dlg.rowGrid.Get(1, col::PRICE.toString()).toDouble(), 10.0 / 3.0);
    EXPECT_EQ(dlg.sumEdit.text(), QStringLiteral("20,00"));

    dlg.rowGrid.SetCursor(0);
    dlg.DeleteRow();
    EXPECT_EQ(dlg.rowGrid.GetCount(), 1);
    EXPECT_EQ(dlg.sumEdit.text(), QStringLiteral("10,00"));
    newRow(dlg, "KAUP", 5.0, 50.0);
    // A new row removed goes at once.
    newRow(dlg, "RAAMAT", 1.0, 1.0, "YLD");
    dlg.DeleteRow();
    ASSERT_EQ(dlg.rowGrid.GetCount(), 2);

    const ItemInitDoc doc = dlg.Document();
    ASSERT_EQ(doc.rows.size(), 3u);
    EXPECT_EQ(doc.rows[0].state, RowToDelete);
    const QString print = ItemInitDocDlg::printText(doc);
    EXPECT_EQ(print.count(QStringLiteral("KAUP::")), 2);
    EXPECT_TRUE(print.contains(QStringLiteral("[> 3,00]:: [> 3,33]:: [> 10,00]"))) << print.toStdString();

    dlg.Save();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Topelt rida")});
    EXPECT_EQ(dlg.rowGrid.GetCursor(), 1); // the new row, the later of the two
    EXPECT_EQ(id, stored);

    // Once the other one is no longer KAUP, the removal is saved.
    boxes.clear();
    enter(dlg, 1, col::ITEMID, QStringLiteral("RAAMAT"));
    enter(dlg, 1, col::DEPARTMENTID, QStringLiteral("MYYK"));
    dlg.Save();
    EXPECT_EQ(boxes.texts(), QStringList{kReminder});
    EXPECT_EQ(id, stored);
    EXPECT_EQ(value(QStringLiteral("select group_concat(ITEMID || '/' || ifnull(DEPARTMENTID, ''), ' ') from "
                                   "(select * from ITEMINITDATA where DOCID = %1 order by ID)")
                        .arg(stored))
                  .toString(),
              QStringLiteral("RAAMAT/ RAAMAT/MYYK"));
}

// A loaded row whose empty department gets an entry that does not read, and
// a row whose amount is retyped to the same value: the document saves and
// the rows read back as they were.
TEST_F(InitEditorTest, AnUnreadableEntryInAnEmptyCellSavesTheRowAsItWas)
{
    const qint64 stored = opening(QDate(2025, 1, 31), {{"KAUP", "", 3.0, 10.0}, {"RAAMAT", "", 2.0, 4.0}});
    const QString rows = QStringLiteral("select group_concat(ITEMID || '/' || ifnull(DEPARTMENTID, '-') || '/' || AMOUNT || '/' "
                                        "|| SUM, ' ') from (select * from ITEMINITDATA where DOCID = %1 order by ID)")
                             .arg(stored);
    const QString before = value(rows).toString();
    qint64 id = stored;
    ItemInitDocDlg dlg(id);
    enter(dlg, 0, col::DEPARTMENTID, MakeError(kComboError));
    enter(dlg, 1, col::AMOUNT, 2);
    dlg.rowGrid.EndEdit(true);
    dlg.Save();
    EXPECT_EQ(boxes.texts(), QStringList{kReminder});
    EXPECT_EQ(id, stored);
    EXPECT_EQ(value(rows).toString(), before);
}

TEST_F(InitEditorTest, EscapeWritesNothingAndGivesNoId)
{
    const qint64 stored = opening(QDate(2025, 1, 31), {{"KAUP", "", 3.0, 10.0}});
    const QString before = company->dump();
    qint64 id = stored;
    ItemInitDocDlg dlg(id);
    enter(dlg, 0, col::AMOUNT, 9.0);
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    EXPECT_TRUE(dlg.Key(&esc));
    EXPECT_EQ(id, -1);
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(company->dump(), before);
}

TEST_F(InitEditorTest, AFailedSaveKeepsTheEditorAndTheNewDocumentNew)
{
    ASSERT_TRUE(company->exec(QStringLiteral("create trigger t_fail before insert on ITEMINITDATA when new.ITEMID = 'RAAMAT' "
                                             "begin select raise(abort, 'rida keelatud'); end")));
    const QString before = company->dump();
    qint64 id = -1;
    ItemInitDocDlg dlg(id);
    newRow(dlg, "KAUP", 1.0, 1.0);
    newRow(dlg, "RAAMAT", 1.0, 1.0);
    dlg.Save();
    ASSERT_EQ(boxes.count(), 2);
    EXPECT_EQ(boxes.texts()[0], kReminder);
    EXPECT_TRUE(boxes.texts()[1].startsWith(QStringLiteral("[* "))) << boxes.texts()[1].toStdString();
    EXPECT_TRUE(boxes.texts()[1].contains(QStringLiteral("rida keelatud")));
    EXPECT_EQ(id, -1);
    EXPECT_EQ(dlg.DocId(), -1);
    EXPECT_EQ(company->dump(), before);

    // Once the cause is gone the same editor saves it as a new document.
    ASSERT_TRUE(company->exec(QStringLiteral("drop trigger t_fail")));
    boxes.clear();
    dlg.Save();
    EXPECT_GT(id, 0);
    EXPECT_EQ(value(QStringLiteral("select count(*) from ITEMINITLIST")).toInt(), 1);
    EXPECT_EQ(value(QStringLiteral("select count(*) from ITEMINITDATA")).toInt(), 2);
}

// The period window of the stock cost: dates typed, then the select button.
void answerPeriod(const QDate &from, const QDate &to, bool select = true)
{
    QTimer::singleShot(0, [=] {
        auto *dlg = qobject_cast<PeriodDlg *>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->helpTopic, QStringLiteral("topic://Lodrek/app/Laohindadearvutus$et-ee"));
        dlg->dateFromEdit.SetData(from.isValid() ? QVariant(from) : QVariant());
        dlg->dateToEdit.SetData(to);
        if (select)
            dlg->selectBtn.click();
        else
            dlg->cancelBtn.click();
    });
}

TEST_F(InitEditorTest, StockActionsAskAndReport)
{
    opening(QDate(2024, 12, 31), {{"KAUP", "", 10.0, 100.0}});
    saved("B", QDate(2025, 1, 10), {{"KAUP", 20, 12.5, {}}});
    const TradeDocument sale = saved("A", QDate(2025, 1, 20), {{"KAUP", 5, 20.0, {}}});
    const QString before = company->dump();

    RecalcItemData(); // "Ei"
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Kas arvutada artiklitele uued andmed?")});
    EXPECT_EQ(company->dump(), before);

    answerPeriod(QDate(2025, 1, 1), QDate(2025, 1, 31), false);
    RecalcStockCost();
    EXPECT_EQ(company->dump(), before);

    // A failure: the error, no closing message, nothing changed.
    ASSERT_TRUE(company->exec(
        QStringLiteral("create trigger t_fail before update on DOCROW begin select raise(abort, 'hind keelatud'); end")));
    const QString guarded = company->dump();
    boxes.clear();
    answerPeriod(QDate(2025, 1, 1), QDate(2025, 1, 31));
    RecalcStockCost();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.lastText().startsWith(QStringLiteral("[* ")));
    EXPECT_EQ(company->dump(), guarded);
    ASSERT_TRUE(company->exec(QStringLiteral("drop trigger t_fail")));

    // No start date: after the opening balance in force for the end date,
    // which is the opening stock, and it says so when done.
    boxes.clear();
    answerPeriod(QDate(), QDate(2025, 1, 31));
    RecalcStockCost();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Laohinnad arvutatud")});
    EXPECT_DOUBLE_EQ(
        value(QStringLiteral("select COST from DOCROW where DOCID = %1 and ITEMID = 'KAUP'").arg(sale.id)).toDouble(),
        350.0 / 30.0);
    // The stock never learnt of the opening balance: the recomputation puts it right.
    EXPECT_EQ(stock(QStringLiteral("KAUP")), QStringLiteral("15,0000 / 191,67"));

    boxes.clear();
    boxes.answer(ScriptedDialogs::Yes);
    RecalcItemData();
    EXPECT_EQ(
        boxes.texts(),
        (QStringList{QStringLiteral("Kas arvutada artiklitele uued andmed?"), QStringLiteral("Artiklite andmed arvutatud")}));
    EXPECT_EQ(stock(QStringLiteral("KAUP")), QStringLiteral("25,0000 / 291,67"));
}

// An opening balance generated from stock on 30.09, then costing from 01.02:
// the notice names it before anything is written; going on runs as before.
TEST_F(InitEditorTest, StockCostNamesTheOpeningBalancesItLeavesOutOfStep)
{
    const qint64 september = openingBeforeCosting();
    ASSERT_GT(september, 0);
    // Named as the list of opening balances shows it: by its date.
    const QString notice =
        QStringLiteral("Laohindade arvutus muudab müügiarvete ja väljastuste laohindu enne nende artiklite algsaldode "
                       "kuupäeva, kuid algsaldode väärtused jäävad endiseks ega vasta enam laokontole:\n30.09.2025\n"
                       "Kas jätkame?");
    const QString before = company->dump();

    answerPeriod(QDate(2025, 2, 1), QDate(2025, 12, 31)); // "Ei"
    RecalcStockCost();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.shown()[0].kind, ShownDialog::YesNo);
    EXPECT_EQ(boxes.lastText(), notice);
    EXPECT_EQ(company->dump(), before);

    boxes.clear();
    boxes.answer(ScriptedDialogs::Yes);
    answerPeriod(QDate(2025, 2, 1), QDate(2025, 12, 31));
    RecalcStockCost();
    EXPECT_EQ(boxes.texts(), (QStringList{notice, QStringLiteral("Laohinnad arvutatud")}));
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select COST from DOCROW join DOCHEADER on DOCHEADER.ID = DOCROW.DOCID "
                                          "where DOCTYPE = 'A'"))
                         .toDouble(),
                     11.25);
    // What the notice warned of: the stock status from the opening balance
    // is 112,50 above the stock account.
    EXPECT_EQ(stock(QStringLiteral("KAUP")), QStringLiteral("110,0000 / 1237,50"));
    EXPECT_EQ(value(QStringLiteral("select sum(DSUM) - sum(CSUM) from ENTRIES where ACCOUNT = '1430'")).toDouble(), 1237.5);
    ASSERT_TRUE(recalcItemData(companyDb()));
    EXPECT_EQ(stock(QStringLiteral("KAUP")), QStringLiteral("110,0000 / 1350,00"));

    // The opening balance is before this period: no notice.
    boxes.clear();
    answerPeriod(QDate(2025, 10, 1), QDate(2025, 12, 31));
    RecalcStockCost();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Laohinnad arvutatud")});
}

} // namespace

namespace {

// The opening stock's print of the largest quantity and value the books take
// sets each figure no smaller than four fifths of the rows' size (against
// the item's code on its line), on the screen and in the PDF.
TEST_F(InitEditorTest, PrintSetsTheLargestFiguresNoSmallerThanReadable)
{
    ItemInitDoc doc;
    doc.DOCDATE = QDate(2025, 1, 31);
    ItemInitRow r;
    r.ITEMID = QStringLiteral("KAUP");
    r.AMOUNT = 999999999999.0;
    r.SUM = 999999999999.99;
    r.DEPARTMENTID = QStringLiteral("MYYK");
    doc.rows = {r, r};
    ReportDlg dlg;
    dlg.report.AddText(ItemInitDocDlg::printText(doc));
    dlg.Setup();
    expectReadableFigures(dlg.report, {QStringLiteral("999999999999,00"), QStringLiteral("999999999999,99")},
                          QStringLiteral("KAUP"), 4);
}

TEST_F(InitEditorTest, PrintShowsNamesAsTextAndLaysOut)
{
    ASSERT_TRUE(company->exec(QStringLiteral("update ITEMS set NAME = 'Kaup [* 5%] & {{co}}' where ITEMID = 'KAUP'")));
    LoadCompanyData();
    ItemInitDoc doc;
    doc.DOCDATE = QDate(2025, 1, 31);
    ItemInitRow r;
    r.ITEMID = QStringLiteral("KAUP");
    r.AMOUNT = 3.0;
    r.SUM = 10.0;
    r.DEPARTMENTID = QStringLiteral("MYYK");
    doc.rows.push_back(r);
    r.ITEMID = QStringLiteral("POLE");
    doc.rows.push_back(r);
    const QString text = ItemInitDocDlg::printText(doc);
    EXPECT_TRUE(text.startsWith(QStringLiteral("[3* Artiklite algsaldod]&&[2 Kuupäev 31`.01`.2025 ]&&"))) << text.toStdString();
    EXPECT_TRUE(text.contains(qtfEscape(QStringLiteral("Kaup [* 5%] & {{co}}"))));
    EXPECT_TRUE(text.contains(QStringLiteral(" POLE:: POLE:: "))); // no name: the code
    EXPECT_TRUE(text.endsWith(QStringLiteral(" }} ] &&&&&&[2 Koostas: ]")));

    ReportDlg dlg;
    dlg.report.AddText(text);
    dlg.Setup();
    EXPECT_EQ(dlg.report.pageCount(), 1);
}

} // namespace
