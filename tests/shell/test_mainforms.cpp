/*
 * Lays out the main window's forms and dialogs at their design sizes and compares captions, object
 * names, button places and focus order with literal tables. A test builds a form on a plain
 * QWidget or QDialog, then checkButtons sizes it, runs its layout by hand and walks its direct
 * child buttons in the order they were added. The zoom set by the fixture makes a layout unit one
 * pixel, so the tables hold pixel rectangles. Forms with anchored or stretching controls are
 * resized a second time to see what moves and what stays.
 */
#include "forms/mainforms.h"
#include "forms/mainformsdialogs.h"
#include "ui/anchorlayout_fortests.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// The zoom is set outside the forms, so it has to be in place before a form is built and laid out,
// and TearDown puts it back so that it does not carry over into other tests.
class MainFormsTest : public ::testing::Test {
protected:
    void SetUp() override { anchorlayout::setZoomNumerators(99, 13); } // 1 unit = 1 pixel
    void TearDown() override { anchorlayout::setZoomNumerators(0, 0); }
};

// The id is compared with the object name and the caption with text(), which keeps the & marks, so
// a moved access key fails a test as well. In place, {88, 0, 84, 48} is x, y, width and height: it
// ends at x 172, where the next button begins.
struct Expect {
    const char *id;
    const char *caption;
    QRect place; // at the design size
};

// The owner's children in form order: caption, layout id, place, focus order.
template <class Form>
void checkButtons(Form &form, QSize design, std::initializer_list<Expect> expected)
{
    // The form is never shown, so a resize alone does not get its children placed. Setting the
    // geometry of the layout places them at once.
    form.resize(design);
    form.layout()->setGeometry(form.rect());
    EXPECT_EQ(form.minimumSize(), design);
    // Children are returned in the order they were added, not by place on the form, and buttons
    // inside nested widgets are left out.
    const auto buttons = form.template findChildren<QPushButton *>(Qt::FindDirectChildrenOnly);
    // Keeps at(i++) below within the list. The ASSERT leaves only this function; the calling test
    // goes on.
    ASSERT_EQ(size_t(buttons.size()), expected.size());
    int i = 0;
    for (const Expect &e : expected) {
        QPushButton *b = buttons.at(i++);
        EXPECT_EQ(b->objectName(), QString::fromLatin1(e.id));
        EXPECT_EQ(b->text(), QString::fromUtf8(e.caption)) << e.id;
        EXPECT_EQ(b->geometry(), e.place) << e.id;
    }
    // The next widget in the chain must be the very next button, so no other control may stand
    // between two buttons. Where the last button leads is not checked.
    for (int k = 0; k + 1 < buttons.size(); ++k)
        EXPECT_EQ(buttons.at(k)->nextInFocusChain(), buttons.at(k + 1)) << k;
    // A push button in a QDialog is auto-default unless told otherwise, and Enter could then press
    // it. This matters for the forms built on QDialog.
    for (QPushButton *b : buttons)
        EXPECT_FALSE(b->autoDefault()) << b->objectName().toStdString();
}

} // namespace

TEST_F(MainFormsTest, MainPageButtonsAndTheRightAnchoredExit)
{
    WithMainPageLayout<QWidget> page;
    EXPECT_EQ(page.objectName(), QStringLiteral("MainPageLayout"));
    checkButtons(page, {600, 400},
                 {{"docsButton", "&Dokumendid", {0, 0, 88, 48}},
                  {"listsButton", "&Nimekirjad", {88, 0, 84, 48}},
                  {"reportsButton", "&Aruanded", {172, 0, 84, 48}},
                  {"actionsButton", "&Toimingud", {256, 0, 84, 48}},
                  {"orgSelButton", "Val&i ettevõte", {340, 0, 84, 48}},
                  {"helpButton", "Abi F1", {424, 0, 84, 48}},
                  {"closeButton", "&Välju", {516, 0, 84, 48}}});
    // With 200 pixels more in width the exit button moves from 516 to 716 and still ends at the
    // right edge, while its neighbour stays at 424.
    page.resize(800, 400);
    page.layout()->setGeometry(page.rect());
    EXPECT_EQ(page.closeButton.geometry(), QRect(716, 0, 84, 48));
    EXPECT_EQ(page.helpButton.geometry(), QRect(424, 0, 84, 48));
}

TEST_F(MainFormsTest, DocumentsColumn)
{
    WithMainDocsLayout<QWidget> c;
    EXPECT_EQ(c.objectName(), QStringLiteral("MainDocsLayout"));
    // The columns are 172, 168 and 168 wide, 508 together, and four rows of 32 make 128. Eleven
    // buttons leave the cell at (340, 96) empty.
    checkButtons(c, {508, 128},
                 {{"invoiceReceivableBtn", "&Müügiarved", {0, 0, 172, 32}},
                  {"invoicePayableBtn", "&Ostuarved", {0, 32, 172, 32}},
                  {"outgoingBtn", "Väl&jaminek", {0, 64, 172, 32}},
                  {"incomingBtn", "&Sissetulek", {0, 96, 172, 32}},
                  {"bankPaymentBtn", "Maksekorrald&us", {172, 0, 168, 32}},
                  {"bankReceiptBtn", "&Laekumine panka", {172, 32, 168, 32}},
                  {"cashPaymentBtn", "&Kassamakse", {172, 64, 168, 32}},
                  {"cashReceiptBtn", "Kassa la&ekumine", {172, 96, 168, 32}},
                  {"entryBtn", "Memo&riaalorder", {340, 0, 168, 32}},
                  {"cEntryBtn", "Perioodi sul&gemine", {340, 32, 168, 32}},
                  {"depreciationBtn", "&Põhivara kulum", {340, 64, 168, 32}}});
}

