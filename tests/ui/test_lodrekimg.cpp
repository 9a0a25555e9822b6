/*
 * Checks the LodrekImg picture list and the application look that draws from it. A table of
 * expected ids, indexes and sizes drives the lookup test, and the other list tests cover unknown
 * keys, stretch data and replacement. The look tests render real widgets or take icons from the
 * style, then compare pixels with LodrekImg::image, so the pictures themselves are the reference.
 * Two kinds of state outlive a test: a picture replaced through set, which its test puts back, and
 * the application-wide look, which stays applied.
 */
#include "ui/lodrekimg.h"
#include "ui/look.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

// One expected entry: the id must give the index, the index must give the id, and the picture
// there must measure width by height. For {12, "Import", 12, 16}, find gives 12 and the image is
// 12 pixels wide.
struct ImageCase {
    int index;
    const char *id;
    int width;
    int height;
};

// Every id of the list with its index and size, in list order.
const ImageCase kImages[] = {
    {0, "Actions", 16, 16},     {1, "OrgSelect", 16, 16},   {2, "Copy", 16, 16},           {3, "Clear", 16, 16},
    {4, "CashReceipt", 16, 16}, {5, "CashPayment", 16, 16}, {6, "BankReceipt", 16, 16},    {7, "BankPayment", 16, 16},
    {8, "Outgoing", 16, 16},    {9, "Incoming", 16, 16},    {10, "InvPayable", 16, 16},    {11, "InvReceivable", 16, 16},
    {12, "Import", 12, 16},     {13, "Calc", 12, 16},       {14, "Doc", 12, 16},           {15, "MainDocs", 16, 16},
    {16, "Cancel", 12, 16},     {17, "Retry", 12, 16},      {18, "Exits", 12, 16},         {19, "Close", 12, 16},
    {20, "Exit", 16, 16},       {21, "MainLists", 16, 16},  {22, "Add", 16, 16},           {23, "Delete", 12, 16},
    {24, "Accept", 12, 16},     {25, "Reject", 12, 16},     {26, "Find", 16, 16},          {27, "Report", 16, 16},
    {28, "Help", 16, 16},       {29, "FirstPage", 16, 16},  {30, "PrevPage", 16, 16},      {31, "NextPage", 16, 16},
    {32, "LastPage", 16, 16},   {33, "ZoomIn", 16, 16},     {34, "ZoomOff", 16, 16},       {35, "ZoomOut", 16, 16},
    {36, "Pdf", 16, 16},        {37, "Print", 16, 16},      {38, "OptionChecked", 13, 13}, {39, "OptionUnChecked", 13, 13},
    {40, "Edit", 16, 16},       {41, "Entry", 16, 16},      {42, "FilterOn", 16, 16},      {43, "Filter", 16, 16},
    {44, "Lodrek48", 48, 48},   {45, "Lodrek16", 16, 16},   {46, "Butt0", 16, 16},         {47, "btn1", 16, 16},
    {48, "btn", 16, 16},        {49, "Butt", 16, 16},       {50, "Butt1", 16, 16},         {51, "bckgrnd", 1600, 1200},
};

// Stops at the first pixel whose alpha is above 0. A fully transparent image gives false, and so
// does an empty one, because the loops then have nothing to visit.
bool hasVisiblePixel(const QImage &img)
{
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qAlpha(img.pixel(x, y)) > 0)
                return true;
    return false;
}

TEST(LodrekImg, EveryImageLoadsWithItsIdAndSize)
{
    // Without this count a picture added to the list but not to the table would go untested.
    ASSERT_EQ(std::size(kImages), size_t(LodrekImg::Count));
    for (const ImageCase &c : kImages) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(LodrekImg::find(QString::fromLatin1(c.id)), c.index);
        EXPECT_EQ(LodrekImg::id(c.index), QString::fromLatin1(c.id));
        EXPECT_TRUE(LodrekImg::contains(QString::fromLatin1(c.id)));
        const QImage img = LodrekImg::image(c.index);
        // Ends the whole test, not just this row, because the size and pixel checks below mean
        // nothing on a null image.
        ASSERT_FALSE(img.isNull());
        EXPECT_EQ(img.size(), QSize(c.width, c.height));
        EXPECT_TRUE(img.hasAlphaChannel());
        // Size and alpha channel can be right on a blank canvas, so at least one pixel has to
        // show.
        EXPECT_TRUE(hasVisiblePixel(img)) << "the picture did not draw";
        const QPixmap byId = LodrekImg::get(QString::fromLatin1(c.id));
        EXPECT_EQ(byId.size(), QSize(c.width, c.height));
    }
}

