#include "pdf/reportpdf.h"
#include "pdftestfont.h"
#include "support/pdftools.h"
#include "support/qtprinters.h"

#include <QFile>
#include <QFontDatabase>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// An A4 page in dots.
const QSize kA4(4960, 7015);

// The test font at size dots.
QFont testFont(int dots)
{
    static const QString family = [] {
        const QStringList families = QFontDatabase::applicationFontFamilies(QFontDatabase::addApplicationFont(testFontPath()));
        return families.value(0);
    }();
    QFont font(family);
    font.setPixelSize(dots);
    return font;
}

// A device that takes the first limit bytes written to it and refuses the
// rest, as a disk does that fills up.
class FillingDevice : public QIODevice {
public:
    explicit FillingDevice(qint64 limit) : m_limit(limit) { open(QIODevice::WriteOnly); }
    QByteArray taken;

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override
    {
        const qint64 room = std::min(size, m_limit - taken.size());
        if (room <= 0)
            return -1;
        taken.append(data, room);
        return room;
    }

private:
    qint64 m_limit;
};

// Two pages: text placed by the writer, plain and clipped, text the painter
// draws, a filled rectangle and a line; a text the font lacks a character
// of, which the writer leaves to the painter. The writer's results in order.
QList<bool> paintTwoPages(ReportPdfWriter &pdf)
{
    QList<bool> results;
    QPainter painter(&pdf);
    const QFont font = testFont(50);
    results << pdf.drawText(painter, QPointF(400, 600), u"Pearaamat 2024", font, Qt::black);
    painter.fillRect(QRectF(400, 700, 2000, 20), Qt::gray);
    painter.setPen(QPen(Qt::black, 3));
    painter.drawLine(QPointF(400, 800), QPointF(4500, 800));
    painter.save();
    painter.setClipRect(QRectF(300, 850, 3000, 200));
    results << pdf.drawText(painter, QPointF(400, 1000), u"Õunad ja äädikas 1 234,56", font, Qt::darkBlue);
    painter.restore();
    painter.setFont(font);
    painter.drawText(QPointF(400, 1200), QStringLiteral("Lõpp"));
    results << pdf.drawText(painter, QPointF(400, 1400), u"Kiri 中", font, Qt::black);
    results << pdf.newPage();
    painter.translate(200, 300);
    results << pdf.drawText(painter, QPointF(200, 300), u"Leht 2/2", font, Qt::black);
    results << painter.end();
    results << pdf.finish();
    return results;
}

} // namespace

// A document painted on the writer is a PDF qpdf finds sound, and pdftotext
// gives its text back page by page: what the writer placed, clipped or not,
// and what the painter drew, Estonian letters and all.
TEST(ReportPdfWriter, APaintedDocumentIsSoundAndGivesItsTextBack)
{
    if (!haveTestFont())
        GTEST_SKIP() << "fonts-dejavu-core is missing (scripts/install-deps.sh installs it)";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("r.pdf"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    QList<bool> results;
    {
        ReportPdfWriter pdf(&file, kA4);
        results = paintTwoPages(pdf);
    }
    file.close();
    // The text with a character the font lacks is the painter's to draw.
    EXPECT_EQ(results, (QList<bool>{true, true, false, true, true, true, true}));
    EXPECT_EQ(qpdfCheck(path), QString());
    EXPECT_EQ(pdfPageSize(path), QStringLiteral("595 x 842 pts"));
    const QStringList pages = pdfText(path, false).split(u'\f', Qt::SkipEmptyParts);
    ASSERT_EQ(pages.size(), 2);
    for (const char *text : {"Pearaamat 2024", "Õunad ja äädikas 1 234,56", "Lõpp"})
        EXPECT_TRUE(pages[0].contains(QString::fromUtf8(text))) << text << " in " << pages[0].toStdString();
    EXPECT_TRUE(pages[1].contains(QStringLiteral("Leht 2/2"))) << pages[1].toStdString();
}

// A write the device refuses, at the document's start, in its middle or at
// its last byte, makes the document fail; with room for every byte it is the
// very document written to a file.
TEST(ReportPdfWriter, ARefusedWriteFailsTheDocument)
{
    if (!haveTestFont())
        GTEST_SKIP() << "fonts-dejavu-core is missing (scripts/install-deps.sh installs it)";
    FillingDevice roomy(1 << 30);
    {
        ReportPdfWriter pdf(&roomy, kA4);
        ASSERT_TRUE(paintTwoPages(pdf).back());
    }
    const qint64 size = roomy.taken.size();
    ASSERT_GT(size, 1000);
    for (const qint64 limit : {qint64(0), size / 2, size - 1, size}) {
        SCOPED_TRACE(limit);
        FillingDevice device(limit);
        bool finished = false;
        {
            ReportPdfWriter pdf(&device, kA4);
            finished = paintTwoPages(pdf).back();
        }
        EXPECT_EQ(finished, limit == size);
        EXPECT_EQ(device.taken.size(), limit);
        EXPECT_TRUE(device.taken == roomy.taken.left(limit));
    }
}
