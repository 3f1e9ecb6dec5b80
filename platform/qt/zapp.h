// The application object of the window toolkit: the message loop, the idle
// list, the timer service and the desktop settings panes ask for (wheel
// lines, caret blink time, system colours).
//
// Idle tasks run from the loop when it has nothing else to do: a zero-delay
// timer, active only while tasks exist, runs one round that calls every
// task once; after a round in which no task worked the next round waits 10
// ms, so an idle list of waiting tasks never spins the processor; a task
// that knows when it will next have work (a program in a timed wait) may
// ask for a longer rest with restIdle, and anything that hands a task new
// work early calls wakeIdle. A loop
// nested in a task (a modal dialog, messages pumped during long work) gets
// rounds too, every 10 ms, for the other tasks: a task is never called
// inside its own call, so that a box a task opens holds that task's work
// (a run's error box holds the run) until it closes. A task added as held
// under modal boxes (a program's run) gets no round at all while any modal
// box or dialog is up, whoever opened it: the run waits for the answer,
// while the documents' and panes' own work goes on.
//
// Timers: every timer is checked on one 100 ms tick (active only while
// timers exist) against a clock that tests may replace.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/qt/zgeom.h"

class zApp {
public:
    // An idle task answers nonzero when it did some work.
    using IdleTask = std::function<int()>;
    using TimerCallback = std::function<void()>;
    using Clock = std::function<int64_t()>;  // milliseconds

    // The application object, made (with the Qt application under it) on
    // first use.
    static zApp& instance();
    // The message loop; answers the code given to quit.
    int run();
    void quit(int code = 0);
    // Dispatches what is pending in the queue (polling during long work).
    void processEvents();
    // SIGINT and SIGTERM close the top-level windows as their close boxes
    // would (asking what closing asks), instead of killing the process.
    // Installed before the main window is built: a signal before the loop
    // runs answers the start-up's boxes as Escape does, and the windows
    // close once run() has started the loop.
    void closeWindowsOnSignals();

    // Idle list. A task is known by its owner (one task an owner). Rounds
    // of a loop nested in a task's own call skip that task.
    // A task added with heldUnderModal is skipped while modalBoxUp().
    void addIdleTask(const void* owner, IdleTask task, bool heldUnderModal = false);
    void removeIdleTask(const void* owner);
    bool hasIdleTask(const void* owner) const;
    std::size_t idleTaskCount() const;
    // A modal box or dialog is up (a message box, a file dialog, a form
    // dialog shown modally).
    bool modalBoxUp() const;
    // True while the idle timer is running (tests check that it stops).
    bool idleTimerActive() const;
    // The delay of the next round: 0 after a round that worked, 10 after
    // one that did not.
    int idleDelay() const;
    // One round now; answers how many tasks worked.
    int runIdleRound();
    // Called by a task that did no work: nothing is due for it for ms
    // milliseconds. A round in which no task worked rests as long as the
    // shortest rest its tasks asked for (10 ms for a task that asked none),
    // at most a quarter second.
    void restIdle(int ms);
    // New work for the idle list: the next round runs at once.
    void wakeIdle();

    // Timer service. A timer fires first after firstDelay ms, then every
    // interval ms (0: once). Answers the timer's id.
    int addTimer(int firstDelay, int interval, TimerCallback callback);
    void removeTimer(int id);
    std::size_t timerCount() const;
    bool timerTickActive() const;
    // Checks every timer against the clock (the 100 ms tick does this).
    void tickTimers();
    void setClock(Clock clock);  // null: the steady clock
    int64_t now() const;

    // Desktop settings.
    int wheelScrollLines() const;  // may be qWHEEL_PAGESCROLL (-1) or 0
    void setWheelScrollLines(int lines);  // tests; persists for the run
    int caretBlinkTime() const;    // ms
    zColor sysColor(int index) const;
    void beep();
    int beepCount() const;  // beeps so far (tests)
    // The size in pixels of the screen the main frame is on (the primary
    // screen before there is one). A size set for tests replaces it, a
    // zero dimension included; setting (-1, -1) asks the screen again.
    zSize screenSize() const;
    void setScreenSize(zSize size);
    // The part of that screen windows may cover (without the desktop's
    // panels), in screen pixels. An area set for tests replaces it; an
    // empty one asks the screen again.
    zRect workArea() const;
    void setWorkArea(const zRect& area);
    // Memory the window's own work could not have: the work ended, and the
    // user is told "Insufficient memory" once the event is over (one box
    // for a burst of failures). The application's event dispatch calls it
    // for a std::bad_alloc that leaves an event handler; work that puts
    // back what it began may call it itself.
    static void reportNoMemory() noexcept;
    // Failures reported so far (tests).
    static int noMemoryReports();
    // The application's main window: owner of dialogs made without one,
    // target of the bars' focus hand-off and commands.
    class zWindow* mainWindow() const;
    void setMainWindow(class zWindow* window);

    ~zApp();
    struct Impl;

private:
    zApp();
    std::unique_ptr<Impl> impl_;
};
