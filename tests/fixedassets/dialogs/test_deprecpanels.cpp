/*
 * Drives the depreciation list, the document editor and the end date chooser against a company
 * database, then checks the grid, the message boxes and the asset register in FIXASSETS. The
 * fixture puts two assets with the same price and rate into the register, so a test can tell a
 * run's effect on one from the other. GenerateDepreciation waits in a modal window, so its answer
 * has to be queued before the call. A document editor takes the document's id by reference: -1
 * opens a new document, and the variable shows afterwards whether and where it was saved.
 */
#include "data/dberror.h"
#include "fixedassets/deprecdoc.h"
#include "fixedassets/deprecrun.h"
#include "fixedassets/dialogs/deprecdocdlg.h"
#include "fixedassets/dialogs/depreclistdlg.h"
#include "fixedassets/dialogs/registration.h"
#include "forms/enddatedlg.h"
#include "masterdata/dialogs/mdfixture.h"
#include "shell/columnbuttons.h"
#include "ui/reportdlg.h"
#include "ui/help.h"
#include "ui/readablefigures.h"
#include "ui/uitest.h"
#include "shell/columnbuttons_fortests.h"

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QTimer>

namespace {

class DeprecPanelsTest : public MasterDataTest {
protected:
    void SetUp() override
    {
        MasterDataTest::SetUp();
        // 1200 at 20 percent is 240 a year, or 20 a month, and the month of purchase counts in
        // full: a run to 31.03.2025 writes off 3 x 20 = 60. The tests' expected sums rest on these
        // figures.
        ASSERT_TRUE(
            company->exec(QStringLiteral("insert into FIXASSETS (ITEMID, NAME, ITEMTYPE, PDATE, PRICE, RATE, ACCOUNT, DACCOUNT, "
                                         "CACCOUNT, DEPARTMENTID) values ('AUTO1', 'Auto', 'SEADE', '2025-01-15', 1200, 20, "
                                         "'1720', '1721', '5300', 'MYYK')")));
        // The same figures but no department, so runs and documents also meet an asset whose
        // department is null.
        ASSERT_TRUE(company->exec(
            QStringLiteral("insert into FIXASSETS (ITEMID, NAME, ITEMTYPE, PDATE, PRICE, RATE, ACCOUNT, DACCOUNT, "
                           "CACCOUNT) values ('PINK', 'Pink', 'SEADE', '2025-01-15', 1200, 20, '1720', '1721', '5300')")));
    }

