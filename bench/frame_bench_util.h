// What the benchmarks of the program frame share: the frame of
// apps/tavoret offscreen at 1400 x 1000 under a headless UI, its settings
// in a folder of its own in the system's temporary folder, and for the
// document benchmarks a program window whose Report holds a long text.
#pragma once

#include <filesystem>
#include <string>

#include "bench/doceditor_bench_util.h"
#include "doceditor/editor/qdocoptions.h"
#include "docpane/qdocpane.h"
#include "foundation/qtavinfo.h"
#include "platform/qt/zapp.h"
#include "platform/qui.h"
#include "program/panes/qprogramframe.h"

struct FrameBench {
    qHeadlessUI ui{nullptr};
    qUIScope scope{ui};
    std::string dir;
    qTavInfo info;
    bool docPanes;  // the document editor's panes installed
    qProgramFrame frame;

    // `name` names the settings folder. With `installPanes` the document
    // editor's panes are installed before the frame is made: the windows'
    // Report and Draft are real documents. The frame is shown; what the
    // showing leaves to the event loop is the caller's.
    FrameBench(const char* name, bool installPanes)
        : dir((std::filesystem::temp_directory_path() / name).string() + "/"),
          info{dir, dir + "Tavoret.ini"},
          docPanes(installPanes && (installDocumentEditorPanes(), true)),
          frame{info} {
        std::filesystem::create_directories(dir);
        frame.resize(1400, 1000);
        frame.show();
    }
};

// The frame with a program window whose Report is a real document.
struct ReportBench : FrameBench {
    qProgram* p = nullptr;
    qDocPane* report = nullptr;

    explicit ReportBench(const char* name) : FrameBench(name, true) {}

    // A new program window whose Report, its active document, holds
    // `paragraphs` paragraphs of `text(i)`, laid out by its idle steps,
    // with the keyboard focus; false when no window could be made.
    template <class Text>
    bool fillReport(unsigned paragraphs, Text text) {
        p = frame.newProgram();
        if (!p) return false;
        report = static_cast<qDocPane*>(p->report);
        p->onDocumentTabSelected(0);
        report->suspendRecording();
        const int body = report->bodyStart();
        for (unsigned i = 0; i < paragraphs; ++i) {
            const std::string t = text(i);
            report->insertLine(body + int(i), t.data(), int(t.size()));
        }
        report->resumeRecording();
        report->relayoutSection(DOC_SECTION_BODY);
        drainEditor(*report);
        p->focusPane(report);
        return true;
    }
};
