#include "ui/editfield.h"
#include "ui/editfield_fortests.h"

#include "data/codepage.h"
#include "ui/messages.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionFrame>
#include <algorithm>
#include <utility>

namespace {
EditField::PasteSource &pasteSource()
{
    static EditField::PasteSource source;
    return source;
}

std::optional<QString> clipboardText(QClipboard::Mode mode)
{
    if (pasteSource())
        return pasteSource()(mode);
    const QClipboard *clipboard = QGuiApplication::clipboard();
    if (mode == QClipboard::Selection && !clipboard->supportsSelection())
        return std::nullopt;
    return clipboard->text(mode);
}
} // namespace

EditField::EditField(QWidget *parent) : QLineEdit(parent), m_convert(&StdConvert())
{
    connect(this, &QLineEdit::textEdited, this, [this] {
        m_modified = true;
        OnUserEdit();
        if (WhenAction)
            WhenAction();
    });
}

EditField::~EditField() = default;

EditField &EditField::SetConvert(const Converter &c)
{
    m_convert = &c;
    keepFiguresWhole();
    return *this;
}

void EditField::changeEvent(QEvent *e)
{
    QLineEdit::changeEvent(e);
    if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange)
        keepFiguresWhole();
}

void EditField::keepFiguresWhole()
{
    const auto *figures = dynamic_cast<const ConvertDouble *>(m_convert);
    if (!figures || figures->GetPattern().isEmpty() || !isReadOnly()) {
        if (std::exchange(m_keepsFigures, false))
            setMinimumWidth(0);
        return;
    }
    m_keepsFigures = true;
    // The widest figure: the longer bound's text in the font's widest digit.
    const QFontMetrics fm = fontMetrics();
    QChar widestDigit = u'0';
    for (char16_t d = u'1'; d <= u'9'; ++d)
        if (fm.horizontalAdvance(QChar(d)) > fm.horizontalAdvance(widestDigit))
            widestDigit = QChar(d);
    int widest = 0;
    for (const double bound : {figures->GetMin(), figures->GetMax()}) {
        QString text = figures->FormatText(bound);
        for (QChar &c : text)
            if (c.isDigit())
                c = widestDigit;
        widest = std::max(widest, fm.horizontalAdvance(text));
    }
    // As the line edit lays its text out: inside its frame, text margins and
    // its own margin of 2 either side, with room for the cursor and the
    // glyphs' overhang.
    const QMargins text = textMargins();
    const QMargins contents = contentsMargins();
    const int inner = widest + 2 * 2 + 1 + style()->pixelMetric(QStyle::PM_TextCursorWidth, nullptr, this)
        + std::max(0, -fm.minLeftBearing()) + std::max(0, -fm.minRightBearing()) + text.left() + text.right() + contents.left()
        + contents.right();
    QStyleOptionFrame opt;
    initStyleOption(&opt);
    setMinimumWidth(style()->sizeFromContents(QStyle::CT_LineEdit, &opt, QSize(inner, fm.height()), this).width());
}

void EditField::SetData(const QVariant &value)
{
    m_value = value;
    m_shownText = m_convert->FormatText(value);
    setText(m_shownText);
    m_modified = false;
}

QVariant EditField::GetData() const
{
    const QVariant v = m_convert->Scan(text());
    // A number is shown rounded (by the pattern, or to the digits shown);
    // while its text is as SetData left it, the number itself is the value,
    // so a field the user did not touch never stores the rounded figure.
    if (!m_modified && IsNumber(v) && IsNumber(m_value) && text() == m_shownText) {
        const QVariant given = m_convert->Scan(m_value);
        if (IsNumber(given))
            return given;
    }
    // A text shown as it was given reads back as given while the user has
    // not changed it and Scan changed nothing but its form (composed its
    // letters, left out noncharacters): a text from elsewhere that the user
    // never touched (a code other rows name among them) is never rewritten.
    if (showsGivenText() && text() == m_shownText && v.typeId() == QMetaType::QString
        && v.toString() == carriedText(m_value.toString()))
        return m_value;
    return v;
}

bool EditField::showsGivenText() const
{
    return m_convert->EntryKind() == Converter::Entry::Text && m_value.typeId() == QMetaType::QString && !IsNullValue(m_value)
        && m_shownText == m_value.toString();
}

void EditField::SetReadOnlyField(bool on)
{
    setReadOnly(on);
    setFocusPolicy(on ? Qt::NoFocus : Qt::StrongFocus);
    keepFiguresWhole();
}

void EditField::SetNotEditable(bool on)
{
    setReadOnly(on);
    keepFiguresWhole();
}

QString EditField::filtered(const QString &text) const { return isReadOnly() ? text : m_convert->FilterText(text); }

void EditField::insertFiltered(const QString &text)
{
    const QString f = filtered(text);
    if (f.isEmpty())
        return;
    separateUndoStep();
    insert(f); // emits textEdited like typing
    separateUndoStep();
}

void EditField::separateUndoStep()
{
    // The line edit makes one undo step of the inserts that follow one
    // another, and a move of the cursor ends one: the cursor moves off and
    // back, with the selection as it was.
    const int length = int(text().size());
    if (length == 0)
        return; // nothing to keep apart
    const int pos = cursorPosition();
    const int start = selectionStart();
    const int selected = int(selectedText().size());
    setCursorPosition(pos > 0 ? pos - 1 : 1);
    if (selected == 0)
        setCursorPosition(pos);
    else if (pos == start)
        setSelection(start + selected, -selected);
    else
        setSelection(start, selected);
}

void editfield::setPasteSource(EditField::PasteSource source) { pasteSource() = std::move(source); }