    // Answers the next "Vali kuupäev" with the date and "&Vali".
    static void answerEndDate(const QString &displayDate)
    {
        // Queued, not called: the zero timer fires only once the chooser's own event loop runs.
        // The date is captured by copy because this function has returned by then.
        QTimer::singleShot(0, [displayDate] {
            auto *dlg = qobject_cast<EndDateDlg *>(QApplication::activeModalWidget());
            ASSERT_NE(dlg, nullptr);
            dlg->dateToEdit.setText(displayDate);
            dlg->selectBtn.click();
        });
    }
    // A row of the asset added in the editor as the user picks it, with the amount.
    static void addRowOf(DepreciationDocDlg &dlg, const QString &code, double amount)
    {
        // The amount goes in after the asset is picked, as the pick fills the row's other cells.
        // Setting the combo's data from code is not the user's choice, so the modified mark and
        // the WhenSelect call are made by hand. A failed ASSERT here leaves only this helper,
        // which is why callers wrap it in ASSERT_NO_FATAL_FAILURE.
        dlg.AddRow();
        dlg.assetCombo.SetData(code);
        dlg.assetCombo.SetModified();
        dlg.assetCombo.WhenSelect();
        dlg.rowGrid.Set(dlg.rowGrid.GetCursor(), col::SUM.toString(), amount);
        ASSERT_TRUE(dlg.rowGrid.EndEdit(true));
    }
    double deprec(const char *code) const
    {
        // A null DEPREC reads as 0.0, so an asset never written off and one at zero look alike
        // here.
        return scalar(QStringLiteral("select DEPREC from FIXASSETS where ITEMID = '%1'").arg(QLatin1String(code))).toDouble();
    }
};

TEST_F(DeprecPanelsTest, RunFromTheListAddsItsRowAndRefusesTheSameMonth)
{
    DepreciationListDlg list;
    ASSERT_EQ(list.gridCtrl.GetCount(), 0);
    // February 2025 ends on the 28th, so the 27th is refused. That no document came of it shows in
    // the count of 1 after the next run.
    answerEndDate(QStringLiteral("27.02.2025"));
    list.GenerateDepreciation();
    EXPECT_EQ(boxes->lastText(), QStringLiteral("Lõpukuupäev peab olema kuu lõpukuupäev"));
    answerEndDate(QStringLiteral("31.03.2025"));
    list.GenerateDepreciation();
    ASSERT_EQ(list.gridCtrl.GetCount(), 1);
    EXPECT_EQ(list.gridCtrl.Get(0, col::DOCDATE.toString()).toString(), QStringLiteral("2025-03-31"));
    EXPECT_DOUBLE_EQ(deprec("AUTO1"), 60.0);
    // The same month again: the refusal must add no row, which the count of 2 after April
    // confirms.
    answerEndDate(QStringLiteral("31.03.2025"));
    list.GenerateDepreciation();
    EXPECT_EQ(boxes->lastText(), QStringLiteral("Selle kuupäevaga dokument on juba olemas"));
    answerEndDate(QStringLiteral("30.04.2025"));
    list.GenerateDepreciation();
    ASSERT_EQ(list.gridCtrl.GetCount(), 2);

    // Only the latest comes off.
    list.gridCtrl.SetCursor(0);
    // The boxes gather their texts, so the earlier refusals are dropped before the whole list is
    // compared. The question comes first and the refusal only after Yes.
    boxes->clear();
    boxes->answer(ScriptedDialogs::Yes);
    list.Delete();
    EXPECT_EQ(boxes->texts(),
              (QStringList{QStringLiteral("Kas soovid kustutada dokumendi"),
                           QStringLiteral("Kustutada saab vaid kõige hilisemat dokumenti")}));
    EXPECT_EQ(list.gridCtrl.GetCount(), 2);
    list.gridCtrl.SetCursor(1);
    boxes->answer(ScriptedDialogs::Yes);
    list.Delete();
    EXPECT_EQ(list.gridCtrl.GetCount(), 1);
    // April had brought the asset to 80; deleting its document takes 20 off again and sets the
    // last calculated date back to the end of March.
    EXPECT_DOUBLE_EQ(deprec("AUTO1"), 60.0);
    EXPECT_EQ(scalar(QStringLiteral("select LASTCALCDATE from FIXASSETS where ITEMID = 'AUTO1'")).toString(),
              QStringLiteral("2025-03-31"));
}

TEST_F(DeprecPanelsTest, ARunNamesTheAssetsItLeftWithoutAccounts)
{
    ASSERT_TRUE(company->exec(QStringLiteral("update FIXASSETS set CACCOUNT = NULL where ITEMID = 'PINK'")));
    DepreciationListDlg list;
    boxes->clear();
    answerEndDate(QStringLiteral("31.03.2025"));
    list.GenerateDepreciation();
    ASSERT_EQ(list.gridCtrl.GetCount(), 1);
    // The whole list is compared, so a second message or a further asset named in this one would
    // fail. The missing account holds back PINK alone: AUTO1 is still written off in the same run.
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("Põhivara kulumi kontod puuduvad, kulumit ei arvestatud: PINK")});
    EXPECT_DOUBLE_EQ(deprec("AUTO1"), 60.0);
    EXPECT_DOUBLE_EQ(deprec("PINK"), 0.0);
}

// The depreciation document of rows at the largest amount the books take
// prints each figure no smaller than four fifths of the rows' size (against
// the asset's code on its line), on the screen and in the PDF.
TEST_F(DeprecPanelsTest, TheLargestAmountsArePrintedNoSmallerThanReadable)
{
    qint64 id = -1;
    DepreciationDocDlg dlg(id);
    dlg.docDateEdit.SetData(QDate(2025, 1, 31));
    for (const char *code : {"AUTO1", "PINK"})
        ASSERT_NO_FATAL_FAILURE(addRowOf(dlg, QString::fromLatin1(code), 999999999999.99));
    ReportDlg r;
    // The text is printed from the editor's rows; the document is never saved.
    r.report.AddText(dlg.PrintText());
    r.Setup();
    expectReadableFigures(r.report, {QStringLiteral("999999999999,99")}, QStringLiteral("AUTO1"), 2);
}

