#include "qtf/layout/qtflayout.h"
#include "ui/report.h"
#include "ui/reportoutput.h"
#include "reporttesthelpers.h"
#include "support/filesizelimit.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPicture>
#include <QRegularExpression>
#include <QSet>
#include <QApplication>
#include <QScrollBar>
#include <QWheelEvent>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <gtest/gtest.h>
#include <memory>
#include <sys/resource.h>

namespace {

// A page's items one to a line, for readable failures.
std::string lines(const QStringList &items) { return items.join(u'\n').toStdString(); }

const QString kHeader = QStringLiteral("{{1:1:1~ [2;< Firma] :: [*+117 Pealkiri] :: [2;> ??D Leht ??P/??C ]}} ");

// Page n drawn at 1/scale, white background.
QImage pageImage(Report &r, int n, int scale)
{
    QImage img(r.pageWidth() / scale, r.pageHeight() / scale, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.scale(1.0 / scale, 1.0 / scale);
    r.paintPage(p, n);
    return img;
}

// The text of each page of the report's PDF; empty when it is not written.
QStringList pdfPages(Report &r)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("r.pdf"));
    if (!writeReportPdf(r, pdf))
        return {};
    return pdfText(pdf).split(u'\f', Qt::SkipEmptyParts);
}

int firstInkRow(const QImage &img)
{
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < 128)
                return y;
    return -1;
}

int rowsForPages(int pages)
{
    // Find the smallest row count that makes the given number of pages.
    for (int rows = 10; rows < 2000; rows += 5) {
        Report r;
        r.AddText(rowsBody(rows));
        r.Render();
        if (r.pageCount() == pages)
            return rows;
    }
    return -1;
}

} // namespace

TEST(ReportPageFields, Expansion)
{
    struct Case {
        const char *templ;
        const char *expected;
    };
    const QDate date(2026, 3, 7);
    const Case cases[] = {
        {"??P/??C", "2/3"},
        {"??D", "07.03.2026"},
        {"Leht ??P", "Leht 2"}, // a field at the very end
        {"??X ??p ?? ?P ?", "??X ??p ?? ?P ?"},
        {"???P", "?2"},
        {"??C??P??D", "3207.03.2026"},
        {"", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Report::expandPageFieldsText(QString::fromUtf8(c.templ), 2, 3, date), QString::fromUtf8(c.expected)) << c.templ;
}

TEST(ReportPages, ThreePagesShowTheirNumberThePageCountAndOneDate)
{
    const int rows = rowsForPages(3);
    ASSERT_GT(rows, 0);
    Report r;
    r.setDate(QDate(2026, 1, 5));
    r.AddHeader(kHeader);
    r.AddText(rowsBody(rows + 5)); // the header takes room: still three pages
    r.Render();
    ASSERT_EQ(r.pageCount(), 3);
    EXPECT_EQ(r.pagesMade(), 3);
    EXPECT_EQ(r.currentPage(), 1);

    const QStringList pages = pdfPages(r);
    ASSERT_EQ(pages.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(pages[i].contains(QStringLiteral("05.01.2026 Leht %1/3").arg(i + 1))) << pages[i].left(300).toStdString();
        EXPECT_EQ(pages[i].count(QStringLiteral("05.01.2026")), 1);
    }
}

TEST(ReportPages, BodyStartsAtTheMarginOrBelowTheHeader)
{
    // A table whose only ink is a 20-dot top border at the top of the body.
    const QString body = QStringLiteral("{{1~t20 `_}}");
    Report plain;
    plain.AddText(body);
    plain.Render();
    EXPECT_EQ(plain.bodyTop(), 200);
    EXPECT_NEAR(firstInkRow(pageImage(plain, 1, 5)), 200 / 5, 1);

    Report withHeader;
    withHeader.AddHeader(QStringLiteral("[4 &&&]")); // three empty lines: no ink, some height
    withHeader.AddText(body);
    withHeader.Render();
    const int h = withHeader.headerHeight();
    EXPECT_GT(h, 300);
    EXPECT_EQ(withHeader.bodyTop(), 200 + h);
    EXPECT_NEAR(firstInkRow(pageImage(withHeader, 1, 5)), (200 + h) / 5, 1);
}

TEST(ReportPages, OnePageNeverPageZeroAndEmptyBodies)
{
    Report one;
    one.AddText(QStringLiteral("[3 Tere]"));
    one.Render();
    EXPECT_EQ(one.pageCount(), 1);
    one.SetPage(0);
    EXPECT_EQ(one.currentPage(), 1);
    one.SetPage(2);
    EXPECT_EQ(one.currentPage(), 1);
    one.PrevPage();
    one.NextPage();
    EXPECT_EQ(one.currentPage(), 1);

    // An empty body still has its one page, under its header: page 1 of 1.
    Report empty;
    empty.setDate(QDate(2026, 1, 5));
    empty.AddHeader(kHeader);
    empty.Render();
    EXPECT_EQ(empty.pageCount(), 1);
    EXPECT_EQ(empty.pagesMade(), 1);
    EXPECT_EQ(empty.currentPage(), 1);
    empty.SetPage(2);
    empty.NextPage();
    EXPECT_EQ(empty.currentPage(), 1);
    const QStringList pages = pdfPages(empty);
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("05.01.2026 Leht 1/1"))) << pages[0].toStdString();

    // Navigation before rendering is ignored.
    Report notYet;
    notYet.AddText(QStringLiteral("x"));
    notYet.SetPage(1);
    EXPECT_EQ(notYet.currentPage(), -1);
}

TEST(ReportPages, AddTextAfterRenderingChangesNothing)
{
    Report r;
    r.AddText(QStringLiteral("a"));
    r.Render();
    r.AddText(rowsBody(500));
    EXPECT_EQ(r.body(), QStringLiteral("a"));
    r.Render();
    EXPECT_EQ(r.pageCount(), 1);
}

TEST(ReportPages, TableRowsMoveWholeToTheNextPage)
{
    QString body = QStringLiteral("[3 {{1:1 ");
    for (int i = 0; i < 120; ++i)
        body += QStringLiteral("a&b&c %1:: x").arg(i) + (i < 119 ? QStringLiteral(":: ") : QString());
    body += QStringLiteral("}}]");
    Report r;
    r.AddText(body);
    r.Render();
    ASSERT_GT(r.pageCount(), 2);
    for (int n = 1; n <= r.pageCount(); ++n) {
        const QImage img = pageImage(r, n, 5);
        // Nothing is drawn below the bottom margin: no row is cut at the page end.
        for (int y = (r.pageHeight() - r.margin()) / 5 + 1; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                ASSERT_EQ(img.pixel(x, y), qRgb(255, 255, 255)) << "page " << n << " row " << y;
    }
    // Every row is whole on one page: the PDF text shows a, b, c of each row together.
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("rows.pdf"));
    ASSERT_TRUE(writeReportPdf(r, pdf));
    const QStringList pages = pdfText(pdf, false).split(u'\f', Qt::SkipEmptyParts);
    QSet<int> rowsSeen;
    const QRegularExpression rowText(QStringLiteral("\\bc ?(\\d+)\\b"));
    for (const QString &page : pages)
        for (const auto &m : rowText.globalMatch(page))
            rowsSeen.insert(m.captured(1).toInt());
    EXPECT_EQ(rowsSeen.size(), 120);
}

