// The markup's parser: the text read token by token into formats,
// paragraphs and table rows, each finished block handed to its Sink.

#include "qtf/parser.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace qtf {
namespace {

// Reads the markup one token at a time: token() picks a reader by the character at m_pos, text
// gathers in m_runs, and flushPara closes it into a paragraph. Top-level paragraphs, rows and
// tables go to the sink as they finish, while a nested table is built up in m_tables and ends as a
// block of the cell around it. Formatting lives in m_state, saved on m_stack by "[" and brought
// back by "]". A token that may go on in the next part of an open text gives NeedMore before text,
// tables or formatting state change, so it can be read again whole. finish() closes what is still
// open, and checkpoint() and restore() carry the parse state elsewhere.
constexpr int kFontHeights[10] = {50, 67, 84, 100, 134, 167, 200, 234, 300, 400};
constexpr int kMaxNumber = 100000; // larger numbers are clamped: no size in a printout comes near it
constexpr int kMaxDepth = 64;      // nested tables beyond this are an error, so layout recursion stays bounded
// Bounds the states saved by unclosed "["; openRun checks it before it pushes.
constexpr size_t kMaxStack = 10000;

// An opaque colour of three channels, as Qt's qRgb makes it.
constexpr Rgb rgb(int r, int g, int b) { return (0xffu << 24) | ((r & 0xffu) << 16) | ((g & 0xffu) << 8) | (b & 0xffu); }

Rgb digitColor(int d)
{
    // Opaque ARGB values indexed by the digit, so 3 gives 0xffff0000, red. The clamp below keeps
    // the index inside the table.
    static constexpr Rgb colors[10] = {0xff000000, 0xffc0c0c0, 0xffffffff, 0xffff0000, 0xff008000,
                                       0xff0000ff, 0xffff8080, 0xfff0f0f0, 0xffc0ffff, 0xffffff00};
    return colors[std::clamp(d, 0, 9)];
}

bool isDigit(char16_t c) { return c >= '0' && c <= '9'; }

// The value of a hex digit in either case ('c' gives 12), or -1, which is what ends the digit loop
// in hexChar.
int hexDigit(char16_t c)
{
    if (isDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Neither markup nor the start of a markup pair, nor a control character.
[[gnu::always_inline]] inline bool isPlain(char16_t c)
{
    if (c < 32)
        return false;
    // These must stay the characters that token() gives a case of their own. One missing here
    // would be swallowed as text in the middle of a stretch, yet still be markup at the start of
    // one.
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

QString unsupported() { return QStringLiteral("Unsupported markup"); }
QString outsideTable() { return QStringLiteral("Cell separator outside of table"); }

} // namespace

// ---- formats ----

FormatIndex::FormatIndex(std::vector<CharFormat> &formats) : m_formats(formats)
{
    // Index 0 must name a format even when the list comes in empty.
    if (m_formats.empty())
        m_formats.push_back(CharFormat{});
    // emplace keeps the entry already there, so of equal formats in the list the first one's index
    // is used.
    for (int i = 0; i < int(m_formats.size()); ++i)
        m_indexes.emplace(key(m_formats[size_t(i)]), i);
}

// Formats with equal keys share one index. A field left out of the tuple would make formats that
// differ only in it collapse into whichever came first.
FormatIndex::Key FormatIndex::key(const CharFormat &f)
{
    return std::make_tuple(f.height, f.bold, f.italic, f.underline, f.strikeout, int(f.face), f.ink, f.paper);
}

// Gives the index of an equal format, or appends f and gives its new place. The indexes are
// positions in the shared list and are stored in runs, so entries must not be moved or removed.
int FormatIndex::operator()(const CharFormat &f)
{
    const Key k = key(f);
    const auto it = m_indexes.find(k);
    if (it != m_indexes.end())
        return it->second;
    m_formats.push_back(f);
    const int index = int(m_formats.size() - 1);
    m_indexes.emplace(k, index);
    return index;
}

// ---- the parser ----

Parser::Parser(QStringView text, FormatIndex &formats, Sink &sink, bool keepText)
    : m_text(text), m_formats(formats), m_sink(sink), m_keepText(keepText)
{
    // Byte 0 ends the input.
    const qsizetype nul = m_text.indexOf(QChar(0));
    if (nul >= 0)
        m_text = m_text.left(nul);
}

// Ends the document as if its tables had been closed: the text in progress goes to the innermost
// cell or the sink, then endTable pops the tables from the inside out, each nested one landing in
// the cell around it.
void Parser::finish()
{
    flushPara(false);
    while (!m_tables.empty())
        endTable();
    // A page break with no block after it is dropped.
    m_pendingBreak = false;
}

// Ends a failed parse: tables still open are thrown away, though rows already handed to the sink
// stay there; text in progress becomes a paragraph in out, and a paragraph with the fault and up
// to 20 characters from where reading stopped follows it.
QString Parser::fail(std::vector<Block> &out)
{
    m_tables.clear();
    if (m_keepText && m_hasText)
        out.push_back(makePara(m_lastPara));
    m_runs.clear();
    m_hasText = false;
    CharFormat ef;
    ef.height = 84;
    ef.bold = true;
    ef.underline = true;
    ef.ink = 0xffff0000;
    const QString msg =
        QStringLiteral("ERROR: ") + m_fault + QStringLiteral(": ") + m_text.mid(std::min(m_pos, m_text.size()), 20).toString();
    const int format = m_formats(ef);
    Paragraph p;
    p.runs.push_back(Run{msg, format});
    p.markFormat = format;
    out.push_back(std::move(p));
    return msg;
}

// Copies the position, counters and formatting, and of each open table its widths, codes and cell
// count. Text in m_runs and the cells, rows and spans gathered in a table are not copied, so
// whatever is held there does not come back with restore().
Checkpoint Parser::checkpoint() const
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
        cp.tables.push_back(Checkpoint::Open{tb.widths, tb.codes, tb.cells});
    return cp;
}

void Parser::restore(const Checkpoint &cp)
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
    m_hasText = false;
    m_tables.clear();
    for (const Checkpoint::Open &open : cp.tables) {
        TableBuilder tb;
        // The tables come outermost first, so only the first one finds m_tables empty and is
        // marked as top level.
        tb.top = m_tables.empty();
        tb.widths = open.widths;
        tb.codes = open.codes;
        tb.cells = open.cells;
        m_tables.push_back(std::move(tb));
    }
}

// ---- tokens ----

bool Parser::endOfText()
{
    // Callers clear m_past before they read a token's codes, so once set it speaks of that token
    // alone.
    m_past = true;
    return invalid(QStringLiteral("Unexpected end of text"));
}

// One token of the markup, or a stretch of plain text. Kept out of step(),
// which it would make too large to keep its own small helpers inline.
Step Parser::token()
{
    // m_pos must be before the end of the text, as the character is read without a check.
    const char16_t c = m_text[m_pos].unicode();
    switch (c) {
    case '[':
        return openRun();
    case ']':
        return closeRun();
    case '&':
        ++m_pos;
        // Only the first "&" after a table is taken this way: "}}&&" still makes one empty
        // paragraph.
        if (m_afterTable && !m_hasText)
            m_afterTable = false; // "}}&" only closes off the table
        else
            flushPara(true);
        return Step::Read;
    case '_':
        ++m_pos;
        // A no-break space; an underscore meant as itself has to be escaped or stand in a group.
        addChar(QChar(0x00a0));
        return Step::Read;
    case '`':
    case '\\':
        return escape();
    case 1:
        return group();
    case '{':
    case '}':
    case ':':
    case '|':
    case '-':
    case '^':
    case '@':
    case '$':
    case '+':
        return pair(c);
    default:
        break;
    }
    // Newlines and tabs in the markup end up here too, so its source can be broken into lines
    // without that showing in the text.
    if (c < 32) {
        ++m_pos; // other control characters are skipped
        return Step::Read;
    }
    // A stretch of characters that mean nothing to the markup goes in at
    // once, as the characters one by one would; an open text's stretch goes
    // on in its next part.
    qsizetype end = m_pos + 1;
    // The character at m_pos is already known to be text, as the cases above return for the
    // others, so the scan starts at the one after it.
    while (end < m_text.size() && isPlain(m_text[end].unicode()))
        ++end;
    addText(m_text.sliced(m_pos, end - m_pos));
    m_pos = end;
    return Step::Read;
}

// "[codes " : a run's formatting, pushed.
Step Parser::openRun()
{
    const qsizetype start = m_pos;
    ++m_pos;
    if (m_stack.size() > kMaxStack)
        return fault(QStringLiteral("Formatting nested too deep"));
    m_past = false;
    // The codes are read into a copy. When the token is cut short or faulty, m_state still holds
    // the formatting from before it.
    State state = m_state;
    const bool read = readCharCodes(state);
    if (cutShort(start))
        return Step::NeedMore;
    if (!read)
        return Step::Fault;
    // The index is saved beside the state so that closeRun needs no lookup.
    m_stack.push_back(Saved{m_state, m_formatIndex});
    // Codes that change only the paragraph keep the character format and so its index.
    if (!(state.chr == m_state.chr))
        m_formatIndex = m_formats(state.chr);
    m_state = state;
    // A paragraph closed without "&" takes m_lastPara, so these codes count for the one in
    // progress even if no text follows them.
    m_lastPara = m_state.para;
    return Step::Read;
}

Step Parser::closeRun()
{
    if (m_stack.empty())
        return fault(QStringLiteral("Unmatched ']'"));
    ++m_pos;
    // m_lastPara is left alone: a paragraph that ends without "&" after the "]" keeps the format
    // its text was written in.
    m_state = m_stack.back().state;
    m_formatIndex = m_stack.back().formatIndex;
    m_stack.pop_back();
    return Step::Read;
}

// "`" or "\": the next character as it is; one at the very end is dropped.
Step Parser::escape()
{
    // The escaped character may still come with the next part, so only a text that is complete
    // drops a lone escape at its end.
    if (m_pos + 1 >= m_text.size() && m_open)
        return Step::NeedMore;
    ++m_pos;
    if (!atEnd()) {
        const QChar n = m_text[m_pos++];
        // An escaped control character is consumed but adds nothing.
        if (n.unicode() >= 32)
            addChar(n);
    }
    return Step::Read;
}

// Byte 1: literal text up to the next byte 1 or the end.
Step Parser::group()
{
    // Read in one go: an open text waits for the group's end.
    if (m_open && m_text.indexOf(QChar(1), m_pos + 1) < 0)
        return Step::NeedMore;
    ++m_pos;
    // Nothing in here is markup: "[", "&" and "`" go in as they stand. A newline ends the
    // paragraph as "&" does, so two in a row make an empty one, and a tab is kept, unlike outside
    // a group.
    while (!atEnd() && m_text[m_pos].unicode() != 1) {
        const QChar n = m_text[m_pos++];
        if (n == u'\n')
            flushPara(true);
        else if (n == u'\t' || n.unicode() >= 32)
            addChar(n);
    }
    // Steps over the closing byte 1; a group ended by the end of the text has none.
    if (!atEnd())
        ++m_pos;
    return Step::Read;
}

// A character that means something only with the one after it.
Step Parser::pair(char16_t c)
{
    // At the end of an open text the second half of the pair may be yet to come.
    if (m_pos + 1 >= m_text.size() && m_open)
        return Step::NeedMore;
    // The 0 for a missing second character matches no pair, so the first falls through to plain
    // text.
    const char16_t n = m_pos + 1 < m_text.size() ? m_text[m_pos + 1].unicode() : char16_t(0);
    switch (c) {
    case '{':
        if (n == '{')
            return beginTable();
        if (n == ':')
            return fault(unsupported());
        break;
    case '}':
        if (n == '}') {
            if (m_tables.empty())
                return fault(QStringLiteral("Unmatched '}}'"));
            m_pos += 2;
            endTable();
            return Step::Read;
        }
        break;
    case ':':
        if (n == ':')
            return endCell(true);
        break;
    case '|':
        if (n == '|')
            return endCell(false);
        break;
    case '-':
        if (n == '-')
            return endCell(false);
        if (n == '|') {
            m_pos += 2;
            // The way to write a tab outside a group, where a raw one is skipped as a control
            // character.
            addChar(QChar(u'\t'));
            return Step::Read;
        }
        break;
    case '^':
        if (n == '^') {
            m_pos += 2;
            // The paragraph is closed before the break is noted, or it would take for itself the
            // break meant for the next block.
            flushPara(false);
            // Inside a table "^^" only ends the paragraph; a break is noted only for top-level
            // blocks.
            if (m_tables.empty())
                m_pendingBreak = true;
            return Step::Read;
        }
        if (n == 'H' || n == 'F')
            return fault(unsupported());
        break;
    case '@':
        if (n == '$')
            return hexChar();
        if (n == '@')
            return fault(unsupported());
        break;
    case '$':
    case '+':
        if (n == c)
            return fault(unsupported());
        break;
    default:
        break;
    }
    // Only the first character is consumed. The one after it is read as a token of its own and may
    // be markup: in "-[" the bracket still opens a run.
    ++m_pos; // alone, the character is text
    addChar(QChar(c));
    return Step::Read;
}

// "@$" and up to six hex digits, ended by an optional ";": a character by its code.
Step Parser::hexChar()
{
    const qsizetype start = m_pos;
    m_pos += 2;
    m_past = false;
    uint code = 0;
    int digits = 0;
    // "@$41;" gives 0x41, the letter A. The ";" matters when a hex digit follows as text: "@$41b"
    // is read as the single code 0x41b.
    for (int v; digits < 6 && (v = hexDigit(peek())) >= 0; ++digits) {
        code = code * 16 + uint(v);
        ++m_pos;
    }
    if (peek() == ';')
        ++m_pos;
    if (cutShort(start))
        return Step::NeedMore;
    // Control codes, surrogates and values beyond Unicode's last code point are consumed without
    // adding text.
    if (code >= 32 && code <= 0x10ffff && !(code >= 0xd800 && code <= 0xdfff)) {
        const QString s = QString::fromUcs4(reinterpret_cast<const char32_t *>(&code), 1);
        // A code above 0xffff comes back as two QChars, a surrogate pair, hence the loop.
        for (QChar ch : s)
            addChar(ch);
    }
    return Step::Read;
}

// "{{widths codes ": a table begins.
Step Parser::beginTable()
{
    const qsizetype start = m_pos;
    m_pos += 2;
    // At most kMaxDepth tables are open at once, this one counted.
    if (int(m_tables.size()) >= kMaxDepth)
        return fault(QStringLiteral("Tables nested too deep"));
    m_past = false;
    TableBuilder tb;
    const bool read = readWidths(tb.widths) && readCellCodes(tb.codes);
    if (cutShort(start))
        return Step::NeedMore;
    // Done only once the whole token is at hand, and before the new table is pushed, so that the
    // text before it goes to the enclosing cell or the sink and not into the table's own first
    // cell.
    flushPara(false);
    m_afterTable = false;
    if (!read)
        return Step::Fault;
    tb.top = m_tables.empty();
    if (m_keepText)
        tb.row.reserve(tb.widths.size());
    m_tables.push_back(std::move(tb));
    return Step::Read;
}

// "::" and the next cell's codes, or "||" and "--" without: a cell ends.
Step Parser::endCell(bool readCodes)
{
    // "||" and "--" do the same thing: where a row ends is decided by counting cells against the
    // widths in addCell, not by which mark was written.
    if (!readCodes) {
        if (m_tables.empty())
            return fault(outsideTable());
        m_pos += 2;
        flushPara(false);
        m_afterTable = false;
        finishCell(m_tables.back());
        return Step::Read;
    }
    const qsizetype start = m_pos;
    m_pos += 2;
    if (m_tables.empty())
        return fault(outsideTable());
    TableBuilder &tb = m_tables.back();
    // The next cell starts in the format carried from this one, without its
    // spans, keep and rounded border.
    CellCodes next = tb.codes;
    next.cell.keep = next.cell.round = false;
    next.colSpan = next.rowSpan = 0;
    m_past = false;
    // The new codes go into next and not into tb.codes, because the cell finished below still
    // takes its own format and spans from there.
    const bool read = readCellCodes(next);
    if (cutShort(start))
        return Step::NeedMore;
    flushPara(false);
    m_afterTable = false;
    // The cell is finished even when the next one's codes are faulty, so a row it completes still
    // gets to the sink.
    finishCell(tb);
    if (!read)
        return Step::Fault;
    tb.codes = std::move(next);
    return Step::Read;
}

// ---- codes ----

bool Parser::readNumber(int &n)
{
    if (!isDigit(peek()))
        return invalid(QStringLiteral("Missing number"));
    long long v = 0;
    while (isDigit(peek())) {
        // Clamping at each digit keeps v * 10 small however long the number is: for 1234567, v
        // goes 12345, then 123456 is cut to 100000, and it stays there.
        v = std::min<long long>(v * 10 + (peek() - '0'), kMaxNumber);
        ++m_pos;
    }
    n = int(v);
    return true;
}

// Takes a digit, "(N)" for a grey, "(R.G.B)", or a single letter.
bool Parser::readColor(Rgb &color)
{
    const char16_t c = peek();
    if (isDigit(c)) {
        ++m_pos;
        color = digitColor(c - '0');
        return true;
    }
    if (c == '(') {
        ++m_pos;
        int parts[3] = {0, 0, 0};
        int n = 0;
        if (!readNumber(parts[n++]))
            return false;
        // The n < 3 test keeps the writes inside parts. With two numbers the third stays 0, so
        // "(10.20)" gives red 10, green 20, blue 0.
        while (peek() == '.' && n < 3) {
            ++m_pos;
            if (!readNumber(parts[n++]))
                return false;
        }
        if (peek() != ')')
            return invalid(QStringLiteral("Invalid color"));
        ++m_pos;
        // rgb() keeps only the low eight bits, so without this 300 would turn into 44 instead of
        // 255.
        for (int &part : parts)
            part = std::min(part, 255);
        color = n == 1 ? rgb(parts[0], parts[0], parts[0]) : rgb(parts[0], parts[1], parts[2]);
        return true;
    }
    if (atEnd())
        return endOfText();
    ++m_pos; // a named colour letter; black stands in for the ones no template uses
    color = 0xff000000;
    return true;
}

// "[codes " : codes up to the first space (consumed) or newline.
bool Parser::readCharCodes(State &s)
{
    for (;;) {
        if (atEnd())
            return endOfText();
        const char16_t c = peek();
        // The character is consumed before it is looked at, so the ending space or newline is
        // already behind m_pos on return.
        ++m_pos;
        if (c == ' ' || c == '\n')
            return true;
        CharFormat &f = s.chr;
        ParaFormat &p = s.para;
        bool read = true;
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
            // Only a digit standing alone is a size. Those after a code such as "b" are consumed
            // by readNumber: "b50" sets the space before, while "5" alone sets height 167.
            f.height = kFontHeights[c - '0'];
            break;
        case '+':
            read = readNumber(f.height);
            // "+0" becomes 1, so the height is at least one.
            f.height = std::max(1, f.height);
            break;
        case '*':
            f.bold = !f.bold;
            // The style codes toggle: a "*" in a run nested inside a bold one turns bold off until
            // its "]".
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
            read = readColor(f.ink);
            break;
        case '$':
            read = readColor(f.paper);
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
            read = readNumber(p.before);
            break;
        case 'a':
            read = readNumber(p.after);
            break;
        case 'l':
            read = readNumber(p.leftMargin);
            break;
        case 'r':
            read = readNumber(p.rightMargin);
            break;
        case 'i':
            read = readNumber(p.indent);
            break;
        default:
            break; // unknown codes are ignored
        }
        if (!read)
            return false;
    }
}

