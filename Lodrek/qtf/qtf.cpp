#include "qtf/qtf.h"

#include <algorithm>
#include <limits>
#include <map>
#include <tuple>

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

struct State {
    CharFormat chr;
    ParaFormat para;
};

// An opaque colour of three channels, as Qt's qRgb makes it.
constexpr Rgb rgb(int r, int g, int b) { return (0xffu << 24) | ((r & 0xffu) << 16) | ((g & 0xffu) << 8) | (b & 0xffu); }

Rgb digitColor(int d)
{
    static constexpr Rgb colors[10] = {0xff000000, 0xffc0c0c0, 0xffffffff, 0xffff0000, 0xff008000,
                                       0xff0000ff, 0xffff8080, 0xfff0f0f0, 0xffc0ffff, 0xffffff00};
    return colors[std::clamp(d, 0, 9)];
}

struct ParseError {
    QString message;
};

struct TableBuilder {
    Table table;
    CellFormat cellFormat;
    int colSpan = 0, rowSpan = 0;
    std::vector<Block> cellBlocks; // blocks of the cell being written
};

class Parser {
public:
    explicit Parser(QStringView text) : m_text(text)
    {
        // Byte 0 ends the input.
        const qsizetype nul = m_text.indexOf(QChar(0));
        if (nul >= 0)
            m_text = m_text.left(nul);
        m_formatIndex = 0;
    }

    Document run()
    {
        try {
            parseAll();
            flushPara(false);
            while (!m_tables.empty())
                endTable();
            if (m_pendingBreak)
                m_pendingBreak = false;
        } catch (const ParseError &e) {
            // Keep what was read, drop open tables, report the fault in red.
            std::vector<Block> &top = m_doc.blocks;
            if (!m_tables.empty()) {
                m_tables.clear();
            }
            if (!m_runs.empty())
                top.push_back(makePara(m_lastPara));
            m_runs.clear();
            CharFormat ef;
            ef.height = 84;
            ef.bold = true;
            ef.underline = true;
            ef.ink = 0xffff0000;
            Paragraph p;
            const QString msg = QStringLiteral("ERROR: ") + e.message + QStringLiteral(": ")
                + m_text.mid(std::min(m_pos, m_text.size()), 20).toString();
            p.runs.push_back(Run{msg, formatIndex(ef)});
            p.markFormat = p.runs.back().format;
            top.push_back(std::move(p));
            m_doc.error = msg;
        }
        return std::move(m_doc);
    }

private:
    QStringView m_text;
    qsizetype m_pos = 0;
    Document m_doc;
    State m_state;
    std::vector<State> m_stack;
    int m_formatIndex = 0;
    std::vector<Run> m_runs;
    ParaFormat m_lastPara; // state at the last text or opener
    bool m_afterTable = false;
    bool m_pendingBreak = false;
    std::vector<TableBuilder> m_tables;
    std::map<std::tuple<int, bool, bool, bool, bool, int, Rgb, Rgb>, int> m_formatIndexes{
        {std::make_tuple(CharFormat{}.height, false, false, false, false, 0, CharFormat{}.ink, CharFormat{}.paper), 0}};

    bool atEnd() const { return m_pos >= m_text.size(); }
    char16_t peek(qsizetype off = 0) const
    {
        const qsizetype i = m_pos + off;
        return i < m_text.size() ? m_text[i].unicode() : char16_t(0);
    }
    bool key2(char16_t a, char16_t b) const { return peek() == a && peek(1) == b; }

    [[noreturn]] void fatal(const QString &msg) { throw ParseError{msg}; }

    int formatIndex(const CharFormat &f)
    {
        const auto key = std::make_tuple(f.height, f.bold, f.italic, f.underline, f.strikeout, int(f.face), f.ink, f.paper);
        const auto it = m_formatIndexes.find(key);
        if (it != m_formatIndexes.end())
            return it->second;
        m_doc.formats.push_back(f);
        const int index = int(m_doc.formats.size() - 1);
        m_formatIndexes.emplace(key, index);
        return index;
    }
    void formatChanged() { m_formatIndex = formatIndex(m_state.chr); }