TEST(ReportScreen, PaperSizesAndZoomSteps)
{
    Report a4;
    a4.resize(400, 300);
    a4.Layout();
    EXPECT_EQ(a4.screenWidth(), 826);
    EXPECT_EQ(a4.screenHeight(), 1169);
    EXPECT_EQ(a4.baseRect().width(), 826);
    EXPECT_EQ(a4.baseRect().height(), 1179);
    EXPECT_EQ(a4.baseRect().top(), 10);
    const QScrollBar *v = a4.verticalScrollBar();
    EXPECT_EQ(v->maximum() + v->pageStep(), 1209);
    a4.ZoomIn();
    EXPECT_EQ(a4.zoomWidth(), 82);
    EXPECT_EQ(a4.zoomHeight(), 116);

    Report r;
    r.SetPaper(QStringLiteral("A4R"));
    r.Layout();
    EXPECT_EQ(r.pageWidth(), 7015);
    EXPECT_EQ(r.pageHeight(), 4960);
    EXPECT_EQ(r.screenWidth(), 1169);
    EXPECT_EQ(r.screenHeight(), 826);
    r.ZoomIn();
    EXPECT_EQ(r.zoomWidth(), 116);
    EXPECT_EQ(r.zoomHeight(), 82);
    r.SetPaper(QStringLiteral("Letter"));
    EXPECT_EQ(r.pageWidth(), 7015);
    r.SetPaper(QStringLiteral("A4"));
    EXPECT_EQ(r.pageWidth(), 4960);
}

TEST(ReportPages, PaperSetAfterRenderingChangesNothing)
{
    // The pages are drawn at the size they were laid out for; a PDF or print
    // at another size would cut them.
    Report r;
    r.AddText(QStringLiteral("Püstine"));
    r.Render();
    r.SetPaper(QStringLiteral("A4R"));
    EXPECT_EQ(r.pageWidth(), 4960);
    EXPECT_EQ(r.pageHeight(), 7015);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("p.pdf"));
    ASSERT_TRUE(writeReportPdf(r, pdf));
    EXPECT_EQ(pdfPageSize(pdf), QStringLiteral("595 x 842 pts"));
}

TEST(ReportScreen, ZoomingOutKeepsThePageVisibleAndCentresIt)
{
    Report r;
    r.resize(1000, 800);
    r.Layout();
    for (int i = 0; i < 30; ++i)
        r.ZoomOut();
    EXPECT_EQ(r.zoom(), Report::kLowestZoom);
    EXPECT_GT(r.baseRect().width(), 0);
    EXPECT_GT(r.baseRect().height(), 10);
    const int w = r.baseRect().width();
    EXPECT_EQ(r.baseRect().left(), r.viewport()->width() / 2 - w / 2);
    r.ZoomOff();
    EXPECT_EQ(r.zoom(), 0);
    EXPECT_EQ(r.baseRect().width(), 826);
}

TEST(ReportScreen, ShowsTheCurrentPageOrAnEmptyNotice)
{
    Report r;
    r.resize(900, 1300);
    r.show();
    QImage before = r.viewport()->grab().toImage();
    EXPECT_FALSE(before.isNull());
    r.AddText(QStringLiteral("[8* XXXXXXXX]"));
    r.Render();
    r.Layout();
    const QImage after = r.viewport()->grab().toImage();
    // The big bold text appears near the top-left of the page.
    int dark = 0;
    const QRect page = r.pageRect();
    for (int y = page.top() + 30; y < page.top() + 110; ++y)
        for (int x = page.left() + 30; x < page.left() + 300; ++x)
            if (qGray(after.pixel(x, y)) < 100)
                ++dark;
    EXPECT_GT(dark, 500);
}

TEST(ReportOutput, PdfKeepsTextInReadingOrder)
{
    Report r;
    r.setDate(QDate(2026, 2, 1));
    r.AddHeader(kHeader);
    r.AddText(QStringLiteral("[3* Algus]&[2 {{2:1~ ") + qtfEscape(u"Klient [A] & Co")
              + QStringLiteral(":: [> 12,50]:: Teine:: [> 7,00]}}]&Lõpp"));
    r.Render();
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("t.pdf"));
    ASSERT_TRUE(writeReportPdf(r, pdf));
    // The PDF states its page box in whole points.
    EXPECT_EQ(pdfPageSize(pdf), QStringLiteral("595 x 842 pts"));
    const QString text = pdfText(pdf);
    const QStringList expected = {QStringLiteral("Firma"),
                                  QStringLiteral("Pealkiri"),
                                  QStringLiteral("01.02.2026 Leht 1/1"),
                                  QStringLiteral("Algus"),
                                  QStringLiteral("Klient [A] & Co"),
                                  QStringLiteral("12,50"),
                                  QStringLiteral("Teine"),
                                  QStringLiteral("7,00"),
                                  QStringLiteral("Lõpp")};
    qsizetype at = 0;
    for (const QString &word : expected) {
        const qsizetype found = text.indexOf(word, at);
        ASSERT_GE(found, 0) << word.toStdString() << " missing or out of order in:\n" << text.toStdString();
        at = found + word.size();
    }
}

TEST(ReportOutput, LandscapePdfAndFailures)
{
    Report r;
    r.SetPaper(QStringLiteral("A4R"));
    r.AddText(QStringLiteral("Rõhtne"));
    r.Render();
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("l.pdf"));
    ASSERT_TRUE(writeReportPdf(r, pdf));
    EXPECT_EQ(pdfPageSize(pdf), QStringLiteral("842 x 595 pts"));
    EXPECT_TRUE(pdfText(pdf).contains(QStringLiteral("Rõhtne")));
    // A folder that does not exist cannot take the file.
    EXPECT_FALSE(writeReportPdf(r, dir.filePath(QStringLiteral("no/such/folder/x.pdf"))));
    // A disk that fills up while the PDF is written is a failure too, the
    // earlier file kept.
    const auto bytesOf = [](const QString &path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray earlier = bytesOf(pdf);
    ASSERT_FALSE(earlier.isEmpty());
    {
        FileSizeLimit full(1024);
        ASSERT_TRUE(full.isSet());
        EXPECT_FALSE(writeReportPdf(r, pdf));
    }
    EXPECT_EQ(bytesOf(pdf), earlier);
    // A device is no file's place.
    if (QFile::exists(QStringLiteral("/dev/full"))) {
        EXPECT_FALSE(writeReportPdf(r, QStringLiteral("/dev/full")));
    }
}

