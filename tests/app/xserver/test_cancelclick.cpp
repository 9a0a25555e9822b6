// A click on "Katkesta" of a task's progress window, made with the X
// server's pointer where the window manager showed the button, stops the
// task as it comes: the task started by a click on a button through the
// server too, the progress window mapped and placed by the window manager.
// Every task of the company files and the report window's outputs, and the
// exports: KMD INF and the SEPA payment file.
//
// A key typed on as the task starts waits for the task's end; the click
// acts all the same, as it comes, and does not wait its turn behind the
// key. So the click acts as it comes by the program's rule, not because the
// program happened to be at rest when it came.
//
// The task is kept in the pass of its events in which its progress window
// showed until the click has acted (or a cap has passed): a loop of the
// program's events inside that pass waits for it, started by a call posted
// as the window shows, which the next pass delivers however busy (a timer
// of no delay, which a busy pass may put off, could let the task run to its
// end unseen). A task that puts a file in its place is held so at that
// file's first step too (FileReplacement's step hook), and the check of
// books as they open at its first step (SQLite's whole check begun, the
// tests' trace of whole checks), while its progress window shows. So a fast or loaded machine does not end the task before
// the click comes (nor play the key typed on as its window closes), and a
// slow one is not hurried.

#include "data/savefile.h"
#include "exports/dialogs/cancelclickexports.h"
#include "shell/cancelclicktasks.h"
#include "shell/wholechecks.h"
#include "ui/inputrules.h"
#include "ui/inputrules_fortests.h"
#include "xdisplay.h"
#include "data/savefile_fortests.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <atomic>
#include <tuple>

namespace {

// A state the server, the window manager and the program reach, however
// loaded the machine, well within this.
constexpr int kCapMs = 60000;

// What the user's hand does (a click of the left button at a point of the
// screen: the pointer moved there, pressed, released; keys), through the
// server, taken by it at once.
bool throughTheServer(const TypedKeys &hand, QString *why)
{
    Typist typist;
    if (!typist.prepare(qEnvironmentVariable("DISPLAY"), hand, why))
        return false;
    typist.sendTogether(0, typist.strokes());
    return true;
}

// Lets the program's events through, in an event loop of its own as a
// window opened meanwhile does, until done holds or the cap passes; whether
// done held.
bool loopUntil(const std::function<bool()> &done)
{
    QEventLoop loop;
    QTimer look;
    look.setInterval(5);
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    QTimer::singleShot(kCapMs, &loop, &QEventLoop::quit);
    look.start();
    if (!done())
        loop.exec();
    return done();
}

// A window's widget shown where the window manager put it, its window
// exposed and no move of it waiting: its place on the screen is where the
// server shows it.
bool shownInPlace(QWidget *w)
{
    return loopUntil([w] {
        const QWindow *window = w->window()->windowHandle();
        return w->isVisible() && window && window->isExposed() && QWindowSystemInterface::windowSystemEventsQueued() == 0;
    });
}

// While it lives, look is called in the first pass of the program's
// events after a progress window shows: a call posted as it shows, which
// every pass delivers (a timer of no delay a busy pass may put off).
struct LookOnceShown : QObject {
    std::function<void()> look;
    explicit LookOnceShown(std::function<void()> l) : look(std::move(l)) { qApp->installEventFilter(this); }
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Show && qobject_cast<QProgressDialog *>(o))
            QMetaObject::invokeMethod(
                this, [this] { look(); }, Qt::QueuedConnection);
        return false;
    }
};

// While it lives, sets *after once the key "x" reaches the window of
// starting after its task has run.
struct KeySeenAfter : QObject {
    const StartWindow &starting;
    bool &after;
    KeySeenAfter(const StartWindow &s, bool &a) : starting(s), after(a) { qApp->installEventFilter(this); }
    bool eventFilter(QObject *o, QEvent *e) override
    {
        auto *w = qobject_cast<QWidget *>(o);
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(e)->key() == Qt::Key_X && w
            && w->window() == &starting.window && starting.ran)
            after = true;
        return false;
    }
};