TEST_F(MainFormsTest, ListsColumnStretchesItsRightColumnAndThreeLeftButtonsGrowDown)
{
    WithMainListsLayout<QWidget> c;
    // Form order differs from screen order here: cashFlowBtn at y 96 comes before profitBtn at y
    // 64, and the focus follows the form order.
    checkButtons(c, {508, 128},
                 {{"accountBtn", "&Kontoplaan", {0, 0, 172, 32}},
                  {"balanceBtn", "&Bilansiread", {0, 32, 172, 32}},
                  {"cashFlowBtn", "Rahavoog&ude read", {0, 96, 172, 32}},
                  {"profitBtn", "Ka&sumi read", {0, 64, 172, 32}},
                  {"itemBtn", "A&rtiklid", {172, 96, 168, 32}},
                  {"clientBtn", "K&liendid", {172, 0, 168, 32}},
                  {"departmentBtn", "&Osakonnad", {172, 32, 168, 32}},
                  {"projectBtn", "Pro&jektid", {172, 64, 168, 32}},
                  {"fixAssetsBtn", "&Põhivara", {340, 64, 168, 32}},
                  {"taxBtn", "&Maksud", {340, 32, 168, 32}},
                  {"bankBtn", "Pan&gakontod", {340, 0, 168, 32}},
                  {"fixAssetsTypeBtn", "Põ&hivara liik", {340, 96, 168, 32}}});
    // The form gets 100 pixels wider and 20 higher. accountBtn grows from 32 to 52 in height and
    // bankBtn from 168 to 268 in width, while cashFlowBtn and fixAssetsBtn keep their size.
    c.resize(608, 148);
    c.layout()->setGeometry(c.rect());
    EXPECT_EQ(c.accountBtn.geometry(), QRect(0, 0, 172, 52));
    EXPECT_EQ(c.cashFlowBtn.geometry(), QRect(0, 96, 172, 32));
    EXPECT_EQ(c.bankBtn.geometry(), QRect(340, 0, 268, 32));
    EXPECT_EQ(c.fixAssetsBtn.geometry(), QRect(340, 64, 168, 32));
}

TEST_F(MainFormsTest, ReportsColumnHasTheTaxButtonAloneInAFifthRow)
{
    WithMainReportsLayout<QWidget> c;
    // taxBtn is third in form order but stands at y 128, below the four full rows, which makes the
    // form 5 * 32 = 160 high.
    checkButtons(c, {508, 160},
                 {{"tBalanceBtn", "Käib&eandmik", {0, 0, 172, 32}},
                  {"balanceBtn", "&Bilanss", {0, 32, 172, 32}},
                  {"taxBtn", "Maksu&d", {340, 128, 168, 32}},
                  {"dayBookBtn", "Päevaraa&mat", {0, 96, 172, 32}},
                  {"invPayLedgerBtn", "Ost&ureskontro", {172, 0, 168, 32}},
                  {"invRecLedgerBtn", "Müü&gireskontro", {172, 32, 168, 32}},
                  {"cashBookBtn", "Ka&ssaraamat", {172, 64, 168, 32}},
                  {"ledgerBtn", "&Pearaamat", {172, 96, 168, 32}},
                  {"itemStatusBtn", "&Laoseis", {340, 0, 168, 32}},
                  {"itemTurnoverBtn", "La&o käive", {340, 32, 168, 32}},
                  {"fixAssetsBtn", "Põ&hivara seis", {340, 64, 168, 32}},
                  {"profitBtn", "&Kasumiaruanne", {0, 64, 172, 32}},
                  {"cashFlowBtn", "&Rahavood", {340, 96, 168, 32}}});
}

TEST_F(MainFormsTest, ActionsColumn)
{
    WithMainActionsLayout<QWidget> c;
    // Captions are compared exactly, so the space at the end of itemDataBtn's caption counts. Here
    // the middle column is the 172 wide one.
    checkButtons(c, {508, 128},
                 {{"itemInitBtn", "Artiklite al&gsaldod", {168, 0, 172, 32}},
                  {"itemDataBtn", "Artiklite and&mete arvutus ", {168, 32, 172, 32}},
                  {"itemCostRecalcBtn", "&Laohindade arvutus", {168, 64, 172, 32}},
                  {"accountInitBtn", "K&ontode algsaldod", {0, 64, 168, 32}},
                  {"entryNoBtn", "&Kande nr.", {0, 32, 168, 32}},
                  {"sepaPaymentBtn", "&SEPA makse", {340, 64, 168, 32}},
                  {"bckUpBtn", "Varukoo&pia", {340, 0, 168, 32}},
                  {"bckUpRestoreBtn", "&Taasta varukoopiast", {340, 32, 168, 32}},
                  {"organisationBtn", "&Ettevõte", {0, 0, 168, 32}}});
}

