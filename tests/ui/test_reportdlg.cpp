#include "data/globals.h"
#include "ui/reportdlg.h"
#include "ui/inputrules.h"
#include "ui/inputrules_fortests.h"
#include "ui/busytest.h"
#include "ui/progresstest.h"
#include "ui/reporttesthelpers.h"
#include "ui/uitest.h"
#include "ui/help.h"
#include "ui/messages.h"
#include "ui/reportoutput.h"
#include "ui/reportprogress.h"
#include "support/commitsteps.h"
#include "support/filesizelimit.h"
#include "ui/reportprogress_fortests.h"
#include "ui/reportdlg_fortests.h"

#include <QPrintEngine>
#include <QPrinter>
#include <QScrollBar>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <cerrno>
#include <gtest/gtest.h>
#include <optional>
#include <qpa/qwindowsysteminterface.h>
#include <unistd.h>

namespace {

// A three-page report set up in its window.
struct ThreePages {
    ReportDlg dlg;
    ThreePages()
    {
        dlg.report.AddHeader(QStringLiteral("{{1:1:1~ [2;< Firma] :: [*+117 Pealkiri] :: [2;> ??D Leht ??P/??C ]}} "));
        dlg.report.AddText(rowsBody(rowsFor3()));
        dlg.Setup();
        dlg.show();
    }
    static int rowsFor3()
    {
        // Rows of the test body that make three pages below this header.
        static int rows = [] {
            for (int n = 100; n < 1000; n += 10) {
                Report r;
                r.AddHeader(QStringLiteral("{{1:1:1~ [2;< Firma] :: [*+117 Pealkiri] :: [2;> ??D Leht ??P/??C ]}} "));
                r.AddText(rowsBody(n));
                r.Render();
                if (r.pageCount() == 3)
                    return n;
            }
            return -1;
        }();
        return rows;
    }
    void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(&dlg.report, Qt::Key(k), mods); }
    void text(char c) { QTest::keyClick(&dlg.report, c); }
};

struct PrintRunnerGuard {
    explicit PrintRunnerGuard(ReportDlg::PrintDialogRunner r) { reportdlg::setPrintDialogRunner(std::move(r)); }
    ~PrintRunnerGuard() { reportdlg::setPrintDialogRunner({}); }
    // The print dialog confirmed, the printer writing a PDF to path.
    static PrintRunnerGuard toFile(const QString &path)
    {
        return PrintRunnerGuard([path](QPrinter &printer, QWidget *) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(path);
            return true;
        });
    }
};

// The progress window replaced by hook while it lives.
struct ProgressHookGuard {
    explicit ProgressHookGuard(ReportProgress::Hook hook) { reportprogress::setTestHook(std::move(hook)); }
    ~ProgressHookGuard() { reportprogress::setTestHook({}); }
};

const QString kLongHeader = QStringLiteral("{{1:1:1~ [2;< Firma] :: [*+117 Pealkiri] :: [2;> Leht ??P/??C ]}} ");

// A report of rows of the test body (12,000 rows: some two hundred pages)
// set up in its window, its layout going on in the background.
struct LongReport {
    static constexpr int kRows = 12000;
    static constexpr int kOutputRows = 6000; // enough for a few steps of pages printed
    ReportDlg dlg;
    explicit LongReport(int rows = kRows)
    {
        dlg.report.AddHeader(kLongHeader);
        dlg.report.AddText(rowsBody(rows));
        dlg.Setup();
        dlg.show();
    }
};

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The most of a count that grew between two of its readings.
int mostGrowth(const QList<int> &counts)
{
    int most = 0;
    for (qsizetype i = 1; i < counts.size(); ++i)
        most = std::max(most, counts[i] - counts[i - 1]);
    return most;
}

} // namespace

TEST(ReportDlg, SetupShowsPageOneOfThree)
{
    ThreePages t;
    EXPECT_EQ(t.dlg.pageEdit.text(), QStringLiteral("1"));
    EXPECT_EQ(t.dlg.pagesLabel.text(), QStringLiteral("3"));
    EXPECT_EQ(t.dlg.zoomLabel.text(), QStringLiteral("100%"));
    EXPECT_EQ(t.dlg.objectName(), QStringLiteral("ReportLayout"));
    EXPECT_EQ(t.dlg.closeBtn.text(), QStringLiteral("&Välju"));
    EXPECT_EQ(t.dlg.pdfBtn.text(), QStringLiteral("PD&F"));
    EXPECT_FALSE(t.dlg.firstPageBtn.icon().isNull());
    // Text added after the window was set up changes nothing.
    t.dlg.report.AddText(rowsBody(500));
    EXPECT_EQ(t.dlg.report.pageCount(), 3);
}

// The page field and the page count show six digits whole (page 123456 of
// 123456), in their fonts.
TEST(ReportDlg, PageFieldAndCountHoldSixDigits)
{
    ThreePages t;
    QApplication::processEvents();
    const QString six = QStringLiteral("888888");
    QLineEdit &edit = t.dlg.pageEdit;
    // A line edit's text goes inside its frame and a margin of 2 on each side.
    const int frame = edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &edit);
    EXPECT_LE(QFontMetrics(edit.font()).horizontalAdvance(six) + 2 * frame + 4, edit.width());
    EXPECT_LE(QFontMetrics(t.dlg.pagesLabel.font()).horizontalAdvance(six), t.dlg.pagesLabel.contentsRect().width());
    // The controls after them still keep clear of each other and of "&Välju".
    EXPECT_LT(t.dlg.pagesLabel.geometry().right(), t.dlg.nextPageBtn.geometry().left());
    EXPECT_LT(t.dlg.helpBtn.geometry().right(), t.dlg.closeBtn.geometry().left());
}