// Runs task from a click through the server on a button "Alusta", a key
// typed on at once; once the progress window after the windowsBefore others
// shows, the key waiting, clicks its button through the server and, in that
// pass of the task's events, waits for the button to act (or for the click
// to wait in the queue behind the key).
struct ClickedThroughTheServer {
    bool clicked = false;  // the click on the progress window's button was made
    bool acted = false;    // and the button acted on it, while the task ran
    bool keyAfter = false; // the key typed on reached the window with "Alusta" once the task was over
    QString why;           // what kept a click from being made

    ClickedThroughTheServer(const std::function<void()> &task, int windowsBefore)
    {
        StartWindow starting(task);
        // Given the keyboard by the window manager, which a loaded one may
        // pass over: asked again now and then; the program at rest, every
        // key typed taken.
        int looks = 0;
        const auto activeAtRest = [&] {
            if (QApplication::activeWindow() == &starting.window && inputrules::atRest() && inputrules::inputsWaiting() == 0)
                return true;
            if (++looks % 50 == 0)
                starting.window.activateWindow();
            return false;
        };
        if (!shownInPlace(&starting.start) || !loopUntil(activeAtRest)) {
            why = QStringLiteral("the window with \"Alusta\" did not show (%1, %2): ")
                      .arg(QApplication::activeWindow() == &starting.window ? "active" : "not active",
                           inputrules::atRest() ? "at rest" : "not at rest")
                + serversView(starting.window.windowHandle());
            return;
        }
        inputrules::clickAccessKeysAtOnce(); // the program's rules for the user's input
        ProgressWindowsSeen windows;
        bool lookedAt = false; // the click made and looked at, or why not said
        // Clicks the button of the window after the windowsBefore others,
        // once it shows, and waits for the click to act, in the task's pass
        // of its events: the task waits meanwhile.
        const std::function<void()> look = [&] {
            QProgressDialog *shown = windows.after(windowsBefore);
            if (clicked || !shown)
                return;
            clicked = true;
            const struct Looked {
                bool &at;
                ~Looked() { at = true; }
            } looked{lookedAt};
            QPointer<QPushButton> button = shown->findChild<QPushButton *>();
            if (!button || !shownInPlace(button)) {
                why = QStringLiteral("the progress window did not show");
                return;
            }
            if (!loopUntil([] { return inputrules::inputsWaiting() > 0; })) {
                why = QStringLiteral("the key typed as the task started did not wait (\"%1\" showing)").arg(shown->labelText());
                return;
            }
            const int waiting = inputrules::inputsWaiting();
            QObject::connect(button, &QPushButton::clicked, [&] { acted = !starting.ran; });
            // The task waits here, in a pass of its step, for the click.
            if (!throughTheServer(TypedKeys().click(button->mapToGlobal(button->rect().center())), &why))
                return;
            loopUntil([&] { return acted || !button || !button->isVisible() || inputrules::inputsWaiting() > waiting; });
            if (!acted && inputrules::inputsWaiting() > waiting)
                why = QStringLiteral("the click waited in the program's queue, behind the key typed before it");
        };
        // Looked at in the first pass of the task's events after the window
        // shows, the task held there: a call posted as it shows, which every
        // pass delivers (a timer of no delay a busy pass may put off).
        const LookOnceShown lookOnceShown(look);
        // Held so too at a file's first step, should the window show with
        // no pass of events after it before that step.
        savefile::setStepHook([&](FileReplacement::Step, const QString &) {
            if (!lookedAt && windows.after(windowsBefore))
                look();
            return 0;
        });
        const struct StepHookCleared {
            ~StepHookCleared() { savefile::setStepHook({}); }
        } cleared;
        // And at the first step of a check of books (SQLite's whole check
        // begun, its window shown), which may read small books to their
        // end in one pass of events.
        const WholeCheckCount heldAtTheCheck([&] {
            if (!lookedAt && windows.after(windowsBefore))
                look();
        });
        const KeySeenAfter keySeen(starting, keyAfter);
        if (!throughTheServer(
                TypedKeys().click(starting.start.mapToGlobal(starting.start.rect().center())).key(QStringLiteral("x")), &why))
            return;
        if (!QTest::qWaitFor([&] { return starting.ran; }, 3 * kCapMs))
            why = QStringLiteral("the task did not end");
        // The key typed on is the window's with "Alusta" once the task is
        // over, while it shows.
        if (!loopUntil(activeAtRest) && why.isEmpty())
            why = QStringLiteral("the key typed as the task started was not taken after it (%1 waiting)")
                      .arg(inputrules::inputsWaiting());
    }
};

