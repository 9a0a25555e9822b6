/*
 * Runs the main page in its window with column handlers supplied by the tests, and checks what
 * clicks and keys leave behind: title, shown column, enabled buttons and focus. A click on a
 * column button calls the handler set for its ColumnButton with a ColumnRun; the handler either
 * does its work at once or runs a panel, and the click returns when that is over. Which company is
 * open is shared state behind companyDbPath, companyName and companyTitle, filled by the fixture
 * and changed by some tests. Both handlers and company are set before a test builds its MainPage,
 * since they decide which buttons start enabled.
 */
#include "shellfixture.h"
#include "shell/companyopen.h"
#include "shell/mainwindow.h"
#include "support/tempcompany.h"
#include "ui/help.h"
#include "ui/messages.h"
#include "ui/panel.h"
#include "ui/uitest.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QKeyEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <stdexcept>

namespace {

// Every column button with the title its work runs under.
struct ButtonCase {
    ColumnButton id;
    // The part after "Lodrek - Firma - ". It can differ from the caption: the button "&Müügiarved"
    // runs under "Müügiarve".
    const char *title;
    bool panel; // runs a panel in place (else a work function or a modal window)
};

// A button is tried by EachButtonRunsUnderItsTitleAndGivesThePageBackWithItsColumn only if it has
// a row here, so a new ColumnButton needs one too.
const ButtonCase kButtons[] = {
    {ColumnButton::InvoiceReceivable, "Müügiarve", true},
    {ColumnButton::InvoicePayable, "Ostuarve", true},
    {ColumnButton::Outgoing, "Väljaminek", true},
    {ColumnButton::Incoming, "Sissetulek", true},
    {ColumnButton::BankPayment, "Maksekorraldus", true},
    {ColumnButton::BankReceipt, "Laekumine panka", true},
    {ColumnButton::CashPayment, "Kassamakse", true},
    {ColumnButton::CashReceipt, "Kassa laekumine", true},
    {ColumnButton::Entry, "Memoriaalorder", true},
    {ColumnButton::CEntry, "Perioodi sulgemine", true},
    {ColumnButton::Depreciation, "Põhivara kulum", true},
    {ColumnButton::AccountList, "Kontoplaan", true},
    {ColumnButton::BalanceRows, "Bilansiread", true},
    {ColumnButton::CashFlowRows, "Rahavoogude aruande read", true},
    {ColumnButton::ProfitRows, "Kasumi read", true},
    {ColumnButton::ItemList, "Artiklid", true},
    {ColumnButton::ClientList, "Kliendid", true},
    {ColumnButton::DepartmentList, "Osakonnad", true},
    {ColumnButton::ProjectList, "Projektid", true},
    {ColumnButton::FixAssetsList, "Põhivara", true},
    {ColumnButton::TaxList, "Maksud", true},
    {ColumnButton::BankList, "Pangakontod", true},
    {ColumnButton::FixAssetsTypeList, "Põhivara liik", true},
    {ColumnButton::TBalanceReport, "Käibeandmik", true},
    {ColumnButton::BalanceReport, "Bilanss", true},
    {ColumnButton::TaxReport, "Maksude aruanne", true},
    {ColumnButton::DayBookReport, "Päevaraamat", true},
    {ColumnButton::InvPayLedgerReport, "Ostureskontro", true},
    {ColumnButton::InvRecLedgerReport, "Müügireskontro", true},
    {ColumnButton::CashBookReport, "Kassaraamat", true},
    {ColumnButton::LedgerReport, "Pearaamat", true},
    {ColumnButton::ItemStatusReport, "Laoseis", true},
    {ColumnButton::ItemTurnoverReport, "Lao käive", true},
    {ColumnButton::FixAssetsReport, "Põhivara seis", true},
    {ColumnButton::ProfitReport, "Kasumiaruanne", true},
    {ColumnButton::CashFlowReport, "Rahavood", true},
    {ColumnButton::Organisation, "Ettevõte", true},
    {ColumnButton::EntryNo, "Kande nr", true},
    {ColumnButton::AccountInit, "Kontode algsaldod", true},
    {ColumnButton::ItemInit, "Artiklite algsaldod", true},
    {ColumnButton::ItemData, "Artiklite andmete arvutus", false},
    {ColumnButton::ItemCostRecalc, "Laohindade arvutus", false},
    {ColumnButton::BackUp, "Varukoopia", false},
    {ColumnButton::BackUpRestore, "Taasta varukoopiast", false},
    {ColumnButton::SepaPayment, "SEPA makse", false},
};

// The panels of the documents column and the actions other than the company
// data are built after the title is set; lists, reports and the company data
// build their panel first.
bool titleBeforeBuild(ColumnButton id)
{
    // Goes by position in the enum, so a new value must be put inside the range of its column.
    // InvoiceReceivable and AccountInit give true; ClientList and Organisation give false.
    return id <= ColumnButton::Depreciation || (id >= ColumnButton::EntryNo && id <= ColumnButton::SepaPayment);
}

// Keeps the window title as it was at construction. Compared with the title while the panel runs,
// it shows whether the title was set before the handler built its panel or only afterwards.
class Probe : public xParentCtrl {
public:
    QString titleWhileBuilt;
    explicit Probe(QWidget *w) : titleWhileBuilt(w->windowTitle()) {}
};

// Picks the column by enum range, then looks for the button by object name among its direct
// children. The column has to be right, because names such as balanceBtn, taxBtn and profitBtn
// occur in both lists and reports. Returns null if the column has no such button.
QPushButton *buttonOf(MainPage &page, ColumnButton id)
{
    const char *member = columnButtonInfo(id).member;
    // The casts give all branches of the conditional one type. The ranges rely on the enum running
    // through documents, lists, reports and actions in that order.
    QWidget *column = id <= ColumnButton::Depreciation ? static_cast<QWidget *>(&page.docs)
        : id <= ColumnButton::FixAssetsTypeList        ? static_cast<QWidget *>(&page.lists)
        : id <= ColumnButton::CashFlowReport           ? static_cast<QWidget *>(&page.reports)
                                                       : static_cast<QWidget *>(&page.actions);
    return column->findChild<QPushButton *>(QString::fromLatin1(member), Qt::FindDirectChildrenOnly);
}

// The button must exist, as the result of buttonOf is used without a check. Its parent is the
// column itself because buttonOf takes direct children only.
QWidget *columnOf(MainPage &page, ColumnButton id) { return buttonOf(page, id)->parentWidget(); }

// A main window with a company open and its page placed, as after start-up.
class MainPageTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // After a fatal failure here gtest skips the test body but still calls TearDown, where
        // window is then null and resetting it does nothing.
        ASSERT_TRUE(company.ok());
        window = std::make_unique<Lodrek>(); // no settings: it opens no company itself
        // Filled in directly instead of through OpenCompany. A page built afterwards takes the
        // company as open because the path is not empty.
        companyDbPath() = company.path();
        companyName() = QStringLiteral("Firma");
        companyTitle() = QStringLiteral("Lodrek - Firma");
    }
    void TearDown() override
    {
        closeCompanyDb(); // a test's own company files are gone by now
        companyDbPath().clear();
        // The window was made after ShellTest::SetUp, so it is destroyed before
        // ShellTest::TearDown. Left to the fixture's destructor it would outlive that call.
        window.reset();
        ShellTest::TearDown();
    }
    TempCompany company;
    std::unique_ptr<Lodrek> window;
};

} // namespace

