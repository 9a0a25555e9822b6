// Keys typed at once while the program works in steps: how long each waits.
//
//   QT_QPA_PLATFORM=offscreen ./bench_keys_during_steps [company.db] [--keep FILE] [--rounds N]
//
// Two cases, each --rounds times (default 3), medians printed:
//   ledger  the general ledger of all accounts of the ten years of books of
//           tenyearbooks.h (or of the file given, over all its dates): once
//           page 1 shows, ten keys (PageDown, Down, PageUp, Up, ...) are put
//           in the window system's queue at once, while the report window
//           lays out its later pages in steps;
//   timer   a window beside a zero-delay timer that does 5 ms of work at
//           every firing: the same ten keys at once.
// For each: the longest wait of a key (from the moment the key before it
// acted, or from the typing for the first), the time all ten took, and
// whether the work was still going when the last key acted, and how many of
// the ten acted while it went (a key that acts after the work ended waited
// for nothing; the larger books given as company.db keep the ledger's
// layout going longer). The goal is
// each key within one step of the work (at most 0.1 s on a quiet machine),
// the ten within 1 s.

#include "panelbench.h"
#include "tenyearbooks.h"

#include "ledgers/dialogs/ledgerpanels.h"
#include "shell/companydata.h"
#include "ui/inputrules.h"
#include "ui/messages.h"
#include "ui/panel.h"
#include "ui/reportdlg.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <qpa/qwindowsysteminterface.h>
#include <vector>

namespace {

const char *const kUsage = "bench_keys_during_steps [company.db] [--keep FILE] [--rounds N]";

constexpr int kKeys = 10;

struct Waits {
    double longestMs = -1;  // the longest wait of one key
    double allMs = -1;      // from the typing to the last key acted
    bool workGoing = false; // the work still went on when the last key acted
    int keysDuringWork = 0; // keys that acted while the work went on
};

// Notes the moment each key press reaches the widget it acts in.
class KeysActed : public QObject {
public:
    KeysActed(QWidget *to, std::function<bool()> working) : m_working(std::move(working)) { to->installEventFilter(this); }
    QElapsedTimer clock;
    std::vector<qint64> at; // nanoseconds since the typing
    int duringWork = 0;     // of them, those that acted while the work went on

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::KeyPress) {
            at.push_back(clock.nsecsElapsed());
            duringWork += m_working() ? 1 : 0;
        }
        return false;
    }

private:
    std::function<bool()> m_working;
};

// Puts the ten keys in the window system's queue at once, for window.
void typeAtOnce(QWindow *window)
{
    const Qt::Key keys[] = {Qt::Key_PageDown, Qt::Key_Down, Qt::Key_PageUp, Qt::Key_Up, Qt::Key_PageDown};
    for (int i = 0; i < kKeys; ++i) {
        const Qt::Key key = keys[i % 5];
        QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(window, QEvent::KeyPress, key,
                                                                                             Qt::NoModifier);
        QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(window, QEvent::KeyRelease, key,
                                                                                             Qt::NoModifier);
    }
}

Waits waitsOf(const KeysActed &acted, bool workGoing)
{
    Waits w;
    if (int(acted.at.size()) < kKeys)
        return w;
    qint64 before = 0, longest = 0;
    for (const qint64 at : acted.at) {
        longest = std::max(longest, at - before);
        before = at;
    }
    w.longestMs = double(longest) / 1e6;
    w.allMs = double(acted.at.back()) / 1e6;
    w.workGoing = workGoing;
    w.keysDuringWork = acted.duringWork;
    return w;
}

// The ten keys to the report window of the general ledger, typed once page
// 1 shows, while its later pages are laid out.
Waits duringTheLedger()
{
    LedgerReport panel;
    panel.dateFromEdit.SetData(QVariant());
    panel.dateToEdit.SetData(QVariant());
    panel.accountEdit.SetData(QVariant());
    Waits waits;
    std::unique_ptr<KeysActed> acted;
    bool typed = false;
    QTimer watch;
    watch.setInterval(1);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto *dlg = qobject_cast<ReportDlg *>(currentPanel());
        if (!dlg || !dlg->isVisible() || dlg->report.pagesMade() < 1)
            return;
        if (!typed) {
            typed = true;
            dlg->window()->activateWindow();
            QApplication::setActiveWindow(dlg->window());
            dlg->report.setFocus();
            acted = std::make_unique<KeysActed>(&dlg->report, [dlg] { return !dlg->report.isLaidOut(); });
            acted->clock.start();
            typeAtOnce(dlg->window()->windowHandle());
            return;
        }
        if (int(acted->at.size()) >= kKeys || acted->clock.elapsed() > 120000) {
            waits = waitsOf(*acted, !dlg->report.isLaidOut());
            watch.stop();
            dlg->ClosePanel();
        }
    });
    watch.start();
    panel.selectBtn.click();
    return waits;
}

// The ten keys to a window beside a zero-delay timer that works 5 ms at
// every firing.
Waits besideATimer()
{
    QWidget window;
    window.setFocusPolicy(Qt::StrongFocus);
    window.resize(400, 300);
    window.show();
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    window.setFocus();
    QTimer work;
    work.setInterval(0);
    QObject::connect(&work, &QTimer::timeout, [] {
        QElapsedTimer busy;
        busy.start();
        while (busy.elapsed() < 5) {}
    });
    work.start();
    // The window settled first, as a user finds it.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 300)
        QApplication::processEvents();
    KeysActed acted(&window, [&work] { return work.isActive(); });
    acted.clock.start();
    typeAtOnce(window.windowHandle());
    while (int(acted.at.size()) < kKeys && acted.clock.elapsed() < 120000)
        QApplication::processEvents();
    return waitsOf(acted, work.isActive());
}

double medianOf(const std::vector<Waits> &runs, double Waits::*field)
{
    std::vector<double> v;
    for (const Waits &w : runs)
        v.push_back(w.*field);
    return bench::median(v);
}

void print(const char *name, const std::vector<Waits> &runs)
{
    bool going = true;
    QStringList during;
    for (const Waits &w : runs) {
        going = going && w.workGoing;
        during << QString::number(w.keysDuringWork);
    }
    std::printf(
        "%-7s longest wait of a key %.1f ms, ten keys %.1f ms (medians of %d; longest of all runs %.1f ms); keys acted "
        "during the work, each run: %s%s\n",
        name, medianOf(runs, &Waits::longestMs), medianOf(runs, &Waits::allMs), int(runs.size()),
        std::max_element(runs.cbegin(), runs.cend(), [](const Waits &a, const Waits &b) { return a.longestMs < b.longestMs; })
            ->longestMs,
        qPrintable(during.join(u' ')), going ? "" : " [the work ended before the last key in some run]");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    inputrules::clickAccessKeysAtOnce(); // the input rules, as the program has them
    int rounds = 3;
    bench::CompanyArgs args;
    if (const int rc = bench::parseCompanyArgs(argc, argv, args, kUsage, &rounds))
        return rc;
    QTemporaryDir dir;
    if (!bench::openCompany(args, dir, QStringLiteral("tenyears.db"), bench::generateTenYears) || !LoadCompanyData())
        return 1;
    ScriptedDialogs dialogs; // a message fails the run instead of waiting
    std::vector<Waits> ledger, timer;
    for (int r = 0; r < rounds; ++r) {
        ledger.push_back(duringTheLedger());
        timer.push_back(besideATimer());
    }
    print("ledger", ledger);
    print("timer", timer);
    if (!dialogs.texts().isEmpty())
        std::fprintf(stderr, "messages: %s\n", qPrintable(dialogs.texts().join(u'|')));
    return 0;
}
