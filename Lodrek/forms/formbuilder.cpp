/*
 * Puts forms together and gives them their shared behaviour. A Builder places controls one by one
 * and its fit() closes the sequence by sizing the owner and settling access keys that clash. A
 * KeyRouter filters key presses of a window and its controls and offers them to a handler, for
 * which windowKeys() supplies the common keys. SwitchCtrl keeps its values beside its radio
 * buttons, and RichTextView turns parsed QTF into blocks of a QTextDocument.
 */
#include "forms/formbuilder.h"

#include "qtf/qtf.h"
#include "ui/combo.h"
#include "ui/dateedit.h"
#include "ui/grid.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QValidator>
#include <QVBoxLayout>

namespace form {

// The Builder does not delete the layout, which goes on serving the owner after a Builder local to
// a form's constructor is gone.
Builder::Builder(QWidget *owner, const char *layoutId, QSize designSize)
    : m_owner(owner), m_layout(new AnchorLayout(owner, QString::fromLatin1(layoutId), designSize))
{}

void Builder::add(QWidget &control, const char *id, AnchorSpan h, AnchorSpan v)
{
    m_layout->place(&control, QString::fromLatin1(id), h, v);
}

void Builder::add(QAbstractButton &control, const char *id, const char *caption, AnchorSpan h, AnchorSpan v)
{
    control.setText(text(caption));
    // Qt makes push buttons inside a QDialog auto-default unless told otherwise; check boxes and
    // radio buttons have no such setting.
    if (auto *push = qobject_cast<QPushButton *>(&control)) {
        push->setAutoDefault(false);
        push->setDefault(false);
    }
    add(static_cast<QWidget &>(control), id, h, v);
}

void Builder::add(QLabel &control, const char *id, const char *caption, AnchorSpan h, AnchorSpan v)
{
    // QLabel would otherwise guess the format, and a caption that looks like markup would be
    // rendered as rich text.
    control.setTextFormat(Qt::PlainText);
    control.setText(text(caption));
    add(static_cast<QWidget &>(control), id, h, v);
}

void Builder::addKeyed(QAbstractButton &control, const char *id, const char *caption, AnchorSpan h, AnchorSpan v)
{
    add(control, id, caption, h, v);
    m_keyed.append(&control);
}

void Builder::fit()
{
    // Call fit() after the last add(): the key search covers only the buttons the owner has by
    // then, so one added later could bring a clash back.
    m_layout->fitOwner();
    keepAccessKeys(m_owner, m_keyed);
}

namespace {
// The caption with no letter underlined: the "&" that marks one left out,
// "&&" (a shown "&") kept.
QString withoutAccessKey(const QString &caption)
{
    QString shown;
    shown.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        // An "&" at the very end marks nothing and is copied. "K&irje" becomes "Kirje", while "A
        // && B" comes out unchanged, since the pair is copied whole.
        const bool marker = caption.at(i) == u'&' && i + 1 < caption.size();
        if (marker && caption.at(i + 1) == u'&')
            shown += caption.at(i++);
        else if (marker)
            continue;
        shown += caption.at(i);
    }
    return shown;
}
} // namespace

void keepAccessKeys(QWidget *owner, const QList<QAbstractButton *> &keyed)
{
    // Qt only moves the focus among the buttons that share a key, pressing
    // none of them: the others give theirs up. A button's key follows its
    // text, so the caption that loses its underline loses the key with it.
    const auto buttons = owner->findChildren<QAbstractButton *>();
    // With "&Arvuta" keyed and "&Abi" not, the second becomes "Abi" and Alt+A presses the first.
    // Shortcuts are read afresh at each step, so of two keyed buttons with one letter the earlier
    // in the list keeps it. Empty shortcuts are left out, because buttons without a key would
    // otherwise all match each other.
    for (const QAbstractButton *k : keyed)
        for (QAbstractButton *other : buttons)
            if (other != k && !k->shortcut().isEmpty() && other->shortcut() == k->shortcut())
                other->setText(withoutAccessKey(other->text()));
}