TEST_F(MainPageTest, ButtonsWithoutAHandlerStayDisabled)
{
    // An empty handler is enough: that there is one enables the button, not what it does. The
    // disabled buttons below count on no handler being left over for them from another test.
    setColumnHandler(ColumnButton::AccountList, [](ColumnRun &) {});
    MainPage page;
    EXPECT_TRUE(page.lists.accountBtn.isEnabled());
    EXPECT_FALSE(page.lists.clientBtn.isEnabled());
    EXPECT_FALSE(page.docs.invoiceReceivableBtn.isEnabled());
    EXPECT_TRUE(page.docsButton.isEnabled()); // a company is open
}

TEST_F(MainPageTest, PageButtonsOffWithoutACompany)
{
    // Only the path is cleared while name and title stay, so it is the path alone that tells the
    // page no company is open.
    companyDbPath().clear();
    MainPage page;
    for (QPushButton *b : {&page.docsButton, &page.listsButton, &page.reportsButton, &page.actionsButton})
        EXPECT_FALSE(b->isEnabled());
    for (QPushButton *b : {&page.orgSelButton, &page.helpButton, &page.closeButton})
        EXPECT_TRUE(b->isEnabled());
}

TEST_F(MainPageTest, PageButtonShowsItsColumnAndAgainTheBlankOneEscLeavesTheBlankOne)
{
    MainPage page;
    EXPECT_EQ(page.shownColumn(), &page.blank);
    page.docsButton.click();
    EXPECT_EQ(page.shownColumn(), &page.docs);
    // The page itself is never shown here, so isVisible would be false for every column. isHidden
    // tells whether this column was put away.
    EXPECT_FALSE(page.docs.isHidden());
    page.docsButton.click();
    EXPECT_EQ(page.shownColumn(), &page.blank);
    EXPECT_TRUE(page.docs.isHidden());

    // Goes straight from one column to another, without the blank one in between; the first must
    // still be hidden.
    page.listsButton.click();
    page.reportsButton.click();
    EXPECT_EQ(page.shownColumn(), &page.reports);
    EXPECT_TRUE(page.lists.isHidden());
    // Handed to Key directly, which returns true for a key it has used. That Esc also gets here
    // from a button in a column is checked in ActionsColumnSwallowsItsLetters.
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    EXPECT_TRUE(page.Key(&esc));
    EXPECT_EQ(page.shownColumn(), &page.blank);
    EXPECT_TRUE(page.reports.isHidden());
    // The columns stand under the button row.
    EXPECT_EQ(page.reports.pos(), QPoint(0, 55));
}

