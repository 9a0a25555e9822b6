/*
 * Edits and displays a flag kept as text. xOption remembers the value it was loaded with and
 * compares it with the tick when read back, so an untouched NULL is not turned into "0".
 * xOptionDisplay paints the same kind of flag in item views without creating a widget for each
 * cell.
 */
#include "ui/option.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>

xOption::xOption(QWidget *parent) : xOption(QString(), parent) {}

xOption::xOption(const QString &text, QWidget *parent) : QCheckBox(text, parent)
{
    // Opaque: the box paints the control background instead of letting its
    // parent (a grid cell) show through.
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
}

xOption::~xOption() = default;

void xOption::SetData(const QVariant &value)
{
    // A null value of string type keeps that type by being stored as text; other nulls become an
    // invalid QVariant.
    if (IsNull(value) && value.typeId() != QMetaType::QString)
        m_stored = QVariant();
    else
        m_stored = value.toString();
    // setChecked does not pass through nextCheckState, so loading a value never runs WhenToggle.
    setChecked(!IsNull(value) && value.toString() == QLatin1String("1"));
    m_modified = false;
}

QVariant xOption::GetData() const
{
    const QString t = isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    const bool storedNull = IsNull(m_stored);
    if (!storedNull && m_stored.toString() == t)
        return m_stored;
    // Loaded as NULL: unticked gives NULL back, ticked gives "1" below. The outcome rests on the
    // tick alone, not on m_modified.
    if (!isChecked() && storedNull)
        return m_stored;
    return t;
}

void xOption::nextCheckState()
{
    // The state changes first, so WhenToggle already sees the new GetData and IsModified. Toggling
    // back does not reset m_modified.
    QCheckBox::nextCheckState();
    m_modified = true;
    if (WhenToggle)
        WhenToggle();
}

void xOption::paintEvent(QPaintEvent *e) { QCheckBox::paintEvent(e); }

// ---- xOptionDisplay

xOptionDisplay::xOptionDisplay(QObject *parent) : QStyledItemDelegate(parent) {}

bool xOptionDisplay::IsTicked(const QVariant &v)
{
    // An ErrorValue is ruled out by its type before its text is compared.
    return v.isValid() && !v.isNull() && v.typeId() != qMetaTypeId<ErrorValue>() && v.toString() == QLatin1String("1");
}

void xOptionDisplay::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    // With the text removed, the style draws just the cell's background and selection beneath the
    // box.
    opt.text.clear();
    opt.features &= ~QStyleOptionViewItem::HasDisplay;
    const QWidget *w = opt.widget;
    QStyle *style = w ? w->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, p, w);

    QStyleOptionButton box;
    box.state = (opt.state & QStyle::State_Enabled) ? QStyle::State_Enabled : QStyle::State_None;
    box.state |= IsTicked(index.data(Qt::EditRole)) ? QStyle::State_On : QStyle::State_Off;
    const int iw = style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, w);
    const int ih = style->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, w);
    const int margin = 3;
    // Centred vertically: a 14-pixel indicator in a 20-pixel row starts 3 pixels down.
    box.rect = QRect(opt.rect.left() + margin, opt.rect.top() + (opt.rect.height() - ih) / 2, iw, ih);
    style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, p, w);
}

QSize xOptionDisplay::sizeHint(const QStyleOptionViewItem &opt, const QModelIndex &index) const
{
    return QStyledItemDelegate::sizeHint(opt, index);
}
