// A newcomer's month on a company from the sample template, typed from the
// keyboard alone into the main window, as the user opens each window from
// the main page with its keys and types where the help says what to type:
// the account openings dated the day before the books' first day, the
// machine the company brought entered in the fixed-asset register, a sales
// invoice to a client typed by its code, a part of it received through the
// picker, the depreciation run's date with Return; the trial balance and
// the balance sheet against hand figures.

#include "../reports/reportfixture.h"
#include "apptest.h"
#include "documents/dialogs/docdlg.h"
#include "documents/dialogs/doclistdlg.h"
#include "fixedassets/dialogs/assetdlg.h"
#include "fixedassets/dialogs/depreclistdlg.h"
#include "forms/enddatedlg.h"
#include "journal/dialogs/accountinitdocdlg.h"
#include "journal/dialogs/journallists.h"
#include "mainpagetest.h"
#include "panelwalk.h"
#include "payments/dialogs/paydocdlg.h"
#include "payments/dialogs/paydoclistdlg.h"
#include "payments/dialogs/paymentlistdlg.h"
#include "shell/companydata.h"
#include "ui/busyrun.h"
#include "ui/inputrules.h"
#include "ui/inputrules_fortests.h"
#include "ui/lookups.h"
#include "ui/messages.h"
#include "ui/period.h"
#include "ui/uitest.h"
#include "payments/dialogs/paydocdlg_fortests.h"
#include "core/periodpresets_fortests.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <functional>
#include <type_traits>
#include <vector>

namespace {

class NewcomerMonth : public MainPageTest {
protected:
    void SetUp() override
    {
        MainPageTest::SetUp();
        SetLookupColumns();
        ASSERT_TRUE(LoadCompanyData());
        PeriodPresets::setClock([] { return QDate(2026, 12, 31); });
    }
    void TearDown() override
    {
        PeriodPresets::setClock({});
        MainPageTest::TearDown();
    }
};

// The line of the account in the trial balance, as lineText gives it.
QString tbLine(const TrialBalance &tb, const QString &account)
{
    for (const TbLine &l : tb.lines)
        if (l.account == account && l.keyCell.isEmpty())
            return lineText(l);
    return QStringLiteral("(none)");
}

// The user's hand on the keyboard: steps taken in turn, each once the
// window it waits for is on top, each from a timer of its own (a key that
// opens a window runs that window's loop inside it, and the hand goes on
// there). A step that finds the program elsewhere than the user expects
// stops the hand; the windows left open are then closed unsaved.
class Hand : public PanelWalk {
public:
    explicit Hand(const xParentCtrl *page) : m_page(page) {}

