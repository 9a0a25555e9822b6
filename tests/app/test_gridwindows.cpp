// The grids of the program's windows as a newcomer meets them: a click on a
// check box turns it, and at the window's default size in the program's
// font every heading shows whole and a date column shows its dates whole.

#include "../masterdata/dialogs/mdfixture.h"
#include "app/application.h"
#include "data/entries.h"
#include "data/schema.h"
#include "data/values.h"
#include "documents/dialogs/docdlg.h"
#include "documents/dialogs/doclistdlg.h"
#include "exports/dialogs/taxreport.h"
#include "fixedassets/dialogs/assetdlg.h"
#include "fixedassets/dialogs/deprecdocdlg.h"
#include "fixedassets/dialogs/depreclistdlg.h"
#include "forms/entriesdlg.h"
#include "forms/smalldialogs.h"
#include "journal/dialogs/accountinitdocdlg.h"
#include "journal/dialogs/entryeditdlg.h"
#include "journal/dialogs/journallists.h"
#include "ledgers/dialogs/clientledgerpanel.h"
#include "masterdata/dialogs/accountdlg.h"
#include "masterdata/dialogs/balancedlg.h"
#include "masterdata/dialogs/bankdlg.h"
#include "masterdata/dialogs/clientdlg.h"
#include "masterdata/dialogs/codelistdlg.h"
#include "masterdata/dialogs/itemdlg.h"
#include "masterdata/dialogs/taxdlg.h"
#include "payments/dialogs/paydocdlg.h"
#include "payments/dialogs/paydoclistdlg.h"
#include "payments/dialogs/paymentlistdlg.h"
#include "shell/orgselect.h"
#include "shell/templatesdlg.h"
#include "stock/dialogs/iteminitdocdlg.h"
#include "stock/dialogs/iteminitlistdlg.h"
#include "ui/anchorlayout.h"
#include "ui/editfield.h"
#include "ui/figuretest.h"
#include "ui/gridtest.h"
#include "ui/keptplacement.h"
#include "ui/messages.h"
#include "ui/option.h"
#include "ui/panel.h"
#include "ui/uitest.h"
#include "windowarea.h"
#include "ui/anchorlayout_fortests.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QStyleOptionFrame>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>