TEST_F(MainFormsTest, RestoreChoiceAndImportConfirmation)
{
    WithBackUpRestoreLayout<QDialog> r;
    EXPECT_EQ(r.objectName(), QStringLiteral("BackUpRestoreLayout"));
    // A margin of 4 surrounds three buttons of 64 by 20: 4 + 3 * 64 + 4 = 200 and 4 + 20 + 4 = 28.
    checkButtons(r, {200, 28},
                 {{"currentBtn", "&Praegune", {4, 4, 64, 20}},
                  {"allBtn", "&Kõik", {68, 4, 64, 20}},
                  {"otherBtn", "&Muu", {132, 4, 64, 20}}});

    // checkButtons looks at buttons only, so the labels and the edit field are compared member by
    // member after the same two layout steps.
    WithImportDlgLayout<QDialog> d;
    d.resize(412, 116);
    d.layout()->setGeometry(d.rect());
    EXPECT_EQ(d.minimumSize(), QSize(412, 116));
    EXPECT_EQ(d.dv___2.geometry(), QRect(16, 40, 380, 20));
    EXPECT_EQ(d.dv___1.geometry(), QRect(16, 60, 380, 20));
    EXPECT_EQ(d.confirmEdit.geometry(), QRect(16, 84, 64, 19));
    EXPECT_EQ(d.importBtn.geometry(), QRect(268, 84, 68, 20));
    EXPECT_EQ(d.cancelBtn.geometry(), QRect(336, 84, 68, 20));
    EXPECT_TRUE(d.dv___0.font().bold());
    // Read from the Disabled group, because that is the colour Qt uses for the text while the
    // label is disabled.
    EXPECT_EQ(d.dv___1.palette().color(QPalette::Disabled, QPalette::WindowText), QColor(255, 0, 0));
    // Added in the order 0, 1, 2 although they stand 0, 2, 1 on screen.
    const auto labels = d.findChildren<QLabel *>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(labels.size(), 3);
    EXPECT_EQ(labels.at(1), &d.dv___1);
}

TEST_F(MainFormsTest, CompanySelectionGridKeepsItsSizeAndSelectFollowsTheRightEdge)
{
    WithOrgSelectDlgLayout<QDialog> d;
    EXPECT_EQ(d.objectName(), QStringLiteral("OrgSelectDlgLayout"));
    checkButtons(d, {600, 400},
                 {{"addBtn", "&Lisa", {4, 4, 64, 20}},
                  {"addCopyBtn", "K&oopia", {68, 4, 64, 20}},
                  {"deleteBtn", "&Kustuta", {132, 4, 64, 20}},
                  {"acceptBtn", "&Salvesta", {196, 4, 64, 20}},
                  {"rejectBtn", "&Tühista", {260, 4, 64, 20}},
                  {"importBtn", "&Impordi", {352, 4, 64, 20}},
                  {"helpBtn", "&Abi", {440, 4, 64, 20}},
                  {"selectBtn", "&Vali", {532, 4, 64, 20}}});
    EXPECT_EQ(d.gridCtrl.geometry(), QRect(4, 28, 592, 368));
    EXPECT_FALSE(d.gridCtrl.IsSorting());
    EXPECT_FALSE(d.gridCtrl.IsMultiSorting());
    EXPECT_TRUE(d.gridCtrl.IsOneClickEdit());
    // Of the 100 by 50 pixels added, the grid takes none, while selectBtn moves from 532 to 632
    // and keeps its 4 pixels to the right edge.
    d.resize(700, 450);
    d.layout()->setGeometry(d.rect());
    EXPECT_EQ(d.gridCtrl.geometry(), QRect(4, 28, 592, 368));
    EXPECT_EQ(d.selectBtn.geometry(), QRect(632, 4, 64, 20));
}

TEST_F(MainFormsTest, SepaPaymentDate)
{
    WithSepaPayDateLayout<QDialog> d;
    checkButtons(d, {372, 28},
                 {{"helpBtn", "&Abi", {156, 4, 64, 20}},
                  {"selectBtn", "&Vali", {240, 4, 64, 20}},
                  {"cancelBtn", "&Katkesta", {304, 4, 64, 20}}});
    // The label and the date field are not buttons. Their places can be read right away because
    // checkButtons has already laid the form out at its design size.
    EXPECT_EQ(d.dv___0.text(), QString::fromUtf8("Makse kuupäev"));
    EXPECT_EQ(d.dv___0.geometry(), QRect(4, 4, 80, 20));
    EXPECT_EQ(d.dateEdit.geometry(), QRect(88, 4, 64, 20));
}
