/*
 * Drives the tax report panel through its own controls, with message boxes and the file dialog
 * scripted, and checks its two outputs: the printed tax table and the annex saved as a CSV file. A
 * test books documents with tradeDoc, sets the two dates, lets run() pick a row and press the
 * button, then looks at the dialog texts, the captured report or the file on disk. Stored
 * parameters and the progress hook are shared by the whole process, so the fixture resets both
 * around each test. Scripted file names and answers have to be given before run(), because the
 * dialogs open inside it.
 */
#include "exports/dialogs/exportbuttons.h"
#include "exports/taxfigures.h"
#include "exports/dialogs/taxreport.h"
#include "exportsfixture.h"

#include "data/codepage.h"
#include "data/savefile.h"
#include "shell/columnbuttons.h"
#include "shell/instancelock.h"
#include "support/filesizelimit.h"
#include "ui/messages.h"
#include "ui/period.h"
#include "ui/reportdlg.h"
#include "ui/reporttesthelpers.h"
#include "ui/reportprogress_fortests.h"
#include "shell/columnbuttons_fortests.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

namespace {

class TaxReportTest : public ExportsTest {
protected:
    // The base class goes first here and last in TearDown, so the parameters and the hook are
    // reset while its set-up is in force.
    void SetUp() override
    {
        ExportsTest::SetUp();
        // A new panel starts from the stored dates, row and file name; values left by an earlier
        // test would change what the next panel opens with.
        ParamsLocal().clear();
        // The hook is asked with the position and the total of steps, and returning true cancels
        // the work. False lets it run to its end; a test that wants a cancel sets its own hook
        // over this one.
        reportprogress::setTestHook([](int, int) { return false; });
    }
    void TearDown() override
    {
        reportprogress::setTestHook({});
        ParamsLocal().clear();
        ExportsTest::TearDown();
    }

    // The month of the small company: two sales and two purchases.
    void mayOfTheSmallCompany()
    {
        // Each row gives the tax code, the base, the rate and the tax: 24 % of 600 is 144. "A"
        // books a sale and "B" a purchase. The sales come to 1100 and 189, the purchases to 1000
        // and 240, and the totals expected in the tests below follow from these.
        tradeDoc("A", "S1", "2025-05-04", "2025-05-04", "OSTJA", {{"24", 600, 24.0, 144}});
        tradeDoc("A", "S2", "2025-05-20", "2025-05-20", "OSTJA", {{"9", 500, 9.0, 45}});
        tradeDoc("B", "P1", "2025-05-06", "2025-05-06", "TARNIJA", {{"24", 700, 24.0, 168}});
        tradeDoc("B", "P2", "2025-05-21", "2025-05-21", "TARNIJA", {{"24", 300, 24.0, 72}});
    }

    static void setDates(TaxReport &p, const QVariant &from, const QVariant &to)
    {
        p.dateFromEdit.SetData(from);
        p.dateToEdit.SetData(to);
    }

    // Runs the panel's output; the report window, when one is shown, is
    // closed at once and its header and body kept.
    void run(TaxReport &p, int row)
    {
        // The row under the cursor decides which output the button makes.
        p.gridCtrl.SetCursor(row);
        // The click does not return while a report window is open, so a timer ticking in that
        // window's event loop has to read and close it. It is started before the click for the
        // same reason.
        auto *timer = new QTimer(&p);
        timer->setInterval(1);
        QObject::connect(timer, &QTimer::timeout, timer, [this, timer] {
            // Ticks that find another panel, or none, do nothing, so the same helper serves runs
            // that end in a warning, a cancel or a saved file.
            if (auto *dlg = qobject_cast<ReportDlg *>(currentPanel())) {
                header = dlg->report.header();
                body = dlg->report.body();
                // The texts and the PDF are taken from the live report, so this has to come before
                // ClosePanel.
                screenTexts = pageTexts(dlg->report, 1);
                if (!pdfPath.isEmpty())
                    pdfWritten = writeReportPdf(dlg->report, pdfPath);
                ++reportsShown;
                dlg->ClosePanel();
                timer->stop();
            }
        });
        timer->start();
        p.selectBtn.click();
        // With no report shown the timer is still running here. Deleting it ends the ticks, which
        // would otherwise go on for as long as the panel lives.
        delete timer;
    }

