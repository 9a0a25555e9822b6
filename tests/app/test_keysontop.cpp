// Two keys pressed at once, as a quick hand or a key macro presses them: each
// acts on the window on top as it is pressed. In every list and editor that
// runs a panel of its own, each access key followed at once by each key that
// opens or runs something opens one panel more per key at most, nothing opens or asks
// afterwards without a key, no question comes over a window that is not on
// top, and Esc then leaves each window in turn back to the main page.

#include "mainpagetest.h"
#include "panelwalk.h"
#include "ui/busyrun.h"
#include "ui/inputrules.h"
#include "ui/inputrules_fortests.h"
#include "ui/panel.h"

#include <QAbstractButton>
#include <QDialog>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPointer>
#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace {

struct Press {
    QString name;
    Qt::Key key;
    Qt::KeyboardModifiers mods = Qt::NoModifier;
};

Press pressOf(const QKeySequence &k) { return {k.toString(), Qt::Key(k[0].key()), k[0].keyboardModifiers()}; }

// The keys that open or run something in one window or another.
const std::vector<Press> &runKeys()
{
    static const std::vector<Press> keys{
        {QStringLiteral("Enter"), Qt::Key_Return}, {QStringLiteral("Ctrl+Enter"), Qt::Key_Return, Qt::ControlModifier},
        {QStringLiteral("Ins"), Qt::Key_Insert},   {QStringLiteral("Del"), Qt::Key_Delete},
        {QStringLiteral("F2"), Qt::Key_F2},        {QStringLiteral("F3"), Qt::Key_F3},
        {QStringLiteral("F1"), Qt::Key_F1}, // the help window, which a late click once ran a panel under
    };
    return keys;
}

// How the user comes to a window: a column button of the main page, then
// keys pressed in turn in the window it opened (Enter: the document under
// the list's cursor).
struct Path {
    const char *name;
    ColumnButton button;
    std::vector<Press> then{};
};

void PrintTo(const Path &path, std::ostream *os) { *os << path.name; }

// Sees each key the program plays to a window (one that waited while a run
// worked): the walk's own keys come as the user's hand, spontaneous.
class PlayedKeys : public QObject {
public:
    explicit PlayedKeys(std::function<void(const QKeyEvent &, QWidget *)> played) : m_played(std::move(played))
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *receiver, QEvent *e) override
    {
        // The first receiver is the one it was played to; then it goes up.
        if (e->type() == QEvent::KeyPress && !e->spontaneous() && receiver->isWidgetType() && e != m_last) {
            m_last = e;
            m_played(*static_cast<QKeyEvent *>(e), static_cast<QWidget *>(receiver));
        }
        return false;
    }

private:
    std::function<void(const QKeyEvent &, QWidget *)> m_played;
    const QEvent *m_last = nullptr; // compared, never used
};

const Press kEnter{QStringLiteral("Enter"), Qt::Key_Return};
const Press kCtrlEnter{QStringLiteral("Ctrl+Enter"), Qt::Key_Return, Qt::ControlModifier};