namespace {

// The small-company template opened as the company, the windows in the
// font the program sets at start (and the forms zoomed for it).
class GridWindowsTest : public MasterDataTest {
protected:
    // The font and the zoom are settled before the base SetUp runs, so what that sets up, and
    // every window a test makes later, is built under the program's font. Moving the base call to
    // the top would let it run in the font of the test run.
    void SetUp() override
    {
        // Taken before setProgramFont() replaces the application's font, because TearDown can put
        // back only what was saved here.
        m_font = QApplication::font();
        setProgramFont();
        // The zoom is a setting of its own beside the font, so it is set to 0, 0 each time the
        // font changes: here after the program's font goes in, and in TearDown after the old one
        // is back.
        anchorlayout::setZoomNumerators(0, 0);
        MasterDataTest::SetUp();
    }
    void TearDown() override
    {
        // The base class goes down first, while the font it was set up with still applies. The
        // font, the zoom and ParamsLocal() belong to the whole process, so without the lines below
        // the next test in the same run would start with what this one left.
        MasterDataTest::TearDown();
        ParamsLocal().clear();
        QApplication::setFont(m_font);
        anchorlayout::setZoomNumerators(0, 0);
    }
    // Enters a purchase invoice (type B) of the client TARNIJA straight into the table and returns
    // its ID. The total goes into both TOTALSUM and PAYSUM; ticking such an invoice of 30 in the
    // payment picker gives a payment of 30.00. The document, transaction and due dates are the
    // same for each invoice, so only the number and the sum tell two of them apart.
    qint64 purchase(const QString &docNo, double total)
    {
        // The one total fills both %2 marks. QString::arg writes a double with six significant
        // digits: 50 goes in as 50, but 999999999999.99 would go in as 1e+12, so an amount that
        // long has to be written into the statement's own text. A failed insert is recorded and
        // the test goes on.
        EXPECT_TRUE(company->exec(QStringLiteral("insert into DOCHEADER (DOCTYPE, DOCNO, DOCDATE, TRDATE, DUEDATE, CLIENTID, "
                                                 "ACCOUNT, TOTALSUM, PAYSUM) values ('B', '%1', '2026-12-30', '2026-12-30', "
                                                 "'2026-12-31', 'TARNIJA', '2100', %2, %2)")
                                      .arg(docNo)
                                      .arg(total)));
        // The new row is taken to be the one with the highest ID. After a failed insert this is
        // the ID of an older document, or 0 when the table is empty.
        return company->scalar(QStringLiteral("select max(ID) from DOCHEADER")).toLongLong();
    }

private:
    QFont m_font;
};

// The caller names Window; Widget follows from the function pointer the instance is stored in,
// xParentCtrl in one table and QWidget in another. So one template serves both kinds of table.
template <class Window, class Widget>
GridCtrl &gridOf(Widget &window)
{
    // A cast to a reference throws std::bad_cast when the table pairs a window with the wrong
    // class, so such a slip ends the test instead of reading a wrong object.
    return dynamic_cast<Window &>(window).gridCtrl;
}

// The counterpart of gridOf for the document editors, whose grid member is rowGrid instead of
// gridCtrl.
template <class Window, class Widget>
GridCtrl &rowGridOf(Widget &window)
{
    return dynamic_cast<Window &>(window).rowGrid;
}

// The ids of the grid's columns that show dates, in column order.
QStringList dateColumns(GridCtrl &grid)
{
    QStringList ids;
    // Hidden columns are left out, so the lists the tests compare with name just the date columns
    // a user can see, from left to right by column index.
    for (int c = 0; c < grid.GetColumnCount(); ++c)
        if (!grid.Column(c).IsHidden() && grid.Column(c).ShowsDates())
            ids << grid.Column(c).Id();
    return ids;
}

using Grids = std::vector<GridCtrl *>;

// Takes a plain QWidget, so that each instance has the one type GridWindowCase::grids asks for.
// The pointer it returns leads into the window and is good only while that window lives.
template <class Window>
Grids theGrid(QWidget &window)
{
    return {&dynamic_cast<Window &>(window).gridCtrl};
}

// As theGrid, for editors that keep their rows in rowGrid.
template <class Window>
Grids rowsGrid(QWidget &window)
{
    return {&dynamic_cast<Window &>(window).rowGrid};
}

// What the grid's header shows wrong: a heading it cuts, that is a column it
// shows narrower than the header's own size hint for it ("caption
// width<hint"), a column given no width (one that another type of document
// has) as much as any other. Nothing while the header is hidden.
QStringList headingFaults(GridCtrl &grid)
{
    // The faults are gathered as text instead of counted, so a test can compare the list with an
    // empty one and a failure prints each cut heading with its widths.
    QStringList faults;
    const QHeaderView *h = grid.horizontalHeader();
    // isVisible() is false also while the window around the grid is not shown. A call made before
    // the window is open would therefore find nothing wrong, which is why the tests open the
    // window first and one of them counts the visible headers.
    if (!h->isVisible())
        return faults;
    for (int c = 0; c < grid.GetColumnCount(); ++c) {
        // A hidden section has the size 0 and would be reported as cut, so it must be passed over
        // before the sizes are compared.
        if (h->isSectionHidden(c))
            continue;
        // A width equal to the hint is enough. With a hint of 84, a section of 84 passes and one
        // of 70 adds "caption 70<84".
        if (h->sectionSize(c) < h->sectionSizeHint(c))
            faults << QStringLiteral("%1 %2<%3").arg(grid.Column(c).Caption()).arg(h->sectionSize(c)).arg(h->sectionSizeHint(c));
    }
    return faults;
}

// Every window of the program that holds a grid, as the user opens it: the
// editors on a new document; the grids it holds.
struct GridWindowCase {
    // Serves as the trace text and also as the key into the wholeColumns table further down, so it
    // must be unique and spelled the same in both places.
    const char *name;
    // Makes a new window with each call and hands it to the caller, so no state of a window passes
    // from one test to the next.
    std::function<std::unique_ptr<QWidget>()> make;
    // A plain function pointer: an instance of theGrid or rowsGrid fits, and so does a lambda
    // without captures. The order of the grids counts, as wholeColumns is matched with them by
    // index.
    Grids (*grids)(QWidget &);
};

// Builds the table that three tests walk through. The call makes no window; each one comes into
// being when a test calls its make.
std::vector<GridWindowCase> everyGridWindow()
{
    // Static because the makers below run after this function has returned, and they name it
    // without capturing it. Its single line with a date gives the two windows of entries a row to
    // show.
    static Entries entries = [] {
        Entries e;
        EntryLine line;
        line.TRDATE = QStringLiteral("2026-12-31");
        e.lines.push_back(line);
        return e;
    }();
    // Static for the same reason as entries: a local variable would be gone by the time a maker
    // runs.
    static qint64 docId = -1; // every editor opens a new document
    // The inner lambda keeps a copy of the pointer only. That is enough because the callers pass
    // string literals, which live as long as the program; a pointer into a temporary string would
    // dangle when the maker runs.
    const auto tradeDoc = [](const char *type) {
        return [type] { return std::make_unique<DocDlg>(docId, QString::fromLatin1(type)); };
    };
    // The document's rows come first and its tax sums second, the order in which wholeColumns
    // lists the two sets of columns for a trade document.
    const auto tradeGrids = [](QWidget &w) -> Grids {
        auto &d = dynamic_cast<DocDlg &>(w);
        return {&d.rowGrid, &d.sumGrid};
    };
    const auto payDoc = [](const char *type) {
        return [type] { return std::make_unique<PayDocDlg>(docId, QString::fromLatin1(type)); };
    };
    const auto docList = [](const char *type) {
        return [type] { return std::make_unique<DocListDlg>(QString::fromLatin1(type)); };
    };
    const auto payList = [](const char *type) {
        return [type] { return std::make_unique<PayDocListDlg>(QString::fromLatin1(type)); };
    };
    // One class serves three windows, and the letter picks the report whose rows it edits: B, P or
    // C.
    const auto scheme = [](const char *report) {
        return [report] { return std::make_unique<BalanceDlg>(QString::fromLatin1(report)); };
    };
    // A window added here needs an entry of the same name in wholeColumns, or the test that uses
    // that table stops at it. The count of visible headers in the next test follows the size of
    // this list, so a new window with one headed grid keeps that test right, while one with two
    // grids or a hidden header changes its constant.
    return {
        {"kontoplaan", [] { return std::make_unique<AccountDlg>(); }, theGrid<AccountDlg>},
        {"bilansi read", scheme("B"), theGrid<BalanceDlg>},
        {"kasumiaruande read", scheme("P"), theGrid<BalanceDlg>},
        {"rahavoo read", scheme("C"), theGrid<BalanceDlg>},
        {"projektid", [] { return std::make_unique<ProjectDlg>(); }, theGrid<ProjectDlg>},
        {"osakonnad", [] { return std::make_unique<DepartmentDlg>(); }, theGrid<DepartmentDlg>},
        {"põhivara", [] { return std::make_unique<FixAssetsDlg>(); }, theGrid<FixAssetsDlg>},
        {"põhivara tüübid", [] { return std::make_unique<FixAssetsTypeDlg>(); }, theGrid<FixAssetsTypeDlg>},
        {"maksud", [] { return std::make_unique<TaxDlg>(); }, theGrid<TaxDlg>},
        {"pangakontod", [] { return std::make_unique<BankDlg>(); }, theGrid<BankDlg>},
        {"artiklid", [] { return std::make_unique<ItemDlg>(); }, theGrid<ItemDlg>},
        {"kliendid", [] { return std::make_unique<ClientDlg>(); }, theGrid<ClientDlg>},
        {"müügiarved", docList("A"), theGrid<DocListDlg>},
        {"ostuarved", docList("B"), theGrid<DocListDlg>},
        {"lao sissetulekud", docList("C"), theGrid<DocListDlg>},
        {"lao väljaminekud", docList("D"), theGrid<DocListDlg>},
        {"maksekorraldused", payList("E"), theGrid<PayDocListDlg>},
        {"laekumised", payList("F"), theGrid<PayDocListDlg>},
        {"kassa väljaminekud", payList("G"), theGrid<PayDocListDlg>},
        {"kassa sissetulekud", payList("H"), theGrid<PayDocListDlg>},
        {"kanded", [] { return std::make_unique<EntryListDlg>(QStringLiteral("I")); }, theGrid<EntryListDlg>},
        {"sulgemiskanded", [] { return std::make_unique<CEntryListDlg>(QStringLiteral("J")); }, theGrid<CEntryListDlg>},
        {"kontode algsaldod", [] { return std::make_unique<AccountInitListDlg>(); }, theGrid<AccountInitListDlg>},
        {"artiklite algsaldod", [] { return std::make_unique<ItemInitListDlg>(); }, theGrid<ItemInitListDlg>},
        {"kulumi arvestused", [] { return std::make_unique<DepreciationListDlg>(); }, theGrid<DepreciationListDlg>},
        {"müügiarve", tradeDoc("A"), tradeGrids},
        {"ostuarve", tradeDoc("B"), tradeGrids},
        {"lao sissetulek", tradeDoc("C"), tradeGrids},
        {"lao väljaminek", tradeDoc("D"), tradeGrids},
        {"maksekorraldus", payDoc("E"), rowsGrid<PayDocDlg>},
        {"laekumine", payDoc("F"), rowsGrid<PayDocDlg>},
        {"kassa väljaminek", payDoc("G"), rowsGrid<PayDocDlg>},
        {"kassa sissetulek", payDoc("H"), rowsGrid<PayDocDlg>},
        {"kanne", [] { return std::make_unique<EntryEditDlg>(docId, QStringLiteral("I")); }, rowsGrid<EntryEditDlg>},
        {"sulgemiskanne", [] { return std::make_unique<EntryEditDlg>(docId, QStringLiteral("J")); }, rowsGrid<EntryEditDlg>},
        {"kontode algsaldo", [] { return std::make_unique<AccountInitDocDlg>(docId); }, rowsGrid<AccountInitDocDlg>},
        {"artiklite algsaldo", [] { return std::make_unique<ItemInitDocDlg>(docId); }, rowsGrid<ItemInitDocDlg>},
        {"kulumi arvestus", [] { return std::make_unique<DepreciationDocDlg>(docId); }, rowsGrid<DepreciationDocDlg>},
        {"kirjed", [] { return std::make_unique<EntriesDlg>(entries, true); }, theGrid<EntriesDlg>},
        {"kirjed enne salvestamist", [] { return std::make_unique<EntriesDlg>(entries, false); }, theGrid<EntriesDlg>},
        {"käibedeklaratsioon", [] { return std::make_unique<TaxReport>(); }, theGrid<TaxReport>},
        {"müügireskontro", [] { return std::make_unique<ClientLedgerReport>(QStringLiteral("A")); }, theGrid<ClientLedgerReport>},
        // The modal windows at their own size.
        {"arvete tasumine",
         [] { return std::make_unique<PaymentListDlg>(QStringLiteral("TARNIJA"), QStringLiteral("G"), QString(), false); },
         theGrid<PaymentListDlg>},
        {"pangakonto valik", [] { return std::make_unique<BankSelectDlg>(); }, theGrid<BankSelectDlg>},
        {"raporti valik", [] { return std::make_unique<ReportListDlg>(QStringLiteral("Raport")); }, theGrid<ReportListDlg>},
        {"ettevõtte valik", [] { return std::make_unique<OrgSelectDlg>(); }, theGrid<OrgSelectDlg>},
        {"maketi valik", [] { return std::make_unique<OrgTemplateSelectDlg>(); }, theGrid<OrgTemplateSelectDlg>},
    };
}

} // namespace

