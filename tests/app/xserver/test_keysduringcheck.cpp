// Keys typed through a real X server while the window of the books' check
// shows, as a company opens from "Vali ettevõte" (Alt+V): they wait and act
// in order in the main window once the check ends, or, when the check ends
// in a refusal, are dropped with the refusal said. The check is held at its
// first step until every key has reached the program, so that each is typed
// while its window is seen showing, however fast the machine.

#include "../checkedbooks.h"
#include "../typeahead.h"
#include "backtomain.h"
#include "shell/companyopen.h"
#include "shell/orgselect.h"
#include "ui/messages.h"
#include "ui/progresswindow.h"
#include "rowkeys.h"
#include "xdisplay.h"

#include <QAbstractNativeEventFilter>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace {

constexpr int kCapMs = 120000;

const QString &kBooks = kCheckedBooks;

// The key events the program has had from the X server.
class KeysSeen : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type == "xcb_generic_event_t") {
            const int kind = static_cast<const unsigned char *>(message)[0] & 0x7f;
            m_keys += kind == 2 || kind == 3; // a key's press or release
        }
        return false;
    }
    int keys() const { return m_keys; }

private:
    int m_keys = 0;
};

// Holds the books' check at its first step once its window shows and has
// the keyboard, types there through the server, and lets the check go on
// once every key typed has reached the program.
class HoldTheCheck : public QObject {
public:
    HoldTheCheck(const TypedKeys &keys, const KeysSeen &seen) : m_keys(keys), m_seen(seen) { qApp->installEventFilter(this); }
    ~HoldTheCheck() override { qApp->removeEventFilter(this); }

    bool typed = false;
    // Whether the check's window still showed when the last key had come.
    bool showedToTheEnd = false;
    QString why;

protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (e->type() == QEvent::Show && !m_window)
            if (auto *window = qobject_cast<ProgressWindow *>(watched)) {
                m_window = window;
                holdAtTheNextStep();
            }
        return QObject::eventFilter(watched, e);
    }

private:
    // Called from the event loop the check's steps turn: as the window
    // shows, the program takes what was typed before it (a hold of its own),
    // which is no step of the check.
    void holdAtTheNextStep()
    {
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (m_window && inputrules::inputHeld(m_window))
                    return holdAtTheNextStep();
                hold();
            },
            Qt::QueuedConnection);
    }

    void hold()
    {
        if (!m_window)
            return;
        // Typed into the window the desktop shows active, as a user does.
        if (!QTest::qWaitFor([this] { return !m_window || QApplication::activeWindow() == m_window; }, kCapMs) || !m_window) {
            why = QStringLiteral("the check's window did not get the keyboard");
            return;
        }
        Typist hand;
        if (!hand.prepare(qEnvironmentVariable("DISPLAY"), m_keys, &why))
            return;
        const int before = m_seen.keys();
        hand.sendSpaced(113, kCapMs);
        typed = QTest::qWaitFor([&] { return hand.spacedDone() && m_seen.keys() >= before + hand.keyEvents(hand.strokes()); },
                                kCapMs);
        if (!hand.spacedWhy().isEmpty())
            why = hand.spacedWhy();
        showedToTheEnd = m_window && m_window->isVisible();
    }

    TypedKeys m_keys;
    const KeysSeen &m_seen;
    QPointer<ProgressWindow> m_window;
};