TEST(ReportDlg, PageKeysStopAtTheEnds)
{
    ThreePages t;
    t.key(Qt::Key_PageUp);
    EXPECT_EQ(t.dlg.report.currentPage(), 1);
    EXPECT_EQ(t.dlg.pageEdit.text(), QStringLiteral("1"));
    t.key(Qt::Key_PageDown);
    EXPECT_EQ(t.dlg.pageEdit.text(), QStringLiteral("2"));
    t.key(Qt::Key_End);
    EXPECT_EQ(t.dlg.pageEdit.text(), QStringLiteral("3"));
    t.dlg.pageEdit.setText(QStringLiteral("x")); // only a display: rewritten even when the page stays
    t.key(Qt::Key_PageDown);
    EXPECT_EQ(t.dlg.report.currentPage(), 3);
    EXPECT_EQ(t.dlg.pageEdit.text(), QStringLiteral("3"));
    t.key(Qt::Key_Home);
    EXPECT_EQ(t.dlg.pageEdit.text(), QStringLiteral("1"));
    // The buttons do the same.
    t.dlg.lastPageBtn.click();
    EXPECT_EQ(t.dlg.report.currentPage(), 3);
    t.dlg.prevPageBtn.click();
    EXPECT_EQ(t.dlg.pageEdit.text(), QStringLiteral("2"));
    t.dlg.nextPageBtn.click();
    t.dlg.firstPageBtn.click();
    EXPECT_EQ(t.dlg.pageEdit.text(), QStringLiteral("1"));
}

// The page field shows the page shown: a number typed into it turns no page,
// and once the typing ends (Enter, or the focus leaving) the field shows the
// page shown again, whatever was typed.
TEST(ReportDlg, ThePageFieldShowsThePageShownWhenTheTypingEnds)
{
    ThreePages t;
    ASSERT_TRUE(showActive(t.dlg));
    t.key(Qt::Key_PageDown);
    ASSERT_EQ(t.dlg.report.currentPage(), 2);
    const char *const typed[] = {"123456", "3", "2", "1", "0", "-1", "x7", "", " 3 "};
    for (const bool enter : {true, false}) {
        for (const char *text : typed) {
            SCOPED_TRACE(std::string(text) + (enter ? " and Enter" : " and the focus leaving"));
            t.dlg.pageEdit.setFocus();
            ASSERT_TRUE(t.dlg.pageEdit.hasFocus());
            t.dlg.pageEdit.selectAll();
            QTest::keyClick(&t.dlg.pageEdit, Qt::Key_Backspace);
            QTest::keyClicks(&t.dlg.pageEdit, QString::fromLatin1(text));
            ASSERT_EQ(t.dlg.pageEdit.text(), QString::fromLatin1(text));
            if (enter)
                QTest::keyClick(&t.dlg.pageEdit, Qt::Key_Return);
            else
                t.dlg.report.setFocus();
            EXPECT_EQ(t.dlg.report.currentPage(), 2);
            EXPECT_EQ(t.dlg.pageEdit.text(), QStringLiteral("2"));
        }
    }
}

TEST(ReportDlg, PageAndZoomKeysWithAModifierAreNotTaken)
{
    ThreePages t;
    t.key(Qt::Key_PageDown);
    ASSERT_EQ(t.dlg.report.currentPage(), 2);
    const std::pair<int, Qt::KeyboardModifiers> keys[] = {
        {Qt::Key_PageDown, Qt::ShiftModifier}, {Qt::Key_PageUp, Qt::ControlModifier}, {Qt::Key_End, Qt::ControlModifier},
        {Qt::Key_Home, Qt::ShiftModifier},     {Qt::Key_End, Qt::AltModifier},        {Qt::Key_0, Qt::ControlModifier},
        {Qt::Key_Escape, Qt::ShiftModifier},   {Qt::Key_F1, Qt::ControlModifier},     {Qt::Key_Down, Qt::ControlModifier},
        {Qt::Key_Right, Qt::ShiftModifier},
    };
    t.dlg.ZoomIn();
    t.dlg.report.setFocus();
    QScrollBar *v = t.dlg.report.verticalScrollBar();
    for (const auto &[k, mods] : keys) {
        QKeyEvent press(QEvent::KeyPress, k, mods);
        EXPECT_FALSE(t.dlg.Key(&press)) << k << " with " << mods.toInt();
    }
    EXPECT_EQ(t.dlg.report.currentPage(), 2);
    EXPECT_EQ(t.dlg.pageEdit.text(), QStringLiteral("2"));
    EXPECT_EQ(t.dlg.report.zoom(), 1);
    EXPECT_EQ(v->value(), 0);
    EXPECT_FALSE(t.dlg.IsRunning());
    // The plain keys and the keypad's still work.
    QKeyEvent keypadDown(QEvent::KeyPress, Qt::Key_PageDown, Qt::KeypadModifier);
    EXPECT_TRUE(t.dlg.Key(&keypadDown));
    EXPECT_EQ(t.dlg.report.currentPage(), 3);
    QKeyEvent plus(QEvent::KeyPress, Qt::Key_Plus, Qt::ShiftModifier, QStringLiteral("+"));
    EXPECT_TRUE(t.dlg.Key(&plus));
    EXPECT_EQ(t.dlg.zoomLabel.text(), QStringLiteral("120%"));
    QKeyEvent ctrlPlus(QEvent::KeyPress, Qt::Key_Plus, Qt::ControlModifier, QStringLiteral("+"));
    EXPECT_FALSE(t.dlg.Key(&ctrlPlus));
    EXPECT_EQ(t.dlg.report.zoom(), 2);
}

TEST(ReportDlg, ZoomKeysClicksAndLabel)
{
    ThreePages t;
    t.text('+');
    t.text('+');
    t.text('+');
    EXPECT_EQ(t.dlg.zoomLabel.text(), QStringLiteral("130%"));
    t.key(Qt::Key_0);
    EXPECT_EQ(t.dlg.zoomLabel.text(), QStringLiteral("100%"));
    EXPECT_EQ(t.dlg.report.zoom(), 0);
    t.text('-');
    t.text('-');
    t.text('-');
    EXPECT_EQ(t.dlg.zoomLabel.text(), QStringLiteral("70%"));
    t.dlg.zoomOffBtn.click();
    EXPECT_EQ(t.dlg.zoomLabel.text(), QStringLiteral("100%"));
    QTest::mouseClick(t.dlg.report.viewport(), Qt::LeftButton);
    EXPECT_EQ(t.dlg.zoomLabel.text(), QStringLiteral("110%"));
    QTest::mouseClick(t.dlg.report.viewport(), Qt::RightButton);
    QTest::mouseClick(t.dlg.report.viewport(), Qt::RightButton);
    EXPECT_EQ(t.dlg.zoomLabel.text(), QStringLiteral("90%"));
    t.dlg.zoomInBtn.click();
    t.dlg.zoomInBtn.click();
    EXPECT_EQ(t.dlg.zoomLabel.text(), QStringLiteral("110%"));
    for (int i = 0; i < 25; ++i)
        t.dlg.zoomOutBtn.click();
    EXPECT_EQ(t.dlg.zoomLabel.text(), QStringLiteral("10%"));
    EXPECT_GT(t.dlg.report.baseRect().width(), 0);
}

