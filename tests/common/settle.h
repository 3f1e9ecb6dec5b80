// Waiting in a window test for the state it needs, not for a fixed time.
// tavSettle() runs what the application has queued until nothing is left:
// posted events (a deferred scroll range, a repaint, a queued call),
// widgets deleted later, due timers and rounds of the idle list (a
// document's layout pass, a pane's first-click guard, a program's run),
// until two passes in a row deliver no event and find no idle task at
// work. On a loaded or a slow machine it takes longer and ends in the same
// state. What waits for time itself (a guard that lapses after a while, a
// timed wait of a program, a blink) is not waited for: a test that needs
// it waits for that state with tavWaitFor, or holds the clock
// (heldclock.h).
// Only Qt's core headers here: its gui headers would hide the documents'
// colour type from the files that include this one first.
#pragma once

#include <chrono>
#include <cstdio>
#include <thread>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QObject>

#include "platform/qt/zapp.h"
#include "tests/common/deadline.h"

namespace tavtest {

// Counts the events the application delivers while it exists.
class EventCount : public QObject {
public:
    EventCount() { QCoreApplication::instance()->installEventFilter(this); }
    ~EventCount() override {
        if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
    }
    EventCount(const EventCount&) = delete;
    EventCount& operator=(const EventCount&) = delete;
    // The events since the last call.
    int take() {
        const int n = count_;
        count_ = 0;
        return n;
    }

protected:
    bool eventFilter(QObject*, QEvent*) override {
        ++count_;
        return false;
    }

private:
    int count_ = 0;
};

// One pass of the loop over what is queued: the events and the deferred
// deletes (they wait for a loop to return to, and there is none here).
// True when it delivered any event.
inline bool turnLoop(EventCount& events) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return events.take() > 0;
}

}  // namespace tavtest

// False, said on stderr, when there was still work after limitMs
// milliseconds (a program that runs on, a task that works every round).
inline bool tavSettle(int limitMs = kTavDeadlineMs) {
    zApp::instance();
    tavtest::EventCount events;
    QElapsedTimer clock;
    clock.start();
    for (int quiet = 0; quiet < 2;) {
        if (clock.elapsed() > limitMs) {
            std::fprintf(stderr, "tavSettle: work still going on after %d ms\n", limitMs);
            return false;
        }
        // A round run here, not only when the idle timer comes round, so
        // that a round with nothing to do shows that the list is done.
        const bool delivered = tavtest::turnLoop(events);
        const int worked = zApp::instance().runIdleRound();
        quiet = delivered || worked ? 0 : quiet + 1;
    }
    return true;
}

// Turns the application's loop until done() holds, as the application's
// own loop turns (its idle rounds come from the idle timer, so a program's
// run goes on slice by slice as it does for a user); false, said on
// stderr, when done() still does not hold after limitMs milliseconds.
// While nothing comes it sleeps a moment at a time, so that a wait for a
// clock does not spin.
template <class Done> bool tavWaitFor(Done done, int limitMs = kTavDeadlineMs) {
    zApp::instance();
    tavtest::EventCount events;
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > limitMs) {
            std::fprintf(stderr, "tavWaitFor: the state did not come in %d ms\n", limitMs);
            return false;
        }
        if (!tavtest::turnLoop(events)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Waits until the pane's guard against the click that brought the focus
// has lapsed (a focus that came with the window's activation keeps it a
// while for a late click); false when it never does.
template <class Pane> bool tavWaitOutFirstClickGuard(const Pane& pane) {
    return tavWaitFor([&] { return !pane.firstClickGuard(); });
}
