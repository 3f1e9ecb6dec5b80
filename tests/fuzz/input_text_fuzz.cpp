// The Input text readers of the input statements over any text: READ INPUT
// of scalars, vectors, matrices, Boolean and complex values and strings,
// READTAB INPUT of columns and READLN INPUT, in a program run to its end.
// A text that does not hold what is asked for ends the run with an error,
// never with a crash or an access out of bounds.
#include "fuzz_program.h"
#include "interp/qinputcursor.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FuzzProgram program(
        "HIDEERROR\n"
        "READ INPUT a, b\n"
        "ARRAY v = 0, 0, 0\n"
        "READ INPUT v\n"
        "MATRIX m =\n\x14" "1, 2\n3, 4\x15\n"
        "READ INPUT m\n"
        "t = TRUE\n"
        "READ INPUT t\n"
        "z = 1i\n"
        "READ INPUT z\n"
        "s = \"\"\n"
        "READ INPUT s\n"
        "ARRAY c1 = 0, 0, 0, 0\n"
        "ARRAY c2 = 0, 0, 0, 0\n"
        "READTAB INPUT c1, c2\n"
        "READLN INPUT s\n"
        "READ INPUT a\n");
    const std::string text(reinterpret_cast<const char*>(data), size);
    qLineInputCursor input(text);
    program.run(&input, "/nonexistent/");
    return 0;
}
