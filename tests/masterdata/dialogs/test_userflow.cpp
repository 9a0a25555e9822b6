/*
 * Drives the editors through key presses, button clicks and focus changes, then checks the texts
 * shown, the message boxes and the rows stored. UserFlowTest adds a main window and sets the
 * global company path, name and title, which TearDown puts back. Answers to questions are queued
 * in boxes before the action that asks. An editor opened from the lists column is handled in a
 * callback set before the click, while the item test works on a dialog of its own without a main
 * window.
 */
#include "mdfixture.h"

#include "masterdata/dialogs/balancedlg.h"
#include "masterdata/dialogs/codelistdlg.h"
#include "masterdata/dialogs/itemdlg.h"
#include "masterdata/dialogs/registration.h"
#include "masterdata/dialogs/taxdlg.h"
#include "shell/columnbuttons.h"
#include "shell/mainpage.h"
#include "shell/mainwindow.h"
#include "ui/help.h"
#include "ui/lookups.h"
#include "ui/ontop.h"
#include "shell/columnbuttons_fortests.h"

#include <QTemporaryDir>
#include <QTest>

// As a user works: the lists column opens an editor in the main window, a
// row is typed and saved, and the editor is closed with Esc.

namespace {

// Sends the events straight to the widget, so it needs no focus. The characters go one at a time,
// as from a keyboard, so that the field can change each as it arrives; the key code stays unknown
// because the text carries the character.
void typeInto(QWidget *w, const QString &text)
{
    for (QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &press);
    }
}

} // namespace

class UserFlowTest : public MasterDataTest {
protected:
    void SetUp() override
    {
        MasterDataTest::SetUp();
        ASSERT_TRUE(settingsDir.isValid());
        // The settings file lies in a temporary directory, so a run neither reads nor changes the
        // settings of the user.
        window = std::make_unique<Lodrek>(settingsDir.path() + QStringLiteral("/Lodrek.cfg"));
        companyDbPath() = company->path();
        companyName() = QStringLiteral("Firma");
        companyTitle() = QStringLiteral("Lodrek - Firma");
        // Connects the buttons of the lists column with their editors. clearColumnHandlers in
        // TearDown undoes it, so that the handlers do not reach into later tests.
        registerMasterDataButtons();
    }
    void TearDown() override
    {
        clearColumnHandlers();
        window.reset();
        companyDbPath().clear();
        companyName().clear();
        companyTitle() = programTitle();
        MasterDataTest::TearDown();
    }
    // Declared before the window so that it is destroyed after it, and the directory still exists
    // for as long as the window does.
    QTemporaryDir settingsDir;
    std::unique_ptr<Lodrek> window;
};

TEST_F(UserFlowTest, DepartmentTypedSavedAndOfferedAfterEsc)
{
    window->show();
    MainPage page;
    window->host()->SetMainPage(&page);
    window->setWindowTitle(companyTitle());
    QString titleWhileOpen;
    bool ran = false;
    // Set before the click further down. An ASSERT in here leaves the lambda alone, so ran is
    // checked outside: it stays false if the panel never came up or was of another class.
    whenPanelOnTop([&](xParentCtrl *top) {
        auto *dlg = dynamic_cast<DepartmentDlg *>(top);
        ASSERT_NE(dlg, nullptr);
        ran = true;
        // Taken while the panel is open, because the title goes back to that of the company when
        // it closes.
        titleWhileOpen = window->windowTitle();
        dlg->addBtn.click();
        auto *code = dynamic_cast<EditField *>(dlg->gridCtrl.Column(QStringLiteral("DEPARTMENTID")).Editor());
        ASSERT_NE(code, nullptr);
        typeInto(code, QStringLiteral("ladu ä"));
        // Queued before Esc, which brings up the question whether to save.
        boxes->answer(ScriptedDialogs::Yes);
        QTest::keyClick(code, Qt::Key_Escape); // in the open row: the panel closes, asking first
        // Closes the panel if Esc did not, so that a failure shows in the checks below and the
        // panel is not left running.
        if (dlg->IsRunning())
            dlg->closeBtn.click();
    });
    page.lists.departmentBtn.click();
    EXPECT_TRUE(ran);
    EXPECT_EQ(titleWhileOpen, QStringLiteral("Lodrek - Firma - Osakonnad"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Lodrek - Firma"));
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("Kas salvestada muutused?")});
    // Typed as "ladu ä" and stored in capitals with the accent kept. The look-up list must offer
    // the new code at once, without the company being opened again.
    EXPECT_EQ(count(QStringLiteral("DEPARTMENT"), QStringLiteral("DEPARTMENTID = 'LADU Ä'")), 1);
    EXPECT_GE(departmentLookup().FindKey(QStringLiteral("LADU Ä")), 0);
}

