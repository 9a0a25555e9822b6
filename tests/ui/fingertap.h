#pragma once

#include <QPointingDevice>
#include <QTest>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

// A finger's tap at a point of the screen over window, put in the window
// system's queue as a touch screen puts it (down, then up): none of it is
// handled yet.
inline void tapAtOnce(QWindow *window, QPointF global)
{
    static const QPointingDevice *touchScreen = QTest::createTouchDevice();
    for (const auto state : {QEventPoint::State::Pressed, QEventPoint::State::Released}) {
        QWindowSystemInterface::TouchPoint point;
        point.id = 1;
        point.state = state;
        point.area = QRectF(global - QPointF(2, 2), QSizeF(4, 4));
        QWindowSystemInterface::handleTouchEvent<QWindowSystemInterface::AsynchronousDelivery>(window, touchScreen, {point});
    }
}
