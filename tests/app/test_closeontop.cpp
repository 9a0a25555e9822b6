// A close that reaches a panel while another runs over it (a queued call, a
// click that comes late) does nothing at all: no question, nothing written to
// the books, no settings stored; the panel under still runs and the one on
// top stays on top. Each panel whose close does work of its own is opened as
// the user opens it, given what its close would act on, and a panel is run
// over it as the user runs one; Esc then leads back to the main page.

#include "mainpagetest.h"
#include "panelwalk.h"
#include "ui/grid.h"
#include "ui/panel.h"

#include <QAbstractButton>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <ostream>
#include <string>
#include <vector>

namespace {

// What the close of the panel under would act on, put there before a panel
// runs over it.
enum class Holds {
    Nothing,
    Layout,       // its grids' column widths changed (the close stores them in Params)
    ChangedField, // the same, and a field typed in (which must still hold it)
    OpenRow,      // a new row open in the grid, whole, which "Jah" would write
};

struct CloseCase {
    const char *name;
    ColumnButton button;              // the main page's button the path starts at
    std::vector<const char *> clicks; // then buttons clicked in turn, each running one panel more
    int under;                        // the depth of the panel whose close comes late (0: the main page)
    Holds holds;
    // Nothing the user opens runs over the panel under: a bare panel runs over it.
    bool bare = false;
    // A document of this type in the list first, for the list's buttons to act on.
    const char *seedType = nullptr;
};

void PrintTo(const CloseCase &c, std::ostream *os) { *os << c.name; }

const std::vector<CloseCase> &cases()
{
    using B = ColumnButton;
    static const std::vector<CloseCase> all{
        // The document lists (their close stores the list's layout), each
        // under the editor of a new document.
        {"muugiarved_DocListDlg", B::InvoiceReceivable, {"addBtn"}, 1, Holds::Layout},
        {"maksekorraldused_PayDocListDlg", B::BankPayment, {"addBtn"}, 1, Holds::Layout},
        {"memoriaalorderid_EntryListDlg", B::Entry, {"addBtn"}, 1, Holds::Layout},
        {"kontode_algsaldod_AccountInitListDlg", B::AccountInit, {"addBtn"}, 1, Holds::Layout},
        {"artiklite_algsaldod_ItemInitListDlg", B::ItemInit, {"addBtn"}, 1, Holds::Layout},
        {"kulumi_arvestused_DepreciationListDlg", B::Depreciation, {"addBtn"}, 1, Holds::Layout},
        // The editors (their close stores the rows' layout), each under its
        // printout.
        {"muugiarve_DocDlg", B::InvoiceReceivable, {"addBtn", "reportBtn"}, 2, Holds::ChangedField},
        {"kassamakse_PayDocDlg", B::CashPayment, {"addBtn", "reportBtn"}, 2, Holds::ChangedField},
        {"memoriaalorder_EntryEditDlg", B::Entry, {"addBtn", "reportBtn"}, 2, Holds::ChangedField},
        {"kulumi_arvestus_DepreciationDocDlg", B::Depreciation, {"addBtn", "reportBtn"}, 2, Holds::ChangedField},
        // A master-data list (its close accepts and writes the open row),
        // under its printout, which leaves the row open.
        {"pangakontod_ListEditor", B::BankList, {"reportBtn"}, 1, Holds::OpenRow},
        // The report window and the postings (their close stops the layout,
        // stores the column widths).
        {"aruanne_ReportDlg", B::BankList, {"reportBtn"}, 2, Holds::Nothing, true},
        {"kanded_EntriesDlg", B::InvoiceReceivable, {"entryBtn"}, 2, Holds::Layout, true, "A"},
        // The main page (its close closes the main window).
        {"pealeht_MainPage", B::InvoiceReceivable, {}, 0, Holds::Nothing},
    };
    return all;
}

// Every grid of panel a column wider.
void widenGrids(xParentCtrl &panel)
{
    for (GridCtrl *grid : panel.findChildren<GridCtrl *>()) {
        QStringList widths = grid->GetColumnWidths().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (widths.isEmpty())
            continue;
        widths.last() = QString::number(widths.last().toInt() + 17);
        grid->ColumnWidths(widths.join(QLatin1Char(' ')));
    }
}

// What the books and the settings hold, to compare.
struct Kept {
    QString books;
    SettingsRecord params;
    SettingsRecord paramsLocal;
};

// One walk along a case's path.
class Walk : public PanelWalk {
public:
    // opener: the main page's button the path starts at.
    Walk(const CloseCase &c, QPushButton *opener, const TempCompany &company, ScriptedDialogs &boxes)
        : m_case(c), m_opener(opener), m_company(company), m_boxes(boxes)
    {
        m_bare.setMinimumSize(200, 100);
        m_boxes.watch([this](const ShownDialog &d) { m_asked << d.text; });
    }
    ~Walk() override { m_boxes.watch({}); }

