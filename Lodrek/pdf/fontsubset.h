#pragma once

// The TrueType font subsetter of the PDF writer: a font cut down to the
// glyphs a document shows, and the widths and measures its descriptor takes,
// read from the font's own tables.

#include <QByteArray>
#include <QtGlobal>
#include <set>

class QRawFont;

namespace pdf {

// What a font's descriptor says, in thousandths of the em.
struct FontMetrics {
    double ascent = 800, descent = -200, capHeight = 700, italicAngle = 0;
    double bbox[4] = {0, -200, 1000, 900};
    bool fixedPitch = false;
};

// A font program to embed and the measures of its face.
struct FontSubset {
    QByteArray program; // empty when the font is not TrueType
    FontMetrics metrics;
};

// The TrueType font raw cut down to glyphs (and the glyphs they are made of):
// the other glyphs are left empty, so that every glyph keeps its number and
// the font's own character map still holds. No program, and the measures
// left as they are, when the font is not TrueType.
FontSubset subsetTrueType(const QRawFont &raw, std::set<quint32> glyphs);

// The advance widths of a font's glyphs, in thousandths of the em, as its
// own tables give them.
class GlyphWidths {
public:
    explicit GlyphWidths(const QRawFont &raw);
    double operator()(quint32 glyph) const;

private:
    QByteArray m_hmtx;
    double m_scale;
    int m_count; // glyphs with a metric of their own
};

} // namespace pdf
