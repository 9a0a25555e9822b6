#pragma once

#include <QString>
#include <QStringView>
#include <memory>
#include <variant>
#include <vector>

// QTF, the rich-text markup every printout is written in, and the document
// model our layout engine works on. All sizes are in dots (600 per inch).

// Makes data text (names, codes, document numbers) safe to put into QTF: a
// backtick before every printable ASCII character that is not a letter or a
// digit, a newline becomes a paragraph end "&", other control characters are
// dropped. Every print routine passes database text through this.
QString qtfEscape(QStringView text);

namespace qtf {

// A colour as Qt's QRgb holds it (0xAARRGGBB), named here so the markup and
// its model need no Gui; the layout paints it as a QRgb.
using Rgb = unsigned int;

enum class Face : unsigned char { Sans, Serif, Mono };
enum class Align : unsigned char { Left, Center, Right, Justify };
enum class VAlign : unsigned char { Top, Center, Bottom };

struct CharFormat {
    int height = 100; // dots
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeout = false;
    Face face = Face::Sans;
    Rgb ink = 0xff000000;
    Rgb paper = 0; // transparent
    bool operator==(const CharFormat &) const = default;
};

struct ParaFormat {
    Align align = Align::Left;
    bool pageBreak = false; // start on a new page
    bool keep = false;
    bool keepNext = false;
    int before = 0, after = 0, leftMargin = 0, rightMargin = 0, indent = 0;
    bool operator==(const ParaFormat &) const = default;
};

// A piece of text in one character format (an index into Document::formats).
struct Run {
    QString text; // '\t' stands for a tab
    int format = 0;
};

struct Paragraph {
    ParaFormat format;
    std::vector<Run> runs;
    int markFormat = 0; // the font of an empty paragraph's line
    bool empty() const { return runs.empty(); }
};

struct Table;
using Block = std::variant<Paragraph, std::unique_ptr<Table>>;

struct CellFormat {
    // left, top, right, bottom
    int border[4] = {0, 0, 0, 0};
    int margin[4] = {25, 15, 25, 15};
    VAlign valign = VAlign::Center;
    Rgb paper = 0xffffffff;
    Rgb borderColor = 0xff000000;
    int minHeight = 0;
    bool keep = false;
    bool round = false;
};

struct Cell {
    CellFormat format;
    int colSpan = 0;      // additional columns
    int rowSpan = 0;      // additional rows
    bool covered = false; // inside another cell's span; text discarded
    std::vector<Block> blocks;
};

struct TableFormat {
    int frame = 10, grid = 4;
    Rgb frameColor = 0xff000000, gridColor = 0xff000000;
    int leftIndent = 0, rightIndent = 0, before = 0, after = 0;
    int headerRows = 0;
    bool keep = false;
    bool pageBreak = false;
};

struct Table {
    TableFormat format;
    std::vector<int> widths;             // relative, one per column
    std::vector<std::vector<Cell>> rows; // every row has widths.size() cells
    int columns() const { return int(widths.size()); }
};

struct Document {
    std::vector<CharFormat> formats{CharFormat{}};
    std::vector<Block> blocks;
    QString error; // empty when the text parsed cleanly
};

// Parses QTF. Never fails: on a fatal error the parse stops, the paragraph in
// progress is kept, open tables are dropped, and a red error paragraph
// "ERROR: <message>: <next input>" is appended; error() then names it.
Document parse(QStringView text);

// The text of a document: paragraphs end with '\n', cells are separated by
// '\t', rows end with '\n'. For tests and searches.
QString plainText(const Document &doc);

} // namespace qtf