TEST_F(DeprecPanelsTest, EditorFillsTheAssetKeepsCentsAndSaves)
{
    qint64 id = -1;
    {
        DepreciationDocDlg dlg(id);
        dlg.docDateEdit.SetData(QDate(2025, 1, 31));
        // 10.004 shows where the rounding happens: each row becomes 10.00 and the total 20.00,
        // while rounding only the sum, 20.008, would give 20.01.
        for (const char *code : {"AUTO1", "PINK"})
            ASSERT_NO_FATAL_FAILURE(addRowOf(dlg, QString::fromLatin1(code), 10.004));
        EXPECT_EQ(dlg.rowGrid.Get(0, QStringLiteral("NAME")).toString(), QStringLiteral("Auto"));
        EXPECT_EQ(dlg.rowGrid.Get(0, col::DEPARTMENTID.toString()).toString(), QStringLiteral("MYYK"));
        EXPECT_EQ(dlg.rowGrid.Get(0, col::SACCOUNT.toString()).toString(), QStringLiteral("1721"));
        const DeprecDocument doc = dlg.Collect();
        EXPECT_DOUBLE_EQ(doc.total(), 20.0);
        EXPECT_TRUE(dlg.PrintText().contains(QStringLiteral("AUTO1 :: Auto:: [> 10`,00 ]:: MYYK ::")));
        dlg.Save();
        EXPECT_TRUE(boxes->texts().isEmpty()) << boxes->texts().join(QStringLiteral(" | ")).toStdString();
    }
    // Save has put the new document's id into the caller's variable, which the queries below and
    // the reopening use.
    ASSERT_GE(id, 0);
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("select TOTALSUM from DOCHEADER where ID = %1").arg(id)).toDouble(), 20.0);
    EXPECT_DOUBLE_EQ(deprec("AUTO1"), 10.0);
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("select round(sum(CSUM), 2) from ENTRIES where DOCID = %1").arg(id)).toDouble(), 20.0);

    // Reopened, the amount changed and the document saved: the register follows.
    qint64 again = id;
    {
        DepreciationDocDlg dlg(again);
        ASSERT_EQ(dlg.rowGrid.GetCount(), 2);
        // The register must go from 10 to 15, not to 25: saving again replaces what the document
        // wrote off before.
        dlg.rowGrid.Set(0, col::SUM.toString(), 15.0);
        dlg.Save();
    }
    EXPECT_EQ(again, id);
    EXPECT_DOUBLE_EQ(deprec("AUTO1"), 15.0);

    // Esc leaves without saving and gives -1.
    qint64 left = id;
    DepreciationDocDlg dlg(left);
    dlg.Cancel();
    EXPECT_EQ(left, -1);
}

