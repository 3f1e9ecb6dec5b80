// zApp over QApplication: the idle list and the timer service each run on
// one QTimer that is active only while it has work.
#include "platform/qt/zapp.h"

#include <QSessionManager>

#include "platform/qt/zframestate.h"

#include <QApplication>
#include <QDialog>
#include <QPalette>
#include <QScreen>
#include <QStyleHints>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <map>
#include <vector>

#include "platform/qkeycodes.h"
#include "platform/qt/zqt_p.h"
#include "platform/qui.h"

#include <new>
#include <stdexcept>

namespace {

int gSignalPipe[2] = {-1, -1};

void onSignal(int) {
    const char b = 1;
    ssize_t r = ::write(gSignalPipe[1], &b, 1);
    (void)r;
}

bool gLoopRunning = false;  // zApp::run's loop has started
bool gCloseAsked = false;   // a signal came before it had

// The windows closed as their close boxes would; once every one agreed (or
// none was shown: a frame that an Exit hid) the loop ends, and with it the
// process.
void closeWindowsForSignal() {
    QApplication::closeAllWindows();
    const auto windows = QApplication::topLevelWidgets();
    if (std::none_of(windows.begin(), windows.end(), [](QWidget* w) { return w->isVisible(); }))
        QCoreApplication::exit(0);
}

// A modal box answered as Escape would answer it, once its loop runs.
void dismissLater(QWidget* w) {
    if (auto* d = qobject_cast<QDialog*>(w); d && d->isModal())
        QMetaObject::invokeMethod(d, &QDialog::reject, Qt::QueuedConnection);
}

// Before the loop runs, the frame is still being built: the boxes of the
// start-up (a file it refused) are answered as Escape answers them, each
// as it shows, and the windows are closed once the loop runs.
class StartupBoxCloser : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Show && o->isWidgetType() && static_cast<QWidget*>(o)->isWindow())
            dismissLater(static_cast<QWidget*>(o));
        return false;
    }
};
StartupBoxCloser* gStartupCloser = nullptr;

void onSignalRead() {
    char b[16];
    ssize_t r = ::read(gSignalPipe[0], b, sizeof b);
    (void)r;
    if (gLoopRunning) {
        closeWindowsForSignal();
        return;
    }
    gCloseAsked = true;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible()) dismissLater(w);
    if (!gStartupCloser) {
        gStartupCloser = new StartupBoxCloser(QCoreApplication::instance());
        qApp->installEventFilter(gStartupCloser);
    }
}

int gArgc = 1;
char gArgv0[] = "tavoret";
char* gArgv[] = {gArgv0, nullptr};

}  // namespace

// Under the leak checker: fontconfig, which Qt loads for fonts, keeps its
// configuration for the life of the process. That is not a leak of ours,
// and every program and test that draws text would otherwise report it.
// On a real X display Qt's desktop integration opens a D-Bus connection
// whose buffer libdbus keeps likewise.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\nleak:libdbus-1\n"; }

namespace {

// The last net under every event handler: memory the window's own work
// cannot have (a huge paste, a document laid out past what the system
// gives) ends that piece of work, never the process with the user's unsaved
// work in it. The work that can put back what it began catches closer; here
// the user is told once, after the event, when the box cannot disturb a
// paint or a key in the middle of its handling.
class zApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::bad_alloc&) {
            zApp::reportNoMemory();
        } catch (const std::length_error&) {
            zApp::reportNoMemory();
        }
        return false;
    }
};

bool gNoMemoryPending = false;
int gNoMemoryReports = 0;

}  // namespace

void zEnsureApplication() {
    if (!QCoreApplication::instance()) new zApplication(gArgc, gArgv);
}

void zApp::reportNoMemory() noexcept {
    ++gNoMemoryReports;
    if (gNoMemoryPending) return;
    try {
        gNoMemoryPending = true;
        QTimer::singleShot(0, QCoreApplication::instance(), [] {
            gNoMemoryPending = false;
            qUI().messageBox("Insufficient memory", "Tavoret", qMB_OK | qMB_ICONEXCLAMATION, nullptr);
        });
    } catch (...) {
        // Not even the box fits: the work was stopped all the same.
        gNoMemoryPending = false;
    }
}

int zApp::noMemoryReports() { return gNoMemoryReports; }

