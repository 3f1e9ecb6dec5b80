// Poppler's command-line tools, for the tests that check a printed PDF
// (its pages with pdfinfo, its pictures with pdftoppm): a test without them
// is skipped.
#pragma once

#include <cstdlib>

inline bool tavHavePoppler() {
    return std::system("command -v pdfinfo >/dev/null 2>&1 && command -v pdftoppm >/dev/null 2>&1") == 0;
}