TEST(ReportDlg, ArrowKeysScrollWhenTheReportHasTheFocus)
{
    ThreePages t;
    t.dlg.resize(t.dlg.minimumSize());
    for (int i = 0; i < 6; ++i)
        t.dlg.ZoomIn();
    QApplication::processEvents();
    QScrollBar *h = t.dlg.report.horizontalScrollBar();
    ASSERT_GT(h->maximum(), 100);
    t.dlg.report.setFocus();
    h->setValue(50);
    t.key(Qt::Key_Left);
    EXPECT_EQ(h->value(), 30);
    t.key(Qt::Key_Right);
    EXPECT_EQ(h->value(), 40);
    QScrollBar *v = t.dlg.report.verticalScrollBar();
    t.key(Qt::Key_Down);
    EXPECT_EQ(v->value(), 20);
    t.key(Qt::Key_Up);
    EXPECT_EQ(v->value(), 0);
    // Taken but without effect when the focus is elsewhere.
    t.dlg.printBtn.setFocus();
    QTest::keyClick(&t.dlg.printBtn, Qt::Key_Left);
    EXPECT_EQ(h->value(), 40);
    // Ctrl+Tab moves the focus between the report and the first button.
    t.dlg.report.setFocus();
    QTest::keyClick(&t.dlg.report, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_TRUE(t.dlg.firstPageBtn.hasFocus() || QApplication::focusWidget() == &t.dlg.firstPageBtn);
    QTest::keyClick(&t.dlg.firstPageBtn, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_TRUE(t.dlg.report.hasFocus());
}

// A click on a button of the window leaves the focus in the report: the
// arrows go on scrolling it, while the layout goes on too; the wheel scrolls.
// The test holds the layout and takes its steps itself, so that the layout is
// still under way at the end however fast the machine lays it out.
TEST(ReportDlg, ArrowsAndWheelScrollAfterAButtonAndDuringTheLayout)
{
    LongReport t;
    ReportDlg &dlg = t.dlg;
    dlg.report.holdLayout(true);
    ASSERT_TRUE(showActive(dlg));
    dlg.report.setFocus();
    ASSERT_FALSE(dlg.report.isLaidOut());
    QScrollBar *v = dlg.report.verticalScrollBar();
    QScrollBar *h = dlg.report.horizontalScrollBar();
    dlg.ZoomIn();
    ASSERT_GT(v->maximum(), 100);
    QPushButton *const buttons[] = {&dlg.nextPageBtn, &dlg.lastPageBtn, &dlg.zoomInBtn, &dlg.prevPageBtn, &dlg.firstPageBtn};
    for (QPushButton *button : buttons) {
        SCOPED_TRACE(button->objectName().toStdString());
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_TRUE(dlg.report.hasFocus());
        const int top = v->value();
        keyToFocus(Qt::Key_Down);
        EXPECT_EQ(v->value(), std::min(v->maximum(), top + 20));
        const int left = h->value();
        keyToFocus(Qt::Key_Right);
        EXPECT_EQ(h->value(), std::min(h->maximum(), left + 10));
        keyToFocus(Qt::Key_Up);
        dlg.report.stepLayout(); // a step of the layout
        QApplication::processEvents();
    }
    EXPECT_FALSE(dlg.report.isLaidOut());
    v->setValue(0);
    QWheelEvent wheel(QPointF(10, 10), dlg.report.viewport()->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(dlg.report.viewport(), &wheel);
    EXPECT_EQ(v->value(), 120);
    // Tab still takes the focus to the buttons.
    QTest::keyClick(&dlg.report, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_TRUE(dlg.firstPageBtn.hasFocus());
}

TEST(ReportDlg, PrintRunsTheDialogAndCtrlPDoesNot)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("printed.pdf"));
    int dialogs = 0;
    bool confirm = false;
    PrintRunnerGuard guard([&](QPrinter &printer, QWidget *) {
        ++dialogs;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(out);
        return confirm;
    });
    ThreePages t;
    t.key(Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(dialogs, 0);
    t.dlg.printBtn.click(); // cancelled: nothing printed
    EXPECT_EQ(dialogs, 1);
    EXPECT_FALSE(QFile::exists(out));
    confirm = true;
    t.dlg.printBtn.click();
    EXPECT_EQ(dialogs, 2);
    const QStringList pages = pdfText(out).split(u'\f', Qt::SkipEmptyParts);
    ASSERT_EQ(pages.size(), 3);
    EXPECT_TRUE(pages[2].contains(QStringLiteral("Leht 3/3")));
}

TEST(ReportDlg, SavePdfRemembersTheFolderAndReportsFailure)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("a"));
    QDir(dir.path()).mkpath(QStringLiteral("b"));
    const QString before = Params().slot(50);
    ThreePages t;
    {
        ScriptedDialogs script;
        script.file(QString()); // cancelled: nothing written, the slot stays
        t.dlg.pdfBtn.click();
        EXPECT_EQ(Params().slot(50), before);
        script.file(dir.filePath(QStringLiteral("a/one.pdf")));
        t.dlg.SavePdf();
        EXPECT_EQ(Params().slot(50), QDir(dir.filePath(QStringLiteral("a"))).absolutePath());
        script.file(dir.filePath(QStringLiteral("b/two.pdf")));
        t.dlg.SavePdf();
        EXPECT_EQ(Params().slot(50), QDir(dir.filePath(QStringLiteral("b"))).absolutePath());
        ASSERT_EQ(script.count(), 3);
        for (const ShownDialog &d : script.shown()) {
            EXPECT_EQ(d.kind, ShownDialog::SaveFile);
            EXPECT_EQ(d.text, QStringLiteral("Salvesta PDF file"));
        }
        // The saved pages keep their text: every page's header and rows read back in order.
        const QString saved = pdfText(dir.filePath(QStringLiteral("a/one.pdf")));
        EXPECT_EQ(saved.count(u'\f'), 3);
        const QStringList pages = saved.split(u'\f');
        for (int n = 1; n <= 3; ++n) {
            const QString page = pages.value(n - 1);
            EXPECT_TRUE(page.contains(QStringLiteral("Pealkiri"))) << n;
            EXPECT_TRUE(page.contains(QStringLiteral("Leht %1/3").arg(n))) << page.toStdString();
        }
        EXPECT_TRUE(pages.value(0).contains(QStringLiteral("Rida 1 ")));
        EXPECT_LT(pages.value(0).indexOf(QStringLiteral("Rida 1 ")), pages.value(0).indexOf(QStringLiteral("Rida 2 ")));
        EXPECT_TRUE(pages.value(2).contains(QStringLiteral("Rida %1 ").arg(ThreePages::rowsFor3())));
        EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("b/two.pdf"))));

        // A name typed without a suffix gets ".pdf"; another suffix stays.
        script.file(dir.filePath(QStringLiteral("a/plain")));
        t.dlg.SavePdf();
        EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("a/plain.pdf"))));
        EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("a/plain"))));
        script.file(dir.filePath(QStringLiteral("a/report.dat")));
        t.dlg.SavePdf();
        EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("a/report.dat"))));

        // A file that cannot be written is reported, with the system's reason.
        const auto failed = [](const QString &path, const char *reason) {
            return QStringLiteral("PDF faili ei õnnestunud salvestada: %1\nFaili %1 ei saanud kirjutada: %2")
                .arg(path, QString::fromUtf8(reason));
        };
        script.clear();
        const QString missing = dir.filePath(QStringLiteral("missing/three.pdf"));
        script.file(missing);
        t.dlg.SavePdf();
        ASSERT_EQ(script.count(), 2);
        EXPECT_EQ(script.shown()[1].kind, ShownDialog::Warning);
        EXPECT_EQ(script.lastText(), failed(missing, "kausta pole olemas"));

        // So is a disk that fills up while the PDF is written; an earlier
        // file of the name stays as it was.
        const QString one = dir.filePath(QStringLiteral("a/one.pdf"));
        const auto readBytes = [](const QString &path) {
            QFile f(path);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        const QByteArray earlier = readBytes(one);
        ASSERT_FALSE(earlier.isEmpty());
        script.clear();
        script.file(one);
        {
            FileSizeLimit full(1024);
            ASSERT_TRUE(full.isSet());
            t.dlg.SavePdf();
        }
        ASSERT_EQ(script.count(), 2);
        EXPECT_EQ(script.lastText(), failed(one, "fail on liiga suur"));
        EXPECT_EQ(readBytes(one), earlier);
        // A device is no file's place: refused before anything is written.
        if (QFile::exists(QStringLiteral("/dev/full"))) {
            script.clear();
            script.file(QStringLiteral("/dev/full"));
            t.dlg.SavePdf();
            ASSERT_EQ(script.count(), 2);
            EXPECT_EQ(script.shown()[1].kind, ShownDialog::Warning);
            EXPECT_EQ(script.lastText(), failed(QStringLiteral("/dev/full"), "see ei ole tavaline fail"));
        }
    }
    Params().setSlot(50, before);
}