namespace {

// Tells the idle list that a window was hidden or let go of its modal
// block: a round parked under a modal box may run again.
class ModalEndWatcher : public QObject {
public:
    explicit ModalEndWatcher(std::function<void()> ended) : ended_(std::move(ended)) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type t = event->type();
        if (t == QEvent::WindowUnblocked ||
            (t == QEvent::Hide && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow()))
            ended_();
        return false;
    }

private:
    std::function<void()> ended_;
};

}  // namespace

struct zApp::Impl {
    struct Idle {
        const void* owner;
        IdleTask task;
        bool heldUnderModal;
    };
    // Owners whose task is running now: a round of a loop nested in one of
    // them (a modal box it opened, messages it pumps) skips them.
    std::vector<const void*> running;
    struct Timer {
        int id;
        int64_t due;
        int interval;
        TimerCallback callback;
    };
    std::vector<Idle> idle;
    QTimer idleTimer;
    int idleDelay = 0;
    int taskRest = -1;    // the rest the running task asked for, -1 none
    int roundRest = 10;   // the shortest rest asked for in this round
    bool woken = false;   // wakeIdle was called during the round
    // The last round found only tasks held under a modal box or inside
    // their own call: no timer runs until the box goes (a task held under
    // the box needs no polling, the box's end restarts the rounds).
    bool parked = false;
    std::unique_ptr<ModalEndWatcher> modalEnd;
    std::vector<Timer> timers;
    int nextTimerId = 1;
    QTimer tick;
    Clock clock;
    int wheelLines = -2;  // -2: ask the desktop
    zSize screen{-1, -1};  // -1: ask the screen
    zRect workArea;        // empty: ask the screen
    zWindow* mainWindow = nullptr;
    int beeps = 0;

    void updateIdleTimer() {
        if (idle.empty()) {
            idleTimer.stop();
            idleDelay = 0;
        } else if (!idleTimer.isActive()) {
            idleTimer.start(idleDelay);
        }
    }
    void updateTick() {
        if (timers.empty()) tick.stop();
        else if (!tick.isActive()) tick.start(100);
    }
};

zApp& zApp::instance() {
    static zApp* app = nullptr;
    if (!app) {
        zEnsureApplication();
        app = new zApp;  // lives as long as the process: panes outlive main's locals
    }
    return *app;
}

zApp::zApp() : impl_(std::make_unique<Impl>()) {
    impl_->idleTimer.setSingleShot(true);
    QObject::connect(&impl_->idleTimer, &QTimer::timeout, [this] {
        // A task may open a modal dialog or pump messages in a long piece of
        // work: the loop nested in it keeps getting rounds for the other
        // tasks, at the waiting pace, save those held under modal boxes.
        // What the events handled since the last round asked for (a
        // repaint after a key or a click) is delivered first, so that a
        // task's long round never stands between an input and its paint.
        QCoreApplication::sendPostedEvents();
        impl_->idleDelay = 10;
        impl_->updateIdleTimer();
        impl_->woken = false;
        const int worked = runIdleRound();
        impl_->idleTimer.stop();
        impl_->idleDelay = worked || impl_->woken ? 0 : impl_->roundRest;
        if (!impl_->parked || impl_->woken) impl_->updateIdleTimer();
    });
    impl_->modalEnd = std::make_unique<ModalEndWatcher>([this] {
        if (!impl_->parked) return;
        impl_->parked = false;
        impl_->idleDelay = 0;
        impl_->updateIdleTimer();
    });
    QCoreApplication::instance()->installEventFilter(impl_->modalEnd.get());
    QObject::connect(&impl_->tick, &QTimer::timeout, [this] { tickTimers(); });
}

zApp::~zApp() = default;

void zApp::closeWindowsOnSignals() {
    if (gSignalPipe[0] >= 0) return;
    if (::pipe(gSignalPipe) != 0) return;
    ::fcntl(gSignalPipe[1], F_SETFL, O_NONBLOCK);
    auto* notifier = new QSocketNotifier(gSignalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] { onSignalRead(); });
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
}

void zSetSessionEndHandler(std::function<bool()> handler) {
    zEnsureApplication();
    static QMetaObject::Connection connection;
    QObject::disconnect(connection);
    if (!handler) return;
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app) return;
    connection = QObject::connect(app, &QGuiApplication::commitDataRequest, app,
                                  [handler](QSessionManager& manager) {
                                      if (!handler()) manager.cancel();
                                  });
}

