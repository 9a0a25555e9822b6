#include "ui/placement.h"
#include "ui/placement_fortests.h"

#include <QApplication>
#include <QByteArray>
#include <QEvent>
#include <QDataStream>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <optional>
#include <utility>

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

FrameSource &frameSource()
{
    static FrameSource source;
    return source;
}

QMargins knownFrame(const QWidget &w)
{
    if (!w.testAttribute(Qt::WA_WState_Created))
        return {};
    if (const FrameSource &source = frameSource())
        return source(w);
    const QRect inner = w.geometry();
    const QRect outer = w.frameGeometry();
    return QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                    outer.bottom() - inner.bottom());
}

// A window not yet shown has no frame the platform has told of: that of a
// window already on the screen in the normal state is the likeliest, else
// the style's title bar and window border (as Qt's own restoreGeometry
// guesses the title bar). A maximised or full-screen window's frame is the
// screen's, without side or bottom borders (or none at all): not the frame
// the window manager gives this window, so never borrowed.
QMargins frameOf(const QWidget &window)
{
    if (const QMargins own = knownFrame(window); !own.isNull())
        return own;
    if (window.windowFlags() & Qt::FramelessWindowHint)
        return {};
    const Qt::WindowStates notNormal = Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized;
    for (const QWidget *other : QApplication::topLevelWidgets()) {
        if (other == &window || !other->isVisible() || other->windowFlags() & Qt::FramelessWindowHint
            || other->windowState() & notNormal)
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

// The screen that holds most of a rectangle on the screens (a window with
// its frame, a field), else the primary screen.
const QScreen *screenHolding(const QRect &rect)
{
    const QScreen *best = nullptr;
    qint64 bestArea = 0;
    for (const QScreen *screen : QGuiApplication::screens()) {
        const QRect common = screen->geometry().intersected(rect);
        const qint64 area = qint64(common.width()) * common.height();
        if (area > bestArea) {
            best = screen;
            bestArea = area;
        }
    }
    return best ? best : QGuiApplication::primaryScreen();
}

// The placement fitted to the screen that holds most of it with its frame.
QRect fitted(const QRect &placement, const QMargins &frame)
{
    const QScreen *screen = screenHolding(placement.marginsAdded(frame));
    return screen ? fitPlacement(placement, frame, screen->availableGeometry()) : placement;
}

constexpr char kFrameRefitName[] = "lodrek-frame-refit";

// Fits a window restored before it had a frame once more, from its kept
// placement, once the window system has framed it. That is not at its
// showing: a window manager frames a window as it maps it, so the frame may
// first be known when the window is exposed or made active; where it puts
// the window before that (moved within the screen by the frame it gives,
// not the one guessed) is its own placement, not the user's. A window shown
// maximised or full-screen keeps its normal placement waiting until it is
// restored to it. A window the user has moved or resized once it was
// framed is left as it is.
class FrameRefit : public QObject {
public:
    FrameRefit(QWidget &window, const QRect &kept) : QObject(&window), m_window(window), m_kept(kept), m_placed(window.geometry())
    {
        setObjectName(QString::fromLatin1(kFrameRefitName));
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        const QEvent::Type type = e->type();
        if (watched == &m_window) {
            if (type == QEvent::Show)
                watchTheWindowSystem();
            if (m_window.isVisible()
                && (type == QEvent::Show || type == QEvent::Move || type == QEvent::Resize || type == QEvent::WindowStateChange
                    || type == QEvent::WindowActivate))
                refit();
        } else if (watched == m_handle && type == QEvent::Expose && m_window.isVisible()) {
            refit();
        }
        return false;
    }

private:
    // The window system's own window, made as the window shows: its expose
    // tells that the window is mapped, and so framed.
    void watchTheWindowSystem()
    {
        QWindow *handle = m_window.windowHandle();
        if (handle == m_handle)
            return;
        if (m_handle)
            m_handle->removeEventFilter(this);
        m_handle = handle;
        if (m_handle)
            m_handle->installEventFilter(this);
    }

    void refit()
    {
        const QMargins frame = knownFrame(m_window);
        const Qt::WindowStates notNormal = Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized;
        const bool normal = !(m_window.windowState() & notNormal);
        if (frame.isNull()) {
            if (normal)
                m_placed = m_window.geometry(); // the window system's, as it maps the window
            return;
        }
        if (!normal || m_window.geometry() != m_placed)
            return;
        m_window.removeEventFilter(this);
        if (m_handle)
            m_handle->removeEventFilter(this);
        m_window.setGeometry(fitted(m_kept, frame));
        deleteLater();
    }

    QWidget &m_window;
    QPointer<QWindow> m_handle;
    QRect m_kept;
    QRect m_placed;
};

bool sound(const QRect &r) { return placementInReach(r.left(), r.top(), r.right(), r.bottom()); }

// What QWidget::saveGeometry writes (its versions 1 to 3, as Qt reads them):
// the window's rectangle in its normal state and whether it was maximised or
// full-screen. The screen it was written on is left out: the placement is
// fitted to the screens there are now.
struct SavedPlacement {
    QRect normal;
    Qt::WindowStates state;
};

std::optional<SavedPlacement> readSavedGeometry(const QByteArray &bytes)
{
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_4_0);
    quint32 magic = 0;
    quint16 major = 0;
    quint16 minor = 0;
    in >> magic >> major >> minor;
    if (in.status() != QDataStream::Ok || magic != 0x1D9D0CB || major < 1 || major > 3)
        return std::nullopt;
    QRect frame;
    QRect normal;
    QRect geometry;
    qint32 screenNumber = 0;
    qint32 screenWidth = 0;
    quint8 maximized = 0;
    quint8 fullScreen = 0;
    in >> frame >> normal >> screenNumber >> maximized >> fullScreen;
    if (major > 1)
        in >> screenWidth;
    if (major > 2)
        in >> geometry;
    if (in.status() != QDataStream::Ok)
        return std::nullopt;
    SavedPlacement saved;
    saved.state.setFlag(Qt::WindowMaximized, maximized != 0);
    saved.state.setFlag(Qt::WindowFullScreen, fullScreen != 0);
    // The normal placement of a window kept maximised; the window's own
    // rectangle when the bytes hold it, as Qt takes it.
    saved.normal = major > 2 && !maximized && !fullScreen ? geometry : normal;
    if (!sound(saved.normal))
        return std::nullopt;
    return saved;
}

} // namespace

