// Equations in a document: a 100-page document (2,000 paragraphs of the
// document benchmarks' text, 400 of them holding an expression, 100 a
// numbered equation; records of 20 to 60 positions) read from its file
// into a real 1600 x 1000 pane at 96 dpi, to its first painted screen and
// then paginated fully by idle steps, against the same document without
// equations read and laid out in the same run (best of three each, as the
// machine is shared). Twice: equations of a fixed 12-point base size, and
// equations inheriting their base size from the text before them (the
// text has 10- and 12-point paragraphs, so the service's one big-symbol
// table per display kind is rebuilt at every change of size). Reports the
// ratios, the equations' share of the time, the layouts made and found
// good (cache hits), the big-symbol tables built, and the time of the RTF
// export. With an argument the RTF is kept there, for
// bench/equations_rtf_pictures.sh.
//
// Run in a gcc Release build: QT_QPA_PLATFORM=offscreen ./equations_document_bench [out.rtf]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/doceditor_bench_util.h"
#include "doceditor/editor/qdoceditor.h"
#include "docmodel/fonts/qdocfonts.h"
#include "docmodel/objects/qobjectkinds.h"
#include "docmodel/qparatext.h"
#include "equations/display/qeqeditor.h"
#include "equations/display/qeqink.h"
#include "equations/display/qeqobject.h"
#include "equations/qequationrecord.h"
#include "equations/qeqwriter.h"
#include "foundation/qstream.h"
#include "platform/qt/zapp.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

constexpr unsigned kParagraphs = 2000;

// A record of about `positions` positions: letters and digits in turn.
std::vector<uint8_t> recordOfLength(qDocInfo* doc, int positions, bool inherit) {
    qTape empty;
    qEqWriter w(empty, qEqEditor::current()->templates(), doc);
    for (int i = 0; w.textLength() < positions; ++i) {
        if (i % 3 == 2) w.insertDigit('0' + i % 10);
        else w.insertVariable('a' + i % 26);
    }
    if (!inherit) w.inheritBaseSize = 0;
    qTape out;
    writeEquationRecord(out, w);
    return std::vector<uint8_t>(out.buffer(), out.buffer() + out.position());
}

// The benchmark document, with or without its equations, written to path.
void writeDocument(const std::string& path, bool equations, bool inherit = true) {
    auto ed = makeBenchEditor(kParagraphs);
    drainEditor(*ed);
    if (equations) {
        qObjectVariantMaker make = objectVariantMaker('E');
        ed->suspendRecording();
        int number = 0;
        const int body = ed->bodyStart();
        for (unsigned i = 0; i < kParagraphs; ++i) {
            const bool numbered = i % 20 == 10, expression = i % 5 == 2;
            if (!numbered && !expression) continue;
            qObject* o = make(&ed->docInfo, numbered ? 1 : 0, 12);
            const std::vector<uint8_t> rec = recordOfLength(&ed->docInfo, 20 + int(i * 7 % 41), inherit);
            o->loadSettings(rec.data(), int(rec.size()), nullptr);
            const int16_t index = ed->objectTable.add(o);
            uint8_t ix[2];
            encodeBase223(index, ix);
            std::string element;
            if (numbered) {
                uint8_t n[2];
                encodeBase223(++number, n);
                element = {char(PC_EQUATION), char(n[0]), char(n[1]), char(ix[0]), char(ix[1]), 0};
                ed->insertChars(body + int(i), 0, element.data(), int(element.size()));
            } else {
                element = {char(PC_OBJECT), char(ix[0]), char(ix[1]), 0};
                // At the paragraph's end: no element or attribute code is cut.
                ed->insertChars(body + int(i), ed->lineLength(body + int(i)), element.data(), int(element.size()));
            }
        }
        ed->resumeRecording();
    }
    qFileStream out(path, 'w');
    if (ed->writeDocumentFile(out) != 1) std::fprintf(stderr, "%s not written\n", path.c_str());
}

struct Times {
    double firstScreen = 1e300, paginated = 1e300, rtf = 1e300;
};