TEST_F(MainPageTest, EachButtonRunsUnderItsTitleAndGivesThePageBackWithItsColumn)
{
    // The handlers write to these by reference, and the second loop reads them after each click.
    QString titleWhileRunning, titleWhileBuilt;
    bool pageHiddenWhileRunning = false;
    for (const ButtonCase &bc : kButtons) {
        // The flag is copied into the handler because bc is gone once this loop ends, while the
        // handler runs in the next one.
        setColumnHandler(bc.id, [&, panel = bc.panel](ColumnRun &run) {
            if (!panel) {
                titleWhileRunning = run.window()->windowTitle();
                return;
            }
            Probe probe(run.window());
            titleWhileBuilt = probe.titleWhileBuilt;
            // The timer fires only once runPanel processes events, so its body sees the panel
            // running. It also has to close the panel, or runPanel would not return. With the
            // probe as context the call is dropped if the probe is gone first.
            QTimer::singleShot(0, &probe, [&] {
                titleWhileRunning = run.window()->windowTitle();
                pageHiddenWhileRunning = run.page().isHidden() && currentPanel() == &probe;
                probe.ClosePanel();
            });
            run.runPanel(probe);
        });
    }
    Lodrek &w = *window;
    MainPage page;
    w.host()->SetMainPage(&page);
    // Set by hand because no OpenCompany has run to do it. Panels built before their own title is
    // set must find exactly this one.
    w.setWindowTitle(companyTitle());
    w.show();

    for (const ButtonCase &bc : kButtons) {
        SCOPED_TRACE(bc.title);
        QPushButton *b = buttonOf(page, bc.id);
        ASSERT_NE(b, nullptr);
        ASSERT_TRUE(b->isEnabled());
        QWidget *column = columnOf(page, bc.id);
        // A run has to leave its column shown, so this switches only when the table passes to
        // another column, as from Depreciation to AccountList.
        if (page.shownColumn() != column)
            page.ShowPanel(column);
        // Cleared before each click, so that a handler which did not run cannot pass on the values
        // of the button before it.
        pageHiddenWhileRunning = false;
        titleWhileRunning.clear();
        titleWhileBuilt.clear();
        // Comes back only when the handler has returned, its panel included, so the results can be
        // read right after it.
        b->click();
        const QString expected = QStringLiteral("Lodrek - Firma - ") + QString::fromUtf8(bc.title);
        EXPECT_EQ(titleWhileRunning, expected);
        if (bc.panel) {
            EXPECT_TRUE(pageHiddenWhileRunning);
            // AccountList, for one, is built under "Lodrek - Firma" but runs under "Lodrek - Firma
            // - Kontoplaan", so its title is set between the two. InvoiceReceivable has its full
            // title already when built.
            EXPECT_EQ(titleWhileBuilt, titleBeforeBuild(bc.id) ? expected : QStringLiteral("Lodrek - Firma"));
        }
        EXPECT_EQ(w.windowTitle(), "Lodrek - Firma");
        EXPECT_EQ(page.shownColumn(), column);
        EXPECT_FALSE(page.isHidden());
        EXPECT_EQ(currentPanel(), &page);
    }
}

