// Breakpoints on one-line functions in the program window: one stop per
// call, after the parameters are bound, whether the run yields at every
// line (the inspector's Watch) or only when its slice's time is up; Run >
// Calling Function then shows the call. In the main module and in a module
// whose function is called from both modules. Step Into (F7) likewise
// stops once at a function's opening line, its parameters bound.
#include "interp/qvar.h"
#include "platform/qt/zcontrols.h"
#include "program/panes/qinspdlg.h"
#include "runfixture.h"
#include "tests/common/tavtest.h"

namespace {

// One stop: the line shown, the function stopped in, its first parameter's
// value ("?" when it has none), and the line Calling Function marks in the
// calling module's pane.
struct Stop {
    int line;
    std::string function;
    std::string parameter;
    int callSite;
    bool operator==(const Stop&) const = default;
};

std::ostream& operator<<(std::ostream& o, const Stop& s) {
    return o << "{line " << s.line << ", " << s.function << "(" << s.parameter << "), called at " << s.callSite
             << "}";
}

std::string parameterText(const qExFunction* f) {
    if (!f || f->varCount < 2 || !f->vars[1] || !f->vars[1]->data) return "?";
    return std::to_string(static_cast<long>(f->vars[1]->data->realAt(0)));
}

// The program made and the inspector opened on its variable a with its
// Watch box checked: the run yields at every line. False (with a failure)
// when the inspector did not open.
bool watchEveryLine(RunFixture& f) {
    EXPECT_EQ(f.p->makeProgram(0), 1);
    f.p->openInspector(f.mainProc()->exModule->main(), "a");
    EXPECT_NE(f.p->inspector, nullptr);
    if (!f.p->inspector) return false;
    f.p->inspector->watchBox->setChecked(true);
    return true;
}

// Runs to the end, Run (F9) after every stop; the stops on the way. With
// `watch`, the inspector's Watch box is checked: the run yields at every
// line. `callerPane(stop)` names the pane that shows the call of the
// function stopped in.
std::vector<Stop> stopsOfTheRun(RunFixture& f, bool watch, const std::function<qEditor*(int)>& callerPane) {
    std::vector<Stop> stops;
    if (watch && !watchEveryLine(f)) return stops;
    f.p->runProgram();
    for (int k = 0; k < 20; ++k) {
        EXPECT_TRUE(f.slicesToStopOrEnd());
        if (!f.p->paused) break;
        const qExFunction* in = f.p->currentExecutor->currentInstance;
        Stop s{f.p->errorLine, in && in->name ? in->name : "?", parameterText(in), -1};
        EXPECT_EQ(f.p->onCommand(qCM_CALLING, 0), 1);
        if (qEditor* pane = callerPane(static_cast<int>(stops.size()))) s.callSite = pane->callSiteLine;
        stops.push_back(s);
        f.p->runProgram();
    }
    return stops;
}

}  // namespace

TEST(ProgramBreakpoints, AOneLineFunctionStopsOncePerCallWithItsParameterBound) {
    for (bool watch : {false, true}) {
        SCOPED_TRACE(watch ? "Watch on" : "Watch off");
        RunFixture f;
        f.setMain("FUNCTION g(r) = r + 1\na = g(4)\nb = g(5)\nPRINTLN a, b");
        f.mainPane()->placeCaret(0, 0);
        ASSERT_EQ(f.mainPane()->toggleBreakpoint(), 1);
        const auto stops = stopsOfTheRun(f, watch, [&](int) { return f.mainPane(); });
        EXPECT_EQ(stops, (std::vector<Stop>{{0, "g", "4", 1}, {0, "g", "5", 2}}));
        EXPECT_EQ(f.draftText(), "5 6 \n");
    }
}

TEST(ProgramBreakpoints, AOneLineFunctionOfAModuleStopsOncePerCallFromEitherModule) {
    for (bool watch : {false, true}) {
        SCOPED_TRACE(watch ? "Watch on" : "Watch off");
        RunFixture f;
        qEditor* pane = f.addModule("tri.tav", "FUNCTION tri(y) = 3 * y\nFUNCTION six(z) = tri(2 * z)");
        ASSERT_NE(pane, nullptr);
        f.setMain("a = tri(5)\nb = six(1)\nPRINTLN a, b");
        pane->placeCaret(0, 0);
        ASSERT_EQ(pane->toggleBreakpoint(), 1);
        // The first call comes from the main module, the second from six.
        const auto stops = stopsOfTheRun(f, watch, [&](int k) { return k == 0 ? f.mainPane() : pane; });
        EXPECT_EQ(stops, (std::vector<Stop>{{0, "tri", "5", 0}, {0, "tri", "2", 1}}));
        EXPECT_EQ(f.draftText(), "15 6 \n");
    }
}