    std::vector<Block> &target() { return m_tables.empty() ? m_doc.blocks : m_tables.back().cellBlocks; }

    Paragraph makePara(const ParaFormat &pf)
    {
        Paragraph p;
        p.format = pf;
        p.runs = std::move(m_runs);
        m_runs.clear();
        p.markFormat = p.runs.empty() ? m_formatIndex : p.runs.back().format;
        return p;
    }

    void addBlock(Block b)
    {
        if (m_pendingBreak && m_tables.empty()) {
            if (auto *p = std::get_if<Paragraph>(&b))
                p->format.pageBreak = true;
            else
                std::get<std::unique_ptr<Table>>(b)->format.pageBreak = true;
            m_pendingBreak = false;
        }
        target().push_back(std::move(b));
    }

    // Closes the paragraph in progress. An explicit end ("&") always makes a
    // paragraph, others only when it holds text.
    void flushPara(bool explicitEnd)
    {
        if (explicitEnd) {
            addBlock(makePara(m_state.para));
        } else if (!m_runs.empty()) {
            addBlock(makePara(m_lastPara));
        }
    }

    void addText(QStringView text)
    {
        m_afterTable = false;
        m_lastPara = m_state.para;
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
            fatal(QStringLiteral("Unexpected end of text"));
        ++m_pos; // a named colour letter; black stands in for the ones no template uses
        return 0xff000000;
    }