void addPeriodRow(Builder &f, QLabel &periodLabel, xCombo &periodEdit, QLabel &fromLabel, AxEditDate &dateFromEdit,
                  QLabel &toLabel, AxEditDate &dateToEdit)
{
    using namespace Anchor;
    // A label touches its field and a gap of 4 follows the field: 4 + 48 = 52 for periodEdit, then
    // 52 + 80 + 4 = 136 for fromLabel. The calls also fix the focus order.
    f.add(periodLabel, "dv___0", "Periood", left(4, 48), top(4, 20));
    f.add(periodEdit, "periodEdit", left(52, 80), top(4, 20));
    f.add(fromLabel, "dv___2", "Alates", left(136, 48), top(4, 20));
    f.add(dateFromEdit, "dateFromEdit", left(184, 64), top(4, 20));
    f.add(toLabel, "dv___4", "Kuni", left(252, 48), top(4, 20));
    f.add(dateToEdit, "dateToEdit", left(300, 64), top(4, 20));
}

void addFootButtons(Builder &f, QPushButton &clearBtn, QPushButton &helpBtn, QPushButton &selectBtn, QPushButton &cancelBtn,
                    int y, int selectLeft)
{
    using namespace Anchor;
    f.add(clearBtn, "clearBtn", "&Puhasta", left(4, 64), top(y, 20));
    f.add(helpBtn, "helpBtn", "&Abi", left(68, 64), top(y, 20));
    f.add(selectBtn, "selectBtn", "&Vali", left(selectLeft, 64), top(y, 20));
    f.add(cancelBtn, "cancelBtn", "&Katkesta", left(selectLeft + 64, 64), top(y, 20));
}

// Each set bit makes one call in one direction, and a clear bit makes none. A second call with
// fewer options therefore does not undo the first; it only adds to it.
void setGridOptions(GridCtrl &grid, unsigned o)
{
    if (o & RowSelectionOff)
        grid.SelectRow(false);
    if (o & AbsoluteColumns)
        grid.AbsoluteWidths(true);
    if (o & CellEditing)
        grid.EditCell(true);
    if (o & OneClickEditing)
        grid.OneClickEdit(true);
    if (o & SortingOff)
        grid.Sorting(false);
    if (o & MultiSortingOff)
        grid.MultiSorting(false);
    if (o & TabLeavesGrid)
        grid.TabLeavesGrid(true);
    if (o & EnterLikeTab)
        grid.EnterLikeTab(true);
    if (o & TabAppendsRow)
        grid.TabAddsRow(true);
    if (o & AppendedRowsNotEdited)
        grid.EditAppended(false);
    if (o & NoPasteAsMenu)
        grid.PasteAsMenu(false);
    if (o & FocusRect)
        grid.FocusRect(true);
}

namespace {
class MaxLengthValidator : public QValidator {
public:
    MaxLengthValidator(int maxChars, QObject *parent) : QValidator(parent), m_max(maxChars) {}
    State validate(QString &input, int &) const override
    {
        // The limit itself is allowed: with 5, five characters pass and a sixth gives Invalid, on
        // which QLineEdit keeps its former text. The size counts UTF-16 units, so a character
        // outside the basic plane takes two.
        if (input.size() <= m_max)
            return Acceptable;
        QApplication::beep();
        return Invalid;
    }

private:
    int m_max;
};
} // namespace

// A line edit has one validator at a time, so this takes the place of an earlier one. The field is
// its parent and frees it.
void setMaxLength(QLineEdit &field, int maxChars)
{
    // A validator refuses the whole edit, where QLineEdit's own limit would
    // insert a shortened text.
    field.setValidator(new MaxLengthValidator(maxChars, &field));
}

KeyRouter::KeyRouter(QWidget *window, std::function<bool(QKeyEvent *)> handler)
    : QObject(window), m_window(window), m_handler(std::move(handler))
{
    // The filter goes on the window and on the descendants it has now, at any depth. Controls
    // created later are not covered, so build the router after them. The window is the parent and
    // deletes the router.
    window->installEventFilter(this);
    const auto all = window->findChildren<QWidget *>();
    for (QWidget *w : all)
        w->installEventFilter(this);
}

KeyRouter::~KeyRouter() = default;

bool KeyRouter::eventFilter(QObject *watched, QEvent *event)
{
    // A press that neither the handler nor the control uses travels on to the parent widget, where
    // the filter sees it again. The handler may thus get one press several times and should change
    // nothing when it returns false.
    if (event->type() == QEvent::KeyPress && m_handler) {
        auto *w = qobject_cast<QWidget *>(watched);
        // Keys of a dropped list or other pop-up stay with it.
        if (w && w->window() == m_window && m_handler(static_cast<QKeyEvent *>(event)))
            return true;
    }
    return QObject::eventFilter(watched, event);
}