TEST_F(MainPageTest, TitleAfterwardsIsTheCompanyTitleAsTheActionLeftIt)
{
    QString titleAfterReopen;
    setColumnHandler(ColumnButton::BackUpRestore, [&](ColumnRun &run) {
        ReopenCompany(true); // as a restore does: the company comes back under its new data
        titleAfterReopen = run.window()->windowTitle();
        // Changed after the reopening, to a title that nothing else gives. The window can show it
        // afterwards only if the page reads companyTitle when the action ends, not before it
        // starts.
        companyTitle() = QStringLiteral("Lodrek - Taastatud");
    });
    setColumnHandler(ColumnButton::SepaPayment, [](ColumnRun &) { throw std::runtime_error("katki"); });
    Lodrek &w = *window;
    MainPage page;
    w.host()->SetMainPage(&page);
    page.actions.bckUpRestoreBtn.click();
    EXPECT_EQ(titleAfterReopen, "Lodrek - Firma - Taasta varukoopiast"); // the action's title stays while it runs
    EXPECT_EQ(w.windowTitle(), "Lodrek - Taastatud");

    // Has to exist before the click, because the dialog that reports the exception comes up during
    // it.
    ScriptedDialogs dialogs;
    page.actions.sepaPaymentBtn.click(); // a failing action is reported, never fatal
    EXPECT_EQ(dialogs.count(), 1);
    EXPECT_EQ(w.windowTitle(), "Lodrek - Taastatud");
}

// A backup or restore after which the company does not open again leaves no
// company open: the column it was started from goes too, so none of its
// buttons can start work on a closed company.
TEST_F(MainPageTest, CompanyThatDoesNotOpenAgainLeavesTheBlankPage)
{
    for (ColumnButton id : {ColumnButton::BackUp, ColumnButton::BackUpRestore}) {
        // A company of the test's own, since the handler deletes the file; a fresh one is made for
        // each round.
        TempCompany lost;
        ASSERT_TRUE(OpenCompany(lost.path(), QStringLiteral("Firma")));
        setColumnHandler(id, [&](ColumnRun &) {
            // Closed before the removal, as some platforms refuse to delete a file that is held
            // open. ReopenCompany then finds no file and fails.
            closeCompanyDb();
            QFile::remove(lost.path());
            // True for the restore and false for the backup, so reopening is seen to fail both
            // ways.
            ReopenCompany(id == ColumnButton::BackUpRestore);
        });
        Lodrek &w = *window;
        MainPage page;
        w.host()->SetMainPage(&page);
        page.actionsButton.click();
        // Without the actions column on show at the start, finding the blank one afterwards would
        // prove nothing.
        ASSERT_EQ(page.shownColumn(), &page.actions);
        ScriptedDialogs dialogs;
        buttonOf(page, id)->click();
        // Comparing the whole list also makes sure that the failure is reported once and that no
        // second dialog follows.
        EXPECT_EQ(
            dialogs.texts(),
            QStringList{
                QStringLiteral("Andmebaasi ei õnnestunud avada\nFaili %1 ei saanud lugeda: faili pole olemas").arg(lost.path())});
        EXPECT_TRUE(companyDbPath().isEmpty());
        EXPECT_EQ(page.shownColumn(), &page.blank);
        EXPECT_TRUE(page.actions.isHidden());
        for (QPushButton *b : {&page.docsButton, &page.listsButton, &page.reportsButton, &page.actionsButton})
            EXPECT_FALSE(b->isEnabled());
        EXPECT_EQ(w.windowTitle(), "Lodrek");
    }
}