// A print to a file is the printer's paper, in the orientation the print
// dialog gave it, with the report's page where the printer puts it: at -165,
// -94 dots from the corner of the printable area. The file is a sound PDF
// of every page, and no message shows.
TEST(ReportDlg, APrintToAFileIsThePrintersPaperWithThePageInItsPlace)
{
    QTemporaryDir dir;
    const QString printed = dir.filePath(QStringLiteral("printed.pdf"));
    const QString saved = dir.filePath(QStringLiteral("saved.pdf"));
    const QMarginsF margins(14, 11, 17, 9); // points: the page's text stays on the paper
    QPageLayout::Orientation orientation = QPageLayout::Landscape;
    PrintRunnerGuard guard([&](QPrinter &printer, QWidget *) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printed);
        printer.setPageOrientation(orientation);
        printer.setPageMargins(margins, QPageLayout::Point);
        return true;
    });
    const QString before = Params().slot(50);
    ThreePages t;
    ScriptedDialogs script;
    t.dlg.printBtn.click();
    EXPECT_EQ(pdfPageSize(printed), QStringLiteral("842 x 595 pts"));
    orientation = QPageLayout::Portrait;
    t.dlg.printBtn.click();
    EXPECT_EQ(script.count(), 0);
    EXPECT_EQ(qpdfCheck(printed), QString());
    EXPECT_EQ(pdfPageSize(printed), QStringLiteral("595 x 842 pts"));
    EXPECT_EQ(pdfText(printed, false).count(u'\f'), 3);
    script.file(saved);
    t.dlg.pdfBtn.click();
    Params().setSlot(50, before);
    // Every word of the print is the PDF's word moved by the same offset.
    const double pointsPerDot = 72.0 / 600;
    const QPointF offset(margins.left() - 165 * pointsPerDot, margins.top() - 94 * pointsPerDot);
    const QList<PdfWord> onPaper = pdfWords(printed), onPage = pdfWords(saved);
    ASSERT_EQ(onPaper.size(), onPage.size());
    ASSERT_GT(onPage.size(), 30);
    for (qsizetype i = 0; i < onPage.size(); ++i) {
        EXPECT_EQ(onPaper[i].text, onPage[i].text);
        EXPECT_NEAR(onPaper[i].left, onPage[i].left + offset.x(), 0.1) << onPage[i].text.toStdString();
        EXPECT_NEAR(onPaper[i].top, onPage[i].top + offset.y(), 0.1) << onPage[i].text.toStdString();
    }
}

namespace {

// "Printimine ebaõnnestus" of a print to path that could not be written for
// reason, as the PDF button says it.
QString printToFileFailed(const QString &path, const char *reason)
{
    return QStringLiteral("Printimine ebaõnnestus: %1\nFaili %1 ei saanud kirjutada: %2").arg(path, QString::fromUtf8(reason));
}

} // namespace

