#pragma once

#include <QString>
#include <QStringView>
#include <algorithm>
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

// A sequence kept in chunks of a fixed size that never move: a long table
// read in parts grows at the cost of what is added, where a vector would
// move all it holds now and then, and its few large chunks leave the heap
// as whole as one block would.
template <class T>
class ChunkedList {
public:
    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    T &operator[](size_t i) { return m_chunks[i / kChunk][i % kChunk]; }
    const T &operator[](size_t i) const { return m_chunks[i / kChunk][i % kChunk]; }
    T &back() { return (*this)[m_size - 1]; }
    const T &back() const { return (*this)[m_size - 1]; }

    // Elements added are T{}; those cut off go. The first chunk grows as
    // a vector, so that a short list takes only the room it needs.
    void resize(size_t n)
    {
        while (m_size < n) {
            if (m_chunks.empty() || m_chunks.back().size() == kChunk) {
                m_chunks.emplace_back();
                if (m_chunks.size() > 1)
                    m_chunks.back().reserve(kChunk);
            }
            std::vector<T> &c = m_chunks.back();
            const size_t add = std::min(n - m_size, kChunk - c.size());
            c.resize(c.size() + add);
            m_size += add;
        }
        while (m_size > n) {
            std::vector<T> &c = m_chunks.back();
            const size_t cut = std::min(m_size - n, c.size());
            c.resize(c.size() - cut);
            m_size -= cut;
            if (c.empty())
                m_chunks.pop_back();
        }
    }
    void push_back(T &&v)
    {
        resize(m_size + 1);
        back() = std::move(v);
    }
    void clear()
    {
        m_chunks.clear();
        m_size = 0;
    }

    template <class List, class Item>
    class Iter {
    public:
        Iter(List *list, size_t i) : m_list(list), m_i(i) {}
        Item &operator*() const { return (*m_list)[m_i]; }
        Item *operator->() const { return &(*m_list)[m_i]; }
        Iter &operator++()
        {
            ++m_i;
            return *this;
        }
        bool operator==(const Iter &o) const { return m_i == o.m_i; }

    private:
        List *m_list;
        size_t m_i;
    };
    using iterator = Iter<ChunkedList, T>;
    using const_iterator = Iter<const ChunkedList, const T>;
    iterator begin() { return {this, 0}; }
    iterator end() { return {this, m_size}; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, m_size}; }

private:
    static constexpr size_t kChunk = 4096;
    std::vector<std::vector<T>> m_chunks; // all but the last full
    size_t m_size = 0;
};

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
// An open stream takes its text in parts (append) until it is closed: each
// part is read on as it comes, and the document holds what the text so far
// makes of it: the top-level blocks finished and the rows finished of a
// top-level table still being written. A part can change what the earlier
// parts made (a table's format or shape set in a later cell, a fault that
// drops the table); append and close then say so, and whatever was laid out
// of the document before must be laid out again. Once closed, the document is
// the one the whole text makes.
class Stream {
public:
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
