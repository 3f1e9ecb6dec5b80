// The document editor's files on the 1,000-page document (20,000
// paragraphs of the layout benchmark's text): saving it as a Report file
// through the safe path (temporary file, fsync, rename) against plain stdio
// writing the same bytes with an fsync (target: within 2x); reading it
// into a fresh editor against plain stdio reading the same records piece by
// piece into paragraph buffers (target: within 3x; one bulk fread of the
// file is shown too); opening it - read, first layout step, first paint of a
// 1600 x 1000 pane - (target: under 100 ms); the full pagination that then
// runs from the idle steps; and the RTF export beside LibreOffice
// converting that RTF to PDF (when soffice is installed). Medians of
// several runs; the files go to $TMPDIR (or /tmp).
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/doceditor_bench_util.h"
#include "doceditor/editor/qdocoptions.h"
#include "foundation/qstream.h"
#include "platform/qui.h"
#include "program/qprogfileheader.h"
#include "program/qprogramfile.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

std::string folder() {
    const char* t = std::getenv("TMPDIR");
    std::string f = std::string(t && *t ? t : "/tmp") + "/tavoret_docfile_bench_" + std::to_string(getpid());
    std::system(("mkdir -p '" + f + "'").c_str());
    return f;
}

std::vector<char> slurp(const std::string& path) {
    std::vector<char> b;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return b;
    std::fseek(f, 0, SEEK_END);
    b.resize(std::size_t(std::ftell(f)));
    std::fseek(f, 0, SEEK_SET);
    if (std::fread(b.data(), 1, b.size(), f) != b.size()) b.clear();
    std::fclose(f);
    return b;
}

// Plain stdio moving the same bytes: written in one piece, flushed to the
// disk, closed.
void stdioWrite(const std::string& path, const std::vector<char>& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fflush(f);
    fsync(fileno(f));
    std::fclose(f);
}

std::size_t stdioRead(const std::string& path, std::vector<char>& into) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    const std::size_t n = std::fread(into.data(), 1, into.size(), f);
    std::fclose(f);
    return n;
}

// Plain stdio reading the same records in the same pieces: the header, the
// page setup, the tables by their counts, then every paragraph's head,
// format record and text into a buffer of its own.
struct StdioDoc {
    std::vector<std::unique_ptr<char[]>> paragraphs;
    long bytes = 0;
};

bool stdioRecordRead(const std::string& path, StdioDoc& doc) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    char buf[256];
    auto take = [&](void* to, std::size_t n) {
        doc.bytes += long(n);
        return std::fread(to, 1, n, f) == n;
    };
    auto i16 = [&](int16_t& v) { return take(&v, 2); };
    bool ok = take(buf, 72 + 79);
    int16_t n = 0;
    // Styles: tag, count; each: tag, paragraph record (18), tab tag and
    // count, the stops, character record (6).
    ok = ok && take(buf, 1) && i16(n);
    for (int i = 0; ok && i < n; ++i) {
        int16_t stops = 0;
        ok = take(buf, 1 + 18 + 1) && i16(stops) && take(buf, std::size_t(stops) * 5 + 6);
    }
    ok = ok && take(buf, 1) && i16(n);  // faces: counted strings
    for (int i = 0; ok && i < n; ++i) {
        int16_t len = 0;
        ok = i16(len) && take(buf, std::size_t(len) + 1);
    }
    ok = ok && take(buf, 1) && i16(n) && take(buf, std::size_t(n) * 3);  // colours
    ok = ok && take(buf, 1) && i16(n) && n == 0;                          // no objects
    for (int section = 0; ok && section < 7; ++section) {
        for (;;) {
            int16_t len = 0, stops = 0;
            if (!(take(buf, 1) && i16(len))) return std::fclose(f), false;
            if (len < 0) break;
            if (!(take(buf, 1 + 18 + 1) && i16(stops) && take(buf, std::size_t(stops) * 5 + 6)))
                return std::fclose(f), false;
            std::unique_ptr<char[]> text(new char[std::size_t(len) + 1]);
            if (!take(text.get(), std::size_t(len))) return std::fclose(f), false;
            doc.paragraphs.push_back(std::move(text));
        }
    }
    std::fclose(f);
    return ok;
}

int readReport(qDocEditor& ed, const std::string& path) {
    qFileStream in(path, 'r');
    qProgFileHeader h;
    std::string reason;
    qProgramRead r;
    return qReadProgramHeader(in, h, reason) && qReadStandaloneDocument(in, ed, r);
}

}  // namespace