TEST(LodrekImg, UnknownIdsAndIndexesGiveNothing)
{
    EXPECT_EQ(LodrekImg::find(u"NoSuchImage"), -1);
    EXPECT_EQ(LodrekImg::find(u"accept"), -1) << "ids are case-sensitive";
    EXPECT_FALSE(LodrekImg::contains(u""));
    EXPECT_TRUE(LodrekImg::get(u"NoSuchImage").isNull());
    // -1 is what find returns for an unknown id, so passing its result straight to get yields a
    // null pixmap. Count is the first index past the end and must behave the same way.
    EXPECT_TRUE(LodrekImg::get(-1).isNull());
    EXPECT_TRUE(LodrekImg::get(LodrekImg::Count).isNull());
    EXPECT_TRUE(LodrekImg::id(LodrekImg::Count).isEmpty());
    EXPECT_TRUE(LodrekImg::icon(u"NoSuchImage").isNull());
}

TEST(LodrekImg, ButtonFacesCarryTheirHotSpots)
{
    for (const char *id : {"Butt0", "btn1", "btn", "Butt", "Butt1"}) {
        SCOPED_TRACE(id);
        const int i = LodrekImg::find(QString::fromLatin1(id));
        // The three values agree for a 16 by 16 face: pixels 2 to 13 stretch, which leaves 2
        // before them and 15 - 13 = 2 after them on each axis.
        EXPECT_EQ(LodrekImg::hotSpot(i), QPoint(2, 2));
        EXPECT_EQ(LodrekImg::hotSpot2(i), QPoint(13, 13));
        EXPECT_EQ(LodrekImg::stretchMargins(i), QMargins(2, 2, 2, 2));
    }
    // Pictures without hot spots must report zero margins. The arithmetic used for the faces would
    // give 15 - 0 = 15 on the right of a 16 pixel picture, so this case has to be told apart.
    for (int i : {int(LodrekImg::Accept), int(LodrekImg::Lodrek48), int(LodrekImg::bckgrnd)}) {
        EXPECT_EQ(LodrekImg::hotSpot(i), QPoint(0, 0));
        EXPECT_EQ(LodrekImg::hotSpot2(i), QPoint(0, 0));
        EXPECT_EQ(LodrekImg::stretchMargins(i), QMargins());
    }
}

TEST(LodrekImg, SetReplacesAPictureForTheRestOfTheRun)
{
    // Kept so that it can be put back at the end; otherwise tests that run later in the same
    // process would get the red square for Butt1.
    const QImage before = LodrekImg::image(LodrekImg::Butt1);
    QImage red(16, 16, QImage::Format_ARGB32);
    red.fill(Qt::red);
    LodrekImg::set(u"Butt1", red);
    EXPECT_EQ(LodrekImg::get(LodrekImg::Butt1).toImage().pixel(5, 5), QColor(Qt::red).rgba());
    LodrekImg::set(u"NoSuchImage", red); // ignored
    LodrekImg::set(LodrekImg::Butt1, before);
    // QImage equality compares format as well as pixels, so the trip through set has to preserve
    // both.
    EXPECT_EQ(LodrekImg::image(LodrekImg::Butt1), before);
}

// A push button drawn with the look shows the state face: compare a pixel in
// the stretched middle of a large button with the middle of the face.
QRgb middleOf(int faceIndex) { return LodrekImg::image(faceIndex).pixel(8, 8); }

// The stretched middle is interpolated, so allow a small difference.
::testing::AssertionResult sameColour(QRgb got, QRgb want)
{
    // The largest difference of the three channels decides, and alpha is ignored. Colours (200,
    // 220, 240) and (203, 218, 240) differ by 3, 2 and 0, so d is 3 and they count as the same.
    const int d =
        std::max({std::abs(qRed(got) - qRed(want)), std::abs(qGreen(got) - qGreen(want)), std::abs(qBlue(got) - qBlue(want))});
    if (d <= 4)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << QColor(got).name().toStdString() << " is not " << QColor(want).name().toStdString();
}

