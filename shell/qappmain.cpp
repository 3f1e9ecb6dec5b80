// appMain: the window program's main routine. It makes the toolkit's
// application and user-interface service, registers the kinds of document
// objects and the document editor as the program windows' Report and
// Draft, builds the main frame (the start-up), runs the message loop and
// destroys the frame (the settings written), answering the exit code.
#include <cfenv>
#include <new>
#include <memory>
#include <string>
#include <vector>

#include "docpane/qdocpane.h"
#include "equations/display/qeqobject.h"
#include "foundation/qmemory.h"
#include "foundation/qtavinfo.h"
#include "foundation/qworkers.h"
#include "platform/qt/zapp.h"
#include "platform/qt/zqtui.h"
#include "shell/qmain.h"
#include "objects/window/qobjectkinds_register.h"
#include "views/window/qgraph.h"

int appMain(int argc, char** argv) {
    // Floating-point faults are flags the numerical code reads, never traps.
    std::fenv_t saved;
    std::feholdexcept(&saved);
    // Before the toolkit starts its threads.
    qMemFitAddressLimit();
    zApp& app = zApp::instance();
    zQtUI ui;
    qUIScope uiScope(ui);
    qTavInfo info;
    // A program that asks for more memory than the machine has ends with
    // "Memory allocation failed" instead of taking the session down: each
    // run's start sets the budget from this limit (or the default, worked
    // out then) above what the window holds.
    qMemSetRunLimit(info.memoryBudget());
    // The numerical kernels use as many threads as the settings say.
    qSetWorkThreads(info.workThreads);
    // Program windows get document editors as their Report and Draft, and
    // documents know the kinds of objects they embed.
    installDocumentEditorPanes();
    registerViewKinds();
    registerObjectKinds();
    registerEquationKind();
    qStartup startup;
    for (int i = 1; i < argc; ++i) startup.paths.emplace_back(argv[i]);
    // A signal during the start-up (under the box of a refused file) is
    // caught as well: it answers the box and closes the frame as File >
    // Exit does once the frame is whole.
    app.closeWindowsOnSignals();
    int code = 0;
    {
        std::unique_ptr<qMain> frame(new (std::nothrow) qMain(info, startup));
        if (!frame) return 1;
        // A failed start-up said why; the loop never starts.
        if (frame->startupCode() != 0) return 1;
        ui.setMainWindow(frame.get());
        // Dialogs made without an owner belong to the frame and are placed
        // over it (the spelling dialog and the replace box at its bottom).
        app.setMainWindow(frame.get());
        code = app.run();
        app.setMainWindow(nullptr);
        ui.setMainWindow(nullptr);
    }
    return code;
}
