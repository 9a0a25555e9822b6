#include "app/application.h"
#include "shell/instancelock.h"
#include "ui/messages.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

// A second start while the first copy runs says so and ends without reading
// or writing any file of the running copy.
TEST(Startup, SecondCopyEndsAtOnce)
{
    QTemporaryDir lockDir, workDir;
    const QString old = QDir::currentPath();
    QDir::setCurrent(workDir.path());
    InstanceLock running(lockDir.path());
    ASSERT_EQ(running.acquire(), InstanceLock::Result::Acquired);
    {
        ScriptedDialogs dialogs;
        EXPECT_EQ(runLodrek(lockDir.path()), 0);
        EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Programm juba töötab")});
    }
    EXPECT_FALSE(QFile::exists(QStringLiteral("Lodrek.cfg")));
    EXPECT_TRUE(QDir(workDir.path()).isEmpty());
    EXPECT_TRUE(running.isHeld());
    QDir::setCurrent(old);
}

TEST(Startup, LockThatCannotBeMadeEndsWithItsMessage)
{
    ScriptedDialogs dialogs;
    EXPECT_EQ(runLodrek(QStringLiteral("/nonexistent-folder-for-lodrek/sub")), 0);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Mutexi loomise viga")});
}

// Qt's own texts are Estonian from the first window on: the catalogue is
// built into the program and in place before the lock's message opens.
TEST(Startup, QtTextsAreEstonianFromTheFirstWindow)
{
    QTemporaryDir lockDir;
    InstanceLock running(lockDir.path());
    ASSERT_EQ(running.acquire(), InstanceLock::Result::Acquired);
    QString message, cancel, undo;
    QTimer::singleShot(0, [&] {
        if (!QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }, 5000))
            return;
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        message = box->text();
        cancel = QDialogButtonBox(QDialogButtonBox::Cancel).button(QDialogButtonBox::Cancel)->text();
        QLineEdit field;
        std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
        undo = menu->actions().value(0) ? menu->actions().value(0)->text().section(u'\t', 0, 0) : QString();
        box->accept();
    });
    EXPECT_EQ(runLodrek(lockDir.path()), 0);
    EXPECT_EQ(message.toStdString(), "Programm juba töötab");
    EXPECT_EQ(cancel.toStdString(), "Loobu");
    EXPECT_EQ(undo.toStdString(), "&Võta tagasi");
}
