#include "forms/docforms.h"
#include "forms/listforms.h"
#include "forms/reportforms.h"
#include "ui/panel.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPalette>
#include <QRadioButton>
#include <gtest/gtest.h>

// Representative forms rendered offscreen: the pictures are saved next to
// the test program (forms_list.png, forms_doc.png, forms_tbalance.png) for a look by eye, and
// checked for controls drawn where their forms place them.

namespace {

// Some pixel of r differs from the background.
bool hasInk(const QImage &img, const QRect &r, QRgb background)
{
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (img.pixel(x, y) != background)
                return true;
    return false;
}

QImage render(QWidget &w, const char *file)
{
    w.show();
    QApplication::processEvents();
    const QImage img = w.grab().toImage().convertToFormat(QImage::Format_RGB32);
    img.save(QDir::current().filePath(QString::fromLatin1(file)));
    return img;
}

// Rendered at the zoom measured from the standard font, as the program runs.
class FormsScreenshot : public ::testing::Test {
protected:
    static int zx(int v) { return AnchorLayout::zoomX(v); }
    static int zy(int v) { return AnchorLayout::zoomY(v); }
};

} // namespace

TEST_F(FormsScreenshot, ListPanelWithItsButtonRowAndGrid)
{
    WithListLayout<xParentCtrl> list;
    list.gridCtrl.AddColumn(QStringLiteral("ACCOUNT"), QStringLiteral("Konto"), 60);
    list.gridCtrl.AddColumn(QStringLiteral("NAME"), QStringLiteral("Nimetus"), 200);
    for (int i = 0; i < 5; ++i)
        list.gridCtrl.Add({QString::number(1000 + i * 10), QStringLiteral("Konto %1").arg(i)});
    // Wider and taller than designed: the close button and the grid follow.
    const QSize size = list.minimumSize() + QSize(100, 20);
    list.resize(size);
    const QImage img = render(list, "forms_list.png");
    ASSERT_EQ(img.size(), size);
    const int W = size.width(), H = size.height();
    const QRgb bg = img.pixel(2, 2);

    for (QWidget *b : {static_cast<QWidget *>(&list.addBtn), static_cast<QWidget *>(&list.helpBtn),
                       static_cast<QWidget *>(&list.closeBtn), static_cast<QWidget *>(&list.gridCtrl)})
        EXPECT_TRUE(hasInk(img, b->geometry(), bg)) << b->objectName().toStdString();
    EXPECT_EQ(list.closeBtn.geometry(), QRect(W - zx(4) - zx(64), zy(4), zx(64), zy(20)));
    EXPECT_EQ(list.gridCtrl.geometry(), QRect(zx(4), zy(28), W - 2 * zx(4), H - zy(28) - zy(4)));
    // Nothing between the help button and the close button, nor in the
    // margin between the button row and the grid.
    const int helpEnd = list.helpBtn.geometry().right() + 1;
    EXPECT_FALSE(hasInk(img, QRect(helpEnd, zy(4), list.closeBtn.x() - helpEnd - 1, zy(20)), bg));
    EXPECT_FALSE(hasInk(img, QRect(zx(4), zy(24) + 1, W - 2 * zx(4), zy(28) - zy(24) - 2), bg));
}

TEST_F(FormsScreenshot, DocumentEditorWithHeaderRowsGridsAndSums)
{
    WithDocLayout<xParentCtrl> doc;
    doc.rowGrid.AddColumn(QStringLiteral("ITEMID"), QStringLiteral("Artikkel"), 80);
    doc.rowGrid.AddColumn(QStringLiteral("AMOUNT"), QStringLiteral("Kogus"), 60);
    doc.rowGrid.Add({QStringLiteral("KAUP"), 2});
    doc.sumGrid.AddColumn(QStringLiteral("TAXID"), QStringLiteral("Maks"), 80);
    doc.docNoEdit.setText(QStringLiteral("A-17"));
    doc.totalSumEdit.setText(QStringLiteral("120,00"));
    const QImage img = render(doc, "forms_doc.png");
    const int W = doc.width(), H = doc.height();
    ASSERT_EQ(QSize(W, H), AnchorLayout::zoom({600, 400}));
    const QRgb bg = img.pixel(2, 2);

    const QWidget *placed[] = {&doc.addBtn,  &doc.rejectBtn, &doc.dv___7,  &doc.entryNoEdit,  &doc.clientEdit, &doc.infoEdit,
                               &doc.rowGrid, &doc.sumGrid,   &doc.dv___31, &doc.totalSumEdit, &doc.paySumLbl};
    for (const QWidget *w : placed)
        EXPECT_TRUE(hasInk(img, w->geometry(), bg)) << w->objectName().toStdString();
    // The sums at the bottom left, the tax grid at the bottom right.
    EXPECT_EQ(doc.sumGrid.geometry(), QRect(W - zx(4) - zx(372), H - zy(4) - zy(96), zx(372), zy(96)));
    EXPECT_EQ(doc.totalSumEdit.geometry(), QRect(zx(60), H - zy(72) - zy(28), zx(160), zy(28)));
    EXPECT_TRUE(doc.dv___31.font().bold());
    // Empty space left of the tax grid, below the sums.
    EXPECT_FALSE(hasInk(img, QRect(zx(4), H - zy(20), zx(150), zy(16)), bg));
}

TEST_F(FormsScreenshot, TrialBalancePanelStacksTheSwitchCases)
{
    WithTBalanceReportLayout<xParentCtrl> tb;
    tb.specifySwitch.SetData(0);
    const QImage img = render(tb, "forms_tbalance.png");
    const QRgb bg = img.pixel(1, 1);
    EXPECT_TRUE(hasInk(img, tb.specifySwitch.geometry(), bg));
    // Six lines, one under the other, inside the switch.
    for (int i = 0; i < 6; ++i) {
        const QRect r = tb.specifySwitch.Case(i)->geometry();
        EXPECT_EQ(r.x(), 0);
        EXPECT_LE(r.bottom(), tb.specifySwitch.height());
        if (i > 0) {
            EXPECT_GE(r.top(), tb.specifySwitch.Case(i - 1)->geometry().bottom());
        }
    }
}
