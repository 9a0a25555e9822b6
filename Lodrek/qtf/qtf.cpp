#include "qtf/qtf.h"

#include <algorithm>
#include <climits>
#include <limits>
#include <map>
#include <span>
#include <tuple>
#include <unordered_map>

QString qtfEscape(QStringView text)
{
    QString out;
    out.reserve(text.size() + text.size() / 4);
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u == '\n') {
            out += QLatin1Char('&');
        } else if (u < 32) {
            continue; // other control characters (NUL, group escape, tab, CR) have no place in QTF
        } else if (u >= 0x21 && u <= 0x7e && !((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9'))) {
            out += QLatin1Char('`');
            out += c;
        } else {
            out += c;
        }
    }
    return out;
}

namespace qtf {
namespace {

constexpr int kFontHeights[10] = {50, 67, 84, 100, 134, 167, 200, 234, 300, 400};
constexpr int kMaxNumber = 100000; // larger numbers are clamped: no size in a printout comes near it
constexpr int kMaxDepth = 64;      // nested tables beyond this are an error, so layout recursion stays bounded
// A stream can take the text up again at least every this many top-level
// blocks or top-level table rows: a page is found within a few hundred rows'
// reading, and the places kept, each a few small allocations made between
// the parts of an open text, stay few enough not to break up the heap
// (every 32 rows made a long report's PDF up to half again as slow).
constexpr int kCheckpointEvery = 512;
// An open text keeps its last place after a finished row within this many
// characters of its end.
constexpr qsizetype kResumeWindow = 4096;

struct State {
    CharFormat chr;
    ParaFormat para;
};

// An opaque colour of three channels, as Qt's qRgb makes it.
constexpr Rgb rgb(int r, int g, int b) { return (0xffu << 24) | ((r & 0xffu) << 16) | ((g & 0xffu) << 8) | (b & 0xffu); }

// A state saved by "[", with the index of its character format, so that
// "]" needs no look-up.
struct Saved {
    State state;
    int formatIndex = 0;
};

Rgb digitColor(int d)
{
    static constexpr Rgb colors[10] = {0xff000000, 0xffc0c0c0, 0xffffffff, 0xffff0000, 0xff008000,
                                       0xff0000ff, 0xffff8080, 0xfff0f0f0, 0xffc0ffff, 0xffffff00};
    return colors[std::clamp(d, 0, 9)];
}

struct ParseError {
    QString message;
};

// An open text ended inside a token: the token is read once more text has come.
struct NeedMore {};

// ---- the shape of a table: spans, covered cells, rows and columns that go ----

// A cell written with a column or row span, where it was written.
struct SpanCell {
    int row = 0, col = 0, colSpan = 0, rowSpan = 0;
};

// What the markup's rules make of a table from the spans its cells were
// written with: spans clamped at the table's edges, the cells they cover
// (text discarded), and the rows and columns after the first that no cell
// starts in removed, the spans through them shrunk and a removed column's
// width given to its left neighbour. Worked out from the spans alone, so a
// long table read a row at a time gets the same rows as one read whole.
class TableShape {
public:
    TableShape() = default;
    TableShape(int rows, const std::vector<int> &widths, std::span<const SpanCell> spans)
        : m_rows(rows), m_cols(int(widths.size())), m_widths(widths), m_coveredInCol(widths.size(), 0)
    {
        const int cols = m_cols;
        std::unordered_map<int, int> coveredInRow;
        cover(spans, coveredInRow);
        if (!goes(coveredInRow))
            return;
        // Counted with prefix sums, so that long tables stay linear.
        m_keptRowsBefore.assign(size_t(rows) + 1, 0);
        for (int r = 0; r < rows; ++r) {
            const auto it = coveredInRow.find(r);
            const bool starts = r == 0 || it == coveredInRow.end() || it->second < cols;
            m_keptRowsBefore[size_t(r) + 1] = m_keptRowsBefore[size_t(r)] + (starts ? 1 : 0);
        }
        m_keptColsBefore.assign(size_t(cols) + 1, 0);
        for (int c = 0; c < cols; ++c) {
            const bool starts = c == 0 || !colCovered(c);
            m_keptColsBefore[size_t(c) + 1] = m_keptColsBefore[size_t(c)] + (starts ? 1 : 0);
        }
        for (auto &[at, span] : m_cells) {
            if (span.covered)
                continue;
            const int r = int(at / cols), c = int(at % cols);
            span.rowSpan = m_keptRowsBefore[size_t(r + span.rowSpan) + 1] - m_keptRowsBefore[size_t(r) + 1];
            span.colSpan = m_keptColsBefore[size_t(c + span.colSpan) + 1] - m_keptColsBefore[size_t(c) + 1];
        }
        std::vector<int> kept;
        for (int c = 0; c < cols; ++c) {
            if (colKept(c))
                kept.push_back(m_widths[size_t(c)]);
            else
                kept.back() += m_widths[size_t(c)];
        }
        m_widths = std::move(kept);
    }

    // The same table written on to `rows` rows, `spans` the spans of the
    // rows added: only for a shape that removes nothing and whose spans end
    // within its rows. False, the shape spoilt, when something must go now:
    // the table is then shaped anew.
    bool extend(int rows, std::span<const SpanCell> spans)
    {
        m_rows = rows;
        std::unordered_map<int, int> coveredInRow;
        cover(spans, coveredInRow);
        return !goes(coveredInRow);
    }

    // Whether rows or columns go.
    bool removes() const { return !m_keptRowsBefore.empty() || !m_keptColsBefore.empty(); }
    // Rows and widths of the table as it comes out.
    int rows() const { return m_keptRowsBefore.empty() ? m_rows : m_keptRowsBefore.back(); }
    const std::vector<int> &widths() const { return m_widths; }
    // The row a written row becomes, -1 when it goes.
    int keptRow(int written) const
    {
        if (m_keptRowsBefore.empty())
            return written;
        return m_keptRowsBefore[size_t(written) + 1] > m_keptRowsBefore[size_t(written)] ? m_keptRowsBefore[size_t(written)] : -1;
    }
    // The written row a row of the result was.
    int writtenRow(int kept) const
    {
        if (m_keptRowsBefore.empty())
            return kept;
        // The first written row after which kept + 1 rows are kept.
        const auto it = std::lower_bound(m_keptRowsBefore.begin() + 1, m_keptRowsBefore.end(), kept + 1);
        return int(it - m_keptRowsBefore.begin()) - 1;
    }
    // Written row `row`, its cells as written, made what the table holds.
    std::vector<Cell> apply(int row, std::vector<Cell> &&cells) const
    {
        if (m_cells.empty() && m_keptColsBefore.empty())
            return std::move(cells);
        if (m_keptColsBefore.empty()) {
            // Every column kept: the cells stay where they are.
            for (int c = 0; c < int(cells.size()); ++c)
                spanCell(row, c, cells[size_t(c)]);
            return std::move(cells);
        }
        std::vector<Cell> out;
        out.reserve(m_widths.size());
        for (int c = 0; c < int(cells.size()); ++c) {
            if (!colKept(c))
                continue;
            Cell &cell = cells[size_t(c)];
            spanCell(row, c, cell);
            out.push_back(std::move(cell));
        }
        return out;
    }

private:
    struct CellSpan {
        bool covered = false;
        int colSpan = 0, rowSpan = 0;
    };
    qint64 key(int row, int col) const { return qint64(row) * m_cols + col; }