    ScriptedDialogs dialogs;
    // Header and body of the last report shown. run() does not empty them, so check reportsShown
    // before trusting their contents.
    QString header;
    QString body;
    // Counts over the whole test, not per run.
    int reportsShown = 0;
    QList<SizedText> screenTexts; // page 1 as the screen draws it
    QString pdfPath;              // the PDF written of the report shown, when set
    bool pdfWritten = false;
};

const QDate kMay1(2025, 5, 1);
const QDate kMay31(2025, 5, 31);

} // namespace

TEST_F(TaxReportTest, ChecksOfEachOutput)
{
    struct Case {
        int row;
        QDate from, to;
        const char *message; // "" passes
    };
    // Row 0 takes open periods and just wants the dates in order, while row 1 wants exactly one
    // full month. The order check comes first: from 1 May with no end date gives the order message
    // on both rows, and even with no row (-1). May 2024 to May 2025 shows that the year counts as
    // well as the month. February ends on the 28th in 2025, so the 27th fails, and on the 29th in
    // the leap year 2024, which passes.
    const QList<Case> cases = {
        {0, {}, {}, ""},
        {0, {}, kMay31, ""},
        {0, kMay1, {}, "Alguskuupäev on suurem lõppkuupäevast!"},
        {-1, kMay1, {}, "Alguskuupäev on suurem lõppkuupäevast!"},
        {1, kMay1, kMay31, ""},
        {1, kMay1, QDate(2025, 6, 30), "Perioodiks peab olema üks kuu"},
        {1, QDate(2024, 5, 1), kMay31, "Perioodiks peab olema üks kuu"},
        {1, QDate(2025, 5, 2), kMay31, "Alguskuupäev peab olema kuu esimene päev"},
        {1, QDate(2025, 2, 1), QDate(2025, 2, 27), "Lõpukuupäev peab olema kuu viimane päev"},
        {1, QDate(2024, 2, 1), QDate(2024, 2, 29), ""},
        {1, {}, kMay31, "Perioodiks peab olema üks kuu"},
        {1, kMay1, {}, "Alguskuupäev on suurem lõppkuupäevast!"},
        {1, {}, {}, "Periood peab olema valitud"},
    };
    TaxReport p;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.row);
        SCOPED_TRACE(c.from.toString(Qt::ISODate).toStdString() + " " + c.to.toString(Qt::ISODate).toStdString());
        // Without this a passing case would still see the message of the failing case before it.
        dialogs.clear();
        setDates(p, c.from, c.to);
        EXPECT_EQ(p.Check(c.row), *c.message == 0);
        EXPECT_EQ(dialogs.lastText(), QString::fromUtf8(c.message));
    }
}

TEST_F(TaxReportTest, FailedCheckStoresNothingAndAPassedOneStoresEvenWithoutARow)
{
    TaxReport p;
    setDates(p, kMay31, kMay1);
    run(p, TaxReport::Taxes);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Alguskuupäev on suurem lõppkuupäevast!")});
    // The slot was emptied in SetUp, so anything in it would have come from this run.
    EXPECT_TRUE(ParamsLocal().slot(25).isEmpty());

    dialogs.clear();
    setDates(p, kMay1, kMay31);
    p.gridCtrl.KillCursor();
    // Clicked directly, since run() would put the cursor back on a row.
    p.selectBtn.click();
    EXPECT_EQ(reportsShown, 0);
    EXPECT_EQ(dialogs.count(), 0);
    EXPECT_FALSE(ParamsLocal().slot(25).isEmpty());
}