// A print to a file that cannot be written whole puts nothing in the file's
// place: an earlier file of the name keeps its bytes, nothing is left beside
// it, and the message names the file and the system's reason: a disk that
// fills at the document's last byte, a file that cannot be synced for want of
// room, a folder that is not there. A print to a printer that cannot be
// opened names the printer.
TEST(ReportDlg, AFailedPrintKeepsTheEarlierFileAndSaysWhy)
{
    QTemporaryDir dir;
    ThreePages t;
    // The document whole, for its size.
    const QString whole = dir.filePath(QStringLiteral("whole.pdf"));
    {
        const PrintRunnerGuard guard = PrintRunnerGuard::toFile(whole);
        ScriptedDialogs script;
        t.dlg.printBtn.click();
        ASSERT_EQ(script.count(), 0);
    }
    const qint64 size = QFileInfo(whole).size();
    ASSERT_GT(size, 0);
    ASSERT_TRUE(QFile::remove(whole));

    const QString printed = dir.filePath(QStringLiteral("printed.pdf"));
    const QByteArray earlierBytes = "%PDF-1.4 earlier";
    enum Fault { FullAtTheLastByte, NoRoomToSync, NoFolder, NoPrinter };
    for (const Fault fault : {FullAtTheLastByte, NoRoomToSync, NoFolder, NoPrinter}) {
        SCOPED_TRACE(fault);
        {
            QFile earlier(printed);
            ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
            earlier.write(earlierBytes);
        }
        QString path = printed;
        QString expected;
        std::optional<FileSizeLimit> limit;
        std::optional<CommitSteps> steps;
        switch (fault) {
        case FullAtTheLastByte:
            limit.emplace(size - 1);
            ASSERT_TRUE(limit->isSet());
            expected = printToFileFailed(path, "fail on liiga suur");
            break;
        case NoRoomToSync:
            steps.emplace();
            steps->fail(CommitSteps::Step::SyncFile, ENOSPC);
            expected = printToFileFailed(path, "kettal pole ruumi");
            break;
        case NoFolder:
            path = dir.filePath(QStringLiteral("puudub/printed.pdf"));
            expected = printToFileFailed(path, "kausta pole olemas");
            break;
        case NoPrinter:
            path.clear();
            expected = QStringLiteral("Printimine ebaõnnestus: Lodrek-puudub");
            break;
        }
        const PrintRunnerGuard guard([&](QPrinter &printer, QWidget *) {
            if (path.isEmpty()) {
                // A printer of that name, which the system does not have.
                printer.printEngine()->setProperty(QPrintEngine::PPK_PrinterName, QStringLiteral("Lodrek-puudub"));
                return true;
            }
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(path);
            return true;
        });
        ScriptedDialogs script;
        t.dlg.printBtn.click();
        limit.reset();
        steps.reset();
        EXPECT_EQ(script.count(), 1);
        EXPECT_EQ(script.lastText(), expected);
        EXPECT_TRUE(fileBytes(printed) == earlierBytes);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("printed.pdf")});
    }
}

// A print to a file in a folder the user may not write in says so.
TEST(ReportDlg, APrintToAReadOnlyFolderSaysWhy)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "run as root: a folder's permissions do not hold";
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("ainult-lugeda"));
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("ainult-lugeda")));
    const QString printed = folder + QStringLiteral("/printed.pdf");
    {
        QFile earlier(printed);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("%PDF-1.4 earlier");
    }
    const QByteArray earlierBytes = fileBytes(printed);
    ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    ThreePages t;
    const PrintRunnerGuard guard = PrintRunnerGuard::toFile(printed);
    ScriptedDialogs script;
    t.dlg.printBtn.click();
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_EQ(script.count(), 1);
    EXPECT_EQ(script.lastText(), printToFileFailed(printed, "puudub õigus"));
    EXPECT_TRUE(fileBytes(printed) == earlierBytes);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("printed.pdf")});
}

TEST(ReportDlg, HelpAndEscape)
{
    QStringList topics;
    setHelpHandler([&](const QString &id) { topics << id; });
    {
        ThreePages t;
        t.key(Qt::Key_F1);
        t.dlg.helpBtn.click();
        EXPECT_EQ(topics,
                  QStringList(
                      {QStringLiteral("topic://Lodrek/app/Aruanne$et-ee"), QStringLiteral("topic://Lodrek/app/Aruanne$et-ee")}));

        // Esc ends the window's loop when it runs in place of a panel.
        xParentCtrl caller;
        caller.show();
        bool returned = false;
        QTimer::singleShot(0, &t.dlg, [&] { QTest::keyClick(&t.dlg.report, Qt::Key_Escape); });
        QTimer::singleShot(5000, &t.dlg, [&] {
            if (!returned)
                t.dlg.ClosePanel();
        });
        caller.RunPanel(t.dlg);
        returned = true;
        EXPECT_FALSE(t.dlg.IsRunning());
        EXPECT_TRUE(t.dlg.report.hasFocus() || !t.dlg.isVisible());
    }
    setHelpHandler({});
}

