#include "ui/combo.h"

#include "core/textform.h"

#include <QKeyEvent>
#include <QPointer>
#include <QStyle>
#include <QToolButton>

// ---- xComboConvert

QVariant xComboConvert::Format(const QVariant &value) const
{
    if (!m_table)
        return value;
    // A stored key is matched exactly: a prefix match would show (and re-save)
    // another row whose key merely begins with it.
    const int i = m_table->FindKey(value);
    if (i < 0)
        return value;
    return m_table->Get(i, m_table->displayColumn);
}

QVariant xComboConvert::Scan(const QVariant &text) const
{
    if (IsNull(text))
        return text.typeId() == QMetaType::QString ? text : QVariant();
    if (!m_table)
        return text;
    const int i = m_table->FindTyped(text.toString()).row;
    if (i < 0)
        return MakeError(kComboError);
    return m_table->Get(i, 0);
}

namespace {
// How much of a row's text full the typed text stands for: its shortest
// start that begins with typed, both in searchForm. A letter the row
// holds decomposed is more characters there than typed.
qsizetype typedLength(const QString &full, const QString &typed)
{
    const QString form = searchForm(typed);
    for (qsizetype n = 0; n < full.size(); ++n) {
        const QString start = searchForm(full.left(n));
        if (start.size() >= form.size() && start.startsWith(form))
            return n;
    }
    return full.size();
}
} // namespace

// ---- xCombo

xCombo::xCombo(QWidget *parent) : EditField(parent)
{
    SetConvert(m_conv);
    setFrame(true);
    m_button = new QToolButton(this);
    m_button->setFocusPolicy(Qt::NoFocus);
    m_button->setCursor(Qt::ArrowCursor);
    m_button->setArrowType(Qt::DownArrow);
    m_button->setAutoRaise(true);
    connect(m_button, &QToolButton::clicked, this, &xCombo::DropList);
}

xCombo::~xCombo()
{
    if (m_list && m_list->IsOpen())
        m_list->CloseDrop();
}

void xCombo::resizeEvent(QResizeEvent *e)
{
    EditField::resizeEvent(e);
    const int fw = style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
    const int h = height() - 2 * fw;
    const int w = std::min(h, 18);
    m_button->setGeometry(width() - fw - w, fw, w, h);
    setTextMargins(0, 0, w, 0);
}

void xCombo::SetList(xPopUpTable &table)
{
    m_list = &table;
    m_conv.SetList(&table);
}

void xCombo::SetEditable(bool editable)
{
    m_editable = editable;
    setReadOnly(!editable);
}

void xCombo::SetData(const QVariant &value)
{
    EditField::SetData(value);
    m_key = value;
    m_keyText = text();
    if (m_list)
        m_list->SetCursor(m_list->FindKey(value));
}

QVariant xCombo::GetData() const
{
    // Owners clear the modified flag after reading a field (the header
    // reactions of the editors do), so the flag cannot say whether the
    // text is still that of the key: the text itself decides.
    if (!IsNull(m_key) && text() == m_keyText)
        return m_key;
    return EditField::GetData();
}

void xCombo::Complete()
{
    if (!m_list)
        return;
    QString w = text();
    for (;;) {
        if (w.trimmed().isEmpty()) {
            setText(QString());
            return;
        }
        // The row the field's value is read as, completed in the text it
        // matched: a code typed into a field of names shows the code as
        // stored, up to the field's leaving.
        const xPopUpTable::Typed found = m_list->FindTyped(w);
        if (found.row >= 0) {
            const QString full = m_list->Get(found.row, found.column).toString();
            setText(full);
            // The completed remainder selected, the cursor after what was typed.
            setSelection(int(full.size()), -int(full.size() - typedLength(full, w)));
            return;
        }
        w.chop(1);
    }
}

void xCombo::storeSelection()
{
    if (hasSelectedText()) {
        m_completionStart = selectionStart();
        m_completionEnd = selectionEnd();
    } else {
        m_completionStart = m_completionEnd = cursorPosition();
    }
}

bool xCombo::pendingCompletion() const
{
    // Only the completed remainder itself: a selection the user made (Ctrl+A,
    // Shift+Home) is edited as in any field.
    return m_completionStart < text().size() && m_completionStart < m_completionEnd && hasSelectedText()
        && selectionStart() == m_completionStart && selectionEnd() == m_completionEnd;
}

void xCombo::OnUserEdit()
{
    if (IsNull(GetData()))
        return; // empty, or matching no row: the text stays as typed
    Complete();
    storeSelection();
    if (WhenSelect)
        WhenSelect();
}

void xCombo::keyPressEvent(QKeyEvent *e)
{
    const auto mods = e->modifiers() & ~Qt::KeypadModifier;
    if (e->key() == Qt::Key_Down && mods == Qt::AltModifier) {
        if (m_editable)
            DropList();
        e->accept();
        return;
    }
    const bool back = e->key() == Qt::Key_Backspace && mods == Qt::NoModifier;
    const bool space = e->key() == Qt::Key_Space && mods == Qt::NoModifier;
    if ((back || space) && !isReadOnly() && pendingCompletion()) {
        const int keep = back ? std::max(0, m_completionStart - 1) : m_completionStart + 1;
        setText(text().left(keep));
        SetModified();
        e->accept();
        if (IsNull(GetData()))
            return;
        Complete();
        storeSelection();
        if (WhenSelect)
            WhenSelect();
        return;
    }
    EditField::keyPressEvent(e);
}

void xCombo::focusOutEvent(QFocusEvent *e)
{
    EditField::focusOutEvent(e);
    if (e->reason() != Qt::PopupFocusReason) {
        showDisplayText();
        deselect();
        setCursorPosition(0);
    }
}

void xCombo::showDisplayText()
{
    if (!m_list || text() == m_keyText)
        return;
    const xPopUpTable::Typed found = m_list->FindTyped(text());
    if (found.row < 0 || found.column == m_list->displayColumn)
        return;
    // The row it found, as every field of the list shows it; its key kept,
    // though another row may show the same text.
    m_key = m_list->Get(found.row, 0);
    setText(m_list->Get(found.row, m_list->displayColumn).toString());
    m_keyText = text();
}

void xCombo::DropList()
{
    if (!m_editable || !m_list)
        return;
    QPointer<xCombo> self(this);
    m_list->WhenSelect = [self] {
        if (self)
            self->OnSelect();
    };
    m_list->SetCursor(m_list->FindKey(GetData()));
    m_list->PopUp(this, m_list->dropWidth);
}

void xCombo::OnSelect()
{
    if (!m_list)
        return;
    setText(m_list->Get(m_list->GetCursor(), m_list->displayColumn).toString());
    SetModified();
    setFocus(Qt::PopupFocusReason);
    if (WhenSelect)
        WhenSelect();
}

QString fieldCode(const xCombo &field)
{
    const QVariant v = field.GetData();
    return IsNull(v) ? QString() : v.toString(); // an error value counts as Null
}
