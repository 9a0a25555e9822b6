// The first key a user presses in a window the main page opened: Tab,
// Shift+Tab, Enter or Shift+Enter moves the focus within that window and the
// program goes on, whichever button opened it and wherever the window put
// the focus when it opened.

#include "mainpagetest.h"
#include "app/application.h"
#include "core/filtersettings.h"
#include "documents/dialogs/docfilterdlg.h"
#include "forms/enddatedlg.h"
#include "forms/perioddlg.h"
#include "shell/columnbuttons.h"
#include "shell/helpwindow.h"
#include "shell/mainpage.h"
#include "shell/mainwindow.h"
#include "ui/help.h"
#include "ui/panel.h"
#include "ui/uitest.h"

#include <QDir>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <memory>

namespace {

struct FirstKey {
    const char *name;
    Qt::Key key;
    Qt::KeyboardModifiers mods;
};

// Shift+Tab arrives as the back-tab key, as a keyboard gives it.
constexpr FirstKey kFirstKeys[] = {
    {"Tab", Qt::Key_Tab, Qt::NoModifier},
    {"Shift+Tab", Qt::Key_Backtab, Qt::ShiftModifier},
    {"Enter", Qt::Key_Return, Qt::NoModifier},
    {"Shift+Enter", Qt::Key_Return, Qt::ShiftModifier},
};

class FirstKeysTest : public MainPageTest {
protected:
    // The window that is up over the main page now: the panel run in its
    // place, or the active modal window; null while neither is.
    QWidget *windowUp() const
    {
        if (QWidget *modal = QApplication::activeModalWidget())
            return modal->isVisible() && QApplication::activeWindow() == modal ? modal : nullptr;
        xParentCtrl *panel = currentPanel();
        return panel && panel != page.get() && panel->IsRunning() ? panel : nullptr;
    }

    // Runs open() and presses key first in the window it brings up, from
    // where the window put the focus or, with fromWindow, from the window
    // itself; then closes whatever is up until open() returns. What was wrong:
    // "" when the window opened with the focus on one of its controls and has
    // it there after the key, "no window" when open() brought none up.
    // focused: the name of the control that has the focus after the key.
    std::string firstKey(const std::function<void()> &open, const FirstKey &key, bool fromWindow = false,
                         QString *focused = nullptr)
    {
        QPointer<QWidget> target;
        bool pressed = false, done = false;
        std::string outcome = "no window";
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget *up = windowUp();
            if (!up)
                return;
            if (!pressed) {
                pressed = true;
                target = up;
                // Pressed from a timer of its own: a window the key opens
                // runs its loop inside the key, and this poll closes it.
                QTimer::singleShot(0, up, [&] {
                    const std::string opened = focusFault(target);
                    if (fromWindow)
                        target->setFocus();
                    QWidget *at = QApplication::focusWidget();
                    QTest::keyClick(at ? at : target.data(), key.key, key.mods);
                    const std::string after = focusFault(target);
                    outcome = !opened.empty() && !fromWindow ? "opened with the focus " + opened : after;
                    if (focused && QApplication::focusWidget())
                        *focused = QApplication::focusWidget()->objectName();
                    done = true;
                });
                return;
            }
            if (!done && up == target)
                return;
            if (auto *panel = qobject_cast<xParentCtrl *>(up))
                panel->ClosePanel();
            else if (auto *dialog = qobject_cast<QDialog *>(up))
                dialog->reject();
            else
                up->close();
        });
        poll.start();
        open();
        poll.stop();
        QApplication::processEvents();
        return outcome;
    }

    // Where the focus is wrong, seen from window: "" when on one of its
    // controls.
    static std::string focusFault(const QWidget *window)
    {
        if (!window || !window->isVisible())
            return "the window closed";
        QWidget *f = QApplication::focusWidget();
        if (!f)
            return "nowhere";
        if (f == window)
            return "on the window itself";
        if (!window->isAncestorOf(f))
            return std::string("outside the window: ") + f->metaObject()->className();
        return "";
    }
};

} // namespace

// Every button of the four columns: each panel and window it opens, as the
// user opens it, has the focus on one of its controls and takes each of the
// four keys first.
TEST_F(FirstKeysTest, EveryColumnButtonsWindowTakesEachFirstKey)
{
    // Their questions and file windows are answered by the script: no
    // window of the program's own comes up.
    const ColumnButton answeredByScript[] = {ColumnButton::ItemData, ColumnButton::BackUp};
    for (int i = 0; i < kColumnButtonCount; ++i) {
        const auto id = ColumnButton(i);
        const ColumnButtonInfo &info = columnButtonInfo(id);
        const bool scripted =
            std::find(std::begin(answeredByScript), std::end(answeredByScript), id) != std::end(answeredByScript);
        for (const FirstKey &key : kFirstKeys) {
            SCOPED_TRACE(std::string(info.member) + " " + key.name);
            auto *button = showColumnOf(id).findChild<QPushButton *>(QString::fromLatin1(info.member));
            ASSERT_NE(button, nullptr);
            ASSERT_TRUE(button->isEnabled());
            EXPECT_EQ(firstKey([button] { button->click(); }, key), scripted ? "no window" : "");
            EXPECT_EQ(currentPanel(), page.get());
        }
    }
}

