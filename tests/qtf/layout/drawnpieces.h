#pragma once

// The pieces of text a markup's layout hands to be drawn, for the tests of
// how words are set.

#include "qtf/layout/qtflayout.h"
#include "qtf/qtf.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <vector>

// A piece of text as the layout hands it to be drawn.
struct Piece {
    QString text;
    qreal x = 0, baseline = 0, width = 0;
    int pixelSize = 0;
    QFont font;
};

// The pieces markup draws laid out at width, in the order drawn.
inline std::vector<Piece> drawnPieces(const QString &markup, int width)
{
    const qtf::Document doc = qtf::parse(markup);
    qtf::Layout layout(doc);
    QImage image(width / 4 + 1, 2000, QImage::Format_Grayscale8);
    QPainter painter(&image);
    std::vector<Piece> pieces;
    layout.paint(painter, 0, 0, width,
                 [&pieces](QPainter &, const QPointF &at, QStringView text, const QFont &font, const QColor &) {
                     pieces.push_back(Piece{text.toString(), at.x(), at.y(),
                                            QFontMetricsF(font).horizontalAdvance(text.toString()), font.pixelSize(), font});
                     return true;
                 });
    return pieces;
}

// Page n of a layout on a page of `size` dots (A4 unless told), painted small.
inline QImage pageImage(qtf::Layout &layout, int page, QSize size = QSize(4960, 7015))
{
    QImage img(size.width() / 8, size.height() / 8, QImage::Format_Grayscale8);
    img.fill(Qt::white);
    QPainter p(&img);
    p.scale(1.0 / 8, 1.0 / 8);
    layout.paintPage(p, page);
    return img;
}
