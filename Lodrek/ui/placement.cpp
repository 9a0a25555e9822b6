#include "ui/placement.h"

#include <QApplication>
#include <QByteArray>
#include <QScreen>
#include <QStyle>
#include <QWidget>

QRect fitPlacement(const QRect &window, const QMargins &frame, const QRect &available)
{
    QRect r = window;
    const int width = available.width() - frame.left() - frame.right();
    const int height = available.height() - frame.top() - frame.bottom();
    if (width > 0 && r.width() > width)
        r.setWidth(width);
    if (height > 0 && r.height() > height)
        r.setHeight(height);
    QRect framed = r.marginsAdded(frame);
    // The left and top edges win over the right and bottom ones: the title
    // bar and the window's start stay on the screen.
    if (framed.right() > available.right())
        framed.moveRight(available.right());
    if (framed.left() < available.left())
        framed.moveLeft(available.left());
    if (framed.bottom() > available.bottom())
        framed.moveBottom(available.bottom());
    if (framed.top() < available.top())
        framed.moveTop(available.top());
    return framed.marginsRemoved(frame);
}

namespace {

QMargins knownFrame(const QWidget &w)
{
    if (!w.testAttribute(Qt::WA_WState_Created))
        return {};
    const QRect inner = w.geometry();
    const QRect outer = w.frameGeometry();
    return QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                    outer.bottom() - inner.bottom());
}

// A window not yet shown has no frame the platform has told of: that of a
// window already on the screen is the likeliest, else the style's title bar
// and window border (as Qt's own restoreGeometry guesses the title bar).
QMargins frameOf(const QWidget &window)
{
    if (const QMargins own = knownFrame(window); !own.isNull())
        return own;
    if (window.windowFlags() & Qt::FramelessWindowHint)
        return {};
    for (const QWidget *other : QApplication::topLevelWidgets()) {
        if (other == &window || !other->isVisible() || other->windowFlags() & Qt::FramelessWindowHint)
            continue;
        if (other->windowType() != Qt::Window && other->windowType() != Qt::Dialog)
            continue;
        if (const QMargins seen = knownFrame(*other); !seen.isNull())
            return seen;
    }
    const QStyle *style = window.style();
    const int border = style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, &window);
    return QMargins(border, style->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window), border, border);
}

const QScreen *screenHolding(const QRect &framed)
{
    const QScreen *best = nullptr;
    qint64 bestArea = 0;
    for (const QScreen *screen : QGuiApplication::screens()) {
        const QRect common = screen->geometry().intersected(framed);
        const qint64 area = qint64(common.width()) * common.height();
        if (area > bestArea) {
            best = screen;
            bestArea = area;
        }
    }
    return best ? best : QGuiApplication::primaryScreen();
}

} // namespace

void restorePlacement(QWidget &window, const QRect &placement)
{
    const QMargins frame = frameOf(window);
    const QScreen *screen = screenHolding(placement.marginsAdded(frame));
    window.setGeometry(screen ? fitPlacement(placement, frame, screen->availableGeometry()) : placement);
}

bool restorePlacement(QWidget &window, const QByteArray &savedGeometry)
{
    if (!window.restoreGeometry(savedGeometry))
        return false;
    // A maximised or full-screen window is the screen's: Qt keeps its
    // normal placement for later.
    if (!(window.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        restorePlacement(window, window.geometry());
    return true;
}
