// The PDF writer's paint engine: pages of text, rectangles and lines turned
// into PDF content as they are painted, each page written as the next one
// begins, the fonts (cut down to the glyphs used) and the index at the end.
#include "pdf/reportpdf.h"

#include "pdf/fontsubset.h"

#include <QByteArray>
#include <QFont>
#include <QIODevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QTextItem>
#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <initializer_list>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace {

// One dot (600 per inch) in PDF points (72 per inch).
constexpr double kPointsPerDot = 72.0 / 600.0;

// ---- numbers and bytes ----

void appendInt(QByteArray &out, long long v)
{
    // The longest 64-bit number has 19 digits and a sign, so 24 characters suffice and to_chars
    // cannot run out of room.
    char buf[24];
    const auto end = std::to_chars(buf, buf + sizeof buf, v).ptr;
    out.append(buf, end - buf);
}

// A number with at most two decimals, the form PDF takes.
void appendNumber(QByteArray &out, double v)
{
    // Rounded to whole hundredths before the sign is looked at, so -0.004 gives 0 and not -0. 12.5
    // becomes 1250 and prints as 12.5; 12.05 becomes 1205 and keeps its inner zero.
    long long hundredths = std::llround(v * 100);
    if (hundredths < 0) {
        out += '-';
        hundredths = -hundredths;
    }
    appendInt(out, hundredths / 100);
    const int frac = int(hundredths % 100);
    if (frac != 0) {
        out += '.';
        out += char('0' + frac / 10);
        if (frac % 10 != 0)
            out += char('0' + frac % 10);
    }
}

// Numbers, each followed by a space.
void appendNumbers(QByteArray &out, std::initializer_list<double> values)
{
    for (double v : values) {
        appendNumber(out, v);
        out += ' ';
    }
}

// The operator rg sets the colour for fills and text, RG the one for lines.
void appendColor(QByteArray &out, const QColor &c, const char *op)
{
    appendNumbers(out, {c.redF(), c.greenF(), c.blueF()});
    out += op;
    out += '\n';
}

// Writes the low 16 bits as four digits, 0x41 as 0041. The fixed length matters, because glyphs
// and text units follow one another without separators.
void appendHex4(QByteArray &out, uint v)
{
    static const char digits[] = "0123456789ABCDEF";
    out += digits[(v >> 12) & 15];
    out += digits[(v >> 8) & 15];
    out += digits[(v >> 4) & 15];
    out += digits[v & 15];
}

// ---- fonts ----

// A font as the PDF embeds it: one face, every size.
struct PdfFont {
    QRawFont raw;
    QByteArray name;                 // PostScript name, without the subset tag
    int resource = 0;                // /F<n>
    int object = 0;                  // the Type0 font object
    bool serif = false;              // for the descriptor's flags
    bool outline = false;            // not TrueType: its text is drawn as outlines
    std::vector<qint32> glyphOf;     // by UTF-16 unit; -1 not looked up yet
    std::map<quint32, QString> used; // glyph -> the text it shows

    // The glyph for the character at i, or 0 when the font has none. For a surrogate pair i is
    // moved on by one, so that the caller's own step passes both halves. Glyphs found are noted in
    // used, from which writeFonts makes the subset.
    quint32 glyph(QStringView text, qsizetype &i)
    {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            const QString pair = text.mid(i, 2).toString();
            ++i;
            const QList<quint32> g = raw.glyphIndexesForString(pair);
            const quint32 id = g.isEmpty() ? 0 : g.first();
            if (id != 0)
                used.emplace(id, pair);
            return id;
        }
        // One entry for each of the 65536 UTF-16 units, made at the first lookup so that a font
        // without text costs nothing.
        if (glyphOf.empty())
            glyphOf.assign(0x10000, -1);
        qint32 &id = glyphOf[c.unicode()];
        // A stored 0 is an answer too, "no such glyph", so a missing character is looked up once.
        if (id < 0) {
            quint32 g = 0;
            int n = 1;
            if (!raw.glyphIndexesForChars(&c, 1, &g, &n) || n != 1)
                g = 0;
            id = qint32(g);
        }
        // When several characters share a glyph the first one seen is kept, and it is the one that
        // copying text from the PDF gives.
        if (id != 0 && used.find(quint32(id)) == used.end())
            used.emplace(quint32(id), QString(c));
        return quint32(id);
    }
};

} // namespace

