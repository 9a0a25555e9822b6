#pragma once

// A touch screen and a pen, and a finger's input made on them as the window
// system makes it.

#include <QPointingDevice>
#include <QTest>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

inline const QPointingDevice *touchScreen()
{
    static const QPointingDevice *device = QTest::createTouchDevice();
    return device;
}

inline const QPointingDevice *pen()
{
    static const QPointingDevice *device = [] {
        auto *d = new QPointingDevice(QStringLiteral("pliiats"), 4711, QInputDevice::DeviceType::Stylus,
                                      QPointingDevice::PointerType::Pen,
                                      QInputDevice::Capability::Position | QInputDevice::Capability::Pressure, 1, 2);
        QWindowSystemInterface::registerInputDevice(d);
        return d;
    }();
    return device;
}

// A finger put down on (or lifted from) a point of the screen over window,
// in the window system's queue as a touch screen puts it: not handled yet.
inline void touchAtOnce(QWindow *window, QPointF global, QEventPoint::State state)
{
    QWindowSystemInterface::TouchPoint point;
    point.id = 1;
    point.state = state;
    point.area = QRectF(global - QPointF(2, 2), QSizeF(4, 4));
    QWindowSystemInterface::handleTouchEvent<QWindowSystemInterface::AsynchronousDelivery>(window, touchScreen(), {point});
}

// A finger's tap at a point of the screen over window: down, then up.
inline void tapAtOnce(QWindow *window, QPointF global)
{
    for (const auto state : {QEventPoint::State::Pressed, QEventPoint::State::Released})
        touchAtOnce(window, global, state);
}