    // Walks to the end; what went wrong, "" when nothing.
    QString run(xParentCtrl &page)
    {
        m_page = &page;
        return walk(m_page, {});
    }

private:
    enum class Phase { Opening, Closed, Leaving, Done };

    bool done() const override { return m_phase == Phase::Done; }

    int top() const { return int(m_case.clicks.size()) + 1 + (m_case.bare ? 1 : 0); }

    bool settled(int depth) const
    {
        return PanelHost::Depth() == depth && currentPanel() && (depth == 0 || currentPanel()->IsRunning())
            && !QApplication::activeModalWidget();
    }

    void step() override
    {
        if (m_phase == Phase::Done)
            return;
        next();
        if (m_phase != Phase::Leaving && elapsed() > 60000) {
            fault(QStringLiteral("stuck at %1 panels (asked: %2)")
                      .arg(PanelHost::Depth())
                      .arg(m_asked.join(QStringLiteral(" | "))));
            m_phase = Phase::Leaving;
        }
        // No window of its own comes on the way; one that does is left.
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()); dialog && dialog->isVisible()) {
            fault(QStringLiteral("a window came: ") + dialog->windowTitle());
            m_phase = Phase::Leaving;
            dialog->reject();
            return;
        }
        switch (m_phase) {
        case Phase::Opening:
            open();
            return;
        case Phase::Closed:
            if (m_reached)
                check();
            return;
        case Phase::Leaving:
            leave();
            return;
        case Phase::Done:
            return;
        }
    }

    // One panel more along the path, or the late close once all are up.
    void open()
    {
        const int depth = m_opened;
        if (!settled(depth))
            return;
        xParentCtrl *panel = currentPanel();
        if (depth == m_case.under) {
            m_under = panel;
            hold(*panel);
        }
        ++m_opened;
        if (depth == 0) {
            if (!m_opener || !m_opener->isEnabled()) {
                fault(QStringLiteral("no button on the main page"));
                m_phase = Phase::Leaving;
                return;
            }
            m_opener->click();
        } else if (size_t(depth) <= m_case.clicks.size()) {
            auto *button = panel->findChild<QAbstractButton *>(QString::fromLatin1(m_case.clicks[size_t(depth - 1)]));
            if (!button || !button->isVisible() || !button->isEnabled()) {
                fault(QStringLiteral("no button %1").arg(QString::fromLatin1(m_case.clicks[size_t(depth - 1)])));
                m_phase = Phase::Leaving;
                return;
            }
            button->click();
        } else if (m_case.bare && depth == top() - 1) {
            panel->RunPanel(m_bare);
        } else {
            closeLate(*panel);
        }
    }

    void hold(xParentCtrl &panel)
    {
        switch (m_case.holds) {
        case Holds::Nothing:
            return;
        case Holds::ChangedField:
            m_field = panel.findChild<QLineEdit *>(QStringLiteral("entryNoEdit"));
            if (m_field && m_field->isEnabled()) {
                m_field->setFocus(Qt::OtherFocusReason);
                QTest::keyClicks(m_field, QStringLiteral("7"));
                m_typed = m_field->text();
            } else {
                fault(QStringLiteral("no field to type in"));
            }
            [[fallthrough]];
        case Holds::Layout:
            widenGrids(panel);
            return;
        case Holds::OpenRow:
            if (auto *list = dynamic_cast<ListEditor *>(&panel)) {
                list->AddRow();
                const int row = list->gridCtrl.GetCursor();
                list->gridCtrl.Set(row, col::NAME.toString(), QStringLiteral("Hiline pank"));
                list->gridCtrl.Set(row, col::ACCOUNTNO.toString(), QStringLiteral("EE471010220034567890"));
                list->gridCtrl.Set(row, col::ACCOUNT.toString(), QStringLiteral("1000"));
                if (!list->gridCtrl.IsEdit())
                    fault(QStringLiteral("no row open"));
            } else {
                fault(QStringLiteral("no list"));
            }
            return;
        }
    }

    // The close of the panel under comes as a queued call does, while top
    // runs over it.
    void closeLate(xParentCtrl &top)
    {
        if (!m_under) {
            fault(QStringLiteral("no panel under"));
            m_phase = Phase::Leaving;
            return;
        }
        m_top = &top;
        m_asked.clear();
        m_before = {m_company.dump(), Params(), ParamsLocal()};
        // A question about the open row, were one asked, gets "Jah".
        if (m_case.holds == Holds::OpenRow)
            m_boxes.answer(ScriptedDialogs::Yes);
        QPointer<xParentCtrl> under = m_under;
        QMetaObject::invokeMethod(
            under,
            [this, under] {
                under->ClosePanel();
                m_reached = true;
            },
            Qt::QueuedConnection);
        m_phase = Phase::Closed;
    }

    void check()
    {
        if (!m_asked.isEmpty())
            fault(QStringLiteral("asked: ") + m_asked.join(QStringLiteral(" | ")));
        if (m_company.dump() != m_before.books)
            fault(QStringLiteral("the books changed"));
        if (!(Params() == m_before.params))
            fault(QStringLiteral("Params changed"));
        if (!(ParamsLocal() == m_before.paramsLocal))
            fault(QStringLiteral("ParamsLocal changed"));
        if (!m_under || (m_case.under > 0 && !m_under->IsRunning()))
            fault(QStringLiteral("the panel under ended"));
        if (!m_top || currentPanel() != m_top || !m_top->IsRunning() || PanelHost::Depth() != top())
            fault(QStringLiteral("the panel on top is no longer on top"));
        if (m_field && m_field->text() != m_typed)
            fault(QStringLiteral("the field typed in holds \"%1\"").arg(m_field->text()));
        if (!m_page->window()->isVisible())
            fault(QStringLiteral("the main window closed"));
        m_asked.clear();
        m_phase = Phase::Leaving;
    }

    // Esc in the window on top, one window at a time; an open row is
    // dropped first, as the user drops it.
    void leave()
    {
        const int depth = PanelHost::Depth();
        if (depth == 0) {
            m_phase = Phase::Done;
            return;
        }
        if (!settled(depth))
            return;
        xParentCtrl *panel = currentPanel();
        if (++m_escapes > 50) {
            fault(QStringLiteral("Esc does not leave %1").arg(QString::fromLatin1(panel->metaObject()->className())));
            panel->ClosePanel();
            return;
        }
        if (auto *list = dynamic_cast<ListEditor *>(panel); list && list->gridCtrl.IsEdit())
            list->RejectEdit();
        QWidget *target = QApplication::focusWidget();
        if (!target || !panel->isAncestorOf(target))
            target = panel;
        QTest::keyClick(target, Qt::Key_Escape);
    }

    const CloseCase &m_case;
    QPushButton *m_opener;
    const TempCompany &m_company;
    ScriptedDialogs &m_boxes;
    xParentCtrl *m_page = nullptr;
    xParentCtrl m_bare;
    QPointer<xParentCtrl> m_under;
    QPointer<xParentCtrl> m_top;
    QPointer<QLineEdit> m_field;
    QString m_typed;
    Kept m_before{{}, SettingsRecord(0), SettingsRecord(0)};
    bool m_reached = false;
    int m_opened = 0;
    int m_escapes = 0;
    Phase m_phase = Phase::Opening;
    QStringList m_asked;
};

class CloseOnTopTest : public MainPageTest, public testing::WithParamInterface<CloseCase> {};

TEST_P(CloseOnTopTest, ALateCloseOfAPanelUnderAnotherDoesNothing)
{
    const CloseCase &c = GetParam();
    if (c.seedType) {
        ASSERT_TRUE(company->exec(QStringLiteral("insert into DOCHEADER (DOCTYPE, DOCNO, DOCDATE, TRDATE, DUEDATE, "
                                                 "CLIENTID, ACCOUNT, TOTALSUM, PAYSUM) values ('%1', '1', '2026-12-30', "
                                                 "'2026-12-30', '2026-12-31', 'TARNIJA', '2100', 0, 0)")
                                      .arg(QLatin1String(c.seedType))));
    }
    Walk walk(c, columnButton(c.button), *company, *boxes);
    EXPECT_EQ(walk.run(*page).toStdString(), "");
    EXPECT_TRUE(window->isVisible());
}

INSTANTIATE_TEST_SUITE_P(EveryClosingPanel, CloseOnTopTest, testing::ValuesIn(cases()),
                         [](const testing::TestParamInfo<CloseCase> &p) { return std::string(p.param.name); });

} // namespace
