#include "app/application.h"
#include "apptest.h"
#include "companies/companylist.h"
#include "data/frame.h"
#include "data/savefile.h"
#include "shell/instancelock.h"
#include "shell/orgselect.h"
#include "support/specialfiles.h"
#include "ui/messages.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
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

// The folders imports and copies cut off by a crash left in the data
// folder, and the files of writes cut off there, go at the next start,
// before the main window; a user's folders and files of like names stay,
// and so does a link and what it points to.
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
    // A copy's write cut off before it took its place.
    {
        QFile f(QStringLiteral(".Lodrek0003.db.lodrek-tmp-Zx12Cv"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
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
    ASSERT_EQ(before.size(), 5);

    // Seen as the company selection comes up over the main window.
    // The running copy's lock of the folder is its own, as its settings are.
    kept << QStringLiteral("./Lodrek.lock");
    kept.sort();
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

namespace {

// Every entry under the current directory with what it is: a file's bytes,
// a link's target, a folder, a pipe.
QMap<QString, QByteArray> folderState()
{
    QMap<QString, QByteArray> state;
    for (const QString &name : everything()) {
        const QFileInfo info(name);
        if (info.isSymLink())
            state[name] = "link " + QFile::encodeName(info.symLinkTarget());
        else if (info.isDir())
            state[name] = "folder";
        else if (!info.isFile())
            state[name] = "other";
        else if (QFile f(name); f.open(QIODevice::ReadOnly))
            state[name] = f.readAll();
        else
            state[name] = "unreadable";
    }
    return state;
}

// Holds the lock of the folder of books current as another running copy
// does: in this process through a descriptor of its own, or in another
// process (flock(1)), as another user's copy would.
class OtherCopy {
public:
    explicit OtherCopy(bool ownProcess) : m_lock(InstanceLock::forBooks(QDir::currentPath()))
    {
        if (ownProcess) {
            m_held = m_lock.acquire() == InstanceLock::Result::Acquired;
            return;
        }
        const QString flock = QStandardPaths::findExecutable(QStringLiteral("flock"));
        if (flock.isEmpty())
            return;
        m_process.start(
            flock, {QStringLiteral("-o"), m_lock.fileName(), QStringLiteral("-c"), QStringLiteral("echo $$; exec sleep 60")});
        m_held = m_process.waitForReadyRead(10000);
        m_waiter = m_process.readAllStandardOutput().trimmed().toLongLong();
    }
    ~OtherCopy()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.kill();
        m_process.waitForFinished(10000);
        if (m_waiter > 1)
            ::kill(pid_t(m_waiter), SIGKILL);
    }
    OtherCopy(const OtherCopy &) = delete;
    OtherCopy &operator=(const OtherCopy &) = delete;
    bool held() const { return m_held; }

private:
    InstanceLock m_lock;
    QProcess m_process;
    qint64 m_waiter = 0;
    bool m_held = false;
};

} // namespace

// A copy started on books another copy keeps, whoever runs it and whatever
// its runtime folder, says so and ends; no file of the folder changes, and
// the first copy keeps its lock.
TEST(Startup, SecondCopyOnTheSameBooksEndsWhateverItsRuntimeFolder)
{
    for (const bool ownProcess : {true, false}) {
        SCOPED_TRACE(ownProcess ? "another copy in this process" : "another process");
        QTemporaryDir lockDir, workDir;
        const QString old = QDir::currentPath();
        QDir::setCurrent(workDir.path());
        // Books there: the list of companies, which a second copy would write whole.
        ASSERT_TRUE(writeCompanyList({{QStringLiteral("0001"), QStringLiteral("Firma"), QStringLiteral("Lodrek0001.db")}}));
        {
            OtherCopy running(ownProcess);
            if (!running.held()) {
                QDir::setCurrent(old);
                GTEST_SKIP() << "flock(1) not installed";
            }
            const QMap<QString, QByteArray> before = folderState();
            {
                // Run as a user would, who closes whatever window comes up.
                ScriptedDialogs dialogs;
                EXPECT_FALSE(runThroughSelection(lockDir.path(), {}));
                EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Programm juba töötab")});
            }
            EXPECT_EQ(folderState(), before);
            InstanceLock third = InstanceLock::forBooks(QDir::currentPath());
            EXPECT_EQ(third.acquire(), InstanceLock::Result::AlreadyRunning);
        }
        QDir::setCurrent(old);
    }
}

// A copy on books of its own starts while another copy keeps other books.
TEST(Startup, ACopyOnBooksOfItsOwnStarts)
{
    QTemporaryDir lockDir, otherBooks, workDir;
    const QString old = QDir::currentPath();
    QDir::setCurrent(otherBooks.path());
    InstanceLock running = InstanceLock::forBooks(QDir::currentPath());
    ASSERT_EQ(running.acquire(), InstanceLock::Result::Acquired);
    QDir::setCurrent(workDir.path());
    EXPECT_TRUE(runThroughSelection(lockDir.path(), {}));
    EXPECT_TRUE(running.isHeld());
    QDir::setCurrent(old);
}

// Where the folder's lock cannot be had (its name taken by a folder, a link
// or a pipe), the program starts on the user's check alone, which still
// refuses a second copy, and what holds the name stays as it was.
TEST(Startup, BooksWhoseLockCannotBeHadStartOnTheUsersCheck)
{
    const specialfiles::NameTakers takers;
    ASSERT_TRUE(takers.isValid());
    for (const auto &[what, make] : takers.all()) {
        SCOPED_TRACE(what);
        QTemporaryDir lockDir, workDir;
        const QString old = QDir::currentPath();
        QDir::setCurrent(workDir.path());
        ASSERT_TRUE(make(QStringLiteral("Lodrek.lock")));
        const QFileInfo before(QStringLiteral("Lodrek.lock"));
        EXPECT_TRUE(runThroughSelection(lockDir.path(), {}));
        const QFileInfo after(QStringLiteral("Lodrek.lock"));
        EXPECT_EQ(after.isSymLink(), before.isSymLink());
        EXPECT_EQ(after.isDir(), before.isDir());
        EXPECT_EQ(after.isFile(), before.isFile());
        {
            InstanceLock running(lockDir.path());
            ASSERT_EQ(running.acquire(), InstanceLock::Result::Acquired);
            ScriptedDialogs dialogs;
            EXPECT_EQ(runLodrek(lockDir.path()), 0);
            EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Programm juba töötab")});
        }
        EXPECT_TRUE(takers.leftAlone());
        QDir::setCurrent(old);
    }
}

// A last company whose journal is a pipe, as SQLite would wait on it for
// ever: the program starts at once, says which file kept the company from
// opening, and offers the selection, whose "Vali" says the same; the pipe
// is left as it was.
TEST(Startup, LastCompanyWhoseJournalIsAPipeIsNamedAndTheSelectionComes)
{
    QTemporaryDir lockDir, workDir;
    const QString old = QDir::currentPath();
    QDir::setCurrent(workDir.path());
    const QString company = QStringLiteral("Lodrek0001.db");
    const QString journal = company + QStringLiteral("-journal");
    ASSERT_TRUE(QFile::copy(QStringLiteral(LODREK_TEMPLATE_DIR "/tyhi.db"), company));
    ASSERT_TRUE(writeCompanyList({{QStringLiteral("0001"), QStringLiteral("Alfa"), company}}));
    SettingsRecord cfg(57);
    cfg.setSlot(1, company);
    cfg.setSlot(2, QStringLiteral("Alfa"));
    ASSERT_TRUE(frame::saveSettingsFile(QStringLiteral("Lodrek.cfg"), cfg, frame::ParamsSkippedSlot));
    ASSERT_TRUE(specialfiles::make(specialfiles::Kind::Pipe, journal));
    const QString refused =
        QStringLiteral("Andmebaasi ei õnnestunud avada\nFaili %1 ei saanud lugeda: see ei ole tavaline fail").arg(journal);
    ScriptedDialogs dialogs;
    {
        specialfiles::PipeWatchdog watch(journal);
        EXPECT_TRUE(runThroughSelection(lockDir.path(), [](QDialog *dlg) {
            auto *select = qobject_cast<OrgSelectDlg *>(dlg);
            ASSERT_NE(select, nullptr);
            select->gridCtrl.SetCursor(0);
            select->selectBtn.click();
        }));
        EXPECT_FALSE(watch.acted()) << "waited on the pipe";
    }
    EXPECT_EQ(dialogs.texts(), QStringList({refused, refused}));
    EXPECT_TRUE(specialfiles::isOfKind(specialfiles::Kind::Pipe, journal));
    QDir::setCurrent(old);
}

// The settings name the company an import removed (the program was killed
// before it wrote them again): the start says which file it could not open
// and why, then offers the selection as ever.
TEST(Startup, LastCompanyThatIsGoneIsNamedAndTheSelectionComes)
{
    QTemporaryDir lockDir, workDir;
    const QString old = QDir::currentPath();
    QDir::setCurrent(workDir.path());
    ASSERT_TRUE(QFile::copy(QStringLiteral(LODREK_TEMPLATE_DIR "/tyhi.db"), QStringLiteral("Lodrek0001.db")));
    ASSERT_TRUE(writeCompanyList({{QStringLiteral("0001"), QStringLiteral("Alfa"), QStringLiteral("Lodrek0001.db")}}));
    SettingsRecord cfg(57);
    cfg.setSlot(1, QStringLiteral("Lodrek0007.db"));
    cfg.setSlot(2, QStringLiteral("Kadunud OÜ"));
    ASSERT_TRUE(frame::saveSettingsFile(QStringLiteral("Lodrek.cfg"), cfg, frame::ParamsSkippedSlot));
    ScriptedDialogs dialogs;
    bool selection = false;
    EXPECT_TRUE(runThroughSelection(lockDir.path(),
                                    [&selection](QDialog *dlg) { selection = qobject_cast<OrgSelectDlg *>(dlg) != nullptr; }));
    EXPECT_TRUE(selection);
    EXPECT_EQ(
        dialogs.texts(),
        QStringList{QStringLiteral("Andmebaasi ei õnnestunud avada\nFaili Lodrek0007.db ei saanud lugeda: faili pole olemas")});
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

// The company chosen in the selection the program opens at start, the focus
// is on the page's first button, not on "Vali ettevõte", which Space would
// open again.
TEST(Startup, TheFirstSelectionLeavesTheFocusOnThePagesFirstButton)
{
    QTemporaryDir lockDir, workDir;
    const QString old = QDir::currentPath();
    QDir::setCurrent(workDir.path());
    const QString company = QStringLiteral("Lodrek0001.db");
    ASSERT_TRUE(QFile::copy(QStringLiteral(LODREK_TEMPLATE_DIR "/tyhi.db"), company));
    ASSERT_TRUE(writeCompanyList({{QStringLiteral("0001"), QStringLiteral("Alfa"), company}}));
    std::string focused = "nothing";
    EXPECT_TRUE(runThroughSelection(
        lockDir.path(),
        [](QDialog *dlg) {
            // As a window system that made the main window active as it came
            // up: the first control that takes the focus there has it.
            if (Lodrek *w = mainWindow()) {
                QApplication::setActiveWindow(w);
                QApplication::setActiveWindow(dlg);
            }
            auto *select = qobject_cast<OrgSelectDlg *>(dlg);
            ASSERT_NE(select, nullptr);
            select->gridCtrl.SetCursor(0);
            select->selectBtn.click();
        },
        [&](Lodrek *w) {
            if (QWidget *f = w->focusWidget())
                focused = f->objectName().toStdString();
        }));
    EXPECT_EQ(focused, "docsButton");
    QDir::setCurrent(old);
}
