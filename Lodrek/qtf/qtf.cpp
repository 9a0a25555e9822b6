// Data text escaped for the markup, a whole text parsed into a Document,
// and a document's plain text.

#include "qtf/qtf.h"

#include "qtf/parser.h"
#include "qtf/tableshape.h"

#include <algorithm>
#include <utility>

// Builds QTF strings from plain data, parses QTF into a Document, and flattens a Document back to
// text. The escaping functions and the builder of the code "w" only make strings and share no
// state. parse() runs one Parser whose sink writes straight into the Document's block list; a
// top-level table's rows gather in the sink until the table itself is finished and shaped.
// plainText() walks the resulting blocks, calling itself again for the blocks inside each cell.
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

QStringList qtfEscaped(const QStringList &texts)
{
    QStringList out;
    out.reserve(texts.size());
    for (const QString &text : texts)
        out << qtfEscape(text);
    return out;
}

// With size 2, a column of regular "12.50" and bold "Sum", then a breaking one with no text, gives
// w2(12.50)*(Sum)/-
QString qtfWidest(const std::vector<WidestTexts> &columns, int size)
{
    QString out = QStringLiteral("w");
    if (size >= 0 && size <= 9)
        out += QChar(u'0' + size);
    auto add = [&out](const QString &text, bool bold) {
        if (bold)
            out += QLatin1Char('*');
        out += QLatin1Char('(');
        for (QChar c : text) {
            if (c.unicode() < 32)
                continue;
            // Texts come here unescaped: one already through qtfEscape would have its backticks
            // doubled and so measure too wide.
            if (c == QLatin1Char(')') || c == QLatin1Char('`'))
                out += QLatin1Char('`');
            out += c;
        }
        out += QLatin1Char(')');
    };
    for (size_t i = 0; i < columns.size(); ++i) {
        const WidestTexts &c = columns[i];
        if (i > 0)
            out += QLatin1Char('/');
        if (c.breaks)
            out += QLatin1Char('-');
        else if (c.regular.isEmpty() && c.bold.isEmpty())
            out += QStringLiteral("()");
        for (const QString &text : c.regular)
            add(text, false);
        for (const QString &text : c.bold)
            add(text, true);
    }
    return out;
}

QStringList longestTexts(QStringList texts, int keep)
{
    std::stable_sort(texts.begin(), texts.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
    // Only ever shortens: resizing a shorter list would pad it with empty strings.
    if (texts.size() > keep)
        texts.resize(keep);
    return texts;
}

namespace qtf {
namespace {

// Keeps every block a parser finishes: the document parse() gives, each
// top-level table built whole from its rows as written and then shaped.
class DocumentSink : public Sink {
public:
    explicit DocumentSink(std::vector<Block> &blocks) : m_blocks(blocks) {}

    void paragraph(int, Paragraph &&p) override { m_blocks.push_back(std::move(p)); }
    void row(int, int, std::vector<Cell> &&cells) override { m_rows.push_back(std::move(cells)); }
    void table(int, WrittenTable &&written) override
    {
        auto t = std::make_unique<Table>();
        t->format = written.format;
        t->widths = std::move(written.widths);
        // Leaves m_rows empty, so the next top-level table starts with no rows of this one.
        t->rows = std::exchange(m_rows, {});
        // Needs the rows in place: the shape is worked out from their number, and rows and columns
        // may be taken away.
        shapeTable(*t, written.spans);
        m_blocks.push_back(std::move(t));
    }

private:
    std::vector<Block> &m_blocks;
    ChunkedList<std::vector<Cell>> m_rows; // of the top-level table being written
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
                    // Skipped before the tab is written, so a spanned row has fewer fields.
                    if (cell.covered)
                        continue;
                    if (!first)
                        out += QLatin1Char('\t');
                    first = false;
                    QString cellText;
                    plainBlocks(cell.blocks, cellText);
                    // Paragraphs "a" and "b" in one cell give "a\nb": only the newlines at the end
                    // go, so the next cell follows on the same line.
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
    FormatIndex formats(doc.formats);
    DocumentSink sink(doc.blocks);
    Parser parser(text, formats, sink, true);
    // On a fault, rows of a table still open stay in the sink and go with it, as table() was not
    // called for them.
    if (parser.readOn() == Step::End)
        parser.finish();
    else
        doc.error = parser.fail(doc.blocks);
    return doc;
}

QString plainText(const Document &doc)
{
    QString out;
    plainBlocks(doc.blocks, out);
    return out;
}

} // namespace qtf
