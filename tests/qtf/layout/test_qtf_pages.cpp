#include "qtf/qtf.h"
#include "qtf/layout/qtflayout.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>
#include <memory>

using namespace qtf;

namespace {

const QRect kBody(200, 400, 4560, 6415);
// Far more pages than any case below needs: a flow that runs away stops
// here, and the test fails at once rather than laying out a million pages.
constexpr int kCap = 2000;

QImage blankPage()
{
    QImage img(4960 / 4, 7015 / 4, QImage::Format_Grayscale8);
    img.fill(Qt::white);
    return img;
}

QImage paintedPage(Layout &layout, int page)
{
    QImage img = blankPage();
    QPainter p(&img);
    p.scale(0.25, 0.25);
    layout.paintPage(p, page);
    return img;
}

// Lays text out at once and in steps of one page, each within kCap pages;
// the same pages either way, painted alike, and alike painted in one pass.
// Returns the page count (-1 when a layout did not end within the cap).
int pagesBothWays(const QString &text)
{
    const Document doc = parse(text);
    Layout whole(doc);
    whole.beginMeasure(kBody);
    if (!whole.measureMore(kCap)) {
        ADD_FAILURE() << "no end within " << kCap << " pages laid out at once";
        return -1;
    }
    const int pages = whole.pageCount();

    Stream stream(text);
    Layout steps(stream);
    steps.beginMeasure(kBody);
    for (int asked = 1; !steps.measureMore(asked) && asked < kCap; ++asked)
        EXPECT_EQ(steps.pageCount(), asked);
    if (!steps.measured()) {
        ADD_FAILURE() << "no end within " << kCap << " pages laid out in steps";
        return -1;
    }
    EXPECT_EQ(steps.pageCount(), pages);

    // One pass painting every page; each page is compared as the next begins.
    QImage painting;
    std::unique_ptr<QPainter> painter;
    int page = 0;
    const auto compare = [&] {
        painter.reset();
        EXPECT_TRUE(painting == paintedPage(steps, page)) << "page " << page << " in steps";
        EXPECT_TRUE(painting == paintedPage(whole, page)) << "page " << page << " at once";
    };
    const int painted = Layout(doc).paginate(kBody, [&](int n) {
        if (painter)
            compare();
        page = n;
        painting = blankPage();
        painter = std::make_unique<QPainter>(&painting);
        painter->scale(0.25, 0.25);
        return painter.get();
    });
    if (painter)
        compare();
    EXPECT_EQ(painted, pages);
    return pages;
}

} // namespace

// A table whose frame, grid, borders or margins are thicker than the page
// still moves on by a good part of a page with every page, and a stretch of
// a row with no text in it takes no pages of its own: a few pages, the same
// laid out at once, in steps and painted in one pass.
TEST(QtfPages, ThickFramesBordersAndMarginsTakeFewPages)
{
    const QString cases[] = {
        QStringLiteral("{{1:1f100000 a:: b}}"),
        QStringLiteral("{{1f30000 a}}"),
        QStringLiteral("{{1:1f100000g100000 ::a100000/100000 a:: b}}"),
        QStringLiteral("{{1f3000 ::H100000 x:: [+20000 y]:: z}}"),
        QStringLiteral("Enne&{{1:1 ::t/100000 [+20000 a b c d e f]:: [= g&h]}}&pärast"),
    };
    for (const QString &text : cases) {
        SCOPED_TRACE(text.toStdString());
        const int pages = pagesBothWays(text);
        EXPECT_GE(pages, 1);
        EXPECT_LT(pages, 100);
    }
}

// The pages of a row taller than a page are as many as its text needs: the
// same text over a row of blank margins of any height takes the same pages.
TEST(QtfPages, BlankOfARowTallerThanAPageTakesNoPagesOfItsOwn)
{
    const int near = pagesBothWays(QStringLiteral("{{1 ::a0/8000 x&y}}"));
    for (const char *far : {"{{1 ::a0/30000 x&y}}", "{{1 ::a0/100000 x&y}}"})
        EXPECT_EQ(pagesBothWays(QString::fromLatin1(far)), near) << far;
}

// A row of text taller than a page in an ordinary table is cut between its
// lines, a page's room of it a page, as it always was.
TEST(QtfPages, TallRowsOfTextSliceAsBefore)
{
    struct Case {
        QString text;
        int pages;
    };
    const QString line = QStringLiteral("Rida rea järel kasvav lahter, mis ei mahu ühele lehele.&");
    const Case cases[] = {
        {QStringLiteral("{{1:3 x:: ") + line.repeated(300) + QStringLiteral("}}"), 6},
        {QStringLiteral("{{1:3f200 x:: [+150 ") + line.repeated(200) + QStringLiteral("]}}"), 12},
        {QStringLiteral("Enne&{{1:1~ [4 ") + line.repeated(150) + QStringLiteral("]:: [2 ") + line.repeated(400)
             + QStringLiteral("]}}&pärast"),
         11},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.left(40).toStdString());
        EXPECT_EQ(pagesBothWays(c.text), c.pages);
    }
}