// ---- the engine: pages and the document ----

class ReportPdfWriter::Engine : public QPaintEngine {
public:
    // Opens the first page at once, so newPage belongs between pages and not before the first. The
    // page size is rounded to whole points: 4960 by 7016 dots become 595 by 842.
    Engine(QIODevice *out, const QSize &pageDots)
        : QPaintEngine(QPaintEngine::AllFeatures), m_out(out),
          m_pageSize(std::lround(pageDots.width() * kPointsPerDot), std::lround(pageDots.height() * kPointsPerDot))
    {
        // These four numbers are fixed in advance because pages refer to 2 and 3 long before
        // finish writes them. Objects numbered later start at 5.
        m_objects.assign(5, -1); // 1 catalog, 2 pages, 3 resources, 4 information
        // The bytes above 127 in the second line mark the file as binary for programs that pass it
        // on.
        write("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n");
        startPage();
    }

    // A painter's begin and end write nothing to the file; they report whether an earlier write
    // failed. Pages are divided by newPage alone.
    bool begin(QPaintDevice *) override { return !m_failed; }
    bool end() override { return !m_failed; }
    Type type() const override { return QPaintEngine::User; }

    // Takes over only the parts of the painter's state flagged as changed; the draw methods work
    // from these copies.
    void updateState(const QPaintEngineState &changed) override
    {
        const DirtyFlags flags = changed.state();
        if (flags & DirtyTransform)
            m_transform = changed.transform();
        if (flags & DirtyPen)
            m_pen = changed.pen();
        if (flags & DirtyBrush)
            m_brush = changed.brush();
        if (flags & DirtyFont)
            m_font = font(changed.font(), m_fontSize);
        if (flags & (DirtyClipRegion | DirtyClipPath | DirtyClipEnabled)) {
            std::optional<QRectF> clip;
            if (changed.isClipEnabled() && changed.clipOperation() != Qt::NoClip) {
                QRectF r = m_clip.value_or(QRectF());
                if (flags & DirtyClipPath)
                    r = changed.transform().map(changed.clipPath()).boundingRect();
                else if (flags & DirtyClipRegion)
                    r = changed.transform().mapRect(QRectF(changed.clipRegion().boundingRect()));
                // Intersecting needs a clip already in force; without one the new rectangle stands
                // alone.
                if (changed.clipOperation() == Qt::IntersectClip && m_clip)
                    r = r.intersected(*m_clip);
                clip = r;
            }
            setClip(clip);
        }
    }

    void drawTextItem(const QPointF &p, const QTextItem &item) override
    {
        if (m_font < 0 || !placeText(m_transform.map(p), item.text(), m_font, m_fontSize, m_pen.color())) {
            // Drawn as outlines, through the painter's fall-back fonts.
            QPaintEngine::drawTextItem(p, item);
        }
    }

    // Takes transform, clip, font and colour from its arguments and not from the state updateState
    // keeps. When it returns false no text was written and the caller has to draw it another way.
    bool drawText(QPainter &painter, const QPointF &baseline, QStringView text, const QFont &qfont, const QColor &ink)
    {
        // A run of glyphs has no line under, over or through it, so such text is left to the
        // caller.
        if (qfont.underline() || qfont.strikeOut() || qfont.overline())
            return false;
        const QTransform t = painter.combinedTransform();
        std::optional<QRectF> clip;
        if (painter.hasClipping())
            clip = t.mapRect(painter.clipBoundingRect());
        setClip(clip);
        double size = 0;
        const int f = font(qfont, size);
        return placeText(t.map(baseline), text, f, size, ink);
    }