// A long report shows page 1 before its last page is laid out: the window
// shows page 1 and "…" for the count while the layout goes on in the
// background, a page further on is laid out when it is asked for, and the
// count follows when the last page is found.
TEST(ReportDlg, PageOneShowsBeforeTheLastPageIsLaidOut)
{
    ReportDlg dlg;
    dlg.report.AddHeader(QStringLiteral("{{1:1:1~ [2;< Firma] :: [*+117 Pealkiri] :: [2;> ??D Leht ??P/??C ]}} "));
    dlg.report.AddText(rowsBody(4000));
    QStringList order;
    QObject::connect(&dlg.report, &Report::laidOut, &dlg, [&] { order << QStringLiteral("laid out"); });
    dlg.Setup();
    dlg.show();
    ASSERT_FALSE(dlg.report.isLaidOut());
    EXPECT_EQ(dlg.report.pagesMade(), Report::kPagesAtOnce);
    EXPECT_EQ(dlg.pageEdit.text(), QStringLiteral("1"));
    EXPECT_EQ(dlg.pagesLabel.text(), QStringLiteral("…"));
    // Page 1 is on the screen: its rows are drawn.
    const QImage shown = dlg.report.viewport()->grab().toImage();
    const QRect page = dlg.report.pageRect().intersected(shown.rect());
    int dark = 0;
    for (int y = page.top(); y <= page.bottom(); ++y)
        for (int x = page.left(); x <= page.right(); ++x)
            dark += qGray(shown.pixel(x, y)) < 128;
    EXPECT_GT(dark, 1000);
    order << QStringLiteral("page 1 shown");

    // Paging on lays out only what is needed.
    for (int i = 0; i < Report::kPagesAtOnce + 2; ++i)
        QTest::keyClick(&dlg.report, Qt::Key_PageDown);
    EXPECT_EQ(dlg.pageEdit.text(), QString::number(Report::kPagesAtOnce + 3));
    EXPECT_GE(dlg.report.pagesMade(), Report::kPagesAtOnce + 3);
    EXPECT_EQ(dlg.pagesLabel.text(), QStringLiteral("…"));

    ASSERT_TRUE(QTest::qWaitFor([&] { return dlg.report.isLaidOut(); }, 120000));
    EXPECT_EQ(order, QStringList({QStringLiteral("page 1 shown"), QStringLiteral("laid out")}));
    EXPECT_GT(dlg.report.pageCount(), 60);
    EXPECT_EQ(dlg.pagesLabel.text(), QString::number(dlg.report.pageCount()));
    EXPECT_EQ(dlg.pageEdit.text(), QString::number(Report::kPagesAtOnce + 3));
    QTest::keyClick(&dlg.report, Qt::Key_End);
    EXPECT_EQ(dlg.report.currentPage(), dlg.report.pageCount());
}

namespace {

// The steps of the layout done when each key press reached the report.
struct StepsAtKeys : QObject {
    int steps = 0;
    QList<int> atKey;
    explicit StepsAtKeys(Report &report)
    {
        QObject::connect(&report, &Report::pagesFound, this, [this] { ++steps; });
        report.installEventFilter(this);
    }
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::KeyPress)
            atKey << steps;
        return false;
    }
};

} // namespace

// Keys typed at once while the window lays out a long report's later pages
// act in their turn, each within a few steps of the layout (a press and its
// release each wait for a pass or two at rest): the layout is none of what a
// key set in motion, and a key does not wait for its end.
TEST(ReportDlg, KeysTypedAtOnceActWithinAStepOfTheLayout)
{
    inputrules::clickAccessKeysAtOnce();
    LongReport t(30000);
    ReportDlg &dlg = t.dlg;
    ASSERT_TRUE(showActive(dlg));
    dlg.report.setFocus();
    ASSERT_FALSE(dlg.report.isLaidOut());
    StepsAtKeys keys(dlg.report);
    for (int i = 0; i < 4; ++i)
        for (const auto type : {QEvent::KeyPress, QEvent::KeyRelease})
            QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(
                dlg.windowHandle(), type, Qt::Key_PageDown, Qt::NoModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return keys.atKey.size() == 4 && inputrules::inputsWaiting() == 0; }, 300000));
    EXPECT_EQ(dlg.report.currentPage(), 5);
    for (qsizetype i = 1; i < keys.atKey.size(); ++i)
        EXPECT_LE(keys.atKey[i] - keys.atKey[i - 1], 4) << "key " << i + 1;
    EXPECT_FALSE(dlg.report.isLaidOut());
}

// Closing the window stops the layout where it is.
TEST(ReportDlg, ClosingStopsTheLayout)
{
    ReportDlg dlg;
    dlg.report.AddText(rowsBody(4000));
    dlg.Setup();
    xParentCtrl caller;
    caller.show();
    QTimer::singleShot(0, &dlg, [&] { QTest::keyClick(&dlg.report, Qt::Key_Escape); });
    caller.RunPanel(dlg);
    EXPECT_TRUE(dlg.report.isCancelled());
    const int found = dlg.report.pagesMade();
    QTest::qWait(200);
    EXPECT_EQ(dlg.report.pagesMade(), found);
    EXPECT_FALSE(dlg.report.isLaidOut());
}

// End on a long report answers at once: the rest is laid out in steps of the
// event loop, none of more than Report::kPagesPerStep pages, the page field
// shows the pages found growing, the other keys answer meanwhile, and the
// last page shows once it is found.
TEST(ReportDlg, EndWaitsForTheLayoutInStepsAndTheWindowAnswersMeanwhile)
{
    LongReport t;
    ReportDlg &dlg = t.dlg;
    dlg.report.setFocus();
    ASSERT_FALSE(dlg.report.isLaidOut());
    QList<int> found;  // pages found at each pass of the event loop
    QStringList shown; // the page field at each pass
    QTimer ping;
    ping.setInterval(0);
    QObject::connect(&ping, &QTimer::timeout, [&] {
        found << dlg.report.pagesMade();
        shown << dlg.pageEdit.text();
    });
    ping.start();
    QTest::keyClick(&dlg.report, Qt::Key_End);
    ASSERT_FALSE(dlg.report.isLaidOut());
    EXPECT_EQ(dlg.report.currentPage(), 1);
    EXPECT_EQ(dlg.pageEdit.text(), QString::number(dlg.report.pagesMade()));
    EXPECT_EQ(dlg.pagesLabel.text(), QStringLiteral("…"));
    // A pass of the event loop, not a time: a step of at most
    // Report::kPagesPerStep pages leaves most of the report to lay out.
    QApplication::processEvents();
    // Zoom and scrolling answer meanwhile.
    QTest::keyClick(&dlg.report, '+');
    EXPECT_EQ(dlg.zoomLabel.text(), QStringLiteral("110%"));
    QScrollBar *v = dlg.report.verticalScrollBar();
    const int top = v->value();
    QTest::keyClick(&dlg.report, Qt::Key_Down);
    EXPECT_GT(v->value(), top);
    EXPECT_FALSE(dlg.report.isLaidOut());

    ASSERT_TRUE(QTest::qWaitFor([&] { return dlg.report.isLaidOut(); }, 300000));
    ping.stop();
    const int count = dlg.report.pageCount();
    EXPECT_GT(count, 4 * Report::kPagesPerStep);
    EXPECT_EQ(dlg.report.currentPage(), count);
    EXPECT_EQ(dlg.pagesLabel.text(), QString::number(count));
    EXPECT_EQ(dlg.pageEdit.text(), QString::number(count));
    EXPECT_LE(mostGrowth(found), Report::kPagesPerStep);
    // The page field went up with the pages found.
    QList<int> field;
    for (const QString &text : std::as_const(shown))
        if (field.isEmpty() || field.back() != text.toInt())
            field << text.toInt();
    EXPECT_GT(field.size(), 3);
    EXPECT_TRUE(std::is_sorted(field.cbegin(), field.cend()));
}