// Opens each window in turn in one main window area and collects what headingFaults finds. The
// count of headed grids goes along with it, because a grid with its header hidden reports no fault
// and would otherwise pass unseen.
TEST_F(GridWindowsTest, EveryHeadingShowsWholeInEveryGridAtTheWindowsDefaultSize)
{
    const std::vector<GridWindowCase> windows = everyGridWindow();
    // Declared outside the loop, so it outlives each window opened in it; a window is destroyed at
    // the end of its own round, before the next one opens.
    MainWindowArea area;
    int headed = 0; // grids that show their headings
    for (const GridWindowCase &w : windows) {
        SCOPED_TRACE(w.name);
        std::unique_ptr<QWidget> window = w.make();
        // A window that will not open ends the test, as its grids could not be measured. The
        // checks on the headings are EXPECTs, so one run lists the cut headings of all the
        // windows.
        ASSERT_TRUE(area.open(*window));
        for (GridCtrl *grid : w.grids(*window)) {
            headed += grid->horizontalHeader()->isVisible() ? 1 : 0;
            EXPECT_EQ(headingFaults(*grid), QStringList());
        }
    }
    // The four trade documents bring two grids each and the other windows one, so there are size()
    // + 4 grids. A sum of size() + 2 means that two of them hide their header: with 47 windows, 49
    // of 51 grids are headed.
    EXPECT_EQ(headed, int(windows.size()) + 2); // the invoices' tax rows; the ledgers' and reports' lists show none
}

