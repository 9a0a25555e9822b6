// The grids of the program's windows as a newcomer meets them: a click on a
// check box turns it, and a date column shows its dates whole at the
// window's default size in the program's font.

#include "../masterdata/dialogs/mdfixture.h"
#include "app/application.h"
#include "data/entries.h"
#include "data/schema.h"
#include "documents/dialogs/doclistdlg.h"
#include "fixedassets/dialogs/assetdlg.h"
#include "fixedassets/dialogs/depreclistdlg.h"
#include "forms/entriesdlg.h"
#include "journal/dialogs/journallists.h"
#include "masterdata/dialogs/accountdlg.h"
#include "payments/dialogs/paydoclistdlg.h"
#include "payments/dialogs/paymentlistdlg.h"
#include "stock/dialogs/iteminitlistdlg.h"
#include "ui/anchorlayout.h"
#include "ui/gridtest.h"
#include "ui/messages.h"
#include "ui/option.h"
#include "ui/panel.h"
#include "ui/uitest.h"

#include <QMainWindow>
#include <QStringList>
#include <functional>
#include <memory>

namespace {

// The small-company template opened as the company, the windows in the
// font the program sets at start (and the forms zoomed for it).
class GridWindowsTest : public MasterDataTest {
protected:
    void SetUp() override
    {
        m_font = QApplication::font();
        setProgramFont();
        AnchorLayout::setZoomNumerators(0, 0);
        MasterDataTest::SetUp();
    }
    void TearDown() override
    {
        MasterDataTest::TearDown();
        ParamsLocal().clear();
        QApplication::setFont(m_font);
        AnchorLayout::setZoomNumerators(0, 0);
    }
    qint64 purchase(const QString &docNo, double total)
    {
        EXPECT_TRUE(company->exec(QStringLiteral("insert into DOCHEADER (DOCTYPE, DOCNO, DOCDATE, TRDATE, DUEDATE, CLIENTID, "
                                                 "ACCOUNT, TOTALSUM, PAYSUM) values ('B', '%1', '2026-12-30', '2026-12-30', "
                                                 "'2026-12-31', 'TARNIJA', '2100', %2, %2)")
                                      .arg(docNo)
                                      .arg(total)));
        return company->scalar(QStringLiteral("select max(ID) from DOCHEADER")).toLongLong();
    }

private:
    QFont m_font;
};

// The main window's client area at 720 x 520, the window's default size at
// the standard font and the least it opens at, with a panel placed in it as
// the program places the panel it runs.
class MainWindowArea {
public:
    MainWindowArea()
    {
        m_window.setCentralWidget(m_host);
        m_window.resize(720, 520);
        m_window.show();
    }
    void place(xParentCtrl &panel)
    {
        m_host->SetMainPage(&panel);
        QApplication::processEvents();
    }

private:
    QMainWindow m_window;
    PanelHost *m_host = new PanelHost;
};

template <class Window, class Widget>
GridCtrl &gridOf(Widget &window)
{
    return dynamic_cast<Window &>(window).gridCtrl;
}

// The ids of the grid's columns that show dates, in column order.
QStringList dateColumns(GridCtrl &grid)
{
    QStringList ids;
    for (int c = 0; c < grid.GetColumnCount(); ++c)
        if (!grid.Column(c).IsHidden() && grid.Column(c).ShowsDates())
            ids << grid.Column(c).Id();
    return ids;
}

} // namespace