    void drawRects(const QRectF *rects, int count) override
    {
        const bool fill = m_brush.style() != Qt::NoBrush;
        const bool stroke = m_pen.style() != Qt::NoPen;
        if (!fill && !stroke)
            return;
        // Colour and width must be set before the first rectangle, as PDF does not allow them to
        // change while a path is being built. The other draw methods keep to the same order.
        if (fill)
            setFill(m_brush.color());
        if (stroke)
            setStroke();
        for (int i = 0; i < count; ++i) {
            const QRectF r = m_transform.mapRect(rects[i]);
            appendNumbers(m_content, {r.x(), r.y(), r.width(), r.height()});
            m_content += "re\n";
        }
        // The rectangles form one path painted by a single operator: B fills and strokes, f fills,
        // S strokes.
        m_content += fill && stroke ? "B\n" : fill ? "f\n" : "S\n";
    }

    void drawRects(const QRect *rects, int count) override
    {
        for (int i = 0; i < count; ++i) {
            const QRectF r(rects[i]);
            drawRects(&r, 1);
        }
    }

    void drawLines(const QLineF *lines, int count) override
    {
        if (m_pen.style() == Qt::NoPen)
            return;
        setStroke();
        for (int i = 0; i < count; ++i) {
            moveTo(m_transform.map(lines[i].p1()));
            lineTo(m_transform.map(lines[i].p2()));
        }
        m_content += "S\n";
    }

    void drawPath(const QPainterPath &path) override
    {
        const bool fill = m_brush.style() != Qt::NoBrush;
        const bool stroke = m_pen.style() != Qt::NoPen;
        if ((!fill && !stroke) || path.isEmpty())
            return;
        if (fill)
            setFill(m_brush.color());
        if (stroke)
            setStroke();
        const QPainterPath mapped = m_transform.map(path);
        for (int i = 0; i < mapped.elementCount(); ++i) {
            const QPainterPath::Element e = mapped.elementAt(i);
            if (e.isMoveTo()) {
                moveTo(e);
            } else if (e.isLineTo()) {
                lineTo(e);
            } else if (e.isCurveTo() && i + 2 < mapped.elementCount()) {
                // Qt stores a curve as three elements, two control points and the end point, which
                // are the six numbers the c operator takes. The step of 2 below passes the two
                // extra elements.
                for (int k = 0; k < 3; ++k) {
                    const QPainterPath::Element c = mapped.elementAt(i + k);
                    appendNumbers(m_content, {c.x, c.y});
                }
                m_content += "c\n";
                i += 2;
            }
        }
        // The starred operators fill by the even-odd rule, the plain ones by the winding rule.
        const bool winding = path.fillRule() == Qt::WindingFill;
        m_content += fill && stroke ? (winding ? "B\n" : "B*\n") : fill ? (winding ? "f\n" : "f*\n") : "S\n";
    }

    void drawPolygon(const QPointF *points, int count, PolygonDrawMode mode) override
    {
        if (count < 2)
            return;
        QPainterPath path(points[0]);
        for (int i = 1; i < count; ++i)
            path.lineTo(points[i]);
        // A polyline stays open; the other modes join the last point to the first.
        if (mode != PolylineMode)
            path.closeSubpath();
        path.setFillRule(mode == WindingMode ? Qt::WindingFill : Qt::OddEvenFill);
        if (mode == PolylineMode) {
            // An open line must not be filled, so the brush is taken away for this one call. It
            // has to be put back, since the painter reports a brush only when it changes.
            const QBrush brush = m_brush;
            m_brush = Qt::NoBrush;
            drawPath(path);
            m_brush = brush;
        } else {
            drawPath(path);
        }
    }

    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {} // the pages hold no pictures

    // The clip in force carries over: startPage opens it again in the new page's content.
    bool newPage()
    {
        finishPage();
        startPage();
        return !m_failed;
    }

