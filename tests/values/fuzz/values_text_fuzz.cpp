// Feeds arbitrary bytes to the value kinds' text readers and payload
// readers: number and digit scans, word splitting, line reading, the text
// read cursor, counted strings from a tape. Nothing may read or write out of
// bounds, whatever the input.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "foundation/qstream.h"
#include "values/qbool.h"
#include "values/qboolarray.h"
#include "values/qcomplex.h"
#include "values/qcomplexarray.h"
#include "values/qdataarray.h"
#include "values/qreal.h"
#include "values/qrealarray.h"
#include "values/qstr.h"
#include "values/qstrarray.h"
#include "values/qtextsource.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    const char* argv[] = {text.c_str()};
    uint32_t dims[1] = {5};

    qRealArray ra(5);
    qBoolArray ba(5);
    qStrArray sa(5, true);
    ra.parseFrom(dims, 1, argv);
    ba.parseFrom(dims, 1, argv);
    sa.parseFrom(dims, 1, argv);

    qStr source(text);
    int pos = 0;
    qComplex c;
    c.readElementFrom(nullptr, source, &pos);
    ra.readElementFrom(dims, source, &pos);
    sa.readElementFrom(dims, source, &pos);
    qBool b;
    b.readElementFrom(nullptr, source, &pos);

    qLineTextSource cursor(text);
    qReal r;
    r.readText(nullptr, cursor);
    ba.readText(dims, cursor);
    sa.readString(dims, cursor);

    std::istringstream in(text);
    std::string line = qReadDataLine(in);
    std::string token = qReadToken(in, 31999, true);
    ra.readStreamAt(2, in);

    qTape tape(data, static_cast<uint32_t>(size));
    sa.readTape(dims, tape);
    qStr s;
    s.readTape(nullptr, tape);
    // complex rows and a complex matrix: pairs from every reader, payload
    // blocks from the tape
    qComplexArray ca(5);
    ca.parseFrom(dims, 1, argv);
    int cpos = 0;
    ca.readElementFrom(dims, source, &cpos);
    qLineTextSource ccursor(text);
    ca.readText(dims, ccursor);
    std::istringstream cin_(text);
    ca.readStreamAt(4, cin_);
    uint32_t mdims[2] = {3, 2};
    qDataArray m(3);
    int err = 0;
    m.buildShape(mdims, 2, VT_COMPLEX, &err);
    qLineTextSource mcursor(text);
    m.readText(mdims, mcursor);
    qTape ctape(data, static_cast<uint32_t>(size));
    m.readTape(mdims, ctape);
    ca.readTape(dims, ctape);
    m.freeElements(mdims);

    qStr over("0123456789");
    std::istringstream bin(text);
    qReadOverString(bin, over.text);
    return 0;
}
