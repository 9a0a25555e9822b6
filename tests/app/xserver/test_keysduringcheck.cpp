// Keys typed through a real X server while the window of the books' check
// shows, as a company opens from "Vali ettevõte" (Alt+V): they wait and act
// in order in the main window once the check ends, or, when the check ends
// in a refusal, are dropped with the refusal said. The check is held at its
// first step until every key has reached the program, so that each is typed
// while its window is seen showing, however fast the machine.

#include "../typeahead.h"
#include "shell/companyopen.h"
#include "shell/orgselect.h"
#include "ui/messages.h"
#include "ui/progresswindow.h"
#include "xdisplay.h"

#include <QAbstractNativeEventFilter>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace {

constexpr int kCapMs = 120000;

const QByteArray kCompanyList = "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\r\n<FileList>\r\n"
                                "\t<DbFile>\r\n\t\t<Id>0001</Id>\r\n\t\t<Name>Alfa</Name>\r\n\t\t<File>Lodrek0001.db</File>\r\n"
                                "\t</DbFile>\r\n</FileList>\r\n";
const QString kBooks = QStringLiteral("Lodrek0001.db");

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
        ASSERT_TRUE(m_folder.isValid());
        m_previous = QDir::currentPath();
        // Books over the size checked under a progress window, never left
        // whole by the program: checked as they open.
        ASSERT_TRUE(company->exec(QStringLiteral("create table KASV (ID integer primary key, V text)")));
        ASSERT_TRUE(company->exec(QStringLiteral("create index KASV_V on KASV (V)")));
        ASSERT_TRUE(
            company->exec(QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < 40000) "
                                         "insert into KASV (V) select hex(randomblob(20)) from n")));
        ASSERT_TRUE(QFile::copy(company->path(), m_folder.filePath(kBooks)));
        ASSERT_TRUE(QDir::setCurrent(m_folder.path()));
        QFile list(QStringLiteral("Lodrek_dblist.xml"));
        ASSERT_TRUE(list.open(QIODevice::WriteOnly));
        ASSERT_EQ(list.write(kCompanyList), kCompanyList.size());
        list.close();
        ASSERT_GT(QFileInfo(kBooks).size(), 2 * 1024 * 1024);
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
    // program is idle and done says it is done; then closes what is open.
    void openTyping(const TypedKeys &keys, const std::function<bool()> &done)
    {
        HoldTheCheck check(keys, seen);
        bool selected = false, finished = false;
        QDeadlineTimer cap(kCapMs);
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (cap.hasExpired()) {
                ADD_FAILURE() << "the program did not come to rest: " << windowsOnTop().toStdString() << ", inputs waiting "
                              << inputrules::keysWaiting();
                finished = true;
            }
            if (finished)
                return;
            auto *select = qobject_cast<OrgSelectDlg *>(QApplication::activeModalWidget());
            if (!selected) {
                if (!select || QApplication::activeWindow() != select || !inputrules::atRest())
                    return;
                selected = true;
                QString why;
                if (!TypedKeys().key(QStringLiteral("Alt+V")).typeAtOnce(qEnvironmentVariable("DISPLAY"), &why)) {
                    ADD_FAILURE() << why.toStdString();
                    finished = true;
                }
                return;
            }
            if (BusyRun::isRunning() || inputrules::keysWaiting() > 0 || !inputrules::atRest() || !done())
                return;
            finished = true;
        });
        poll.start(2);
        QTimer::singleShot(0, &page->orgSelButton, [this] { page->orgSelButton.click(); });
        EXPECT_TRUE(QTest::qWaitFor([&] { return finished; }, 2 * kCapMs));
        poll.stop();
        EXPECT_TRUE(check.typed) << "the keys did not all reach the program: " << check.why.toStdString();
        EXPECT_TRUE(check.showedToTheEnd) << "the check's window did not show while every key was typed";
        onTop = windowsOnTop();
        // Back to the main page: the dialogs on top, then the panels.
        EXPECT_TRUE(QTest::qWaitFor(
            [this] {
                if (BusyRun::isRunning() || inputrules::keysWaiting() > 0)
                    return false;
                if (auto *dlg = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                    dlg->reject();
                    return false;
                }
                if (PanelHost::Depth() > 0) {
                    currentPanel()->ClosePanel();
                    return false;
                }
                return true;
            },
            kCapMs));
    }

    QString departments() const
    {
        QStringList out;
        QSqlQuery q(companyDb());
        EXPECT_TRUE(q.exec(QStringLiteral("select DEPARTMENTID, NAME from DEPARTMENT where DEPARTMENTID like 'T%' "
                                          "order by DEPARTMENTID")));
        while (q.next())
            out << q.value(0).toString() + u'|' + q.value(1).toString();
        return out.join(u' ');
    }

    // "Osakonnad" opened from the lists (Alt+N, Alt+O), two rows typed in
    // it (Alt+L, the code, Tab, the name; Enter answers "Jah" to saving the
    // row before) and saved (Alt+S, Enter).
    static TypedKeys twoDepartments()
    {
        TypedKeys keys;
        keys.key(QStringLiteral("Alt+N")).key(QStringLiteral("Alt+O"));
        for (int i = 1; i <= 2; ++i) {
            keys.key(QStringLiteral("Alt+L"));
            if (i > 1)
                keys.key(QStringLiteral("Return"));
            keys.text(QStringLiteral("T%1").arg(i, 2, 10, QLatin1Char('0')))
                .key(QStringLiteral("Tab"))
                .text(QStringLiteral("Nimi T %1").arg(i, 2, 10, QLatin1Char('0')));
        }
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
    openTyping(twoDepartments(), [&] { return companyDbPath() == kBooks && departments() == expected; });
    EXPECT_EQ(companyDbPath(), kBooks);
    EXPECT_EQ(onTop, QStringLiteral("1 panels, DepartmentDlg"));
    EXPECT_EQ(departments(), expected);
}

// Books whose check finds a page damaged: the keys typed meanwhile do
// nothing, neither in the message that says so (an Enter among them would
// close it unread) nor after it, and the message says they were left unused.
TEST_F(KeysDuringCheckTest, KeysTypedWhileTheCheckEndsInARefusalAreDroppedWithTheRefusalSaid)
{
    {
        QFile books(kBooks);
        ASSERT_TRUE(books.open(QIODevice::ReadWrite));
        constexpr qint64 kPage = 4096;
        const qint64 page = books.size() / kPage * 3 / 4;
        ASSERT_TRUE(books.seek(page * kPage));
        ASSERT_EQ(books.write(QByteArray(kPage, '\0')), kPage);
    }
    QString said;
    openTyping(twoDepartments(), [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
            said = box->text();
        return !said.isEmpty();
    });
    EXPECT_TRUE(said.startsWith(QStringLiteral("Ettevõtte Alfa andmebaas"))) << said.toStdString();
    EXPECT_TRUE(said.endsWith(QStringLiteral("Töö ajal tehtud klahvivajutusi jäi kasutamata: 33."))) << said.toStdString();
    EXPECT_TRUE(onTop.startsWith(QStringLiteral("0 panels, QMessageBox"))) << onTop.toStdString();
    EXPECT_EQ(departments(), QString());
}