TEST(ReportOutput, RenderedPageMatchesGolden)
{
    Report r;
    r.setDate(QDate(2026, 1, 5));
    r.AddHeader(kHeader);
    r.AddHeader(QStringLiteral("[1 {{4:20:4~;t5;b5 [* Kood:: Nimetus:: [> Summa]]}}]"));
    QString body = QStringLiteral("[1 {{4:20:4~ ");
    for (int i = 0; i < 12; ++i)
        body += QStringLiteral("K%1:: Klient number %1:: [> %2,00]::").arg(i).arg(i * 11)
            + (i < 11 ? QStringLiteral(" ") : QString());
    body += QStringLiteral("t5 [* Kokku]:: :: [> [* 726,00]]}}]&&{{3:2^ [2 a]:: [3* b]::|1 c:: d:: :: e}}");
    r.AddText(body);
    r.Render();
    const QImage img = pageImage(r, 1, 8).convertToFormat(QImage::Format_Grayscale8);
    const QString golden = QStringLiteral(LODREK_SOURCE_DIR "/tests/ui/golden/report_page.png");
    if (qEnvironmentVariableIsSet("LODREK_UPDATE_GOLDEN")) {
        QDir().mkpath(QFileInfo(golden).absolutePath());
        ASSERT_TRUE(img.save(golden));
    }
    const QImage expected = QImage(golden).convertToFormat(QImage::Format_Grayscale8);
    ASSERT_FALSE(expected.isNull()) << "missing " << golden.toStdString();
    ASSERT_EQ(img.size(), expected.size());
    long long sum = 0;
    int far = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const int d = std::abs(qGray(img.pixel(x, y)) - qGray(expected.pixel(x, y)));
            sum += d;
            if (d > 96)
                ++far;
        }
    const double mean = double(sum) / (img.width() * img.height());
    EXPECT_LT(mean, 2.0);
    EXPECT_LT(far, img.width() * img.height() / 200);
}

TEST(ReportPages, ARowTallerThanAPageGoesOnOverTheNextPages)
{
    // A document in one outer table whose cell holds a long rows table, as a
    // cash order with many rows: nothing is lost and no line is cut.
    QString body = QStringLiteral("{{3:1~ [2 {{3:1:1~ Selgitus:: Summa:: Konto:: ");
    for (int i = 1; i <= 150; ++i)
        body += QStringLiteral("Rida %1:: %1,00:: 1210:: ").arg(i);
    body += QStringLiteral(":: :: }}]&&[2 Võttis vastu]::l5 Kviitung}}&Lõpp");
    Report r;
    r.AddText(body);
    r.Render();
    ASSERT_GE(r.pageCount(), 3);
    for (int n = 1; n <= r.pageCount(); ++n) {
        const QImage img = pageImage(r, n, 5);
        for (int y = (r.pageHeight() - r.margin()) / 5 + 1; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                ASSERT_EQ(img.pixel(x, y), qRgb(255, 255, 255)) << "page " << n << " row " << y;
    }
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("tall.pdf"));
    ASSERT_TRUE(writeReportPdf(r, pdf));
    const QString text = pdfText(pdf, false);
    for (int i = 1; i <= 150; ++i) {
        const QRegularExpression one(QStringLiteral("\\bRida ?%1\\b").arg(i));
        EXPECT_EQ(text.count(one), 1) << "row " << i;
    }
    EXPECT_TRUE(text.contains(QStringLiteral("Võttis vastu")));
    EXPECT_TRUE(text.contains(QStringLiteral("Lõpp")));
}

TEST(ReportPages, TextAfterARowSlicedOverPagesKeepsItsFont)
{
    // The row is taller than a page; the text after its table is in the same
    // size as the rows' text, and so it stays.
    const QString body = QStringLiteral("[6 {{1 ") + QStringLiteral("Rida&").repeated(40) + QStringLiteral("}}Lõpp]");
    Report r;
    r.AddText(body);
    r.Render();
    ASSERT_GE(r.pageCount(), 2);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("sliced.pdf"));
    ASSERT_TRUE(writeReportPdf(r, pdf));
    const QList<PdfWord> words = pdfWords(pdf);
    ASSERT_FALSE(words.isEmpty());
    ASSERT_EQ(words.back().text, QStringLiteral("Lõpp"));
    const double rowHeight = words.front().bottom - words.front().top;
    EXPECT_NEAR(words.back().bottom - words.back().top, rowHeight, rowHeight / 10);
}

TEST(ReportScreen, WheelTowardsTheUserScrollsDown)
{
    Report r;
    r.resize(400, 300);
    r.show();
    r.Layout();
    QScrollBar *v = r.verticalScrollBar();
    ASSERT_GT(v->maximum(), 200);
    const QPointF at(100, 100);
    QWheelEvent towards(at, r.viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                        Qt::NoScrollPhase, false);
    QApplication::sendEvent(r.viewport(), &towards);
    EXPECT_EQ(v->value(), 120);
    EXPECT_EQ(r.pageRect().top(), r.baseRect().top() - 120);
    QWheelEvent away(at, r.viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                     false);
    QApplication::sendEvent(r.viewport(), &away);
    EXPECT_EQ(v->value(), 0);
}

TEST(ReportPages, AHeaderTallerThanThePageStillGivesPages)
{
    // The body rectangle is then empty: each piece of the body still goes on
    // a page of its own, never on no page and never on endless pages.
    Report r;
    r.AddHeader(QStringLiteral("[9 ") + QString(QStringLiteral("Pealkiri&")).repeated(40) + QStringLiteral("]"));
    ASSERT_GT(r.headerHeight(), r.pageHeight());
    r.AddText(QStringLiteral("Üks&Kaks&Kolm"));
    r.Render();
    EXPECT_GE(r.pageCount(), 1);
    EXPECT_LE(r.pageCount(), 3);
    EXPECT_EQ(r.pagesMade(), r.pageCount());
}