TEST_F(MainPageTest, CompanySelectionSetsButtonsAndTitle)
{
    TempCompany other;
    Lodrek &w = *window;
    MainPage page;
    w.host()->SetMainPage(&page);
    // Puts a column on show, so that the blank one after the selection is a real change.
    page.actionsButton.click();

    // Cancelled with no company open: buttons stay off, the title "Lodrek".
    CloseCompany();
    // A selector returns nothing, so the page can tell the outcome only from the company that is
    // open afterwards. One that does nothing therefore stands for a cancelled selection.
    setCompanySelector([](QWidget *) {});
    page.SelectCompany();
    EXPECT_EQ(page.shownColumn(), &page.blank);
    EXPECT_FALSE(page.docsButton.isEnabled());
    EXPECT_EQ(w.windowTitle(), "Lodrek");

    // The same page must switch its buttons on again and take the title from the new company's
    // name: "Teine" gives "Lodrek - Teine".
    setCompanySelector([&](QWidget *) { OpenCompany(other.path(), QStringLiteral("Teine")); });
    page.SelectCompany();
    EXPECT_TRUE(page.docsButton.isEnabled());
    EXPECT_EQ(w.windowTitle(), "Lodrek - Teine");
}

// The column claims the access-key override of its letters, so Qt delivers
// them as plain key presses, which the column then swallows.
TEST_F(MainPageTest, ActionsColumnSwallowsItsLetters)
{
    MainPage page;
    page.actionsButton.click();
    // Events are sent straight to this button, so it need not have the real focus. A key event it
    // leaves ignored goes on to its parents, which is how the column and the page get it.
    QPushButton *focused = &page.actions.bckUpBtn;

    // Key events start out accepted. The ignore() makes isAccepted() true only if some widget on
    // the way took the event; without it every check would come out true.
    const auto overrideClaimed = [&](Qt::Key key, Qt::KeyboardModifiers mods) {
        QKeyEvent e(QEvent::ShortcutOverride, key, mods);
        e.ignore();
        QCoreApplication::sendEvent(focused, &e);
        return e.isAccepted();
    };
    const auto pressSwallowed = [&](Qt::Key key, Qt::KeyboardModifiers mods) {
        QKeyEvent e(QEvent::KeyPress, key, mods);
        e.ignore();
        QCoreApplication::sendEvent(focused, &e);
        return e.isAccepted();
    };
    // With Alt the letters are both claimed and swallowed, and plain ones are swallowed too. Ctrl,
    // Shift and Alt with Shift are not claimed, so shortcuts with those modifiers are left alone.
    for (Qt::Key key : {Qt::Key_K, Qt::Key_L, Qt::Key_M, Qt::Key_O, Qt::Key_S, Qt::Key_T, Qt::Key_V}) {
        EXPECT_TRUE(overrideClaimed(key, Qt::AltModifier)) << key;
        EXPECT_TRUE(pressSwallowed(key, Qt::AltModifier)) << key;
        EXPECT_TRUE(pressSwallowed(key, Qt::NoModifier)) << key;
        EXPECT_FALSE(overrideClaimed(key, Qt::ControlModifier)) << key;
        EXPECT_FALSE(overrideClaimed(key, Qt::ShiftModifier)) << key;
        EXPECT_FALSE(overrideClaimed(key, Qt::AltModifier | Qt::ShiftModifier)) << key;
    }
    // These are access keys in this very column: "Artiklite al&gsaldod", "Varukoo&pia" and
    // "&Ettevõte". If the column claimed them, Alt with the letter would no longer press the
    // button.
    for (Qt::Key key : {Qt::Key_G, Qt::Key_P, Qt::Key_E})
        EXPECT_FALSE(overrideClaimed(key, Qt::AltModifier)) << key;
    // Esc still reaches the page.
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(focused, &esc);
    EXPECT_EQ(page.shownColumn(), &page.blank);
}