    // Gives written cell (row, c) its span, or covers it.
    void spanCell(int row, int c, Cell &cell) const
    {
        const auto it = m_cells.find(key(row, c));
        if (it == m_cells.end())
            return;
        cell.covered = it->second.covered;
        cell.colSpan = it->second.colSpan;
        cell.rowSpan = it->second.rowSpan;
        if (cell.covered)
            cell.blocks.clear();
    }

    // Works in the spans, counting the cells they cover in each row.
    void cover(std::span<const SpanCell> spans, std::unordered_map<int, int> &coveredInRow)
    {
        // In writing order a span covers only cells written after it, so a
        // covered cell's own span is never used, and a cell that is given a
        // span is never covered later.
        for (const SpanCell &sc : spans) {
            const qint64 at = key(sc.row, sc.col);
            if (const auto it = m_cells.find(at); it != m_cells.end() && it->second.covered)
                continue;
            const int cs = std::clamp(sc.colSpan, 0, m_cols - 1 - sc.col);
            const int rs = std::clamp(sc.rowSpan, 0, m_rows - 1 - sc.row);
            m_cells[at] = CellSpan{false, cs, rs};
            for (int rr = sc.row; rr <= sc.row + rs; ++rr)
                for (int cc = sc.col; cc <= sc.col + cs; ++cc)
                    if ((rr != sc.row || cc != sc.col) && m_cells.try_emplace(key(rr, cc), CellSpan{true, 0, 0}).second) {
                        ++coveredInRow[rr];
                        ++m_coveredInCol[size_t(cc)];
                    }
        }
    }
    // Whether a column after the first is covered in every row.
    bool colCovered(int c) const
    {
        const int n = m_coveredInCol[size_t(c)];
        return n > 0 && n == m_rows;
    }
    // Whether a row of those counted or a column goes.
    bool goes(const std::unordered_map<int, int> &coveredInRow) const
    {
        for (const auto &[r, n] : coveredInRow)
            if (r > 0 && n == m_cols)
                return true;
        for (int c = 1; c < m_cols; ++c)
            if (colCovered(c))
                return true;
        return false;
    }
    bool colKept(int c) const
    {
        return m_keptColsBefore.empty() || m_keptColsBefore[size_t(c) + 1] > m_keptColsBefore[size_t(c)];
    }

    int m_rows = 0, m_cols = 0;
    std::vector<int> m_widths;
    std::vector<int> m_keptRowsBefore; // empty: every row kept
    std::vector<int> m_keptColsBefore; // empty: every column kept
    // Cells written with a span (their final spans) and covered cells.
    std::unordered_map<qint64, CellSpan> m_cells;
    std::vector<int> m_coveredInCol; // covered cells by column
};

// Applies the shape to a table read whole.
void normalize(Table &t)
{
    const int rows = int(t.rows.size());
    std::vector<SpanCell> spans;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < t.columns(); ++c) {
            const Cell &cell = t.rows[size_t(r)][size_t(c)];
            if (cell.colSpan != 0 || cell.rowSpan != 0)
                spans.push_back(SpanCell{r, c, cell.colSpan, cell.rowSpan});
        }
    if (spans.empty())
        return;
    const TableShape shape(rows, t.widths, spans);
    ChunkedList<std::vector<Cell>> kept;
    for (int r = 0; r < rows; ++r)
        if (shape.keptRow(r) >= 0)
            kept.push_back(shape.apply(r, std::move(t.rows[size_t(r)])));
    t.rows = std::move(kept);
    t.widths = shape.widths();
}

// ---- the parser ----

// Full: the whole document. Skim: nothing kept but the outline a Stream
// needs (top-level blocks, tables' formats and spans, places to take the
// text up again). Stream: the document from a checkpoint on, each top-level
// block and each row of a top-level table handed over as it is finished.
enum class Mode : unsigned char { Full, Skim, Stream };

struct TableBuilder {
    Table table; // format and widths; the rows too when the table is kept whole
    CellFormat cellFormat;
    int colSpan = 0, rowSpan = 0;
    std::vector<Block> cellBlocks; // blocks of the cell being written
    // The top-level table of a skim or a stream: its rows are handed over
    // (or only counted) as they are finished, never kept.
    bool handedOver = false;
    qint64 cells = 0;            // cells finished, when handed over
    std::vector<Cell> row;       // the row being written, when handed over
    std::vector<SpanCell> spans; // skim: the cells written with a span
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
        TableFormat format;
        std::vector<int> widths;
        CellFormat cellFormat;
        int colSpan = 0, rowSpan = 0;
        qint64 cells = 0;
    };
    std::vector<Open> tables; // no text is open at such a place
    // Whether this place lies at or before (block, row).
    bool atOrBefore(int b, int r) const { return block < b || (block == b && row <= r); }
};

// What a skim finds.
struct Outline {
    struct TopBlock {
        bool table = false;
        TableFormat format;
        std::vector<int> widths;
        int rows = 0; // as written
        std::vector<SpanCell> spans;
    };
    std::vector<TopBlock> blocks;
    std::vector<Checkpoint> checkpoints;
};

// A top-level block or row finished in a stream.
struct Handed {
    int block = 0;       // the top-level block it is or belongs to
    int row = -1;        // a row of the table as written; -1: the block itself was finished
    Paragraph paragraph; // a finished paragraph
    std::vector<Cell> cells;
};

class Parser {
public:
    // Top-level blocks of a full parse, and the paragraphs a fault leaves,
    // go to top; character formats are looked up in and added to formats.
    Parser(QStringView text, Mode mode, std::vector<CharFormat> &formats, std::vector<Block> &top)
        : m_text(text), m_mode(mode), m_formats(formats), m_top(top)
    {
        // Byte 0 ends the input.
        const qsizetype nul = m_text.indexOf(QChar(0));
        if (nul >= 0)
            m_text = m_text.left(nul);
        if (m_formats.empty())
            m_formats.push_back(CharFormat{});
        for (int i = 0; i < int(m_formats.size()); ++i)
            m_formatIndexes.emplace(formatKey(m_formats[size_t(i)]), i);
        m_formatIndex = 0;
    }

    void setOutline(Outline *outline)
    {
        m_outline = outline;
        m_outline->checkpoints.push_back(checkpoint());
    }

    // An open text: its end is not the end of the input, and a token that
    // runs into it throws NeedMore (see rollBack).
    void setOpen(bool open) { m_open = open; }
    // The same text, longer (or moved): what was read of it stays read.
    void setText(QStringView text) { m_text = text; }
    // Counts the characters the steps read into *read.
    void countReading(qint64 *read) { m_read = read; }
    // Formats another parser of the same document added since.
    void adoptFormats()
    {
        for (int i = int(m_formatIndexes.size()); i < int(m_formats.size()); ++i)
            m_formatIndexes.emplace(formatKey(m_formats[size_t(i)]), i);
    }