namespace {

// Documents that cross pages in every way the layout knows: a long ledger
// table under a two-part header, a row taller than a page sliced over pages
// inside a table that goes on after it, paragraphs split across pages, a
// forced page break and a table starting low on a page.
struct PagedDoc {
    const char *name;
    QString header;
    QString body;
};

std::vector<PagedDoc> pagedDocs()
{
    std::vector<PagedDoc> docs;
    QString ledger = QStringLiteral("[1 {{2:2:2:3:2:2:3:3:3~;");
    for (int i = 0; i < 260; ++i) {
        if (i % 37 == 0)
            ledger += QStringLiteral(" ::-2 Konto 1%1 Pank algsaldo:: :: :: [> 1%1,00]:: [> ]:: :: :: ::").arg(i);
        ledger += QStringLiteral(" %1:: 0%2.01.2024:: A-%1:: Müügiarve:: [> %3,50]:: [> ]:: Klient %4 OÜ:: OSA:: PRJ::")
                      .arg(i + 1)
                      .arg(i % 9 + 1)
                      .arg(i * 13)
                      .arg(i % 17);
    }
    ledger += QStringLiteral(" }} ]");
    docs.push_back({"ledger",
                    kHeader
                        + QStringLiteral("[2 Periood: 01.01.2024 kuni 31.12.2024&]&"
                                         "[1* {{2:2:2:3:2:2:3:3:3~t5;b5; Kanne:: Kuupäev:: Dok.nr:: Dok.tüüp:: [> Deebet]:: "
                                         "[> Kreedit]:: Klient:: Osakond:: Projekt}}]"),
                    ledger});

    QString tall = QStringLiteral("[2 Enne tabelit&{{3:1 Esimene:: rida:: [2 {{3:1:1~ Selgitus:: Summa:: Konto:: ");
    for (int i = 1; i <= 190; ++i)
        tall += QStringLiteral("Rida %1:: %1,00:: 1210:: ").arg(i);
    tall += QStringLiteral(":: :: }}]&&[2 Võttis vastu]::l5 Kviitung:: Pärast:: rida}}&Lõpp]");
    docs.push_back({"tall", kHeader, tall});

    QString paras = QStringLiteral("[3 ");
    for (int i = 0; i < 40; ++i)
        paras += QStringLiteral("Lõik %1: ").arg(i) + QStringLiteral("sõna ").repeated(60 + i) + QStringLiteral("&");
    paras += QStringLiteral("][P2 Uus leht pärast sundvahetust&][4 ") + QStringLiteral("pikk ").repeated(1500)
        + QStringLiteral("&]{{1:2 a:: b:: c:: d}}");
    docs.push_back({"paragraphs", QString(), paras});
    return docs;
}

// A report holding the document, dated 5 January 2026.
void fill(Report &r, const PagedDoc &d)
{
    r.setDate(QDate(2026, 1, 5));
    if (!d.header.isEmpty())
        r.AddHeader(d.header);
    r.AddText(d.body);
}

QImage grayPage(Report &r, int n) { return pageImage(r, n, 5).convertToFormat(QImage::Format_Grayscale8); }

// Mean grey difference and the share of pixels far apart.
void expectSameImage(const QImage &img, const QImage &expected, const std::string &what)
{
    ASSERT_EQ(img.size(), expected.size()) << what;
    long long sum = 0;
    long long far = 0;
    for (int y = 0; y < img.height(); ++y) {
        const uchar *a = img.constScanLine(y);
        const uchar *b = expected.constScanLine(y);
        for (int x = 0; x < img.width(); ++x) {
            const int d = std::abs(int(a[x]) - int(b[x]));
            sum += d;
            if (d > 96)
                ++far;
        }
    }
    const double pixels = double(img.width()) * img.height();
    EXPECT_LT(sum / pixels, 0.5) << what;
    EXPECT_LT(double(far), pixels / 2000) << what;
}

} // namespace

// The pages as the one-pass layout drew them, kept as pictures: any change of
// where a page starts or what it holds shows here.
TEST(ReportPages, EveryPageMatchesItsGolden)
{
    const bool update = qEnvironmentVariableIsSet("LODREK_UPDATE_GOLDEN");
    const QString dir = QStringLiteral(LODREK_SOURCE_DIR "/tests/ui/golden/");
    for (const PagedDoc &d : pagedDocs()) {
        Report r;
        fill(r, d);
        r.Render();
        ASSERT_GE(r.pageCount(), 3) << d.name;
        const int pages[] = {1, 2, 3, r.pageCount()};
        for (int n : pages) {
            const QString file = dir + QStringLiteral("%1_page%2.png").arg(QLatin1String(d.name)).arg(n);
            const QImage img = grayPage(r, n);
            if (update) {
                ASSERT_TRUE(img.save(file));
            }
            const QImage expected = QImage(file).convertToFormat(QImage::Format_Grayscale8);
            ASSERT_FALSE(expected.isNull()) << "missing " << file.toStdString();
            expectSameImage(img, expected, file.toStdString());
        }
        std::printf("%s: %d pages\n", d.name, r.pageCount());
    }
}

// A page painted on its own, in any order, is the very page the one-pass
// flow paints: the same pixels, page by page.
TEST(ReportPages, APagePaintedAloneEqualsTheOnePassPage)
{
    const QRect body(QPoint(200, 600), QPoint(4760, 6815));
    auto image = [](const QPicture &pic) {
        QImage img(4960 / 4, 7015 / 4, QImage::Format_Grayscale8);
        img.fill(Qt::white);
        QPainter p(&img);
        p.scale(0.25 * pic.logicalDpiX() / img.logicalDpiX(), 0.25 * pic.logicalDpiY() / img.logicalDpiY());
        p.drawPicture(0, 0, pic);
        return img;
    };
    for (const PagedDoc &d : pagedDocs()) {
        const qtf::Document doc = qtf::parse(d.body);
        std::vector<QPicture> onePass;
        {
            qtf::Layout layout(doc);
            QPainter painter;
            const int made = layout.paginate(body, [&](int page) {
                if (painter.isActive())
                    painter.end();
                onePass.resize(size_t(page));
                painter.begin(&onePass.back());
                return &painter;
            });
            if (painter.isActive())
                painter.end();
            ASSERT_EQ(made, int(onePass.size())) << d.name;
        }
        qtf::Layout layout(doc);
        ASSERT_EQ(layout.measure(body), int(onePass.size())) << d.name;
        EXPECT_EQ(layout.pageCount(), int(onePass.size()));
        std::vector<int> order;
        for (int n = int(onePass.size()); n >= 1; n -= 2)
            order.push_back(n);
        for (int n = 1; n <= int(onePass.size()); ++n)
            order.push_back(n);
        for (int n : order) {
            QPicture alone;
            {
                QPainter painter(&alone);
                layout.paintPage(painter, n);
            }
            EXPECT_TRUE(image(alone) == image(onePass[size_t(n - 1)])) << d.name << " page " << n;
        }
        // Pages outside the document paint nothing.
        QPicture none;
        {
            QPainter painter(&none);
            layout.paintPage(painter, 0);
            layout.paintPage(painter, int(onePass.size()) + 1);
        }
        QImage blank(4960 / 4, 7015 / 4, QImage::Format_Grayscale8);
        blank.fill(Qt::white);
        EXPECT_TRUE(image(none) == blank);
    }
}