// The books of Company, on the X server.
template <typename Company>
class OnTheServer : public Company {
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "these tests need the X server";
        Company::SetUp();
    }
};

// What a task that a click through the server started says. The click
// comes as the pointer moves onto "Alusta", before the program has settled
// from that move: it waits its turn in the program's queue, the key typed on
// behind it. So the key is typed ahead of the task, not during its work
// (unlike a click the program takes at once, the key coming while the task
// runs): no box that ends the task drops it or counts it unused; it is
// played once the task is over.
QStringList saidWithTheKeyTypedAhead(QStringList said)
{
    static const QRegularExpression keysUnused(QStringLiteral("\n\nTöö ajal tehtud klahvivajutusi jäi kasutamata: \\d+\\.$"));
    for (QString &text : said)
        text.remove(keysUnused);
    return said;
}

// The task t started and its progress window's button clicked through the
// server: the click acted while the task ran, the task stopped, it said what
// a cancel says, and the key typed on is played once it is over.
void expectAClickThroughTheServerStops(const StoppedTask &t)
{
    SCOPED_TRACE(t.what);
    ScriptedDialogs dialogs;
    QStringList leftAsSaid;
    dialogs.watch([&leftAsSaid](const ShownDialog &) { leftAsSaid += whatTheTaskLeft(); });
    const ClickedThroughTheServer cancel([&] { t.run(dialogs); }, t.windowsBefore);
    EXPECT_EQ(leftAsSaid, QStringList()) << "what the task made was there as it said it stopped";
    EXPECT_TRUE(cancel.why.isEmpty()) << qPrintable(cancel.why);
    EXPECT_TRUE(cancel.clicked) << "no progress window showed";
    EXPECT_TRUE(cancel.acted) << "the click did not act while the task ran";
    EXPECT_TRUE(t.stopped());
    EXPECT_EQ(dialogs.texts(), saidWithTheKeyTypedAhead(t.said));
    EXPECT_TRUE(QTest::qWaitFor([] { return inputrules::inputsWaiting() == 0 && inputrules::atRest(); }, kCapMs));
    EXPECT_TRUE(cancel.keyAfter) << "the key typed on was not played once the task was over";
    EXPECT_EQ(companyDb().isOpen(), t.companyOpenAfter);
}

class CancelClickOnTheServer : public OnTheServer<cancelclick::TasksCompany> {};

class CancelExportClickOnTheServer : public OnTheServer<cancelclick::ExportsCompany>,
                                     public ::testing::WithParamInterface<int> {};

} // namespace

TEST_F(CancelClickOnTheServer, AClickOnKatkestaThroughTheServerStopsEveryTask)
{
    for (const StoppedTask &t : cancelclick::tasks())
        expectAClickThroughTheServerStops(t);
}

TEST_P(CancelExportClickOnTheServer, AClickOnKatkestaThroughTheServerStopsTheExport)
{
    expectAClickThroughTheServerStops(tasks()[GetParam()]);
}

INSTANTIATE_TEST_SUITE_P(EveryExport, CancelExportClickOnTheServer, ::testing::Range(0, cancelclick::kExportTasks));

// A click on "Katkesta" in a company file task's last moments. While the
// task's result is synced to the disk (the disk held there by the test, the
// window answering meanwhile) the click stops the task, nothing replaced or
// made, and it says it stopped. From the step that puts the result in its
// place on, the button is disabled, so drawn on the screen before that step
// holds the window, and neither a click on it nor Esc is taken: the task is
// done and says so.