const std::vector<Path> &paths()
{
    using B = ColumnButton;
    static const std::vector<Path> all{
        // The lists of stored documents and their editors.
        {"muugiarved", B::InvoiceReceivable},
        {"muugiarve", B::InvoiceReceivable, {kEnter}},
        {"ostuarved", B::InvoicePayable},
        {"ostuarve", B::InvoicePayable, {kEnter}},
        {"lao_valjaminekud", B::Outgoing},
        {"lao_valjaminek", B::Outgoing, {kEnter}},
        {"lao_sissetulekud", B::Incoming},
        {"lao_sissetulek", B::Incoming, {kEnter}},
        {"maksekorraldused", B::BankPayment},
        {"maksekorraldus", B::BankPayment, {kEnter}},
        {"laekumised", B::BankReceipt},
        {"laekumine", B::BankReceipt, {kEnter}},
        {"kassamaksed", B::CashPayment},
        {"kassamakse", B::CashPayment, {kEnter}},
        {"kassa_laekumised", B::CashReceipt},
        {"kassa_laekumine", B::CashReceipt, {kEnter}},
        {"memoriaalorderid", B::Entry},
        {"memoriaalorder", B::Entry, {kEnter}},
        {"sulgemiskanded", B::CEntry},
        {"sulgemiskanne", B::CEntry, {kEnter}},
        {"kulumi_arvestused", B::Depreciation},
        {"kulumi_arvestus", B::Depreciation, {kEnter}},
        {"kontode_algsaldod", B::AccountInit},
        {"kontode_algsaldo", B::AccountInit, {kEnter}},
        {"artiklite_algsaldod", B::ItemInit},
        {"artiklite_algsaldo", B::ItemInit, {kEnter}},
        // The master-data lists, which run their printout.
        {"kontoplaan", B::AccountList},
        {"bilansiread", B::BalanceRows},
        {"rahavoo_read", B::CashFlowRows},
        {"kasumi_read", B::ProfitRows},
        {"artiklid", B::ItemList},
        {"kliendid", B::ClientList},
        {"osakonnad", B::DepartmentList},
        {"projektid", B::ProjectList},
        {"pohivara", B::FixAssetsList},
        {"maksud", B::TaxList},
        {"pangakontod", B::BankList},
        {"pohivara_liigid", B::FixAssetsTypeList},
        // The report panels, which run their report window.
        {"kaibeandmik", B::TBalanceReport},
        {"bilanss", B::BalanceReport},
        {"maksude_aruanne", B::TaxReport},
        {"paevaraamat", B::DayBookReport},
        {"ostureskontro", B::InvPayLedgerReport},
        {"muugireskontro", B::InvRecLedgerReport},
        {"kassaraamat", B::CashBookReport},
        {"pearaamat", B::LedgerReport},
        {"laoseis", B::ItemStatusReport},
        {"laokaive", B::ItemTurnoverReport},
        {"pohivara_aruanne", B::FixAssetsReport},
        {"kasumiaruanne", B::ProfitReport},
        {"rahavoogude_aruanne", B::CashFlowReport},
        {"ettevotte_andmed", B::Organisation},
        // A report window, as a report panel's run shows it.
        {"kaibeandmik_aruanne", B::TBalanceReport, {kCtrlEnter}},
    };
    return all;
}

// One visit of a window: opened along its path, the keys pressed, then left
// by Esc.
class Visit : public PanelWalk {
public:
    // button: the column button the path starts at; page: the main page.
    Visit(QPushButton *button, const xParentCtrl *page, ScriptedDialogs &boxes, const Path &path, std::vector<Press> keys)
        : m_button(button), m_page(page), m_boxes(boxes), m_path(path), m_keys(std::move(keys)),
          m_playedKeys([this](const QKeyEvent &e, QWidget *to) { played(e, to); })
    {
        boxes.watch([this](const ShownDialog &d) { asked(d); });
    }
    ~Visit() override { m_boxes.watch({}); }

    // Runs the visit to its end; what went wrong, "" when nothing.
    QString run()
    {
        if (!m_button || !m_button->isEnabled())
            return QStringLiteral("no button");
        return walk(m_page, [this] { m_button->click(); });
    }

    // The access keys of the window the path leads to, once it was up.
    const std::vector<Press> &accessKeys() const { return m_accessKeys; }

private:
    enum class Phase { Opening, Keys, Settling, Leaving, Done };

    // A key being handled now, and the panel on top when it was pressed.
    struct Pressing {
        QString name;
        QPointer<xParentCtrl> on;
    };

    bool done() const override { return m_phase == Phase::Done; }

    void press(const Press &p)
    {
        // A window manager gives the activation back to the window under a
        // dialog that closed; the offscreen platform has none, so the visit
        // does it, and the key goes where the user's would go.
        if (!QApplication::activeWindow()) {
            QWidget *under = modalUp() ? modalUp() : m_button->window();
            under->activateWindow();
            QApplication::setActiveWindow(under);
        }
        QWidget *target = QApplication::focusWidget();
        if (!target)
            target = QApplication::activeModalWidget();
        if (!target)
            target = currentPanel();
        m_pressing.push_back({p.name, currentPanel()});
        m_lastPressed = {p.name, currentPanel()};
        QTest::keyClick(target, p.key, p.mods);
        m_pressing.pop_back();
        // A key played while this one was handled is handled no more.
        if (m_playedWithin > m_pressing.size())
            m_played = {};
    }

