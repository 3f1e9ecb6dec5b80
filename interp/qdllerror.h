// Error state that the foreign-library bridge shares with the executor: the
// pending floating-point error of the maths-library handler, the pending
// error code a user library reported and that library's error text.
#pragma once

#include <string>

struct qDllErrorState {
    int pendingFpError = 0;
    int pendingDllError = 0;
    bool hasText = false;
    std::string lastText;  // a copy: the library's buffer may be gone later
};

qDllErrorState& qDllErrors();

// Records an error a user library reports through its error callback. The
// text is copied at once; null means the library gave none.
void qRecordDllError(int code, const char* text);
// Clears both pending codes (the text stays until the next report).
void qClearPendingErrors();
