#pragma once

// A paragraph broken into lines at a width: which piece of which run goes on
// which line, where, and how tall each line is. Inside the layout only.

#include "qtf/layout/fonts.h"
#include "qtf/qtf.h"

#include <memory>
#include <vector>

namespace qtf {

// A piece of one run on one line (a tab: no characters, its width the gap).
struct Frag {
    int run = 0;
    int start = 0;
    int len = 0;
    qreal x = 0; // from the line's start
    qreal width = 0;
    int pixelSize = 0; // a word set smaller to fit its line; 0: the run's own size
};

struct Line {
    int fragBegin = 0, fragEnd = 0;
    qreal width = 0; // without trailing spaces
    qreal ascent = 0;
    int height = 0;
};

struct ParaLayout {
    const Paragraph *para = nullptr;
    int width = 0;
    std::vector<Frag> frags;
    std::vector<Line> lines;
    int height = 0; // lines plus spacing before and after
};

// The smallest share of its own size a word is set at in a table that states
// its columns' widths (a report's): four fifths of a report's 8-point body is
// about 6.5 points, the size of fine print, and about 8 pixels high in the
// report window at 100 %; anything smaller is no longer read at a glance.
constexpr int kReadablePercent = 80;

// Paragraph p laid out at width (its margins inside it). Lines break at
// spaces and tabs; a word wider than a line of its own is set in a smaller
// size that fits, never cut: a figure cut in two reads as two figures.
// Never smaller than smallestPercent of its own size (0: any): a word that
// does not fit even so is set at that size, running past its line.
// An empty paragraph has one line of its mark's height.
std::unique_ptr<ParaLayout> layoutPara(FontCache &fonts, const Paragraph &p, int width, int smallestPercent = 0);

} // namespace qtf
