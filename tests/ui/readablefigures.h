#pragma once

#include "ui/reporttesthelpers.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Expects each of figures on page 1 of the report, `count` of them, set no
// smaller than four fifths of the size of the text own on its line, on the
// screen and in the PDF (a hundredth less there, for the rounding of the
// sizes' steps).
inline void expectReadableFigures(Report &report, const QStringList &figures, const QString &own, int count)
{
    QTemporaryDir dir;
    const FigureSizes sizes = smallestFigureSizes(report, figures, own, dir.filePath(QStringLiteral("report.pdf")));
    EXPECT_EQ(sizes.screenFigures, count);
    EXPECT_EQ(sizes.pdfFigures, count);
    EXPECT_GE(sizes.screen, 0.8) << "on the screen";
    EXPECT_GE(sizes.pdf, 0.79) << "in the PDF";
}