namespace {

// One stop of a step: the line shown, the function stopped in, its first
// parameter's value ("?" when it has none; "" in the main program).
struct StepStop {
    int line;
    std::string function;
    std::string parameter;
    bool operator==(const StepStop&) const = default;
};

std::ostream& operator<<(std::ostream& o, const StepStop& s) {
    return o << "{line " << s.line << ", " << s.function << "(" << s.parameter << ")}";
}

// Step Into (F7) from the start to the end; the stops on the way. With
// `watch`, the inspector's Watch box is checked.
std::vector<StepStop> stepsIntoTheRun(RunFixture& f, bool watch) {
    std::vector<StepStop> stops;
    if (watch && !watchEveryLine(f)) return stops;
    for (int k = 0; k < 20; ++k) {
        EXPECT_EQ(f.p->onCommand(qCM_STEP_INTO, 0), 1);
        EXPECT_TRUE(f.slicesToStopOrEnd());
        if (!f.p->paused) break;
        const qExFunction* in = f.p->currentExecutor->currentInstance;
        const bool inMain = in && in->caller == nullptr;
        stops.push_back({f.p->errorLine, inMain ? "" : in && in->name ? in->name : "?", inMain ? "" : parameterText(in)});
    }
    return stops;
}

}  // namespace

TEST(ProgramStep, IntoAFunctionStopsOnceAtItsOpeningLineWithItsParametersBound) {
    const std::string first = "\x10\x14", middle = "\x10\x12", last = "\x10\x15";
    for (bool watch : {false, true}) {
        SCOPED_TRACE(watch ? "Watch on" : "Watch off");
        RunFixture f;
        f.setMain("FUNCTION g(r) = r + 1\nFUNCTION h(s)\n" + first + "t = s * 2\n" + middle + "u = t + 1\n" +
                  last + "RETURN u\na = g(4)\nb = h(5)\nPRINTLN a, b");
        const auto stops = stepsIntoTheRun(f, watch);
        EXPECT_EQ(stops, (std::vector<StepStop>{{5, "", ""},
                                                {0, "g", "4"},
                                                {6, "", ""},
                                                {1, "h", "5"},
                                                {2, "h", "5"},
                                                {3, "h", "5"},
                                                {4, "h", "5"},
                                                {7, "", ""}}));
        EXPECT_EQ(f.draftText(), "5 11 \n");
    }
}

// What the user inspects at the stop in a module's function: the
// parameter, a real scalar, not "?".
TEST(ProgramStep, IntoAModulesFunctionShowsItsParameterInTheInspector) {
    RunFixture f;
    qEditor* pane = f.addModule("tri.tav", "FUNCTION tri(y) = 3 * y");
    ASSERT_NE(pane, nullptr);
    const qModuleEntry* m = f.p->moduleList->entries[0];
    f.setMain("a = tri(5)\nPRINTLN a");
    for (int k = 0; k < 2; ++k) {
        ASSERT_EQ(f.p->onCommand(qCM_STEP_INTO, 0), 1);
        ASSERT_TRUE(f.slicesToStopOrEnd());
        ASSERT_EQ(f.p->paused, 1);
    }
    qExFunction* in = f.p->currentExecutor->currentInstance;
    ASSERT_NE(in, nullptr);
    EXPECT_STREQ(in->name, "tri");
    EXPECT_EQ(f.p->errorLine, 0);
    EXPECT_EQ(f.p->currentEditor, m->editor.get());
    EXPECT_EQ(pane->executionLine, 0);
    f.p->openInspector(in, "y");
    ASSERT_NE(f.p->inspector, nullptr);
    f.p->inspector->refresh();
    EXPECT_EQ(f.p->inspector->kindLabel->label(), "Scalar");
    EXPECT_EQ(f.p->inspector->typeLabel->label(), "Real");
    ASSERT_NE(f.p->inspector->variable, nullptr);
    ASSERT_NE(f.p->inspector->variable->data, nullptr);
    EXPECT_EQ(f.p->inspector->variable->data->realAt(0), 5.0);
    ASSERT_EQ(f.p->onCommand(qCM_STEP_INTO, 0), 1);
    ASSERT_TRUE(f.slicesToStopOrEnd());
    EXPECT_EQ(f.p->errorLine, 1);
    ASSERT_TRUE(f.runToRest());
    f.p->onCommand(qCM_RUN, 0);
    ASSERT_TRUE(f.runToRest());
    EXPECT_EQ(f.draftText(), "15 \n");
}
