// The TrueType font subsetter of the PDF writer: a font cut down to the
// glyphs a document shows, and the widths and measures its descriptor takes,
// read from the font's own tables.
#include "pdf/fontsubset.h"

#include <QRawFont>
#include <algorithm>
#include <map>
#include <vector>

namespace {

// Big-endian numbers of a font's tables; what lies outside a table reads 0.
quint16 u16(const QByteArray &d, qsizetype at)
{
    // Callers lean on the 0 for short tables, so that an offset read past the end needs no check
    // of its own.
    return at >= 0 && at + 2 <= d.size() ? quint16((uchar(d[at]) << 8) | uchar(d[at + 1])) : 0;
}
qint16 s16(const QByteArray &d, qsizetype at) { return qint16(u16(d, at)); }
// Made of two separate reads, so a number that is half outside the table keeps its inner half.
quint32 u32(const QByteArray &d, qsizetype at) { return (quint32(u16(d, at)) << 16) | u16(d, at + 2); }

// Unlike the readers this checks no bounds: the place must lie inside d, as the size test on head
// ensures for its callers.
void put16(QByteArray &d, qsizetype at, quint16 v)
{
    d[at] = char(v >> 8);
    d[at + 1] = char(v);
}
void append16(QByteArray &d, quint16 v)
{
    d += char(v >> 8);
    d += char(v);
}
void append32(QByteArray &d, quint32 v)
{
    append16(d, quint16(v >> 16));
    append16(d, quint16(v));
}

} // namespace

