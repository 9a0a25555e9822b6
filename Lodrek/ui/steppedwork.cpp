#include "ui/steppedwork.h"

#include "ui/inputrules.h"

#include <QEvent>
#include <QMutexLocker>
#include <QCoreApplication>
#include <QTimer>
#include <QTimerEvent>
#include <QtCore/private/qobject_p.h>
#include <QtCore/private/qthread_p.h>
#include <algorithm>

namespace {

// The event loop's data of the program's thread, where the input rules work.
QThreadData &threadData() { return *QObjectPrivate::get(QCoreApplication::instance())->threadData.loadRelaxed(); }

// The events waiting in the thread's queue now.
QSet<const QEvent *> waitingNow()
{
    QThreadData &data = threadData();
    QSet<const QEvent *> events;
    const QMutexLocker lock(&data.postEventList.mutex);
    for (const QPostEvent &posted : std::as_const(data.postEventList))
        if (posted.event)
            events.insert(posted.event);
    return events;
}

// Whether the event for receiver delivered now comes from the thread's queue:
// Qt empties its entry as it delivers it, and the entry delivered by the
// queue's pass over all events is the one before the pass's place.
bool fromTheQueue(const QObject *receiver)
{
    QThreadData &data = threadData();
    const QMutexLocker lock(&data.postEventList.mutex);
    const QPostEventList &queue = data.postEventList;
    const qsizetype at = queue.startOffset - 1;
    return queue.recursion > 0 && at >= 0 && at < queue.size() && !queue.at(at).event && queue.at(at).receiver == receiver;
}

// Whether a timer's receiver fires once: a single-shot timer, or the one Qt
// makes for a delayed call (QTimer::singleShot). Its id may be one a timer
// that fired before had.
bool singleShot(const QObject *receiver)
{
    if (const auto *timer = qobject_cast<const QTimer *>(receiver))
        return timer->isSingleShot();
    return receiver && qstrcmp(receiver->metaObject()->className(), "QSingleShotTimer") == 0;
}

} // namespace

bool SteppedWork::isWorks(const QObject *receiver, const QEvent &e, bool own)
{
    const int level = threadData().scopeLevel;
    if (m_stepLevel > 0 && m_stepLevel >= level)
        closeStep(fromTheQueue(receiver) ? &e : nullptr, receiver);
    if (inputrules::isUserInputThatActs(e)) {
        // What the step does after an input comes inside it (a step that
        // lets the events through) is the input's too.
        m_stepLevel = 0;
        return false;
    }
    if (own)
        return false;
    if (m_stepLevel > 0)
        return true; // sent by the step, or by what it sent
    bool works = false;
    if (e.type() == QEvent::Timer) {
        const int id = static_cast<const QTimerEvent &>(e).timerId();
        works = !singleShot(receiver) && m_timersFired.contains(id);
        m_timersFired.insert(id);
    } else {
        works = postedByTheWork(&e, receiver);
        m_posted.remove(&e);
    }
    if (works) {
        m_stepLevel = level;
        m_waitingBefore = waitingNow();
    }
    return works;
}

void SteppedWork::loopLooks()
{
    // The loop waits or wakes at the depth of the handler that runs it: a
    // step deeper than that is over.
    const int level = threadData().scopeLevel;
    if (m_stepLevel > level)
        closeStep(nullptr, nullptr);
}

bool SteppedWork::othersWaiting() const
{
    QThreadData &data = threadData();
    const QMutexLocker lock(&data.postEventList.mutex);
    return std::any_of(data.postEventList.cbegin(), data.postEventList.cend(),
                       [this](const QPostEvent &p) { return p.event && !postedByTheWork(p.event, p.receiver); });
}

bool SteppedWork::postedByTheWork(const QEvent *event, const QObject *receiver) const
{
    const auto it = m_posted.constFind(event);
    return it != m_posted.cend() && it->receiver == receiver && it->type == int(event->type());
}

void SteppedWork::closeStep(const QEvent *delivered, const QObject *receiver)
{
    m_stepLevel = 0;
    QHash<const QEvent *, Posted> posted;
    // Posted by the step; or by a step before, not yet delivered. An event
    // gone undelivered is forgotten, so that a new one made where it was is
    // not taken for it.
    const auto note = [&](const QEvent *event, const QObject *to) {
        if (!m_waitingBefore.contains(event))
            posted.insert(event, {to, int(event->type())});
        else if (const auto it = m_posted.constFind(event); it != m_posted.cend())
            posted.insert(event, *it);
    };
    // The event being delivered from the queue is there no more.
    if (delivered)
        note(delivered, receiver);
    QThreadData &data = threadData();
    const QMutexLocker lock(&data.postEventList.mutex);
    for (const QPostEvent &p : std::as_const(data.postEventList))
        if (p.event)
            note(p.event, p.receiver);
    m_posted = std::move(posted);
    m_waitingBefore.clear();
}