// Laid out in steps of the event loop, with page 1 painted before the last
// page is found, the pages are the pages laid out at once: the same count,
// the same text at the same places, page by page. Their bodies are also the
// bodies the one-pass flow of the whole parsed document paints.
TEST(ReportPages, PagesLaidOutInStepsAreThePagesLaidOutAtOnce)
{
    for (const PagedDoc &d : pagedDocs()) {
        SCOPED_TRACE(d.name);
        Report atOnce;
        Report inSteps;
        fill(atOnce, d);
        fill(inSteps, d);
        atOnce.Render();
        ASSERT_TRUE(atOnce.isLaidOut());
        const int pages = atOnce.pageCount();

        inSteps.RenderInSteps();
        EXPECT_EQ(inSteps.currentPage(), 1);
        const QStringList firstBody = pageItems(inSteps, 1, true);
        EXPECT_EQ(lines(firstBody), lines(pageItems(atOnce, 1, true)));
        if (pages > Report::kPagesAtOnce) {
            EXPECT_FALSE(inSteps.isLaidOut());
            EXPECT_EQ(inSteps.pageCount(), 0);
        }
        ASSERT_TRUE(laidOutInSteps(inSteps));
        ASSERT_EQ(inSteps.pageCount(), pages);
        for (int n = 1; n <= pages; ++n)
            ASSERT_EQ(lines(pageItems(inSteps, n)), lines(pageItems(atOnce, n))) << "page " << n;

        // The one-pass flow over the whole document, in the same body rectangle.
        const qtf::Document doc = qtf::parse(d.body);
        qtf::Layout layout(doc);
        std::vector<std::unique_ptr<PageRecorder>> onePass;
        QPainter painter;
        const QRect body(QPoint(atOnce.margin(), atOnce.bodyTop()),
                         QPoint(atOnce.pageWidth() - atOnce.margin() - 1, atOnce.pageHeight() - atOnce.margin() - 1));
        const int made = layout.paginate(body, [&](int) {
            if (painter.isActive())
                painter.end();
            onePass.push_back(std::make_unique<PageRecorder>(atOnce.pageWidth(), atOnce.pageHeight()));
            painter.begin(onePass.back().get());
            return &painter;
        });
        if (painter.isActive())
            painter.end();
        ASSERT_EQ(made, pages);
        for (int n = 1; n <= pages; ++n)
            EXPECT_EQ(lines(onePass[size_t(n - 1)]->items()), lines(pageItems(atOnce, n, true))) << "page " << n;
    }
}

// A layout cancelled before its end (its window closed) never gives a
// document: neither a PDF nor a printed page, and an earlier file of the
// name stays as it was. The pages found so far still show.
TEST(ReportOutput, ACancelledLayoutPrintsNothing)
{
    Report r;
    r.AddHeader(kHeader);
    r.AddText(rowsBody(3000));
    r.RenderInSteps();
    ASSERT_FALSE(r.isLaidOut());
    const int found = r.pagesMade();
    r.cancelLayout();
    EXPECT_TRUE(r.isCancelled());
    QTest::qWait(100); // no step runs any more
    EXPECT_EQ(r.pagesMade(), found);
    EXPECT_FALSE(r.finishLayout());
    EXPECT_FALSE(r.layoutUntil(found + 1));
    EXPECT_FALSE(pageItems(r, 1).isEmpty());

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("r.pdf"));
    {
        QFile earlier(pdf);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier");
    }
    EXPECT_FALSE(writeReportPdf(r, pdf));
    QFile kept(pdf);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("earlier"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("r.pdf")});

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString printed = dir.filePath(QStringLiteral("printed.pdf"));
    printer.setOutputFileName(printed);
    EXPECT_FALSE(printReport(r, printer));
    EXPECT_FALSE(QFile::exists(printed));
}

// A PDF that cannot be written to its end (the disk fills up) leaves the
// earlier file of its name as it was, and no part of the new one.
TEST(ReportOutput, APdfIsWrittenWholeOrNotAtAll)
{
    Report r;
    r.AddText(rowsBody(3000));
    r.Render();
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("r.pdf"));
    {
        QFile earlier(pdf);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier");
    }
    // Files of this process may grow to 8 KiB only: the PDF needs more.
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = before;
    small.rlim_cur = 8 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool written = writeReportPdf(r, pdf);
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(written);
    QFile kept(pdf);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("earlier"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("r.pdf")});
    // With room it takes the earlier file's place.
    ASSERT_TRUE(writeReportPdf(r, pdf));
    EXPECT_GT(QFileInfo(pdf).size(), 8 * 1024);
    EXPECT_EQ(pdfText(pdf, false).count(u'\f'), r.pageCount());
}

// The mean grey of each block of 4 x 4 pixels.
QImage blockAverages(const QImage &img)
{
    QImage out(img.width() / 4, img.height() / 4, QImage::Format_Grayscale8);
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x) {
            int sum = 0;
            for (int j = 0; j < 4; ++j)
                for (int i = 0; i < 4; ++i)
                    sum += img.constScanLine(y * 4 + j)[x * 4 + i];
            out.scanLine(y)[x] = uchar(sum / 16);
        }
    return out;
}