    // "[codes " : codes up to the first space (consumed) or newline.
    void readCharCodes()
    {
        for (;;) {
            if (atEnd())
                fatal(QStringLiteral("Unexpected end of text"));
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
                fatal(QStringLiteral("Unexpected end of text"));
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

    void finishCell(TableBuilder &tb)
    {
        Cell cell;
        cell.format = tb.cellFormat;
        cell.colSpan = tb.colSpan;
        cell.rowSpan = tb.rowSpan;
        cell.blocks = std::move(tb.cellBlocks);
        tb.cellBlocks.clear();
        if (cell.blocks.empty()) {
            Paragraph p;
            p.markFormat = m_formatIndex;
            cell.blocks.push_back(std::move(p));
        }
        // Rows are filled as the cells come: a long table's cells are moved
        // and allocated once.
        std::vector<std::vector<Cell>> &rows = tb.table.rows;
        if (rows.empty() || rows.back().size() == tb.table.widths.size()) {
            rows.emplace_back();
            rows.back().reserve(tb.table.widths.size());
        }
        rows.back().push_back(std::move(cell));
        tb.colSpan = tb.rowSpan = 0;
        tb.cellFormat.keep = tb.cellFormat.round = false;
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
        while (tb.table.rows.back().size() != n) {
            Cell pad;
            pad.format = tb.cellFormat;
            pad.format.keep = pad.format.round = false;
            Paragraph p;
            p.markFormat = m_formatIndex;
            pad.blocks.push_back(std::move(p));
            tb.table.rows.back().push_back(std::move(pad));
        }
        auto table = std::make_unique<Table>(std::move(tb.table));
        normalize(*table);
        addBlock(std::move(table));
        m_afterTable = true;
    }

    // Clamps spans, marks covered cells and removes rows and columns that no
    // cell starts in.
    static void normalize(Table &t)
    {
        int rows = int(t.rows.size());
        int cols = t.columns();
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c) {
                Cell &cell = t.rows[size_t(r)][size_t(c)];
                cell.colSpan = std::clamp(cell.colSpan, 0, cols - 1 - c);
                cell.rowSpan = std::clamp(cell.rowSpan, 0, rows - 1 - r);
            }
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c) {
                Cell &cell = t.rows[size_t(r)][size_t(c)];
                if (cell.covered || (cell.colSpan == 0 && cell.rowSpan == 0))
                    continue;
                for (int rr = r; rr <= r + cell.rowSpan; ++rr)
                    for (int cc = c; cc <= c + cell.colSpan; ++cc)
                        if (rr != r || cc != c) {
                            Cell &cv = t.rows[size_t(rr)][size_t(cc)];
                            cv.covered = true;
                            cv.colSpan = cv.rowSpan = 0;
                            cv.blocks.clear();
                        }
            }
        // A row after the first in which no cell starts goes, and so does such a
        // column (its width going to its left neighbour); spans through them
        // shrink. Counted with prefix sums, so that long tables stay linear.
        std::vector<int> keptRowsBefore(size_t(rows) + 1, 0);
        for (int r = 0; r < rows; ++r) {
            bool starts = r == 0;
            for (int c = 0; c < cols && !starts; ++c)
                starts = !t.rows[size_t(r)][size_t(c)].covered;
            keptRowsBefore[size_t(r) + 1] = keptRowsBefore[size_t(r)] + (starts ? 1 : 0);
        }
        std::vector<int> keptColsBefore(size_t(cols) + 1, 0);
        for (int c = 0; c < cols; ++c) {
            bool starts = c == 0;
            for (int r = 0; r < rows && !starts; ++r)
                starts = !t.rows[size_t(r)][size_t(c)].covered;
            keptColsBefore[size_t(c) + 1] = keptColsBefore[size_t(c)] + (starts ? 1 : 0);
        }
        if (keptRowsBefore[size_t(rows)] == rows && keptColsBefore[size_t(cols)] == cols)
            return;
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c) {
                Cell &cell = t.rows[size_t(r)][size_t(c)];
                if (cell.covered)
                    continue;
                const int lastRow = r + cell.rowSpan, lastCol = c + cell.colSpan;
                cell.rowSpan = keptRowsBefore[size_t(lastRow) + 1] - keptRowsBefore[size_t(r) + 1];
                cell.colSpan = keptColsBefore[size_t(lastCol) + 1] - keptColsBefore[size_t(c) + 1];
            }
        std::vector<std::vector<Cell>> keptRows;
        keptRows.reserve(size_t(keptRowsBefore[size_t(rows)]));
        std::vector<int> widths;
        for (int c = 0; c < cols; ++c) {
            if (keptColsBefore[size_t(c) + 1] > keptColsBefore[size_t(c)])
                widths.push_back(t.widths[size_t(c)]);
            else
                widths.back() += t.widths[size_t(c)];
        }
        for (int r = 0; r < rows; ++r) {
            if (keptRowsBefore[size_t(r) + 1] == keptRowsBefore[size_t(r)])
                continue;
            std::vector<Cell> row;
            row.reserve(widths.size());
            for (int c = 0; c < cols; ++c)
                if (keptColsBefore[size_t(c) + 1] > keptColsBefore[size_t(c)])
                    row.push_back(std::move(t.rows[size_t(r)][size_t(c)]));
            keptRows.push_back(std::move(row));
        }
        t.rows = std::move(keptRows);
        t.widths = std::move(widths);
    }

    void parseAll()
    {
        while (!atEnd()) {
            const char16_t c = peek();
            if (c == '[') {
                ++m_pos;
                if (m_stack.size() > 10000)
                    fatal(QStringLiteral("Formatting nested too deep"));
                m_stack.push_back(m_state);
                readCharCodes();
                formatChanged();
                m_lastPara = m_state.para;
            } else if (c == ']') {
                if (m_stack.empty())
                    fatal(QStringLiteral("Unmatched ']'"));
                ++m_pos;
                m_state = m_stack.back();
                m_stack.pop_back();
                formatChanged();
            } else if (c == '&') {
                ++m_pos;
                if (m_afterTable && m_runs.empty()) {
                    m_afterTable = false; // "}}&" only closes off the table
                    continue;
                }
                flushPara(true);
            } else if (c == '_') {
                ++m_pos;
                addChar(QChar(0x00a0));
            } else if (c == '`' || c == '\\') {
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
    }

    // Neither markup nor the start of a markup pair, nor a control character.
    static bool isPlain(char16_t c)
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

Document parse(QStringView text) { return Parser(text).run(); }

QString plainText(const Document &doc)
{
    QString out;
    plainBlocks(doc.blocks, out);
    return out;
}

} // namespace qtf
