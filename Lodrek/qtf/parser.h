#pragma once

// The markup's parser: its tokens, and the blocks they make. Inside the qtf
// library only; parse() and Stream read through it.

#include "qtf/qtf.h"
#include "qtf/tableshape.h"

#include <QString>
#include <QStringView>
#include <QtGlobal>
#include <map>
#include <tuple>
#include <vector>

namespace qtf {

// The character formats of a document, each kept once, found by value.
class FormatIndex {
public:
    explicit FormatIndex(std::vector<CharFormat> &formats);
    // The index of f in the document's formats, added when new.
    int operator()(const CharFormat &f);

private:
    using Key = std::tuple<int, bool, bool, bool, bool, int, Rgb, Rgb>;
    static Key key(const CharFormat &f);
    std::vector<CharFormat> &m_formats;
    std::map<Key, int> m_indexes;
};

// The formatting in force: "[" saves it and "]" takes it back.
struct State {
    CharFormat chr;
    ParaFormat para;
};

// A state saved by "[", with the index of its character format, so that "]"
// needs no look-up.
struct Saved {
    State state;
    int formatIndex = 0;
};

// What the codes of a table's cells set: the format of the whole table, the
// format of the cell (carried to the next cell) and the cell's spans.
struct CellCodes {
    TableFormat table;
    CellFormat cell;
    int colSpan = 0, rowSpan = 0;
};

// A top-level table as written: its final format and widths, its rows, and
// its cells written with a span in writing order.
struct WrittenTable {
    TableFormat format;
    std::vector<int> widths;
    int rows = 0;
    std::vector<SpanCell> spans;
};

// Where a parser puts what it finishes at the top level, numbered as in the
// text: each paragraph, and of a table each row as it is written, then the
// table when it ends. A parser that keeps no text hands over paragraphs
// without runs and rows without cells. A plain Sink lets everything go.
class Sink {
public:
    virtual ~Sink() = default;
    virtual void paragraph(int /*block*/, Paragraph && /*paragraph*/) {}
    virtual void row(int /*block*/, int /*row*/, std::vector<Cell> && /*cells*/) {}
    virtual void table(int /*block*/, WrittenTable && /*table*/) {}
};

// A table being written.
struct TableBuilder {
    bool top = false; // a top-level table: its rows are handed over as they are finished
    std::vector<int> widths;
    CellCodes codes;                     // of the cell being written
    std::vector<Block> cellBlocks;       // the blocks of the cell being written
    qint64 cells = 0;                    // cells finished
    std::vector<Cell> row;               // the row being written
    ChunkedList<std::vector<Cell>> rows; // the rows of a table inside a cell
    std::vector<SpanCell> spans;         // the cells written with a span
};

// The parser at the end of a token after which a top-level block or a row of
// a top-level table was finished: a later parse takes the text up from here.
struct Checkpoint {
    int block = 0; // top-level blocks finished
    int row = 0;   // rows finished of the top-level table being written
    qsizetype pos = 0;
    State state;
    std::vector<Saved> stack;
    int formatIndex = 0;
    ParaFormat lastPara;
    bool afterTable = false;
    bool pendingBreak = false;
    struct Open {
        std::vector<int> widths;
        CellCodes codes;
        qint64 cells = 0;
    };
    std::vector<Open> tables; // no text is open at such a place
    // Whether this place lies at or before (block, row).
    bool atOrBefore(int b, int r) const { return block < b || (block == b && row <= r); }
};

// What a step of the parser came to.
enum class Step : unsigned char {
    Read,     // a token was read
    NeedMore, // an open text ends inside the next token: nothing of it was read
    End,      // the text is read to its end: finish() closes what is open
    Fault,    // the markup is at fault where the parser stands: fail() says so
};

// Reads markup a token at a time, handing what it finishes at the top level
// to its sink. A parser that keeps no text (the outline of a stream) reads
// the same tokens and finishes the same blocks and rows, building no runs,
// cells or tables inside cells.
//
// The text may be open: its end is then not the end of the markup, and a
// step that would read a token running into it reads nothing and says
// Step::NeedMore. Given a longer text, the parser goes on from where it
// stopped. A token is read whole or not at all.
class Parser {
public:
    Parser(QStringView text, FormatIndex &formats, Sink &sink, bool keepText);