// The PDF shows each page as the screen does: every page of the paged
// documents, rendered from the PDF by poppler, matches the page painted.
TEST(ReportOutput, PdfPagesLookAsThePagesPainted)
{
    for (const PagedDoc &d : pagedDocs()) {
        SCOPED_TRACE(d.name);
        Report r;
        fill(r, d);
        r.Render();
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("p.pdf"));
        ASSERT_TRUE(writeReportPdf(r, pdf));
        QProcess raster;
        raster.start(QStringLiteral("pdftoppm"),
                     {QStringLiteral("-r"), QStringLiteral("60"), QStringLiteral("-gray"), QStringLiteral("-png"), pdf,
                      dir.filePath(QStringLiteral("page"))});
        ASSERT_TRUE(raster.waitForFinished(60000) && raster.exitCode() == 0);
        for (int n = 1; n <= r.pageCount(); ++n) {
            QImage fromPdf(dir.filePath(QStringLiteral("page-%1.png").arg(n)));
            ASSERT_FALSE(fromPdf.isNull()) << n;
            fromPdf = fromPdf.convertToFormat(QImage::Format_Grayscale8);
            const QImage painted = pageImage(r, n, 10).convertToFormat(QImage::Format_Grayscale8);
            // Two renderers place a hairline or a line of text a pixel apart
            // (where it falls between pixels): compared in blocks of 4 x 4
            // pixels, few of which may differ much.
            const QImage a = blockAverages(painted), b = blockAverages(fromPdf);
            ASSERT_EQ(a.size(), b.size());
            long long sum = 0, far = 0;
            for (int y = 0; y < a.height(); ++y)
                for (int x = 0; x < a.width(); ++x) {
                    const int diff = std::abs(int(a.constScanLine(y)[x]) - int(b.constScanLine(y)[x]));
                    sum += diff;
                    far += diff > 64;
                }
            const double blocks = double(a.width()) * a.height();
            EXPECT_LT(sum / blocks, 8.0) << "page " << n;
            EXPECT_LT(double(far), blocks / 100) << "page " << n;
            // Nothing shows in the bottom margin: what a row cut over pages
            // draws beyond its slice is clipped away.
            int inkBelow = 0;
            for (int y = (r.pageHeight() - r.margin()) / 10 + 2; y < fromPdf.height(); ++y)
                for (int x = 0; x < fromPdf.width(); ++x)
                    inkBelow += fromPdf.constScanLine(y)[x] < 200;
            EXPECT_EQ(inkBelow, 0) << "page " << n;
        }
    }
}

namespace {

// A poppler tool's run on a file: exit code and what it wrote.
struct ToolRun {
    int exitCode = -1;
    QString out, err;
};
ToolRun runTool(const QString &tool, const QStringList &args)
{
    QProcess p;
    p.start(tool, args);
    if (!p.waitForFinished(60000))
        return {};
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

} // namespace

// The PDF is one that readers open without complaint, its fonts embedded,
// and the Estonian letters of every face and style come out of it as text.
TEST(ReportOutput, PdfOpensCleanlyAndItsEstonianTextIsText)
{
    const QString letters = QStringLiteral("õäöüšž ÕÄÖÜŠŽ");
    const QStringList styles = {QStringLiteral("2"),  QStringLiteral("2*"),  QStringLiteral("2/"), QStringLiteral("2_"),
                                QStringLiteral("2R"), QStringLiteral("2R*"), QStringLiteral("2C"), QStringLiteral("2C/")};
    QString body;
    for (int i = 0; i < styles.size(); ++i)
        body += QStringLiteral("[%1 Rida%2 %3]&").arg(styles[i]).arg(i).arg(letters);
    body += QStringLiteral("[2 {{1:1~ Šahtel:: [> 1 234,50]:: Žanr õige:: [> -7,00]}}]");
    Report r;
    r.setDate(QDate(2026, 1, 5));
    r.AddHeader(kHeader);
    r.AddText(body);
    r.Render();
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("e.pdf"));
    ASSERT_TRUE(writeReportPdf(r, pdf));

    const ToolRun info = runTool(QStringLiteral("pdfinfo"), {pdf});
    ASSERT_EQ(info.exitCode, 0) << info.err.toStdString();
    EXPECT_EQ(info.err, QString()) << info.err.toStdString();
    EXPECT_TRUE(info.out.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n")))) << info.out.toStdString();

    // Every font embedded (a subset) with its text mapping; poppler finds no fault.
    const ToolRun fonts = runTool(QStringLiteral("pdffonts"), {pdf});
    ASSERT_EQ(fonts.exitCode, 0) << fonts.err.toStdString();
    EXPECT_EQ(fonts.err, QString()) << fonts.err.toStdString();
    const QStringList fontLines = fonts.out.split(u'\n', Qt::SkipEmptyParts).mid(2);
    EXPECT_GE(fontLines.size(), 3) << fonts.out.toStdString(); // sans, serif, mono and their styles
    for (const QString &line : fontLines)
        EXPECT_TRUE(line.contains(QRegularExpression(QStringLiteral("CID TrueType\\s+Identity-H\\s+yes\\s+yes\\s+yes"))))
            << line.toStdString();

    const ToolRun text = runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_EQ(text.exitCode, 0);
    EXPECT_EQ(text.err, QString()) << text.err.toStdString();
    for (int i = 0; i < styles.size(); ++i)
        EXPECT_TRUE(text.out.contains(QStringLiteral("Rida%1 %2").arg(i).arg(letters))) << styles[i].toStdString() << "\n"
                                                                                        << text.out.toStdString();
    for (const char *cell : {"Šahtel", "1 234,50", "Žanr õige", "-7,00", "05.01.2026 Leht 1/1"})
        EXPECT_TRUE(text.out.contains(QString::fromUtf8(cell))) << cell;
}

// Page 1 shows before the page count is known, with "…" in its place in the
// header; when the last page is found the page on the screen is drawn again
// with the count, as a report laid out at once shows it.
TEST(ReportScreen, ThePageCountIsFilledInWhenKnown)
{
    const QString body = rowsBody(3000);
    Report inSteps;
    inSteps.setDate(QDate(2026, 1, 5));
    inSteps.AddHeader(kHeader);
    inSteps.AddText(body);
    inSteps.resize(900, 1300);
    inSteps.show();
    inSteps.RenderInSteps();
    ASSERT_FALSE(inSteps.isLaidOut());
    ASSERT_EQ(inSteps.currentPage(), 1);
    const QImage before = inSteps.viewport()->grab().toImage();
    ASSERT_TRUE(laidOutInSteps(inSteps));
    const QImage after = inSteps.viewport()->grab().toImage();

    Report atOnce;
    atOnce.setDate(QDate(2026, 1, 5));
    atOnce.AddHeader(kHeader);
    atOnce.AddText(body);
    atOnce.resize(900, 1300);
    atOnce.show();
    atOnce.Render();
    ASSERT_EQ(atOnce.currentPage(), 1);
    QApplication::processEvents(); // the scroll bars settle, as they did while the other waited
    const QImage expected = atOnce.viewport()->grab().toImage();
    EXPECT_NE(before, expected); // "…" where the count goes
    EXPECT_EQ(after, expected);

    const QString header = Report::expandPageFieldsText(kHeader, 1, -1, inSteps.date());
    EXPECT_TRUE(header.contains(QStringLiteral("Leht 1/…"))) << header.toStdString();
}

namespace {

// rowsBody(rows) handed over in parts of `perPart` rows: the first part by
// itself (first()), the rest through the report's body source. Part
// `failAt` (counted from 1 after the first) fails when set; `alive` counts
// the sources not yet destroyed.
class RowParts : public Report::BodySource {
public:
    RowParts(int rows, int perPart, int failAt = 0, int *alive = nullptr)
        : m_rows(rows), m_perPart(perPart), m_failAt(failAt), m_alive(alive)
    {
        if (m_alive)
            ++*m_alive;
    }
    ~RowParts() override
    {
        if (m_alive)
            --*m_alive;
    }
    QString first()
    {
        QString body = QStringLiteral("[2 {{1:1~ ");
        appendRows(body);
        return body;
    }
    bool more(QString &body) override
    {
        if (++m_parts == m_failAt) {
            body += QStringLiteral("Rida ");
            return false;
        }
        appendRows(body);
        return true;
    }
    bool atEnd() const override { return m_next >= m_rows; }
    QString error() const override { return QStringLiteral("osa puudub"); }
    int parts() const { return m_parts; }

