// The compact text reader over any bytes, with the program editor's line
// limit: it must refuse or rebuild lines, never read or write past its line
// buffer. Every text it accepts is written again and must read back the
// same: a record that opens and is saved unchanged keeps its text.
#include <cstdint>
#include <cstdio>
#include <string>

#include "editors/qcompacttext.h"
#include "editors/qprogtext.h"
#include "foundation/qstream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qProgText text(500);
    qFileStream in;
    in.handle = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (!in.handle)
        return 0;
    in.error = 0;
    if (!readCompactText(text, in))
        return 0;
    qFileStream out;
    out.handle = std::tmpfile();
    if (!out.handle)
        return 0;
    out.error = 0;
    if (!writeCompactText(text, out))
        __builtin_trap();
    std::rewind(out.handle);
    qProgText again(500);
    if (!readCompactText(again, out) || again.lineCount() != text.lineCount())
        __builtin_trap();
    for (int i = 0; i < text.lineCount(); ++i) {
        qEditLine* a = text.lineAt(i);
        qEditLine* b = again.lineAt(i);
        if (a->length != b->length || (a->length && std::string(a->text, a->length) != std::string(b->text, b->length)))
            __builtin_trap();
    }
    return 0;
}