namespace pdf {

// First widens glyphs by the parts of composite glyphs, then rebuilds glyf and loca, reads the
// measures, and last writes a new font file around the tables. A return before that leaves the
// program empty.
FontSubset subsetTrueType(const QRawFont &raw, std::set<quint32> glyphs)
{
    const QByteArray head = raw.fontTable("head");
    const QByteArray maxp = raw.fontTable("maxp");
    const QByteArray loca = raw.fontTable("loca");
    const QByteArray glyf = raw.fontTable("glyf");
    const QByteArray hhea = raw.fontTable("hhea");
    // The sizes cover the fixed fields read from these tables; the last in head is the offset
    // format at 50.
    if (head.size() < 54 || maxp.size() < 6 || hhea.size() < 36 || loca.isEmpty() || glyf.isEmpty())
        return {};
    const int numGlyphs = u16(maxp, 4);
    const bool longLoca = s16(head, 50) == 1;
    // Short offsets are stored halved: a stored 150 means byte 300.
    auto offset = [&](quint32 g) -> qsizetype {
        return longLoca ? qsizetype(u32(loca, 4 * g)) : 2 * qsizetype(u16(loca, 2 * g));
    };

    // A composite glyph's parts are glyphs of their own.
    glyphs.insert(0);
    // A glyph is queued again only if it was new to the set, so parts shared by many glyphs, or
    // referring to one another, do not make this loop run on.
    std::vector<quint32> todo(glyphs.begin(), glyphs.end());
    while (!todo.empty()) {
        const quint32 g = todo.back();
        todo.pop_back();
        if (g >= quint32(numGlyphs))
            continue;
        const qsizetype start = offset(g), end = offset(g + 1);
        // A glyph starts with a header of 10 bytes whose first number counts its contours; a
        // negative count marks a composite. A shorter range, such as that of an empty glyph, has
        // no parts.
        if (end - start < 10 || s16(glyf, start) >= 0)
            continue;
        qsizetype at = start + 10;
        for (;;) {
            if (at + 4 > end)
                break;
            const quint16 flags = u16(glyf, at);
            const quint32 part = u16(glyf, at + 2);
            if (glyphs.insert(part).second)
                todo.push_back(part);
            // A part's record varies with its flags: 4 bytes, then 4 or 2 for the placement, then
            // 2, 4 or 8 for a scale. Flags 0x0029 give 4 + 4 + 2 = 10 bytes, and the bit 0x0020
            // says another part follows.
            at += 4 + ((flags & 0x0001) ? 4 : 2);
            if (flags & 0x0008)
                at += 2;
            else if (flags & 0x0040)
                at += 4;
            else if (flags & 0x0080)
                at += 8;
            if (!(flags & 0x0020))
                break;
        }
    }

    QByteArray newGlyf, newLoca;
    newLoca.reserve((numGlyphs + 1) * 4);
    auto used = glyphs.begin();
    // Every glyph gets an offset, used or not. With glyphs 0 and 3 kept, entries 1, 2 and 3 all
    // hold the end of glyph 0, so 1 and 2 are empty and 3 keeps its number.
    for (int g = 0; g < numGlyphs; ++g) {
        append32(newLoca, quint32(newGlyf.size()));
        while (used != glyphs.end() && *used < quint32(g))
            ++used;
        if (used != glyphs.end() && *used == quint32(g)) {
            const qsizetype start = offset(quint32(g)), end = offset(quint32(g) + 1);
            if (start >= 0 && end > start && end <= glyf.size())
                newGlyf += glyf.mid(start, end - start);
            while (newGlyf.size() % 4)
                newGlyf += '\0';
        }
    }
    // One entry beyond the last glyph, since a glyph's length is the difference of two neighbours.
    append32(newLoca, quint32(newGlyf.size()));
    QByteArray newHead = head;
    put16(newHead, 8, 0); // the whole-file checksum is not kept up
    put16(newHead, 10, 0);
    put16(newHead, 50, 1); // long offsets

    FontSubset subset;
    // Font units to thousandths: with 2048 units to the em, 1024 becomes 500. The max keeps a zero
    // in the table from dividing.
    const double scale = 1000.0 / std::max<quint16>(1, u16(head, 18));
    subset.metrics.bbox[0] = s16(head, 36) * scale;
    subset.metrics.bbox[1] = s16(head, 38) * scale;
    subset.metrics.bbox[2] = s16(head, 40) * scale;
    subset.metrics.bbox[3] = s16(head, 42) * scale;
    subset.metrics.ascent = s16(hhea, 4) * scale;
    subset.metrics.descent = s16(hhea, 6) * scale;
    const QByteArray os2 = raw.fontTable("OS/2");
    // The OS/2 table has a capital height from its version 2 on; for older ones the ascent stands
    // in.
    subset.metrics.capHeight = u16(os2, 0) >= 2 && os2.size() >= 90 ? s16(os2, 88) * scale : subset.metrics.ascent;
    const QByteArray post = raw.fontTable("post");
    if (post.size() >= 16) {
        // A 16.16 fixed-point number whose upper half alone has the sign: -12.5 is stored as -13
        // and 0x8000, which adds 0.5.
        subset.metrics.italicAngle = s16(post, 4) + u16(post, 6) / 65536.0;
        subset.metrics.fixedPitch = u32(post, 12) != 0;
    }

    // The tables a PDF reader needs of an embedded TrueType font, by tag.
    std::map<QByteArray, QByteArray> tables;
    for (const char *tag : {"OS/2", "cmap", "cvt ", "fpgm", "hhea", "hmtx", "maxp", "prep"}) {
        const QByteArray t = raw.fontTable(tag);
        if (!t.isEmpty())
            tables[QByteArray(tag)] = t;
    }
    tables[QByteArrayLiteral("glyf")] = newGlyf;
    tables[QByteArrayLiteral("head")] = newHead;
    tables[QByteArrayLiteral("loca")] = newLoca;

    const quint16 count = quint16(tables.size());
    // The directory's search fields. For 11 tables power is 8 and log2 is 3, which gives 128, 3
    // and 176 - 128 = 48.
    quint16 power = 1, log2 = 0;
    while (power * 2 <= count) {
        power *= 2;
        ++log2;
    }
    QByteArray out;
    append32(out, 0x00010000);
    append16(out, count);
    append16(out, quint16(power * 16));
    append16(out, log2);
    append16(out, quint16(count * 16 - power * 16));
    qsizetype at = 12 + 16 * qsizetype(count);
    QByteArray data;
    // The map yields the tags in byte order, the order a font's directory must have.
    for (auto &[tag, table] : tables) {
        QByteArray padded = table;
        while (padded.size() % 4)
            padded += '\0';
        // The checksum runs over the padded table, while the directory gives the length without
        // padding. The offset must be taken before the table is added to data.
        quint32 sum = 0;
        for (qsizetype i = 0; i < padded.size(); i += 4)
            sum += u32(padded, i);
        out += tag;
        append32(out, sum);
        append32(out, quint32(at + data.size()));
        append32(out, quint32(table.size()));
        data += padded;
    }
    subset.program = out + data;
    return subset;
}

// The metric count is at least 1, so that the index of the last metric is not negative even for an
// empty table.
GlyphWidths::GlyphWidths(const QRawFont &raw)
    : m_hmtx(raw.fontTable("hmtx")), m_scale(1000.0 / std::max<quint16>(1, u16(raw.fontTable("head"), 18))),
      m_count(std::max<int>(1, u16(raw.fontTable("hhea"), 34)))
{}

double GlyphWidths::operator()(quint32 glyph) const
{
    // Glyphs past the last metric take its advance.
    const int m = std::min<int>(int(glyph), m_count - 1);
    // A metric takes 4 bytes, the advance first. With 3 metrics, glyph 10 reads the one at byte 8.
    return u16(m_hmtx, 4 * m) * m_scale;
}

} // namespace pdf
