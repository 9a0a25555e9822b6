#include "ui/dateedit.h"

AxEditDate::AxEditDate(QWidget *parent) : EditField(parent)
{
    SetConvert(m_conv);
    setFrame(true);
}

AxEditDate::~AxEditDate() = default;

void AxEditDate::SetData(const QVariant &value)
{
    QVariant v = value;
    if (value.typeId() == QMetaType::QString) {
        const QString s = value.toString();
        // A stored date text (yyyy-MM-dd) is read at its fixed positions; a
        // display text is shown as it is.
        if (s.size() >= 5 && s[4] == u'-') {
            const DateParts p = ReadDateText(s);
            const QDate d = p.date();
            v = d.isValid() ? QVariant(d) : QVariant(p.displayText());
        }
    }
    EditField::SetData(v);
}
