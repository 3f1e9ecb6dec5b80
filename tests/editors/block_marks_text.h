// Mark prefixes spelled with letters, for the tests of the program text and
// the program editor: O on, F off, M mid, 1 one-line, B begin, E end; other
// characters stay as they are.
#pragma once

#include <string>

#include "editors/qblockmarks.h"

inline std::string marks(const std::string& m) {
    std::string out;
    for (char c : m) {
        switch (c) {
            case 'O': out += char(BLOCK_ON); break;
            case 'F': out += char(BLOCK_OFF); break;
            case 'M': out += char(BLOCK_MID); break;
            case '1': out += char(BLOCK_ONE); break;
            case 'B': out += char(BLOCK_BEGIN); break;
            case 'E': out += char(BLOCK_END); break;
            default: out += c; break;
        }
    }
    return out;
}
