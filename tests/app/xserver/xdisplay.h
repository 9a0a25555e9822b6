#pragma once

// A private X server (Xvfb) with a small window manager (openbox) on it, for
// the tests that need windows mapped, placed and given the keyboard as a
// desktop does, and keys typed through the server as a keyboard types them.

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <sys/types.h>

class PrivateDisplay {
public:
    PrivateDisplay() = default;
    PrivateDisplay(const PrivateDisplay &) = delete;
    PrivateDisplay &operator=(const PrivateDisplay &) = delete;
    // Ends the window manager and the server, whatever the tests did.
    ~PrivateDisplay();

    // Starts the server on a display no other uses and the window manager on
    // it, and returns once the manager manages the screen; false, with why,
    // when either cannot start.
    bool start(QString *why);
    // ":N", for DISPLAY.
    QString name() const { return QStringLiteral(":%1").arg(m_number); }

private:
    QString log(const char *file) const;

    QTemporaryDir m_logs;
    pid_t m_server = -1;
    pid_t m_manager = -1;
    int m_number = -1;
};

// Keys typed through the X server on display, each a key with its
// modifiers ("Alt+F", "Tab", "Return", "Shift+Tab": X key names after the
// modifiers Alt, Ctrl and Shift) or, as text, every character of it as a
// key (with Shift where the keyboard needs it). Returns once the server has
// taken every key, so all are queued for the window with the keyboard before
// the program reads the first; false, with why, when one cannot be typed.
class TypedKeys {
public:
    TypedKeys &key(const QString &combination)
    {
        m_items << QStringLiteral("k") + combination;
        return *this;
    }
    TypedKeys &text(const QString &characters)
    {
        m_items << QStringLiteral("t") + characters;
        return *this;
    }
    bool typeAtOnce(const QString &display, QString *why) const;

private:
    QStringList m_items;
};
