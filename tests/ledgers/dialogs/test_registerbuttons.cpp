#include "reportpaneltest.h"
#include "reportscolumn.h"

#include "ledgers/dialogs/clientledgerpanel.h"
#include "ledgers/dialogs/fixassetspanel.h"
#include "ledgers/dialogs/itemstatuspanel.h"
#include "ledgers/dialogs/itemturnoverpanel.h"
#include "ui/ontop.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

namespace {

// A register button of the reports column and what pressing it opens.
struct RegisterButton {
    QPushButton MainReports::*button;
    const char *entryTitle;  // after the company title while the panel runs
    const char *reportTitle; // the bold title of its report's page header
    int slot;                // where the panel keeps its inputs
    // The panel's frame when the current panel is this register's; null otherwise.
    std::function<ReportFrame *(xParentCtrl *)> frameOf;
};

template <class Panel>
std::function<ReportFrame *(xParentCtrl *)> frameOf()
{
    return [](xParentCtrl *panel) -> ReportFrame * {
        auto *p = qobject_cast<Panel *>(panel);
        return p ? &p->frame() : nullptr;
    };
}

std::function<ReportFrame *(xParentCtrl *)> ledgerFrameOf(const char *mode)
{
    return [mode](xParentCtrl *panel) -> ReportFrame * {
        auto *p = qobject_cast<ClientLedgerReport *>(panel);
        return p && p->ledgerMode() == QLatin1String(mode) ? &p->frame() : nullptr;
    };
}

const RegisterButton kRegisters[] = {
    {&MainReports::fixAssetsBtn, "Põhivara seis", "Põhivara seis", 24, frameOf<FixAssetsReport>()},
    {&MainReports::itemStatusBtn, "Laoseis", "Laoseis", 22, frameOf<ItemStatusReport>()},
    {&MainReports::itemTurnoverBtn, "Lao käive", "Artiklite käibeandmik", 23, frameOf<ItemTurnoverReport>()},
    {&MainReports::invRecLedgerBtn, "Müügireskontro", "Müügiarved", 19, ledgerFrameOf("A")},
    {&MainReports::invPayLedgerBtn, "Ostureskontro", "Ostuarved", 18, ledgerFrameOf("B")},
};

} // namespace

// Each register of the reports column, pressed on the main page of the
// small-company template: its panel runs in place of the page under its
// title, Ctrl+Enter shows its report in the report window, Esc closes the
// panel, and the page is back under the company title with the inputs stored.
TEST_F(ReportPanelTest, TheReportsColumnRunsEachRegisterInPlaceOfThePage)
{
    ReportsColumn column(company->path());
    MainPage &page = *column.page;
    Lodrek &window = column.window;
    ASSERT_EQ(page.shownColumn(), &page.reports);
    for (const RegisterButton &r : kRegisters) {
        SCOPED_TRACE(r.entryTitle);
        QPushButton &button = page.reports.*r.button;
        ASSERT_TRUE(button.isEnabled());
        // Each register keeps its inputs in a slot of its own.
        EXPECT_TRUE(ParamsLocal().slot(r.slot).isEmpty());
        QString title;
        bool opened = false, pageHidden = false;
        Shown shown;
        whenPanelOnTop([&](xParentCtrl *panel) {
            ReportFrame *frame = r.frameOf(panel);
            if (!frame) {
                if (panel != &page)
                    panel->ClosePanel();
                return;
            }
            opened = true;
            title = window.windowTitle();
            pageHidden = page.isHidden();
            closeReportWhenShown(panel, shown);
            QTest::keyClick(panel->focusWidget() ? panel->focusWidget() : panel, Qt::Key_Return, Qt::ControlModifier);
            QTest::keyClick(panel->focusWidget() ? panel->focusWidget() : panel, Qt::Key_Escape);
        });
        button.click();
        ASSERT_TRUE(opened);
        EXPECT_EQ(title, QStringLiteral("Lodrek - Firma - ") + QString::fromUtf8(r.entryTitle));
        EXPECT_TRUE(pageHidden);
        EXPECT_EQ(shown.windows, 1) << dialogs.texts().join(u'|').toStdString();
        EXPECT_TRUE(shown.header.contains(QStringLiteral("[3 [* %1 ]]&").arg(QString::fromUtf8(r.reportTitle))))
            << shown.header.toStdString();
        EXPECT_FALSE(ParamsLocal().slot(r.slot).isEmpty());
        EXPECT_EQ(currentPanel(), &page);
        EXPECT_FALSE(page.isHidden());
        EXPECT_EQ(page.shownColumn(), &page.reports);
        EXPECT_EQ(window.windowTitle(), QStringLiteral("Lodrek - Firma"));
    }
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'|').toStdString();
}