    // Ends the file and is meant to be called once. The fonts come after the last page, when the
    // glyphs used are known, and the offset table comes after the last object, when every offset
    // is known.
    bool finish()
    {
        finishPage();
        writeFonts();
        QByteArray resources = "<< /ProcSet [/PDF /Text] /Font <<";
        for (const PdfFont &f : m_fonts) {
            resources += " /F";
            appendInt(resources, f.resource);
            resources += ' ';
            appendInt(resources, f.object);
            resources += " 0 R";
        }
        resources += " >> >>";
        writeObject(3, resources);
        QByteArray pages = "<< /Type /Pages /Count ";
        appendInt(pages, qsizetype(m_pages.size()));
        pages += " /Kids [";
        for (int page : m_pages) {
            appendInt(pages, page);
            pages += " 0 R ";
        }
        pages += "] >>";
        writeObject(2, pages);
        writeObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
        writeObject(4, "<< /Creator (Lodrek) /Producer (Lodrek) >>");
        // Taken before the table is written, as the end of the file must say where the table
        // starts. m_written includes bytes still pending, so it is the true offset.
        const qint64 xref = m_written;
        QByteArray table = "xref\n0 ";
        appendInt(table, qsizetype(m_objects.size()));
        table += "\n0000000000 65535 f \n";
        for (size_t i = 1; i < m_objects.size(); ++i) {
            // Entries have a fixed length of 20 bytes, which lets a reader jump straight to one;
            // offset 15 is written as 0000000015.
            const QByteArray at = QByteArray::number(m_objects[i]);
            table += QByteArray(10 - at.size(), '0') + at + " 00000 n \n";
        }
        table += "trailer\n<< /Size ";
        appendInt(table, qsizetype(m_objects.size()));
        table += " /Root 1 0 R /Info 4 0 R >>\nstartxref\n";
        appendInt(table, xref);
        table += "\n%%EOF\n";
        write(table);
        // Whatever is still pending goes out here, so the result may be read only after this call.
        flush();
        return !m_failed;
    }

private:
    static constexpr qsizetype kWriteAtOnce = 256 * 1024;

    QIODevice *m_out;
    QByteArray m_pending; // written, not yet given to m_out
    QSize m_pageSize;     // points, whole
    qint64 m_written = 0;
    // Once set it stays set: later writes are dropped, and newPage and finish report it.
    bool m_failed = false;
    std::vector<qint64> m_objects; // the offset of each object; [0] unused
    std::vector<int> m_pages;      // page objects
    std::vector<PdfFont> m_fonts;
    std::map<QString, int> m_fontByKey; // QFont key -> font
    // At most 16 entries, the oldest dropped first.
    std::vector<std::pair<QFont, int>> m_recentFonts;
    QByteArray m_content; // of the page being drawn
    // Kept between texts so that its memory is reused.
    std::vector<quint32> m_glyphs;

    // Painter state.
    QTransform m_transform;
    QPen m_pen;
    QBrush m_brush;
    int m_font = -1;
    double m_fontSize = 0;
    std::optional<QRectF> m_clip;
    // What the page's content has set.
    std::optional<QRgb> m_fill, m_stroke;
    // No pen has a negative width, so -1 makes the next line set its own.
    double m_lineWidth = -1;
    int m_textFont = -1;
    double m_textSize = 0;
    // Whether a q in the content still waits for its Q; clips are not nested, so one flag is
    // enough.
    bool m_clipOpen = false;

    // Gathered and written in large pieces: a page's few objects one by one
    // would each be a call of the system on an unbuffered device.
    void write(const QByteArray &bytes)
    {
        if (m_failed)
            return;
        m_pending += bytes;
        m_written += bytes.size();
        if (m_pending.size() >= kWriteAtOnce)
            flush();
    }

    void flush()
    {
        // A short write counts as a failure too, since the offsets after it would no longer be
        // true.
        if (!m_failed && m_out->write(m_pending) != m_pending.size())
            m_failed = true;
        m_pending.resize(0); // its room kept for the next piece
    }

