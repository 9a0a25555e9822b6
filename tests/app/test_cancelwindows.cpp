// Every window with a cancel ("Katkesta", "Tühista", Esc, the close box) and
// a field or grid cell the user may be typing in: the cancel drops what is
// typed there unread and ends the window, asking only where the window asks
// before it leaves; a row's own cancel drops the open row and the window
// stays.

#include "../masterdata/dialogs/mdfixture.h"
#include "core/convert.h"
#include "documents/dialogs/docdlg.h"
#include "documents/dialogs/docfilterdlg.h"
#include "exports/dialogs/sepaexport.h"
#include "exports/dialogs/taxreport.h"
#include "fixedassets/dialogs/assetdlg.h"
#include "fixedassets/dialogs/deprecdocdlg.h"
#include "forms/enddatedlg.h"
#include "forms/perioddlg.h"
#include "forms/smalldialogs.h"
#include "journal/dialogs/accountinitdocdlg.h"
#include "journal/dialogs/entryeditdlg.h"
#include "journal/dialogs/entrynodlg.h"
#include "ledgers/dialogs/clientledgerpanel.h"
#include "ledgers/dialogs/fixassetspanel.h"
#include "ledgers/dialogs/itemstatuspanel.h"
#include "ledgers/dialogs/itemturnoverpanel.h"
#include "ledgers/dialogs/ledgerpanels.h"
#include "masterdata/dialogs/accountdlg.h"
#include "masterdata/dialogs/balancedlg.h"
#include "masterdata/dialogs/bankdlg.h"
#include "masterdata/dialogs/clientdlg.h"
#include "masterdata/dialogs/codelistdlg.h"
#include "masterdata/dialogs/itemdlg.h"
#include "masterdata/dialogs/organisationdlg.h"
#include "masterdata/dialogs/taxdlg.h"
#include "payments/dialogs/paydocdlg.h"
#include "payments/dialogs/paymentlistdlg.h"
#include "reports/dialogs/statementpanels.h"
#include "shell/importdbdlg.h"
#include "shell/orgselect.h"
#include "stock/dialogs/iteminitdocdlg.h"
#include "ui/reportdlg.h"
#include "ui/uitest.h"
#include "windowarea.h"
#include "payments/dialogs/paydocdlg_fortests.h"

#include <QAbstractButton>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

namespace {

// A wait for what the user's action started (an access key's animated
// click), far longer than it takes.
constexpr int kGenerous = 20000;

const QString kAsked = QStringLiteral("Kas salvestada muutused?");

// The company list of the company selection, in the folder the program
// keeps it in.
const QByteArray kCompanyList = "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\r\n<FileList>\r\n"
                                "\t<DbFile>\r\n\t\t<Id>0001</Id>\r\n\t\t<Name>Alfa</Name>\r\n\t\t<File>Lodrek0001.db</File>\r\n"
                                "\t</DbFile>\r\n</FileList>\r\n";

// The small-company template as the company, with an open purchase invoice
// of 124,00 for the invoice picker, in a folder of its own that holds the
// company list.
class CancelWindowsTest : public MasterDataTest {
protected:
    void SetUp() override
    {
        MasterDataTest::SetUp();
        ASSERT_TRUE(m_folder.isValid());
        m_previous = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(m_folder.path()));
        QFile list(QStringLiteral("Lodrek_dblist.xml"));
        ASSERT_TRUE(list.open(QIODevice::WriteOnly));
        ASSERT_EQ(list.write(kCompanyList), kCompanyList.size());
        list.close();
        ASSERT_TRUE(company->exec(QStringLiteral("insert into DOCHEADER (DOCTYPE, DOCNO, DOCDATE, TRDATE, DUEDATE, CLIENTID, "
                                                 "ACCOUNT, TOTALSUM, PAYSUM) values ('B', 'O-1', '2026-12-30', '2026-12-30', "
                                                 "'2026-12-31', 'TARNIJA', '2100', 124, 124)")));
    }
    void TearDown() override
    {
        QDir::setCurrent(m_previous);
        ParamsLocal().clear();
        MasterDataTest::TearDown();
    }
    static QByteArray companyListNow()
    {
        QFile list(QStringLiteral("Lodrek_dblist.xml"));
        return list.open(QIODevice::ReadOnly) ? list.readAll() : QByteArray();
    }

private:
    QTemporaryDir m_folder;
    QString m_previous;
};

// How the user cancels.
enum class Way { Button, AccessKey, Esc, CloseBox };