    // Reads to the end; the fault's text, empty when the text parsed cleanly.
    QString run()
    {
        try {
            while (step()) {}
            finish();
            return {};
        } catch (const ParseError &e) {
            return fail(e);
        }
    }

    // Reads one token; false at the end of the text (then finish()).
    bool step()
    {
        if (atEnd())
            return false;
        const int blocks = m_blocks, rows = m_rows;
        const qsizetype from = m_pos;
        token();
        if (m_read)
            *m_read += m_pos - from;
        const bool finished = m_blocks != blocks || m_rows != rows;
        if (m_outline && finished)
            ++m_sinceCheckpoint;
        // Near the end of an open text, every place after a finished block
        // or row is kept to go back to, should the text end inside the next
        // token: what is read of the text so far is then at most a row short.
        if (m_open && finished && m_text.size() - m_pos <= kResumeWindow && !hasRuns() && m_tables.size() <= 1) {
            m_resume = checkpoint();
            m_resumeSinceCheckpoint = m_sinceCheckpoint;
        }
        // A place is kept only where no text is open (a group of literal
        // text may end a paragraph and go on with the next).
        if (m_outline && finished && m_sinceCheckpoint >= kCheckpointEvery && !hasRuns() && m_tables.size() <= 1) {
            m_sinceCheckpoint = 0;
            m_outline->checkpoints.push_back(checkpoint());
        }
        return true;
    }

    // Closes what is still open at the end of the text.
    void finish()
    {
        flushPara(false);
        while (!m_tables.empty())
            endTable();
        m_pendingBreak = false;
    }

    // Keeps what was read, drops open tables and reports the fault in red.
    QString fail(const ParseError &e)
    {
        m_tables.clear();
        if (m_mode != Mode::Skim && !m_runs.empty())
            m_top.push_back(makePara(m_lastPara));
        m_runs.clear();
        CharFormat ef;
        ef.height = 84;
        ef.bold = true;
        ef.underline = true;
        ef.ink = 0xffff0000;
        const QString msg = QStringLiteral("ERROR: ") + e.message + QStringLiteral(": ")
            + m_text.mid(std::min(m_pos, m_text.size()), 20).toString();
        const int format = formatIndex(ef);
        if (m_mode != Mode::Skim) {
            Paragraph p;
            p.runs.push_back(Run{msg, format});
            p.markFormat = format;
            m_top.push_back(std::move(p));
        }
        return msg;
    }

    Checkpoint checkpoint() const
    {
        Checkpoint cp;
        cp.block = m_blocks;
        cp.row = m_rows;
        cp.pos = m_pos;
        cp.state = m_state;
        cp.stack = m_stack;
        cp.formatIndex = m_formatIndex;
        cp.lastPara = m_lastPara;
        cp.afterTable = m_afterTable;
        cp.pendingBreak = m_pendingBreak;
        for (const TableBuilder &tb : m_tables)
            cp.tables.push_back(
                Checkpoint::Open{tb.table.format, tb.table.widths, tb.cellFormat, tb.colSpan, tb.rowSpan, tb.cells});
        return cp;
    }

    void restore(const Checkpoint &cp)
    {
        m_blocks = cp.block;
        m_rows = cp.row;
        m_pos = cp.pos;
        m_state = cp.state;
        m_stack = cp.stack;
        m_formatIndex = cp.formatIndex;
        m_lastPara = cp.lastPara;
        m_afterTable = cp.afterTable;
        m_pendingBreak = cp.pendingBreak;
        m_runs.clear();
        m_skimRuns = false;
        m_tables.clear();
        for (const Checkpoint::Open &open : cp.tables) {
            TableBuilder tb;
            tb.table.format = open.format;
            tb.table.widths = open.widths;
            tb.cellFormat = open.cellFormat;
            tb.colSpan = open.colSpan;
            tb.rowSpan = open.rowSpan;
            tb.cells = open.cells;
            tb.handedOver = m_tables.empty() && m_mode != Mode::Full;
            m_tables.push_back(std::move(tb));
        }
        m_handed.clear();
    }

    // Skim of an open text: back to the last place a later parse can take the
    // text up from (a checkpoint of the outline, or a place near the end of
    // the text kept to go back to), with what was found after it forgotten,
    // so that the text is read on from there when more of it has come.
    void rollBack()
    {
        const Checkpoint &last = m_outline->checkpoints.back();
        const Checkpoint &cp = m_resume.pos > last.pos ? m_resume : last;
        // The spans of the top-level table open at the checkpoint, written
        // before it: that table is now a finished block, or still open.
        std::vector<SpanCell> spans;
        if (!cp.tables.empty()) {
            if (int(m_outline->blocks.size()) > cp.block)
                spans = std::move(m_outline->blocks[size_t(cp.block)].spans);
            else if (!m_tables.empty())
                spans = std::move(m_tables.front().spans);
        }
        m_outline->blocks.resize(size_t(cp.block));
        restore(cp);
        // The count goes on from the place taken up: begun anew at the place
        // near the end, it would never come to a checkpoint in a text that
        // comes in parts of fewer rows than that, and every row loaded after
        // the last checkpoint would be read again from there.
        m_sinceCheckpoint = &cp == &m_resume ? m_resumeSinceCheckpoint : 0;
        if (!m_tables.empty()) {
            TableBuilder &tb = m_tables.front();
            const qint64 n = qint64(tb.table.widths.size());
            while (!spans.empty() && qint64(spans.back().row) * n + spans.back().col >= tb.cells)
                spans.pop_back();
            tb.spans = std::move(spans);
        }
    }

    // Skim: the top-level table being written (null when none), and whether
    // it starts a page because of a break before it.
    const TableBuilder *openTopTable() const { return m_tables.empty() ? nullptr : &m_tables.front(); }
    bool pendingBreak() const { return m_pendingBreak; }

    // Stream: where the parse stands, as (top-level blocks finished, rows
    // finished of the top-level table being written).
    int blocksDone() const { return m_blocks; }
    int rowsDone() const { return m_rows; }
    // Stream: what the last steps finished, in order.
    std::vector<Handed> &handed() { return m_handed; }

private:
    QStringView m_text;
    const Mode m_mode;
    std::vector<CharFormat> &m_formats;
    std::vector<Block> &m_top;
    Outline *m_outline = nullptr;
    bool m_open = false;
    qsizetype m_pos = 0;
    State m_state;
    std::vector<Saved> m_stack;
    int m_formatIndex = 0;
    std::vector<Run> m_runs;
    bool m_skimRuns = false; // skim: the paragraph in progress has text
    ParaFormat m_lastPara;   // state at the last text or opener
    bool m_afterTable = false;
    bool m_pendingBreak = false;
    std::vector<TableBuilder> m_tables;
    int m_blocks = 0;
    int m_rows = 0;
    int m_sinceCheckpoint = 0;
    Checkpoint m_resume;             // open text: the last place near its end right after a block or row
    int m_resumeSinceCheckpoint = 0; // m_sinceCheckpoint at m_resume
    qint64 *m_read = nullptr;
    std::vector<Handed> m_handed;
    using FormatKey = std::tuple<int, bool, bool, bool, bool, int, Rgb, Rgb>;
    std::map<FormatKey, int> m_formatIndexes;

