#pragma once

// Tells the events of work that runs in steps from those an input of the
// user's hand set in motion, for the input rules (ui/inputrules.h): the next
// input waits only for the latter. Work in steps is a timer that fires again
// and again (a report laying out its later pages, a zero-delay timer that
// always runs again), from its second firing on, with everything its firing
// sends and posts, and what that sends and posts in turn. A single-shot
// timer is a call, never work in steps.

#include <QHash>
#include <QSet>

class QEvent;
class QObject;

class SteppedWork {
public:
    // Called for every event before it is delivered, in the order the event
    // loop delivers them: whether e is the work's. An input of the user's
    // hand (inputrules::isUserInputThatActs) never is, and what is being handled
    // when it comes is taken for the input's from then on. own: an event of the input
    // rules' own, which is no one's and ends the work's step around it.
    bool isWorks(const QObject *receiver, const QEvent &e, bool own = false);
    // The event loop is about to wait or has woken: a step of the work that
    // ended is closed.
    void loopLooks();
    // Whether an event waits in the thread's queue that is none of the
    // work's (a key release played posted one: it set something going).
    bool othersWaiting() const;

private:
    struct Posted {
        const QObject *receiver = nullptr;
        int type = 0;
    };
    // Takes the events posted since the step began as the work's, and
    // forgets those no longer waiting; delivered: the event for receiver
    // being delivered from the queue now, else null.
    void closeStep(const QEvent *delivered, const QObject *receiver);
    // Whether event, for receiver, is one the work posted.
    bool postedByTheWork(const QEvent *event, const QObject *receiver) const;

    QSet<int> m_timersFired;
    QHash<const QEvent *, Posted> m_posted;
    // The step being handled: its event's depth, and the events waiting as
    // it began. Depth 0: none.
    int m_stepLevel = 0;
    QSet<const QEvent *> m_waitingBefore;
};