// Another page asked for before the last page is found takes End's place;
// Esc closes the window while End waits.
TEST(ReportDlg, AnotherPageOrEscWhileEndWaits)
{
    {
        LongReport t;
        ReportDlg &dlg = t.dlg;
        dlg.GoLastPage();
        ASSERT_FALSE(dlg.report.isLaidOut());
        QTest::keyClick(&dlg.report, Qt::Key_PageDown);
        EXPECT_EQ(dlg.pageEdit.text(), QStringLiteral("2"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return dlg.report.isLaidOut(); }, 300000));
        EXPECT_EQ(dlg.report.currentPage(), 2);
        EXPECT_EQ(dlg.pageEdit.text(), QStringLiteral("2"));
    }
    LongReport t;
    ReportDlg &dlg = t.dlg;
    xParentCtrl caller;
    caller.show();
    QTimer::singleShot(0, &dlg, [&] {
        QTest::keyClick(&dlg.report, Qt::Key_End);
        QTest::keyClick(&dlg.report, Qt::Key_Escape);
    });
    caller.RunPanel(dlg);
    EXPECT_FALSE(dlg.IsRunning());
    EXPECT_TRUE(dlg.report.isCancelled());
    EXPECT_FALSE(dlg.report.isLaidOut());
}

// Printed or saved while the window still lays the report out, the document
// is whole: every page, each with its number and the page count; as a PDF,
// the very bytes writeReportPdf writes at once. It goes in steps behind the
// progress window: between two of its passes through the event loop no more
// than Report::kPagesPerStep pages are laid out or painted, and it counts
// the pages done against the pages so far.
TEST(ReportDlg, PrintAndPdfWhileLayingOutGoInStepsAndGiveEveryPageWithItsCount)
{
    QTemporaryDir dir;
    const QString printed = dir.filePath(QStringLiteral("printed.pdf"));
    const QString saved = dir.filePath(QStringLiteral("saved.pdf"));
    const PrintRunnerGuard guard = PrintRunnerGuard::toFile(printed);
    const QString before = Params().slot(50);
    for (const bool print : {true, false}) {
        SCOPED_TRACE(print ? "printed" : "saved");
        LongReport t(LongReport::kOutputRows);
        ReportDlg &dlg = t.dlg;
        ASSERT_FALSE(dlg.report.isLaidOut());
        QList<int> done, pages, found;
        int pings = 0;
        ProgressHookGuard hook([&](int position, int total) {
            done << position;
            pages << total;
            found << dlg.report.pagesMade();
            QCoreApplication::processEvents();
            return false;
        });
        QTimer ping;
        ping.setInterval(0);
        QObject::connect(&ping, &QTimer::timeout, [&] { ++pings; });
        ping.start();
        ScriptedDialogs script;
        if (print) {
            dlg.printBtn.click();
        } else {
            script.file(saved);
            dlg.pdfBtn.click();
        }
        ping.stop();
        ASSERT_TRUE(dlg.report.isLaidOut());
        const int count = dlg.report.pageCount();
        ASSERT_GT(count, 3 * Report::kPagesPerStep);
        EXPECT_EQ(dlg.pagesLabel.text(), QString::number(count));
        EXPECT_EQ(script.count(), print ? 0 : 1); // no message
        ASSERT_FALSE(done.isEmpty());
        EXPECT_EQ(done.back(), count);
        EXPECT_EQ(pages.back(), count);
        EXPECT_LE(mostGrowth(found), Report::kPagesPerStep);
        EXPECT_LE(mostGrowth(done), Report::kPagesPerStep);
        EXPECT_GE(done.size(), 2 * count / Report::kPagesPerStep);
        EXPECT_GE(pings, done.size() / 2);
        const QStringList texts = pdfText(print ? printed : saved).split(u'\f', Qt::SkipEmptyParts);
        ASSERT_EQ(texts.size(), count);
        for (int n = 1; n <= count; ++n)
            EXPECT_TRUE(texts[n - 1].contains(QStringLiteral("Leht %1/%2").arg(n).arg(count))) << "page " << n;
        EXPECT_TRUE(texts.back().contains(QStringLiteral("Rida %1").arg(LongReport::kOutputRows)));
        if (!print) {
            Report whole;
            whole.AddHeader(kLongHeader);
            whole.AddText(rowsBody(LongReport::kOutputRows));
            whole.Render();
            const QString atOnce = dir.filePath(QStringLiteral("whole.pdf"));
            ASSERT_TRUE(writeReportPdf(whole, atOnce));
            EXPECT_TRUE(fileBytes(saved) == fileBytes(atOnce));
        }
    }
    Params().setSlot(50, before);
}

// The window of a print or a PDF is titled with the program's title and
// opens centred over the report window, whichever window was active as it
// began (none, just after the file dialog closed, or another).
TEST(ReportDlg, PrintAndPdfProgressWindowsAreTitledAndCentredOverTheReport)
{
    QTemporaryDir dir;
    const PrintRunnerGuard guard = PrintRunnerGuard::toFile(dir.filePath(QStringLiteral("printed.pdf")));
    const QString before = Params().slot(50);
    const ProgressShownAtOnce atOnce;
    for (const bool print : {true, false}) {
        SCOPED_TRACE(print ? "printed" : "saved");
        LongReport t(LongReport::kOutputRows);
        t.dlg.setGeometry(60, 40, 820, 560);
        const AnotherWindowActive other;
        ScriptedDialogs script;
        ProgressWatch watch;
        if (print) {
            t.dlg.printBtn.click();
        } else {
            script.file(dir.filePath(QStringLiteral("saved.pdf")));
            t.dlg.pdfBtn.click();
        }
        EXPECT_EQ(script.count(), print ? 0 : 1); // no message
        expectTitledAndCentred(watch, screenCentre(t.dlg));
        EXPECT_TRUE(progressWindowsShown().isEmpty());
    }
    Params().setSlot(50, before);
}