// The chart of accounts keeps each column's width where its heading fits
// and widens only those whose heading would be cut to the heading.
TEST_F(GridWindowsTest, ChartOfAccountsWidensOnlyTheColumnsWhoseHeadingWouldBeCut)
{
    // The chart is placed in the area before it is measured, since the widths are those at the
    // window's default size.
    MainWindowArea area;
    AccountDlg chart;
    area.place(chart);
    const QHeaderView *h = chart.gridCtrl.horizontalHeader();
    // The width each column is meant to have before its heading is taken into account. A change to
    // the chart's own widths has to be repeated here.
    const std::pair<SqlId, int> given[] = {
        {col::ACCOUNT, 70},         {col::NAME, 300},        {col::DC, 70},          {col::ROWTYPE, 70},
        {col::BALANCEROW, 70},      {col::PROFITROW, 70},    {col::CASHFLOWD, 70},   {col::CASHFLOWC, 70},
        {col::DEPARTMENTCHECK, 70}, {col::PROJECTCHECK, 25}, {col::CLIENTCHECK, 25},
    };
    // Holds the captions of the columns that ended wider than given. The last check asks only that
    // four certain captions are among them, so other columns may be widened too without failing
    // it.
    QStringList widened;
    for (const auto &[column, width] : given) {
        SCOPED_TRACE(column.toString().toStdString());
        const int c = chart.gridCtrl.FindCol(column.toString());
        // The larger of the two widths is the whole rule. A column given 70 stays at 70 with a
        // hint of 58 and becomes 84 with a hint of 84; one given 25 grows as soon as its heading
        // needs 26.
        EXPECT_EQ(h->sectionSize(c), std::max(width, h->sectionSizeHint(c)));
        if (h->sectionSize(c) > width)
            widened << chart.gridCtrl.Column(c).Caption();
    }
    // In the program's font the headings the user saw cut are wider than 70.
    for (const char *caption : {"Kasumi rida", "Rahavoog D", "Rahavoog K", "Proj."})
        EXPECT_TRUE(widened.contains(QString::fromUtf8(caption))) << caption;
}

// Checks two things for each list: that its visible date columns are exactly the expected ones,
// and that each is wide enough for a full date. It needs no rows for that, as the width is
// measured against the text of wholeDate().
TEST_F(GridWindowsTest, EveryDateColumnShowsAWholeDateAtTheWindowsDefaultSize)
{
    // Two makers in the table below hold a reference to this, so it has to be declared before the
    // table and live until the loop is over.
    Entries entries;
    EntryLine line;
    line.TRDATE = QStringLiteral("2026-12-31");
    entries.lines.push_back(line);
    const QStringList docDate{QStringLiteral("DOCDATE")};
    const QStringList invoiceDates{QStringLiteral("DOCDATE"), QStringLiteral("DUEDATE")};
    const QStringList trDate{QStringLiteral("TRDATE")};

    // Unlike GridWindowCase this works with xParentCtrl and a single grid, because these windows
    // are placed in the area as panels.
    struct Panel {
        const char *name;
        std::function<std::unique_ptr<xParentCtrl>()> make;
        GridCtrl &(*grid)(xParentCtrl &);
        // Given in the order of the grid's columns, since the comparison is between whole lists:
        // DUEDATE before DOCDATE would fail.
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
        // Compares in both directions. A date column that is missing fails, and so does one the
        // table does not name, which the loop below would never measure.
        EXPECT_EQ(dateColumns(grid), p.dates);
        for (const QString &id : p.dates)
            EXPECT_TRUE(columnShowsWhole(grid, grid.FindCol(id), wholeDate())) << id.toStdString();
    }

    // The invoice picker at its own size.
    purchase(QStringLiteral("O-1"), 50);
    // The invoice is in the table before the picker is made, so the picker has a row to list. The
    // picker stays outside the area and is shown by itself, which leaves it at its own size.
    PaymentListDlg picker(QStringLiteral("TARNIJA"), QStringLiteral("G"), QString(), false);
    picker.show();
    // Lets the pending events of showing the window run, so the widths read next are those the
    // user would see.
    QApplication::processEvents();
    EXPECT_EQ(dateColumns(picker.gridCtrl), invoiceDates);
    for (const QString &id : invoiceDates)
        EXPECT_TRUE(columnShowsWhole(picker.gridCtrl, picker.gridCtrl.FindCol(id), wholeDate())) << id.toStdString();
    // Must stop the test when it fails, because the next line reads row 0.
    ASSERT_EQ(picker.gridCtrl.GetCount(), 1);
    // The due date entered as 2026-12-31 has to come out as the very text the columns were
    // measured with. This ties the measure to what the grid really displays: a longer date format
    // in the cells would show up here.
    EXPECT_EQ(picker.gridCtrl.model()->data(picker.gridCtrl.CellIndex(0, picker.gridCtrl.FindCol(QStringLiteral("DUEDATE")))),
              wholeDate());
}