    static constexpr const char *kClosing = "}}]";

private:
    void appendRows(QString &body)
    {
        for (const int end = std::min(m_rows, m_next + m_perPart); m_next < end; ++m_next)
            body += QStringLiteral("Rida %1:: [> %2,00]").arg(m_next + 1).arg(m_next)
                + (m_next + 1 < m_rows ? QStringLiteral(":: ") : QString());
        if (atEnd())
            body += QLatin1String(kClosing);
    }

    int m_rows, m_perPart, m_failAt;
    int *m_alive;
    int m_next = 0;
    int m_parts = 0;
};

// A report of rowsBody(rows) in parts; the source stays the report's.
RowParts *fillInParts(Report &r, int rows, int perPart, int failAt = 0, int *alive = nullptr)
{
    auto parts = std::make_unique<RowParts>(rows, perPart, failAt, alive);
    RowParts *source = parts.get();
    r.setDate(QDate(2015, 6, 1));
    r.AddHeader(kHeader);
    r.AddText(parts->first());
    r.setBodySource(std::move(parts));
    return source;
}

// rowsBody(rows) as fillInParts makes it in parts, laid out at once.
void renderWhole(Report &r, int rows)
{
    r.setDate(QDate(2015, 6, 1));
    r.AddHeader(kHeader);
    r.AddText(rowsBody(rows));
    r.Render();
}

} // namespace

// A body made in parts while the first pages show gives the pages of the
// whole body laid out at once: page 1 before the rest is there, then every
// page with the same breaks and text, the page count in the header too.
TEST(ReportPages, ABodyInPartsGivesThePagesOfTheWholeBody)
{
    Report whole;
    renderWhole(whole, 3000);
    const int pages = whole.pageCount();
    ASSERT_GT(pages, Report::kPagesAtOnce);
    for (const int perPart : {7, 150, 1000}) {
        SCOPED_TRACE(perPart);
        Report parted;
        const RowParts *source = fillInParts(parted, 3000, perPart);
        parted.RenderInSteps();
        EXPECT_FALSE(parted.isBodyWhole());
        EXPECT_EQ(parted.currentPage(), 1);
        ASSERT_GE(parted.pagesMade(), 1);
        // The page count shows once known; the body of the page is the same already.
        EXPECT_EQ(lines(pageItems(parted, 1, true)), lines(pageItems(whole, 1, true)));
        EXPECT_LT(source->parts(), 3000 / perPart);
        ASSERT_TRUE(laidOutInSteps(parted));
        EXPECT_TRUE(parted.isBodyWhole());
        EXPECT_EQ(parted.body(), whole.body());
        ASSERT_EQ(parted.pageCount(), pages);
        for (int n = 1; n <= pages; ++n)
            ASSERT_EQ(lines(pageItems(parted, n)), lines(pageItems(whole, n))) << "page " << n;
    }
    // Printing or writing the PDF fetches the rest at once.
    Report parted;
    fillInParts(parted, 3000, 150);
    parted.RenderInSteps();
    QTemporaryDir dir;
    ASSERT_TRUE(writeReportPdf(parted, dir.filePath(QStringLiteral("r.pdf"))));
    EXPECT_EQ(parted.pageCount(), pages);
    EXPECT_EQ(pdfText(dir.filePath(QStringLiteral("r.pdf")), false).count(u'\f'), pages);
}

// A body made in many parts costs what one made at once does, however small
// the parts: every row laid out once (once more only where a step stopped at
// a page it found) and the text read about once. Each part laid out anew
// from the start of the last page found, and its rows read again from the
// last place the text could be taken up at, made parts of a few rows cost
// many times over.
TEST(ReportPages, ABodyInManyPartsIsLaidOutOnce)
{
    Report whole;
    renderWhole(whole, 3000);
    const int pages = whole.pageCount();
    const qint64 rows = whole.rowsLaidOut();
    ASSERT_GE(rows, 3000);
    for (const int perPart : {1, 7, 150}) {
        SCOPED_TRACE(perPart);
        Report parted;
        fillInParts(parted, 3000, perPart);
        parted.RenderInSteps();
        ASSERT_TRUE(laidOutInSteps(parted));
        ASSERT_EQ(parted.pageCount(), pages);
        EXPECT_LE(parted.rowsLaidOut(), rows + 2 * pages);
        EXPECT_LE(parted.charactersRead(), whole.charactersRead() + whole.body().size() / 10);
    }
}

// A part that fails after page 1 showed takes the whole report away: no page
// shows, nothing is printed or written, and failed() says why.
TEST(ReportOutput, AFailedPartShowsNothingAndWritesNothing)
{
    for (const bool inSteps : {true, false}) {
        SCOPED_TRACE(inSteps ? "in steps" : "printed");
        Report r;
        fillInParts(r, 3000, 150, 4);
        QStringList errors;
        QObject::connect(&r, &Report::failed, [&errors](const QString &e) { errors << e; });
        r.RenderInSteps();
        ASSERT_EQ(r.currentPage(), 1);
        EXPECT_FALSE(pageItems(r, 1).isEmpty());
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("r.pdf"));
        if (inSteps) {
            ASSERT_TRUE(steppedUntil(r, [&r] { return r.isFailed(); }));
        }
        EXPECT_FALSE(writeReportPdf(r, pdf));
        EXPECT_FALSE(QFile::exists(pdf));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(QStringLiteral("printed.pdf")));
        EXPECT_FALSE(printReport(r, printer));
        EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("printed.pdf"))));
        EXPECT_TRUE(r.isFailed());
        EXPECT_EQ(errors, QStringList{QStringLiteral("osa puudub")});
        EXPECT_EQ(r.failure(), QStringLiteral("osa puudub"));
        EXPECT_EQ(r.currentPage(), -1);
        EXPECT_EQ(r.pagesMade(), 0);
        EXPECT_TRUE(pageItems(r, 1).isEmpty());
        EXPECT_FALSE(r.isLaidOut());
        QTest::qWait(50);
        EXPECT_EQ(errors.size(), 1);
    }
}

