// The message line of a run-time error, the one form the message pane, the
// run-time player and the windowless run step all write: User Break and
// codes below 1 as a plain line, every other code as an execution error
// with the variable concerned when one was named.
#pragma once

#include <cstdint>
#include <string>

// A plain line ("Main - (line 5): User Break") rather than an execution
// error: codes below 1 and 31.
bool qRunErrorIsPlain(int32_t code);

// "Main - Execution Error (line 5): Division by zero (x)" or
// "Main - (line 5): User Break". shownLine counts from 1 (0: no line).
std::string qRunErrorLine(const std::string& moduleName, int32_t code, int32_t shownLine, const std::string& text,
                          const char* varName);