// A column button whose letter a page button has shows its caption with
// nothing underlined; the page buttons keep theirs.
TEST_F(MainPageTest, PageButtonsKeepTheLettersAColumnButtonShares)
{
    MainPage page;
    // On the bare forms these captions are "Maksu&d" and "&Taasta varukoopiast". D belongs to
    // "&Dokumendid" and T to "&Toimingud", so on the page the column buttons lose their mark. E
    // and P are on no page button, so the last two captions keep theirs.
    const std::pair<QPushButton *, const char *> shown[] = {
        {&page.docsButton, "&Dokumendid"},
        {&page.actionsButton, "&Toimingud"},
        {&page.reports.taxBtn, "Maksud"},
        {&page.actions.bckUpRestoreBtn, "Taasta varukoopiast"},
        {&page.reports.tBalanceBtn, "Käib&eandmik"},
        {&page.actions.bckUpBtn, "Varukoo&pia"},
    };
    for (const auto &[button, text] : shown)
        EXPECT_EQ(button->text().toStdString(), text);
}

TEST_F(MainPageTest, F1OpensTheTableOfContentsWhicheverColumnIsShown)
{
    QStringList opened;
    setHelpHandler([&](const QString &id) { opened << id; });
    MainPage page;
    page.listsButton.click();
    QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    // Sent to a button inside the column, so the key has to make its way up to the page before
    // help opens.
    QCoreApplication::sendEvent(&page.lists.clientBtn, &f1);
    page.helpButton.click();
    // The handler refers to the local list, so it is taken out before the test ends.
    setHelpHandler(nullptr);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(opened, (QStringList{QString(), QString()})); // empty: the contents
    EXPECT_EQ(page.shownColumn(), &page.lists);
}

TEST_F(MainPageTest, WindowIgnoresItsCloseBoxWhileAPanelRuns)
{
    bool stillOpen = false;
    setColumnHandler(ColumnButton::ClientList, [&](ColumnRun &run) {
        xParentCtrl panel;
        // Runs inside the panel's event loop, so close() meets a running panel. ClosePanel comes
        // last, since it lets runPanel return.
        QTimer::singleShot(0, &panel, [&] {
            run.window()->close();
            stillOpen = run.window()->isVisible();
            panel.ClosePanel();
        });
        run.runPanel(panel);
    });
    Lodrek &w = *window;
    MainPage page;
    w.host()->SetMainPage(&page);
    // The window has to be on screen, as isVisible() would otherwise be false whether or not the
    // close was ignored.
    w.show();
    page.lists.clientBtn.click();
    EXPECT_TRUE(stillOpen);
    EXPECT_TRUE(w.isVisible());
    // The same call closes the window once no panel runs, so the refusal lasts no longer than the
    // panel.
    w.close();
    EXPECT_FALSE(w.isVisible());
}