class KeysDuringCheckTest : public TypeAheadTest {
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "these tests need the X server";
        TypeAheadTest::SetUp();
        m_previous = QDir::currentPath();
        // Never left whole by the program: checked as they open.
        putCheckedBooks(*company, m_folder);
        if (HasFatalFailure())
            return;
        qApp->installNativeEventFilter(&seen);
    }
    void TearDown() override
    {
        qApp->removeNativeEventFilter(&seen);
        CloseCompany();
        QDir::setCurrent(m_previous);
        TypeAheadTest::TearDown();
    }

    // Opens the company from "Vali ettevõte" with Alt+V typed through the
    // server, types keys while the check's window shows, and waits until the
    // program is idle and done says it is done (or has stayed idle a long
    // while); notes the windows on top and what the fields there read, and
    // closes what is open back to the main page. The windows are closed
    // from the poll: a panel runs a loop of its own.
    void openTyping(const TypedKeys &keys, const std::function<bool()> &done)
    {
        HoldTheCheck check(keys, seen);
        enum class Step { Selecting, Settling, Closing, Done } step = Step::Selecting;
        int quietPolls = 0;
        QDeadlineTimer cap(kCapMs);
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (step != Step::Done && cap.hasExpired()) {
                ADD_FAILURE() << "the program did not come to rest: " << windowsOnTop().toStdString() << ", inputs waiting "
                              << inputrules::inputsWaiting() << (BusyRun::isRunning() ? ", a run works" : "")
                              << (inputrules::atRest() ? "" : ", not at rest");
                step = Step::Done;
                poll.stop();
                return;
            }
            // A message the work shows runs under the work's run.
            const bool quiet = inputrules::inputsWaiting() == 0 && inputrules::atRest();
            const bool idle = quiet && !BusyRun::isRunning();
            switch (step) {
            case Step::Selecting: {
                auto *select = qobject_cast<OrgSelectDlg *>(QApplication::activeModalWidget());
                if (!select || QApplication::activeWindow() != select || !idle)
                    return;
                QString why;
                if (!TypedKeys().key(QStringLiteral("Alt+V")).typeAtOnce(qEnvironmentVariable("DISPLAY"), &why)) {
                    ADD_FAILURE() << why.toStdString();
                    step = Step::Closing;
                    return;
                }
                step = Step::Settling;
                return;
            }
            case Step::Settling:
                // Done, or nothing more comes: the keys long handled.
                quietPolls = quiet ? quietPolls + 1 : 0;
                if (!quiet || (!done() && quietPolls < 1000))
                    return;
                onTop = windowsAndFields();
                step = Step::Closing;
                return;
            case Step::Closing:
                if (!quiet)
                    return;
                // A message closes under the work's run, a panel once none works.
                if (qobject_cast<QDialog *>(QApplication::activeModalWidget()) == nullptr && !idle)
                    return;
                if (!backToTheMainPage())
                    return;
                step = Step::Done;
                poll.stop();
                return;
            case Step::Done:
                return;
            }
        });
        poll.start(2);
        QTimer::singleShot(0, &page->orgSelButton, [this] { page->orgSelButton.click(); });
        EXPECT_TRUE(QTest::qWaitFor([&] { return step == Step::Done; }, 3 * kCapMs));
        EXPECT_TRUE(check.typed) << "the keys did not all reach the program: " << check.why.toStdString();
        EXPECT_TRUE(check.showedToTheEnd) << "the check's window did not show while every key was typed";
    }

    // "Osakonnad" opened from the lists (Alt+N, Alt+O), two rows typed in
    // it and saved (Alt+S, Enter).
    static TypedKeys twoDepartments()
    {
        TypedKeys keys;
        keys.key(QStringLiteral("Alt+N")).key(QStringLiteral("Alt+O"));
        keys += rowKeys(2);
        return keys.key(QStringLiteral("Alt+S")).key(QStringLiteral("Return"));
    }

    KeysSeen seen;
    QString onTop;

private:
    QTemporaryDir m_folder;
    QString m_previous;
};

} // namespace

TEST_F(KeysDuringCheckTest, KeysTypedWhileTheChecksWindowShowsActInOrderAfter)
{
    const QString expected = QStringLiteral("T01|Nimi T 01 T02|Nimi T 02");
    openTyping(twoDepartments(), [&] { return companyDbPath() == kBooks && typedDepartments() == expected; });
    EXPECT_EQ(companyDbPath(), kBooks);
    EXPECT_TRUE(onTop.startsWith(QStringLiteral("1 panels, DepartmentDlg"))) << onTop.toStdString();
    EXPECT_EQ(typedDepartments(), expected);
}

// Books whose check finds them not whole: the keys typed meanwhile do
// nothing, neither in the message that says so (an Enter among them would
// close it unread) nor after it, and the message says they were left unused.
TEST_F(KeysDuringCheckTest, KeysTypedWhileTheCheckEndsInARefusalAreDroppedWithTheRefusalSaid)
{
    // The last page of the file, a page of the check's last table, made
    // unreadable as a tool that writes past SQLite would: the check finds it
    // only at its end (an index alone out of step would be mended, not said).
    {
        QFile books(kBooks);
        ASSERT_TRUE(books.open(QIODevice::ReadWrite));
        const qint64 pageSize = 4096;
        ASSERT_TRUE(books.seek(books.size() - pageSize));
        ASSERT_EQ(books.write(QByteArray(16, '\xff')), 16);
        books.close();
    }
    QString said;
    openTyping(twoDepartments(), [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
            said = box->text();
        return !said.isEmpty();
    });
    EXPECT_TRUE(said.contains(QStringLiteral("Ettevõtte Alfa andmebaas"))) << said.toStdString();
    EXPECT_TRUE(said.endsWith(QStringLiteral("Töö ajal tehtud klahvivajutusi jäi kasutamata: 33."))) << said.toStdString();
    EXPECT_TRUE(onTop.startsWith(QStringLiteral("0 panels")) && onTop.contains(QStringLiteral("QMessageBox")))
        << onTop.toStdString();
    EXPECT_EQ(typedDepartments(), QString());
}