    static FormatKey formatKey(const CharFormat &f)
    {
        return std::make_tuple(f.height, f.bold, f.italic, f.underline, f.strikeout, int(f.face), f.ink, f.paper);
    }

    bool atEnd() const { return m_pos >= m_text.size(); }
    // Inlined wherever used, as the reading of a character must be.
    [[gnu::always_inline]] char16_t peek(qsizetype off = 0) const
    {
        const qsizetype i = m_pos + off;
        if (i < m_text.size()) [[likely]]
            return m_text[i].unicode();
        return pastEnd();
    }
    // Out of the way of the reading that goes on within the text.
    [[gnu::noinline, gnu::cold]] char16_t pastEnd() const
    {
        if (m_open)
            throw NeedMore{};
        return char16_t(0);
    }
    // The text ends inside a token: a fault, or more to come in an open text.
    [[noreturn]] void endOfText()
    {
        if (m_open)
            throw NeedMore{};
        fatal(QStringLiteral("Unexpected end of text"));
    }
    [[gnu::always_inline]] bool key2(char16_t a, char16_t b) const { return peek() == a && peek(1) == b; }

    [[noreturn]] void fatal(const QString &msg) { throw ParseError{msg}; }

    bool hasRuns() const { return m_mode == Mode::Skim ? m_skimRuns : !m_runs.empty(); }

    int formatIndex(const CharFormat &f)
    {
        const FormatKey key = formatKey(f);
        const auto it = m_formatIndexes.find(key);
        if (it != m_formatIndexes.end())
            return it->second;
        m_formats.push_back(f);
        const int index = int(m_formats.size() - 1);
        m_formatIndexes.emplace(key, index);
        return index;
    }

    Paragraph makePara(const ParaFormat &pf)
    {
        Paragraph p;
        p.format = pf;
        p.runs = std::move(m_runs);
        m_runs.clear();
        p.markFormat = p.runs.empty() ? m_formatIndex : p.runs.back().format;
        return p;
    }

    // A finished top-level block: kept, outlined or handed over.
    void topBlockDone(Block *block, Outline::TopBlock &&outline)
    {
        switch (m_mode) {
        case Mode::Full:
            m_top.push_back(std::move(*block));
            break;
        case Mode::Skim:
            m_outline->blocks.push_back(std::move(outline));
            break;
        case Mode::Stream: {
            Handed h;
            h.block = m_blocks;
            if (block)
                h.paragraph = std::move(std::get<Paragraph>(*block));
            m_handed.push_back(std::move(h));
            break;
        }
        }
        ++m_blocks;
    }

    // Closes the paragraph in progress. An explicit end ("&") always makes a
    // paragraph, others only when it holds text.
    void flushPara(bool explicitEnd)
    {
        if (!explicitEnd && !hasRuns())
            return;
        ParaFormat pf = explicitEnd ? m_state.para : m_lastPara;
        const bool top = m_tables.empty();
        if (top && m_pendingBreak) {
            pf.pageBreak = true;
            m_pendingBreak = false;
        }
        if (m_mode == Mode::Skim) {
            m_skimRuns = false;
            if (top)
                topBlockDone(nullptr, {});
            return;
        }
        Block p = makePara(pf);
        if (top)
            topBlockDone(&p, {});
        else
            m_tables.back().cellBlocks.push_back(std::move(p));
    }

    void addText(QStringView text)
    {
        m_afterTable = false;
        m_lastPara = m_state.para;
        if (m_mode == Mode::Skim) {
            m_skimRuns = true;
            return;
        }
        if (!m_runs.empty() && m_runs.back().format == m_formatIndex)
            m_runs.back().text += text;
        else
            m_runs.push_back(Run{text.toString(), m_formatIndex});
    }

    void addChar(QChar c) { addText(QStringView(&c, 1)); }

    int readNumber()
    {
        if (!(peek() >= '0' && peek() <= '9'))
            fatal(QStringLiteral("Missing number"));
        long long n = 0;
        while (peek() >= '0' && peek() <= '9') {
            n = std::min<long long>(n * 10 + (peek() - '0'), kMaxNumber);
            ++m_pos;
        }
        return int(n);
    }

    Rgb readColor()
    {
        const char16_t c = peek();
        if (c >= '0' && c <= '9') {
            ++m_pos;
            return digitColor(c - '0');
        }
        if (c == '(') {
            ++m_pos;
            int parts[3] = {0, 0, 0};
            int n = 0;
            parts[n++] = std::min(readNumber(), 255);
            while (peek() == '.' && n < 3) {
                ++m_pos;
                parts[n++] = std::min(readNumber(), 255);
            }
            if (peek() != ')')
                fatal(QStringLiteral("Invalid color"));
            ++m_pos;
            if (n == 1)
                return rgb(parts[0], parts[0], parts[0]);
            return rgb(parts[0], parts[1], parts[2]);
        }
        if (atEnd())
            endOfText();
        ++m_pos; // a named colour letter; black stands in for the ones no template uses
        return 0xff000000;
    }
    // "[codes " : codes up to the first space (consumed) or newline.
    void readCharCodes()
    {
        for (;;) {
            if (atEnd())
                endOfText();
            const char16_t c = peek();
            ++m_pos;
            if (c == ' ' || c == '\n')
                return;
            CharFormat &f = m_state.chr;
            ParaFormat &p = m_state.para;
            switch (c) {
            case '0':
            case '1':
            case '2':
            case '3':
            case '4':
            case '5':
            case '6':
            case '7':
            case '8':
            case '9':
                f.height = kFontHeights[c - '0'];
                break;
            case '+':
                f.height = std::max(1, readNumber());
                break;
            case '*':
                f.bold = !f.bold;
                break;
            case '/':
                f.italic = !f.italic;
                break;
            case '_':
                f.underline = !f.underline;
                break;
            case '-':
                f.strikeout = !f.strikeout;
                break;
            case '@':
                f.ink = readColor();
                break;
            case '$':
                f.paper = readColor();
                break;
            case 'A':
                f.face = Face::Sans;
                break;
            case 'R':
                f.face = Face::Serif;
                break;
            case 'C':
                f.face = Face::Mono;
                break;
            case '<':
                p.align = Align::Left;
                break;
            case '=':
                p.align = Align::Center;
                break;
            case '>':
                p.align = Align::Right;
                break;
            case '#':
                p.align = Align::Justify;
                break;
            case 'P':
                p.pageBreak = !p.pageBreak;
                break;
            case 'k':
                p.keep = !p.keep;
                break;
            case 'K':
                p.keepNext = !p.keepNext;
                break;
            case 'b':
                p.before = readNumber();
                break;
            case 'a':
                p.after = readNumber();
                break;
            case 'l':
                p.leftMargin = readNumber();
                break;
            case 'r':
                p.rightMargin = readNumber();
                break;
            case 'i':
                p.indent = readNumber();
                break;
            default:
                break; // unknown codes are ignored
            }
        }
    }

    // One side value "N", "N/M" or "/M".
    void readSide(int &border, int &margin)
    {
        bool any = false;
        if (peek() >= '0' && peek() <= '9') {
            border = readNumber();
            any = true;
        }
        if (peek() == '/') {
            ++m_pos;
            margin = readNumber();
            any = true;
        }
        if (!any)
            fatal(QStringLiteral("Missing number"));
    }