TEST_F(UserFlowTest, EditorKeysFindAndHelp)
{
    QStringList topics;
    // The handler refers to the local topics, so it is taken away again before the test ends.
    setHelpHandler([&](const QString &id) { topics << id; });
    {
        TaxDlg dlg;
        QTest::keyClick(&dlg, Qt::Key_F1);
        dlg.helpBtn.click();
        BalanceDlg p(QStringLiteral("P"));
        QTest::keyClick(&p, Qt::Key_F1);
        // The find window is modal and holds up the key click that opens it, so its Esc has to be
        // queued first. The timer fires once the window runs its own event loop.
        QTimer::singleShot(0, [] {
            if (QWidget *w = QApplication::activeModalWidget())
                QTest::keyClick(w, Qt::Key_Escape);
        });
        QTest::keyClick(&dlg, Qt::Key_F, Qt::ControlModifier); // the find window, cancelled
    }
    setHelpHandler({});
    EXPECT_EQ(topics,
              (QStringList{QStringLiteral("topic://Lodrek/app/Maksud$et-ee"), QStringLiteral("topic://Lodrek/app/Maksud$et-ee"),
                           QStringLiteral("topic://Lodrek/app/Kasumiread$et-ee")}));
    EXPECT_EQ(boxes->count(), 0);
}

TEST_F(UserFlowTest, EscOnAnEmptyNewRowIsRefusedAndTheListStaysOpen)
{
    ProjectDlg dlg;
    dlg.AddRow();
    auto *code = dynamic_cast<EditField *>(dlg.gridCtrl.Column(QStringLiteral("PROJECTID")).Editor());
    ASSERT_NE(code, nullptr);
    QTest::keyClick(code, Qt::Key_Escape);
    // The one box is the refusal itself. The question whether to save is not asked for a row that
    // cannot be saved.
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("Kood peab olema täidetud")});
    EXPECT_TRUE(dlg.gridCtrl.IsEdit());
    EXPECT_EQ(Params().slot(38), QString()); // not closed
    // Dropping the new row is the way out of it; the count then shows that the single project from
    // before is what remains.
    dlg.rejectBtn.click();
    EXPECT_EQ(dlg.gridCtrl.GetCount(), 1);
}

TEST_F(UserFlowTest, CodeEditorsOfEachList)
{
    struct Case {
        const char *what;
        std::function<std::unique_ptr<ListEditor>()> make;
        const char *column;
        const char *typed;
        const char *shown;
        int maxChars; // 0: no limit
    };
    // The same "äb" becomes "ÄB" as a department code and "AB" as a project code, while a tax name
    // keeps its case.
    const std::vector<Case> cases{
        {"department code keeps accents", [] { return std::make_unique<DepartmentDlg>(); }, "DEPARTMENTID", "äb", "ÄB", 15},
        {"project code folds to ASCII", [] { return std::make_unique<ProjectDlg>(); }, "PROJECTID", "äb", "AB", 15},
        {"tax code", [] { return std::make_unique<TaxDlg>(); }, "TAXID", "a1b", "A1B", 3},
        {"tax name", [] { return std::make_unique<TaxDlg>(); }, "NAME", "Käibemaks", "Käibemaks", 30},
        {"scheme code", [] { return std::make_unique<BalanceDlg>(QStringLiteral("B")); }, "ROWNO", "ab", "AB", 0},
    };
    for (const Case &c : cases) {
        std::unique_ptr<ListEditor> dlg = c.make();
        auto *edit = dynamic_cast<EditField *>(dlg->gridCtrl.Column(QString::fromLatin1(c.column)).Editor());
        ASSERT_NE(edit, nullptr) << c.what;
        edit->clear();
        typeInto(edit, QString::fromUtf8(c.typed));
        EXPECT_EQ(edit->text(), QString::fromUtf8(c.shown)) << c.what;
        // Fills the field to its limit and types one more character at the end: with a limit of 3,
        // "XXX" must not grow. end(false) moves the cursor without selecting, since a Y typed over
        // a selection would replace it and the length would prove nothing.
        if (c.maxChars > 0) {
            edit->setText(QString(c.maxChars, u'X'));
            edit->end(false);
            typeInto(edit, QStringLiteral("Y"));
            EXPECT_EQ(edit->text().size(), c.maxChars) << c.what;
        }
        EXPECT_EQ(edit->GetConvert().Scan(QStringLiteral(" X ")).toString().trimmed(), QStringLiteral("X")) << c.what;
    }
}

