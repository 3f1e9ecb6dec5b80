// Helpers of the document model's tests: paragraphs made from bytes, the
// bytes of a record written to a scratch file, and text of an RTF stream.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "docmodel/qparaformat.h"
#include "foundation/qstream.h"
#include "tests/common/tapebytes.h"
#include "tests/common/tavtest.h"

using Bytes = std::vector<uint8_t>;

// A paragraph line with a fresh qParaSpec and the given text.
inline std::unique_ptr<qEditLine> makePara(const std::string& text, uint8_t style = 0) {
    auto l = std::make_unique<qEditLine>();
    l->assignBytes(text.data(), int(text.size()));
    auto* s = new qParaSpec;
    s->styleIndex = style;
    l->info = s;
    return l;
}

inline qParaSpec& specOf(qEditLine& l) { return *paraSpecOf(l); }

// Lays down lines starting at the given positions (layout stands in).
inline void setLineStarts(qEditLine& l, const std::vector<int32_t>& starts) {
    qParaSpec& s = specOf(l);
    s.freeLines();
    qDocLine** tail = &s.lines;
    for (int32_t st : starts) {
        auto* d = new qDocLine;
        d->start = st;
        *tail = d;
        tail = &d->next;
    }
}

// Runs write on a fresh file stream and returns what it wrote.
template <class F> Bytes writtenBytes(const std::string& name, F write) {
    std::string path = tavTmpPath(name);
    {
        qFileStream f(path, 'w');
        write(f);
        f.close();
    }
    return tavFileBytes<Bytes>(path);
}

inline std::string str(std::initializer_list<int> bytes) {
    std::string s;
    for (int b : bytes) s.push_back(char(b));
    return s;
}