    // Table and cell codes up to the first space.
    void readCellCodes(TableBuilder &tb)
    {
        for (;;) {
            if (atEnd())
                endOfText();
            const char16_t c = peek();
            ++m_pos;
            if (c == ' ')
                return;
            TableFormat &t = tb.table.format;
            CellFormat &f = tb.cellFormat;
            switch (c) {
            case ';':
                break;
            case 'f':
                t.frame = readNumber();
                break;
            case 'F':
                t.frameColor = readColor();
                break;
            case 'g':
                t.grid = readNumber();
                break;
            case 'G':
                t.gridColor = readColor();
                break;
            case '~':
                t.frame = t.grid = 0;
                break;
            case '<':
                t.leftIndent = readNumber();
                break;
            case '>':
                t.rightIndent = readNumber();
                break;
            case 'B':
                t.before = readNumber();
                break;
            case 'A':
                t.after = readNumber();
                break;
            case 'h':
                t.headerRows = readNumber();
                break;
            case 'K':
                t.keep = true;
                break;
            case 'P':
                t.pageBreak = true;
                break;
            case 'l':
                readSide(f.border[0], f.margin[0]);
                break;
            case 't':
                readSide(f.border[1], f.margin[1]);
                break;
            case 'r':
                readSide(f.border[2], f.margin[2]);
                break;
            case 'b':
                readSide(f.border[3], f.margin[3]);
                break;
            case 'a': {
                int b = f.border[0], m = f.margin[0];
                readSide(b, m);
                for (int i = 0; i < 4; ++i) {
                    f.border[i] = b;
                    f.margin[i] = m;
                }
                break;
            }
            case '^':
                f.valign = VAlign::Top;
                break;
            case '=':
                f.valign = VAlign::Center;
                break;
            case 'v':
                f.valign = VAlign::Bottom;
                break;
            case '@':
                f.paper = readColor();
                break;
            case 'R':
                f.borderColor = readColor();
                break;
            case 'H':
                f.minHeight = readNumber();
                break;
            case '-':
                tb.colSpan = readNumber();
                break;
            case '|':
                tb.rowSpan = readNumber();
                break;
            case '!':
                f = CellFormat{};
                break;
            case '*':
                t.frame = t.grid = 0;
                for (int i = 0; i < 4; ++i)
                    f.border[i] = f.margin[i] = 0;
                break;
            case 'k':
                f.keep = true;
                break;
            case 'o':
                f.round = true;
                break;
            default:
                fatal(QStringLiteral("Invalid cell format"));
            }
        }
    }

    void beginTable()
    {
        if (int(m_tables.size()) >= kMaxDepth)
            fatal(QStringLiteral("Tables nested too deep"));
        flushPara(false);
        m_afterTable = false;
        TableBuilder tb;
        tb.handedOver = m_tables.empty() && m_mode != Mode::Full;
        // Widths: relative integers separated by ':'; a missing first one counts as 1.
        if (peek() >= '0' && peek() <= '9')
            tb.table.widths.push_back(std::max(0, readNumber()));
        else
            tb.table.widths.push_back(1);
        while (peek() == ':') {
            ++m_pos;
            if (!(peek() >= '0' && peek() <= '9'))
                fatal(QStringLiteral("Invalid table width"));
            if (tb.table.widths.size() >= 1000)
                fatal(QStringLiteral("Too many columns"));
            tb.table.widths.push_back(readNumber());
        }
        m_tables.push_back(std::move(tb));
        readCellCodes(m_tables.back());
    }

    Cell newCell(const CellFormat &format)
    {
        Cell cell;
        cell.format = format;
        Paragraph p;
        p.markFormat = m_formatIndex;
        cell.blocks.push_back(std::move(p));
        return cell;
    }

    // A cell of a handed-over table finished (cell is unused in a skim).
    void handOverCell(TableBuilder &tb, Cell &&cell, int colSpan, int rowSpan)
    {
        const int n = int(tb.table.widths.size());
        if (m_mode == Mode::Skim) {
            if (colSpan != 0 || rowSpan != 0)
                tb.spans.push_back(SpanCell{int(tb.cells / n), int(tb.cells % n), colSpan, rowSpan});
        } else {
            tb.row.push_back(std::move(cell));
        }
        if (++tb.cells % n != 0)
            return;
        if (m_mode == Mode::Stream) {
            Handed h;
            h.block = m_blocks;
            h.row = m_rows;
            h.cells = std::move(tb.row);
            m_handed.push_back(std::move(h));
            tb.row.clear();
            tb.row.reserve(size_t(n));
        }
        ++m_rows;
    }

    void finishCell(TableBuilder &tb)
    {
        const int colSpan = tb.colSpan, rowSpan = tb.rowSpan;
        tb.colSpan = tb.rowSpan = 0;
        if (m_mode == Mode::Skim && !tb.handedOver) {
            tb.cellFormat.keep = tb.cellFormat.round = false;
            return; // nothing of a nested table is kept in a skim
        }
        Cell cell;
        if (m_mode != Mode::Skim) {
            cell.format = tb.cellFormat;
            cell.colSpan = colSpan;
            cell.rowSpan = rowSpan;
            cell.blocks = std::move(tb.cellBlocks);
            tb.cellBlocks.clear();
            if (cell.blocks.empty()) {
                Paragraph p;
                p.markFormat = m_formatIndex;
                cell.blocks.push_back(std::move(p));
            }
        }
        tb.cellFormat.keep = tb.cellFormat.round = false;
        if (tb.handedOver) {
            handOverCell(tb, std::move(cell), colSpan, rowSpan);
            return;
        }
        // Rows are filled as the cells come: a long table's cells are moved
        // and allocated once.
        ChunkedList<std::vector<Cell>> &rows = tb.table.rows;
        if (rows.empty() || rows.back().size() == tb.table.widths.size()) {
            rows.resize(rows.size() + 1);
            rows.back().reserve(tb.table.widths.size());
        }
        rows.back().push_back(std::move(cell));
    }

    void endCell(bool readCodes)
    {
        if (m_tables.empty())
            fatal(QStringLiteral("Cell separator outside of table"));
        flushPara(false);
        m_afterTable = false;
        TableBuilder &tb = m_tables.back();
        finishCell(tb);
        if (readCodes)
            readCellCodes(tb);
    }