namespace {

// What holds a sync well past the moments the test needs, and lets it go
// if the window does not answer meanwhile.
constexpr int kHoldCapMs = 15000;

enum class Moment {
    Syncing,       // the result synced: the last moment to stop
    PuttingInPlace // the result put in its place: past it
};

struct LastMomentsTask {
    const char *what;
    std::function<void(ScriptedDialogs &)> run;
    std::function<bool(const QString &target)> syncOf; // the sync held: that of the task's last file
    std::function<bool(const QString &target)> putOf;  // the file put in its place first
    std::function<bool()> done;                        // the task's result in place
    QStringList saidStopped;
    QStringList saidDone;
    bool windowAtPut = true; // a progress window shows as the result is put in place
};

bool inTheBooksFolder(const QString &target, const QString &name)
{
    return QFileInfo(target).absoluteFilePath() == QDir::current().absoluteFilePath(name);
}

// A company file made in the books' folder by a copy or from a template.
bool newCompanyFile(const QString &target)
{
    const QFileInfo file(target);
    return file.absolutePath() == QDir::currentPath() && file.suffix() == u"db" && file.fileName() != cancelclick::kCompany
        && file.fileName() != cancelclick::kNotWhole;
}

std::vector<LastMomentsTask> lastMomentsTasks()
{
    using namespace cancelclick;
    const auto company = [](const QString &target) { return inTheBooksFolder(target, kCompany); };
    const auto restored = [] { return !changeKept(); };
    const QString saveChanges = QStringLiteral("Kas salvestada muutused?");
    const auto archive = [](const QString &target) { return inTheBooksFolder(target, QStringLiteral("b.zip")); };
    return {
        {"varukoopia",
         [](ScriptedDialogs &) { WriteBackup(QStringLiteral("b.zip"), backupFileList().files, shellTaskIo()); },
         archive,
         archive,
         [] { return QFile::exists(QStringLiteral("b.zip")); },
         {QStringLiteral("Varukoopia tegemine katkestatud")},
         {QStringLiteral("Varukoopia tehtud: b.zip")}},
        {"taastamine, praegune",
         [](ScriptedDialogs &) {
             RestoreTask task(shellTaskIo());
             task.RestoreOne(kBackup, kCompany);
         },
         company,
         company,
         restored,
         {archivetext::restoreStopped()},
         {QStringLiteral("Andmebaas varukoopiast taastatud")}},
        {"taastamine, kõik",
         [](ScriptedDialogs &) {
             RestoreTask task(shellTaskIo());
             task.ReadCompanyList();
             task.RestoreAll(kBackup);
         },
         company,
         company,
         restored,
         {archivetext::restoreStopped()},
         {QStringLiteral("Andmebaasid varukoopiast taastatud")}},
        // The books synced last are those taken out of the archive; they go
        // to places no list names, and the list naming them is the first
        // file put in its place by a writer, with no window showing.
        {"import",
         [](ScriptedDialogs &) { ImportFromArchive(kBackup, shellTaskIo()); },
         [](const QString &target) {
             return QFileInfo(target).fileName() == kCompany && QFileInfo(target).absolutePath() != QDir::currentPath();
         },
         [](const QString &target) { return inTheBooksFolder(target, kCompanyListFile); },
         restored,
         {QStringLiteral("Importimine katkestatud, senised andmebaasid jäid alles")},
         {QStringLiteral("Andmebaasid varukoopiast imporditud")},
         false},
        {"Koopia",
         copyFirstCompany,
         newCompanyFile,
         newCompanyFile,
         [] { return companiesListed() == 2; },
         {saveChanges},
         {saveChanges}},
        {"Lisa",
         addFromTemplate,
         newCompanyFile,
         newCompanyFile,
         [] { return companiesListed() == 2; },
         {saveChanges},
         {saveChanges}},
    };
}

// What the server shows of w now: its pixels read from the screen, before
// the program paints anything more.
QImage onTheScreen(QWidget *w)
{
    const QPoint at = w->mapTo(w->window(), QPoint(0, 0));
    return w->screen()
        ->grabWindow(w->window()->winId(), at.x(), at.y(), w->width(), w->height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

QImage drawnNow(QWidget *w) { return w->grab().toImage().convertToFormat(QImage::Format_RGB32); }

// Sees the user's input reach a window.
struct InputReaching : QObject {
    QPointer<QWidget> window;
    QEvent::Type type;
    bool reached = false;
    InputReaching(QWidget *w, QEvent::Type t) : window(w), type(t) { qApp->installEventFilter(this); }
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == type && window && o->isWidgetType() && window->isAncestorOf(static_cast<QWidget *>(o)))
            reached = true;
        if (e->type() == type && o == window)
            reached = true;
        return false;
    }
};

struct LastMoments {
    // Syncing
    bool clicked = false; // "Katkesta" was clicked through the server in the sync
    bool acted = false;   // and the button acted on it then
    // PuttingInPlace
    bool windowShown = false;      // a progress window showed as the result was put in place
    bool disabled = false;         // its button disabled
    bool disabledOnScreen = false; // and drawn so on the screen, unlike before
    bool clickTaken = false;       // a click on it taken
    bool escTaken = false;         // Esc closed or cancelled it
    QString why;

