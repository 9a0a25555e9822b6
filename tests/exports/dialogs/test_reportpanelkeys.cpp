// The keys every report panel shares, driven on each kind of panel: the
// first input takes the focus, Enter and Shift+Enter move it, Ctrl+Enter
// runs, Esc closes, "&Abi" opens the panel's topic, and F1 opens nothing.

#include "ledgers/dialogs/reportpaneltest.h"

#include "exports/dialogs/taxreport.h"
#include "ledgers/dialogs/clientledgerpanel.h"
#include "ledgers/dialogs/fixassetspanel.h"
#include "ledgers/dialogs/itemstatuspanel.h"
#include "ledgers/dialogs/itemturnoverpanel.h"
#include "ledgers/dialogs/ledgerpanels.h"
#include "reports/dialogs/statementpanels.h"
#include "ui/help.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

namespace {

// A panel built for the test and the parts of it the keys reach.
struct BuiltPanel {
    std::unique_ptr<xParentCtrl> panel;
    ReportFrame *frame = nullptr;
    QPushButton *helpBtn = nullptr;
    QWidget *firstInput = nullptr; // the period field, or the date of a single-date panel
};

template <class Panel, class... Args>
std::function<BuiltPanel()> build(Args... args)
{
    return [args...] {
        auto panel = std::make_unique<Panel>(args...);
        BuiltPanel b;
        b.frame = &panel->frame();
        b.helpBtn = &panel->helpBtn;
        if constexpr (requires { panel->periodEdit; })
            b.firstInput = &panel->periodEdit;
        else
            b.firstInput = &panel->dateToEdit;
        b.panel = std::move(panel);
        return b;
    };
}

struct PanelKind {
    const char *name;
    std::function<BuiltPanel()> make;
    const char *helpTopic;
};

const PanelKind kPanels[] = {
    {"Käibeandmik", build<TBalanceReport>(), "topic://Lodrek/app/Kaibeandmik$et-ee"},
    {"Bilanss", build<BalanceReport>(), "topic://Lodrek/app/Bilanss$et-ee"},
    {"Kasumiaruanne", build<ProfitReport>(), "topic://Lodrek/app/Kasumiaruanne$et-ee"},
    {"Rahavood", build<CashFlowReport>(), "topic://Lodrek/app/Rahavood$et-ee"},
    {"Pearaamat", build<LedgerReport>(), "topic://Lodrek/app/Pearaamat$et-ee"},
    {"Päevaraamat", build<DayBookReport>(), "topic://Lodrek/app/Paevaraamat$et-ee"},
    {"Kassaraamat", build<CashBookReport>(), "topic://Lodrek/app/Kassaraamat$et-ee"},
    {"Müügireskontro", build<ClientLedgerReport>(QStringLiteral("A")), "topic://Lodrek/app/Arvetereskontro$et-ee"},
    {"Ostureskontro", build<ClientLedgerReport>(QStringLiteral("B")), "topic://Lodrek/app/Arvetereskontro$et-ee"},
    {"Laoseis", build<ItemStatusReport>(), "topic://Lodrek/app/Laoseis$et-ee"},
    {"Lao käive", build<ItemTurnoverReport>(), "topic://Lodrek/app/Laokaive$et-ee"},
    {"Põhivara seis", build<FixAssetsReport>(), "topic://Lodrek/app/Pohivaraseis$et-ee"},
    {"Maksude aruanne", build<TaxReport>(), "topic://Lodrek/app/Maksudr$et-ee"},
};

void press(QWidget *target, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(target, key, mods); }

} // namespace

TEST_F(ReportPanelTest, EveryReportPanelKindTakesTheFrameKeysAndNoF1)
{
    QStringList topics;
    setHelpHandler([&](const QString &topic) { topics << topic; });
    for (const PanelKind &kind : kPanels) {
        SCOPED_TRACE(kind.name);
        topics.clear();
        BuiltPanel b = kind.make();
        xParentCtrl &panel = *b.panel;
        // The run stops at the panel's own check, counted: no report is built.
        int runs = 0;
        b.frame->WhenCheck = [&runs] {
            ++runs;
            return false;
        };
        panel.show();
        panel.activateWindow();
        QApplication::setActiveWindow(&panel);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));
        panel.Activate();
        ASSERT_EQ(QApplication::focusWidget(), b.firstInput);

        // F1, pressed in an input and at the panel itself, opens nothing.
        press(b.firstInput, Qt::Key_F1);
        press(&panel, Qt::Key_F1);
        EXPECT_TRUE(topics.isEmpty()) << topics.join('|').toStdString();
        EXPECT_EQ(QApplication::focusWidget(), b.firstInput);

        // Enter forward, Shift+Enter back.
        press(b.firstInput, Qt::Key_Return);
        QWidget *next = QApplication::focusWidget();
        EXPECT_NE(next, b.firstInput);
        ASSERT_NE(next, nullptr);
        press(next, Qt::Key_Return, Qt::ShiftModifier);
        EXPECT_EQ(QApplication::focusWidget(), b.firstInput);

        // Ctrl+Enter runs.
        press(b.firstInput, Qt::Key_Return, Qt::ControlModifier);
        EXPECT_EQ(runs, 1);

        // "&Abi" opens the panel's topic.
        b.helpBtn->click();
        EXPECT_EQ(topics, QStringList{QString::fromUtf8(kind.helpTopic)});

        // Esc ends the panel's loop.
        xParentCtrl caller;
        QTimer::singleShot(0, &panel, [&] { press(b.firstInput, Qt::Key_Escape); });
        caller.RunPanel(panel);
        EXPECT_FALSE(panel.IsRunning());
        EXPECT_EQ(runs, 1);
        EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
    }
    setHelpHandler({});
}
