/*
 * Opens each message box for real and reads its title from a polling timer, since the showing call
 * blocks until the box closes. The same timer rejects the box, which lets that call return.
 */
#include "ui/messages.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

// Every message box carries the program's title, whatever the executable
// is called (here the test's own name, which Qt takes for the application).
TEST(MessageTitle, EveryBoxIsTitledWithTheProgramsTitle)
{
    // With an equal application name, a title supplied by Qt itself could satisfy the check below.
    ASSERT_NE(QApplication::applicationName(), QStringLiteral("Lodrek"));
    const std::function<void()> boxes[] = {
        [] { Exclamation(QStringLiteral("Hoiatus")); },
        [] { PromptOK(QStringLiteral("Teade")); },
        [] { PromptYesNo(QStringLiteral("Kas jätkame?")); },
        [] { PromptYesNoCancel(QStringLiteral("Kas salvestada muutused?")); },
        [] { ShowDbError(QStringLiteral("constraint failed")); },
    };
    for (const auto &show : boxes) {
        QString title;
        bool seen = false;
        QTimer poll;
        // Repeated ticks catch the box even if it is not yet modal at the first one.
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                seen = true;
                title = box->windowTitle();
                box->reject();
            }
        });
        poll.start();
        show();
        poll.stop();
        EXPECT_TRUE(seen);
        EXPECT_EQ(title, QStringLiteral("Lodrek"));
    }
}