    // Waits until a panel of type T runs on top, no window over it.
    template <class T>
    Hand &in(const char *what)
    {
        m_steps.push_back({QString::fromUtf8(what), [] { return on<T>() != nullptr && settled(); }, {}});
        return *this;
    }
    // Waits until a dialog of type T is on top and active.
    template <class T>
    Hand &inDialog(const char *what)
    {
        m_steps.push_back({QString::fromUtf8(what),
                           [] {
                               auto *d = qobject_cast<T *>(QApplication::activeModalWidget());
                               return d && d->isVisible() && QApplication::activeWindow() == d && settled();
                           },
                           {}});
        return *this;
    }
    // A key pressed where the focus is.
    Hand &key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        m_steps.push_back({QKeySequence(k | mods).toString(), settled, [k, mods] { QTest::keyClick(target(), k, mods); }});
        return *this;
    }
    Hand &alt(Qt::Key k) { return key(k, Qt::AltModifier); }
    // Text typed where the focus is, a key each character.
    Hand &type(const QString &text)
    {
        m_steps.push_back({QStringLiteral("\"%1\"").arg(text), settled, [text] { typeText(target(), text); }});
        return *this;
    }
    // Tab pressed until the field of the window T on top (a panel, or a
    // dialog) has the focus, as the user tabs on until the field they see,
    // then what it holds selected (Ctrl+A) and the text typed over it.
    template <class T>
    Hand &field(const char *name, const std::function<QWidget *(T &)> &of, const QString &text)
    {
        const QString what = QStringLiteral("Tab to ") + QString::fromUtf8(name);
        m_steps.push_back({what, settled, [this, of, what] {
                               T *window = top<T>();
                               QWidget *w = window ? of(*window) : nullptr;
                               for (int i = 0; w && i < 40 && !holds(w); ++i)
                                   QTest::keyClick(target(), Qt::Key_Tab);
                               if (!w || !holds(w))
                                   fault(what + QStringLiteral(": the focus on ") + focusName());
                           }});
        return key(Qt::Key_A, Qt::ControlModifier).type(text);
    }
    // The answer the user will give the next question a box asks
    // (the boxes are answered by script).
    Hand &willAnswer(ScriptedDialogs &boxes, ScriptedDialogs::Answer a)
    {
        m_steps.push_back({QStringLiteral("the next answer"), settled, [&boxes, a] { boxes.answer(a); }});
        return *this;
    }
    // Checks the program's state; a fault stops the hand.
    Hand &see(const char *what, const std::function<QString()> &check)
    {
        const QString name = QString::fromUtf8(what);
        m_steps.push_back({name, settled, [this, name, check] {
                               if (const QString wrong = check(); !wrong.isEmpty())
                                   fault(name + QStringLiteral(": ") + wrong);
                           }});
        return *this;
    }

    // Runs the steps from the main page to their end; what went wrong.
    QString run() { return walk(m_page, {}); }

    // The window T on top: a dialog over the panels, or the panel on top.
    template <class T>
    static T *top()
    {
        if constexpr (std::is_base_of_v<QDialog, T>)
            return qobject_cast<T *>(QApplication::activeModalWidget());
        else
            return on<T>();
    }
    template <class T>
    static T *on()
    {
        if (QApplication::activeModalWidget())
            return nullptr;
        // The main page runs in the program's own loop, every other panel
        // in a loop of its own.
        auto *p = dynamic_cast<T *>(currentPanel());
        return p && (p->IsRunning() || PanelHost::Depth() == 0) ? p : nullptr;
    }

private:
    struct Step {
        QString what;
        std::function<bool()> ready;
        std::function<void()> act;
    };

    static bool holds(QWidget *w)
    {
        QWidget *f = QApplication::focusWidget();
        return f && (f == w || w->isAncestorOf(f));
    }
    static QString focusName()
    {
        QWidget *f = QApplication::focusWidget();
        return f ? QString::fromLatin1(f->metaObject()->className()) + QLatin1Char(' ') + f->objectName()
                 : QStringLiteral("nothing");
    }
    // The window system hands the activation back to the window under a
    // dialog that closed; the offscreen platform has none, so the hand does.
    static QWidget *target()
    {
        if (!QApplication::activeWindow()) {
            QWidget *under = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : mainWindow();
            if (under) {
                under->activateWindow();
                QApplication::setActiveWindow(under);
            }
        }
        if (QWidget *f = QApplication::focusWidget())
            return f;
        if (QWidget *modal = QApplication::activeModalWidget())
            return modal;
        return currentPanel();
    }
    // No run works and no key typed before waits: the user's next key
    // acts as the user sees it act.
    static bool settled() { return !BusyRun::isRunning() && inputrules::inputsWaiting() == 0; }

    bool done() const override { return m_done; }

    void step() override
    {
        if (m_done)
            return;
        next(5);
        if (!m_stopped && elapsed() > 60000 && m_at < m_steps.size())
            fault(QStringLiteral("no end waiting for step %1, %2 (%3 on top, the focus on %4)")
                      .arg(m_at)
                      .arg(m_steps[m_at].what,
                           QString::fromLatin1(currentPanel() ? currentPanel()->metaObject()->className() : "nothing"),
                           focusName()));
        if (m_stopped || m_at >= m_steps.size()) {
            unwind();
            return;
        }
        const Step &s = m_steps[m_at];
        if (s.ready && !s.ready())
            return;
        ++m_at; // before acting: a key that runs a window goes on inside it
        if (s.act)
            s.act();
    }

