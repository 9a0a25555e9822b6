#include "ui/editfield.h"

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
    setText(m_convert->FormatText(value));
    m_modified = false;
}

QVariant EditField::GetData() const { return m_convert->Scan(text()); }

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

void EditField::keyPressEvent(QKeyEvent *e)
{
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
