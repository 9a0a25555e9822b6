#pragma once

// QTF, the rich-text markup every printout is written in, and the document
// model our layout engine works on. All sizes are in dots (600 per inch).

#include "qtf/chunkedlist.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <algorithm>
#include <memory>
#include <utility>
#include <variant>
#include <vector>

// Makes data text (names, codes, document numbers) safe to put into QTF: a
// backtick before every printable ASCII character that is not a letter or a
// digit, a newline becomes a paragraph end "&", other control characters are
// dropped. Every print routine passes database text through this.
QString qtfEscape(QStringView text);
// Each of the texts escaped so, for a pattern's fields.
QStringList qtfEscaped(const QStringList &texts);

// What a table's column holds, for the table code "w": the texts that may be
// its widest line, in the regular and the bold face, and whether its text
// breaks into lines (names, descriptions). A column whose text does not
// break holds each text on one line (figures, dates, codes); stated with no
// text, it is empty. One whose text breaks gives what its widest line leaves
// of its share and takes nothing; stated with no text, it keeps its share.
struct WidestTexts {
    bool breaks = false;
    QStringList regular, bold;
};

// The code "w" stating each column's widest texts, for a table's opening
// codes ("{{2:2:3~w... "), measured at size `size` (as "[N" sets it), or at
// the size in force where the code stands when size is -1: the layout gives a
// column too narrow for them the room other columns do not need before it
// sets any of them smaller.
QString qtfWidest(const std::vector<WidestTexts> &columns, int size = -1);
// The few longest of texts by characters, for a column's widest texts: of
// figures in one face the widest is among them, and of lines of text nearly.
QStringList longestTexts(QStringList texts, int keep = 3);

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

// The widest texts of a table's columns, as its code "w" states them (see
// WidestTexts), each with the format it is measured in. Shared by the copies of the table's codes
// that every cell carries; equal by what they state.
struct ColumnWidths {
    struct Column {
        bool breaks = false;
        std::vector<std::pair<QString, int>> texts; // text, format
        bool operator==(const Column &) const = default;
    };
    std::shared_ptr<const std::vector<Column>> columns; // null: nothing stated
    int sides = 0;                                      // the borders and margins of a cell, left and right, where stated

    bool stated() const { return columns != nullptr; }
    bool operator==(const ColumnWidths &o) const
    {
        return sides == o.sides && (columns == o.columns || (columns && o.columns && *columns == *o.columns));
    }
};

struct TableFormat {
    int frame = 10, grid = 4;
    Rgb frameColor = 0xff000000, gridColor = 0xff000000;
    int leftIndent = 0, rightIndent = 0, before = 0, after = 0;
    int headerRows = 0;
    bool keep = false;
    bool pageBreak = false;
    ColumnWidths widest;
    bool operator==(const TableFormat &) const = default;
};

struct Table {
    TableFormat format;
    std::vector<int> widths;             // relative, one per column
    ChunkedList<std::vector<Cell>> rows; // every row has widths.size() cells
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

// A long document read a piece at a time, for the layout of long reports.
// One quick pass over the text finds the top-level blocks, each top-level
// table's final format and shape and the fault that stops the parse, if any,
// keeping no text; a paragraph's runs and a table's rows are read when they
// are asked for and let go when others are. What is read is exactly what
// parse() gives. The stream keeps the text (shared, not copied).
//
// An open stream takes its text in parts (append) until it is closed: the
// pass reads each part on from where it stopped, and the document holds what
// the text so far makes of it: the top-level blocks finished and the rows
// finished of a top-level table still being written. A part can change what
// the earlier parts made (a table's format or shape set in a later cell, a
// fault that drops the table); append and close then say so, and whatever
// was laid out of the document before must be laid out again. Once closed,
// the document is the one the whole text makes.
class Stream {
public:
    // A whole text: the same as an open stream of it, closed at once.
    explicit Stream(const QString &text);
    // An open stream whose text begins with first.
    struct Open {};
    Stream(const QString &first, Open);
    ~Stream();
    Stream(const Stream &) = delete;
    Stream &operator=(const Stream &) = delete;

    // Every top-level block, with the formats and the error of parse(); a
    // top-level paragraph holds its runs and a top-level table its rows only
    // while they are loaded (a table's other rows are empty).
    const Document &document() const;
    // Loads top-level paragraph `block`, letting go of the one loaded before.
    void loadParagraph(int block);
    // Loads rows [first, last] of top-level table `block`, letting go of
    // every other row loaded.
    void loadRows(int block, int first, int last);

    // The text so far.
    const QString &text() const;
    bool isOpen() const;
    // The top-level table still being written, whose rows may go on in the
    // text to come: its block; -1 when none (or the text is whole).
    int openTable() const;
    // Adds more text to an open stream (nothing once closed; byte 0 ends the
    // text and closes the stream) and reads it. True when the document made
    // of the text before changed other than by blocks and rows added at its
    // end; the blocks and rows loaded are then let go.
    bool append(QStringView more);
    // The text is whole: reads it to its end. True as append.
    bool close();

    // The characters of the text read so far, those read again counted
    // again: the work the stream has done, for tests.
    qint64 charactersRead() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// The text of a document: paragraphs end with '\n', cells are separated by
// '\t', rows end with '\n'. For tests and searches.
QString plainText(const Document &doc);

} // namespace qtf
