// The option objects and their dialogs, offscreen: the five settings lines
// appended to a settings file and read back (best and median of 200
// rounds); the Editor Options and Document Options dialogs built, filled
// and shown (best and median of 20, the first run apart: it makes the
// fonts and finds the fixed-pitch faces; the font database is read before,
// as tavoret reads it with its first document); and Options Editor's OK with 10 program windows of 5 modules
// each - the new font, colours and undo depth taken and given to every
// module editor, input file and message pane (the dialog's own run
// apart, and with it).
//
// Run in a Release build: QT_QPA_PLATFORM=offscreen bench/options_bench
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "doceditor/editor/qdocopdlg.h"
#include "docpane/qdocpane.h"
#include "editors/panes/qeditoropdlg.h"
#include "editors/panes/qprogeditor.h"
#include "equations/qeqeditoroptions.h"
#include "foundation/qtavinfo.h"
#include "platform/qt/zapp.h"
#include "platform/qt/zfontlist.h"
#include "platform/qui.h"
#include "program/panes/qprogcommands.h"
#include "program/panes/qprogramframe.h"
#include "program/qdesktopoptions.h"
#include "program/qmoduleentry.h"
#include "program/qmodulelist.h"
#include "shell/qdictionaryoptions.h"
#include "ui/qblockdisp.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

void report(const char* what, std::vector<double> t, double first = -1) {
    std::sort(t.begin(), t.end());
    if (first >= 0)
        std::printf("%-44s best %7.3f ms, median %7.3f ms (first %.2f ms)\n", what, t.front(), t[t.size() / 2], first);
    else std::printf("%-44s best %7.3f ms, median %7.3f ms\n", what, t.front(), t[t.size() / 2]);
}

void timeDialog(const char* name, const std::function<qFormDialog*()>& make) {
    std::vector<double> t;
    double first = 0;
    for (int i = 0; i < 21; ++i) {
        const auto t0 = Clock::now();
        std::unique_ptr<qFormDialog> d(make());
        d->layoutNow();
        d->show();
        zApp::instance().processEvents();
        const double elapsed = ms(t0, Clock::now());
        if (i == 0) first = elapsed;
        else t.push_back(elapsed);
    }
    report(name, t, first);
}

}  // namespace

int main() {
    zApp& app = zApp::instance();
    qHeadlessUI ui{nullptr};
    qUIScope scope{ui};
    const std::string dir = (std::filesystem::temp_directory_path() / "tavoret_options_bench").string() + "/";
    std::filesystem::create_directories(dir);
    qTavInfo info{dir, dir + "Tavoret.ini"};

    qEditorOptions& editor = qProgEditor::options();
    editor.makeDefaults();
    qDocumentOptions& document = docEditorEnv().options;
    document.makeDefaults();
    qDesktopOptions desktop;
    qDictionaryOptions dictionary{"custom"};
    qEqEditorOptions eq;

    // The five lines written after the rewritten file, then read back.
    {
        std::vector<double> f, w, r;
        for (int i = 0; i < 200; ++i) {
            const auto tf = Clock::now();
            info.writeIniFile();
            const auto t0 = Clock::now();
            f.push_back(ms(tf, t0));
            desktop.write(info);
            editor.write(info);
            document.write(info);
            dictionary.write(info);
            writeEqEditorOptions(eq, info);
            const auto t1 = Clock::now();
            desktop.read(info);
            editor.read(info);
            document.read(info);
            dictionary.read(info);
            readEqEditorOptions(eq, info);
            const auto t2 = Clock::now();
            w.push_back(ms(t0, t1));
            r.push_back(ms(t1, t2));
        }
        report("settings file rewritten (recent files)", f);
        report("five lines appended", w);
        report("five lines read back", r);
    }

    // The font database, read once; tavoret reads it with its first
    // document, before any dialog opens.
    {
        const auto t0 = Clock::now();
        const std::size_t faces = zInstalledFaces().size();
        std::printf("%-44s %7.3f ms (%zu faces)\n", "font database read", ms(t0, Clock::now()), faces);
    }
    const qColor4 black{0, 0, 0, 0}, white{255, 255, 255, 0};
    timeDialog("Editor Options built and shown", [&] { return new qEditorOpDlg(nullptr, editor, black, white); });
    timeDialog("Document Options built and shown", [&] { return new qDocOpDlg(nullptr, document, black, white); });

    // Options Editor's OK with 10 windows of 5 modules.
    installDocumentEditorPanes();
    {
        qProgramFrame frame(info);
        app.setMainWindow(&frame);
        frame.resize(1400, 1000);
        frame.show();
        app.processEvents();
        for (int w = 0; w < 10; ++w) {
            qProgram* p = frame.newProgram();
            if (!p) return 1;
            for (int i = 0; i < 4; ++i) {
                const std::string name = "Module" + std::to_string(i);
                p->moduleList->insertEntry(i, name.c_str(), (dir + name + ".tav").c_str());
                p->moduleList->entries[std::size_t(i)]->editor = p->makeModuleEditor();
            }
            p->rebuildModuleTabs();
            p->onCommand(qCM_NEW_INPUT, 0);
            app.processEvents();
        }
        std::vector<double> applied, whole;
        for (int i = 0; i < 20; ++i) {
            const int size = 10 + i % 2 * 2;
            // What OK leaves to do: the new font, the colours, the marks'
            // bitmap, then every window.
            const auto t0 = Clock::now();
            editor.setFont(nullptr, "Courier New", size, i % 2);
            const int32_t codes[4] = {0, 9, 3, 0};
            const zColor colors[4] = {editor.text, zRGB(255, 0, 0), zRGB(0, 128, 0), editor.background};
            editor.setColors(codes, colors);
            editor.makeMarkBitmap();
            for (qProgram* p : frame.programWindows()) p->applyEditorOptions();
            applied.push_back(ms(t0, Clock::now()));
            app.processEvents();
            // The whole command: the dialog runs and its OK is pressed at once.
            std::function<void()> press = [&] {
                if (qEditorOpDlg* d = qEditorOpDlg::running()) {
                    d->sizeBox()->setEditText(std::to_string(size + 1));
                    d->onOK();
                } else {
                    frame.callSoon(press);
                }
            };
            frame.callSoon(press);
            const auto t1 = Clock::now();
            frame.onCommand(qCM_EDITOR_OPTIONS, 0);
            whole.push_back(ms(t1, Clock::now()));
            app.processEvents();
        }
        report("Editor OK applied to 10 windows of 5 modules", applied);
        report("Options Editor run and OK, 10 windows", whole);
        frame.closeAll();
        app.processEvents();
        app.setMainWindow(nullptr);
    }
    uninstallDocumentEditorPanes();
    editor.releaseFonts();
    destroyBlockMarkBitmap();
    std::filesystem::remove_all(dir);
    return 0;
}