const char *wayName(Way way)
{
    switch (way) {
    case Way::Button:
        return "the button clicked";
    case Way::AccessKey:
        return "the button's access key";
    case Way::Esc:
        return "Esc";
    case Way::CloseBox:
        return "the close box";
    }
    return "";
}

void press(QWidget &window, QAbstractButton *button, Way way)
{
    switch (way) {
    case Way::Button:
        QTest::mouseClick(button, Qt::LeftButton);
        break;
    case Way::AccessKey: {
        ASSERT_FALSE(button->shortcut().isEmpty()) << button->text().toStdString();
        const QKeyCombination key = button->shortcut()[0];
        keyToFocus(key.key(), key.keyboardModifiers());
        break;
    }
    case Way::Esc:
        keyToFocus(Qt::Key_Escape);
        break;
    case Way::CloseBox:
        window.close();
        break;
    }
}

// The field as the user leaves it: the text typed over what it showed ("":
// what it showed deleted).
void typeOver(QWidget *field, const QString &text)
{
    auto *edit = qobject_cast<QLineEdit *>(field);
    ASSERT_NE(edit, nullptr);
    ASSERT_EQ(QApplication::focusWidget(), edit);
    edit->selectAll();
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Backspace);
    else
        QTest::keyClicks(edit, text);
}

// Where the user types: puts the focus there as the user does and gives the
// field (an open cell's editor).
using Field = std::function<QWidget *(QWidget &window)>;

Field named(const char *id)
{
    return [id](QWidget &window) -> QWidget * {
        auto *field = window.findChild<QLineEdit *>(QString::fromLatin1(id));
        if (field)
            field->setFocus(Qt::MouseFocusReason);
        return field;
    };
}

// The cell that has the focus as the window opens (a window whose current
// row opens by itself).
QWidget *openCell(QWidget &) { return QApplication::focusWidget(); }

// The invoice picker: the first invoice ticked with Space, then Tab to its
// amount, which shows the whole 124,00.
QWidget *pickerAmount(QWidget &window)
{
    auto &picker = dynamic_cast<PaymentListDlg &>(window);
    if (QApplication::focusWidget() != &picker.payEdit)
        return nullptr;
    keyToFocus(Qt::Key_Space);
    keyToFocus(Qt::Key_Tab);
    if (picker.amountEdit.text() != QStringLiteral("124,00"))
        return nullptr;
    return &picker.amountEdit;
}

// A document editor's grid: a row added with "&Lisa", the focus in the cell
// it opens.
QWidget *addedRowCell(QWidget &window)
{
    auto *add = window.findChild<QAbstractButton *>(QStringLiteral("addBtn"));
    auto *grid = window.findChild<GridCtrl *>(QStringLiteral("rowGrid"));
    if (!add || !grid)
        return nullptr;
    QTest::mouseClick(add, Qt::LeftButton);
    QWidget *f = QApplication::focusWidget();
    return grid->IsEdit() && f && grid->isAncestorOf(f) && qobject_cast<QLineEdit *>(f) ? f : nullptr;
}

struct Window {
    const char *name;
    std::function<std::unique_ptr<QWidget>()> make;
    Field field;
    QStringList texts;
    const char *cancelButton; // its object name; nullptr: the window has only Esc
    std::vector<Way> ways;
    bool escAsks = false; // Esc asks "Kas salvestada muutused?" when changed (answered No)
};

template <class W, class... Args>
std::function<std::unique_ptr<QWidget>()> make(Args... args)
{
    return [args...] { return std::make_unique<W>(args...); };
}

// A document editor on docId, of the type given where it edits several.
template <class Editor>
std::function<std::unique_ptr<QWidget>()> editor(qint64 &docId, const char *type = nullptr)
{
    return [&docId, type]() -> std::unique_ptr<QWidget> {
        if constexpr (std::is_constructible_v<Editor, qint64 &, QString>)
            return std::make_unique<Editor>(docId, QString::fromLatin1(type));
        else
            return std::make_unique<Editor>(docId);
    };
}

const std::vector<Way> kDialogWays{Way::Button, Way::AccessKey, Way::Esc, Way::CloseBox};
const std::vector<Way> kPanelWays{Way::Button, Way::AccessKey, Way::Esc};
const QStringList kDates{QStringLiteral("31.02.2025"), QString()};

