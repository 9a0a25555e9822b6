#pragma once

// One input of the QTF fuzzer, shared by the fuzz target and the test that
// replays its corpus: the bytes parsed as QTF, laid out and painted on A4
// pages, then measured with the last page painted alone. Parsing and layout
// may not crash, hang or read out of bounds (the sanitizers watch that); the
// check gives a broken promise of the result as text (empty when all held).

#include "qtf/qtf.h"
#include "qtf/layout/qtflayout.h"

#include <QByteArrayView>
#include <QPainter>
#include <QPicture>
#include <QString>
#include <vector>

namespace fuzzinput {

inline QString qtfFaults(QByteArrayView bytes)
{
    const qtf::Document doc = qtf::parse(QString::fromUtf8(bytes));
    (void)qtf::plainText(doc);
    qtf::Layout layout(doc);
    const int height = layout.height(4560);
    std::vector<QPicture> pages;
    QPainter painter;
    const int made = layout.paginate(QRect(200, 400, 4560, 6415), [&](int page) {
        if (painter.isActive())
            painter.end();
        pages.resize(size_t(page));
        painter.begin(&pages.back());
        return &painter;
    });
    if (painter.isActive())
        painter.end();
    if (height < 0)
        return QStringLiteral("height %1").arg(height);
    if (made != int(pages.size()))
        return QStringLiteral("%1 pages counted, %2 painted").arg(made).arg(pages.size());
    // The measured flow finds the same pages, and its last page paints alone.
    qtf::Layout measured(doc);
    const int counted = measured.measure(QRect(200, 400, 4560, 6415));
    if (counted != made)
        return QStringLiteral("%1 pages measured, %2 painted").arg(counted).arg(made);
    if (counted > 0) {
        QPicture last;
        QPainter lastPainter(&last);
        measured.paintPage(lastPainter, counted);
    }
    return {};
}

} // namespace fuzzinput