bool isEnter(const QKeyEvent *e, Qt::KeyboardModifiers mods)
{
    // The modifiers must be equal, not merely included: Ctrl+Shift+Enter matches neither Ctrl nor
    // Shift. The keypad flag is dropped first because the keypad's Enter carries it.
    return (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && (e->modifiers() & ~Qt::KeypadModifier) == mods;
}

bool windowKeys(QWidget *window, QKeyEvent *e, const std::function<void()> &confirm, const std::function<void()> &cancel)
{
    const auto mods = e->modifiers() & ~Qt::KeypadModifier;
    if (isEnter(e, Qt::ControlModifier)) {
        confirm();
        return true;
    }
    // Only a plain Tab counts here; Ctrl+Tab matches no branch and is returned as unused.
    if ((e->key() == Qt::Key_Tab && mods == Qt::NoModifier) || isEnter(e)) {
        moveFocus(window, true);
        return true;
    }
    // Qt usually reports Shift+Tab as Key_Backtab, which is taken whatever its modifiers; a
    // Key_Tab with Shift is accepted as well.
    if (e->key() == Qt::Key_Backtab || (e->key() == Qt::Key_Tab && mods == Qt::ShiftModifier) || isEnter(e, Qt::ShiftModifier)) {
        moveFocus(window, false);
        return true;
    }
    if (e->key() == Qt::Key_Escape && mods == Qt::NoModifier) {
        cancel();
        return true;
    }
    return false;
}

} // namespace form

// ---------------------------------------------------------------------------

SwitchCtrl::SwitchCtrl(QWidget *parent) : QWidget(parent)
{
    m_group.setExclusive(true);
    setFocusPolicy(Qt::NoFocus); // the cases take the focus
}

SwitchCtrl::~SwitchCtrl() = default;

SwitchCtrl &SwitchCtrl::Add(const QVariant &value, const QString &caption)
{
    auto *b = new QRadioButton(caption, this);
    // A case added after the form was built still follows the cases before
    // it in the focus order, not the form's last control.
    if (!m_cases.isEmpty())
        QWidget::setTabOrder(m_cases.last().button, b);
    m_group.addButton(b);
    // The signal is clicked and not toggled, so ticking a case through SetData() does not run
    // WhenAction. The function is looked up at each click and may be assigned after the cases are
    // added.
    connect(b, &QRadioButton::clicked, this, [this] {
        if (WhenAction)
            WhenAction();
    });
    m_cases.append({b, value});
    placeCases();
    // Qt does not show a child added to a parent that is already visible; otherwise the case
    // appears together with the switch.
    if (isVisible())
        b->show();
    return *this;
}

// An index outside the cases gives an empty result here and in the next two methods, never an
// error.
QVariant SwitchCtrl::GetValue(int i) const { return i >= 0 && i < m_cases.size() ? m_cases.at(i).value : QVariant(); }

QString SwitchCtrl::GetLabel(int i) const { return i >= 0 && i < m_cases.size() ? m_cases.at(i).button->text() : QString(); }

QRadioButton *SwitchCtrl::Case(int i) const { return i >= 0 && i < m_cases.size() ? m_cases.at(i).button : nullptr; }

void SwitchCtrl::SetData(const QVariant &value)
{
    // The first case with an equal value wins. A null or invalid value matches no case, even one
    // added with such a value, and unticks them all.
    for (const Entry &e : m_cases)
        if (!value.isNull() && value.isValid() && e.value == value) {
            e.button->setChecked(true);
            return;
        }
    // No case for the value: none ticked.
    m_group.setExclusive(false);
    // An exclusive group will not let its ticked button be unticked, so exclusivity is off during
    // this loop and comes back right after.
    for (const Entry &e : m_cases)
        e.button->setChecked(false);
    m_group.setExclusive(true);
}

QVariant SwitchCtrl::GetData() const
{
    for (const Entry &e : m_cases)
        if (e.button->isChecked())
            return e.value;
    return {};
}

void SwitchCtrl::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    placeCases();
}

void SwitchCtrl::placeCases()
{
    const int n = int(m_cases.size());
    if (n == 0)
        return;
    const int line = fontMetrics().height() + 2;
    // With 3 cases and a line of 18, a height of 54 or more stacks them, and 60 gives each 20.
    // Below 54 they share the width: 200 / 3 gives 66 each, and the remaining 2 pixels stay
    // unused.
    if (height() >= n * line) {
        const int step = height() / n;
        for (int i = 0; i < n; ++i)
            m_cases.at(i).button->setGeometry(0, i * step, width(), step);
    } else {
        const int step = width() / n;
        for (int i = 0; i < n; ++i)
            m_cases.at(i).button->setGeometry(i * step, 0, step, height());
    }
}

