// Fuzz target: a Report or Draft file from outside bytes - the header,
// then the document record (page setup, tables, object table, seven
// sections, the objects read by the kinds tavoret registers). A document
// that reads is saved as a document file and as an RTF export, and the
// saved file must read back.
#include <cstdint>
#include <string>

#include "docrecord/qdocumentrecord.h"
#include "foundation/qstream.h"
#include "program/qprogramfile.h"
#include "program_fuzz.h"
#include "tests/fuzz/fuzz_kinds.h"
#include "tests/fuzz/view_record_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string folder = fuzzScratch("docfuzz");
    const std::string path = folder + "p.rep";
    if (!fuzzWrite(path, data, size)) return 0;
    qFileStream in(path, 'r');
    qProgFileHeader h;
    std::string reason;
    if (!qReadProgramHeader(in, h, reason)) return 0;
    registerTavoretKinds();
    FuzzObjectTable objects(&viewfuzz::doc().info);
    qDocumentRecord doc;
    objects.attach(doc.doc);
    qProgramRead r;
    if (!qReadStandaloneDocument(in, doc, r)) return 0;
    in.close();
    if (!qSaveDocumentFile(folder + "q.rep", doc, 1, nullptr)) std::abort();
    qSaveDocumentFile(folder + "q.rtf", doc, 1, nullptr);
    qFileStream back(folder + "q.rep", 'r');
    FuzzObjectTable objectsAgain(&viewfuzz::doc().info);
    qDocumentRecord again;
    objectsAgain.attach(again.doc);
    qProgramRead r2;
    if (!qReadProgramHeader(back, h, reason) || !qReadStandaloneDocument(back, again, r2)) std::abort();
    return 0;
}