// Every window whose cancel ends it while a field or cell may hold typed
// text (every document editor opens a new document).
std::vector<Window> cancelledWindows(qint64 &docId)
{
    const auto s = [](const char *text) { return QString::fromLatin1(text); };
    const auto doc = [&docId](const char *type) { return editor<DocDlg>(docId, type); };
    const auto payDoc = [&docId](const char *type) { return editor<PayDocDlg>(docId, type); };
    const auto entry = [&docId](const char *type) { return editor<EntryEditDlg>(docId, type); };
    const auto accountInit = editor<AccountInitDocDlg>(docId);
    const auto itemInit = editor<ItemInitDocDlg>(docId);
    const auto deprec = editor<DepreciationDocDlg>(docId);
    const QStringList cellTexts{QStringLiteral("1e"), QString()};
    return {
        // The modal windows.
        {"arvete tasumine",
         make<PaymentListDlg>(s("TARNIJA"), s("G"), QString(), false),
         pickerAmount,
         {QStringLiteral("999"), QStringLiteral("1e"), QString()},
         "cancelBtn",
         kDialogWays},
        {"ettevõtte valik",
         make<OrgSelectDlg>(),
         openCell,
         {QStringLiteral("Gamma"), QString()},
         nullptr,
         {Way::Esc, Way::CloseBox}},
        {"periood", make<PeriodDlg>(), named("dateToEdit"), kDates, "cancelBtn", kDialogWays},
        {"perioodi filter", make<PeriodFilterDlg>(FilterSettings()), named("dateFromEdit"), kDates, "cancelBtn", kDialogWays},
        {"kuupäev", make<EndDateDlg>(), named("dateToEdit"), kDates, "cancelBtn", kDialogWays},
        {"dokumentide filter", make<DocFilterDlg>(FilterSettings()), named("dateFromEdit"), kDates, "cancelBtn", kDialogWays},
        {"SEPA maksepäev", make<SepaPayDateDlg>(), named("dateEdit"), kDates, "cancelBtn", kDialogWays},
        {"otsi", make<FindDlg>(), named("findTextField"), {QStringLiteral("Gamma"), QString()}, "cancelBtn", kDialogWays},
        {"import", make<ImportDlg>(), named("confirmEdit"), {QStringLiteral("JAH"), QString()}, "cancelBtn", kDialogWays},
        // The report panels.
        {"käibeandmik", make<TBalanceReport>(), named("dateToEdit"), kDates, "cancelBtn", kPanelWays},
        {"bilanss", make<BalanceReport>(), named("dateToEdit"), kDates, "cancelBtn", kPanelWays},
        {"kasumiaruanne", make<ProfitReport>(), named("dateToEdit"), kDates, "cancelBtn", kPanelWays},
        {"rahavood", make<CashFlowReport>(), named("dateToEdit"), kDates, "cancelBtn", kPanelWays},
        {"päevaraamat", make<DayBookReport>(), named("dateToEdit"), kDates, "cancelBtn", kPanelWays},
        {"müügireskontro", make<ClientLedgerReport>(s("A")), named("dateToEdit"), kDates, "cancelBtn", kPanelWays},
        {"ostureskontro", make<ClientLedgerReport>(s("B")), named("dateToEdit"), kDates, "cancelBtn", kPanelWays},
        {"kassaraamat", make<CashBookReport>(), named("dateToEdit"), kDates, "cancelBtn", kPanelWays},
        {"pearaamat", make<LedgerReport>(), named("dateToEdit"), kDates, "cancelBtn", kPanelWays},
        {"laoseis", make<ItemStatusReport>(), named("dateToEdit"), kDates, "cancelBtn", kPanelWays},
        {"lao käive", make<ItemTurnoverReport>(), named("dateToEdit"), kDates, "cancelBtn", kPanelWays},
        {"põhivara seis", make<FixAssetsReport>(), named("dateToEdit"), kDates, "cancelBtn", kPanelWays},
        {"käibedeklaratsioon", make<TaxReport>(), named("dateToEdit"), kDates, "cancelBtn", kPanelWays},
        // The document editors: a header date, and a cell of a row added.
        {"müügiarve", doc("A"), named("docDateEdit"), kDates, "rejectBtn", kPanelWays},
        {"ostuarve", doc("B"), named("docDateEdit"), kDates, "rejectBtn", kPanelWays},
        {"lao sissetulek", doc("C"), named("docDateEdit"), kDates, "rejectBtn", kPanelWays},
        {"lao väljaminek", doc("D"), named("docDateEdit"), kDates, "rejectBtn", kPanelWays},
        {"maksekorraldus", payDoc("E"), named("docDateEdit"), kDates, "rejectBtn", kPanelWays},
        {"laekumine", payDoc("F"), named("docDateEdit"), kDates, "rejectBtn", kPanelWays},
        {"kassa väljaminek", payDoc("G"), named("docDateEdit"), kDates, "rejectBtn", kPanelWays},
        {"kassa sissetulek", payDoc("H"), named("docDateEdit"), kDates, "rejectBtn", kPanelWays},
        {"kanne", entry("I"), named("trDateEdit"), kDates, "rejectBtn", kPanelWays},
        {"sulgemiskanne", entry("J"), named("trDateEdit"), kDates, "rejectBtn", kPanelWays},
        {"kontode algsaldo", accountInit, named("docDateEdit"), kDates, "rejectBtn", kPanelWays},
        {"artiklite algsaldo", itemInit, named("docDateEdit"), kDates, "rejectBtn", kPanelWays},
        {"kulumi arvestus", deprec, named("docDateEdit"), kDates, "rejectBtn", kPanelWays},
        // In an open cell Esc is the cell's own: it drops the edit there.
        {"müügiarve, rida", doc("A"), addedRowCell, cellTexts, "rejectBtn", {Way::Button, Way::AccessKey}},
        {"ostuarve, rida", doc("B"), addedRowCell, cellTexts, "rejectBtn", {Way::Button, Way::AccessKey}},
        {"lao sissetulek, rida", doc("C"), addedRowCell, cellTexts, "rejectBtn", {Way::Button, Way::AccessKey}},
        {"lao väljaminek, rida", doc("D"), addedRowCell, cellTexts, "rejectBtn", {Way::Button, Way::AccessKey}},
        {"maksekorraldus, rida", payDoc("E"), addedRowCell, cellTexts, "rejectBtn", {Way::Button, Way::AccessKey}},
        {"laekumine, rida", payDoc("F"), addedRowCell, cellTexts, "rejectBtn", {Way::Button, Way::AccessKey}},
        {"kassa väljaminek, rida", payDoc("G"), addedRowCell, cellTexts, "rejectBtn", {Way::Button, Way::AccessKey}},
        {"kassa sissetulek, rida", payDoc("H"), addedRowCell, cellTexts, "rejectBtn", {Way::Button, Way::AccessKey}},
        {"kanne, rida", entry("I"), addedRowCell, cellTexts, "rejectBtn", {Way::Button, Way::AccessKey}},
        {"sulgemiskanne, rida", entry("J"), addedRowCell, cellTexts, "rejectBtn", {Way::Button, Way::AccessKey}},
        {"kontode algsaldo, rida", accountInit, addedRowCell, cellTexts, "rejectBtn", {Way::Button, Way::AccessKey}},
        {"artiklite algsaldo, rida", itemInit, addedRowCell, cellTexts, "rejectBtn", {Way::Button, Way::AccessKey}},
        {"kulumi arvestus, rida", deprec, addedRowCell, cellTexts, "rejectBtn", {Way::Button, Way::AccessKey}},
        // The forms whose Esc asks first when something was changed.
        {"ettevõte",
         make<OrganisationDlg>(),
         named("payTermEdit"),
         {QStringLiteral("1e"), QString()},
         "rejectBtn",
         kPanelWays,
         true},
        {"kandenumbrid",
         make<EntryNoDlg>(),
         named("entryNoEdit"),
         {QStringLiteral("-"), QString()},
         "rejectBtn",
         kPanelWays,
         true},
        {"aruanne",
         [] {
             auto report = std::make_unique<ReportDlg>();
             report->Setup();
             return report;
         },
         named("pageEdit"),
         {QStringLiteral("99"), QString()},
         nullptr,
         {Way::Esc}},
    };
}