int zApp::run() {
    gLoopRunning = true;
    if (gCloseAsked) {
        // The signal that came during the start-up is acted on now that
        // the frame is whole: the ordinary close, with its questions.
        delete gStartupCloser;
        gStartupCloser = nullptr;
        QTimer::singleShot(0, [] { closeWindowsForSignal(); });
    }
    const int code = QApplication::exec();
    gLoopRunning = false;
    return code;
}
void zApp::quit(int code) { QCoreApplication::exit(code); }
void zApp::processEvents() { QCoreApplication::processEvents(); }

void zApp::addIdleTask(const void* owner, IdleTask task, bool heldUnderModal) {
    if (hasIdleTask(owner)) return;
    impl_->idle.push_back({owner, std::move(task), heldUnderModal});
    impl_->idleDelay = 0;
    impl_->updateIdleTimer();
}

void zApp::removeIdleTask(const void* owner) {
    auto& v = impl_->idle;
    v.erase(std::remove_if(v.begin(), v.end(), [&](const Impl::Idle& i) { return i.owner == owner; }), v.end());
    impl_->updateIdleTimer();
}

bool zApp::hasIdleTask(const void* owner) const {
    return std::any_of(impl_->idle.begin(), impl_->idle.end(), [&](const Impl::Idle& i) { return i.owner == owner; });
}
std::size_t zApp::idleTaskCount() const { return impl_->idle.size(); }
bool zApp::modalBoxUp() const { return QApplication::activeModalWidget() != nullptr; }
bool zApp::idleTimerActive() const { return impl_->idleTimer.isActive(); }
int zApp::idleDelay() const { return impl_->idleDelay; }

// The longest rest of the idle list: a task's own estimate of its next
// work is never trusted for longer.
constexpr int kMaxRest = 250;

int zApp::runIdleRound() {
    // Tasks may add or remove tasks while they run: call each owner present
    // at the start of the round once, when it is still there.
    std::vector<const void*> owners;
    for (const Impl::Idle& i : impl_->idle) owners.push_back(i.owner);
    int worked = 0;
    int rest = -1;  // none asked yet
    // A round of a modal box's loop: the tasks held under it wait for the
    // answer (the next round after the box closes calls them).
    const bool modal = modalBoxUp();
    int called = 0;
    for (const void* owner : owners) {
        auto it = std::find_if(impl_->idle.begin(), impl_->idle.end(),
                               [&](const Impl::Idle& i) { return i.owner == owner; });
        if (it == impl_->idle.end()) continue;
        if (modal && it->heldUnderModal) continue;
        auto& running = impl_->running;
        const bool inside = std::find(running.begin(), running.end(), owner) != running.end();
        if (inside) continue;
        ++called;
        IdleTask task = it->task;  // the task may remove itself
        running.push_back(owner);
        const int outerRest = impl_->taskRest;
        impl_->taskRest = -1;
        // A task that runs out of memory ends its round; the round, the
        // running mark and the other tasks go on.
        int did = 0;
        try {
            did = task();
        } catch (const std::bad_alloc&) {
            reportNoMemory();
        } catch (const std::length_error&) {
            reportNoMemory();
        }
        if (did) ++worked;
        else {
            const int asked = impl_->taskRest >= 0 ? impl_->taskRest : 10;
            rest = rest < 0 ? asked : std::min(rest, asked);
        }
        impl_->taskRest = outerRest;
        running.erase(std::find(running.begin(), running.end(), owner));
    }
    impl_->roundRest = rest < 0 ? 10 : std::max(1, std::min(rest, kMaxRest));
    impl_->parked = modal && called == 0 && !owners.empty();
    return worked;
}

void zApp::restIdle(int ms) { impl_->taskRest = std::max(0, ms); }

void zApp::wakeIdle() {
    impl_->woken = true;
    if (impl_->idle.empty() || (impl_->idleTimer.isActive() && impl_->idleDelay == 0)) return;
    impl_->idleDelay = 0;
    impl_->idleTimer.start(0);
}