    // A key that waited is played now, to the window on top: what it asks,
    // it asks from the panel it was played to, which must be on top then,
    // even while the key that opened that panel is still being handled
    // (the panel runs a loop of its own).
    void played(const QKeyEvent &e, QWidget *to)
    {
        xParentCtrl *panel = nullptr;
        for (QObject *o = to; o && !panel; o = o->parent())
            panel = qobject_cast<xParentCtrl *>(o);
        m_played = {QKeySequence(e.keyCombination()).toString(), panel ? panel : currentPanel()};
        m_playedWithin = m_pressing.size();
    }

    // The key being handled now, innermost first: a key played inside
    // the walk's key, or the walk's key; null when none is.
    const Pressing *handling() const
    {
        if (m_played.on && m_playedWithin == m_pressing.size())
            return &m_played;
        return m_pressing.empty() ? nullptr : &m_pressing.back();
    }

    // A key typed while a run worked waits and is played after it: it is
    // being pressed while it is handled (its release still waits then).
    bool keyPressed() const { return !m_pressing.empty() || inputrules::inputsWaiting() > 0; }
    // Each key opens one panel at most: a key typed while the window the
    // key before opened read what it shows is played to that window after.
    int keysMayOpen() const { return std::max(1, int(m_keys.size())); }
    const Pressing &lastPressing() const { return m_pressing.empty() ? m_lastPressed : m_pressing.back(); }

    // A message box: it comes in answer to a key, from the window on top.
    void asked(const ShownDialog &d)
    {
        if (!keyPressed())
            fault(QStringLiteral("\"%1\" asked with no key pressed").arg(d.text));
        // A key played after a run is asked about by the window on top then.
        else if (const Pressing *key = handling(); key && key->on != currentPanel())
            fault(QStringLiteral("\"%1\" asked over another window after %2").arg(d.text, key->name));
        // On the way out an editor is left without saving.
        if (m_phase == Phase::Leaving && (d.kind == ShownDialog::YesNo || d.kind == ShownDialog::YesNoCancel))
            m_boxes.answer(ScriptedDialogs::No);
    }

    static QWidget *modalUp()
    {
        QWidget *modal = QApplication::activeModalWidget();
        return modal && modal->isVisible() ? modal : nullptr;
    }

    // A window just shown over the others (a dialog, the help) takes the
    // keys once the window system has made it active; until then a key the
    // user presses reaches no window, as the window under it is blocked.
    // Sent to the focus under it, a key would act where the user's cannot.
    static bool keysGoNowhere()
    {
        const QWidget *modal = modalUp();
        const QWidget *active = QApplication::activeWindow();
        return modal && active && active != modal;
    }

    static bool anyButtonDown()
    {
        for (QWidget *w : QApplication::allWidgets())
            if (auto *b = qobject_cast<QAbstractButton *>(w); b && b->isDown())
                return true;
        return false;
    }

    // Ends the innermost loop still running, so that a visit that went
    // wrong still ends: an open row is dropped by "Tühista" first, which the
    // panel's close would otherwise ask about or refuse.
    void unwind()
    {
        if (QWidget *modal = modalUp()) {
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->reject();
            return;
        }
        xParentCtrl *top = currentPanel();
        if (!top || !top->IsRunning())
            return;
        if (auto *reject = top->findChild<QAbstractButton *>(QStringLiteral("rejectBtn")); reject && reject->isEnabled())
            reject->click();
        if (top == currentPanel())
            top->ClosePanel();
    }