// Runs panel in place of the page, as its button does, with act once it is
// up. False when the panel was still open a generous while after act (it is
// closed then).
bool runEnds(xParentCtrl &page, xParentCtrl &panel, const std::function<void()> &act)
{
    bool forced = false;
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        if (panel.IsRunning()) {
            forced = true;
            panel.xParentCtrl::ClosePanel();
        }
    });
    QTimer::singleShot(0, &panel, [&] {
        act();
        watchdog.start(kGenerous);
    });
    page.RunPanel(panel);
    return !forced;
}

} // namespace

// Whatever waits in the field or cell (a date that is none, an amount out of
// range or no number, an emptied field), the cancel ends the window unread:
// no message, only the question of a window that asks before it leaves.
TEST_F(CancelWindowsTest, TheCancelEndsTheWindowWhateverTheOpenFieldHolds)
{
    qint64 docId = -1;
    const QByteArray listBefore = companyListNow();
    MainWindowArea area;
    ASSERT_TRUE(area.activate());
    xParentCtrl page;
    area.place(page);
    for (const Window &w : cancelledWindows(docId)) {
        for (const QString &text : w.texts) {
            for (Way way : w.ways) {
                SCOPED_TRACE(QStringLiteral("%1, \"%2\", %3")
                                 .arg(QString::fromUtf8(w.name), text, QString::fromLatin1(wayName(way)))
                                 .toStdString());
                boxes->clear();
                bool asks = false;
                std::unique_ptr<QWidget> window = w.make();
                auto *button =
                    w.cancelButton ? window->findChild<QAbstractButton *>(QString::fromLatin1(w.cancelButton)) : nullptr;
                ASSERT_EQ(button == nullptr, w.cancelButton == nullptr);
                const auto act = [&] {
                    QWidget *field = w.field(*window);
                    ASSERT_NE(field, nullptr);
                    typeOver(field, text);
                    // A form that asks before it leaves asks when the text changed it.
                    auto *edit = dynamic_cast<EditField *>(field);
                    asks = way == Way::Esc && w.escAsks && edit && edit->IsModified();
                    if (asks)
                        boxes->answer(ScriptedDialogs::No);
                    press(*window, button, way);
                };
                if (auto *panel = qobject_cast<xParentCtrl *>(window.get())) {
                    ASSERT_TRUE(area.activate());
                    EXPECT_TRUE(runEnds(page, *panel, act));
                } else {
                    auto *dialog = qobject_cast<QDialog *>(window.get());
                    ASSERT_NE(dialog, nullptr);
                    ASSERT_TRUE(area.open(*dialog));
                    act();
                    EXPECT_TRUE(QTest::qWaitFor([dialog] { return !dialog->isVisible(); }, kGenerous));
                    EXPECT_NE(dialog->result(), IDOK);
                }
                EXPECT_EQ(boxes->texts(), asks ? QStringList{kAsked} : QStringList());
                EXPECT_EQ(docId, -1);
                window.reset();
            }
        }
    }
    EXPECT_EQ(companyListNow(), listBefore);
}