QImage grabButton(QPushButton &b)
{
    // The sampled coordinates depend on this size. With margins of 2 the stretched middle covers x
    // 2 to 117 and y 2 to 37, and rows 38 and 39 belong to the bottom frame.
    b.resize(120, 40);
    return b.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

TEST(LodrekLook, PushButtonsAreDrawnFromTheFaces)
{
    // setStyle does not take ownership. Declared before the buttons, the style is destroyed after
    // them, so no button is left with a dangling style.
    std::unique_ptr<QStyle> style(createLodrekStyle());
    QPushButton normal(QStringLiteral("Nupp"));
    normal.setStyle(style.get());
    const QImage n = grabButton(normal);
    // Row 38 is 2 up from the bottom of the 40 pixel button, as row 14 is in the 16 pixel face, so
    // this pixel is compared exactly.
    EXPECT_EQ(n.pixel(60, 38), LodrekImg::image(LodrekImg::btn).pixel(8, 14)) << "bottom frame keeps its pixels";
    // x = 4 is just inside the stretched area and well left of the centred caption, so no text
    // covers the sample.
    EXPECT_TRUE(sameColour(n.pixel(4, 20), middleOf(LodrekImg::btn))) << "middle is stretched";

    QPushButton disabled(QStringLiteral("Nupp"));
    disabled.setStyle(style.get());
    disabled.setEnabled(false);
    EXPECT_TRUE(sameColour(grabButton(disabled).pixel(4, 20), middleOf(LodrekImg::Butt0)));

    QPushButton pressed(QStringLiteral("Nupp"));
    pressed.setStyle(style.get());
    pressed.setDown(true);
    EXPECT_TRUE(sameColour(grabButton(pressed).pixel(4, 20), middleOf(LodrekImg::Butt)));

    QPushButton def(QStringLiteral("Nupp"));
    def.setStyle(style.get());
    def.setDefault(true);
    EXPECT_TRUE(sameColour(grabButton(def).pixel(4, 20), middleOf(LodrekImg::btn))) << "default buttons look the same";
}

TEST(LodrekLook, DialogButtonsShowTheProgramsPictures)
{
    std::unique_ptr<QStyle> style(createLodrekStyle());
    const QImage accept = LodrekImg::image(LodrekImg::Accept);
    const QImage reject = LodrekImg::image(LodrekImg::Reject);
    // The native size of the pictures compared here, so the icons come out unscaled and can be
    // matched pixel for pixel. The conversion to the format of accept is needed because image
    // equality includes the format.
    const QSize iconSize(12, 16);
    auto iconOf = [&](QStyle::StandardPixmap sp) {
        return style->standardIcon(sp).pixmap(iconSize).toImage().convertToFormat(accept.format());
    };
    EXPECT_EQ(iconOf(QStyle::SP_DialogYesButton), accept);
    EXPECT_EQ(iconOf(QStyle::SP_DialogOkButton), accept);
    EXPECT_EQ(iconOf(QStyle::SP_DialogNoButton), reject);
    EXPECT_EQ(iconOf(QStyle::SP_DialogAbortButton), LodrekImg::image(LodrekImg::Cancel));
    EXPECT_EQ(iconOf(QStyle::SP_DialogCancelButton), LodrekImg::image(LodrekImg::Cancel));
    EXPECT_EQ(iconOf(QStyle::SP_DialogRetryButton), LodrekImg::image(LodrekImg::Retry));
    EXPECT_EQ(iconOf(QStyle::SP_DialogCloseButton), LodrekImg::image(LodrekImg::Exits));
}

TEST(LodrekLook, ApplyingTheLookSetsFaceColourIconsAndButtons)
{
    // Guards the static_cast below, which would be invalid if only a QCoreApplication were
    // running.
    ASSERT_NE(qobject_cast<QApplication *>(QCoreApplication::instance()), nullptr);
    auto *app = static_cast<QApplication *>(QCoreApplication::instance());
    applyLodrekLook(*app);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor(195, 227, 255));
    EXPECT_EQ(QApplication::palette().color(QPalette::Button), QColor(195, 227, 255));
    const auto sizes = QApplication::windowIcon().availableSizes();
    EXPECT_TRUE(sizes.contains(QSize(16, 16)));
    EXPECT_TRUE(sizes.contains(QSize(48, 48)));

    // Built after the look is applied because the standard buttons take their icons from the style
    // when they are created. The box does not have to be shown for that.
    QMessageBox box(QMessageBox::Question, QStringLiteral("Küsimus"), QStringLiteral("Kas kustutada rida?"),
                    QMessageBox::Yes | QMessageBox::No);
    const QSize iconSize(12, 16);
    auto iconImage = [&](QAbstractButton *b) {
        return b->icon().pixmap(iconSize).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    };
    ASSERT_NE(box.button(QMessageBox::Yes), nullptr);
    EXPECT_EQ(iconImage(box.button(QMessageBox::Yes)), LodrekImg::image(LodrekImg::Accept));
    EXPECT_EQ(iconImage(box.button(QMessageBox::No)), LodrekImg::image(LodrekImg::Reject));
}

} // namespace