    LastMoments(const LastMomentsTask &t, Moment moment, ScriptedDialogs &dialogs)
    {
        std::atomic<bool> holding{false};
        std::atomic<bool> release{false};
        std::atomic<int> syncs{0};
        savefile::setSyncHold([&](const QString &target) {
            if (!t.syncOf(target) || syncs++ > 0)
                return;
            holding = true;
            QDeadlineTimer cap(kHoldCapMs);
            while (!release && !cap.hasExpired())
                QThread::msleep(2);
        });
        QImage enabledOnScreen; // the button of the window held in the sync, on the screen
        bool put = false;
        savefile::setStepHook([&](FileReplacement::Step step, const QString &target) {
            if (moment != Moment::PuttingInPlace || step != FileReplacement::Step::Rename || put || !t.putOf(target))
                return 0;
            put = true;
            atThePut(enabledOnScreen);
            return 0;
        });

        StartWindow starting([&] { t.run(dialogs); });
        if (!shownInPlace(&starting.start)
            || !loopUntil([] { return inputrules::atRest() && inputrules::inputsWaiting() == 0; })) {
            why = QStringLiteral("the window with \"Alusta\" did not show");
        }
        inputrules::clickAccessKeysAtOnce();
        QTimer watch;
        watch.setInterval(0);
        bool looked = false;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (looked || !holding)
                return;
            looked = true;
            const QList<QProgressDialog *> shown = progressWindowsShown();
            QPointer<QPushButton> button = shown.isEmpty() ? nullptr : shown.back()->findChild<QPushButton *>();
            if (!button || !shownInPlace(button)) {
                why = QStringLiteral("no progress window showed in the sync");
            } else if (moment == Moment::PuttingInPlace) {
                enabledOnScreen = onTheScreen(button);
            } else if (loopUntil([] { return inputrules::inputsWaiting() > 0; })) {
                const int waiting = inputrules::inputsWaiting();
                QObject::connect(button, &QPushButton::clicked, [&] { acted = true; });
                clicked = throughTheServer(TypedKeys().click(button->mapToGlobal(button->rect().center())), &why);
                loopUntil([&] { return acted || !button || inputrules::inputsWaiting() > waiting; });
                if (!acted && inputrules::inputsWaiting() > waiting)
                    why = QStringLiteral("the click waited in the program's queue, behind the key typed before it");
            } else {
                why = QStringLiteral("the key typed as the task started did not wait");
            }
            release = true;
        });
        watch.start();
        // A key typed on as the task starts: a click that waits its turn
        // waits behind it.
        if (why.isEmpty())
            throughTheServer(
                TypedKeys().click(starting.start.mapToGlobal(starting.start.rect().center())).key(QStringLiteral("x")), &why);
        if (!QTest::qWaitFor([&] { return starting.ran; }, 3 * kCapMs) && why.isEmpty())
            why = QStringLiteral("the task did not end");
        watch.stop();
        release = true;
        savefile::setSyncHold({});
        savefile::setStepHook({});
        if (!holding && why.isEmpty())
            why = QStringLiteral("the task's last file was not synced");
        if (moment == Moment::PuttingInPlace && !put && why.isEmpty())
            why = QStringLiteral("the task put no file in its place");
        loopUntil([] { return inputrules::inputsWaiting() == 0 && inputrules::atRest(); });
    }

    // In the step that puts the result in place, which holds the window:
    // what the screen shows of the button first, then a click on it and Esc
    // through the server, each let reach the window.
    void atThePut(const QImage &enabledOnScreen)
    {
        const QList<QProgressDialog *> shown = progressWindowsShown();
        windowShown = !shown.isEmpty();
        if (!windowShown)
            return;
        QPointer<QProgressDialog> window = shown.back();
        QPointer<QPushButton> button = window->findChild<QPushButton *>();
        if (!button)
            return;
        disabled = !button->isEnabled();
        const QImage screen = onTheScreen(button);
        disabledOnScreen = !screen.isNull() && screen != enabledOnScreen && screen == drawnNow(button);
        QObject::connect(button, &QPushButton::clicked, [this] { clickTaken = true; });
        {
            const InputReaching release(window, QEvent::MouseButtonRelease);
            if (!throughTheServer(TypedKeys().click(button->mapToGlobal(button->rect().center())), &why))
                return;
            if (!loopUntil([&] { return release.reached; }))
                why = QStringLiteral("the click did not reach the progress window");
        }
        {
            const InputReaching esc(window, QEvent::KeyPress);
            if (!throughTheServer(TypedKeys().key(QStringLiteral("Escape")), &why))
                return;
            if (!loopUntil([&] { return esc.reached; }))
                why = QStringLiteral("Esc did not reach the progress window");
        }
        escTaken = !window || !window->isVisible() || window->wasCanceled();
        clickTaken = clickTaken || (window && window->wasCanceled());
    }
};