// The windows whose figures or account numbers the user saw cut, on a screen
// of 1024 x 768 with the largest amount the books take and a whole IBAN:
// each column that keeps its values whole shows every value of its rows
// whole, and those are the columns of the figures and the IBAN.
TEST_F(GridWindowsTest, FiguresAndAccountNumbersShowWholeOn1024x768)
{
    // Where the primary screen is something else, the test is handed to runOnScreens with a
    // description of the screen wanted, and this run ends. The rest goes on only where the
    // geometry is exactly 1024x768 at 0,0.
    if (keptplacement::text(QGuiApplication::primaryScreen()->geometry()) != "0,0 1024x768") {
        keptplacement::runOnScreens("screen-1024x768.json");
        return;
    }
    purchase(QStringLiteral("O-1"), 50);
    // There is no where clause, so the update reaches each document in the table. The second
    // purchase comes after it and keeps its 30, which leaves the picker with a very long amount
    // and a short one.
    ASSERT_TRUE(company->exec(QStringLiteral("update DOCHEADER set TOTALSUM = 999999999999.99, PAYSUM = 999999999999.99")));
    purchase(QStringLiteral("O-2"), 30);
    // Again an update of all rows, so the insert has to follow it. The accounts there already get
    // a number of 20 characters, and the new one keeps its 31.
    ASSERT_TRUE(company->exec(QStringLiteral("update BANKACCOUNTS set ACCOUNTNO = 'EE382200221020145685'")));
    ASSERT_TRUE(company->exec(QStringLiteral("insert into BANKACCOUNTS (NAME, ACCOUNTNO, BANK, ACCOUNT) values "
                                             "('Välismaa', 'MT84MALT011000012345MTLCAST001S', 'MALTMTMT', '1000')")));
    struct Window {
        const char *name;
        std::function<std::unique_ptr<QWidget>()> make;
        Grids (*grids)(QWidget &);
        QStringList whole; // the columns that keep their values whole
    };
    const Window windows[] = {
        {"arvete tasumine",
         [] { return std::make_unique<PaymentListDlg>(QStringLiteral("TARNIJA"), QStringLiteral("G"), QString(), false); },
         theGrid<PaymentListDlg>,
         QStringList{PaymentListDlg::amountColumn(), QStringLiteral("TOTALSUM"), QStringLiteral("PAYSUM")}},
        {"pangakontod", [] { return std::make_unique<BankDlg>(); }, theGrid<BankDlg>, QStringList{QStringLiteral("ACCOUNTNO")}},
        {"pangakonto valik", [] { return std::make_unique<BankSelectDlg>(); }, theGrid<BankSelectDlg>,
         QStringList{QStringLiteral("ACCOUNTNO")}},
    };
    MainWindowArea area;
    for (const Window &w : windows) {
        SCOPED_TRACE(w.name);
        std::unique_ptr<QWidget> window = w.make();
        ASSERT_TRUE(area.open(*window));
        // Each window in this table holds one grid, so the first is the only one.
        GridCtrl &grid = *w.grids(*window).front();
        if (auto *picker = dynamic_cast<PaymentListDlg *>(window.get())) {
            // The amounts to pay come as the rows are ticked.
            for (int row = 0; row < grid.GetCount(); ++row)
                picker->TickRow(row, true);
        }
        // Ticking the rows changes what the cells hold, and the widths are read only after the
        // events that follow from it have run.
        QApplication::processEvents();
        QStringList whole;
        for (int c = 0; c < grid.GetColumnCount(); ++c)
            if (!grid.Column(c).IsHidden() && grid.Column(c).KeepsValuesWhole())
                whole << grid.Column(c).Id();
        EXPECT_EQ(whole, w.whole);
        // Both rows that were prepared must be there, the long value and the short one; with one
        // missing the loop below would prove less than it seems to.
        ASSERT_GE(grid.GetCount(), 2);
        for (const QString &id : w.whole) {
            const int c = grid.FindCol(id);
            // Each row is measured, since the widest text can stand in any of them.
            for (int row = 0; row < grid.GetCount(); ++row) {
                const QString shown = grid.model()->data(grid.CellIndex(row, c)).toString();
                // An empty text would fit in a column of any width, so the cell must hold
                // something before its fit means anything.
                EXPECT_FALSE(shown.isEmpty()) << id.toStdString() << " " << row;
                EXPECT_TRUE(columnShowsWhole(grid, c, shown)) << id.toStdString() << " " << shown.toStdString();
            }
        }
    }
}