// ---------------------------------------------------------------------------

namespace {
void appendRuns(QTextCursor &cur, const qtf::Document &doc, const qtf::Paragraph &p)
{
    for (const qtf::Run &run : p.runs) {
        // An index past the end of the format table falls back to entry 0, so the table needs at
        // least one entry.
        const qtf::CharFormat &f = doc.formats.at(size_t(run.format) < doc.formats.size() ? size_t(run.format) : 0);
        QTextCharFormat cf;
        // A height of 100 gives 100 * 72 / 600 = 12 points. A height of 5 would give 0.6 and is
        // raised to 1, since Qt wants a point size above zero.
        cf.setFontPointSize(std::max(1.0, f.height * 72.0 / 600.0));
        cf.setFontWeight(f.bold ? QFont::Bold : QFont::Normal);
        cf.setFontItalic(f.italic);
        cf.setFontUnderline(f.underline);
        cf.setFontStrikeOut(f.strikeout);
        cf.setForeground(QColor::fromRgba(f.ink));
        // Fully transparent paper sets no background, so the view's own shows through.
        if (qAlpha(f.paper))
            cf.setBackground(QColor::fromRgba(f.paper));
        if (f.face == qtf::Face::Serif)
            cf.setFontStyleHint(QFont::Serif);
        else if (f.face == qtf::Face::Mono)
            cf.setFontStyleHint(QFont::Monospace);
        cur.insertText(run.text, cf);
    }
}

void appendBlocks(QTextCursor &cur, const qtf::Document &doc, const std::vector<qtf::Block> &blocks, bool &first)
{
    for (const qtf::Block &b : blocks) {
        if (const auto *p = std::get_if<qtf::Paragraph>(&b)) {
            QTextBlockFormat bf;
            switch (p->format.align) {
            case qtf::Align::Center:
                bf.setAlignment(Qt::AlignHCenter);
                break;
            case qtf::Align::Right:
                bf.setAlignment(Qt::AlignRight);
                break;
            case qtf::Align::Justify:
                bf.setAlignment(Qt::AlignJustify);
                break;
            default:
                bf.setAlignment(Qt::AlignLeft);
                break;
            }
            // A cleared QTextDocument still has one empty block. The first paragraph or table row
            // takes it over, and later ones insert their own; otherwise the text would start with
            // a blank line.
            if (first)
                cur.setBlockFormat(bf);
            else
                cur.insertBlock(bf);
            first = false;
            appendRuns(cur, doc, *p);
        } else if (const auto *t = std::get_if<std::unique_ptr<qtf::Table>>(&b); t && *t) {
            // The view has no use for table borders: one line per row, the
            // cells' paragraphs separated by tabs.
            for (const auto &row : (*t)->rows) {
                if (!first)
                    cur.insertBlock();
                first = false;
                bool firstPiece = true;
                for (const qtf::Cell &cell : row) {
                    // Tabs separate paragraphs, not cells: a cell with A and B followed by one
                    // with C gives A, tab, B, tab, C. A covered cell, or one without paragraphs,
                    // adds no tab, and a table nested in a cell is not shown.
                    if (cell.covered)
                        continue;
                    for (const qtf::Block &cb : cell.blocks)
                        if (const auto *cp = std::get_if<qtf::Paragraph>(&cb)) {
                            if (!firstPiece)
                                cur.insertText(QStringLiteral("\t"));
                            firstPiece = false;
                            appendRuns(cur, doc, *cp);
                        }
                }
            }
        }
    }
}
} // namespace

RichTextView::RichTextView(QWidget *parent) : QTextBrowser(parent)
{
    setReadOnly(true);
    // Without this QTextBrowser would load a clicked link in place of the text.
    setOpenLinks(false);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

RichTextView::~RichTextView() = default;

void RichTextView::SetQTF(const QString &text)
{
    // The source is kept as given, so GetQTF() returns exactly this text and not one rebuilt from
    // the document.
    m_qtf = text;
    const qtf::Document doc = qtf::parse(text);
    QTextDocument *td = document();
    td->clear();
    QTextCursor cur(td);
    bool first = true;
    appendBlocks(cur, doc, doc.blocks, first);
    // Puts the cursor, and with it the view, back at the start of the new text.
    moveCursor(QTextCursor::Start);
}
