// qtf::Stream: a document read a piece at a time, its text whole or coming
// in parts. One parser that keeps no text (the skim) reads the text once, as
// far as it has come, and makes the outline: the top-level blocks, each
// top-level table's format and shape, and places to take the text up again.
// Another (the cursor) reads the paragraphs and rows asked for from the
// nearest of those places, keeping their text.

#include "qtf/qtf.h"

#include "qtf/parser.h"
#include "qtf/tableshape.h"

#include <algorithm>
#include <climits>
#include <utility>

namespace qtf {
namespace {

// A stream can take the text up again at least every this many top-level
// blocks or top-level table rows: a page is found within a few hundred rows'
// reading, and the places kept, each a few small allocations made between
// the parts of an open text, stay few enough not to break up the heap
// (every 32 rows made a long report's PDF up to half again as slow).
constexpr int kCheckpointEvery = 512;

// A top-level block or row the cursor finished.
struct Handed {
    int block = 0;       // the top-level block it is or belongs to
    int row = -1;        // a row of the table as written; -1: the block itself was finished
    Paragraph paragraph; // a finished paragraph
    std::vector<Cell> cells;
};

// What the cursor finished, in order.
class HandedSink : public Sink {
public:
    std::vector<Handed> handed;

    void paragraph(int block, Paragraph &&p) override { handed.push_back(Handed{block, -1, std::move(p), {}}); }
    void row(int block, int row, std::vector<Cell> &&cells) override
    {
        handed.push_back(Handed{block, row, {}, std::move(cells)});
    }
    void table(int block, WrittenTable &&) override { handed.push_back(Handed{block, -1, {}, {}}); }
};

} // namespace

// The skim hands its blocks to the stream itself, which puts them into the
// document as they come.
struct Stream::Impl final : Sink {
    QString text;
    Document doc;
    FormatIndex formats{doc.formats};    // shared by the skim and the cursor
    std::vector<Checkpoint> checkpoints; // in the order of the text; the first is its start
    std::vector<TableShape> shapes;      // by block; empty for paragraphs
    int firstTail = 0;                   // blocks from here on were read whole (a fault's paragraphs)
    qint64 read = 0;                     // characters read by all the parsers

    // The skim, until the text is whole.
    std::unique_ptr<Parser> skim;
    bool open = true;
    bool faulted = false;    // the skim met a fault: the rest of the document is made when the text is whole
    bool changed = false;    // what the document held changed since the last read
    int sinceCheckpoint = 0; // blocks and rows finished since the last checkpoint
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

    // The cursor, and what it loaded.
    HandedSink hand;
    std::unique_ptr<Parser> cursor;
    bool cursorAtEnd = false;
    int loadedParagraph = -1;
    int rowsBlock = -1, rowsFirst = 0, rowsLast = -1; // the rows loaded

    explicit Impl(const QString &first) : text(first)
    {
        const qsizetype nul = text.indexOf(QChar(0));
        if (nul >= 0)
            text.truncate(nul);
        skim = std::make_unique<Parser>(text, formats, *this, false);
        skim->countReading(&read);
        skim->setOpen(true);
        checkpoints.push_back(skim->checkpoint());
        if (nul >= 0)
            close();
        else
            readOn();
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
        const bool changedNow = readOn();
        skim.reset();
        return changedNow;
    }

    // Skims the text on as far as it has come and brings the document up to
    // it; true when what the document held before changed.
    bool readOn()
    {
        if (!faulted) {
            const Step s = skimOn();
            if (s == Step::End)
                skim->finish();
            faulted = s == Step::Fault;
        }
        if (faulted && !open)
            return readFault();
        // The top-level table still being written, as far as its rows go;
        // one the skim met a fault in stays as it was until it goes.
        if (const TableBuilder *tb = faulted ? nullptr : skim->openTopTable()) {
            TableFormat format = tb->codes.table;
            if (skim->pendingBreak())
                format.pageBreak = true;
            const int rows = int(tb->cells / qint64(tb->widths.size()));
            setTable(skim->blocksDone(), format, tb->widths, rows, tb->spans);
        }
        firstTail = int(doc.blocks.size());
        return std::exchange(changed, false);
    }

    // Reads tokens while there are any to read, keeping a place to take the
    // text up again every kCheckpointEvery blocks or rows finished, at the
    // first where no text is open.
    Step skimOn()
    {
        for (;;) {
            const int blocks = skim->blocksDone(), rows = skim->rowsDone();
            const Step s = skim->step();
            if (s != Step::Read)
                return s;
            const bool finished = skim->blocksDone() != blocks || skim->rowsDone() != rows;
            if (finished && ++sinceCheckpoint >= kCheckpointEvery && skim->restartable()) {
                sinceCheckpoint = 0;
                checkpoints.push_back(skim->checkpoint());
            }
        }
    }

    // The skim finished top-level paragraph `block`: loaded when asked for.
    void paragraph(int, Paragraph &&) override
    {
        doc.blocks.emplace_back(Paragraph{});
        shapes.emplace_back();
    }

    // The skim finished top-level table `block`.
    void table(int block, WrittenTable &&t) override
    {
        setTable(block, t.format, t.widths, t.rows, t.spans);
        growing.block = -1;
    }

