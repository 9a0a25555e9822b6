/*
 * The main page: a row of buttons above a set of columns that share one place, of which one is
 * shown at a time. A click in a column goes through columndetail::bind to
 * MainPage::runColumnButton, which looks up the handler registered for that button and runs it.
 * Whether a company is open decides which page buttons work, and a company state handler keeps
 * buttons, column and window title in step with it. m_shown holds the visible column, and
 * m_actionRunning keeps that handler from changing the title during an action. Column handlers
 * must be registered before the page is built.
 */
#include "shell/mainpage.h"

#include "data/globals.h"
#include "shell/companyopen.h"
#include "shell/orgselect.h"
#include "ui/help.h"
#include "ui/lodrekimg.h"
#include "ui/messages.h"
#include "ui/readonlybooks.h"

#include <QKeyEvent>
#include <QPointer>
#include <exception>

namespace {

// A static inside a function is made at the first call, so a selector can be set however early
// that happens.
CompanySelector &companySelector()
{
    static CompanySelector s;
    return s;
}

// Columns stand under the page's button row, at their own standard size.
constexpr int kColumnTop = 55;

// setParent comes first because the geometry is relative to the parent. The column stays hidden
// until ShowPanel picks it.
void placeColumn(MainPage *page, QWidget *c)
{
    c->setParent(page);
    c->setGeometry(0, kColumnTop, c->minimumWidth(), c->minimumHeight());
    c->hide();
}

} // namespace

// With an empty selector, SelectCompany falls back to RunCompanySelection.
void setCompanySelector(CompanySelector selector) { companySelector() = std::move(selector); }

MainBlank::MainBlank(MainPage *page) : m_page(page) {}

// The handler is looked for once, here: a button whose handler is registered later stays disabled.
// The page is the connection's context, so the connection ends with the page.
void columndetail::bind(MainPage *page, std::initializer_list<std::pair<QPushButton *, ColumnButton>> buttons)
{
    for (const auto &[button, id] : buttons) {
        button->setEnabled(hasColumnHandler(id));
        // The init-capture copies id, which the lambda needs after the loop has ended.
        QObject::connect(button, &QPushButton::clicked, page, [page, id = id] { page->runColumnButton(id); });
    }
}

MainDocs::MainDocs(MainPage *page) : m_page(page)
{
    columndetail::bind(page,
                       {
                           {&invoiceReceivableBtn, ColumnButton::InvoiceReceivable},
                           {&invoicePayableBtn, ColumnButton::InvoicePayable},
                           {&outgoingBtn, ColumnButton::Outgoing},
                           {&incomingBtn, ColumnButton::Incoming},
                           {&bankPaymentBtn, ColumnButton::BankPayment},
                           {&bankReceiptBtn, ColumnButton::BankReceipt},
                           {&cashPaymentBtn, ColumnButton::CashPayment},
                           {&cashReceiptBtn, ColumnButton::CashReceipt},
                           {&entryBtn, ColumnButton::Entry},
                           {&cEntryBtn, ColumnButton::CEntry},
                           {&depreciationBtn, ColumnButton::Depreciation},
                       });
}

// Some buttons share a name with one in MainReports but have another id: balanceBtn is BalanceRows
// here and BalanceReport there.
MainLists::MainLists(MainPage *page) : m_page(page)
{
    columndetail::bind(page,
                       {
                           {&accountBtn, ColumnButton::AccountList},
                           {&balanceBtn, ColumnButton::BalanceRows},
                           {&cashFlowBtn, ColumnButton::CashFlowRows},
                           {&profitBtn, ColumnButton::ProfitRows},
                           {&itemBtn, ColumnButton::ItemList},
                           {&clientBtn, ColumnButton::ClientList},
                           {&departmentBtn, ColumnButton::DepartmentList},
                           {&projectBtn, ColumnButton::ProjectList},
                           {&fixAssetsBtn, ColumnButton::FixAssetsList},
                           {&taxBtn, ColumnButton::TaxList},
                           {&bankBtn, ColumnButton::BankList},
                           {&fixAssetsTypeBtn, ColumnButton::FixAssetsTypeList},
                       });
}

MainReports::MainReports(MainPage *page) : m_page(page)
{
    columndetail::bind(page,
                       {
                           {&tBalanceBtn, ColumnButton::TBalanceReport},
                           {&balanceBtn, ColumnButton::BalanceReport},
                           {&taxBtn, ColumnButton::TaxReport},
                           {&dayBookBtn, ColumnButton::DayBookReport},
                           {&invPayLedgerBtn, ColumnButton::InvPayLedgerReport},
                           {&invRecLedgerBtn, ColumnButton::InvRecLedgerReport},
                           {&cashBookBtn, ColumnButton::CashBookReport},
                           {&ledgerBtn, ColumnButton::LedgerReport},
                           {&itemStatusBtn, ColumnButton::ItemStatusReport},
                           {&itemTurnoverBtn, ColumnButton::ItemTurnoverReport},
                           {&fixAssetsBtn, ColumnButton::FixAssetsReport},
                           {&profitBtn, ColumnButton::ProfitReport},
                           {&cashFlowBtn, ColumnButton::CashFlowReport},
                       });
}