// Every grid of every window at the largest amount the books take, and an
// account number of the longest kind: each column of figures and of account
// numbers keeps its values whole (as the table says, grid by grid), and
// each shows them whole; every field of figures the user does not type
// into (a total, a balance) shows the largest amount whole, beside its
// neighbours, at the window's default size.
TEST_F(GridWindowsTest, EveryFigureAndAccountNumberShowsWholeAtTheLargestAmountInEveryWindow)
{
    // The tax grid: its figures, and the tax names beside them.
    const QString amounts = QStringLiteral("DESCRIPTION AMOUNT PRICE SUM");
    // For each window one string per grid, in the order its grids function returns them, with the
    // column ids joined by a space from left to right. The entry "müügiarve" has two: "AMOUNT
    // PRICE DISCOUNT SUM COST" for the rows and the shared amounts string for the tax sums.
    const std::map<std::string, QStringList> wholeColumns{
        {"kontoplaan", {""}},
        {"bilansi read", {""}},
        {"kasumiaruande read", {""}},
        {"rahavoo read", {""}},
        {"projektid", {""}},
        {"osakonnad", {""}},
        {"põhivara", {"PRICE RATE DEPREC"}},
        {"põhivara tüübid", {"RATE"}},
        {"maksud", {"RATE"}},
        {"pangakontod", {"ACCOUNTNO"}},
        {"artiklid", {"PRICE AMOUNT SUM"}},
        {"kliendid", {"ACCOUNTNO"}},
        {"müügiarved", {"TOTALSUM PAYSUM"}},
        {"ostuarved", {"TOTALSUM PAYSUM"}},
        {"lao sissetulekud", {"TOTALSUM"}},
        {"lao väljaminekud", {"TOTALSUM"}},
        {"maksekorraldused", {"TOTALSUM"}},
        {"laekumised", {"TOTALSUM"}},
        {"kassa väljaminekud", {"TOTALSUM"}},
        {"kassa sissetulekud", {"TOTALSUM"}},
        {"kanded", {"TOTALSUM"}},
        {"sulgemiskanded", {""}},
        {"kontode algsaldod", {""}},
        {"artiklite algsaldod", {""}},
        {"kulumi arvestused", {""}},
        {"müügiarve", {"AMOUNT PRICE DISCOUNT SUM COST", amounts}},
        {"ostuarve", {"AMOUNT PRICE SUM", amounts}},
        {"lao sissetulek", {"AMOUNT PRICE SUM COST", amounts}},
        {"lao väljaminek", {"AMOUNT PRICE SUM", amounts}},
        {"maksekorraldus", {"SUM"}},
        {"laekumine", {"SUM"}},
        {"kassa väljaminek", {"SUM"}},
        {"kassa sissetulek", {"SUM"}},
        {"kanne", {"DSUM CSUM"}},
        {"sulgemiskanne", {"DSUM CSUM"}},
        {"kontode algsaldo", {"DSUM CSUM"}},
        {"artiklite algsaldo", {"AMOUNT PRICE SUM"}},
        {"kulumi arvestus", {"SUM"}},
        {"kirjed", {"DSUM CSUM"}},
        {"kirjed enne salvestamist", {"DSUM CSUM"}},
        {"käibedeklaratsioon", {""}},
        {"müügireskontro", {""}},
        {"arvete tasumine", {PaymentListDlg::amountColumn() + QStringLiteral(" TOTALSUM PAYSUM")}},
        {"pangakonto valik", {"ACCOUNTNO"}},
        {"raporti valik", {""}},
        {"ettevõtte valik", {""}},
        {"maketi valik", {""}},
    };
    // Negative, so the text carries a minus sign on top of all its digits and is wider than the
    // same amount without one.
    const QVariant largest = -kAmountLimit;
    const QString accountNo = QStringLiteral("MT84MALT011000012345MTLCAST001S");
    MainWindowArea area;
    for (const GridWindowCase &w : everyGridWindow()) {
        SCOPED_TRACE(w.name);
        const auto expected = wholeColumns.find(w.name);
        // Without this stop a window missing from the table would lead to reading through the end
        // iterator on the lines below.
        ASSERT_NE(expected, wholeColumns.end()) << "a window the table does not name";
        std::unique_ptr<QWidget> window = w.make();
        ASSERT_TRUE(area.open(*window));
        const Grids grids = w.grids(*window);
        // Guards the index into expected->second in the loop: both lists must be equally long
        // before they are walked side by side.
        ASSERT_EQ(grids.size(), size_t(expected->second.size()));
        for (size_t i = 0; i < grids.size(); ++i) {
            GridCtrl &grid = *grids[i];
            QStringList whole;
            for (int c = 0; c < grid.GetColumnCount(); ++c)
                if (!grid.isColumnHidden(c) && grid.Column(c).KeepsValuesWhole())
                    whole << grid.Column(c).Id();
            // Joining the ids turns the comparison into one of two strings, so a failure shows the
            // whole set of columns and not just the first that differs.
            EXPECT_EQ(whole.join(u' '), expected->second[qsizetype(i)]);
            // A grid without rows has no cell to fill or to measure, so it gets one here. Grids
            // that already have rows keep them, and their values are overwritten below.
            if (grid.GetCount() == 0)
                grid.Add();
            for (const QString &id : whole) {
                const int c = grid.FindCol(id);
                // The column's converter decides what goes in: one that takes numbers gets the
                // largest amount, and every other column that keeps its values whole gets the
                // account number of 31 characters.
                const bool figures = grid.Column(c).GetConvert().EntryKind() == Converter::Entry::Number;
                for (int row = 0; row < grid.GetCount(); ++row)
                    grid.Set(row, c, figures ? largest : QVariant(accountNo));
            }
            QApplication::processEvents();
            // A loop of its own, run after every column has been filled. Measured in the first
            // loop, a column would be checked before its neighbours had grown, and space they take
            // from it later would go unnoticed.
            for (const QString &id : whole) {
                const int c = grid.FindCol(id);
                const QString shown = grid.model()->data(grid.CellIndex(0, c)).toString();
                // Makes sure the cell shows something long: 31 / 2 is 15 in whole numbers, so a
                // text under 15 characters fails. An empty or shortened text would otherwise pass
                // the width check with ease.
                EXPECT_GE(shown.size(), accountNo.size() / 2) << id.toStdString();
                // The message gives the text, the column's width, the width the text needs and the
                // header's largest section size, so it can be seen whether that upper limit is
                // what keeps the column narrow.
                EXPECT_TRUE(columnShowsWhole(grid, c, shown))
                    << id.toStdString() << " " << shown.toStdString() << " " << grid.columnWidth(c) << " "
                    << grid.fontMetrics().horizontalAdvance(shown) << " " << grid.horizontalHeader()->maximumSectionSize();
            }
        }
        // The search goes through all levels of the window, so it also finds the editors that
        // belong to grid cells; inGrid sorts those out.
        for (EditField *field : window->findChildren<EditField *>()) {
            // Null for a field whose converter is of another kind, which is how dates and texts
            // drop out of the check below.
            const auto *figures = dynamic_cast<const ConvertDouble *>(&field->GetConvert());
            const auto inGrid = [field] {
                // Climbs from the field's parent to the top of the window; a cell's editor meets
                // its grid on the way.
                for (QWidget *up = field->parentWidget(); up; up = up->parentWidget())
                    if (qobject_cast<GridCtrl *>(up))
                        return true;
                return false;
            };
            // What remains are visible, read-only fields of figures outside the grids, the totals
            // and balances. Fields the user types into are skipped by isReadOnly().
            if (!field->isVisible() || !field->isReadOnly() || !figures || inGrid())
                continue;
            SCOPED_TRACE(field->objectName().toStdString());
            field->SetData(largest);
            QApplication::processEvents();
            EXPECT_TRUE(fieldShowsWhole(*field, field->text())) << field->text().toStdString() << " " << field->width();
            // geometry() is relative to the parent, so rectangles can be compared only among
            // children of the same parent. Hence the search for direct children. The field was
            // found below the window, so it does have a parent.
            for (QWidget *other : field->parentWidget()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
                if (other != field && other->isVisible()) {
                    // A field can show its amount whole and still lie over its neighbour if it
                    // grew to do so; this catches that case. The message adds the field's minimum
                    // width and the zoom, from which its size can be followed.
                    EXPECT_FALSE(other->geometry().intersects(field->geometry()))
                        << other->objectName().toStdString() << " " << field->minimumWidth() << " " << AnchorLayout::zoomX(100);
                }
            }
        }
    }
}

// Clicks the box twice in the last row of each grid. Where the user edits the boxes, the first
// click turns the value and the second turns it back; where the column only shows a mark, neither
// click changes it.
TEST_F(GridWindowsTest, OneClickOnABoxTurnsItInEveryGridWhoseBoxesTheUserEdits)
{
    purchase(QStringLiteral("O-1"), 50);
    purchase(QStringLiteral("O-2"), 30);
    // A payment order (type E) with PAYMENTSTATE '1', so the list of payment orders has a row
    // whose mark a click must leave alone.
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
        ASSERT_TRUE(area.open(*window));
        GridCtrl &grid = w.grid(*window);
        ASSERT_GE(grid.GetCount(), 1);
        const int row = grid.GetCount() - 1;
        for (const QString &id : w.boxes) {
            SCOPED_TRACE(id.toStdString());
            const int c = grid.FindCol(id);
            // The state is read before the click instead of assumed, so the test holds for boxes
            // that start ticked and for those that start empty.
            const bool was = xOptionDisplay::IsTicked(grid.Get(row, c));
            clickCellBox(grid, row, c);
            EXPECT_EQ(xOptionDisplay::IsTicked(grid.Get(row, c)), w.edited ? !was : was);
            // After the second click both kinds of column must be back at the start, so no value
            // stays changed for the next box.
            clickCellBox(grid, row, c);
            EXPECT_EQ(xOptionDisplay::IsTicked(grid.Get(row, c)), was);
        }
        // A click can leave the row open for editing. It is given up before the window is
        // destroyed at the end of the round.
        grid.CancelEdit();
    }
    // The fixture's record of message boxes must still be empty after all the clicks; on failure
    // their texts are printed, parted by a bar.
    EXPECT_EQ(boxes->count(), 0) << boxes->texts().join(QLatin1Char('|')).toStdString();
}

