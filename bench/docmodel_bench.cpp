// Document model: writing and reading 20,000 paragraph records of about
// 300 bytes (format record and text) and writing their RTF, each set
// against plain stdio moving the same bytes (one fwrite or fread per
// paragraph). The records must stay within 2x of stdio, the RTF within 4x.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "docmodel/qdocsections.h"
#include "docmodel/qparaformat.h"
#include "docmodel/qparawriters.h"
#include "docmodel/qrtfout.h"
#include "foundation/qstream.h"

namespace {

// Times record writing, record reading and RTF writing, each beside a stdio run that moves the
// same number of bytes, so their throughputs can be compared. One paragraph list, built once,
// feeds the record and RTF runs; the records written from it are read back as one chunk per
// paragraph, and those chunks feed the stdio record runs. Files under /tmp carry data between the
// steps. The RTF stdio run takes its bytes from the file the RTF run leaves, so it has to come
// after it, as the registration order arranges.
constexpr int kParagraphs = 20000;
const std::string kRecordPath = "/tmp/tavoret_docmodel_bench.rec";
const std::string kRtfPath = "/tmp/tavoret_docmodel_bench.rtf";
const std::string kPlainPath = "/tmp/tavoret_docmodel_bench.raw";

// Paragraphs of ~270 text bytes: words, a few bold and font codes, a tab,
// and two stops every fourth paragraph: with the record ~300 bytes each.
const qParagraphList& paragraphs() {
    // Built on the first call and shared from then on. The fixed seed gives the same text in every
    // run, so timings of different runs compare.
    static qParagraphList list = [] {
        qParagraphList l;
        std::mt19937 rng(7);
        static const char* words[] = {"alpha", "beta", "x", "=", "1.25e-3", "{b}", "Fourier", "r\\s", "\xE9t\xE9",
                                      "matrix", "of", "the"};
        for (int i = 0; i < kParagraphs; ++i) {
            std::string t;
            // The length is tested only before a word is added, so a text ends between 262 and 279
            // bytes: at most 261, plus a 10-byte bold group, a 7-letter word and a space.
            while (t.size() < 262) {
                // The explicit lengths keep the zero byte that ends each code; building the string
                // from the bare literal would stop before it.
                if (rng() % 23 == 0) t += std::string("\x03\xDA\x00", 3) + "bold" + std::string("\x03\xEA\x00", 3);
                else if (rng() % 31 == 0) t += std::string("\x09    \x00", 6);
                else if (rng() % 37 == 0) t += std::string("\x01\x21\x00", 3);
                t += words[rng() % 12];
                t += ' ';
            }
            auto line = std::make_unique<qEditLine>();
            line->assignBytes(t.data(), int(t.size()));
            auto* s = new qParaSpec;
            // Paragraphs 0, 5, 10 and so on take style 1, the others style 0.
            s->styleIndex = uint8_t(i % 5 == 0 ? 1 : 0);
            if (i % 4 == 0) {
                s->para.tabs.setTab(1, 25.4, 0.1);
                s->para.tabs.setTab(0, 60, 0.1);
            }
            line->info = s;
            l.push_back(std::move(line));
        }
        return l;
    }();
    return list;
}

// The bytes the record writer produces, per paragraph, for the stdio runs.
const std::vector<std::string>& recordBytes() {
    static std::vector<std::string> chunks = [] {
        std::vector<std::string> c;
        {
            // The inner scope ends the stream before the file is opened again for reading.
            qFileStream f(kRecordPath, 'w');
            writeParagraphList(paragraphs(), f);
        }
        std::FILE* f = std::fopen(kRecordPath.c_str(), "rb");
        for (const auto& l : paragraphs()) {
            // A record takes 31 bytes, 5 for each tab stop, and the text: 270 text bytes give 301,
            // or 311 with two stops. This sum must follow the record layout, or the chunks drift
            // off the paragraph boundaries.
            std::string s(std::size_t(31 + 5 * paraSpecOf(*l)->para.tabs.count + l->length), '\0');
            if (std::fread(s.data(), 1, s.size(), f) != s.size()) std::abort();
            c.push_back(std::move(s));
        }
        std::fclose(f);
        return c;
    }();
    return chunks;
}

std::size_t totalBytes(const std::vector<std::string>& chunks) {
    std::size_t n = 0;
    for (const auto& c : chunks) n += c.size();
    return n;
}

void BM_WriteRecords(benchmark::State& state) {
    const auto& paras = paragraphs();
    for (auto _ : state) {
        qFileStream f(kRecordPath, 'w');
        if (!writeParagraphList(paras, f)) state.SkipWithError("write failed");
        // Closing is part of the timed work, as fclose is in the stdio run.
        f.close();
    }
    // The first call to recordBytes rewrites the record file and reads it back; here, after the
    // loop, that stays out of the timing.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(totalBytes(recordBytes())));
}
BENCHMARK(BM_WriteRecords)->Unit(benchmark::kMillisecond);

void BM_WriteRecordsStdio(benchmark::State& state) {
    const auto& chunks = recordBytes();
    for (auto _ : state) {
        std::FILE* f = std::fopen(kPlainPath.c_str(), "wb");
        for (const auto& c : chunks) std::fwrite(c.data(), 1, c.size(), f);
        std::fclose(f);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(totalBytes(chunks)));
}
BENCHMARK(BM_WriteRecordsStdio)->Unit(benchmark::kMillisecond);

void BM_ReadRecords(benchmark::State& state) {
    {
        // Writes its own input, so this benchmark also works when run alone.
        qFileStream f(kRecordPath, 'w');
        writeParagraphList(paragraphs(), f);
    }
    for (auto _ : state) {
        qParagraphList in;
        qFileStream f(kRecordPath, 'r');
        if (!readParagraphList(in, f) || in.size() != std::size_t(kParagraphs)) state.SkipWithError("read failed");
        // Freeing 20,000 paragraphs has no counterpart in the stdio run, so it is done with the
        // clock stopped; the list is then empty when its destructor runs.
        state.PauseTiming();
        in.clear();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(totalBytes(recordBytes())));
}
BENCHMARK(BM_ReadRecords)->Unit(benchmark::kMillisecond);

void BM_ReadRecordsStdio(benchmark::State& state) {
    const auto& chunks = recordBytes();
    {
        std::FILE* f = std::fopen(kPlainPath.c_str(), "wb");
        for (const auto& c : chunks) std::fwrite(c.data(), 1, c.size(), f);
        std::fclose(f);
    }
    // The buffers outlive the iterations: the resize below allocates in the first one and changes
    // nothing in later ones.
    std::vector<std::string> in(chunks.size());
    for (auto _ : state) {
        std::FILE* f = std::fopen(kPlainPath.c_str(), "rb");
        for (std::size_t i = 0; i < chunks.size(); ++i) {
            in[i].resize(chunks[i].size());
            if (std::fread(in[i].data(), 1, in[i].size(), f) != in[i].size()) state.SkipWithError("short read");
        }
        std::fclose(f);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(totalBytes(chunks)));
}
BENCHMARK(BM_ReadRecordsStdio)->Unit(benchmark::kMillisecond);

std::size_t rtfBytes = 0;

void BM_WriteRtf(benchmark::State& state) {
    const auto& paras = paragraphs();
    qStyleTable styles;
    styles.styles[1].chars.size = 20;
    for (auto _ : state) {
        std::FILE* f = std::fopen(kRtfPath.c_str(), "wb");
        {
            qRtfOut out(f);
            // A fresh state for each iteration, carried from paragraph to paragraph, so every pass
            // starts alike.
            qRtfParaState st;
            for (std::size_t i = 0; i < paras.size(); ++i) {
                if (i) out.put('\n');
                writeParaRtf(*paras[i], out, nullptr, styles, st);
            }
            out.flush();
            // Taken while the writer still exists; the throughput below needs it after the loop.
            rtfBytes = std::size_t(out.position());
        }
        std::fclose(f);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(rtfBytes));
}
BENCHMARK(BM_WriteRtf)->Unit(benchmark::kMillisecond);

// The same number of bytes in paragraph-sized fwrites.
void BM_WriteRtfStdio(benchmark::State& state) {
    // If the file can't be opened, the text stays empty and the loop below writes nothing.
    std::FILE* src = std::fopen(kRtfPath.c_str(), "rb");
    std::string all;
    if (src) {
        char buf[65536];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, src)) > 0) all.append(buf, n);
        std::fclose(src);
    }
    // Rounding up keeps the step above zero and the writes at no more than kParagraphs: 6,500,000
    // bytes give chunks of 326, so 19,939 writes, the last of 212 bytes.
    const std::size_t chunk = all.size() / kParagraphs + 1;
    for (auto _ : state) {
        std::FILE* f = std::fopen(kPlainPath.c_str(), "wb");
        for (std::size_t at = 0; at < all.size(); at += chunk)
            std::fwrite(all.data() + at, 1, std::min(chunk, all.size() - at), f);
        std::fclose(f);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(all.size()));
}
BENCHMARK(BM_WriteRtfStdio)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
