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
// A wait whose state never comes fails the test itself, at the line of
// the call and with the state it waited for, so that no caller can forget
// to look and a test never goes on as if the state had come. The result is
// there for a caller that cannot go on without the state (ASSERT_TRUE).
// Only Qt's core headers here: its gui headers would hide the documents'
// colour type from the files that include this one first.
#pragma once

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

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

// False, and a failure of the test at the caller's line, when there was
// still work after limitMs milliseconds (a program that runs on, a task
// that works every round).
inline bool tavSettle(int limitMs = kTavDeadlineMs, const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
    zApp& app = zApp::instance();
    tavtest::EventCount events;
    QElapsedTimer clock;
    clock.start();
    bool delivered = false;
    int worked = 0;
    for (int quiet = 0; quiet < 2;) {
        if (clock.elapsed() > limitMs) {
            ADD_FAILURE_AT(file, line) << "tavSettle: the application did not come to rest in " << limitMs
                                       << " ms: its last pass " << (delivered ? "delivered events" : "delivered none")
                                       << ", and " << worked << " of its " << app.idleTaskCount()
                                       << " idle tasks were at work";
            return false;
        }
        // A round run here, not only when the idle timer comes round, so
        // that a round with nothing to do shows that the list is done.
        delivered = tavtest::turnLoop(events);
        worked = app.runIdleRound();
        quiet = delivered || worked ? 0 : quiet + 1;
    }
    return true;
}

namespace tavtest {

// Runs step() until done() holds; false, and a failure of the test at the
// caller's line naming the wait and the state, when it still does not
// after limitMs milliseconds.
template <class Done, class Step>
bool stepUntil(const char* wait, const char* what, const char* file, int line, Done& done, int limitMs, Step step) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > limitMs) {
            ADD_FAILURE_AT(file, line) << wait << ": the state did not come in " << limitMs << " ms: " << what;
            return false;
        }
        step();
    }
    return true;
}

// tavWaitFor's work; what is the state's text, as the call wrote it.
template <class Done>
bool waitFor(const char* what, const char* file, int line, Done done, int limitMs = kTavDeadlineMs) {
    zApp::instance();
    EventCount events;
    return stepUntil("tavWaitFor", what, file, line, done, limitMs, [&] {
        if (!turnLoop(events)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
}

}  // namespace tavtest

// tavWaitFor(done) or tavWaitFor(done, limitMs): turns the application's
// loop until done() holds, as the application's own loop turns (its idle
// rounds come from the idle timer, so a program's run goes on slice by
// slice as it does for a user); false, and a failure of the test at the
// line of the call naming the state (the call's own text), when done()
// still does not hold after limitMs milliseconds. While nothing comes it
// sleeps a moment at a time, so that a wait for a clock does not spin.
#define tavWaitFor(...) ::tavtest::waitFor(#__VA_ARGS__, __FILE__, __LINE__, __VA_ARGS__)

namespace tavtest {

// tavIdleRoundsUntil's work; what is the state's text, as the call wrote it.
template <class Done>
bool idleRoundsUntil(const char* what, const char* file, int line, Done done, int limitMs = kTavDeadlineMs) {
    zApp& app = zApp::instance();
    return stepUntil("tavIdleRoundsUntil", what, file, line, done, limitMs, [&] { app.runIdleRound(); });
}

}  // namespace tavtest

// tavIdleRoundsUntil(done) or tavIdleRoundsUntil(done, limitMs): runs
// rounds of the application's idle list, and nothing else (no events, no
// timers), until done() holds: the idle task's work alone, step by step (a
// Replace All going through the text a piece at a time). False, and a
// failure of the test at the line of the call naming the state, when done()
// still does not hold after limitMs milliseconds.
#define tavIdleRoundsUntil(...) ::tavtest::idleRoundsUntil(#__VA_ARGS__, __FILE__, __LINE__, __VA_ARGS__)

// Waits until the pane's guard against the click that brought the focus
// has lapsed (a focus that came with the window's activation keeps it a
// while for a late click); false, and a failure of the test at the
// caller's line, when it still has not after limitMs milliseconds.
template <class Pane>
bool tavWaitOutFirstClickGuard(const Pane& pane, int limitMs = kTavDeadlineMs, const char* file = __builtin_FILE(),
                               int line = __builtin_LINE()) {
    return tavtest::waitFor(
        "the pane's first-click guard lapsed", file, line, [&] { return !pane.firstClickGuard(); }, limitMs);
}
