#pragma once

// One input of the QTF fuzzer, shared by the fuzz target and the test that
// replays its corpus: the bytes parsed as QTF, laid out and painted on A4
// pages, then measured with the last page painted alone. Parsing and layout
// may not crash, hang or read out of bounds (the sanitizers watch that), nor
// make more pages than a few a byte; the check gives a broken promise of the
// result as text (empty when all held).

#include "qtf/qtf.h"
#include "qtf/layout/qtflayout.h"

#include <QByteArrayView>
#include <QPainter>
#include <QPicture>
#include <QString>
#include <algorithm>
#include <climits>
#include <memory>
#include <vector>

namespace fuzzinput {

inline QString blocksDiffer(const std::vector<qtf::Block> &a, const std::vector<qtf::Block> &b, const QString &where);

// Where two rows of cells differ, as text naming the place; empty when they
// are the same in every format, span and block.
inline QString cellsDiffer(const std::vector<qtf::Cell> &a, const std::vector<qtf::Cell> &b, const QString &where)
{
    if (a.size() != b.size())
        return where + QStringLiteral(": %1 cells and %2").arg(a.size()).arg(b.size());
    for (size_t c = 0; c < a.size(); ++c) {
        const qtf::CellFormat &ka = a[c].format, &kb = b[c].format;
        const QString cell = where + QStringLiteral(" cell %1").arg(c);
        if (!std::equal(ka.border, ka.border + 4, kb.border) || !std::equal(ka.margin, ka.margin + 4, kb.margin)
            || ka.valign != kb.valign || ka.paper != kb.paper || ka.borderColor != kb.borderColor || ka.minHeight != kb.minHeight
            || ka.keep != kb.keep || ka.round != kb.round || a[c].colSpan != b[c].colSpan || a[c].rowSpan != b[c].rowSpan
            || a[c].covered != b[c].covered)
            return cell;
        const QString inner = blocksDiffer(a[c].blocks, b[c].blocks, cell);
        if (!inner.isEmpty())
            return inner;
    }
    return {};
}

// Where two tables' formats, widths or row counts differ; empty when equal.
inline QString tableFramesDiffer(const qtf::Table &a, const qtf::Table &b, const QString &where)
{
    const qtf::TableFormat &fa = a.format, &fb = b.format;
    if (fa.frame != fb.frame || fa.grid != fb.grid || fa.frameColor != fb.frameColor || fa.gridColor != fb.gridColor
        || fa.leftIndent != fb.leftIndent || fa.rightIndent != fb.rightIndent || fa.before != fb.before || fa.after != fb.after
        || fa.headerRows != fb.headerRows || fa.keep != fb.keep || fa.pageBreak != fb.pageBreak || a.widths != b.widths
        || a.rows.size() != b.rows.size())
        return where + QStringLiteral(": table");
    return {};
}

inline QString blockDiffers(const qtf::Block &a, const qtf::Block &b, const QString &where)
{
    const auto *pa = std::get_if<qtf::Paragraph>(&a);
    const auto *pb = std::get_if<qtf::Paragraph>(&b);
    if (!pa != !pb)
        return where + QStringLiteral(": paragraph and table");
    if (pa) {
        if (!(pa->format == pb->format) || pa->markFormat != pb->markFormat || pa->runs.size() != pb->runs.size())
            return where + QStringLiteral(": paragraph");
        for (size_t r = 0; r < pa->runs.size(); ++r)
            if (pa->runs[r].text != pb->runs[r].text || pa->runs[r].format != pb->runs[r].format)
                return where + QStringLiteral(": run %1").arg(r);
        return {};
    }
    const qtf::Table &ta = *std::get<std::unique_ptr<qtf::Table>>(a);
    const qtf::Table &tb = *std::get<std::unique_ptr<qtf::Table>>(b);
    QString diff = tableFramesDiffer(ta, tb, where);
    for (size_t r = 0; diff.isEmpty() && r < ta.rows.size(); ++r)
        diff = cellsDiffer(ta.rows[r], tb.rows[r], where + QStringLiteral(" row %1").arg(r));
    return diff;
}

// Where two lists of blocks differ; empty when they are the same.
inline QString blocksDiffer(const std::vector<qtf::Block> &a, const std::vector<qtf::Block> &b, const QString &where)
{
    if (a.size() != b.size())
        return where + QStringLiteral(": %1 blocks and %2").arg(a.size()).arg(b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        const QString diff = blockDiffers(a[i], b[i], where + QStringLiteral("/%1").arg(i));
        if (!diff.isEmpty())
            return diff;
    }
    return {};
}

// Reads every paragraph and every row of a stream, the rows once forwards one
// at a time and then some groups backwards, and compares what it reads with
// the whole document; empty when they are the same.
inline QString streamReadsDiffer(qtf::Stream &stream, const qtf::Document &whole)
{
    const qtf::Document &doc = stream.document();
    if (doc.error != whole.error)
        return QStringLiteral("error \"%1\", read as a stream \"%2\"").arg(whole.error, doc.error);
    if (doc.formats != whole.formats)
        return QStringLiteral("formats");
    if (doc.blocks.size() != whole.blocks.size())
        return QStringLiteral("%1 blocks, %2 read as a stream").arg(whole.blocks.size()).arg(doc.blocks.size());
    for (size_t i = 0; i < whole.blocks.size(); ++i) {
        const int block = int(i);
        const QString where = QStringLiteral("block %1").arg(i);
        if (std::holds_alternative<qtf::Paragraph>(whole.blocks[i])) {
            stream.loadParagraph(block);
            const QString diff = blockDiffers(whole.blocks[i], doc.blocks[i], where);
            if (!diff.isEmpty())
                return diff;
            continue;
        }
        const qtf::Table &wt = *std::get<std::unique_ptr<qtf::Table>>(whole.blocks[i]);
        if (!std::holds_alternative<std::unique_ptr<qtf::Table>>(doc.blocks[i]))
            return where + QStringLiteral(": table and paragraph");
        const qtf::Table &st = *std::get<std::unique_ptr<qtf::Table>>(doc.blocks[i]);
        QString diff = tableFramesDiffer(wt, st, where);
        if (!diff.isEmpty())
            return diff;
        const int rows = int(wt.rows.size());
        // Rows [first, last] loaded and equal, the rows loaded before let go.
        int before = 0, beforeLast = -1;
        const auto check = [&](int first, int last) -> QString {
            stream.loadRows(block, first, last);
            for (int r = std::min(first, before); r <= std::max(last, beforeLast); ++r) {
                const bool loaded = r >= first && r <= last;
                if (!loaded && !st.rows[size_t(r)].empty())
                    return where + QStringLiteral(" row %1 kept with rows %2-%3").arg(r).arg(first).arg(last);
                const QString rowDiff = loaded
                    ? cellsDiffer(wt.rows[size_t(r)], st.rows[size_t(r)], where + QStringLiteral(" row %1").arg(r))
                    : QString();
                if (!rowDiff.isEmpty())
                    return rowDiff;
            }
            before = first;
            beforeLast = last;
            return {};
        };
        for (int r = 0; r < rows && diff.isEmpty(); ++r)
            diff = check(r, r);
        // Backwards, some twenty groups spread over the table.
        const int stride = std::max(3, rows / 20);
        for (int last = rows - 1; last >= 0 && diff.isEmpty(); last -= stride)
            diff = check(std::max(0, last - 4), last);
        if (!diff.isEmpty())
            return diff;
    }
    return {};
}

// The last row of the last top-level block, when it is a table with rows,
// read from the stream and compared with the whole document's row there.
inline QString lastRowDiffers(qtf::Stream &stream, const qtf::Document &whole)
{
    const qtf::Document &doc = stream.document();
    if (doc.blocks.empty() || doc.blocks.size() > whole.blocks.size())
        return doc.blocks.empty() ? QString() : QStringLiteral("more blocks than the whole");
    const size_t block = doc.blocks.size() - 1;
    const auto *t = std::get_if<std::unique_ptr<qtf::Table>>(&doc.blocks[block]);
    const auto *w = std::get_if<std::unique_ptr<qtf::Table>>(&whole.blocks[block]);
    if (!t || (*t)->rows.empty())
        return {};
    if (!w || (*w)->rows.size() < (*t)->rows.size())
        return QStringLiteral("block %1: rows the whole has not").arg(block);
    const int row = int((*t)->rows.size()) - 1;
    stream.loadRows(int(block), row, row);
    return cellsDiffer((*w)->rows[size_t(row)], (*t)->rows[size_t(row)], QStringLiteral("block %1 row %2").arg(block).arg(row));
}

// Reads text as a stream, whole and then open, in parts of a few sizes cut
// wherever they fall (inside a token too), and compares what it reads with
// the whole document; empty when they are the same. While the text comes,
// the last row so far must be the whole document's unless a later part
// reports a change.
inline QString streamDiffers(const QString &text, const qtf::Document &whole)
{
    {
        qtf::Stream stream(text);
        const QString diff = streamReadsDiffer(stream, whole);
        if (!diff.isEmpty())
            return diff;
    }
    for (const qsizetype size : {1, 5, 64, 997}) {
        if ((size == 1 && text.size() > 3000) || size >= text.size())
            continue;
        qtf::Stream stream(text.left(size), qtf::Stream::Open{});
        QString early; // the first row read early that is not the whole's, since the last change
        for (qsizetype at = size; at < text.size(); at += size) {
            if (stream.append(QStringView(text).mid(at, size)))
                early.clear();
            if (early.isEmpty())
                early = lastRowDiffers(stream, whole);
        }
        if (stream.close())
            early.clear();
        if (stream.isOpen())
            return QStringLiteral("in parts of %1: open after close").arg(size);
        if (!early.isEmpty())
            return QStringLiteral("in parts of %1, read early: ").arg(size) + early;
        const QString diff = streamReadsDiffer(stream, whole);
        if (!diff.isEmpty())
            return QStringLiteral("in parts of %1: ").arg(size) + diff;
    }
    return {};
}

inline QString qtfFaults(QByteArrayView bytes)
{
    const QString text = QString::fromUtf8(bytes);
    const qtf::Document doc = qtf::parse(text);
    const QString streamed = streamDiffers(text, doc);
    if (!streamed.isEmpty())
        return QStringLiteral("stream: ") + streamed;
    (void)qtf::plainText(doc);
    // The pages are bounded by the content, a few a byte at the most: laid
    // out first within that bound, so that a flow running away fails here
    // rather than painting its pages.
    const int pageBound = 32 * int(std::min<qsizetype>(bytes.size() + 1, 1 << 20));
    qtf::Layout bounded(doc);
    bounded.beginMeasure(QRect(200, 400, 4560, 6415));
    if (!bounded.measureMore(pageBound))
        return QStringLiteral("more than %1 pages").arg(pageBound);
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
    // Measured in parts from the stream (one page, then twice as many each
    // time: a pass is taken up at the start of a page, which may lie far back
    // in a long paragraph): the same count, and its last page paints alone
    // from the stream.
    qtf::Stream stream(text);
    qtf::Layout parts(stream);
    parts.beginMeasure(QRect(200, 400, 4560, 6415));
    int asked = 1;
    for (; !parts.measureMore(asked); asked *= 2) {
        if (parts.pageCount() != asked)
            return QStringLiteral("%1 pages asked for, %2 found").arg(asked).arg(parts.pageCount());
    }
    if (parts.pageCount() != counted)
        return QStringLiteral("%1 pages measured from the stream, %2 at once").arg(parts.pageCount()).arg(counted);
    if (counted > 0) {
        QPicture last;
        QPainter lastPainter(&last);
        parts.paintPage(lastPainter, counted);
    }
    // Laid out as far as the text has come, part after part (a layout begun
    // anew when a part changes what came before): the same count in the end.
    constexpr qsizetype kPart = 64;
    qtf::Stream open(text.left(kPart), qtf::Stream::Open{});
    auto growing = std::make_unique<qtf::Layout>(open);
    growing->beginMeasure(QRect(200, 400, 4560, 6415));
    const auto anew = [&] {
        growing = std::make_unique<qtf::Layout>(open);
        growing->beginMeasure(QRect(200, 400, 4560, 6415));
    };
    for (qsizetype at = kPart; at < text.size(); at += kPart) {
        if (growing->measureMore(INT_MAX) && open.isOpen()) // byte 0 ends the text
            return QStringLiteral("measured to the end of an open text");
        if (open.append(QStringView(text).mid(at, kPart)))
            anew();
    }
    if (open.close())
        anew();
    if (!growing->measureMore(INT_MAX) || growing->pageCount() != counted)
        return QStringLiteral("%1 pages laid out as the text came, %2 at once").arg(growing->pageCount()).arg(counted);
    if (counted > 0) {
        QPicture last;
        QPainter lastPainter(&last);
        growing->paintPage(lastPainter, counted);
    }
    return {};
}

} // namespace fuzzinput