TEST_F(UserFlowTest, SchemeSignTextsStoreTheirSigns)
{
    BalanceDlg b(QStringLiteral("B"));
    BalanceDlg p(QStringLiteral("P"));
    auto *bSign = dynamic_cast<xCombo *>(b.gridCtrl.Column(QStringLiteral("SIGN")).Editor());
    auto *pSign = dynamic_cast<xCombo *>(p.gridCtrl.Column(QStringLiteral("SIGN")).Editor());
    ASSERT_TRUE(bSign && pSign);
    // Sets the text the user sees and returns the value the combo would store for it.
    const auto pick = [](xCombo *c, const char *text) {
        c->setText(QString::fromUtf8(text));
        return c->GetData();
    };
    EXPECT_EQ(pick(bSign, "Aktiva"), QStringLiteral("-"));
    EXPECT_EQ(pick(bSign, "Passiva"), QStringLiteral("+"));
    EXPECT_EQ(pick(pSign, "Kulu"), QStringLiteral("-"));
    EXPECT_EQ(pick(pSign, "Tulu"), QStringLiteral("+"));
    EXPECT_EQ(b.gridCtrl.Column(QStringLiteral("SIGN")).Caption(), QStringLiteral("A/P"));
    EXPECT_EQ(p.gridCtrl.Column(QStringLiteral("SIGN")).Caption(), QStringLiteral("T/K"));
}

// An item typed cell by cell as a user types it, Tab between the cells: the
// code folded, the type and the accounts completed from their lists. (No
// main window here: it sets up the look-up lists afresh, as before a company
// is opened.)
using TypingTest = MasterDataTest;

TEST_F(TypingTest, ItemTypedAcrossItsRowIsStored)
{
    ItemDlg dlg;
    dlg.show();
    // QApplication::focusWidget gives null while the application has no active window, and the
    // loop below depends on it.
    QApplication::setActiveWindow(&dlg);
    dlg.addBtn.click();
    ASSERT_TRUE(dlg.gridCtrl.IsEdit());
    // Listed in the order in which Tab passes through the cells, because the loop types blindly
    // into whichever cell has the focus.
    const QStringList typed{QStringLiteral("vidin"), QStringLiteral("Vidin"), QStringLiteral("Ka"), QStringLiteral("24"),
                            QStringLiteral("12,5"),  QStringLiteral("10"),    QStringLiteral("80"), QStringLiteral("1430"),
                            QStringLiteral("5000"),  QStringLiteral("4000")};
    for (int i = 0; i < typed.size(); ++i) {
        QWidget *w = QApplication::focusWidget();
        ASSERT_NE(w, nullptr) << i;
        // Selects what the cell already holds, so that the typed text replaces it and is not added
        // to it.
        if (auto *e = qobject_cast<QLineEdit *>(w))
            e->selectAll();
        QTest::keyClicks(w, typed[i]);
        // No Tab after the last cell: the row is to be ended by AcceptEdit and not by leaving it.
        if (i + 1 < typed.size())
            QTest::keyClick(w, Qt::Key_Tab);
    }
    boxes->answer(ScriptedDialogs::Yes);
    dlg.AcceptEdit();
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("Kas salvestada muutused?")});
    // "Ka" is completed to the type stored as G, and "12,5" becomes 12.5. The sum stays at the 80
    // typed, although 12.5 times 10 is 125. In SQL, joining with a null gives null, so a single
    // cell left unset would empty the whole result.
    EXPECT_EQ(
        scalar(QStringLiteral(
                   "select ITEMID || '|' || NAME || '|' || ITEMTYPE || '|' || TAXID || '|' || PRICE || '|' || AMOUNT || '|' "
                   "|| SUM || '|' || SACCOUNT || '|' || CACCOUNT || '|' || ACCOUNT from ITEMS where NAME = 'Vidin'"))
            .toString(),
        QStringLiteral("VIDIN|Vidin|G|24|12.5|10.0|80.0|1430|5000|4000"));
}
