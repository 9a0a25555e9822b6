#pragma once

// The fonts of a document's character formats, each measured once: what
// line breaking measures text with and painting draws it in. Inside the
// layout only.

#include "qtf/qtf.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QStringView>
#include <algorithm>
#include <map>
#include <memory>
#include <vector>

namespace qtf {

struct FontInfo {
    int format = 0;    // its index in the document's formats
    int pixelSize = 0; // set smaller than the format's; 0: the format's own
    QFont font;
    std::unique_ptr<QFontMetricsF> metrics;
    qreal ascent = 0, descent = 0, leading = 0, space = 0;
    QColor ink, paper;
    // Advances of the Latin characters, measured once: kerning is off, so a
    // text of them is as wide as the sum (long reports measure many cells).
    static constexpr char16_t kCached = 0x250;
    std::vector<qreal> advances;

    qreal width(QStringView text)
    {
        if (advances.empty())
            advances.assign(kCached, -1);
        qreal w = 0;
        for (QChar c : text) {
            const char16_t u = c.unicode();
            if (u >= kCached)
                return metrics->horizontalAdvance(text.toString());
            qreal &a = advances[u];
            if (a < 0)
                a = metrics->horizontalAdvance(c);
            w += a;
        }
        return w;
    }
};

// The fonts by format. The document may gain formats as a stream reads on;
// a format past the last there is is taken as the last.
class FontCache {
public:
    explicit FontCache(const Document &doc) : m_doc(doc) { m_fonts.resize(doc.formats.size()); }

    FontInfo &operator[](int format)
    {
        if (m_fonts.size() < m_doc.formats.size())
            m_fonts.resize(m_doc.formats.size());
        format = std::clamp(format, 0, int(m_fonts.size()) - 1);
        FontInfo &fi = m_fonts[size_t(format)];
        if (!fi.metrics)
            load(fi, format);
        return fi;
    }
    // The font of a format set at another pixel size (a word too wide for its
    // line set smaller): measured once per format and size.
    FontInfo &sized(int format, int pixelSize);

private:
    void load(FontInfo &fi, int format, int pixelSize = 0);

    const Document &m_doc;
    std::vector<FontInfo> m_fonts;
    std::map<std::pair<int, int>, FontInfo> m_sized; // by format and pixel size
};

} // namespace qtf