TEST_F(DeprecPanelsTest, ATakenOverAssetAddedToAnEarlierDocumentGetsItsTypedDateBackWhenTheDocumentsAreDeleted)
{
    // Taken over with 1000,00 written off up to 28.02.2025.
    ASSERT_TRUE(company->exec(
        QStringLiteral("insert into FIXASSETS (ITEMID, NAME, ITEMTYPE, PDATE, PRICE, RATE, ACCOUNT, DACCOUNT, CACCOUNT, DEPREC, "
                       "LASTCALCDATE) values ('VANA', 'Vana', 'SEADE', '2023-03-10', 12000, 20, '1720', '1721', '5300', "
                       "1000, '2025-02-28')")));
    const auto held = [this] {
        // In SQL a null joined to a text gives null, so ifnull keeps the amount visible when the
        // asset has no date.
        return scalar(QStringLiteral("select DEPREC || ' ' || ifnull(LASTCALCDATE, '') from FIXASSETS where ITEMID = 'VANA'"))
            .toString();
    };
    DepreciationListDlg list;
    // 12000 at 20 percent is 200 a month. January and February lie within the period already
    // written off and add nothing to this asset, though the fixture's assets still give those
    // months a document. March and April bring 1000 to 1400.
    for (const char *end : {"31.01.2025", "28.02.2025", "31.03.2025", "30.04.2025"}) {
        answerEndDate(QLatin1String(end));
        list.GenerateDepreciation();
    }
    ASSERT_EQ(list.gridCtrl.GetCount(), 4);
    ASSERT_EQ(held(), QStringLiteral("1400.0 2025-04-30"));

    // The asset booked in the January document too, in its editor.
    qint64 january = list.gridCtrl.Get(0, col::ID.toString()).toLongLong();
    {
        DepreciationDocDlg dlg(january);
        ASSERT_NO_FATAL_FAILURE(addRowOf(dlg, QStringLiteral("VANA"), 200.0));
        boxes->clear();
        dlg.Save();
        // Saved with the editor's warning of the later documents.
        EXPECT_EQ(boxes->texts(), QStringList{store::kLaterBalancesExist});
    }
    // The amount grows by the 200 booked in January, but the date stays at April, since a January
    // row is no later than what has been calculated.
    EXPECT_EQ(held(), QStringLiteral("1600.0 2025-04-30"));

    // Every document deleted from the list, latest first.
    while (list.gridCtrl.GetCount() > 0) {
        // The latest document is the last row, and no other may be deleted.
        list.gridCtrl.SetCursor(list.gridCtrl.GetCount() - 1);
        boxes->answer(ScriptedDialogs::Yes);
        const int before = list.gridCtrl.GetCount();
        list.Delete();
        // Must be fatal: a refused delete leaves the count as it was, and the loop would never
        // end.
        ASSERT_EQ(list.gridCtrl.GetCount(), before - 1) << boxes->texts().join(QStringLiteral(" | ")).toStdString();
    }
    EXPECT_EQ(held(), QStringLiteral("1000.0 2025-02-28"));
}

TEST_F(DeprecPanelsTest, ColumnButtonsAreRegistered)
{
    // The handlers are shared by the whole program. Cleared first, so that an earlier registration
    // cannot make the checks pass, and again at the end, so that none is left for other tests.
    clearColumnHandlers();
    registerFixedAssetButtons();
    EXPECT_TRUE(hasColumnHandler(ColumnButton::Depreciation));
    EXPECT_TRUE(hasColumnHandler(ColumnButton::FixAssetsList));
    EXPECT_TRUE(hasColumnHandler(ColumnButton::FixAssetsTypeList));
    clearColumnHandlers();
}

// The list's delete rule, open to the test.
class DeprecListProbe : public DepreciationListDlg {
public:
    using DepreciationListDlg::deleteRefusal;
};

TEST_F(DeprecPanelsTest, TheListAsksTheEnginesDeleteRuleAndAFailedReadRefuses)
{
    qint64 ids[2] = {-1, -1};
    const QString ends[2] = {QStringLiteral("2025-03-31"), QStringLiteral("2025-04-30")};
    for (int i = 0; i < 2; ++i) {
        // The documents are made by the engine itself, with no window to answer; it takes ISO
        // dates, unlike the chooser's typed ones.
        DepreciationRun run(companyDb());
        ASSERT_TRUE(run.run(ends[i])) << run.error().toStdString();
        ids[i] = run.documentId();
        ASSERT_GE(ids[i], 0);
    }
    const auto [march, april] = ids;
    DeprecListProbe list;
    struct Case {
        const char *name;
        qint64 id;
        QString refusal;
    };
    const Case cases[] = {
        {"an earlier document", march, QStringLiteral("Kustutada saab vaid kõige hilisemat dokumenti")},
        {"the latest", april, QString()},
        {"a document that is not there", april + 1000, QStringLiteral("[* Dokumenti ei leitud]")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // An empty text is leave to delete. Compared as std::string so that a failure prints
        // readable text.
        EXPECT_EQ(list.deleteRefusal(c.id).toStdString(), c.refusal.toStdString());
    }

    // The documents cannot be read: no leave to delete, the database's error instead.
    ASSERT_TRUE(company->exec(QStringLiteral("alter table DOCHEADER rename to DOCHEADER_AWAY")));
    // The engine is asked directly for its error, so the expected text follows whatever the
    // database reports and is not spelled out here.
    const DeleteOutcome rule = depreciationDeleteRefusal(companyDb(), april);
    ASSERT_FALSE(rule.error.isEmpty());
    EXPECT_EQ(list.deleteRefusal(april).toStdString(), dbErrorMarkup(rule.error).toStdString());
    // The table gets its name back so that the books are whole again after the test.
    ASSERT_TRUE(company->exec(QStringLiteral("alter table DOCHEADER_AWAY rename to DOCHEADER")));
}

} // namespace