MainActions::MainActions(MainPage *page) : m_page(page)
{
    columndetail::bind(page,
                       {
                           {&itemInitBtn, ColumnButton::ItemInit},
                           {&itemDataBtn, ColumnButton::ItemData},
                           {&itemCostRecalcBtn, ColumnButton::ItemCostRecalc},
                           {&accountInitBtn, ColumnButton::AccountInit},
                           {&entryNoBtn, ColumnButton::EntryNo},
                           {&sepaPaymentBtn, ColumnButton::SepaPayment},
                           {&bckUpBtn, ColumnButton::BackUp},
                           {&bckUpRestoreBtn, ColumnButton::BackUpRestore},
                           {&organisationBtn, ColumnButton::Organisation},
                       });
    // A ShortcutOverride goes to the widget with the focus, which is one of these buttons and not
    // the column, so each button needs the filter.
    for (QPushButton *b : {&itemInitBtn, &itemDataBtn, &itemCostRecalcBtn, &accountInitBtn, &entryNoBtn, &sepaPaymentBtn,
                           &bckUpBtn, &bckUpRestoreBtn, &organisationBtn})
        b->installEventFilter(this);
}

// True for the listed letters alone or with Alt: K and Alt+K are swallowed, Ctrl+K and Alt+Shift+K
// are not. Modifiers outside the mask, such as the keypad's, are ignored. Both eventFilter and
// keyPressEvent ask here, so a claimed override is also swallowed as a key press.
bool MainActions::isSwallowedKey(const QKeyEvent *e)
{
    const auto mods = e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (mods != Qt::NoModifier && mods != Qt::AltModifier)
        return false;
    switch (e->key()) {
    case Qt::Key_K:
    case Qt::Key_L:
    case Qt::Key_M:
    case Qt::Key_O:
    case Qt::Key_S:
    case Qt::Key_T:
    case Qt::Key_V:
        return true;
    default:
        return false;
    }
}

bool MainActions::eventFilter(QObject *watched, QEvent *e)
{
    // An Alt+letter would fire a button's access key before any key press is
    // delivered; claiming the override turns it into a plain key press that
    // keyPressEvent then swallows.
    if (e->type() == QEvent::ShortcutOverride && isSwallowedKey(static_cast<QKeyEvent *>(e))) {
        e->accept();
        return true;
    }
    return QWidget::eventFilter(watched, e);
}

// A button passes a letter it does not use on to its parent, this column. Accepting it ends its
// way here; other keys go to the base class, which lets them travel on to the page.
void MainActions::keyPressEvent(QKeyEvent *e)
{
    if (isSwallowedKey(e)) {
        e->accept();
        return;
    }
    QWidget::keyPressEvent(e);
}

MainPage::MainPage()
{
    for (QWidget *c : {static_cast<QWidget *>(&blank), static_cast<QWidget *>(&docs), static_cast<QWidget *>(&lists),
                       static_cast<QWidget *>(&reports), static_cast<QWidget *>(&actions)})
        placeColumn(this, c);
    // The blank column takes the size of the documents column instead of its own minimum, so the
    // geometry placeColumn gave it is set again.
    blank.setMinimumSize(docs.minimumSize());
    blank.setGeometry(0, kColumnTop, docs.minimumWidth(), docs.minimumHeight());
    ShowPanel(&blank);
    // The page's buttons stand over every column and keep their letters
    // ("&Dokumendid" its D over "Maksu&d", "&Toimingud" its T over "&Taasta
    // varukoopiast").
    form::keepAccessKeys(this,
                         {&docsButton, &listsButton, &reportsButton, &actionsButton, &orgSelButton, &helpButton, &closeButton});

    docsButton.setIcon(LodrekImg::icon(u"MainDocs"));
    listsButton.setIcon(LodrekImg::icon(u"MainLists"));
    reportsButton.setIcon(LodrekImg::icon(u"Report"));
    actionsButton.setIcon(LodrekImg::icon(u"Actions"));
    orgSelButton.setIcon(LodrekImg::icon(u"OrgSelect"));
    helpButton.setIcon(LodrekImg::icon(u"Help"));
    closeButton.setIcon(LodrekImg::icon(u"Exit"));

    connect(&docsButton, &QPushButton::clicked, this, [this] { ShowPanel(&docs); });
    connect(&listsButton, &QPushButton::clicked, this, [this] { ShowPanel(&lists); });
    connect(&reportsButton, &QPushButton::clicked, this, [this] { ShowPanel(&reports); });
    connect(&actionsButton, &QPushButton::clicked, this, [this] { ShowPanel(&actions); });
    connect(&helpButton, &QPushButton::clicked, this, [this] { Help(); });
    connect(&closeButton, &QPushButton::clicked, this, [this] { ClosePanel(); });
    connect(&orgSelButton, &QPushButton::clicked, this, [this] { SelectCompany(); });

    // Whoever opens or closes a company (selection, restore, import, backup)
    // has the buttons and the title follow.
    // While a button's work runs its title stays; the title follows when the
    // work ends.
    // A company that did not open again (after a backup or restore) takes
    // the shown column with it: its buttons work only on an open company.
    setCompanyStateHandler([this] {
        updatePageButtons();
        if (companyDbPath().isEmpty() && m_shown != &blank)
            ShowPanel(&blank);
        if (!m_actionRunning)
            window()->setWindowTitle(companyTitle());
    });

    // The buttons' state is set before the focus, as a disabled button does not take it. With no
    // company open the focus is left for Activate to place.
    updatePageButtons();
    docsButton.setFocus();
}