    void endTable()
    {
        flushPara(false);
        TableBuilder tb = std::move(m_tables.back());
        m_tables.pop_back();
        finishCell(tb);
        const size_t n = tb.table.widths.size();
        // The last row is padded with empty cells in the carried format.
        CellFormat padFormat = tb.cellFormat;
        padFormat.keep = padFormat.round = false;
        if (tb.handedOver) {
            while (tb.cells % qint64(n) != 0)
                handOverCell(tb, m_mode == Mode::Skim ? Cell{} : newCell(padFormat), 0, 0);
            Outline::TopBlock outline;
            if (m_mode == Mode::Skim) {
                outline.table = true;
                outline.format = tb.table.format;
                outline.widths = tb.table.widths;
                outline.rows = int(tb.cells / qint64(n));
                outline.spans = std::move(tb.spans);
            }
            if (m_pendingBreak) {
                outline.format.pageBreak = true;
                m_pendingBreak = false;
            }
            m_rows = 0;
            topBlockDone(nullptr, std::move(outline));
        } else if (m_mode != Mode::Skim) {
            while (tb.table.rows.back().size() != n)
                tb.table.rows.back().push_back(newCell(padFormat));
            auto table = std::make_unique<Table>(std::move(tb.table));
            normalize(*table);
            if (m_tables.empty()) {
                if (m_pendingBreak) {
                    table->format.pageBreak = true;
                    m_pendingBreak = false;
                }
                Block b = std::move(table);
                topBlockDone(&b, {});
            } else {
                m_tables.back().cellBlocks.push_back(std::move(table));
            }
        }
        m_afterTable = true;
    }

    // One token of the markup, or a stretch of plain text.
    // Kept out of step(), which it would make too large to keep its own
    // small helpers inline.
    [[gnu::noinline]] void token()
    {
        const char16_t c = peek();
        if (c == '[') {
            ++m_pos;
            if (m_stack.size() > 10000)
                fatal(QStringLiteral("Formatting nested too deep"));
            m_stack.push_back(Saved{m_state, m_formatIndex});
            const CharFormat before = m_state.chr;
            readCharCodes();
            if (!(m_state.chr == before))
                m_formatIndex = formatIndex(m_state.chr);
            m_lastPara = m_state.para;
        } else if (c == ']') {
            if (m_stack.empty())
                fatal(QStringLiteral("Unmatched ']'"));
            ++m_pos;
            m_state = m_stack.back().state;
            m_formatIndex = m_stack.back().formatIndex;
            m_stack.pop_back();
        } else if (c == '&') {
            ++m_pos;
            if (m_afterTable && !hasRuns())
                m_afterTable = false; // "}}&" only closes off the table
            else
                flushPara(true);
        } else if (c == '_') {
            ++m_pos;
            addChar(QChar(0x00a0));
        } else if (c == '`' || c == '\\') {
            if (m_open && m_pos + 1 >= m_text.size())
                throw NeedMore{};
            ++m_pos;
            if (!atEnd()) {
                const QChar n = m_text[m_pos++];
                if (n.unicode() >= 32)
                    addChar(n);
            }
        } else if (c == 1) {
            ++m_pos;
            while (!atEnd() && peek() != 1) {
                const QChar n = m_text[m_pos++];
                if (n == u'\n')
                    flushPara(true);
                else if (n == u'\t')
                    addChar(n);
                else if (n.unicode() >= 32)
                    addChar(n);
            }
            if (!atEnd())
                ++m_pos;
            else if (m_open)
                throw NeedMore{};
        } else if (key2('{', '{')) {
            m_pos += 2;
            beginTable();
        } else if (key2('}', '}')) {
            if (m_tables.empty())
                fatal(QStringLiteral("Unmatched '}}'"));
            m_pos += 2;
            endTable();
        } else if (key2(':', ':')) {
            m_pos += 2;
            endCell(true);
        } else if (key2('|', '|') || key2('-', '-')) {
            if (m_tables.empty())
                fatal(QStringLiteral("Cell separator outside of table"));
            m_pos += 2;
            endCell(false);
        } else if (key2('-', '|')) {
            m_pos += 2;
            addChar(QChar(u'\t'));
        } else if (key2('^', '^')) {
            m_pos += 2;
            flushPara(false);
            if (m_tables.empty())
                m_pendingBreak = true;
        } else if (key2('@', '$')) {
            m_pos += 2;
            // A character given by its hex code, ended by ';'.
            uint code = 0;
            int digits = 0;
            while (digits < 6) {
                const int v = QChar(peek()).isDigit() && peek() < 128 ? peek() - '0'
                    : (peek() >= 'a' && peek() <= 'f')                ? peek() - 'a' + 10
                    : (peek() >= 'A' && peek() <= 'F')                ? peek() - 'A' + 10
                                                                      : -1;
                if (v < 0)
                    break;
                code = code * 16 + uint(v);
                ++m_pos;
                ++digits;
            }
            if (peek() == ';')
                ++m_pos;
            if (code >= 32 && code <= 0x10ffff && !(code >= 0xd800 && code <= 0xdfff)) {
                const QString s = QString::fromUcs4(reinterpret_cast<const char32_t *>(&code), 1);
                for (QChar ch : s)
                    addChar(ch);
            }
        } else if (key2('+', '+') || key2('@', '@') || key2('{', ':') || key2('$', '$') || key2('^', 'H') || key2('^', 'F')) {
            fatal(QStringLiteral("Unsupported markup"));
        } else {
            // A stretch of characters that mean nothing to the markup goes
            // in at once, as the characters one by one would.
            qsizetype end = m_pos + 1;
            while (end < m_text.size() && isPlain(m_text[end].unicode()))
                ++end;
            if (c >= 32 && isPlain(c)) {
                addText(m_text.sliced(m_pos, end - m_pos));
                m_pos = end;
            } else {
                ++m_pos;
                if (c >= 32)
                    addChar(QChar(c));
            }
        }
    }

    // Neither markup nor the start of a markup pair, nor a control character.
    [[gnu::always_inline]] static bool isPlain(char16_t c)
    {
        if (c < 32)
            return false;
        switch (c) {
        case '[':
        case ']':
        case '&':
        case '_':
        case '`':
        case '\\':
        case '{':
        case '}':
        case ':':
        case '|':
        case '-':
        case '^':
        case '@':
        case '$':
        case '+':
            return false;
        default:
            return true;
        }
    }
};

void plainBlocks(const std::vector<Block> &blocks, QString &out)
{
    for (const Block &b : blocks) {
        if (const auto *p = std::get_if<Paragraph>(&b)) {
            for (const Run &r : p->runs)
                out += r.text;
            out += QLatin1Char('\n');
        } else {
            const Table &t = *std::get<std::unique_ptr<Table>>(b);
            for (const auto &row : t.rows) {
                bool first = true;
                for (const Cell &cell : row) {
                    if (cell.covered)
                        continue;
                    if (!first)
                        out += QLatin1Char('\t');
                    first = false;
                    QString cellText;
                    plainBlocks(cell.blocks, cellText);
                    while (cellText.endsWith(QLatin1Char('\n')))
                        cellText.chop(1);
                    out += cellText;
                }
                out += QLatin1Char('\n');
            }
        }
    }
}

} // namespace

Document parse(QStringView text)
{
    Document doc;
    Parser parser(text, Mode::Full, doc.formats, doc.blocks);
    doc.error = parser.run();
    return doc;
}

struct Stream::Impl {
    QString text;
    Document doc;
    Outline outline;                // top-level blocks and checkpoints, in the order of the text
    std::vector<TableShape> shapes; // by block; empty for paragraphs
    int firstTail = 0;              // blocks from here on were read whole (a fault's paragraphs)
    std::vector<Block> top;         // the cursor's top-level blocks: none outside a fault
    std::unique_ptr<Parser> cursor;
    bool cursorAtEnd = false;
    int loadedParagraph = -1;
    int rowsBlock = -1, rowsFirst = 0, rowsLast = -1; // the rows loaded
    qint64 read = 0;                                  // characters read by all the parsers