int main() {
    qHeadlessUI ui(nullptr);
    qUIScope scope(ui);
    zApp::instance();
    docEditorEnv().options.usePrinterPage = 0;
    const std::string dir = folder();
    const std::string report = dir + "/big.rep", plain = dir + "/plain.bin";

    auto source = makeBenchEditor(20000);
    auto t0 = Clock::now();
    source->relayoutSection(DOC_SECTION_BODY);
    drainEditor(*source);
    std::printf("document: 20000 paragraphs, %d pages; full pagination after an edit of the whole body %.0f ms\n",
                source->pages.pageCount, ms(t0, Clock::now()));

    // Saving.
    std::vector<double> save, stdioSave;
    for (int i = 0; i < 7; ++i) {
        auto a = Clock::now();
        if (!qSaveDocumentFile(report, *source, 1, nullptr)) {
            std::printf("save FAILED\n");
            return 1;
        }
        save.push_back(ms(a, Clock::now()));
        const std::vector<char> bytes = slurp(report);
        a = Clock::now();
        stdioWrite(plain, bytes);
        stdioSave.push_back(ms(a, Clock::now()));
    }
    const std::vector<char> bytes = slurp(report);
    std::printf("save %.1f MB as a Report file (temporary, fsync, rename): median %.1f ms; stdio fwrite+fsync of "
                "the same bytes %.1f ms; ratio %.2f (target <= 2)\n",
                double(bytes.size()) / 1e6, median(save), median(stdioSave), median(save) / median(stdioSave));

    // Reading into a fresh editor (the layout it queues is not part of it).
    std::vector<double> read, stdioReadMs, stdioRecordMs;
    std::vector<char> buffer(bytes.size());
    for (int i = 0; i < 7; ++i) {
        auto ed = std::make_unique<qDocEditor>(nullptr);
        ed->clear();
        drainEditor(*ed);
        auto a = Clock::now();
        if (!readReport(*ed, report)) {
            std::printf("read FAILED\n");
            return 1;
        }
        read.push_back(ms(a, Clock::now()));
        a = Clock::now();
        stdioRead(report, buffer);
        stdioReadMs.push_back(ms(a, Clock::now()));
        StdioDoc peer;
        a = Clock::now();
        if (!stdioRecordRead(report, peer) || peer.bytes != long(bytes.size())) {
            std::printf("stdio record reader FAILED\n");
            return 1;
        }
        stdioRecordMs.push_back(ms(a, Clock::now()));
    }
    std::printf("read into an editor: median %.1f ms; stdio reading the same records piece by piece into "
                "paragraph buffers %.1f ms, ratio %.2f (target <= 3); one bulk fread of the file %.2f ms, ratio %.1f\n",
                median(read), median(stdioRecordMs), median(read) / median(stdioRecordMs), median(stdioReadMs),
                median(read) / median(stdioReadMs));

    // Opening: a shown pane, the read, the first layout step (the window's
    // pages) and its paint.
    std::vector<double> open, pagination;
    int pages = 0;
    for (int i = 0; i < 5; ++i) {
        auto ed = std::make_unique<qDocEditor>(nullptr);
        ed->show();
        ed->setClientSize(1600, 1000);
        zApp::instance().processEvents();
        ed->clear();
        drainEditor(*ed);
        const long paints = ed->paints;
        auto a = Clock::now();
        readReport(*ed, report);
        while (ed->paints == paints && ed->idleStep()) {
        }
        ed->repaintAll();  // the paint the window system would ask for now
        open.push_back(ms(a, Clock::now()));
        a = Clock::now();
        drainEditor(*ed);
        pagination.push_back(ms(a, Clock::now()));
        pages = ed->pages.pageCount;
    }
    std::printf("open to first painted screen (1600x1000): median %.1f ms (target < 100 ms); then full pagination "
                "to %d pages from the idle steps: median %.0f ms\n",
                median(open), pages, median(pagination));

    // RTF export, and LibreOffice converting it.
    const std::string rtf = dir + "/big.rtf";
    std::vector<double> exportMs;
    for (int i = 0; i < 3; ++i) {
        auto a = Clock::now();
        qSaveDocumentFile(rtf, *source, 1, nullptr);
        exportMs.push_back(ms(a, Clock::now()));
    }
    std::printf("RTF export (safe path): median %.0f ms, %.1f MB\n", median(exportMs), double(slurp(rtf).size()) / 1e6);
    if (std::system("command -v soffice >/dev/null 2>&1") == 0) {
        auto a = Clock::now();
        const std::string cmd = "cd '" + dir + "' && HOME='" + dir + "' timeout 300 soffice -env:UserInstallation=file://" +
                                dir + "/profile --headless --convert-to pdf --outdir '" + dir +
                                "' big.rtf >convert.log 2>&1";
        const int rc = std::system(cmd.c_str());
        const double t = ms(a, Clock::now());
        std::string pagesLine;
        if (rc == 0 && std::system(("pdfinfo '" + dir + "/big.pdf' | grep Pages > '" + dir + "/pages.txt'").c_str()) == 0) {
            const std::vector<char> p = slurp(dir + "/pages.txt");
            pagesLine.assign(p.begin(), p.end());
            while (!pagesLine.empty() && pagesLine.back() == '\n') pagesLine.pop_back();
        }
        std::printf("soffice --convert-to pdf of that RTF: %.0f ms (%s) %s\n", t, rc == 0 ? "ok" : "FAILED",
                    pagesLine.c_str());
    }
    std::system(("rm -rf '" + dir + "'").c_str());
    return 0;
}