void setFrameSource(FrameSource source) { frameSource() = std::move(source); }

bool placementInReach(qint64 left, qint64 top, qint64 right, qint64 bottom)
{
    // Within this, sizes and sums of edges stay in range.
    constexpr qint64 kFarthest = 1 << 24;
    return left >= -kFarthest && top >= -kFarthest && right <= kFarthest && bottom <= kFarthest && left <= right && top <= bottom;
}

void restorePlacement(QWidget &window, const QRect &placement)
{
    delete window.findChild<QObject *>(QString::fromLatin1(kFrameRefitName), Qt::FindDirectChildrenOnly);
    if (const QMargins own = knownFrame(window); !own.isNull()) {
        window.setGeometry(fitted(placement, own));
        return;
    }
    // Until the window is on the screen its frame is a guess, and the window
    // system's own frame may be narrower than the guess: a placement that
    // fits the screen stays as kept, one that does not is fitted with the
    // guess; both are fitted again with the frame the window gets.
    const QScreen *bare = screenHolding(placement);
    if (bare && bare->availableGeometry().contains(placement))
        window.setGeometry(placement);
    else
        window.setGeometry(fitted(placement, frameOf(window)));
    new FrameRefit(window, placement);
}

void placeFirst(QWidget &window)
{
    const QWidget *over = window.parentWidget() ? window.parentWidget()->window() : nullptr;
    if (over && !over->isVisible())
        over = nullptr;
    const QScreen *screen = over ? screenHolding(over->frameGeometry()) : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect first(QPoint(), window.size());
    first.moveCenter(over ? over->geometry().center() : screen->availableGeometry().center());
    restorePlacement(window, first);
}