namespace {

// What the row shows: its open editors' values while it is open.
QStringList shownRow(const GridCtrl &grid, int row)
{
    QStringList texts;
    for (int c = 0; c < grid.GetColumnCount(); ++c)
        texts << DisplayText(grid.Get(row, c));
    return texts;
}

struct RowWindow {
    const char *name;
    std::function<std::unique_ptr<QWidget>()> make;
};

// The windows whose "&Tühista" cancels the open row, not the window: every
// list editor and the company selection.
std::vector<RowWindow> rowCancelWindows()
{
    const auto s = [](const char *text) { return QString::fromLatin1(text); };
    return {
        {"kontoplaan", make<AccountDlg>()},
        {"bilansi read", make<BalanceDlg>(s("B"))},
        {"kasumiaruande read", make<BalanceDlg>(s("P"))},
        {"rahavoo read", make<BalanceDlg>(s("C"))},
        {"artiklid", make<ItemDlg>()},
        {"kliendid", make<ClientDlg>()},
        {"osakonnad", make<DepartmentDlg>()},
        {"projektid", make<ProjectDlg>()},
        {"põhivara", make<FixAssetsDlg>()},
        {"põhivara liigid", make<FixAssetsTypeDlg>()},
        {"maksud", make<TaxDlg>()},
        {"pangakontod", make<BankDlg>()},
        {"ettevõtte valik", make<OrgSelectDlg>()},
    };
}

} // namespace

