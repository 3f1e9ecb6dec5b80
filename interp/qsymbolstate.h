// qSymbolState: how far a name of a module being compiled has come. The
// compiler's symbols carry it, and the module builder (qexbuild.h) reads
// it from them to tell a function defined in the module from one that is
// only called there.
#pragma once

#include <cstdint>

// For labels and functions a state from SYM_ASSIGNED on means "defined".
enum qSymbolState : std::uint8_t {
    SYM_FRESH = 0,          // made by the lexer, not yet bound to a table
    SYM_KNOWN = 1,          // bound; never assigned, never read
    SYM_READ = 2,           // read, never assigned
    SYM_ASSIGNED = 3,       // assigned, never read
    SYM_ASSIGNED_READ = 4,  // assigned and read
};