void EditField::PasteFiltered(QClipboard::Mode mode)
{
    if (isReadOnly())
        return;
    if (const std::optional<QString> text = clipboardText(mode))
        insertFiltered(*text);
}

bool EditField::KeepsEnter(const QKeyEvent *e) const
{
    return WhenEnter && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
        && (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

void EditField::keyPressEvent(QKeyEvent *e)
{
    if (KeepsEnter(e)) {
        e->accept();
        WhenEnter();
        return;
    }
    if (!isReadOnly() && e->matches(QKeySequence::Paste)) {
        // Ctrl+Shift+Insert, a paste only where X11's keys hold, pastes the
        // selection there, as the line edit's own paste does.
        const bool selection =
            e->key() == Qt::Key_Insert && (e->modifiers() & ~Qt::KeypadModifier) == (Qt::ControlModifier | Qt::ShiftModifier);
        PasteFiltered(selection ? QClipboard::Selection : QClipboard::Clipboard);
        e->accept();
        return;
    }
    // A key whose text starts with a control character inserts nothing (the
    // line edit's rule): Enter, Tab, Backspace, Ctrl's letters go on as they
    // are. Every other text passes the filter.
    const QString t = e->text();
    const QString f = t.isEmpty() || t.at(0).category() == QChar::Other_Control ? t : filtered(t);
    if (f == t) {
        QLineEdit::keyPressEvent(e);
        return;
    }
    // The line edit inserts a key's text when the key is no command of its
    // own (AltGr's Ctrl+Alt too): it gets the key with its text filtered. A
    // refused character typed without Ctrl stays with the field, as a typed
    // one would, rather than reaching the window as a key of its own.
    QKeyEvent key(e->type(), e->key(), e->modifiers(), e->nativeScanCode(), e->nativeVirtualKey(), e->nativeModifiers(), f,
                  e->isAutoRepeat(), quint16(e->count()), e->device());
    QLineEdit::keyPressEvent(&key);
    const bool typed = t.at(0).isPrint() && !(e->modifiers() & (Qt::ControlModifier | Qt::MetaModifier));
    e->setAccepted(key.isAccepted() || typed);
}

void EditField::inputMethodEvent(QInputMethodEvent *e)
{
    // A read-only field takes no input method (the line edit turns it off
    // there), but would insert a commit sent all the same.
    if (isReadOnly()) {
        e->ignore();
        return;
    }
    const QString commit = e->commitString();
    const QString f = filtered(commit);
    // A commit of a word, as an input method of a whole text gives it, is
    // an undo step of its own, as a paste is; a letter composed of keys
    // (a dead key and its letter) is typing. Not while a text is composed:
    // the cursor stays where the input method has it.
    const bool step = f.toUcs4().size() > 1 && e->preeditString().isEmpty();
    if (step)
        separateUndoStep();
    if (f == commit) {
        QLineEdit::inputMethodEvent(e);
    } else {
        QInputMethodEvent method(e->preeditString(), e->attributes());
        method.setCommitString(f, e->replacementStart(), e->replacementLength());
        QLineEdit::inputMethodEvent(&method);
        e->setAccepted(method.isAccepted());
    }
    if (step)
        separateUndoStep();
}

void EditField::dropEvent(QDropEvent *e)
{
    const QMimeData *mime = e->mimeData();
    const QString t = mime ? mime->text() : QString();
    const QString f = filtered(t);
    const bool step = !f.isEmpty() && !isReadOnly();
    if (step)
        separateUndoStep();
    if (f == t) {
        QLineEdit::dropEvent(e);
    } else {
        // A drop the filter refuses whole is refused (a text-less drop), so
        // a moving source keeps its text.
        QMimeData text;
        if (!f.isEmpty())
            text.setText(f);
        QDropEvent drop(e->position(), e->possibleActions(), &text, e->buttons(), e->modifiers(), e->type());
        drop.setDropAction(e->dropAction());
        QLineEdit::dropEvent(&drop);
        e->setDropAction(drop.dropAction());
        e->setAccepted(drop.isAccepted());
    }
    if (step && e->isAccepted())
        separateUndoStep();
}

void EditField::mouseReleaseEvent(QMouseEvent *e)
{
    // The middle button pastes the selection where the system has one.
    if (e->button() == Qt::MiddleButton && !isReadOnly()) {
        if (const std::optional<QString> text = clipboardText(QClipboard::Selection)) {
            deselect();
            insertFiltered(*text);
            e->accept();
            return;
        }
    }
    QLineEdit::mouseReleaseEvent(e);
}

void EditField::contextMenuEvent(QContextMenuEvent *e)
{
    QMenu *menu = createStandardContextMenu();
    if (!menu)
        return;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The menu's paste (its caption as the line edit makes it, in whatever
    // language, before the shortcut) pastes through the filter.
    const QString paste = QLineEdit::tr("&Paste");
    for (QAction *action : menu->actions()) {
        if (action->text().section(u'\t', 0, 0) != paste)
            continue;
        disconnect(action, nullptr, this, nullptr);
        connect(action, &QAction::triggered, this, [this] { PasteFiltered(QClipboard::Clipboard); });
    }
    menu->popup(e->globalPos());
}

EditInt64::EditInt64(QWidget *parent) : EditField(parent) { SetConvert(m_conv); }

EditDouble::EditDouble(QWidget *parent) : EditField(parent) { SetConvert(m_conv); }

bool FieldsReadable(std::initializer_list<EditField *> fields)
{
    for (EditField *field : fields) {
        const QVariant v = field->GetData();
        if (IsError(v)) {
            Exclamation(ErrorText(v));
            field->setFocus(Qt::OtherFocusReason);
            return false;
        }
    }
    return true;
}
