// Line breaking: a paragraph's runs cut into pieces on lines at a width.

#include "qtf/layout/lines.h"

#include <cmath>

namespace qtf {

namespace {

constexpr int kTabSize = 296;

// Ends a line at the last piece so far: its width without the trailing
// spaces, its height from the tallest font on it (the mark's when empty).
void addLine(FontCache &fonts, ParaLayout &pl, int fragBegin, qreal width, qreal trailing)
{
    Line line;
    line.fragBegin = fragBegin;
    line.fragEnd = int(pl.frags.size());
    line.width = std::max<qreal>(0, width - trailing);
    qreal asc = 0, desc = 0;
    for (int i = line.fragBegin; i < line.fragEnd; ++i) {
        const FontInfo &fi = fonts[pl.para->runs[size_t(pl.frags[size_t(i)].run)].format];
        asc = std::max(asc, fi.ascent);
        desc = std::max(desc, fi.descent + fi.leading);
    }
    if (line.fragBegin == line.fragEnd) {
        const FontInfo &fi = fonts[pl.para->markFormat];
        asc = fi.ascent;
        desc = fi.descent + fi.leading;
    }
    line.ascent = asc;
    line.height = std::max(1, int(std::ceil(asc + desc)));
    pl.lines.push_back(line);
}

// Whether the run before run ri ends in a space or a tab.
bool breakAfterPrev(const Paragraph &p, int ri)
{
    const QString &prev = p.runs[size_t(ri - 1)].text;
    return !prev.isEmpty() && (prev.back() == QLatin1Char(' ') || prev.back() == QLatin1Char('\t'));
}

// A word set smaller to fit its line: its pixel size and its width at it.
struct Fitted {
    int size = 1;
    qreal width = 0;
};

// The largest pixel size at which word, ownWidth wide in format's own font,
// is no wider than room, but no smaller than smallestPercent of its own
// size (and 1): advances scale with the size, so the
// first guess is near and a step or two down reaches it. Each size tried is
// measured once, the word's own width not again.
Fitted fittingSize(FontCache &fonts, int format, QStringView word, qreal ownWidth, qreal room, int smallestPercent)
{
    const int ownSize = fonts[format].font.pixelSize();
    const int smallest = std::clamp((ownSize * smallestPercent + 99) / 100, 1, ownSize);
    Fitted fit;
    fit.size = std::clamp(int(std::floor(ownSize * std::max<qreal>(room, 0) / ownWidth)), smallest, ownSize);
    fit.width = fonts.sized(format, fit.size).width(word);
    while (fit.size > smallest && fit.width > room)
        fit.width = fonts.sized(format, --fit.size).width(word);
    return fit;
}

// Greedy breaking at spaces; a word wider than a line of its own is set
// smaller to fit.
void breakLines(FontCache &fonts, ParaLayout &pl, qreal avail, int smallestPercent)
{
    const Paragraph &p = *pl.para;
    qreal x = p.format.indent;
    qreal trailing = 0; // width of the spaces ending the line so far
    int lineBegin = 0;
    bool lineHasContent = false;

    auto newLine = [&]() {
        addLine(fonts, pl, lineBegin, x, trailing);
        lineBegin = int(pl.frags.size());
        x = 0;
        trailing = 0;
        lineHasContent = false;
    };
    auto addFrag = [&](int run, int start, int len, qreal w, qreal trail, int pixelSize) {
        if (len <= 0)
            return;
        if (int(pl.frags.size()) > lineBegin) {
            Frag &last = pl.frags.back();
            if (last.run == run && last.len > 0 && last.start + last.len == start && last.pixelSize == pixelSize) {
                last.len += len;
                last.width += w;
                x += w;
                trailing = trail;
                lineHasContent = true;
                return;
            }
        }
        pl.frags.push_back(Frag{run, start, len, x, w, pixelSize});
        x += w;
        trailing = trail;
        lineHasContent = true;
    };

    for (int ri = 0; ri < int(p.runs.size()); ++ri) {
        const QString &t = p.runs[size_t(ri)].text;
        FontInfo &fi = fonts[p.runs[size_t(ri)].format];
        int i = 0;
        const int n = int(t.size());
        while (i < n) {
            if (t[i] == QLatin1Char('\t')) {
                const qreal next = (std::floor(x / kTabSize) + 1) * kTabSize;
                if (next > avail && lineHasContent)
                    newLine();
                const qreal stop = (std::floor(x / kTabSize) + 1) * kTabSize;
                pl.frags.push_back(Frag{ri, i, 0, x, stop - x});
                x = stop;
                trailing = 0;
                lineHasContent = true;
                ++i;
                continue;
            }
            // A word: non-space characters, then its spaces.
            int j = i;
            while (j < n && t[j] != QLatin1Char(' ') && t[j] != QLatin1Char('\t'))
                ++j;
            int k = j;
            while (k < n && t[k] == QLatin1Char(' '))
                ++k;
            const qreal wordW = fi.width(QStringView(t).mid(i, j - i));
            const qreal spaceW = (k - j) * fi.space;
            // A break is allowed before this word only after a space or a tab.
            const bool canBreak = lineHasContent && (trailing > 0 || (i == 0 && ri > 0 && breakAfterPrev(p, ri)));
            if (x + wordW > avail && canBreak)
                newLine();
            if (x + wordW > avail && wordW > 0 && lineHasContent && avail - x < wordW / 2)
                newLine(); // what is left of the line after a word's first run is too little
            if (x + wordW > avail && wordW > 0) {
                // Still too wide: the word set smaller, whole on this line.
                const int format = p.runs[size_t(ri)].format;
                const Fitted fit = fittingSize(fonts, format, QStringView(t).mid(i, j - i), wordW, avail - x, smallestPercent);
                const qreal smallSpaces = (k - j) * fonts.sized(format, fit.size).space;
                addFrag(ri, i, k - i, fit.width + smallSpaces, smallSpaces, fit.size);
            } else {
                addFrag(ri, i, k - i, wordW + spaceW, k > j ? spaceW : 0, 0);
            }
            i = k;
        }
    }
    newLine();
}

} // namespace

std::unique_ptr<ParaLayout> layoutPara(FontCache &fonts, const Paragraph &p, int width, int smallestPercent)
{
    auto pl = std::make_unique<ParaLayout>();
    pl->para = &p;
    pl->width = width;
    const ParaFormat &pf = p.format;
    const qreal avail = std::max(1, width - pf.leftMargin - pf.rightMargin);

    // The common case of a table cell: one run on one line, measured once.
    const bool oneRun = p.runs.size() == 1 && !p.runs[0].text.contains(QLatin1Char('\t'));
    const qreal oneRunWidth = oneRun ? fonts[p.runs[0].format].width(p.runs[0].text) : 0;
    if (p.runs.empty()) {
        addLine(fonts, *pl, 0, 0, 0);
    } else if (oneRun && oneRunWidth + pf.indent <= avail) {
        FontInfo &fi = fonts[p.runs[0].format];
        const QString &t = p.runs[0].text;
        const qreal w = oneRunWidth;
        int trailingSpaces = 0;
        while (trailingSpaces < t.size() && t[t.size() - 1 - trailingSpaces] == QLatin1Char(' '))
            ++trailingSpaces;
        pl->frags.push_back(Frag{0, 0, int(t.size()), qreal(pf.indent), w});
        addLine(fonts, *pl, 0, pf.indent + w, trailingSpaces * fi.space);
    } else {
        breakLines(fonts, *pl, avail, smallestPercent);
    }
    int h = pf.before + pf.after;
    for (const Line &l : pl->lines)
        h += l.height;
    pl->height = h;
    return pl;
}

} // namespace qtf