// A newcomer clicks once on an invoice's "Tasu" and chooses: the payment
// pays it in full; a second click takes it back.
TEST_F(GridWindowsTest, OneClickInThePickerPaysTheInvoiceInFull)
{
    // The amounts differ on purpose of the checks below: 30 or 80 in the sum tells at once which
    // invoices are chosen.
    purchase(QStringLiteral("O-1"), 50);
    purchase(QStringLiteral("O-2"), 30);
    PaymentListDlg picker(QStringLiteral("TARNIJA"), QStringLiteral("G"), QString(), false);
    // The picker has to be the active window before it is clicked, and the test stops if it cannot
    // be.
    ASSERT_TRUE(showActive(picker));
    GridCtrl &grid = picker.gridCtrl;
    const int pay = grid.FindCol(PaymentListDlg::payColumn());
    ASSERT_EQ(grid.GetCount(), 2);
    // Row 1 is O-2 with 30, as the amount checked below shows; O-1 with 50 is row 0.
    clickCellBox(grid, 1, pay);
    ASSERT_EQ(picker.Chosen().size(), 1u);
    EXPECT_EQ(picker.Chosen().front().amount, 30.0);
    // The sum field is checked beside Chosen(), since the two could drift apart: one is what the
    // caller gets, the other what the user reads.
    EXPECT_EQ(picker.paySum.text(), QStringLiteral("30,00"));
    clickCellBox(grid, 1, pay);
    EXPECT_TRUE(picker.Chosen().empty());
    EXPECT_EQ(picker.paySum.text(), QStringLiteral("0,00"));
    // With both rows ticked the sum is 50 + 30 = 80, so a second choice adds to the first and does
    // not replace it.
    clickCellBox(grid, 0, pay);
    clickCellBox(grid, 1, pay);
    EXPECT_EQ(picker.Chosen().size(), 2u);
    EXPECT_EQ(picker.paySum.text(), QStringLiteral("80,00"));
}

// Ctrl+Tab into a grid with a row open gives the focus to the open cell's
// editor, so the next key goes into the cell, in every editor and list
// whose grid Ctrl+Tab enters; Ctrl+Tab again leaves the grid.
TEST_F(GridWindowsTest, CtrlTabIntoAGridWithARowOpenPutsTheFocusInTheOpenCell)
{
    // Captured by reference in the makers below, which is sound because they are used only inside
    // this test, while the variable lives.
    qint64 docId = -1; // every editor opens a new document
    struct Window {
        const char *name;
        std::function<std::unique_ptr<xParentCtrl>()> make;
        GridCtrl &(*grid)(xParentCtrl &);
    };
    const auto tradeDoc = [&docId](const char *type) {
        return [&docId, type] { return std::make_unique<DocDlg>(docId, QString::fromLatin1(type)); };
    };
    const auto payDoc = [&docId](const char *type) {
        return [&docId, type] { return std::make_unique<PayDocDlg>(docId, QString::fromLatin1(type)); };
    };
    const Window windows[] = {
        {"kanne", [&docId] { return std::make_unique<EntryEditDlg>(docId, QStringLiteral("I")); }, rowGridOf<EntryEditDlg>},
        {"sulgemiskanne", [&docId] { return std::make_unique<EntryEditDlg>(docId, QStringLiteral("J")); },
         rowGridOf<EntryEditDlg>},
        {"müügiarve", tradeDoc("A"), rowGridOf<DocDlg>},
        {"ostuarve", tradeDoc("B"), rowGridOf<DocDlg>},
        {"lao sissetulek", tradeDoc("C"), rowGridOf<DocDlg>},
        {"lao väljaminek", tradeDoc("D"), rowGridOf<DocDlg>},
        {"maksekorraldus", payDoc("E"), rowGridOf<PayDocDlg>},
        {"kassa sissetulek", payDoc("H"), rowGridOf<PayDocDlg>},
        {"kontode algsaldo", [&docId] { return std::make_unique<AccountInitDocDlg>(docId); }, rowGridOf<AccountInitDocDlg>},
        {"artiklite algsaldo", [&docId] { return std::make_unique<ItemInitDocDlg>(docId); }, rowGridOf<ItemInitDocDlg>},
        {"kulumi arvestus", [&docId] { return std::make_unique<DepreciationDocDlg>(docId); }, rowGridOf<DepreciationDocDlg>},
        // The list editors' grids.
        {"kontoplaan", [] { return std::make_unique<AccountDlg>(); }, gridOf<AccountDlg>},
        {"kliendid", [] { return std::make_unique<ClientDlg>(); }, gridOf<ClientDlg>},
    };
    MainWindowArea area;
    // Needed because QApplication::focusWidget() gives null while no window of the program is
    // active, and each check below rests on it.
    ASSERT_TRUE(area.activate());
    for (const Window &w : windows) {
        SCOPED_TRACE(w.name);
        std::unique_ptr<xParentCtrl> panel = w.make();
        area.place(*panel);
        GridCtrl &grid = w.grid(*panel);
        // True only when a row is open and the focus sits on a widget inside the grid that is
        // neither the grid nor its viewport. Those two are ruled out because a key pressed there
        // would go to the grid and not to the cell.
        const auto inOpenCell = [&grid] {
            QWidget *f = QApplication::focusWidget();
            return grid.IsEdit() && f && f != &grid && f != grid.viewport() && grid.isAncestorOf(f);
        };
        panel->Activate();
        // A grid without rows gets one to open. Where there are rows already, FocusEdit() below
        // works on those.
        if (grid.GetCount() == 0)
            grid.DoAppend();
        // Sets the starting point and checks it: without the focus in an open cell here, the steps
        // that follow would say nothing about coming back.
        ASSERT_TRUE(grid.FocusEdit());
        ASSERT_TRUE(inOpenCell());
        keyToFocus(Qt::Key_Tab, Qt::ControlModifier);
        QWidget *outside = QApplication::focusWidget();
        // A null here must stop the test, since it is not inside the grid and would pass the next
        // check as if the focus had moved out.
        ASSERT_NE(outside, nullptr);
        EXPECT_FALSE(outside == &grid || grid.isAncestorOf(outside));
        keyToFocus(Qt::Key_Tab, Qt::ControlModifier);
        EXPECT_TRUE(inOpenCell());
        // The third press has to land on the same widget as the first. So the way out is steady,
        // and the round trip through the cell has not shifted it.
        keyToFocus(Qt::Key_Tab, Qt::ControlModifier);
        EXPECT_EQ(QApplication::focusWidget(), outside);
        // The row that was opened is dropped before the panel is destroyed at the end of the
        // round.
        grid.CancelEdit();
    }
}

