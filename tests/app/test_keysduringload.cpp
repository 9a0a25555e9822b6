// Keys typed while a window reads what it shows (a list's rows, an editor's
// document, the rows again after "Filter") wait, and are played to the
// window once it has read: they do what they would do typed after.

#include "mainpagetest.h"
#include "documents/dialogs/docfilterdlg.h"
#include "support/statementwatch.h"
#include "ui/busyrun.h"
#include "ui/busytest.h"
#include "ui/inputrules.h"
#include "ui/inputrules_fortests.h"
#include "ui/ontop.h"
#include "ui/panel.h"

#include <QKeySequence>
#include <QPushButton>
#include <QTimer>
#include <string>
#include <vector>

namespace {

struct Press {
    Qt::Key key;
    Qt::KeyboardModifiers mods = Qt::NoModifier;
};

const Press kEnter{Qt::Key_Return};
const Press kEsc{Qt::Key_Escape};
const Press kDelete{Qt::Key_K, Qt::AltModifier}; // "&Kustuta"

// One thing the user does, and the keys typed on while the window it opens
// or fills reads the books.
struct Step {
    enum Trigger { Button, AccessKey } trigger;
    std::vector<Press> typedMeanwhile{};
};

struct Case {
    const char *name;
    ColumnButton button;
    std::vector<Step> steps;
    // The panels up over the main page once every key was handled.
    int depth;
    // The question the keys asked, "" for none.
    const char *asked = "";
};

// A key as the window system delivers it: to the control with the focus in
// the main window then, or to the panel it shows.
void typeToMainWindow(QWidget &mainWindow, const Press &p)
{
    // A window manager gives the activation back to the window under a
    // dialog that closed; the offscreen platform has none.
    if (!QApplication::activeWindow()) {
        mainWindow.activateWindow();
        QApplication::setActiveWindow(&mainWindow);
    }
    QWidget *to = QApplication::focusWidget();
    if (!to || to->window() != &mainWindow)
        to = currentPanel();
    QTest::keyClick(to, p.key, p.mods);
}

class KeysDuringLoadTest : public MainPageTest {
protected:
    void SetUp() override
    {
        MainPageTest::SetUp();
        for (const char *type : {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J"})
            ASSERT_TRUE(company->exec(QStringLiteral("insert into DOCHEADER (DOCTYPE, DOCNO, DOCDATE, TRDATE, DUEDATE, "
                                                     "CLIENTID, ACCOUNT, TOTALSUM, PAYSUM) values ('%1', '1', "
                                                     "'2026-12-30', '2026-12-30', '2026-12-31', 'TARNIJA', '2100', 0, 0)")
                                          .arg(QLatin1String(type))));
    }

    // Runs the case's steps, each once the one before it has been handled
    // and no run works; a step's keys are typed at the first statement the
    // books run after it. Returns the panels up over the main page at the
    // end, and leaves them, back to the main page.
    int run(const Case &c)
    {
        QPushButton *button = columnButton(c.button);
        EXPECT_TRUE(button && button->isEnabled());
        if (!button || !button->isEnabled())
            return -1;
        size_t next = 0;
        int queued = 0, delivered = 0;
        const std::vector<Press> *armed = nullptr;
        int depth = -1;
        bool done = false;
        const auto queue = [&](std::function<void()> action) {
            ++queued;
            queueUserAction([&delivered, action] {
                ++delivered;
                action();
            });
        };
        const auto type = [&](const Press &p) { queue([this, p] { typeToMainWindow(*window, p); }); };
        const StatementWatch reads([&](const QString &) {
            if (!armed)
                return;
            for (const Press &p : *armed)
                type(p);
            armed = nullptr;
        });
        QTimer settle;
        settle.setInterval(1);
        QObject::connect(&settle, &QTimer::timeout, [&] {
            if (done || delivered < queued || BusyRun::isRunning() || inputrules::inputsWaiting() > 0)
                return;
            if (armed) {
                ADD_FAILURE() << "step " << next << " read nothing";
                armed = nullptr;
            }
            if (QWidget *modal = QApplication::activeModalWidget()) {
                ADD_FAILURE() << "a window came up: " << modal->metaObject()->className();
                modal->close();
                return;
            }
            if (next < c.steps.size()) {
                const Step &s = c.steps[next++];
                if (!s.typedMeanwhile.empty())
                    armed = &s.typedMeanwhile;
                switch (s.trigger) {
                case Step::Button:
                    queue([button] { QTest::mouseClick(button, Qt::LeftButton); });
                    return;
                case Step::AccessKey: {
                    const QKeySequence k = button->shortcut();
                    EXPECT_FALSE(k.isEmpty()) << "the button has no access key";
                    type({Qt::Key(k[0].key()), k[0].keyboardModifiers()});
                    return;
                }
                }
            }
            if (depth < 0)
                depth = PanelHost::Depth();
            if (PanelHost::Depth() > 0) {
                currentPanel()->ClosePanel();
                return;
            }
            done = true;
        });
        settle.start();
        EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 120000)) << "the panels did not close";
        return depth;
    }
};

// Every list: Enter typed while a list reads its rows opens the document
// under the cursor once the rows are read, and Alt+K asks to delete it.
TEST_F(KeysDuringLoadTest, KeysTypedWhileAWindowReadsWhatItShowsArePlayedAfter)
{
    using B = ColumnButton;
    using S = Step;
    const char *deleteDocument = "Kas soovid kustutada dokumendi";
    const std::vector<Case> cases{
        {"Memoriaalorder: Alt+R, Enter", B::Entry, {{S::AccessKey, {kEnter}}}, 2},
        {"Memoriaalorder: Alt+R, Alt+K", B::Entry, {{S::AccessKey, {kDelete}}}, 1, deleteDocument},
        {"Müügiarve: Enter", B::InvoiceReceivable, {{S::Button, {kEnter}}}, 2},
        {"Ostuarve: Enter", B::InvoicePayable, {{S::Button, {kEnter}}}, 2},
        {"Väljaminek: Enter", B::Outgoing, {{S::Button, {kEnter}}}, 2},
        {"Sissetulek: Enter", B::Incoming, {{S::Button, {kEnter}}}, 2},
        {"Maksekorraldus: Enter", B::BankPayment, {{S::Button, {kEnter}}}, 2},
        {"Laekumine panka: Enter", B::BankReceipt, {{S::Button, {kEnter}}}, 2},
        {"Kassamakse: Enter", B::CashPayment, {{S::Button, {kEnter}}}, 2},
        {"Kassa laekumine: Enter", B::CashReceipt, {{S::Button, {kEnter}}}, 2},
        {"Sulgemiskanne: Enter", B::CEntry, {{S::Button, {kEnter}}}, 2},
        {"Kliendid: Alt+K", B::ClientList, {{S::Button, {kDelete}}}, 1, "Kas kustutada rida?"},
        {"Kontoplaan: Alt+K", B::AccountList, {{S::Button, {kDelete}}}, 1, "Kas kustutada rida?"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        boxes->clear();
        EXPECT_EQ(run(c), c.depth);
        EXPECT_EQ(boxes->texts().value(0).toStdString(), c.asked);
    }
}

// Esc typed while a list reads its rows again after "Filter" OK closes the
// list once it has read them, as Esc typed after would.
TEST_F(KeysDuringLoadTest, EscTypedWhileTheListReadsAgainAfterFilterClosesItAfter)
{
    QPushButton *button = columnButton(ColumnButton::InvoiceReceivable);
    ASSERT_TRUE(button && button->isEnabled());
    bool armed = false, typed = false, delivered = false, openAfter = false;
    const StatementWatch reads([&](const QString &) {
        if (!armed)
            return;
        armed = false;
        typed = true;
        queueUserAction([this, &delivered] {
            delivered = true;
            typeToMainWindow(*window, kEsc);
        });
    });
    whenPanelOnTop([&](xParentCtrl *list) {
        auto *filter = list->findChild<QPushButton *>(QStringLiteral("filterBtn"));
        ASSERT_NE(filter, nullptr);
        whenModalOnTop<DocFilterDlg>([&](DocFilterDlg *dlg) {
            armed = true;
            dlg->Accept();
        });
        QTest::mouseClick(filter, Qt::LeftButton);
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return delivered && !BusyRun::isRunning() && inputrules::inputsWaiting() == 0; }, 120000));
        // An Esc that acted ends the list's run once this call returns: it
        // is looked at from the queue, which the list's run or the main
        // page's takes.
        queueUserAction([&openAfter, shown = QPointer<xParentCtrl>(list)] {
            openAfter = shown && shown->IsRunning();
            if (openAfter)
                shown->ClosePanel();
        });
    });
    QTest::mouseClick(button, Qt::LeftButton);
    handleQueued();
    EXPECT_TRUE(typed) << "the list read nothing after Filter";
    EXPECT_FALSE(openAfter) << "Esc typed during the reading did not close the list";
    EXPECT_EQ(PanelHost::Depth(), 0);
}

} // namespace