bool restorePlacement(QWidget &window, const QByteArray &savedGeometry)
{
    const std::optional<SavedPlacement> saved = readSavedGeometry(savedGeometry);
    if (!saved)
        return false;
    // A maximised or full-screen window is the screen's; its normal
    // placement, fitted too, waits for when it is restored.
    restorePlacement(window, saved->normal);
    const Qt::WindowStates screenWide = Qt::WindowMaximized | Qt::WindowFullScreen;
    window.setWindowState((window.windowState() & ~screenWide) | saved->state);
    return true;
}

bool restoreKeptState(QWidget &window, const QByteArray &savedGeometry, const std::function<void()> &restoreRest)
{
    if (!readSavedGeometry(savedGeometry))
        return false;
    if (restoreRest)
        restoreRest();
    return restorePlacement(window, savedGeometry);
}

QRect dropPlacement(const QRect &field, const QSize &drop, const QRect &available)
{
    QRect r(field.left(), field.bottom() + 1, std::min(drop.width(), available.width()), drop.height());
    if (r.right() > available.right())
        r.moveRight(available.right());
    if (r.left() < available.left())
        r.moveLeft(available.left());
    // The room under and over the field within the screen (a field partly
    // off it counts only its part on it).
    const int end = available.bottom() + 1;
    const int belowTop = std::clamp(field.bottom() + 1, available.top(), end);
    const int aboveEnd = std::clamp(field.top(), available.top(), end);
    const int below = end - belowTop;
    const int above = aboveEnd - available.top();
    if (drop.height() <= below) {
        r.moveTop(belowTop);
    } else if (drop.height() <= above) {
        r.moveBottom(aboveEnd - 1);
    } else if (below >= above && below > 0) {
        r.setHeight(below);
        r.moveTop(belowTop);
    } else if (above > 0) {
        r.setHeight(above);
        r.moveBottom(aboveEnd - 1);
    } else {
        // The field fills the screen's height: the drop-down over it.
        r.setHeight(std::min(drop.height(), available.height()));
        r.moveTop(available.top());
    }
    return r;
}

QRect dropPlacement(const QWidget &field, const QSize &drop)
{
    const QRect at(field.mapToGlobal(QPoint(0, 0)), field.size());
    const QScreen *screen = screenHolding(at);
    return screen ? dropPlacement(at, drop, screen->availableGeometry()) : QRect(at.bottomLeft() + QPoint(0, 1), drop);
}

int titleBarWidth(const QWidget &window)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    font.setBold(true);
    const int title = QFontMetrics(font).horizontalAdvance(window.windowTitle());
    QStyleOptionTitleBar bar;
    bar.initFrom(&window);
    bar.titleBarFlags =
        Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint;
    bar.subControls = QStyle::SC_All;
    const QStyle *style = window.style();
    bar.rect = QRect(0, 0, 1000, style->pixelMetric(QStyle::PM_TitleBarHeight, &bar, &window));
    const QRect label = style->subControlRect(QStyle::CC_TitleBar, &bar, QStyle::SC_TitleBarLabel, &window);
    return bar.rect.width() - label.width() + title;
}

namespace {

constexpr char kWholeTitleName[] = "lodrek-whole-title";

void widenForTitle(QWidget &window)
{
    if (const int needed = titleBarWidth(window); window.minimumWidth() < needed)
        window.setMinimumWidth(needed);
}

class WholeTitle : public QObject {
public:
    explicit WholeTitle(QWidget &window) : QObject(&window), m_window(window)
    {
        setObjectName(QString::fromLatin1(kWholeTitleName));
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (watched == &m_window && e->type() == QEvent::WindowTitleChange)
            widenForTitle(m_window);
        return false;
    }

private:
    QWidget &m_window;
};

} // namespace

void keepTitleWhole(QWidget &window)
{
    if (!window.findChild<QObject *>(QString::fromLatin1(kWholeTitleName), Qt::FindDirectChildrenOnly))
        new WholeTitle(window);
    widenForTitle(window);
}