// One side value "N", "N/M" or "/M".
bool Parser::readSide(int &border, int &margin)
{
    // What is not written keeps the value passed in: "5" leaves the margin alone and "/10" the
    // border. With neither there is nothing to read, which is a fault.
    bool any = false;
    if (isDigit(peek())) {
        if (!readNumber(border))
            return false;
        any = true;
    }
    if (peek() == '/') {
        ++m_pos;
        if (!readNumber(margin))
            return false;
        any = true;
    }
    return any || invalid(QStringLiteral("Missing number"));
}

// Relative integers separated by ':'; a missing first one counts as 1.
bool Parser::readWidths(std::vector<int> &widths)
{
    int w = 1;
    if (isDigit(peek()) && !readNumber(w))
        return false;
    // At least one width is stored on success, so the column count that finishCell, addCell and
    // endTable divide by is not zero.
    widths.push_back(w);
    while (peek() == ':') {
        ++m_pos;
        if (!isDigit(peek()))
            return invalid(QStringLiteral("Invalid table width"));
        // Checked before the push, so a table has at most 1000 columns.
        if (widths.size() >= 1000)
            return invalid(QStringLiteral("Too many columns"));
        if (!readNumber(w))
            return false;
        widths.push_back(w);
    }
    return true;
}

// "w", then a size digit as "[N" has it (else the size in force here), then
// per column its widest texts, each "(text)" or bold "*(text)" (a backtick
// takes the next character as it is), after a "-" when its text breaks; the
// columns separated by "/".
bool Parser::readWidest(ColumnWidths &widest)
{
    // Built apart and handed over only at the end, so a failed read leaves widest as it was.
    auto columns = std::make_shared<std::vector<ColumnWidths::Column>>();
    CharFormat regular = m_state.chr;
    regular.bold = false;
    // A single digit, not a number: it indexes the same heights as in "[N".
    if (isDigit(peek()))
        regular.height = kFontHeights[peek() - '0'];
    if (isDigit(peek()))
        ++m_pos;
    CharFormat bold = regular;
    bold.bold = true;
    for (;;) {
        // Every "/" adds an entry, even an empty one, so an entry's place is its column's number.
        // "w(10)//-(abc)" states \"10\" for the first column, nothing for the second and a
        // breaking \"abc\" for the third.
        ColumnWidths::Column &col = columns->emplace_back();
        if (columns->size() > 1000)
            return invalid(QStringLiteral("Too many columns"));
        if (peek() == '-') {
            ++m_pos;
            col.breaks = true;
        }
        for (;;) {
            // The "*" is taken only with a "(" right after it; otherwise it is left for
            // readCellCodes, where it is a code of its own.
            const bool isBold = peek() == '*';
            if (peek(isBold ? 1 : 0) != '(')
                break;
            m_pos += isBold ? 2 : 1;
            QString text;
            for (;;) {
                if (atEnd())
                    return endOfText();
                char16_t ch = peek();
                ++m_pos;
                // Tested before the backtick, so "`)" puts a bracket in the text. A space in here
                // is text as well and does not end the cell codes.
                if (ch == ')')
                    break;
                if (ch == '`') {
                    if (atEnd())
                        return endOfText();
                    ch = peek();
                    ++m_pos;
                }
                text += QChar(ch);
            }
            if (!text.isEmpty())
                col.texts.emplace_back(text, m_formats(isBold ? bold : regular));
        }
        if (peek() != '/')
            break;
        ++m_pos;
    }
    widest.columns = std::move(columns);
    return true;
}

