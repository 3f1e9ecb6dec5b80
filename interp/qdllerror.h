// Error state that the foreign-library bridge shares with the executor: the
// pending error code a user library reported and that library's error text.
// (The pending fault of the maths library is the math-error cell of
// values/qmatherror.h.)
#pragma once

#include <string>

struct qDllErrorState {
    int pendingDllError = 0;
    bool hasText = false;
    std::string lastText;  // a copy: the library's buffer may be gone later
};

qDllErrorState& qDllErrors();

// Records an error a user library reports through its error callback. The
// text is copied at once; null means the library gave none.
void qRecordDllError(int code, const char* text);
// Clears the math-error cell and the pending library code (the text stays
// until the next report).
void qClearPendingErrors();