    void step() override
    {
        if (m_phase == Phase::Done)
            return;
        const int depth = PanelHost::Depth();
        // A key that waited was played since the step before, or still is.
        const bool played = m_keysWereWaiting || inputrules::inputsWaiting() > 0;
        m_keysWereWaiting = inputrules::inputsWaiting() > 0;
        if (elapsed() > 60000) {
            QWidget *modal = modalUp();
            fault(QStringLiteral("no end (step %1, %2 panels, %3 on top%4)")
                      .arg(int(m_phase))
                      .arg(depth)
                      .arg(QString::fromLatin1(currentPanel() ? currentPanel()->metaObject()->className() : "nothing"),
                           modal ? QStringLiteral(", window ") + modal->windowTitle() : QString()));
            m_phase = Phase::Leaving;
            next(10);
            unwind();
            if (PanelHost::Depth() == 0 && !modalUp())
                m_phase = Phase::Done;
            return;
        }
        if (keysGoNowhere() || inputrules::inputsWaiting() > 0) {
            // The next key waits for that state, not for a time; a key
            // typed ahead is played first.
            next();
            return;
        }
        switch (m_phase) {
        case Phase::Opening:
            next();
            if (BusyRun::isRunning())
                return; // a run's window comes when the run ends
            if (m_opened > 0 && depth == int(m_opened) && !modalUp()) {
                // The path's key ran on its window and opened nothing.
                fault(QStringLiteral("the window did not come up"));
                m_top = depth;
                m_phase = Phase::Leaving;
                return;
            }
            if (modalUp() || depth != int(m_opened) + 1 || !currentPanel() || !currentPanel()->IsRunning()) {
                if (depth == 0 && !modalUp()) {
                    fault(QStringLiteral("the window did not come up"));
                    m_phase = Phase::Done;
                }
                return;
            }
            if (m_opened < m_path.then.size()) {
                press(m_path.then[m_opened++]);
                return;
            }
            for (QAbstractButton *b : currentPanel()->findChildren<QAbstractButton *>())
                if (b->isVisible() && b->isEnabled() && !b->shortcut().isEmpty())
                    m_accessKeys.push_back(pressOf(b->shortcut()));
            m_phase = m_keys.empty() ? Phase::Leaving : Phase::Keys;
            m_top = depth;
            return;
        case Phase::Keys:
            next();
            if (m_pressed > 0) {
                // Each key acts on the window on top: one panel more at most.
                if (depth > m_top + keysMayOpen())
                    fault(QStringLiteral("%1 panels more after %2").arg(depth - m_top).arg(m_keys[m_pressed - 1].name));
            }
            m_top = std::max(m_top, depth);
            if (m_pressed == m_keys.size()) {
                m_phase = Phase::Settling;
                return;
            }
            press(m_keys[m_pressed++]);
            return;
        case Phase::Settling:
        case Phase::Leaving:
            // Nothing opens after the keys but what a key opens: a key still
            // being handled (a report's run, which shows its window when it
            // is built) may open one panel more.
            if (depth > m_top && !keyPressed() && !played)
                fault(QStringLiteral("a panel opened with no key pressed"));
            else if (depth > m_top + keysMayOpen())
                fault(QStringLiteral("%1 panels more after %2").arg(depth - m_top).arg(lastPressing().name));
            m_top = depth;
            if (m_phase == Phase::Settling) {
                // A click held back by its button's press would come now.
                next(1);
                if (!anyButtonDown()) {
                    m_phase = Phase::Leaving;
                    m_escapes = 0;
                }
                return;
            }
            next();
            // The user waits for a run's end (its busy cursor) before leaving.
            if (!BusyRun::isRunning())
                leave(depth);
            return;
        case Phase::Done:
            return;
        }
    }

    // Esc in the window on top, one window at a time.
    void leave(int depth)
    {
        QWidget *modal = modalUp();
        const int windows = depth + (modal ? 1 : 0);
        if (windows < m_leftWindows || modal != m_leftModal)
            m_escapes = 0; // the last Esc left a window
        m_leftWindows = windows;
        m_leftModal = modal;
        if (windows == 0) {
            m_phase = Phase::Done;
            return;
        }
        // An Esc may first end an open cell or drop a row; then it leaves.
        // A row the window refuses to keep (a new one without its code) holds
        // Esc back with its reason: "Tühista" drops it, as the user drops it.
        ++m_escapes;
        if (m_escapes == 3 && !modal)
            if (auto *reject = currentPanel()->findChild<QAbstractButton *>(QStringLiteral("rejectBtn"));
                reject && reject->isVisible() && reject->isEnabled() && !reject->shortcut().isEmpty()) {
                press(pressOf(reject->shortcut()));
                return;
            }
        if (m_escapes > 4) {
            fault(QStringLiteral("Esc does not leave %1")
                      .arg(QString::fromLatin1(modalUp() ? modalUp()->metaObject()->className()
                                                         : currentPanel()->metaObject()->className())));
            unwind();
            return;
        }
        press({QStringLiteral("Esc"), Qt::Key_Escape});
    }