TEST_F(GridWindowsTest, EveryDateColumnShowsAWholeDateAtTheWindowsDefaultSize)
{
    Entries entries;
    EntryLine line;
    line.TRDATE = QStringLiteral("2026-12-31");
    entries.lines.push_back(line);
    const QStringList docDate{QStringLiteral("DOCDATE")};
    const QStringList invoiceDates{QStringLiteral("DOCDATE"), QStringLiteral("DUEDATE")};
    const QStringList trDate{QStringLiteral("TRDATE")};

    struct Panel {
        const char *name;
        std::function<std::unique_ptr<xParentCtrl>()> make;
        GridCtrl &(*grid)(xParentCtrl &);
        QStringList dates;
    };
    const Panel panels[] = {
        {"müügiarved", [] { return std::make_unique<DocListDlg>(QStringLiteral("A")); }, gridOf<DocListDlg>, invoiceDates},
        {"ostuarved", [] { return std::make_unique<DocListDlg>(QStringLiteral("B")); }, gridOf<DocListDlg>, invoiceDates},
        {"lao sissetulekud", [] { return std::make_unique<DocListDlg>(QStringLiteral("C")); }, gridOf<DocListDlg>, docDate},
        {"lao väljaminekud", [] { return std::make_unique<DocListDlg>(QStringLiteral("D")); }, gridOf<DocListDlg>, docDate},
        {"maksekorraldused", [] { return std::make_unique<PayDocListDlg>(QStringLiteral("E")); }, gridOf<PayDocListDlg>, docDate},
        {"laekumised", [] { return std::make_unique<PayDocListDlg>(QStringLiteral("F")); }, gridOf<PayDocListDlg>, docDate},
        {"kassa väljaminekud", [] { return std::make_unique<PayDocListDlg>(QStringLiteral("G")); }, gridOf<PayDocListDlg>,
         docDate},
        {"kassa sissetulekud", [] { return std::make_unique<PayDocListDlg>(QStringLiteral("H")); }, gridOf<PayDocListDlg>,
         docDate},
        {"kanded", [] { return std::make_unique<EntryListDlg>(QStringLiteral("I")); }, gridOf<EntryListDlg>, trDate},
        {"sulgemiskanded", [] { return std::make_unique<CEntryListDlg>(QStringLiteral("J")); }, gridOf<CEntryListDlg>,
         QStringList{QStringLiteral("DOCDATE"), QStringLiteral("TRDATE")}},
        {"kontode algsaldod", [] { return std::make_unique<AccountInitListDlg>(); }, gridOf<AccountInitListDlg>, docDate},
        {"artiklite algsaldod", [] { return std::make_unique<ItemInitListDlg>(); }, gridOf<ItemInitListDlg>, docDate},
        {"kulumi arvestused", [] { return std::make_unique<DepreciationListDlg>(); }, gridOf<DepreciationListDlg>, docDate},
        {"põhivara", [] { return std::make_unique<FixAssetsDlg>(); }, gridOf<FixAssetsDlg>,
         QStringList{QStringLiteral("PDATE"), QStringLiteral("LASTCALCDATE"), QStringLiteral("WRITEOFFDATE")}},
        {"kirjed", [&entries] { return std::make_unique<EntriesDlg>(entries, true); }, gridOf<EntriesDlg>, trDate},
        {"kirjed enne salvestamist", [&entries] { return std::make_unique<EntriesDlg>(entries, false); }, gridOf<EntriesDlg>,
         trDate},
    };
    MainWindowArea area;
    for (const Panel &p : panels) {
        SCOPED_TRACE(p.name);
        std::unique_ptr<xParentCtrl> panel = p.make();
        area.place(*panel);
        GridCtrl &grid = p.grid(*panel);
        EXPECT_EQ(dateColumns(grid), p.dates);
        for (const QString &id : p.dates)
            EXPECT_TRUE(columnShowsWhole(grid, grid.FindCol(id), wholeDate())) << id.toStdString();
    }

    // The invoice picker at its own size.
    purchase(QStringLiteral("O-1"), 50);
    PaymentListDlg picker(QStringLiteral("TARNIJA"), QStringLiteral("G"), QString(), false);
    picker.show();
    QApplication::processEvents();
    EXPECT_EQ(dateColumns(picker.gridCtrl), invoiceDates);
    for (const QString &id : invoiceDates)
        EXPECT_TRUE(columnShowsWhole(picker.gridCtrl, picker.gridCtrl.FindCol(id), wholeDate())) << id.toStdString();
    ASSERT_EQ(picker.gridCtrl.GetCount(), 1);
    EXPECT_EQ(picker.gridCtrl.model()->data(picker.gridCtrl.CellIndex(0, picker.gridCtrl.FindCol(QStringLiteral("DUEDATE")))),
              wholeDate());
}