TEST_F(TaxReportTest, TaxesOfTheMonthPrintPerCodeWithRoundedTotals)
{
    mayOfTheSmallCompany();
    TaxReport p;
    setDates(p, kMay1, kMay31);
    run(p, TaxReport::Taxes);
    ASSERT_EQ(reportsShown, 1) << dialogs.texts().join(u'|').toStdString();
    EXPECT_TRUE(header.contains(QStringLiteral("[3 [* Maksude aruanne ]]&")));
    EXPECT_TRUE(header.contains(QStringLiteral("Periood: 01.05.2025 kuni 31.05.2025&")));
    EXPECT_TRUE(header.startsWith(QStringLiteral("N\u00e4idis O\u00dc&")));
    // The two purchases share code 24 and so merge into one row: 700 + 300 = 1000 and 168 + 72 =
    // 240, printed as negative. The closing total sets them against the sales: 1100 - 1000 = 100
    // and 189 - 240 = -51.
    EXPECT_EQ(body,
              QStringLiteral("Müügid[1 {{1:3:1:1~ "
                             "[* 24:: Käibemaks 24:: [> 600,00]:: [> 144,00]]:: "
                             "[* 9:: Käibemaks 9:: [> 500,00]:: [> 45,00]]:: "
                             "[* Kokku :: :: [> 1100,00]:: [> 189,00]]}}]"
                             "Ostud[1 {{1:3:1:1~ "
                             "[* 24:: Käibemaks 24:: [> -1000,00]:: [> -240,00]]:: "
                             "[* Kokku :: :: [> -1000,00]:: [> -240,00]]::t5 "
                             "[* [2 Kokku :: :: [> 100,00]:: [> -51,00]]]}}]"));
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

// The largest base and tax the books store on each row, with totals over
// several rows wider still and a credit's negative figure: each figure is
// one word in the PDF and one piece of text on the screen, and it is set no
// smaller than four fifths of the size of the tax code on its line (a short
// figure in the table's own size).
TEST_F(TaxReportTest, TheLargestFiguresAreSetWholeAndNoSmallerThanReadable)
{
    const double largest = 999999999999.99;
    tradeDoc("A", "S1", "2025-05-04", "2025-05-04", "OSTJA", {{"24", largest, 24.0, largest}, {"9", largest, 9.0, largest}});
    // Purchases are printed with the sign turned, so the two negative rows come out positive and
    // the 9 row negative. Their total is one largest figure; added to the two of the sales, it
    // makes three in the closing total, 2999999999999,97.
    tradeDoc("B", "P1", "2025-05-06", "2025-05-06", "TARNIJA",
             {{"24", -largest, 24.0, -largest}, {"13", -largest, 13.0, -largest}, {"9", largest, 9.0, largest}});
    QTemporaryDir dir;
    pdfPath = dir.filePath(QStringLiteral("maksud.pdf"));
    TaxReport p;
    setDates(p, kMay1, kMay31);
    run(p, TaxReport::Taxes);
    ASSERT_EQ(reportsShown, 1) << dialogs.texts().join(u'|').toStdString();
    ASSERT_TRUE(pdfWritten);
    QStringList figures;
    // Picks the right-aligned cells out of the report's markup: "[> -240,00]" gives "-240,00".
    // Repeated figures stay in the list as often as they are printed.
    static const QRegularExpression cell(QStringLiteral("\\[> (-?[0-9]+,[0-9]+)\\]"));
    for (const auto &m : cell.globalMatch(body))
        figures << m.captured(1);
    for (const char *wide : {"999999999999,99", "-999999999999,99", "1999999999999,98", "2999999999999,97"})
        EXPECT_TRUE(figures.contains(QString::fromLatin1(wide))) << wide << "\n" << body.toStdString();

    const QList<SizedText> pdf = pdfSizedWords(pdfPath);
    // Compares whole texts, so a figure broken over two lines or drawn in two pieces is not found.
    const auto has = [](const QList<SizedText> &texts, const QString &text) {
        return std::any_of(texts.begin(), texts.end(), [&text](const SizedText &t) { return t.text == text; });
    };
    for (const QString &figure : figures) {
        EXPECT_TRUE(has(pdf, figure)) << "not whole in the PDF: " << figure.toStdString();
        EXPECT_TRUE(has(screenTexts, figure)) << "not whole on the screen: " << figure.toStdString();
    }
    // The tax code of a row and "Kokku" of a total, in its line's size.
    const auto isOwn = [](const QString &text) { return text == u"24" || text == u"13" || text == u"9" || text == u"Kokku"; };
    int found = 0;
    EXPECT_GE(smallestRatio(screenTexts, figures, isOwn, found), 0.8) << "on the screen";
    // The ratio says nothing if few figures were matched with a text of their line, so the number
    // compared has to reach the number printed.
    EXPECT_GE(found, figures.size());
    // A hundredth for the rounding of the sizes' steps.
    EXPECT_GE(smallestRatio(pdf, figures, isOwn, found), 0.79) << "in the PDF";
    EXPECT_GE(found, figures.size());
}

TEST_F(TaxReportTest, EmptyPeriodPrintsEverythingAndNoPeriodLine)
{
    mayOfTheSmallCompany();
    TaxReport p;
    // The dates are left as the panel opened them, which is empty because the stored parameters
    // were cleared.
    run(p, TaxReport::Taxes);
    ASSERT_EQ(reportsShown, 1);
    EXPECT_FALSE(header.contains(QStringLiteral("Periood")));
    EXPECT_TRUE(body.contains(QStringLiteral("[* [2 Kokku :: :: [> 100,00]:: [> -51,00]]]}}]")));
}

TEST_F(TaxReportTest, FailedQueryWarnsAndShowsNoReport)
{
    mayOfTheSmallCompany();
    // Taking the table of document rows away makes the report's query fail while the connection
    // itself stays usable.
    ASSERT_TRUE(company->exec(QStringLiteral("drop table DOCROW")));
    TaxReport p;
    run(p, TaxReport::Taxes);
    EXPECT_EQ(reportsShown, 0);
    ASSERT_EQ(dialogs.count(), 1);
    EXPECT_TRUE(dialogs.lastText().startsWith(QStringLiteral("[* "))) << dialogs.lastText().toStdString();
}

TEST_F(TaxReportTest, CancelledPrintShowsNothing)
{
    // Cancels at the third of the print's four steps. Testing the total as well keeps the hook
    // from stopping some other progress of a different length.
    reportprogress::setTestHook([](int position, int total) { return total == 4 && position == 3; });
    TaxReport p;
    run(p, TaxReport::Taxes);
    EXPECT_EQ(reportsShown, 0);
    EXPECT_EQ(dialogs.count(), 0);
}

TEST_F(TaxReportTest, AnnexIsWrittenAnnouncedAndItsFileRemembered)
{
    mayOfTheSmallCompany();
    QTemporaryDir dir;
    // The block destroys the first panel before the second is made, so what the second one shows
    // can have come only from storage.
    const QString path = dir.filePath(QStringLiteral("kmdinf.csv"));
    {
        TaxReport p;
        setDates(p, kMay1, kMay31);
        dialogs.file(path);
        dialogs.answer(ScriptedDialogs::Yes); // the 24 % sales are outside KMD2
        run(p, TaxReport::KmdInf);
        EXPECT_EQ(reportsShown, 0);
        // The order is fixed: the file is chosen first, then the question about left-out sales,
        // then the closing box. The notice sums bases without tax, and the 9 % sale of 500 is not
        // in it because KMD2 takes that rate.
        EXPECT_EQ(dialogs.texts(),
                  QStringList({"Salvesta aruanne",
                               "KMD2 rida sisaldab ainult 20 % ja 9 % määraga müüke. Välja jäävad "
                               "müügid:\n24 %: 600,00\nKas jätkame?",
                               path + QStringLiteral(" moodustatud")}));
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The annex is built again from the same books and period, so this checks that the panel
    // passes on the right arguments and writes the bytes unchanged.
    EXPECT_EQ(f.readAll(), buildKmdInf(companyDb(), {"2025-05-01", "2025-05-31"}, "12345678").bytes);

    // A new panel starts from what the run stored.
    TaxReport again;
    EXPECT_EQ(again.fileName, path);
    EXPECT_EQ(again.gridCtrl.GetCursor(), int(TaxReport::KmdInf));
    EXPECT_EQ(again.dateFromEdit.GetData().toDate(), kMay1);
    EXPECT_EQ(again.dateToEdit.GetData().toDate(), kMay31);
    EXPECT_EQ(ValueToDouble(again.periodEdit.GetData()), 0); // no preset is May 2025
}

TEST_F(TaxReportTest, SalesOutsideKmd2AreAnnouncedAndTheUserChoosesWhetherToWrite)
{
    tradeDoc("A", "S1", "2025-05-04", "2025-05-04", "OSTJA", {{"24", 1350, 24.0, 324}});
    tradeDoc("A", "S2", "2025-05-05", "2025-05-05", "OSTJA", {{"20", 500, 20.0, 100}});
    const QString notice = QStringLiteral("KMD2 rida sisaldab ainult 20 % ja 9 % määraga müüke. Välja jäävad müügid:\n"
                                          "24 %: 1350,00\nKas jätkame?");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kmdinf.csv"));
    // Text no annex would contain, so an untouched file can be told from a rewritten one.
    const QByteArray earlier("vana aruanne\n");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(earlier);
    f.close();
    TaxReport p;
    setDates(p, kMay1, kMay31);
    const auto contents = [&path] {
        QFile in(path);
        // A file that is missing or cannot be opened reads as empty, which matches neither
        // expected content.
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    };

    // Stopping writes nothing: the earlier file stays, no closing box.
    dialogs.file(path);
    dialogs.answer(ScriptedDialogs::No);
    run(p, TaxReport::KmdInf);
    EXPECT_EQ(dialogs.texts(), QStringList({"Salvesta aruanne", notice}));
    EXPECT_EQ(dialogs.shown()[1].kind, ShownDialog::YesNo);
    EXPECT_EQ(contents(), earlier);

    // Going on writes the annex as it was always written.
    dialogs.clear();
    dialogs.file(path);
    dialogs.answer(ScriptedDialogs::Yes);
    run(p, TaxReport::KmdInf);
    EXPECT_EQ(dialogs.texts(), QStringList({"Salvesta aruanne", notice, path + QStringLiteral(" moodustatud")}));
    // The 24 % sale is absent from the KMD2 row, which holds just the 500,00 at 20 %, yet it keeps
    // its own A row. The last row has no line break after it.
    const QByteArray expected = "header;12345678;;2025;5;1\n"
                                "KMD2;FALSE;TRUE;FALSE;FALSE;500,00;0,00;;;;;;0,00;;;;;;;;;;;;;;\n"
                                "A;10000001;Ostja AS;S1;04.05.2025;1350,00;24;;1350,00;\n"
                                "A;10000001;Ostja AS;S2;05.05.2025;500,00;20;;500,00;";
    EXPECT_EQ(contents(), expected);
    EXPECT_EQ(buildKmdInf(companyDb(), {"2025-05-01", "2025-05-31"}, "12345678").bytes, expected);
}

TEST_F(TaxReportTest, AnnexThatCannotBeWrittenWarnsWithoutTheBox)
{
    QTemporaryDir dir;
    const QString plain = dir.filePath(QStringLiteral("plain"));
    // Creates an empty ordinary file. Using it as a folder in the path below makes the save fail
    // whatever rights the user running the test has.
    QFile(plain).open(QIODevice::WriteOnly);
    TaxReport p;
    setDates(p, kMay1, kMay31);
    dialogs.file(plain + QStringLiteral("/kmdinf.csv"));
    run(p, TaxReport::KmdInf);
    // Nothing is booked, so no sales are left out and the question does not appear: the file
    // dialog is followed directly by the warning.
    ASSERT_EQ(dialogs.count(), 2);
    EXPECT_EQ(dialogs.shown()[1].kind, ShownDialog::Warning);
    EXPECT_TRUE(dialogs.lastText().startsWith(QStringLiteral("[* ")));
}

TEST_F(TaxReportTest, AnnexOnAFullDiskNamesTheFileAndTheReasonAndKeepsTheEarlierFile)
{
    mayOfTheSmallCompany();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kmdinf.csv"));
    const QByteArray earlier("vana aruanne\n");
    // Written before the limit is set; it has to be in place for the failed save to have something
    // to spare.
    ASSERT_TRUE(saveFileAtomic(path, earlier));
    TaxReport p;
    setDates(p, kMay1, kMay31);
    dialogs.file(path);
    dialogs.answer(ScriptedDialogs::Yes); // the 24 % sales are outside KMD2
    {
        // Limits the size of files instead of filling a disk, which is why the expected reason
        // below is that the file is too large. The block keeps the limit to the run alone.
        FileSizeLimit full(64); // less than the annex
        ASSERT_TRUE(full.isSet());
        run(p, TaxReport::KmdInf);
    }
    ASSERT_EQ(dialogs.count(), 3);
    EXPECT_EQ(dialogs.shown()[2].kind, ShownDialog::Warning);
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("[* Faili %1 ei saanud kirjutada: fail on liiga suur]").arg(path));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), earlier);
    // Hidden files are listed too, so a temporary file left behind by the failed save would show
    // up here.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("kmdinf.csv")});
}

