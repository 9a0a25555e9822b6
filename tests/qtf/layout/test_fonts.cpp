#include "qtf/qtf.h"
#include "qtf/layout/qtflayout.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <gtest/gtest.h>

// The printouts' column widths were set for Arial and its companions; the
// engine draws their metric twins, so a date or an amount keeps to its cell.

TEST(QtfFonts, FacesAreTheMetricTwinsOfTheFacesThePrintoutsName)
{
    const struct {
        qtf::Face face;
        const char *family;
    } cases[] = {
        {qtf::Face::Sans, "Liberation Sans"},
        {qtf::Face::Serif, "Liberation Serif"},
        {qtf::Face::Mono, "Liberation Mono"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(qtf::Layout::family(c.face), QString::fromLatin1(c.family));
        qtf::CharFormat f;
        f.face = c.face;
        for (bool bold : {false, true}) {
            f.bold = bold;
            EXPECT_EQ(QFontInfo(qtf::Layout::font(f)).family(), QString::fromLatin1(c.family)) << c.family << bold;
        }
    }
    // Arial's advance widths: a digit 0.556 em, a point 0.278 em.
    qtf::CharFormat f;
    f.height = 1000;
    const QFontMetricsF m(qtf::Layout::font(f));
    EXPECT_NEAR(m.horizontalAdvance(QStringLiteral("0")), 556, 2);
    EXPECT_NEAR(m.horizontalAdvance(QStringLiteral(".")), 278, 2);
}

TEST(QtfFonts, LedgerDateStaysOnOneLineInItsColumn)
{
    // A portrait page's body (4960 dots less two 200-dot margins) holding the
    // general ledger's columns; the date in a column of 2 of 22, size 1.
    const int width = 4960 - 2 * 200;
    const auto table = [](const QString &date) {
        return qtf::parse(
            QStringLiteral("[1 {{2:2:2:3:2:2:3:3:3~ 1:: %1:: 5:: Kassa:: [> 12,00]:: [> ]:: Klient:: O1:: P1}}]").arg(date));
    };
    const int oneLine = qtf::Layout(table(QStringLiteral("1"))).height(width);
    EXPECT_EQ(qtf::Layout(table(QStringLiteral("31.12.2026"))).height(width), oneLine);
    EXPECT_EQ(qtf::Layout(table(QStringLiteral("28.08.2088"))).height(width), oneLine);
}