// A PDF cancelled ("Loobu", or the window closed) while the report is laid
// out or its pages are painted writes nothing: an earlier file of the name
// keeps its bytes, nothing is left beside it, and no message shows. The
// layout goes on in the background after a cancel.
TEST(ReportDlg, ACancelledPdfKeepsTheEarlierFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("aruanne.pdf"));
    const QString before = Params().slot(50);
    enum When { LayingOut, Painting, WindowClosed };
    for (const When when : {LayingOut, Painting, WindowClosed}) {
        SCOPED_TRACE(when);
        {
            QFile earlier(path);
            ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
            earlier.write("%PDF-1.4 earlier");
        }
        const QByteArray earlierBytes = fileBytes(path);
        LongReport t(LongReport::kOutputRows);
        ReportDlg &dlg = t.dlg;
        int calls = 0;
        ProgressHookGuard hook([&](int position, int total) {
            ++calls;
            QCoreApplication::processEvents();
            switch (when) {
            case LayingOut:
                return total >= 2 * Report::kPagesPerStep && !dlg.report.isLaidOut();
            case Painting:
                return position >= 2 * Report::kPagesPerStep;
            case WindowClosed:
                if (position >= 2 * Report::kPagesPerStep)
                    dlg.ClosePanel();
                return false;
            }
            return false;
        });
        ScriptedDialogs script;
        script.file(path);
        dlg.pdfBtn.click();
        EXPECT_GT(calls, 1);
        EXPECT_EQ(script.count(), 1); // the file dialog, no message
        EXPECT_TRUE(fileBytes(path) == earlierBytes);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("aruanne.pdf")});
        if (when == LayingOut) {
            ASSERT_FALSE(dlg.report.isLaidOut());
            EXPECT_TRUE(QTest::qWaitFor([&] { return dlg.report.isLaidOut(); }, 300000));
        }
    }
    Params().setSlot(50, before);
}

// A print cancelled while its pages are painted aborts the job: printed to a
// file, an earlier file of the name keeps its bytes and nothing is left
// beside it; no message shows.
TEST(ReportDlg, ACancelledPrintPrintsNothing)
{
    QTemporaryDir dir;
    const QString printed = dir.filePath(QStringLiteral("printed.pdf"));
    {
        QFile earlier(printed);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("%PDF-1.4 earlier");
    }
    const QByteArray earlierBytes = fileBytes(printed);
    const PrintRunnerGuard guard = PrintRunnerGuard::toFile(printed);
    LongReport t(LongReport::kOutputRows);
    ProgressHookGuard hook([](int position, int) { return position >= Report::kPagesPerStep; });
    ScriptedDialogs script;
    t.dlg.printBtn.click();
    EXPECT_EQ(script.count(), 0);
    EXPECT_TRUE(fileBytes(printed) == earlierBytes);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("printed.pdf")});
}

// An output's progress window takes no key typed before it showed (an Enter
// typed once more after the file dialog's), and Enter does not press its
// "Loobu": the file is written. Esc and a click on "Loobu" cancel it: the
// earlier file stays. Keys that reach the report window meanwhile wait and
// are played to it after the output (a page down turns the page then).
TEST(ReportDlg, AKeyTypedAheadNeverCancelsAnOutput)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("aruanne.pdf"));
    const PrintRunnerGuard guard = PrintRunnerGuard::toFile(path);
    const QString before = Params().slot(50);
    const ProgressShownAtOnce atOnce;
    for (const bool print : {false, true}) {
        for (const ProgressAction &c : progressActions()) {
            // Printed: the typed-ahead Enter and the Esc.
            if (print && std::string(c.what) != "Enter typed ahead" && std::string(c.what) != "Esc")
                continue;
            SCOPED_TRACE(std::string(c.what) + (print ? ", printed" : ", saved"));
            {
                QFile earlier(path);
                ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
                earlier.write("%PDF-1.4 earlier");
            }
            LongReport t(LongReport::kOutputRows);
            ASSERT_TRUE(showActive(t.dlg));
            t.dlg.report.setFocus();
            const int pageBefore = t.dlg.report.currentPage();
            ScriptedDialogs script;
            if (!print)
                script.file(path);
            // A key typed ahead is pressed before the progress window shows
            // and delivered at the first pass of the events after; the others
            // are made once it has shown a while. Keys typed to the report
            // window meanwhile are its own.
            bool acted = false, typedToReport = false;
            int ticksShown = 0;
            QTimer keys;
            keys.setInterval(0);
            QObject::connect(&keys, &QTimer::timeout, [&] {
                const QList<QProgressDialog *> shown = progressWindowsShown();
                if (shown.isEmpty()) {
                    if (!acted && !typedToReport) {
                        typedToReport = true;
                        QTest::keyClick(&t.dlg.report, Qt::Key_PageDown);
                    }
                    return;
                }
                ++ticksShown;
                if (acted || ticksShown != (c.typedAhead ? 1 : 3))
                    return;
                if (!c.typedAhead)
                    QApplication::setActiveWindow(shown.first());
                c.act(*shown.first());
                acted = true;
            });
            keys.start();
            if (print)
                t.dlg.printBtn.click();
            else
                t.dlg.pdfBtn.click();
            keys.stop();
            handleQueued();
            EXPECT_TRUE(acted);
            EXPECT_EQ(script.count(), print ? 0 : 1); // no message
            if (c.cancels) {
                EXPECT_EQ(fileBytes(path), QByteArray("%PDF-1.4 earlier"));
            } else {
                EXPECT_EQ(qpdfCheck(path), QString());
                EXPECT_TRUE(pdfText(path).contains(QStringLiteral("Rida %1").arg(LongReport::kOutputRows)));
            }
            EXPECT_TRUE(QTest::qWaitFor([] { return inputrules::inputsWaiting() == 0; }));
            EXPECT_GT(t.dlg.report.currentPage(), pageBefore);
        }
    }
    Params().setSlot(50, before);
}
