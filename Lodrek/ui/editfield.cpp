#include "ui/editfield.h"

#include "ui/messages.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>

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
    return *this;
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
    return v;
}

void EditField::SetReadOnlyField(bool on)
{
    setReadOnly(on);
    setFocusPolicy(on ? Qt::NoFocus : Qt::StrongFocus);
}

void EditField::SetNotEditable(bool on) { setReadOnly(on); }

void EditField::insertFiltered(const QString &text)
{
    const QString f = m_convert->FilterText(text);
    if (!f.isEmpty())
        insert(f); // emits textEdited like typing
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
    if (!isReadOnly()) {
        if (e->matches(QKeySequence::Paste)) {
            insertFiltered(QApplication::clipboard()->text());
            e->accept();
            return;
        }
        const QString t = e->text();
        bool printable = !t.isEmpty();
        for (QChar ch : t)
            if (ch.unicode() < 32 || ch.unicode() == 127)
                printable = false;
        if (printable && !(e->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))) {
            const QString f = m_convert->FilterText(t);
            if (f != t) {
                if (!f.isEmpty())
                    insert(f);
                e->accept();
                return;
            }
        }
    }
    QLineEdit::keyPressEvent(e);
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