    // The text is whole and at fault. The blocks finished before the fault
    // stay, the table it met open goes, and the rest is read as parse()
    // reads it, from the last place before the fault: the paragraph in
    // progress, and the fault's message in red. Made only now because the
    // message quotes the text after the fault, which may have still been
    // coming.
    bool readFault()
    {
        releaseLoaded();
        cursor.reset(); // it may stand in the table that goes
        hand.handed.clear();
        cursorAtEnd = false;
        const int finished = skim->blocksDone();
        doc.blocks.resize(size_t(finished));
        shapes.resize(size_t(finished));
        growing = Growing{};
        Sink none; // the blocks and rows before the fault are in the document
        Parser tail(text, formats, none, true);
        tail.countReading(&read);
        tail.restore(checkpoints.back());
        tail.readOn(); // to the fault the skim met
        doc.error = tail.fail(doc.blocks);
        firstTail = finished;
        while (checkpoints.size() > 1 && checkpoints.back().block >= firstTail)
            checkpoints.pop_back();
        return true;
    }

    // Puts top-level table `block` into the document as the text so far
    // makes it: written with `rows` whole rows so far and the spans of
    // `spans` that lie in them. Notes a change when the rows the document
    // held of it before change (not when rows are only added).
    void setTable(int block, const TableFormat &format, const std::vector<int> &widths, int rows,
                  const std::vector<SpanCell> &spans)
    {
        // In writing order the spans of the rows written come first.
        const size_t inRows =
            size_t(std::partition_point(spans.begin(), spans.end(), [rows](const SpanCell &sc) { return sc.row < rows; })
                   - spans.begin());
        // Only the table still being written is in the document already.
        const bool known = block < int(doc.blocks.size());
        if (known && rows == growing.rows && inRows == growing.spans && format == growing.format)
            return;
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
        if (known) {
            // Rows added keep the rows before as they were only when the
            // table's format and columns stay and no span was cut short at
            // the end or takes rows or columns away.
            if (!(format == growing.format) || widths != growing.widths || !growing.final() || growing.removes
                || shape.removes()) {
                changed = true;
                releaseLoaded();
            }
            Table &t = table(block);
            t.format = format;
            t.format.widest = shape.widest(format.widest);
            t.widths = shape.widths();
            t.rows.resize(size_t(shape.rows()));
        } else {
            auto t = std::make_unique<Table>();
            t->format = format;
            t->format.widest = shape.widest(format.widest);
            t->widths = shape.widths();
            t->rows.resize(size_t(shape.rows()));
            doc.blocks.emplace_back(std::move(t));
        }
        growing = Growing{block, format, widths, rows, inRows, reach, shape.removes()};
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
        const auto after = std::upper_bound(checkpoints.begin(), checkpoints.end(), std::make_pair(block, row),
                                            [](const std::pair<int, int> &k, const Checkpoint &cp) {
                                                return k.first < cp.block || (k.first == cp.block && k.second < cp.row);
                                            });
        const Checkpoint &from = *std::prev(after); // the first checkpoint is the start of the text
        if (cursor && !cursorAtEnd) {
            const int b = cursor->blocksDone(), r = cursor->rowsDone();
            const bool before = b < block || (b == block && r <= row);
            const bool pastCheckpoint = from.atOrBefore(b, r);
            if (before && pastCheckpoint)
                return;
        }
        if (!cursor) {
            cursor = std::make_unique<Parser>(text, formats, hand, true);
            cursor->countReading(&read);
            cursor->setOpen(open);
        }
        cursor->restore(from);
        hand.handed.clear();
        cursorAtEnd = false;
    }

    // Reads one more step; false at the end.
    bool advance()
    {
        if (cursorAtEnd)
            return false;
        switch (cursor->step()) {
        case Step::Read:
            break;
        case Step::End:
            cursor->finish();
            cursorAtEnd = true;
            break;
        case Step::Fault:
            // Never before the last whole block: the skim found the fault there.
            cursorAtEnd = true;
            break;
        case Step::NeedMore:
            // Never: what is asked for lies within the text skimmed. Taken
            // up afresh next time.
            cursor.reset();
            hand.handed.clear();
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
            for (Handed &h : hand.handed)
                if (h.block == block && h.row < 0) {
                    doc.blocks[size_t(block)] = std::move(h.paragraph);
                    loadedParagraph = block;
                }
            hand.handed.clear();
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
            for (Handed &h : hand.handed) {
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
            hand.handed.clear();
        }
    }
};

// A whole text is an open one closed at once: one path makes both.
Stream::Stream(const QString &text) : Stream(text, Open{}) { d->close(); }

Stream::Stream(const QString &first, Open) : d(std::make_unique<Impl>(first)) {}

Stream::~Stream() = default;

const Document &Stream::document() const { return d->doc; }

void Stream::loadParagraph(int block) { d->loadParagraph(block); }

void Stream::loadRows(int block, int first, int last) { d->loadRows(block, first, last); }

const QString &Stream::text() const { return d->text; }

bool Stream::isOpen() const { return d->open; }

int Stream::openTable() const { return d->open ? d->growing.block : -1; }

bool Stream::append(QStringView more) { return d->append(more); }

bool Stream::close() { return d->close(); }

qint64 Stream::charactersRead() const { return d->read; }

} // namespace qtf