    // An open text: the skim as far as it has read it, and the document made
    // of what it found.
    bool open = false;
    std::unique_ptr<Parser> skim;
    std::vector<Block> skimTop; // a skim keeps no block
    bool faulted = false;       // the skim met a fault: the document is made when the text is whole
    int synced = 0;             // outline blocks in the document as finished
    // The top-level table of the document that is still being written, as
    // the document holds it (block -1: none).
    struct Growing {
        int block = -1;
        TableFormat format;
        std::vector<int> widths;
        int rows = 0;
        size_t spans = 0;
        int reach = -1;       // the last row its spans reach
        bool removes = false; // its shape takes rows or columns away
        // No span of its rows was cut short at the last row.
        bool final() const { return reach < rows; }
    } growing;

    explicit Impl(const QString &body) : text(body) { readWhole(); }

    Impl(const QString &first, Stream::Open) : text(first)
    {
        open = true;
        const qsizetype nul = text.indexOf(QChar(0));
        if (nul >= 0)
            text.truncate(nul);
        skim = std::make_unique<Parser>(text, Mode::Skim, doc.formats, skimTop);
        skim->countReading(&read);
        skim->setOutline(&outline);
        skim->setOpen(true);
        if (nul >= 0)
            close();
        else
            readOn();
    }

    // The outline of the whole text in one pass, and the document from it.
    void readWhole()
    {
        {
            std::vector<Block> none;
            Parser whole(text, Mode::Skim, doc.formats, none);
            whole.countReading(&read);
            whole.setOutline(&outline);
            doc.error = whole.run();
        }
        shapes.resize(outline.blocks.size());
        doc.blocks.reserve(outline.blocks.size());
        for (size_t i = 0; i < outline.blocks.size(); ++i) {
            Outline::TopBlock &b = outline.blocks[i];
            if (!b.table) {
                doc.blocks.emplace_back(Paragraph{});
                continue;
            }
            shapes[i] = TableShape(b.rows, b.widths, b.spans);
            auto t = std::make_unique<Table>();
            t->format = b.format;
            t->widths = shapes[i].widths();
            t->rows.resize(size_t(shapes[i].rows()));
            doc.blocks.emplace_back(std::move(t));
        }
        std::vector<Checkpoint> &checkpoints = outline.checkpoints;
        firstTail = int(doc.blocks.size());
        if (!doc.error.isEmpty()) {
            // What the fault leaves after the last whole block, read as a
            // full parse reads it, from the last place before the fault.
            std::vector<Block> tail;
            Parser parser(text, Mode::Stream, doc.formats, tail);
            parser.countReading(&read);
            parser.restore(checkpoints.back());
            try {
                while (parser.step())
                    parser.handed().clear();
            } catch (const ParseError &e) {
                parser.fail(e);
            }
            for (Block &b : tail)
                doc.blocks.push_back(std::move(b));
            while (checkpoints.size() > 1 && checkpoints.back().block >= firstTail)
                checkpoints.pop_back();
        }
    }

    bool append(QStringView more)
    {
        if (!open)
            return false;
        const qsizetype nul = more.indexOf(QChar(0));
        const QStringView add = nul >= 0 ? more.left(nul) : more;
        // A long text takes its room in one go, so large that the C library
        // maps it from the system and grows it in place from then on: no
        // part copies all that came before, and room unwritten costs no
        // memory.
        constexpr qsizetype kLong = qsizetype(1) << 20, kRoom = qsizetype(32) << 20; // characters
        const qsizetype need = text.size() + add.size();
        if (need > text.capacity() && need > kLong && text.capacity() < kRoom)
            text.reserve(std::max(kRoom, need));
        text += add;
        skim->setText(text);
        if (cursor)
            cursor->setText(text);
        return nul >= 0 ? close() : readOn();
    }

    bool close()
    {
        if (!open)
            return false;
        open = false;
        skim->setOpen(false);
        if (cursor)
            cursor->setOpen(false);
        const bool changed = readOn();
        skim.reset();
        return changed;
    }

    // Skims the text on as far as it reaches and brings the document up to
    // it; true when what the document held before changed.
    bool readOn()
    {
        if (!faulted) {
            try {
                while (skim->step()) {}
                if (!open)
                    skim->finish();
                else
                    skim->rollBack(); // to the last row or block finished
            } catch (const NeedMore &) {
                skim->rollBack();
            } catch (const ParseError &) {
                // The fault's message quotes the text after it, which may
                // still be coming: the document is made once the text is whole.
                faulted = true;
            }
        }
        if (!faulted)
            return sync();
        if (open)
            return false;
        // A fault drops the tables still open: the whole text read again.
        releaseLoaded();
        cursor.reset();
        cursorAtEnd = false;
        doc = Document{};
        outline = Outline{};
        shapes.clear();
        growing = Growing{};
        readWhole();
        return true;
    }

    // The document as the skim stands: the blocks finished since the last
    // time, and the table still being written as far as its rows go.
    bool sync()
    {
        bool changed = false;
        for (int i = synced; i < int(outline.blocks.size()); ++i) {
            const Outline::TopBlock &b = outline.blocks[size_t(i)];
            if (b.table) {
                changed = setTable(i, b.format, b.widths, b.rows, b.spans) || changed;
            } else if (i < int(doc.blocks.size())) {
                // Not met: what the skim read from a checkpoint on stays read.
                releaseLoaded();
                doc.blocks[size_t(i)] = Paragraph{};
                shapes[size_t(i)] = TableShape();
                changed = true;
            } else {
                doc.blocks.emplace_back(Paragraph{});
                shapes.emplace_back();
            }
            if (growing.block == i)
                growing.block = -1;
        }
        synced = int(outline.blocks.size());
        if (const TableBuilder *tb = open ? skim->openTopTable() : nullptr) {
            TableFormat format = tb->table.format;
            if (skim->pendingBreak())
                format.pageBreak = true;
            const int rows = int(tb->cells / qint64(tb->table.widths.size()));
            changed = setTable(synced, format, tb->table.widths, rows, tb->spans) || changed;
        }
        firstTail = int(doc.blocks.size());
        if (changed)
            releaseLoaded();
        return changed;
    }