// "&Tühista" of a window whose row is open drops what the open row holds,
// unread and unasked (a new row goes), and the window stays.
TEST_F(CancelWindowsTest, TheRowsCancelDropsTheOpenRowWhateverItHolds)
{
    const QByteArray listBefore = companyListNow();
    MainWindowArea area;
    ASSERT_TRUE(area.activate());
    xParentCtrl page;
    area.place(page);
    for (const RowWindow &w : rowCancelWindows()) {
        for (const QString &text : {QStringLiteral("ZZ 9"), QString()}) {
            for (Way way : {Way::Button, Way::AccessKey}) {
                SCOPED_TRACE(QStringLiteral("%1, \"%2\", %3")
                                 .arg(QString::fromUtf8(w.name), text, QString::fromLatin1(wayName(way)))
                                 .toStdString());
                boxes->clear();
                std::unique_ptr<QWidget> window = w.make();
                auto *grid = window->findChild<GridCtrl *>(QStringLiteral("gridCtrl"));
                auto *button = window->findChild<QAbstractButton *>(QStringLiteral("rejectBtn"));
                ASSERT_NE(grid, nullptr);
                ASSERT_NE(button, nullptr);
                int clicks = 0;
                QObject::connect(button, &QAbstractButton::clicked, [&clicks] { ++clicks; });
                const auto act = [&] {
                    const int rowsBefore = grid->GetCount();
                    // An empty list gets its first row from "&Lisa".
                    if (!grid->IsEdit())
                        QTest::mouseClick(window->findChild<QAbstractButton *>(QStringLiteral("addBtn")), Qt::LeftButton);
                    ASSERT_TRUE(grid->IsEdit());
                    const int row = grid->GetEditRow();
                    const QStringList before = grid->IsNewRow(row) ? QStringList() : shownRow(*grid, row);
                    typeOver(QApplication::focusWidget(), text);
                    press(*window, button, way);
                    ASSERT_TRUE(QTest::qWaitFor([&clicks] { return clicks == 1; }, kGenerous));
                    EXPECT_EQ(grid->GetCount(), rowsBefore);
                    if (!before.isEmpty()) {
                        EXPECT_EQ(shownRow(*grid, row), before);
                    }
                    EXPECT_TRUE(window->isVisible());
                };
                if (auto *panel = qobject_cast<xParentCtrl *>(window.get())) {
                    ASSERT_TRUE(area.activate());
                    EXPECT_TRUE(runEnds(page, *panel, [&] {
                        act();
                        panel->xParentCtrl::ClosePanel();
                    }));
                } else {
                    ASSERT_TRUE(area.open(*window));
                    act();
                }
                EXPECT_EQ(boxes->texts(), QStringList());
                window.reset();
            }
        }
    }
    EXPECT_EQ(companyListNow(), listBefore);
}

// The invoice picker as the user meets it: opened from a payment's "Ar&ve",
// an amount typed in "Tasuda" and not taken (out of range, no number,
// deleted); each cancel ends the picker with 2 at once, without a word, and
// the payment takes nothing.
TEST_F(CancelWindowsTest, ThePickerOfAPaymentCancelsWhateverTheAmountHolds)
{
    MainWindowArea area;
    ASSERT_TRUE(area.activate());
    xParentCtrl page;
    area.place(page);
    for (const QString &text : {QStringLiteral("999"), QStringLiteral("1e"), QString()}) {
        for (Way way : kDialogWays) {
            SCOPED_TRACE(QStringLiteral("\"%1\", %2").arg(text, QString::fromLatin1(wayName(way))).toStdString());
            boxes->clear();
            int result = -1;
            bool forced = false;
            paydocdlg::setPickerRunner([&](PaymentListDlg &picker) {
                QTimer watchdog;
                watchdog.setSingleShot(true);
                QObject::connect(&watchdog, &QTimer::timeout, [&] {
                    if (picker.isVisible()) {
                        forced = true;
                        picker.done(IDCANCEL);
                    }
                });
                QTimer::singleShot(0, &picker, [&] {
                    watchdog.start(kGenerous);
                    ASSERT_TRUE(showActive(picker));
                    QWidget *amount = pickerAmount(picker);
                    ASSERT_NE(amount, nullptr);
                    typeOver(amount, text);
                    press(picker, &picker.cancelBtn, way);
                });
                result = picker.exec();
                return result;
            });
            qint64 id = -1;
            PayDocDlg payment(id, QStringLiteral("G"));
            EXPECT_TRUE(runEnds(page, payment, [&] {
                payment.clientEdit.SetData(QStringLiteral("TARNIJA"));
                const int rows = payment.rowGrid.GetCount();
                QTest::mouseClick(&payment.docBtn, Qt::LeftButton);
                EXPECT_EQ(result, IDCANCEL);
                EXPECT_EQ(payment.rowGrid.GetCount(), rows);
                QTest::mouseClick(&payment.rejectBtn, Qt::LeftButton);
            }));
            paydocdlg::setPickerRunner({});
            EXPECT_FALSE(forced);
            EXPECT_EQ(boxes->texts(), QStringList());
        }
    }
}