// The main page's own buttons that open a window: the help and the company
// selection (over an empty company list, where Enter chooses no company and
// ends the selection, as it ends it with a company).
TEST_F(FirstKeysTest, HelpAndCompanySelectionTakeEachFirstKey)
{
    QTemporaryDir folder;
    const QString old = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(folder.path()));
    for (QPushButton *button : {&page->helpButton, &page->orgSelButton})
        for (const FirstKey &key : kFirstKeys) {
            SCOPED_TRACE(button->objectName().toStdString() + " " + key.name);
            const bool chooses = button == &page->orgSelButton && key.key == Qt::Key_Return && key.mods == Qt::NoModifier;
            EXPECT_EQ(firstKey([button] { button->click(); }, key), chooses ? "the window closed" : "");
        }
    QDir::setCurrent(old);
}

// The windows that move the focus on the forms' walk, opened as the program
// opens them, with the focus on the window itself: Tab and Enter go to its
// first control, Shift+Tab and Shift+Enter to its last.
TEST_F(FirstKeysTest, TheFormsWalkMovesFromTheWindowItselfToItsFirstOrLastControl)
{
    const auto button = [this](ColumnButton id) -> std::function<void()> {
        return [this, id] {
            auto *b = showColumnOf(id).findChild<QPushButton *>(QString::fromLatin1(columnButtonInfo(id).member));
            ASSERT_NE(b, nullptr);
            b->click();
        };
    };
    const auto modal = [this](auto make) -> std::function<void()> {
        return [this, make] {
            auto dlg = make(window.get());
            dlg->exec();
        };
    };
    const struct {
        const char *name;
        std::function<void()> open;
        const char *first;
        const char *last;
    } windows[] = {
        {"ettevõte", button(ColumnButton::Organisation), "nameEdit", "rejectBtn"},
        {"käibeandmik", button(ColumnButton::TBalanceReport), "periodEdit", "cancelBtn"},
        {"bilanss", button(ColumnButton::BalanceReport), "periodEdit", "cancelBtn"},
        {"maksude aruanne", button(ColumnButton::TaxReport), "periodEdit", "cancelBtn"},
        {"päevaraamat", button(ColumnButton::DayBookReport), "periodEdit", "cancelBtn"},
        {"ostureskontro", button(ColumnButton::InvPayLedgerReport), "periodEdit", "cancelBtn"},
        {"müügireskontro", button(ColumnButton::InvRecLedgerReport), "periodEdit", "cancelBtn"},
        {"kassaraamat", button(ColumnButton::CashBookReport), "periodEdit", "cancelBtn"},
        {"pearaamat", button(ColumnButton::LedgerReport), "periodEdit", "cancelBtn"},
        {"laoseis", button(ColumnButton::ItemStatusReport), "dateToEdit", "cancelBtn"},
        {"lao käive", button(ColumnButton::ItemTurnoverReport), "periodEdit", "cancelBtn"},
        {"põhivara seis", button(ColumnButton::FixAssetsReport), "dateToEdit", "cancelBtn"},
        {"kasumiaruanne", button(ColumnButton::ProfitReport), "periodEdit", "cancelBtn"},
        {"rahavood", button(ColumnButton::CashFlowReport), "periodEdit", "cancelBtn"},
        {"laohindade arvutuse periood", button(ColumnButton::ItemCostRecalc), "periodEdit", "cancelBtn"},
        {"perioodi filter", modal([](QWidget *p) { return std::make_unique<PeriodFilterDlg>(FilterSettings(), p); }),
         "periodEdit", "cancelBtn"},
        {"dokumentide filter", modal([](QWidget *p) { return std::make_unique<DocFilterDlg>(FilterSettings(), p); }),
         "periodEdit", "cancelBtn"},
        {"kuupäev", modal([](QWidget *p) { return std::make_unique<EndDateDlg>(p); }), "dateToEdit", "cancelBtn"},
    };
    for (const auto &w : windows)
        for (const FirstKey &key : kFirstKeys) {
            SCOPED_TRACE(std::string(w.name) + " " + key.name);
            QString focused;
            EXPECT_EQ(firstKey(w.open, key, true, &focused), "");
            const bool forward = !(key.mods & Qt::ShiftModifier);
            EXPECT_EQ(focused.toStdString(), forward ? w.first : w.last);
        }
}