// An amount past the limit (one that does not read) stops the save, as in every document
// editor: the grid has said so, nothing is written, and the editor stays open
// for the user to mend the cell.
TEST_F(DeprecPanelsTest, AnUnreadableAmountStopsTheSave)
{
    const int documents = scalar(QStringLiteral("select count(*) from DOCHEADER")).toInt();
    qint64 id = -1;
    DepreciationDocDlg dlg(id);
    dlg.show();
    // Typed keys and focus need an active window, so the editor is shown and activated before the
    // cell is opened.
    QApplication::setActiveWindow(&dlg);
    dlg.docDateEdit.SetData(QDate(2025, 1, 31));
    ASSERT_NO_FATAL_FAILURE(addRowOf(dlg, QStringLiteral("AUTO1"), 10.0));

    ASSERT_TRUE(dlg.rowGrid.StartEdit(dlg.rowGrid.FindCol(col::SUM.toString())));
    dlg.amountEdit.setFocus();
    dlg.amountEdit.selectAll();
    QTest::keyClicks(&dlg.amountEdit, QStringLiteral("1e20"));
    boxes->clear();
    // Saved with the cell still open, so Save itself has to deal with the unfinished edit.
    dlg.Save();
    EXPECT_EQ(boxes->count(), 1) << boxes->texts().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(id, -1);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from DOCHEADER")).toInt(), documents);
    EXPECT_TRUE(dlg.rowGrid.IsEdit());
}

// "Vali kuupäev" from the keyboard alone: the date typed, then Return until
// the window goes. Return leads on to "Vali" and chooses the date there; it
// never opens the help on the way.
TEST_F(DeprecPanelsTest, ReturnInTheDateChooserChoosesTheDate)
{
    QStringList helpOpened;
    setHelpHandler([&helpOpened](const QString &id) { helpOpened << id; });
    DepreciationListDlg list;
    QStringList focused; // the control each Return leaves the focus on
    int returns = 0;
    QTimer::singleShot(0, [&] {
        auto *dlg = qobject_cast<EndDateDlg *>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        // Without an active window the focus checks below would say nothing about the chooser.
        ASSERT_TRUE(QTest::qWaitForWindowActive(dlg));
        EXPECT_EQ(QApplication::focusWidget(), &dlg->dateToEdit);
        dlg->dateToEdit.setFocus();
        QTest::keyClicks(&dlg->dateToEdit, QStringLiteral("31.03.2025"));
        // Becomes null if the chooser is destroyed when it closes, so the loop can test it after
        // each Return.
        QPointer<EndDateDlg> open(dlg);
        // Three Returns are expected: from the date to helpBtn, on to selectBtn, and the third
        // chooses. The limit of four lets one too many show in the count and still ends the loop
        // if the window stays.
        while (open && open->isVisible() && returns < 4) {
            keyToFocus(Qt::Key_Return);
            ++returns;
            if (open && open->isVisible() && QApplication::focusWidget())
                focused << QApplication::focusWidget()->objectName();
        }
        if (open && open->isVisible())
            open->reject(); // Return never chose
    });
    list.GenerateDepreciation();
    // The handler holds a reference to a local list, so it must be removed before the test
    // returns.
    setHelpHandler(nullptr);
    EXPECT_EQ(helpOpened, QStringList{});
    EXPECT_EQ(focused, (QStringList{QStringLiteral("helpBtn"), QStringLiteral("selectBtn")}));
    EXPECT_EQ(returns, 3);
    ASSERT_EQ(list.gridCtrl.GetCount(), 1);
    EXPECT_EQ(list.gridCtrl.Get(0, col::DOCDATE.toString()).toString(), QStringLiteral("2025-03-31"));
}