    int newObject()
    {
        // Reserves a number without writing, so that other objects can refer to this one first.
        // The -1 stands until the object is written.
        m_objects.push_back(-1);
        return int(m_objects.size() - 1);
    }

    void writeObject(int id, const QByteArray &body)
    {
        // The offset must be noted before the write moves m_written on.
        m_objects[size_t(id)] = m_written;
        QByteArray out;
        appendInt(out, id);
        out += " 0 obj\n";
        out += body;
        out += "\nendobj\n";
        write(out);
    }

    // A stream object, deflated.
    void writeStream(int id, const QByteArray &data, const QByteArray &extra = {})
    {
        // The /Length below is the size after packing; a caller who needs the unpacked size passes
        // it in extra.
        const QByteArray packed = qCompress(data, 1).mid(4); // without Qt's length prefix: a zlib stream
        QByteArray body = "<< /Length ";
        appendInt(body, packed.size());
        body += " /Filter /FlateDecode";
        body += extra;
        body += " >>\nstream\n";
        m_objects[size_t(id)] = m_written;
        QByteArray out;
        appendInt(out, id);
        out += " 0 obj\n";
        write(out + body);
        write(packed);
        write("\nendstream\nendobj\n");
    }

    // Forgets the colours, line width and font the content has set, so that
    // the next text, fill or line sets them anew.
    void forgetContentState()
    {
        m_fill.reset();
        m_stroke.reset();
        m_lineWidth = -1;
        // The text size needs no reset: no font has the index -1, so the next text writes both.
        m_textFont = -1;
    }

    // The first operator lets the rest of the page be written in dots. The factor 0.12 survives
    // rounding to two decimals; on a page 842 points high the dot (600, 600) lands at (72, 770).
    void startPage()
    {
        m_content.clear();
        m_content.reserve(64 * 1024);
        // Dots, y downwards, to points from the bottom left.
        appendNumbers(m_content, {kPointsPerDot, 0, 0, -kPointsPerDot, 0, double(m_pageSize.height())});
        m_content += "cm\n";
        // PDF starts a page with default colours, line width and no font, so what the last page
        // had set no longer counts.
        forgetContentState();
        m_clipOpen = false;
        // The painter does not report an unchanged clip again, so the new page has to open it by
        // itself.
        if (m_clip)
            openClip(*m_clip);
    }

    void finishPage()
    {
        // The saved state must be closed within the page's own content.
        if (m_clipOpen)
            m_content += "Q\n";
        const int contents = newObject();
        writeStream(contents, m_content);
        const int page = newObject();
        QByteArray body = "<< /Type /Page /Parent 2 0 R /Resources 3 0 R /MediaBox [0 0 ";
        appendInt(body, m_pageSize.width());
        body += ' ';
        appendInt(body, m_pageSize.height());
        body += "] /Contents ";
        appendInt(body, contents);
        body += " 0 R >>";
        writeObject(page, body);
        m_pages.push_back(page);
        m_content.clear();
    }

    // Writes the colour only when it differs from the one the content has already set; setStroke
    // does the same for lines.
    void setFill(const QColor &c)
    {
        if (m_fill == c.rgba())
            return;
        appendColor(m_content, c, "rg");
        m_fill = c.rgba();
    }

    // The pen's width is scaled by the square root of the transform's area factor: a width of 2
    // under a threefold scale has the determinant 9 and becomes 6.
    void setStroke()
    {
        const QColor c = m_pen.color();
        if (m_stroke != c.rgba()) {
            appendColor(m_content, c, "RG");
            m_stroke = c.rgba();
        }
        // A cosmetic pen is one dot wide.
        const double width = m_pen.widthF() > 0 ? m_pen.widthF() * std::sqrt(std::abs(m_transform.determinant())) : 1.0;
        if (width != m_lineWidth) {
            appendNumber(m_content, width);
            m_content += " w\n";
            m_lineWidth = width;
        }
    }