// Read into a new pane, the first screen painted, then the whole body.
void openAndPaginate(const std::string& path, Times& best, const std::string& rtfPath) {
    auto ed = std::make_unique<qDocEditor>(nullptr);
    ed->show();
    ed->setClientSize(1600, 1000);
    zApp::instance().processEvents();
    const auto t0 = Clock::now();
    {
        qFileStream in(path, 'r');
        if (ed->readDocument(in) != 1) std::fprintf(stderr, "%s not read\n", path.c_str());
    }
    ed->idleStep();
    zBitmap shown = ed->grab();
    const auto t1 = Clock::now();
    drainEditor(*ed);
    const auto t2 = Clock::now();
    best.firstScreen = std::min(best.firstScreen, ms(t0, t1));
    best.paginated = std::min(best.paginated, ms(t0, t2));
    if (!rtfPath.empty()) {
        std::FILE* f = std::fopen(rtfPath.c_str(), "wb");
        if (!f) return;
        const auto r0 = Clock::now();
        ed->writeRtf(f);
        best.rtf = std::min(best.rtf, ms(r0, Clock::now()));
        std::fclose(f);
    }
}

}  // namespace

int main(int argc, char** argv) {
    zApp::instance();
    fillFontList();
    registerEquationKind();
    if (eqStartService() != 0) {
        std::fprintf(stderr, "equation service not ready\n");
        return 1;
    }
    const std::string inheriting = "/tmp/equations_document_bench_eq.tdr",
                      fixed = "/tmp/equations_document_bench_fixed.tdr",
                      without = "/tmp/equations_document_bench_peer.tdr";
    writeDocument(inheriting, true, true);
    writeDocument(fixed, true, false);
    writeDocument(without, false);
    const std::string rtf = argc > 1 ? argv[1] : "/tmp/equations_document_bench.rtf";
    std::printf("100 pages, 400 expressions, 100 numbered equations (best of 3, ms)\n");
    std::printf("%-34s %14s %10s\n", "equations' base size", "first screen", "paginated");
    Times peer;
    for (int round = 0; round < 3; ++round) openAndPaginate(without, peer, std::string());
    std::printf("%-34s %14.1f %10.1f\n", "none (peer)", peer.firstScreen, peer.paginated);
    for (int kind = 0; kind < 2; ++kind) {
        const std::string& path = kind == 0 ? fixed : inheriting;
        Times eq;
        long made = 0, reused = 0, builds = 0;
        for (int round = 0; round < 3; ++round) {
            const long m0 = qEquation::layoutsMade(), r0 = qEquation::layoutsReused(), b0 = eqSymbolTableBuilds();
            Times one;
            openAndPaginate(path, one, std::string());
            made = qEquation::layoutsMade() - m0;
            reused = qEquation::layoutsReused() - r0;
            builds = eqSymbolTableBuilds() - b0;
            eq.firstScreen = std::min(eq.firstScreen, one.firstScreen);
            eq.paginated = std::min(eq.paginated, one.paginated);
            // The peer in the same run, so that the machine's load is shared.
            openAndPaginate(without, peer, std::string());
        }
        std::printf("%-34s %14.1f %10.1f   ratio %.2f (limit 2.5, aim 1.5), equations' share %.0f%%\n",
                    kind == 0 ? "12 points, fixed" : "inherited from 10/12-point text", eq.firstScreen,
                    eq.paginated, eq.paginated / peer.paginated, 100.0 * (eq.paginated - peer.paginated) / eq.paginated);
        std::printf("%-34s layouts made %ld, found good (cache hits) %ld, big-symbol tables built %ld\n", "", made,
                    reused, builds);
    }
    Times exported;
    openAndPaginate(fixed, exported, rtf);
    std::printf("RTF export %.1f ms (500 PNG pictures at 300 dpi) into %s\n", exported.rtf, rtf.c_str());
    std::remove(inheriting.c_str());
    std::remove(fixed.c_str());
    std::remove(without.c_str());
    eqStopService();
    return 0;
}
