// tavoret: the window program. The main frame "Tavoret" hosts the program
// windows (qProgramFrame) with the program menus, tool bar and status bar;
// it opens the programs named on the command line (quietly: a missing one
// is not reported), or a new program when none was named or none could be
// opened, and ends with code 0 when the frame closes. On exit the open
// programs go on the settings file's list of programs to reopen. The
// windows' Report and Draft are document editors. The settings' thread
// count ([threads]) sets how many threads the numerical kernels use. The
// speller serves the documents' spelling checks and the Dictionary command
// with the personal dictionary the settings' [dictionary] line names. The
// option objects (desktop, editor, document, dictionary, equation editor)
// take their settings lines at start and append them at exit, in that
// order; Options Editor and Options Document run their dialogs.
#include <filesystem>
#include <string>
#include <system_error>

#include "doceditor/editor/qdocoptions.h"
#include "doceditor/qdocpane.h"
#include "editors/panes/qprogeditor.h"
#include "equations/display/qeqeditor.h"
#include "equations/display/qeqobject.h"
#include "equations/qeqeditoroptions.h"
#include "foundation/qmemory.h"
#include "foundation/qtavinfo.h"
#include "foundation/qworkers.h"
#include "objects/window/qobjectkinds_register.h"
#include "platform/qt/zapp.h"
#include "platform/qt/zqtui.h"
#include "program/panes/qprogramframe.h"
#include "shell/qdictdlg.h"
#include "shell/qdictionaryoptions.h"
#include "shell/qspeller.h"
#include "ui/qblockdisp.h"
#include "views/window/qgraph.h"

int main(int argc, char** argv) {
    zApp& app = zApp::instance();
    zQtUI ui;
    qUIScope uiScope(ui);
    qTavInfo info;
    // A program that asks for more memory than the machine has ends with
    // "Memory allocation failed" instead of taking the session down.
    qMemSetBudget(info.memoryBudget());
    // The numerical kernels use as many threads as the settings say.
    qSetWorkThreads(info.workThreads);
    // Program windows get document editors as their Report and Draft.
    installDocumentEditorPanes();
    // Documents look for "Default.sty" there, and the style dialogs' Load
    // and Save start there.
    docEditorEnv().installDir = info.installDirectory;
    registerViewKinds();
    registerObjectKinds();
    // The editors, documents and equations made from now on take the
    // user's options.
    qProgEditor::options().makeDefaults();
    qProgEditor::options().read(info);
    docEditorEnv().options.makeDefaults();
    docEditorEnv().options.read(info);
    readEqEditorOptions(eqEditorEnv().options, info);
    qDesktopOptions desktop;
    // Documents with equations can be read, and Insert Equation offered,
    // once the equation kind and the service are there.
    registerEquationKind();
    eqStartService();
    docEditorEnv().equationReady = [] {
        const qEqEditor* service = qEqEditor::current();
        return service && service->isReady() == 1;
    };
    int code = 0;
    qDictionaryOptions dictionary;
    qSpeller speller;
    {
        qProgramFrame frame(info, "Tavoret");
        frame.desktop.read(info);
        // Personal dictionaries live in the user's data folder: the install
        // folder may be read-only.
        dictionary.read(info);
        const std::string dictFolder = spellerDataFolder();
        speller.setDictionaryPaths(dictFolder, dictionary);
        setTheSpeller(&speller);
        docEditorEnv().speller.service = &speller;
        frame.dictionaryCommand = [&] { openDictionariesDialog(&speller, dictFolder, dictionary); };
        ui.setMainWindow(&frame);
        // Dialogs made without an owner belong to the frame and are placed
        // over it (the spelling dialog and the replace box at its bottom).
        app.setMainWindow(&frame);
        frame.resize(1000, 720);
        frame.show();
        app.processEvents();  // the frame laid out: new windows size from it
        bool opened = false;
        for (int i = 1; i < argc; ++i) {
            // A program named relative to the folder the user started in
            // is opened, and listed to reopen next time, by its absolute
            // path: the next start may be in another folder.
            std::error_code ec;
            const std::filesystem::path absolute = std::filesystem::absolute(argv[i], ec);
            const std::string path = ec ? std::string(argv[i]) : absolute.lexically_normal().string();
            if (frame.openProgram(path, true)) opened = true;
        }
        if (!opened) frame.newProgram();
        app.closeWindowsOnSignals();
        code = app.run();
        desktop = frame.desktop;
        speller.close();
        docEditorEnv().speller.service = nullptr;
        app.setMainWindow(nullptr);
        ui.setMainWindow(nullptr);
    }
    // The settings file was written anew when the frame closed; the option
    // lines follow the others.
    desktop.write(info);
    qProgEditor::options().write(info);
    docEditorEnv().options.write(info);
    dictionary.write(info);
    writeEqEditorOptions(eqEditorEnv().options, info);
    docEditorEnv().equationReady = nullptr;
    eqStopService();
    // The options' fonts and the block marks' bitmap go before the toolkit.
    qProgEditor::options().releaseFonts();
    destroyBlockMarkBitmap();
    return code;
}
