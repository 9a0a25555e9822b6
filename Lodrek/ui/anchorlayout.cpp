/*
 * Lays out controls at fixed design coordinates, scaled to the application font. place() records a
 * control with an anchor span per axis, fitOwner() sizes the owner to the scaled design, and
 * setGeometry() turns each entry into a rectangle through placement() and spanPlace(). The scale
 * is one process-wide pair of numerators, shared with the font helpers, so text and controls grow
 * together.
 */
#include "ui/anchorlayout.h"
#include "ui/anchorlayout_fortests.h"

#include "ui/placement.h"

#include <QApplication>
#include <QFontMetrics>
#include <QWidget>
#include <QWidgetItem>
#include <algorithm>

namespace {
struct Zoom {
    int h = 0;
    int v = 0;
};

Zoom &zoomState()
{
    static Zoom z;
    return z;
}

const Zoom &numerators()
{
    Zoom &z = zoomState();
    // Zero or less in either field means not measured yet; both are then taken from the
    // application font, so a QApplication must exist. The result is kept: a later font change has
    // no effect unless the state is set back to zero.
    if (z.h <= 0 || z.v <= 0) {
        const QFontMetrics fm(QApplication::font());
        const QString sample = QStringLiteral("OK Cancel Exit Retry");
        // The floors 99 and 13 equal the divisors in zoomX and zoomY, so a small font never
        // shrinks a form below its design size.
        z.h = std::max(99, fm.horizontalAdvance(sample));
        z.v = std::max(13, fm.height());
    }
    return z;
}

int spanPlace(const AnchorSpan &s, int areaStart, int areaExtent, int (*zoom)(int), int &extent)
{
    // In an area of 200 from 0, unscaled, a = 10 and b = 50 cover 10 to 60 for Start and 140 to
    // 190 for End. For Both, b is the far margin: a = 10 and b = 20 give an extent of 170.
    switch (s.mode) {
    case AnchorSpan::Start:
        extent = zoom(s.b);
        return areaStart + zoom(s.a);
    case AnchorSpan::End:
        extent = zoom(s.b);
        return areaStart + areaExtent - zoom(s.a) - extent;
    case AnchorSpan::Both:
        extent = std::max(0, areaExtent - zoom(s.a) - zoom(s.b));
        return areaStart + zoom(s.a);
    }
    extent = 0;
    return areaStart;
}
} // namespace

AnchorLayout::AnchorLayout(QWidget *owner, const QString &layoutId, QSize designSize) : QLayout(owner), m_design(designSize)
{
    setContentsMargins(0, 0, 0, 0);
    setSpacing(0);
    if (owner && !layoutId.isEmpty())
        owner->setObjectName(layoutId);
}

AnchorLayout::~AnchorLayout()
{
    // Deletes the layout items only; the controls belong to their parent widget.
    for (Entry &e : m_entries)
        delete e.item;
}

void AnchorLayout::place(QWidget *control, const QString &id, AnchorSpan h, AnchorSpan v)
{
    if (!control)
        return;
    control->setObjectName(id);
    if (QWidget *owner = parentWidget(); owner && control->parentWidget() != owner)
        control->setParent(owner);
    m_entries.append({new QWidgetItem(control), h, v});
    // Qt does not show a child added to an owner already on screen until it is shown itself.
    if (QWidget *owner = parentWidget(); owner && !owner->isHidden())
        control->show();
    invalidate();
}

void AnchorLayout::fitOwner()
{
    QWidget *owner = parentWidget();
    if (!owner)
        return;
    const QSize size = zoom(m_design);
    owner->setMinimumSize(size);
    owner->resize(size);
    // A window of its own is as wide as its title too.
    if (owner->windowType() == Qt::Dialog)
        keepTitleWhole(*owner);
    // Comes last so that the controls are placed in the owner's final size.
    activate();
}

QRect AnchorLayout::placement(int index, const QRect &area) const
{
    if (index < 0 || index >= m_entries.size())
        return {};
    const Entry &e = m_entries.at(index);
    int w = 0, h = 0;
    const int x = spanPlace(e.h, area.x(), area.width(), &AnchorLayout::zoomX, w);
    const int y = spanPlace(e.v, area.y(), area.height(), &AnchorLayout::zoomY, h);
    return {x, y, w, h};
}

AnchorSpan AnchorLayout::hAnchor(int index) const
{
    return index >= 0 && index < m_entries.size() ? m_entries.at(index).h : AnchorSpan{};
}

AnchorSpan AnchorLayout::vAnchor(int index) const
{
    return index >= 0 && index < m_entries.size() ? m_entries.at(index).v : AnchorSpan{};
}

// Multiplied before the integer division, which truncates: with a numerator of 120, 50 becomes
// 6000 / 99 = 60.
int AnchorLayout::zoomX(int v) { return v * numerators().h / 99; }
int AnchorLayout::zoomY(int v) { return v * numerators().v / 13; }
QSize AnchorLayout::zoom(QSize s) { return {zoomX(s.width()), zoomY(s.height())}; }

void anchorlayout::setZoomNumerators(int horizontal, int vertical) { zoomState() = {horizontal, vertical}; }

void AnchorLayout::addItem(QLayoutItem *item)
{
    // A plain addWidget fills the owner; forms always use place().
    m_entries.append({item, Anchor::leftRight(0, 0), Anchor::topBottom(0, 0)});
    invalidate();
}

QLayoutItem *AnchorLayout::itemAt(int index) const
{
    return index >= 0 && index < m_entries.size() ? m_entries.at(index).item : nullptr;
}

QLayoutItem *AnchorLayout::takeAt(int index)
{
    // Qt's loops over a layout end on this null; an item that is returned belongs to the caller.
    if (index < 0 || index >= m_entries.size())
        return nullptr;
    QLayoutItem *item = m_entries.takeAt(index).item;
    invalidate();
    return item;
}

int AnchorLayout::count() const { return int(m_entries.size()); }

QSize AnchorLayout::sizeHint() const { return zoom(m_design); }
QSize AnchorLayout::minimumSize() const { return zoom(m_design); }

void AnchorLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    const QRect area = contentsRect();
    for (int i = 0; i < m_entries.size(); ++i) {
        QLayoutItem *item = m_entries.at(i).item;
        if (QWidget *w = item->widget())
            w->setGeometry(placement(i, area)); // fixed form sizes win over a control's own hints
        else
            item->setGeometry(placement(i, area));
    }
}

QFont stdFontZ(int height)
{
    QFont f = QApplication::font();
    // Qt needs a pixel size above 0. With a vertical numerator of 16, a height of 14 gives 224 /
    // 13 = 17 pixels.
    f.setPixelSize(std::max(1, AnchorLayout::zoomY(height)));
    return f;
}

QFont serifFontZ(int height)
{
    QFont f(QStringLiteral("serif"));
    f.setStyleHint(QFont::Serif);
    f.setPixelSize(std::max(1, AnchorLayout::zoomY(height)));
    return f;
}

QFont titleFontZ()
{
    QFont f = stdFontZ(14);
    f.setBold(true);
    return f;
}
