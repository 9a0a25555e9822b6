#pragma once

// The PDF writer of the report pages, on Qt Gui alone: a paint device whose
// engine writes PDF (pdf/reportpdf.cpp), its fonts cut down by the subsetter
// (pdf/fontsubset.h).

#include <QPaintDevice>
#include <QPointF>
#include <QSize>
#include <QStringView>
#include <memory>

class QColor;
class QFont;
class QIODevice;
class QPainter;

// The PDF writer of the report pages: a paint device of pages in dots (600
// per inch) that writes each page to the output as soon as the next begins,
// its text as text in the fonts the page used, embedded (only the glyphs
// used) so that any reader shows and finds it as drawn. Made for what the
// report pages draw: text, filled rectangles and lines, rectangular clips
// and translations; a text whose characters the font lacks is drawn as
// outlines. Much faster than QPdfWriter on long reports, which writes every
// glyph with a placement of its own.
//
//   ReportPdfWriter pdf(&file, QSize(4960, 7015));
//   QPainter painter(&pdf);
//   ... page 1 ...; pdf.newPage(); ... page 2 ...
//   painter.end();
//   ok = pdf.finish();
class ReportPdfWriter : public QPaintDevice {
public:
    ReportPdfWriter(QIODevice *out, const QSize &pageDots);
    ~ReportPdfWriter() override;
    ReportPdfWriter(const ReportPdfWriter &) = delete;
    ReportPdfWriter &operator=(const ReportPdfWriter &) = delete;

    // Ends the page drawn so far and starts the next; false after a write error.
    bool newPage();
    // Draws text with its baseline starting at baseline, in painter's
    // coordinates (painter paints on this writer), without shaping it: a
    // glyph for each character, placed by the font's advances, as the report
    // layout measures text. False, drawing nothing, when the font lacks a
    // character or decorates its text: QPainter::drawText then draws it.
    bool drawText(QPainter &painter, const QPointF &baseline, QStringView text, const QFont &font, const QColor &ink);
    // Writes the last page, the fonts and the document's index; false when
    // anything could not be written. Call after the painter has ended.
    bool finish();

    QPaintEngine *paintEngine() const override;
    // What a page of pageDots dots (600 per inch) measures as a paint device.
    static int pageMetric(PaintDeviceMetric metric, const QSize &pageDots);

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    class Engine;
    std::unique_ptr<Engine> m_engine;
    QSize m_pageDots;
};