    void fault(const QString &what)
    {
        PanelWalk::fault(what);
        m_stopped = true;
    }

    // Leaves every window still open unsaved, innermost first.
    void unwind()
    {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->reject();
            return;
        }
        xParentCtrl *top = currentPanel();
        if (PanelHost::Depth() == 0 || !top || !top->IsRunning()) {
            m_done = true;
            return;
        }
        if (m_stopped)
            if (auto *reject = top->findChild<QAbstractButton *>(QStringLiteral("rejectBtn")); reject && reject->isEnabled())
                reject->click();
        if (top == currentPanel())
            top->ClosePanel();
    }

    const xParentCtrl *m_page;
    std::vector<Step> m_steps;
    size_t m_at = 0;
    bool m_stopped = false;
    bool m_done = false;
};

} // namespace

TEST_F(NewcomerMonth, DecemberFromTheKeyboardGivesTheHandFigures)
{
    ScriptedDialogs &answers = *boxes;
    const auto s = [](const char *text) { return QString::fromUtf8(text); };
    Hand hand(page.get());
    // The books begin on 01.12.2026: the openings dated 30.11.2026, as the
    // help says ("Toimingud", "Kontode algsaldod", "Lisa").
    hand.alt(Qt::Key_T)
        .alt(Qt::Key_O)
        .in<AccountInitListDlg>("the openings' list")
        .alt(Qt::Key_L)
        .in<AccountInitDocDlg>("the openings' document")
        .field<AccountInitDocDlg>(
            "Dok kp", [](AccountInitDocDlg &d) -> QWidget * { return &d.docDateEdit; }, s("30.11.2026"));
    const struct {
        const char *account, *debit, *credit;
    } openings[] = {{"1010", "5000", ""}, {"1720", "1200", ""}, {"3000", "", "6200"}};
    for (const auto &o : openings) {
        hand.alt(Qt::Key_L)
            .field<AccountInitDocDlg>(
                "Konto", [](AccountInitDocDlg &d) -> QWidget * { return &d.accountEdit; }, s(o.account))
            .field<AccountInitDocDlg>(
                "Deebet", [](AccountInitDocDlg &d) -> QWidget * { return &d.debitEdit; }, s(o.debit))
            .field<AccountInitDocDlg>(
                "Kreedit", [](AccountInitDocDlg &d) -> QWidget * { return &d.creditEdit; }, s(o.credit));
    }
    hand.alt(Qt::Key_S).in<AccountInitListDlg>("the openings' list again").key(Qt::Key_Escape);

    // The machine the company brought, bought on 30.11.2026, entered in the
    // register ("Nimekirjad", "Põhivara", "Lisa", its cells, "Salvesta").
    hand.in<MainPage>("the main page").alt(Qt::Key_N).alt(Qt::Key_P).in<FixAssetsDlg>("the fixed assets").alt(Qt::Key_L);
    const struct {
        const char *column, *text;
    } assetCells[] = {{"ITEMID", "PINK"}, {"NAME", "Tööpink"}, {"ITEMTYPE", "SEADE"}, {"PDATE", "30.11.2026"}, {"PRICE", "1200"},
                      {"RATE", "20"},     {"ACCOUNT", "1720"}, {"DACCOUNT", "1721"},  {"CACCOUNT", "5300"}};
    for (const auto &c : assetCells) {
        const QString column = s(c.column);
        hand.field<FixAssetsDlg>(
            c.column,
            [column](FixAssetsDlg &d) -> QWidget * { return dynamic_cast<QWidget *>(d.gridCtrl.Column(column).Editor()); },
            s(c.text));
    }
    // "Salvesta" asks whether to save the row: "Jah".
    hand.willAnswer(answers, ScriptedDialogs::Yes).alt(Qt::Key_S).key(Qt::Key_Escape);

    // A service sold to the client typed by its code: 50,00 + 24 % = 62,00
    // ("Dokumendid", "Müügiarved", "Lisa").
    hand.in<MainPage>("the main page")
        .alt(Qt::Key_D)
        .alt(Qt::Key_M)
        .in<DocListDlg>("the sales invoices")
        .alt(Qt::Key_L)
        .in<DocDlg>("a new sales invoice")
        .field<DocDlg>(
            "Dok nr", [](DocDlg &d) -> QWidget * { return &d.docNoEdit; }, s("A-1"))
        .field<DocDlg>(
            "Konto", [](DocDlg &d) -> QWidget * { return &d.accountEdit; }, s("1200"))
        .field<DocDlg>(
            "Klient", [](DocDlg &d) -> QWidget * { return &d.clientEdit; }, s("OSTJA"))
        .key(Qt::Key_Tab)
        .see("the client by its code",
             [] {
                 DocDlg *d = Hand::on<DocDlg>();
                 return d && d->clientEdit.text() == QStringLiteral("Ostja AS") ? QString() : QStringLiteral("not Ostja AS");
             })
        .alt(Qt::Key_L)
        .field<DocDlg>(
            "Artikkel", [](DocDlg &d) -> QWidget * { return &d.gridItemEdit; }, s("TEENUS"))
        .key(Qt::Key_Tab)
        .see("the total",
             [] {
                 DocDlg *d = Hand::on<DocDlg>();
                 return d && d->totalSumEdit.text() == QStringLiteral("62,00")
                     ? QString()
                     : QStringLiteral("total ") + (d ? d->totalSumEdit.text() : QString());
             })
        .alt(Qt::Key_S)
        .in<DocListDlg>("the sales invoices again")
        .key(Qt::Key_Escape);

    // 40,00 of it received, the sum typed into the picker's "Tasuda"
    // ("Laekumine panka" in the documents' column, still shown; "Lisa";
    // "Arve").
    const auto docsShown = [this] {
        return page->shownColumn() == &page->docs ? QString() : QStringLiteral("another column shown");
    };
    hand.in<MainPage>("the main page")
        .see("the documents' column", docsShown)
        .alt(Qt::Key_L)
        .in<PayDocListDlg>("the bank receipts")
        .alt(Qt::Key_L)
        .in<PayDocDlg>("a new bank receipt")
        .field<PayDocDlg>(
            "Dok nr", [](PayDocDlg &d) -> QWidget * { return &d.docNoEdit; }, s("L-1"))
        .field<PayDocDlg>(
            "Konto", [](PayDocDlg &d) -> QWidget * { return &d.accountEdit; }, s("1010"))
        .field<PayDocDlg>(
            "Klient", [](PayDocDlg &d) -> QWidget * { return &d.clientEdit; }, s("OSTJA"))
        .key(Qt::Key_Tab)
        .alt(Qt::Key_V)
        .inDialog<PaymentListDlg>("the invoice picker")
        .key(Qt::Key_Space)
        .key(Qt::Key_Tab)
        .type(s("40"))
        .key(Qt::Key_Return)
        .alt(Qt::Key_V)
        .in<PayDocDlg>("the bank receipt again")
        .see("the total",
             [] {
                 PayDocDlg *d = Hand::on<PayDocDlg>();
                 return d && d->totalSumEdit.text() == QStringLiteral("40,00")
                     ? QString()
                     : QStringLiteral("total ") + (d ? d->totalSumEdit.text() : QString());
             })
        .alt(Qt::Key_S)
        .in<PayDocListDlg>("the bank receipts again")
        .key(Qt::Key_Escape);

    // The depreciation run: "Põhivara kulum", "Arvuta", the date typed,
    // then Return until it is taken.
    hand.in<MainPage>("the main page")
        .see("the documents' column", docsShown)
        .alt(Qt::Key_P)
        .in<DepreciationListDlg>("the depreciation runs")
        .alt(Qt::Key_A)
        .inDialog<EndDateDlg>("the run's date")
        .field<EndDateDlg>(
            "Kuni", [](EndDateDlg &d) -> QWidget * { return &d.dateToEdit; }, s("31.12.2026"))
        .key(Qt::Key_Return)
        .key(Qt::Key_Return)
        .key(Qt::Key_Return)
        .in<DepreciationListDlg>("the depreciation runs again")
        .see("the run",
             [] {
                 DepreciationListDlg *d = Hand::on<DepreciationListDlg>();
                 return d && d->gridCtrl.GetCount() == 1 ? QString() : QStringLiteral("no run listed");
             })
        .key(Qt::Key_Escape)
        .in<MainPage>("the main page");

    EXPECT_EQ(hand.run(), QString()) << answers.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(answers.texts(), QStringList{QStringLiteral("Kas salvestada muutused?")});
    EXPECT_DOUBLE_EQ(company->scalar(QStringLiteral("select PAYSUM from DOCHEADER where DOCNO = 'A-1'")).toDouble(), 22.0);

    // By hand: 1200,00 x 20 % / 12 = 20,00 depreciation; 62,00 - 40,00 = 22,00 owed.
    TrialBalanceOptions o;
    o.from = QDate(2026, 12, 1);
    o.to = QDate(2026, 12, 31);
    TrialBalanceData data;
    QString error;
    ASSERT_EQ(LoadTrialBalance(
                  companyDb(), o, [] { return true; }, data, &error),
              ReportOutcome::Done)
        << error.toStdString();
    const TrialBalance tb = ComputeTrialBalance(data);
    EXPECT_EQ(tbLine(tb, QStringLiteral("1010")), QStringLiteral("1010 5000.00 0.00 40.00 0.00 5040.00 0.00"));
    EXPECT_EQ(tbLine(tb, QStringLiteral("1200")), QStringLiteral("1200 0.00 0.00 62.00 40.00 22.00 0.00"));
    EXPECT_EQ(tbLine(tb, QStringLiteral("1720")), QStringLiteral("1720 1200.00 0.00 0.00 0.00 1200.00 0.00"));
    EXPECT_EQ(tbLine(tb, QStringLiteral("1721")), QStringLiteral("1721 0.00 0.00 0.00 20.00 0.00 20.00"));
    EXPECT_EQ(tbLine(tb, QStringLiteral("2300")), QStringLiteral("2300 0.00 0.00 0.00 12.00 0.00 12.00"));
    EXPECT_EQ(tbLine(tb, QStringLiteral("3000")), QStringLiteral("3000 0.00 6200.00 0.00 0.00 0.00 6200.00"));
    EXPECT_EQ(tbLine(tb, QStringLiteral("4010")), QStringLiteral("4010 0.00 0.00 0.00 50.00 0.00 50.00"));
    EXPECT_EQ(tbLine(tb, QStringLiteral("5300")), QStringLiteral("5300 0.00 0.00 20.00 0.00 20.00 0.00"));
    EXPECT_EQ(totalText(tb), QStringLiteral("6200.00 6200.00 122.00 122.00 6282.00 6282.00"));

    StatementResult sheet;
    ASSERT_EQ(ComputeBalanceSheet(
                  companyDb(), StatementPeriod{QDate(2026, 12, 1), QDate(2026, 12, 31)}, [] { return true; }, sheet, &error),
              ReportOutcome::Done)
        << error.toStdString();
    const auto row = [&sheet](const char *rowNo) -> const StatementLine * {
        for (const StatementLine &l : sheet.lines)
            if (l.rowNo == QLatin1String(rowNo))
                return &l;
        return nullptr;
    };
    const StatementLine *cash = row("111");
    ASSERT_NE(cash, nullptr);
    EXPECT_DOUBLE_EQ(cash->start, 5000.0);
    EXPECT_DOUBLE_EQ(cash->amount, 5040.0);
    const StatementLine *capital = row("221");
    ASSERT_NE(capital, nullptr);
    EXPECT_DOUBLE_EQ(capital->start, 6200.0);
    EXPECT_DOUBLE_EQ(capital->amount, 6200.0);
}