// The tax rows of the trade documents with their rate in the name, at the
// window's default size in the program's font: every cell of both grids
// shows its text whole ("Käibemaks 24%", not "Käibemaks 2…").
TEST_F(GridWindowsTest, TradeDocumentsShowTheirTaxRowsWhole)
{
    qint64 docId = -1;
    MainWindowArea area;
    for (const char *type : {"A", "B"}) {
        SCOPED_TRACE(type);
        DocDlg dlg(docId, QString::fromLatin1(type));
        ASSERT_TRUE(area.open(dlg));
        // The two items fall under different taxes, so the document gets two tax rows; with two
        // items of one tax the count of 2 below would fail.
        for (const char *item : {"KAUP", "RAAMAT"}) {
            dlg.AddRow();
            const int row = dlg.rowGrid.GetCursor();
            // The order imitates a code being entered: the cursor goes to the item's cell, the
            // code is set, the editor is marked as modified, and only then is the row
            // recalculated. EndEdit(true) must accept the row before the next AddRow().
            dlg.rowGrid.SetCursor(row, dlg.rowGrid.FindCol(col::ITEMID.toString()));
            dlg.rowGrid.Set(row, col::ITEMID.toString(), QString::fromLatin1(item));
            dlg.gridItemEdit.SetModified();
            dlg.Recalculate();
            ASSERT_TRUE(dlg.rowGrid.EndEdit(true));
        }
        QApplication::processEvents();
        ASSERT_EQ(dlg.sumGrid.GetCount(), 2);
        for (GridCtrl *grid : {&dlg.rowGrid, &dlg.sumGrid}) {
            for (int c = 0; c < grid->GetColumnCount(); ++c) {
                // A column can be hidden by its own setting or by the header, and a text in either
                // kind is not on show, so both are skipped.
                if (grid->Column(c).IsHidden() || grid->horizontalHeader()->isSectionHidden(c))
                    continue;
                for (int row = 0; row < grid->GetCount(); ++row) {
                    const QString shown = grid->model()->data(grid->CellIndex(row, c)).toString();
                    EXPECT_TRUE(columnShowsWhole(*grid, c, shown))
                        << grid->Column(c).Id().toStdString() << " " << shown.toStdString();
                }
            }
        }
        // The first tax row belongs to the 24% tax, in the sale and in the purchase alike. The
        // exact text matters: the width check above would also pass with a name that lacks the
        // rate.
        const int description = dlg.sumGrid.FindCol(col::DESCRIPTION.toString());
        EXPECT_EQ(dlg.sumGrid.model()->data(dlg.sumGrid.CellIndex(0, description)).toString(), QStringLiteral("Käibemaks 24%"));
    }
}

// A cell's editor holds the whole height of the font's letters: the dots of
// "Ü" typed into a company's name in the company list's editor are not cut,
// nor in any grid's cell editor, at the row height the grid gives them.
TEST_F(GridWindowsTest, EveryCellEditorHoldsTheLettersWholeHeight)
{
    MainWindowArea area;
    for (const GridWindowCase &w : everyGridWindow()) {
        SCOPED_TRACE(w.name);
        std::unique_ptr<QWidget> window = w.make();
        ASSERT_TRUE(area.open(*window));
        for (GridCtrl *grid : w.grids(*window)) {
            // The height a cell has for its editor: the row's default height less one pixel where
            // the grid draws its lines. A row of 24 leaves 23 with lines and 24 without.
            const int rowHeight = grid->verticalHeader()->defaultSectionSize() - (grid->showGrid() ? 1 : 0);
            for (int c = 0; c < grid->GetColumnCount(); ++c) {
                // The result is null both for a column without an editor and for one whose editor
                // is not a line edit; neither has letters to measure here.
                auto *field = dynamic_cast<QLineEdit *>(grid->Column(c).Editor());
                if (!field)
                    continue;
                QStyleOptionFrame opt;
                opt.initFrom(field);
                // Set after initFrom(), which fills in the field's own rectangle. The editor is
                // measured as if it lay in a row of the grid; the width of 100 plays no part, as
                // only the height is read.
                opt.rect = QRect(0, 0, 100, rowHeight);
                // The frame takes room from the text, so it counts only when the field draws one.
                // The style needs this value in the option to work out the contents.
                opt.lineWidth = field->hasFrame() ? field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, field) : 0;
                const QMargins margins = field->textMargins();
                // What the style leaves inside the frame, less the field's own margins above and
                // below. Contents 21 high with margins of 1 and 1 leave 19 for the letters.
                const int room = field->style()->subElementRect(QStyle::SE_LineEditContents, &opt, field).height() - margins.top()
                    - margins.bottom();
                const QRect letter = field->fontMetrics().boundingRect(QStringLiteral("ÜÕÄÖ"));
                // Two measures, as neither covers the other: the rectangle of the capitals with
                // their dots and tildes, and then the font's full height, which also takes in the
                // part of letters below the baseline.
                EXPECT_GE(room, letter.height()) << grid->Column(c).Id().toStdString();
                EXPECT_GE(room, field->fontMetrics().height()) << grid->Column(c).Id().toStdString();
            }
        }
    }
}