int zApp::addTimer(int firstDelay, int interval, TimerCallback callback) {
    const int id = impl_->nextTimerId++;
    impl_->timers.push_back({id, now() + std::max(0, firstDelay), std::max(0, interval), std::move(callback)});
    impl_->updateTick();
    return id;
}

void zApp::removeTimer(int id) {
    auto& v = impl_->timers;
    v.erase(std::remove_if(v.begin(), v.end(), [&](const Impl::Timer& t) { return t.id == id; }), v.end());
    impl_->updateTick();
}

std::size_t zApp::timerCount() const { return impl_->timers.size(); }
bool zApp::timerTickActive() const { return impl_->tick.isActive(); }

void zApp::tickTimers() {
    const int64_t t = now();
    std::vector<int> due;
    for (const Impl::Timer& timer : impl_->timers)
        if (timer.due <= t) due.push_back(timer.id);
    for (int id : due) {
        auto it = std::find_if(impl_->timers.begin(), impl_->timers.end(),
                               [&](const Impl::Timer& x) { return x.id == id; });
        if (it == impl_->timers.end()) continue;  // removed by an earlier callback
        TimerCallback cb = it->callback;
        if (it->interval > 0) it->due = t + it->interval;
        else impl_->timers.erase(it);
        try {
            cb();
        } catch (const std::bad_alloc&) {
            reportNoMemory();
        } catch (const std::length_error&) {
            reportNoMemory();
        }
    }
    impl_->updateTick();
}

void zApp::setClock(Clock clock) { impl_->clock = std::move(clock); }

int64_t zApp::now() const {
    if (impl_->clock) return impl_->clock();
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

int zApp::wheelScrollLines() const {
    if (impl_->wheelLines != -2) return impl_->wheelLines;
    return QApplication::wheelScrollLines();
}
void zApp::setWheelScrollLines(int lines) { impl_->wheelLines = lines; }

int zApp::caretBlinkTime() const {
    // Qt gives a full on-off cycle; the caret's time is one phase.
    const int flash = QGuiApplication::styleHints()->cursorFlashTime();
    return flash > 0 ? flash / 2 : 0;
}

zColor zApp::sysColor(int index) const {
    const QPalette p = QApplication::palette();
    switch (index) {
        case zCOLOR_WINDOW: return zFromQColor(p.color(QPalette::Base));
        case zCOLOR_WINDOWTEXT: return zFromQColor(p.color(QPalette::Text));
        case zCOLOR_HIGHLIGHT: return zFromQColor(p.color(QPalette::Highlight));
        case zCOLOR_HIGHLIGHTTEXT: return zFromQColor(p.color(QPalette::HighlightedText));
        case zCOLOR_BTNFACE: return zFromQColor(p.color(QPalette::Button));
        case zCOLOR_BTNSHADOW: return zFromQColor(p.color(QPalette::Dark));
        case zCOLOR_GRAYTEXT: return zFromQColor(p.color(QPalette::Disabled, QPalette::Text));
        case zCOLOR_BTNTEXT: return zFromQColor(p.color(QPalette::ButtonText));
        case zCOLOR_BTNHIGHLIGHT: return zFromQColor(p.color(QPalette::Light));
        default: return zRGB(0, 0, 0);
    }
}

void zApp::beep() {
    ++impl_->beeps;
    QApplication::beep();
}
int zApp::beepCount() const { return impl_->beeps; }

namespace {
// The screen the main frame is on, the primary one before there is one.
QScreen* frameScreen() {
    QScreen* s = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->inherits("QMainWindow") && w->isVisible()) s = w->screen();
    return s ? s : QGuiApplication::primaryScreen();
}
}  // namespace

zSize zApp::screenSize() const {
    if (impl_->screen.cx >= 0) return impl_->screen;
    QScreen* s = frameScreen();
    if (!s) return {0, 0};
    return {s->size().width(), s->size().height()};
}
void zApp::setScreenSize(zSize size) { impl_->screen = size; }

zRect zApp::workArea() const {
    if (!impl_->workArea.isEmpty()) return impl_->workArea;
    QScreen* s = frameScreen();
    if (!s) return {};
    return zFromQRect(s->availableGeometry());
}
void zApp::setWorkArea(const zRect& area) { impl_->workArea = area; }

zWindow* zApp::mainWindow() const { return impl_->mainWindow; }
void zApp::setMainWindow(zWindow* window) { impl_->mainWindow = window; }