TEST_F(TaxReportTest, CancelledSaveOrProgressWritesNothing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kmdinf.csv"));
    TaxReport p;
    setDates(p, kMay1, kMay31);
    run(p, TaxReport::KmdInf); // the file dialog cancelled
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Salvesta aruanne")});
    // Cancels at step 7 of the annex. The file has been chosen by then, which is why the panel
    // keeps its name at the end although nothing was written.
    reportprogress::setTestHook([](int position, int total) { return total == kKmdInfSteps && position == 7; });
    dialogs.clear();
    dialogs.file(path);
    run(p, TaxReport::KmdInf);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Salvesta aruanne")});
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(p.fileName, path);
}

TEST_F(TaxReportTest, ButtonsHaveTheirWork)
{
    // The handlers are shared by the whole process. Clearing them first means that those found
    // were registered by the call below, and clearing them again leaves none for later tests.
    clearColumnHandlers();
    registerExportButtons();
    EXPECT_TRUE(hasColumnHandler(ColumnButton::TaxReport));
    EXPECT_TRUE(hasColumnHandler(ColumnButton::SepaPayment));
    clearColumnHandlers();
}

// The annex saved onto the running copy's lock of its folder of books, by
// the lock's name or through a link to it, is refused by name; the lock
// keeps its name and stays held.
TEST_F(TaxReportTest, AnnexOnTheRunningCopysLockNamesTheFileAndTheReason)
{
    mayOfTheSmallCompany();
    QTemporaryDir books;
    InstanceLock lock = InstanceLock::forBooks(books.path());
    ASSERT_EQ(lock.acquire(), InstanceLock::Result::Acquired);
    const QString link = books.filePath(QStringLiteral("kmdinf.csv"));
    ASSERT_TRUE(QFile::link(lock.fileName(), link));
    // The warning names the path the user chose, so the second round expects the link's name and
    // not that of the lock behind it.
    for (const QString &path : {lock.fileName(), link}) {
        SCOPED_TRACE(path.toStdString());
        TaxReport p;
        setDates(p, kMay1, kMay31);
        dialogs.file(path);
        dialogs.answer(ScriptedDialogs::Yes); // the 24 % sales are outside KMD2
        run(p, TaxReport::KmdInf);
        EXPECT_EQ(dialogs.shown().last().kind, ShownDialog::Warning);
        EXPECT_EQ(dialogs.lastText(),
                  QStringLiteral("[* Faili %1 ei saanud kirjutada: see on töötava programmi lukufail]").arg(path));
        // The lock file is empty, so any size above 0 would mean annex bytes were written into it,
        // directly or through the link.
        EXPECT_EQ(QFileInfo(lock.fileName()).size(), 0);
        // Asks as a second copy would. If the save had replaced the lock file or let go of it,
        // this acquire could succeed and two copies would work on the same books.
        InstanceLock second = InstanceLock::forBooks(books.path());
        EXPECT_EQ(second.acquire(), InstanceLock::Result::AlreadyRunning);
    }
}
