// Fuzz target: a document record from outside bytes (a program file, a
// report file, a clipboard fragment). Whatever the bytes, the readers must
// fail cleanly or give a document that the writers turn into records, plain
// text and RTF without reading past any paragraph's length. The object
// table is read with the kinds tavoret registers, into a document of the
// default fonts, so an embedded graph, image, table, variable view, picture
// or equation goes through its real reader; a document that reads is
// written again with its objects. The same bytes also go through the
// style-file reader and the tape readers.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "docmodel/qdocsections.h"
#include "docmodel/qparaquery.h"
#include "docmodel/qparaformat.h"
#include "docmodel/qparawriters.h"
#include "docmodel/qrtfout.h"
#include "docmodel/qstylefile.h"
#include "foundation/qstream.h"
#include "tests/fuzz/fuzz_kinds.h"
#include "tests/fuzz/fuzz_scratch.h"
#include "tests/fuzz/view_record_fuzz.h"

namespace {
std::string scratchPath() {
    static const std::string path = fuzzOwnPath("docrecordfuzz");
    return path;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = scratchPath();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    registerTavoretKinds();
    FuzzObjectTable table(&viewfuzz::doc().info);
    qDocSections doc;
    table.attach(doc);
    {
        qFileStream in(path, 'r');
        if (readDocumentRecord(doc, in)) {
            qRtfOut out;
            writeRtfDocument(doc, out);
            for (const auto& section : doc.sections) {
                for (const auto& para : section) {
                    qTape t;
                    writeParaPlainText(*para, t, 0, para->length + 1, nullptr);
                    for (int32_t p = 0; p <= para->length; ++p) {
                        int32_t a = p, b = p;
                        stepRight(*para, a);
                        wordLeft(*para, b);
                    }
                }
            }
            qFileStream again(path + ".out", 'w');
            writeDocumentRecord(doc, again);
        }
    }
    {
        qStyleTable styles;
        qFontTable fonts;
        qColorTable colors;
        readStyleFile(styles, path, fonts, colors);
    }
    {
        qTape tape(data, uint32_t(size));
        qParaSpec ps;
        int length = 0;
        while (tape.good() && ps.readFromTape(tape, length) && length >= 0) tape.skip(uint32_t(length));
    }
    std::remove((path + ".out").c_str());
    return 0;
}
