#pragma once

#include <QApplication>
#include <QTest>
#include <QKeyEvent>
#include <QWidget>

// Shows a top-level widget and makes it the active window, so focus and key
// events behave as on a desktop.
inline bool showActive(QWidget &w)
{
    w.show();
    w.activateWindow();
    QApplication::setActiveWindow(&w);
    return QTest::qWaitForWindowActive(&w);
}

inline void keyToFocus(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QWidget *f = QApplication::focusWidget();
    if (f)
        QTest::keyClick(f, key, mods);
}

// Types text one character at a time, as a keyboard would (any character,
// not only Latin-1).
inline void typeText(QWidget *w, const QString &text)
{
    for (QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &release);
    }
}