    // Puts top-level table `block` into the document as the text so far
    // makes it: written with `rows` whole rows so far and the spans of
    // `spans` that lie in them. True when the rows the document held of it
    // before change (not when rows are only added).
    bool setTable(int block, const TableFormat &format, const std::vector<int> &widths, int rows,
                  const std::vector<SpanCell> &spans)
    {
        // In writing order the spans of the rows written come first.
        const size_t inRows =
            size_t(std::partition_point(spans.begin(), spans.end(), [rows](const SpanCell &sc) { return sc.row < rows; })
                   - spans.begin());
        const bool known = block < int(doc.blocks.size());
        if (known) {
            if (growing.block != block)
                return false; // a finished table stays as it is
            if (rows == growing.rows && inRows == growing.spans && format == growing.format)
                return false;
        }
        // Rows added to a table whose spans end within the rows before and
        // take nothing away leave its shape as it was: only the spans of the
        // new rows are worked in, so that a long table grows at the cost of
        // what is added.
        const bool extending = known && growing.final() && !growing.removes && widths == growing.widths && rows >= growing.rows
            && inRows >= growing.spans;
        int reach = extending ? growing.reach : -1;
        for (size_t i = extending ? growing.spans : 0; i < inRows; ++i)
            reach = std::max(reach, spans[i].row + spans[i].rowSpan);
        if (!known)
            shapes.emplace_back();
        TableShape &shape = shapes[size_t(block)];
        if (!extending || !shape.extend(rows, std::span<const SpanCell>(spans).subspan(growing.spans, inRows - growing.spans)))
            shape = TableShape(rows, widths, std::span<const SpanCell>(spans).first(inRows));
        bool changed = false;
        if (known) {
            // Rows added keep the rows before as they were only when the
            // table's format and columns stay and no span was cut short at
            // the end or takes rows or columns away.
            changed =
                !(format == growing.format) || widths != growing.widths || !growing.final() || growing.removes || shape.removes();
            if (changed)
                releaseLoaded();
            Table &t = table(block);
            t.format = format;
            t.widths = shape.widths();
            t.rows.resize(size_t(shape.rows()));
        } else {
            auto t = std::make_unique<Table>();
            t->format = format;
            t->widths = shape.widths();
            t->rows.resize(size_t(shape.rows()));
            doc.blocks.emplace_back(std::move(t));
        }
        growing = Growing{block, format, widths, rows, inRows, reach, shape.removes()};
        return changed;
    }

    // Lets go of the rows and the paragraph loaded.
    void releaseLoaded()
    {
        releaseRows(INT_MAX, INT_MIN);
        rowsBlock = -1;
        if (loadedParagraph >= 0 && loadedParagraph < int(doc.blocks.size()))
            doc.blocks[size_t(loadedParagraph)] = Paragraph{};
        loadedParagraph = -1;
    }

    // Puts the cursor where reading on reaches (block, row as written)
    // soonest: where it stands, or the last checkpoint before.
    void reach(int block, int row)
    {
        const std::vector<Checkpoint> &checkpoints = outline.checkpoints;
        const auto after = std::upper_bound(checkpoints.begin(), checkpoints.end(), std::make_pair(block, row),
                                            [](const std::pair<int, int> &k, const Checkpoint &cp) {
                                                return k.first < cp.block || (k.first == cp.block && k.second < cp.row);
                                            });
        const Checkpoint &from = *std::prev(after); // the first checkpoint is the start of the text
        if (cursor)
            cursor->adoptFormats(); // those the skim of an open text found since
        if (cursor && !cursorAtEnd) {
            const int b = cursor->blocksDone(), r = cursor->rowsDone();
            const bool before = b < block || (b == block && r <= row);
            const bool pastCheckpoint = from.atOrBefore(b, r);
            if (before && pastCheckpoint)
                return;
        }
        if (!cursor) {
            cursor = std::make_unique<Parser>(text, Mode::Stream, doc.formats, top);
            cursor->countReading(&read);
            cursor->setOpen(open);
        }
        cursor->restore(from);
        cursorAtEnd = false;
    }

    // Reads one more step; false at the end.
    bool advance()
    {
        if (cursorAtEnd)
            return false;
        try {
            if (!cursor->step()) {
                cursor->finish();
                cursorAtEnd = true;
            }
        } catch (const ParseError &) {
            // Never before the last whole block: the skim found the fault there.
            cursorAtEnd = true;
        } catch (const NeedMore &) {
            // Never: what is asked for lies within the text skimmed. Taken
            // up afresh next time.
            cursor.reset();
            return false;
        }
        return true;
    }

    Table &table(int block) { return *std::get<std::unique_ptr<Table>>(doc.blocks[size_t(block)]); }

    void releaseRows(int keepFirst, int keepLast)
    {
        if (rowsBlock < 0)
            return;
        Table &t = table(rowsBlock);
        for (int r = rowsFirst; r <= std::min(rowsLast, int(t.rows.size()) - 1); ++r)
            if (r < keepFirst || r > keepLast)
                std::vector<Cell>().swap(t.rows[size_t(r)]);
    }

    void loadParagraph(int block)
    {
        if (block < 0 || block >= firstTail || block == loadedParagraph
            || !std::holds_alternative<Paragraph>(doc.blocks[size_t(block)]))
            return;
        if (loadedParagraph >= 0)
            doc.blocks[size_t(loadedParagraph)] = Paragraph{};
        loadedParagraph = -1;
        reach(block, 0);
        while (loadedParagraph < 0 && advance()) {
            for (Handed &h : cursor->handed())
                if (h.block == block && h.row < 0) {
                    doc.blocks[size_t(block)] = std::move(h.paragraph);
                    loadedParagraph = block;
                }
            cursor->handed().clear();
        }
    }

    void loadRows(int block, int first, int last)
    {
        if (block < 0 || block >= firstTail || !std::holds_alternative<std::unique_ptr<Table>>(doc.blocks[size_t(block)]))
            return;
        Table &t = table(block);
        first = std::max(first, 0);
        last = std::min(last, int(t.rows.size()) - 1);
        if (rowsBlock != block) {
            releaseRows(INT_MAX, INT_MIN);
            rowsBlock = -1;
        } else {
            releaseRows(first, last);
        }
        if (first > last) {
            rowsBlock = -1;
            return;
        }
        rowsBlock = block;
        rowsFirst = first;
        rowsLast = last;
        int missing = first;
        while (missing <= last && !t.rows[size_t(missing)].empty())
            ++missing;
        if (missing > last)
            return;
        const TableShape &shape = shapes[size_t(block)];
        reach(block, shape.writtenRow(missing));
        bool done = false;
        while (!done && advance()) {
            for (Handed &h : cursor->handed()) {
                if (h.block != block || done)
                    continue;
                if (h.row < 0) {
                    done = true; // the table ended
                    continue;
                }
                const int kept = shape.keptRow(h.row);
                if (kept >= first && kept <= last && t.rows[size_t(kept)].empty())
                    t.rows[size_t(kept)] = shape.apply(h.row, std::move(h.cells));
                done = kept >= last;
            }
            cursor->handed().clear();
        }
    }
};

Stream::Stream(const QString &text) : d(std::make_unique<Impl>(text)) {}

Stream::Stream(const QString &first, Open) : d(std::make_unique<Impl>(first, Open{})) {}

Stream::~Stream() = default;

const Document &Stream::document() const { return d->doc; }

void Stream::loadParagraph(int block) { d->loadParagraph(block); }

void Stream::loadRows(int block, int first, int last) { d->loadRows(block, first, last); }

const QString &Stream::text() const { return d->text; }

bool Stream::isOpen() const { return d->open; }

bool Stream::append(QStringView more) { return d->append(more); }

bool Stream::close() { return d->close(); }

qint64 Stream::charactersRead() const { return d->read; }

QString plainText(const Document &doc)
{
    QString out;
    plainBlocks(doc.blocks, out);
    return out;
}

} // namespace qtf