// After the company selection, whichever way it was opened and whatever it
// ended in, the focus is where it was before it: on the page button that had
// it, on the first page button when the control that had it went away with
// its column (or was not there), on "Vali ettevõte" only when that had it.
TEST_F(MainPageTest, FocusComesBackWhereItWasAfterTheCompanySelection)
{
    TempCompany other;
    // Gives invoiceReceivableBtn a handler so that it is enabled; a disabled button could not take
    // the focus in the case below.
    setColumnHandler(ColumnButton::InvoiceReceivable, [](ColumnRun &) {});
    Lodrek &w = *window;
    MainPage page;
    w.host()->SetMainPage(&page);
    ASSERT_TRUE(showActive(w));
    // Alt and the letter of "Val&i ettevõte", to the control that has the focus.
    const auto press = [](QWidget *focused) { QTest::keyClick(focused, Qt::Key_I, Qt::AltModifier); };
    const struct {
        const char *what;
        std::function<QWidget *()> focus; // puts the focus somewhere, returns where
        // Starts the selection and is given the control that focus returned. The mouse case does
        // not use it: its click goes to orgSelButton and moves the focus there first, so that
        // button is expected afterwards.
        std::function<void(QWidget *)> select;
        std::function<QWidget *()> expected;
    } cases[] = {
        {"\"Dokumendid\", Alt+I", [&] { return &page.docsButton; }, press, [&] { return &page.docsButton; }},
        {"\"Nimekirjad\", Alt+I", [&] { return &page.listsButton; }, press, [&] { return &page.listsButton; }},
        {"\"Aruanded\", Alt+I", [&] { return &page.reportsButton; }, press, [&] { return &page.reportsButton; }},
        {"\"Toimingud\", Alt+I", [&] { return &page.actionsButton; }, press, [&] { return &page.actionsButton; }},
        {"\"Abi F1\", Alt+I", [&] { return &page.helpButton; }, press, [&] { return &page.helpButton; }},
        {"\"Välju\", Alt+I", [&] { return &page.closeButton; }, press, [&] { return &page.closeButton; }},
        {"a button of the documents column, Alt+I",
         [&] {
             // A button in a hidden column cannot take the focus, so the column is opened first.
             // docsButton toggles, so the column must not be on show already when this runs.
             page.docsButton.click();
             return static_cast<QWidget *>(&page.docs.invoiceReceivableBtn);
         },
         press, [&] { return &page.docsButton; }},
        {"\"Vali ettevõte\", Space", [&] { return &page.orgSelButton; },
         [](QWidget *focused) { QTest::keyClick(focused, Qt::Key_Space); }, [&] { return &page.orgSelButton; }},
        {"\"Aruanded\", a click on \"Vali ettevõte\"", [&] { return &page.reportsButton; },
         [&](QWidget *) { QTest::mouseClick(&page.orgSelButton, Qt::LeftButton); }, [&] { return &page.orgSelButton; }},
    };
    const struct {
        const char *what;
        CompanySelector selector;
    } endings[] = {
        {"cancelled",
         [](QWidget *parent) {
             // A real modal dialog, because it takes the activation from the window, and getting
             // the focus back after that is what is tested. The timer is started before exec() and
             // fires inside its loop, which ends the dialog.
             QDialog selection(parent);
             QTimer::singleShot(0, &selection, &QDialog::reject);
             selection.exec();
         }},
        {"another company opened",
         [&](QWidget *parent) {
             QDialog selection(parent);
             QTimer::singleShot(0, &selection, &QDialog::accept);
             selection.exec();
             // Opened only after the dialog has ended, so the page changes its buttons and title
             // while the focus is still to be given back.
             OpenCompany(other.path(), QStringLiteral("Teine"));
         }},
    };
    for (const auto &ending : endings) {
        SCOPED_TRACE(ending.what);
        int selections = 0;
        // Wraps the ending's selector to count its calls, so that a case can tell its own
        // selection from earlier ones.
        setCompanySelector([&](QWidget *parent) {
            ++selections;
            ending.selector(parent);
        });
        for (const auto &c : cases) {
            SCOPED_TRACE(c.what);
            // The dialog of the case before took the activation, so the window is made active
            // again before the focus is placed.
            ASSERT_TRUE(showActive(w));
            QWidget *focused = c.focus();
            focused->setFocus(Qt::TabFocusReason);
            // The focus may arrive only after some events have been handled. The wait ends as soon
            // as the condition holds, so the long limit costs time only on failure.
            ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == focused; }, 60000));
            const int before = selections;
            c.select(focused);
            // The count goes up before the dialog opens, yet the dialog is over by the time the
            // test goes on: whether the selection runs inside select or inside this wait, its
            // modal loop has to finish first.
            ASSERT_TRUE(QTest::qWaitFor([&] { return selections == before + 1; }, 60000));
            // The control the window gives the focus to as it is active again.
            QWidget *now = w.focusWidget();
            // The window's own focus widget is known even before the window is active again, when
            // QApplication::focusWidget() can still be null. It may itself be null if nothing has
            // the focus, so the message checks before reading the name.
            EXPECT_EQ(now, c.expected()) << (now ? now->objectName().toStdString() : std::string("nothing"));
        }
    }
}