    void moveTo(const QPointF &p)
    {
        appendNumbers(m_content, {p.x(), p.y()});
        m_content += "m\n";
    }

    void lineTo(const QPointF &p)
    {
        appendNumbers(m_content, {p.x(), p.y()});
        m_content += "l\n";
    }

    // The q saves the state first, because a PDF clip can only be narrowed; going back to the
    // saved state is the way to lift it. W n clips by the rectangle without painting it.
    void openClip(const QRectF &r)
    {
        m_content += "q ";
        appendNumbers(m_content, {r.x(), r.y(), r.width(), r.height()});
        m_content += "re W n\n";
        m_clipOpen = true;
    }

    // Replaces the clip rather than nesting it: the open one is closed, then the new one opened.
    // An empty optional lifts the clip.
    void setClip(const std::optional<QRectF> &clip)
    {
        // Nothing to write when the rectangle is the same and the content already stands as
        // wanted, which spares a q and Q around each text.
        if (clip == m_clip && m_clipOpen == bool(clip))
            return;
        if (m_clipOpen) {
            // Back to the page's own state: colours, line width and font go too.
            m_content += "Q\n";
            m_clipOpen = false;
            forgetContentState();
        }
        m_clip = clip;
        if (clip)
            openClip(*clip);
    }

    // Writes text at a place on the page, a glyph for each character; false
    // when the font lacks one.
    bool placeText(const QPointF &at, QStringView text, int font, double size, const QColor &ink)
    {
        if (text.isEmpty())
            return true;
        PdfFont &f = m_fonts[size_t(font)];
        if (f.outline)
            return false;
        // The glyphs are gathered before anything is written, so a missing one leaves the content
        // untouched and the caller can draw the whole text as outlines. Glyphs found before it
        // stay noted in used.
        m_glyphs.clear();
        for (qsizetype i = 0; i < text.size(); ++i) {
            const quint32 g = f.glyph(text, i);
            if (g == 0)
                return false;
            m_glyphs.push_back(g);
        }
        setFill(ink);
        // The font holds from one text block to the next, so it is written on a change alone.
        if (m_textFont != font || m_textSize != size) {
            m_content += "/F";
            appendInt(m_content, f.resource);
            m_content += ' ';
            appendNumber(m_content, size);
            m_content += " Tf\n";
            m_textFont = font;
            m_textSize = size;
        }
        // The page's matrix turns y downwards and would show letters upside down; the -1 turns
        // them back.
        m_content += "BT 1 0 0 -1 ";
        appendNumbers(m_content, {at.x(), at.y()});
        m_content += "Tm <";
        // The codes are glyph numbers, two bytes each, as the Identity-H encoding in writeFonts
        // expects.
        for (quint32 g : m_glyphs)
            appendHex4(m_content, g);
        m_content += "> Tj ET\n";
        return true;
    }