class LastMomentsOnTheServer : public OnTheServer<cancelclick::TasksCompany>,
                               public ::testing::WithParamInterface<std::tuple<int, Moment>> {};

QStringList filesHere() { return QDir::current().entryList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot); }

} // namespace

TEST_P(LastMomentsOnTheServer, KatkestaStopsTheTaskOrIsDisabledOnTheScreen)
{
    const LastMomentsTask t = lastMomentsTasks().at(std::get<0>(GetParam()));
    const Moment moment = std::get<1>(GetParam());
    SCOPED_TRACE(t.what);
    const QStringList before = filesHere();
    ScriptedDialogs dialogs;
    QStringList leftAsSaid;
    dialogs.watch([&leftAsSaid](const ShownDialog &) { leftAsSaid += whatTheTaskLeft(); });
    const LastMoments last(t, moment, dialogs);
    EXPECT_TRUE(last.why.isEmpty()) << qPrintable(last.why);
    if (moment == Moment::Syncing) {
        EXPECT_TRUE(last.clicked);
        EXPECT_TRUE(last.acted) << "the click did not act while the result was synced";
        EXPECT_FALSE(t.done()) << "stopped, yet done";
        EXPECT_EQ(filesHere(), before) << "stopped, yet a file made or left";
        EXPECT_EQ(leftAsSaid, QStringList()) << "what the task made was there as it said it stopped";
        EXPECT_EQ(dialogs.texts(), t.saidStopped);
    } else {
        EXPECT_EQ(last.windowShown, t.windowAtPut);
        if (t.windowAtPut) {
            EXPECT_TRUE(last.disabled) << "\"Katkesta\" could be clicked as the result was put in place";
            EXPECT_TRUE(last.disabledOnScreen) << "the disabled \"Katkesta\" was not on the screen";
            EXPECT_FALSE(last.clickTaken) << "a click was taken and ignored";
            EXPECT_FALSE(last.escTaken) << "Esc was taken and ignored";
        }
        EXPECT_TRUE(t.done());
        EXPECT_EQ(dialogs.texts(), t.saidDone);
    }
}

namespace {

std::string lastMomentsName(const ::testing::TestParamInfo<std::tuple<int, Moment>> &param)
{
    static const char *const tasks[] = {"Backup", "RestoreOne", "RestoreAll", "Import", "Copy", "NewCompany"};
    return std::string(tasks[std::get<0>(param.param)])
        + (std::get<1>(param.param) == Moment::Syncing ? "_Syncing" : "_PuttingInPlace");
}

} // namespace

INSTANTIATE_TEST_SUITE_P(EveryTask, LastMomentsOnTheServer,
                         ::testing::Combine(::testing::Range(0, 6), ::testing::Values(Moment::Syncing, Moment::PuttingInPlace)),
                         lastMomentsName);