// Table and cell codes up to the first space.
bool Parser::readCellCodes(CellCodes &codes)
{
    bool widest = false;
    for (;;) {
        if (atEnd())
            return endOfText();
        const char16_t c = peek();
        ++m_pos;
        if (c == ' ') {
            // A stated width holds a cell's borders and margins as they stand
            // at the end of the codes that state it.
            if (widest) {
                const CellFormat &f = codes.cell;
                // With "w(10)l2/10r3/5 " this is 2 + 3 + 10 + 5 = 20, although the sides are
                // written after the "w".
                codes.table.widest.sides = f.border[0] + f.border[2] + f.margin[0] + f.margin[2];
            }
            return true;
        }
        TableFormat &t = codes.table;
        CellFormat &f = codes.cell;
        bool read = true;
        switch (c) {
        case ';':
            break;
        case 'f':
            read = readNumber(t.frame);
            break;
        case 'F':
            read = readColor(t.frameColor);
            break;
        case 'g':
            read = readNumber(t.grid);
            break;
        case 'G':
            read = readColor(t.gridColor);
            break;
        case '~':
            t.frame = t.grid = 0;
            break;
        case '<':
            read = readNumber(t.leftIndent);
            break;
        case '>':
            read = readNumber(t.rightIndent);
            break;
        case 'B':
            read = readNumber(t.before);
            break;
        case 'A':
            read = readNumber(t.after);
            break;
        case 'h':
            read = readNumber(t.headerRows);
            break;
        case 'K':
            t.keep = true;
            break;
        case 'P':
            t.pageBreak = true;
            break;
        case 'l':
            // Sides are indexed left, top, right, bottom in both arrays.
            read = readSide(f.border[0], f.margin[0]);
            break;
        case 't':
            read = readSide(f.border[1], f.margin[1]);
            break;
        case 'r':
            read = readSide(f.border[2], f.margin[2]);
            break;
        case 'b':
            read = readSide(f.border[3], f.margin[3]);
            break;
        case 'a': {
            // Starts from the left side's values, so "a5" sets all four borders to 5 and all four
            // margins to the left one.
            int b = f.border[0], m = f.margin[0];
            read = readSide(b, m);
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
            read = readColor(f.paper);
            break;
        case 'R':
            read = readColor(f.borderColor);
            break;
        case 'H':
            read = readNumber(f.minHeight);
            break;
        case '-':
            // Spans count what is covered beyond the cell itself: "-1" reaches over one more
            // column, and 0 means no span.
            read = readNumber(codes.colSpan);
            break;
        case '|':
            read = readNumber(codes.rowSpan);
            break;
        case '!':
            // Resets the cell's format only; the table's codes and this cell's spans stay.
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
        case 'w':
            read = readWidest(t.widest);
            widest = true;
            break;
        default:
            // Unlike an unknown character code, which is skipped, an unknown code here is a fault.
            return invalid(QStringLiteral("Invalid cell format"));
        }
        if (!read)
            return false;
    }
}

// ---- blocks ----

Paragraph Parser::makePara(const ParaFormat &pf)
{
    Paragraph p;
    p.format = pf;
    p.runs = std::move(m_runs);
    // Leaves the moved-from list known to be empty for the next paragraph.
    m_runs.clear();
    // An empty paragraph has no run to take a font from, so its mark carries the format in force.
    p.markFormat = p.runs.empty() ? m_formatIndex : p.runs.back().format;
    return p;
}

// Closes the paragraph in progress. An explicit end ("&") always makes a
// paragraph, others only when it holds text.
void Parser::flushPara(bool explicitEnd)
{
    if (!explicitEnd && !m_hasText)
        return;
    // "&" takes the format in force where it stands, so "[> a&]" is aligned right, while in "[>
    // a]&" the "]" has already brought back the outer alignment. Other ends use the format last
    // noted by text or an opened run.
    ParaFormat pf = explicitEnd ? m_state.para : m_lastPara;
    m_hasText = false;
    // Inside a table the paragraph joins the innermost open cell. A break pending from before the
    // table is not used up here but kept for endTable.
    if (!m_tables.empty()) {
        if (m_keepText)
            m_tables.back().cellBlocks.push_back(makePara(pf));
        return;
    }
    if (m_pendingBreak) {
        pf.pageBreak = true;
        m_pendingBreak = false;
    }
    // The block is counted and reported even when no text is kept, so block numbers are the same
    // either way.
    m_sink.paragraph(m_blocks++, m_keepText ? makePara(pf) : Paragraph{});
}

void Parser::addText(QStringView text)
{
    m_afterTable = false;
    m_lastPara = m_state.para;
    // Set even when the text is not kept, since flushPara goes by it to decide whether there is a
    // paragraph.
    m_hasText = true;
    if (!m_keepText)
        return;
    // Text in the same format joins the run before it, so a stretch that came in several parts or
    // was split by an escape still makes one run.
    if (!m_runs.empty() && m_runs.back().format == m_formatIndex)
        m_runs.back().text += text;
    else
        m_runs.push_back(Run{text.toString(), m_formatIndex});
}

// An empty paragraph, one line high in the font in force.
Paragraph Parser::emptyLine() const
{
    Paragraph p;
    p.markFormat = m_formatIndex;
    return p;
}

Cell Parser::newCell(const CellFormat &format) const
{
    Cell cell;
    cell.format = format;
    // A padding cell gets a line too, as a written cell without blocks does in finishCell.
    cell.blocks.push_back(emptyLine());
    return cell;
}

void Parser::finishCell(TableBuilder &tb)
{
    const int colSpan = tb.codes.colSpan, rowSpan = tb.codes.rowSpan;
    // Spans belong to this cell alone, while the rest of the format carries over to the next.
    tb.codes.colSpan = tb.codes.rowSpan = 0;
    Cell cell;
    if (m_keepText) {
        cell.format = tb.codes.cell;
        cell.colSpan = colSpan;
        cell.rowSpan = rowSpan;
        cell.blocks = std::exchange(tb.cellBlocks, {});
        if (cell.blocks.empty())
            cell.blocks.push_back(emptyLine());
    }
    tb.codes.cell.keep = tb.codes.cell.round = false;
    if (!m_keepText && !tb.top)
        return; // nothing of a table inside a cell is kept without its text
    if (colSpan != 0 || rowSpan != 0) {
        const qint64 n = qint64(tb.widths.size());
        // tb.cells does not count this cell yet, so it gives the cell's own place: with 3 columns
        // and 7 cells before it, row 2, column 1. addCell has to come after.
        tb.spans.push_back(SpanCell{int(tb.cells / n), int(tb.cells % n), colSpan, rowSpan});
    }
    addCell(tb, std::move(cell));
}

// Adds a finished cell to the row being written; a row finished goes to the
// sink at the top level, into its table inside a cell.
void Parser::addCell(TableBuilder &tb, Cell &&cell)
{
    const size_t n = tb.widths.size();
    if (m_keepText)
        tb.row.push_back(std::move(cell));
    // The row goes on until the count reaches a multiple of the column count.
    if (++tb.cells % qint64(n) != 0)
        return;
    // m_blocks is already the number the table will have, as it is raised only when endTable
    // reports the table; its rows thus reach the sink before the table itself does.
    if (tb.top)
        m_sink.row(m_blocks, m_rows++, std::move(tb.row));
    else
        tb.rows.push_back(std::move(tb.row));
    tb.row.clear();
    if (m_keepText)
        tb.row.reserve(n);
}

void Parser::endTable()
{
    flushPara(false);
    // Taken off the stack only after flushPara, which writes to m_tables.back(). From here on the
    // back is the enclosing table.
    TableBuilder tb = std::move(m_tables.back());
    m_tables.pop_back();
    // "}}" itself ends the last cell. "{{1:1:1 a||b||c||d}}" makes 4 cells, which the loop below
    // pads with two more to fill the second row.
    finishCell(tb);
    // Set before the early return, so that a following "&" is read alike whether or not text is
    // kept.
    m_afterTable = true;
    const qint64 n = qint64(tb.widths.size());
    if (!tb.top && !m_keepText)
        return;
    // The last row is padded with empty cells in the carried format.
    while (tb.cells % n != 0)
        addCell(tb, m_keepText ? newCell(tb.codes.cell) : Cell{});
    if (tb.top) {
        // The table's format is taken from the codes as they stand at the end, so a table code in
        // a later cell holds for the whole table and the last one written wins. After the padding
        // the division is exact.
        WrittenTable written{tb.codes.table, std::move(tb.widths), int(tb.cells / n), std::move(tb.spans)};
        if (m_pendingBreak) {
            written.format.pageBreak = true;
            m_pendingBreak = false;
        }
        // Row numbers start again at 0 for the next top-level table.
        m_rows = 0;
        m_sink.table(m_blocks++, std::move(written));
        return;
    }
    auto table = std::make_unique<Table>();
    table->format = tb.codes.table;
    table->widths = std::move(tb.widths);
    table->rows = std::exchange(tb.rows, {});
    // A nested table has all its rows at hand, so its spans are worked in here; a top-level one
    // hands them to the sink with the table.
    shapeTable(*table, tb.spans);
    // A table that is not top level has one around it, so there is a back to add to.
    m_tables.back().cellBlocks.push_back(std::move(table));
}

} // namespace qtf