    // The font of a painter's font and its size in dots, looked up once per
    // font (the fonts of the last few texts by their shared data first).
    int font(const QFont &qfont, double &size)
    {
        // A size in pixels is already in dots; one in points is converted, 12 points giving 12 /
        // 0.12 = 100 dots.
        size = qfont.pixelSize() > 0 ? qfont.pixelSize() : qfont.pointSizeF() / kPointsPerDot;
        for (const auto &[recent, index] : m_recentFonts)
            if (recent == qfont)
                return index;
        const QString key = qfont.key();
        auto known = m_fontByKey.find(key);
        if (known == m_fontByKey.end()) {
            const QRawFont raw = QRawFont::fromFont(qfont);
            // Fonts that differ in size have different keys but share a face, and so share one
            // embedded font.
            const QString faceKey = raw.familyName() + QLatin1Char('|') + raw.styleName();
            int index = -1;
            for (size_t i = 0; i < m_fonts.size(); ++i)
                if (m_fonts[i].raw.familyName() + QLatin1Char('|') + m_fonts[i].raw.styleName() == faceKey)
                    index = int(i);
            if (index < 0) {
                PdfFont f;
                f.raw = raw;
                // Letters, digits and hyphens need no escaping in a PDF name; a family with spaces
                // simply loses them.
                QByteArray name = (raw.familyName() + QLatin1Char('-') + raw.styleName()).toLatin1();
                name.removeIf([](char c) {
                    return !((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-');
                });
                f.name = name.isEmpty() ? QByteArrayLiteral("Font") : name;
                f.resource = int(m_fonts.size()) + 1;
                // Numbered now although it is written last, so that the page resources can refer
                // to it.
                f.object = newObject();
                f.serif = qfont.styleHint() == QFont::Serif || raw.familyName().contains(QLatin1String("Serif"));
                // Without a glyf table there is nothing for subsetTrueType to cut down; placeText
                // then refuses the font and its text is drawn as paths.
                f.outline = !raw.isValid() || raw.fontTable("glyf").isEmpty();
                // Fonts are passed round by index, because adding one may move the others in
                // memory.
                m_fonts.push_back(std::move(f));
                index = int(m_fonts.size()) - 1;
            }
            known = m_fontByKey.emplace(key, index).first;
        }
        if (m_recentFonts.size() >= 16)
            m_recentFonts.erase(m_recentFonts.begin());
        m_recentFonts.emplace_back(qfont, known->second);
        return known->second;
    }

    // Writes five linked objects per font: the font, its descendant with the widths, the
    // descriptor, the font program and the map back to text.
    void writeFonts()
    {
        for (size_t i = 0; i < m_fonts.size(); ++i) {
            PdfFont &f = m_fonts[i];
            std::set<quint32> glyphs;
            for (const auto &[g, text] : f.used)
                glyphs.insert(g);
            const pdf::FontSubset subset = f.outline ? pdf::FontSubset() : pdf::subsetTrueType(f.raw, glyphs);
            const QByteArray &program = subset.program;
            const pdf::FontMetrics &metrics = subset.metrics;
            // Six capitals naming the subset, one set per font of the file.
            QByteArray tag = "LDRKAA";
            // The last two letters count the fonts: number 0 gives LDRKAA, number 27 gives LDRKBB.
            tag[4] = char('A' + (i / 26) % 26);
            tag[5] = char('A' + i % 26);
            const QByteArray baseName = tag + '+' + f.name;
            const int cidFont = newObject(), descriptor = newObject(), file = newObject(), toUnicode = newObject();

            QByteArray type0 =
                "<< /Type /Font /Subtype /Type0 /BaseFont /" + baseName + " /Encoding /Identity-H /DescendantFonts [";
            appendInt(type0, cidFont);
            type0 += " 0 R] /ToUnicode ";
            appendInt(type0, toUnicode);
            type0 += " 0 R >>";
            writeObject(f.object, type0);

            // Widths from the font's own metrics, in thousandths of the em.
            const pdf::GlyphWidths width(f.raw);
            QByteArray cid = "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" + baseName
                + " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor ";
            appendInt(cid, descriptor);
            // The identity map holds because the subset keeps the glyph numbers. Widths are listed
            // for the glyphs shown, without the parts the subset adds on its own.
            cid += " 0 R /CIDToGIDMap /Identity /W [";
            for (quint32 g : glyphs) {
                appendInt(cid, g);
                cid += " [";
                appendNumber(cid, width(g));
                cid += "] ";
            }
            cid += "] >>";
            writeObject(cidFont, cid);

            // Bits of the descriptor's flags: 1 for fixed pitch, 2 for serifs, 32 for not
            // symbolic, 64 for italic. A serif italic comes to 98.
            int flags = 32; // not symbolic
            if (metrics.fixedPitch)
                flags |= 1;
            if (f.serif)
                flags |= 2;
            if (metrics.italicAngle != 0)
                flags |= 64;
            QByteArray desc = "<< /Type /FontDescriptor /FontName /" + baseName + " /Flags ";
            appendInt(desc, flags);
            desc += " /FontBBox [";
            appendNumbers(desc, {metrics.bbox[0], metrics.bbox[1], metrics.bbox[2], metrics.bbox[3]});
            desc += "] /ItalicAngle ";
            appendNumber(desc, metrics.italicAngle);
            desc += " /Ascent ";
            appendNumber(desc, metrics.ascent);
            desc += " /Descent ";
            appendNumber(desc, metrics.descent);
            desc += " /CapHeight ";
            appendNumber(desc, metrics.capHeight);
            desc += " /StemV 80";
            // Without a program the descriptor must not name one; the reader then picks a font by
            // itself.
            if (!program.isEmpty()) {
                desc += " /FontFile2 ";
                appendInt(desc, file);
                desc += " 0 R";
            }
            desc += " >>";
            writeObject(descriptor, desc);
            // The size of the program before packing, which PDF asks for beside the packed
            // /Length.
            QByteArray length1 = " /Length1 ";
            appendInt(length1, program.size());
            writeStream(file, program, length1);

            // Which text each glyph shows, for finding and copying it.
            QByteArray cmap = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                              "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                              "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                              "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
            auto it = f.used.begin();
            while (it != f.used.end()) {
                // A section of the map may hold 100 entries at most, so 250 glyphs are written as
                // 100, 100 and 50.
                const size_t n = std::min<size_t>(100, size_t(std::distance(it, f.used.end())));
                appendInt(cmap, qsizetype(n));
                cmap += " beginbfchar\n";
                for (size_t k = 0; k < n; ++k, ++it) {
                    cmap += '<';
                    appendHex4(cmap, it->first);
                    cmap += "> <";
                    // A character outside the basic plane is written as its two surrogates, eight
                    // digits in all.
                    for (QChar c : it->second)
                        appendHex4(cmap, c.unicode());
                    cmap += ">\n";
                }
                cmap += "endbfchar\n";
            }
            cmap += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
            writeStream(toUnicode, cmap);
        }
    }
};

ReportPdfWriter::ReportPdfWriter(QIODevice *out, const QSize &pageDots)
    : m_engine(std::make_unique<Engine>(out, pageDots)), m_pageDots(pageDots)
{}

// Defined here because Engine is complete only in this file. It does not end the PDF: without
// finish the fonts and the offset table are not written.
ReportPdfWriter::~ReportPdfWriter() = default;

bool ReportPdfWriter::newPage() { return m_engine->newPage(); }

bool ReportPdfWriter::drawText(QPainter &painter, const QPointF &baseline, QStringView text, const QFont &font, const QColor &ink)
{
    return m_engine->drawText(painter, baseline, text, font, ink);
}

bool ReportPdfWriter::finish() { return m_engine->finish(); }

QPaintEngine *ReportPdfWriter::paintEngine() const { return m_engine.get(); }

int ReportPdfWriter::metric(PaintDeviceMetric metric) const { return pageMetric(metric, m_pageDots); }

// Answers for a page of 600 dots per inch without needing a writer, and must agree with
// kPointsPerDot.
int ReportPdfWriter::pageMetric(PaintDeviceMetric metric, const QSize &pageDots)
{
    switch (metric) {
    case PdmWidth:
        return pageDots.width();
    case PdmHeight:
        return pageDots.height();
    case PdmWidthMM:
        // Dots to millimetres in whole numbers, 25.4 / 600 with both sides times ten; the fraction
        // is cut off, so 4960 dots give 209.
        return pageDots.width() * 254 / 6000;
    case PdmHeightMM:
        return pageDots.height() * 254 / 6000;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
        return 600;
    case PdmDepth:
        return 32;
    case PdmNumColors:
        return INT_MAX;
    case PdmDevicePixelRatio:
        return 1;
    case PdmDevicePixelRatioScaled:
        return int(devicePixelRatioFScale());
    default:
        return 0;
    }
}
