#include "app/application.h"
#include "apptest.h"
#include "data/savefile.h"
#include "shell/instancelock.h"
#include "ui/messages.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <sys/resource.h>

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

namespace {

// A folder of files, as an import cut off by a crash leaves its staging.
void makeFolder(const QString &path, const QStringList &files)
{
    ASSERT_TRUE(QDir().mkpath(path));
    for (const QString &name : files) {
        QFile f(QDir(path).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("ettevõtte andmed");
    }
}

// Everything under the current directory, folders and hidden files too.
QStringList everything()
{
    QStringList out;
    QDirIterator it(QStringLiteral("."), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        out << it.next();
    out.sort();
    return out;
}

} // namespace

// The folders imports cut off by a crash left in the data folder go at the
// next start, before the main window; a user's folders and files of like
// names stay, and so does a link and what it points to.
TEST(Startup, StartRemovesWhatCutOffImportsLeft)
{
    QTemporaryDir lockDir, workDir, elsewhere;
    const QString old = QDir::currentPath();
    QDir::setCurrent(workDir.path());
    {
        QTemporaryDir staging(QDir::current().absoluteFilePath(QStringLiteral(".Lodrek-import-XXXXXX")));
        ASSERT_TRUE(staging.isValid());
        staging.setAutoRemove(false);
        makeFolder(staging.path(), {QStringLiteral("Lodrek0001.db"), QStringLiteral(".Lodrek0002.db.lodrek-tmp-Ab12Cd")});
    }
    makeFolder(QStringLiteral(".Lodrek-import-Qw12Er"), {});
    const QStringList before = everything();
    makeFolder(QStringLiteral(".Lodrek-import-vana"), {QStringLiteral("Lodrek0001.db")});
    makeFolder(QStringLiteral("Lodrek-import-Qw12Er"), {QStringLiteral("Lodrek0001.db")});
    makeFolder(QStringLiteral(".Lodrek-import-Qw12Er7"), {QStringLiteral("Lodrek0001.db")});
    makeFolder(elsewhere.filePath(QStringLiteral("oma")), {QStringLiteral("Lodrek0001.db")});
    ASSERT_TRUE(QFile::link(elsewhere.filePath(QStringLiteral("oma")), QStringLiteral(".Lodrek-import-Link01")));
    {
        QFile f(QStringLiteral(".Lodrek-import-Fail01"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QStringList kept = everything();
    for (const QString &gone : before)
        kept.removeOne(gone);
    ASSERT_EQ(before.size(), 4);

    // Seen as the company selection comes up over the main window.
    QStringList atStart;
    EXPECT_TRUE(runThroughSelection(lockDir.path(), [&](QDialog *) { atStart = everything(); }));
    EXPECT_EQ(atStart, kept);
    QStringList after = everything();
    after.removeOne(QStringLiteral("./Lodrek.cfg"));
    EXPECT_EQ(after, kept);
    EXPECT_TRUE(QFileInfo::exists(elsewhere.filePath(QStringLiteral("oma/Lodrek0001.db"))));
    QDir::setCurrent(old);
}

// A second copy never takes what the running one may be importing into.
TEST(Startup, SecondCopyLeavesTheRunningCopysImportAlone)
{
    QTemporaryDir lockDir, workDir;
    const QString old = QDir::currentPath();
    QDir::setCurrent(workDir.path());
    makeFolder(QStringLiteral(".Lodrek-import-Ab12Cd"), {QStringLiteral("Lodrek0001.db")});
    InstanceLock running(lockDir.path());
    ASSERT_EQ(running.acquire(), InstanceLock::Result::Acquired);
    {
        ScriptedDialogs dialogs;
        EXPECT_EQ(runLodrek(lockDir.path()), 0);
    }
    EXPECT_TRUE(QFileInfo::exists(QStringLiteral(".Lodrek-import-Ab12Cd/Lodrek0001.db")));
    QDir::setCurrent(old);
}

// Under a file-size limit the signal of a write past it would end the
// program without a word: from its start the program has it ignored, so the
// write fails and its writer names the file and why, as on a full disk.
TEST(Startup, AWritePastAFileSizeLimitIsNamedAndTheProgramGoesOn)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::signal(SIGXFSZ, SIG_DFL);
            {
                ScriptedDialogs dialogs;
                runLodrek(QStringLiteral("/nonexistent-folder-for-lodrek/sub"));
            }
            QTemporaryDir dir;
            const QString file = dir.filePath(QStringLiteral("suur.pdf"));
            rlimit limit{};
            ::getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = 64 * 1024;
            ::setrlimit(RLIMIT_FSIZE, &limit);
            QString failure;
            const bool saved = saveFileAtomic(file, QByteArray(1 << 20, 'x'), &failure);
            const bool named = !saved && failure == fileWriteFailure(file, EFBIG);
            dir.remove();
            std::_Exit(named ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