// The state handler captures this page, so it must be gone before the page is.
MainPage::~MainPage() { setCompanyStateHandler(nullptr); }

// Asking for the column already shown goes back to the blank one, so a second click on
// "Dokumendid" closes the documents. A null column means the blank one too.
void MainPage::ShowPanel(QWidget *c)
{
    if (m_shown) {
        m_shown->hide();
        if (c == m_shown)
            c = &blank;
    }
    if (!c)
        c = &blank;
    c->show();
    m_shown = c;
}

void MainPage::updatePageButtons()
{
    const bool open = !companyDbPath().isEmpty();
    for (QPushButton *b : {&docsButton, &listsButton, &reportsButton, &actionsButton})
        b->setEnabled(open);
}

// Runs the company selection with the blank column shown and the column buttons off, then sets
// buttons, title and focus by the company open afterwards.
void MainPage::SelectCompany()
{
    // The buttons turned off during the selection pass the focus on (to
    // "Vali ettevõte"), so the control that had it gets it back after.
    const QPointer<QWidget> before = focusWidget();
    if (m_shown != &blank)
        ShowPanel(&blank);
    for (QPushButton *b : {&docsButton, &listsButton, &reportsButton, &actionsButton})
        b->setEnabled(false);
    if (companySelector())
        companySelector()(window());
    else
        RunCompanySelection(window());
    // Must precede the focus test below, which asks whether the earlier control is enabled again.
    // A button in a column hidden above fails the visibility test, so the focus then goes to the
    // first enabled page button.
    updatePageButtons();
    window()->setWindowTitle(companyTitle());
    if (before && before->isEnabled() && before->isVisible() && isAncestorOf(before))
        before->setFocus(Qt::OtherFocusReason);
    else
        focusFirstButton();
}

void MainPage::Help() { ShowHelpTopic(QString()); }

void MainPage::endPanel() { window()->close(); }

// Returns true for a key dealt with here. Escape and F1 count only without modifiers, so Shift+F1
// gives false.
bool MainPage::Key(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        if (m_shown)
            m_shown->hide();
        blank.show();
        m_shown = &blank;
        return true;
    }
    if (e->key() == Qt::Key_F1 && e->modifiers() == Qt::NoModifier) {
        Help();
        return true;
    }
    return false;
}

// Focus already inside the page is left where it is.
void MainPage::Activate()
{
    if (!focusWidget() || !isAncestorOf(focusWidget()))
        focusFirstButton();
}

void MainPage::focusFirstButton()
{
    // The first of the page's buttons that takes the focus: "Vali ettevõte"
    // while no company is open.
    for (QPushButton *b : {&docsButton, &listsButton, &reportsButton, &actionsButton, &orgSelButton}) {
        if (b->isEnabled()) {
            b->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

// Runs the action of one column button: handler looked up, changes to the books refused where they
// must be, title set, handler run, title put back to the company's.
void MainPage::runColumnButton(ColumnButton id)
{
    const ColumnHandler &handler = columnHandler(id);
    if (!handler)
        return;
    const ColumnButtonInfo &info = columnButtonInfo(id);
    // refuseBookChange is asked only for actions marked as changing the books, so the others run
    // without it.
    if (info.changesBooks && refuseBookChange())
        return;
    ColumnRun run(*this, info);
    if (info.titleFirst)
        run.setTitle();
    // An action can start another. Only the outermost run clears the flag, so after an inner one
    // ends the state handler still leaves the title alone.
    const bool outer = !m_actionRunning;
    m_actionRunning = true;
    // Both catch branches fall through to the lines below, so a failed action also clears the flag
    // and restores the title.
    try {
        handler(run);
    } catch (const std::exception &e) {
        // A failing action must not take the program down with it.
        ShowDbError(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        ShowDbError(QStringLiteral("Tundmatu viga"));
    }
    if (outer)
        m_actionRunning = false;
    window()->setWindowTitle(companyTitle());
}