TEST_F(GridWindowsTest, OneClickOnABoxTurnsItInEveryGridWhoseBoxesTheUserEdits)
{
    purchase(QStringLiteral("O-1"), 50);
    purchase(QStringLiteral("O-2"), 30);
    ASSERT_TRUE(company->exec(QStringLiteral("insert into DOCHEADER (DOCTYPE, DOCNO, DOCDATE, TRDATE, CLIENTID, ACCOUNT, "
                                             "TOTALSUM, PAYMENTSTATE) values ('E', 'M-1', '2026-12-31', '2026-12-31', "
                                             "'TARNIJA', '1010', 10, '1')")));
    struct Window {
        const char *name;
        std::function<std::unique_ptr<QWidget>()> make;
        GridCtrl &(*grid)(QWidget &);
        QStringList boxes;
        bool edited; // false: the column only shows the mark
    };
    const Window windows[] = {
        {"arvete tasumine",
         [] { return std::make_unique<PaymentListDlg>(QStringLiteral("TARNIJA"), QStringLiteral("G"), QString(), false); },
         gridOf<PaymentListDlg>, QStringList{PaymentListDlg::payColumn()}, true},
        {"kontoplaan", [] { return std::make_unique<AccountDlg>(); }, gridOf<AccountDlg>,
         QStringList{col::DEPARTMENTCHECK.toString(), col::PROJECTCHECK.toString(), col::CLIENTCHECK.toString()}, true},
        {"maksekorraldused", [] { return std::make_unique<PayDocListDlg>(QStringLiteral("E")); }, gridOf<PayDocListDlg>,
         QStringList{col::PAYMENTSTATE.toString()}, false},
    };
    MainWindowArea area;
    for (const Window &w : windows) {
        SCOPED_TRACE(w.name);
        std::unique_ptr<QWidget> window = w.make();
        if (auto *panel = qobject_cast<xParentCtrl *>(window.get()))
            area.place(*panel);
        else
            ASSERT_TRUE(showActive(*window));
        GridCtrl &grid = w.grid(*window);
        ASSERT_GE(grid.GetCount(), 1);
        const int row = grid.GetCount() - 1;
        for (const QString &id : w.boxes) {
            SCOPED_TRACE(id.toStdString());
            const int c = grid.FindCol(id);
            const bool was = xOptionDisplay::IsTicked(grid.Get(row, c));
            clickCellBox(grid, row, c);
            EXPECT_EQ(xOptionDisplay::IsTicked(grid.Get(row, c)), w.edited ? !was : was);
            clickCellBox(grid, row, c);
            EXPECT_EQ(xOptionDisplay::IsTicked(grid.Get(row, c)), was);
        }
        grid.CancelEdit();
    }
    EXPECT_EQ(boxes->count(), 0) << boxes->texts().join(QLatin1Char('|')).toStdString();
}

// A newcomer clicks once on an invoice's "Tasu" and chooses: the payment
// pays it in full; a second click takes it back.
TEST_F(GridWindowsTest, OneClickInThePickerPaysTheInvoiceInFull)
{
    purchase(QStringLiteral("O-1"), 50);
    purchase(QStringLiteral("O-2"), 30);
    PaymentListDlg picker(QStringLiteral("TARNIJA"), QStringLiteral("G"), QString(), false);
    ASSERT_TRUE(showActive(picker));
    GridCtrl &grid = picker.gridCtrl;
    const int pay = grid.FindCol(PaymentListDlg::payColumn());
    ASSERT_EQ(grid.GetCount(), 2);
    clickCellBox(grid, 1, pay);
    ASSERT_EQ(picker.Chosen().size(), 1u);
    EXPECT_EQ(picker.Chosen().front().amount, 30.0);
    EXPECT_EQ(picker.paySum.text(), QStringLiteral("30,00"));
    clickCellBox(grid, 1, pay);
    EXPECT_TRUE(picker.Chosen().empty());
    EXPECT_EQ(picker.paySum.text(), QStringLiteral("0,00"));
    clickCellBox(grid, 0, pay);
    clickCellBox(grid, 1, pay);
    EXPECT_EQ(picker.Chosen().size(), 2u);
    EXPECT_EQ(picker.paySum.text(), QStringLiteral("80,00"));
}