// Closing the window while the body is still made stops making it: the
// source is let go at once, and nothing is printed.
TEST(ReportOutput, ClosingStopsTheBodyStillMade)
{
    int alive = 0;
    Report r;
    fillInParts(r, 3000, 50, 0, &alive);
    r.RenderInSteps();
    ASSERT_EQ(alive, 1);
    ASSERT_FALSE(r.isBodyWhole());
    EXPECT_FALSE(pageItems(r, 1).isEmpty());
    r.cancelLayout();
    EXPECT_EQ(alive, 0);
    EXPECT_FALSE(r.finishBody());
    EXPECT_FALSE(r.finishLayout());
    QTemporaryDir dir;
    EXPECT_FALSE(writeReportPdf(r, dir.filePath(QStringLiteral("r.pdf"))));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("r.pdf"))));
    EXPECT_FALSE(pageItems(r, 1).isEmpty()); // what showed still shows
}

namespace {

// A body's rest in the parts given.
class TextParts : public Report::BodySource {
public:
    // taken, when given, counts the parts taken (the report lets the source
    // go once the body is whole).
    explicit TextParts(QStringList parts, int *taken = nullptr) : m_parts(std::move(parts)), m_taken(taken) {}
    bool more(QString &body) override
    {
        body += m_parts.takeFirst();
        if (m_taken)
            ++*m_taken;
        return true;
    }
    bool atEnd() const override { return m_parts.isEmpty(); }
    QString error() const override { return {}; }

private:
    QStringList m_parts;
    int *m_taken;
};

// Rows first to last - 1 of a two-column table, each cell separator ended.
QString tableRows(int first, int last, const QString &codesAt = {}, int at = -1)
{
    QString rows;
    for (int i = first; i < last; ++i)
        rows += QStringLiteral("Rida %1::%2 [> %3,00]:: ").arg(i).arg(i == at ? codesAt : QString()).arg(i * 7);
    return rows;
}

} // namespace

// A later part that changes the whole table (its frame and grid set in a
// cell of that part) lays the body out anew: every page on the screen after
// the end is the page of the whole body laid out at once, page 1 shown
// before the change among them, and the page count is the whole body's.
TEST(ReportScreen, APartThatChangesTheTableShowsThePagesOfTheWholeBody)
{
    const QString start = QStringLiteral("[2 {{1:1 ") + tableRows(0, 300);
    const QStringList rest = {tableRows(300, 600), tableRows(600, 900, QStringLiteral("f90g60"), 700) + QStringLiteral("x}}]")};
    Report whole;
    whole.setDate(QDate(2015, 6, 1));
    whole.AddHeader(kHeader);
    whole.AddText(start + rest.join(QString()));
    whole.resize(500, 700);
    whole.Render();
    const int pages = whole.pageCount();
    ASSERT_GT(pages, 3);

    Report parted;
    parted.setDate(QDate(2015, 6, 1));
    parted.AddHeader(kHeader);
    parted.AddText(start);
    parted.setBodySource(std::make_unique<TextParts>(rest));
    parted.resize(500, 700);
    parted.RenderInSteps();
    ASSERT_EQ(parted.currentPage(), 1);
    const QImage early = parted.viewport()->grab().toImage();
    ASSERT_TRUE(laidOutInSteps(parted));
    ASSERT_EQ(parted.pageCount(), pages);
    EXPECT_EQ(parted.body(), whole.body());
    for (int n = 1; n <= pages; ++n) {
        parted.SetPage(n);
        whole.SetPage(n);
        ASSERT_TRUE(parted.viewport()->grab().toImage() == whole.viewport()->grab().toImage()) << "page " << n;
    }
    parted.SetPage(1);
    EXPECT_FALSE(parted.viewport()->grab().toImage() == early); // the thin frame shown early is gone
}

// A part that brings no text (its source read on and has nothing to print
// yet, as a ledger whose first clients are all settled) shows page 1 at once
// as far as the body has come, the header alone when nothing has come:
// fetching on until page 1 is whole would read the source to its end first.
// The page on the screen is drawn again as the rest comes, and once the body
// is whole every page is the whole body's.
TEST(ReportScreen, APartThatBringsNothingShowsPageOneAsFarAsTheBodyHasCome)
{
    const QString body = rowsBody(3000);
    const qsizetype fiveRows = body.indexOf(QStringLiteral("Rida 6::"));
    ASSERT_GT(fiveRows, 0);
    for (const qsizetype first : {fiveRows, qsizetype(0)}) {
        SCOPED_TRACE(first);
        Report whole;
        whole.setDate(QDate(2015, 6, 1));
        whole.AddHeader(kHeader);
        whole.AddText(body);
        whole.resize(900, 1300);
        whole.show();
        whole.Render();
        QApplication::processEvents();
        const int pages = whole.pageCount();
        ASSERT_GT(pages, 3);

        Report parted;
        parted.setDate(QDate(2015, 6, 1));
        parted.AddHeader(kHeader);
        parted.AddText(body.left(first));
        int taken = 0;
        parted.setBodySource(std::make_unique<TextParts>(QStringList{QString(), QString(), body.mid(first)}, &taken));
        parted.resize(900, 1300);
        parted.show();
        parted.RenderInSteps();
        EXPECT_EQ(taken, 1);
        EXPECT_FALSE(parted.isBodyWhole());
        ASSERT_EQ(parted.currentPage(), 1);
        EXPECT_EQ(parted.pagesMade(), 0);
        // The rows there, where the whole body's page 1 has them; the header.
        const QStringList early = pageItems(parted, 1, true);
        EXPECT_EQ(early.isEmpty(), first == 0);
        EXPECT_EQ(lines(early), lines(pageItems(whole, 1, true).mid(0, early.size())));
        EXPECT_EQ(pageItems(parted, 1).size() - early.size(), pageItems(whole, 1).size() - pageItems(whole, 1, true).size());
        const QImage shownEarly = parted.viewport()->grab().toImage();
        // Asked for again, the page shown stays and nothing is fetched for it.
        parted.SetPage(1);
        EXPECT_EQ(taken, 1);
        EXPECT_EQ(parted.currentPage(), 1);

        ASSERT_TRUE(laidOutInSteps(parted));
        EXPECT_EQ(parted.body(), whole.body());
        ASSERT_EQ(parted.pageCount(), pages);
        for (int n = 1; n <= pages; ++n)
            ASSERT_EQ(lines(pageItems(parted, n)), lines(pageItems(whole, n))) << "page " << n;
        // The screen's page 1 is the whole body's, not the one drawn early.
        parted.SetPage(1);
        QApplication::processEvents();
        const QImage shown = parted.viewport()->grab().toImage();
        EXPECT_NE(shown, shownEarly);
        EXPECT_EQ(shown, whole.viewport()->grab().toImage());
    }
}