    void setOpen(bool open) { m_open = open; }
    // The same text, longer (or moved): what was read of it stays read.
    void setText(QStringView text) { m_text = text; }
    // Counts the characters the steps read into *read.
    void countReading(qint64 *read) { m_read = read; }

    // Reads one token.
    Step step()
    {
        if (m_pos >= m_text.size())
            return m_open ? Step::NeedMore : Step::End;
        const qsizetype from = m_pos;
        const Step s = token();
        if (m_read)
            *m_read += m_pos - from;
        return s;
    }
    // Reads tokens while there are any to read.
    Step readOn()
    {
        Step s;
        while ((s = step()) == Step::Read) {}
        return s;
    }
    // Closes what is still open at the end of the text.
    void finish();
    // After Step::Fault: keeps what was read, drops the open tables, and puts
    // the paragraph in progress and the fault's message in red, as top-level
    // blocks, into out; returns that message.
    QString fail(std::vector<Block> &out);

    // Where the parse stands: the top-level blocks finished, and the rows
    // finished of the top-level table being written.
    int blocksDone() const { return m_blocks; }
    int rowsDone() const { return m_rows; }
    // Whether a later parse could take the text up from here: no text open
    // and no table inside a cell.
    bool restartable() const { return !m_hasText && m_tables.size() <= 1; }
    Checkpoint checkpoint() const;
    void restore(const Checkpoint &cp);

    // The top-level table being written (null when none), and whether it
    // starts a page because of a break before it.
    const TableBuilder *openTopTable() const { return m_tables.empty() ? nullptr : &m_tables.front(); }
    bool pendingBreak() const { return m_pendingBreak; }

private:
    // Inlined wherever used, as the reading of a character must be.
    [[gnu::always_inline]] char16_t peek(qsizetype off = 0)
    {
        const qsizetype i = m_pos + off;
        if (i < m_text.size()) [[likely]]
            return m_text[i].unicode();
        m_past = true;
        return char16_t(0);
    }
    bool atEnd() const { return m_pos >= m_text.size(); }
    // Codes that ran past the end of an open text are read again from
    // start once more has come: nothing of them counts but their reading.
    bool cutShort(qsizetype start)
    {
        if (!m_open || !m_past)
            return false;
        if (m_read)
            *m_read += m_pos - start;
        m_pos = start;
        return true;
    }
    Step fault(const QString &message)
    {
        m_fault = message;
        return Step::Fault;
    }
    // A fault in the codes being read: false.
    bool invalid(const QString &message)
    {
        m_fault = message;
        return false;
    }
    bool endOfText();

    [[gnu::noinline]] Step token();
    Step openRun();
    Step closeRun();
    Step escape();
    Step group();
    Step pair(char16_t c);
    Step hexChar();
    Step beginTable();
    Step endCell(bool readCodes);
    void endTable();

    bool readNumber(int &n);
    bool readColor(Rgb &color);
    bool readSide(int &border, int &margin);
    bool readCharCodes(State &s);
    bool readWidths(std::vector<int> &widths);
    bool readCellCodes(CellCodes &codes);
    bool readWidest(ColumnWidths &widest);

    Paragraph makePara(const ParaFormat &pf);
    void flushPara(bool explicitEnd);
    void addText(QStringView text);
    void addChar(QChar c) { addText(QStringView(&c, 1)); }
    Paragraph emptyLine() const;
    Cell newCell(const CellFormat &format) const;
    void finishCell(TableBuilder &tb);
    void addCell(TableBuilder &tb, Cell &&cell);

    QStringView m_text;
    FormatIndex &m_formats;
    Sink &m_sink;
    const bool m_keepText;
    bool m_open = false;
    qsizetype m_pos = 0;
    bool m_past = false; // a token's reading looked past the end of the text
    QString m_fault;     // the fault met, after Step::Fault
    State m_state;
    std::vector<Saved> m_stack;
    int m_formatIndex = 0;
    std::vector<Run> m_runs; // of the paragraph in progress, when text is kept
    bool m_hasText = false;  // the paragraph in progress has text
    ParaFormat m_lastPara;   // state at the last text or opener
    bool m_afterTable = false;
    bool m_pendingBreak = false;
    std::vector<TableBuilder> m_tables;
    int m_blocks = 0;
    int m_rows = 0;
    qint64 *m_read = nullptr;
};

} // namespace qtf
