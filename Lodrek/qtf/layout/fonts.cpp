// The fonts: the face drawn for each of the markup's faces, the font of a
// character format, and the cache that measures each format's font once.

#include "qtf/layout/fonts.h"

#include "qtf/layout/qtflayout.h"

#include <QFontDatabase>
#include <QStringList>

namespace qtf {

FontInfo &FontCache::sized(int format, int pixelSize)
{
    // Clamped as operator[] does, without growing the list: a reference
    // into it the caller holds stays good.
    const int own = std::clamp(format, 0, int(m_doc.formats.size()) - 1);
    FontInfo &fi = m_sized[{own, pixelSize}];
    if (!fi.metrics)
        load(fi, own, pixelSize);
    return fi;
}

void FontCache::load(FontInfo &fi, int format, int pixelSize)
{
    const CharFormat &f = m_doc.formats[size_t(format)];
    fi.format = format;
    fi.pixelSize = pixelSize;
    fi.font = Layout::font(f);
    if (pixelSize > 0)
        fi.font.setPixelSize(pixelSize);
    fi.metrics = std::make_unique<QFontMetricsF>(fi.font);
    fi.ascent = fi.metrics->ascent();
    fi.descent = fi.metrics->descent();
    fi.leading = std::max<qreal>(0, fi.metrics->leading());
    fi.space = fi.metrics->horizontalAdvance(QLatin1Char(' '));
    fi.ink = QColor::fromRgba(f.ink);
    fi.paper = QColor::fromRgba(f.paper);
}

QString Layout::family(Face face)
{
    // The printouts' column widths were set for Arial, Times New Roman and
    // Courier New. Liberation Sans, Serif and Mono have the same advance
    // widths, so they are named explicitly rather than left to the system's
    // substitution (which may pick a wider face and break dates and amounts
    // onto two lines). The files are loaded from Debian's places when the
    // system has not registered them; without them the original name stands.
    struct Mapping {
        const char *original;
        const char *metricTwin;
        const char *file;
    };
    static const Mapping mappings[] = {
        {"Arial", "Liberation Sans", "LiberationSans"},
        {"Times New Roman", "Liberation Serif", "LiberationSerif"},
        {"Courier New", "Liberation Mono", "LiberationMono"},
    };
    static const QStringList families = [] {
        QStringList out;
        const QStringList known = QFontDatabase::families();
        for (const Mapping &m : mappings) {
            const QString twin = QString::fromLatin1(m.metricTwin);
            bool present = known.contains(twin);
            for (const char *folder : {"/usr/share/fonts/truetype/liberation2/", "/usr/share/fonts/truetype/liberation/"}) {
                if (present)
                    break;
                for (const char *style : {"-Regular", "-Bold", "-Italic", "-BoldItalic"}) {
                    const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(folder) + QString::fromLatin1(m.file)
                                                                     + QString::fromLatin1(style) + QStringLiteral(".ttf"));
                    present = present || (id >= 0 && QFontDatabase::applicationFontFamilies(id).contains(twin));
                }
            }
            out << (present ? twin : QString::fromLatin1(m.original));
        }
        return out;
    }();
    switch (face) {
    case Face::Serif:
        return families.at(1);
    case Face::Mono:
        return families.at(2);
    case Face::Sans:
        break;
    }
    return families.at(0);
}

QFont Layout::font(const CharFormat &f)
{
    QFont font;
    font.setFamily(family(f.face));
    switch (f.face) {
    case Face::Serif:
        font.setStyleHint(QFont::Serif);
        break;
    case Face::Mono:
        font.setStyleHint(QFont::Monospace);
        break;
    case Face::Sans:
        font.setStyleHint(QFont::SansSerif);
        break;
    }
    font.setPixelSize(std::clamp(f.height, 1, 20000));
    font.setBold(f.bold);
    font.setItalic(f.italic);
    font.setUnderline(f.underline);
    font.setStrikeOut(f.strikeout);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(false);
    return font;
}

} // namespace qtf