    QPushButton *m_button;
    const xParentCtrl *m_page;
    ScriptedDialogs &m_boxes;
    const Path &m_path;
    std::vector<Press> m_keys;
    std::vector<Press> m_accessKeys;
    Phase m_phase = Phase::Opening;
    size_t m_opened = 0;
    size_t m_pressed = 0;
    int m_top = 0; // the deepest a key may have taken the panels
    int m_escapes = 0;
    int m_leftWindows = 0;
    const QWidget *m_leftModal = nullptr; // compared, never used
    std::vector<Pressing> m_pressing;
    Pressing m_lastPressed;
    Pressing m_played;         // the last key played, and the panel on top then
    size_t m_playedWithin = 0; // how many of the walk's keys were being handled then
    bool m_keysWereWaiting = false;
    PlayedKeys m_playedKeys;
};

// A window's path, and which group of its access keys comes first (in the
// order its controls were made): one test for each group of a few keys, so
// that each test stays short and few start only to find no key of theirs.
using KeysCase = std::tuple<Path, int>;

// No window has more access keys than these.
constexpr int kMostAccessKeys = 12;
constexpr int kKeysPerTest = 4;

class KeysOnTopTest : public MainPageTest, public testing::WithParamInterface<KeysCase> {
protected:
    void SetUp() override
    {
        MainPageTest::SetUp();
        seed();
    }

    // One document in each list, for Enter to open, whatever the visits
    // before did with it.
    void seed()
    {
        for (const char *type : {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "L"})
            if (count(QStringLiteral("DOCHEADER"), QStringLiteral("DOCTYPE = '%1'").arg(QLatin1String(type))) == 0) {
                ASSERT_TRUE(company->exec(QStringLiteral("insert into DOCHEADER (DOCTYPE, DOCNO, DOCDATE, TRDATE, DUEDATE, "
                                                         "CLIENTID, ACCOUNT, TOTALSUM, PAYSUM) values ('%1', '1', "
                                                         "'2026-12-30', '2026-12-30', '2026-12-31', 'TARNIJA', '2100', 0, 0)")
                                              .arg(QLatin1String(type))));
            }
        for (const char *list : {"ACCOUNTINITLIST", "ITEMINITLIST"})
            if (count(QLatin1String(list)) == 0) {
                ASSERT_TRUE(
                    company->exec(QStringLiteral("insert into %1 (DOCDATE) values ('2026-01-01')").arg(QLatin1String(list))));
            }
    }

    // Visits the window along path, pressing keys there; what went wrong.
    QString visit(const Path &path, const std::vector<Press> &keys, std::vector<Press> *accessKeys = nullptr)
    {
        seed();
        Visit v(columnButton(path.button), page.get(), *boxes, path, keys);
        const QString faults = v.run();
        if (accessKeys)
            *accessKeys = v.accessKeys();
        boxes->clear();
        return faults;
    }
};

TEST_P(KeysOnTopTest, EachAccessKeyFollowedAtOnceByAKeyThatRuns)
{
    const auto &[path, group] = GetParam();
    std::vector<Press> accessKeys;
    ASSERT_EQ(visit(path, {}, &accessKeys).toStdString(), "");
    ASSERT_FALSE(accessKeys.empty());
    ASSERT_LE(accessKeys.size(), size_t(kMostAccessKeys));
    const size_t from = size_t(group * kKeysPerTest);
    if (from >= accessKeys.size())
        GTEST_SKIP() << "the window has " << accessKeys.size() << " access keys";
    for (size_t i = from; i < std::min(accessKeys.size(), from + kKeysPerTest); ++i) {
        const Press &first = accessKeys[i];
        std::vector<Press> then = runKeys();
        for (const Press &other : accessKeys)
            if (other.name != first.name)
                then.push_back(other);
        for (const Press &second : then) {
            SCOPED_TRACE((first.name + QStringLiteral(" ") + second.name).toStdString());
            EXPECT_EQ(visit(path, {first, second}).toStdString(), "");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryWindow, KeysOnTopTest,
                         testing::Combine(testing::ValuesIn(paths()), testing::Range(0, kMostAccessKeys / kKeysPerTest)),
                         [](const testing::TestParamInfo<KeysCase> &p) {
                             return std::string(std::get<0>(p.param).name) + "_" + std::to_string(std::get<1>(p.param));
                         });

} // namespace
