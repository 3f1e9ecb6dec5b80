// Limits of the compiled form. Ids, counts and line numbers travel in the
// 16-bit fields of the op list (every instruction's operand) and of the
// compiled-module stream (function, constant, variable and DLL counts), so
// the compiler refuses what does not fit instead of letting it wrap: one
// error 1037 "Number of ... cannot exceed N" at the offending line, and the
// compilation stops there.
#pragma once

#include <cstdint>

class qParser;

// The largest count a 16-bit field holds; ids run from 0 to one below it.
inline constexpr int qMaxShortCount = 32767;
// The largest 1-based line a statement mark can name (its operand holds the
// 0-based line; negative operands are flags).
inline constexpr int qMaxModuleLine = 32767;
// The most parameters of type Function one DLL function may declare.
inline constexpr int qMaxDllFunctionParams = 8;

enum class qCountKind {
    Variables,          // of one function (the main function included)
    Constants,          // literal constants of the module
    Functions,          // of the module, the main function included
    Labels,             // labels and control-block targets of one function
    ListElements,       // of one list, vector or matrix row
    Items,              // operands of one statement or call
    FormalExpressions,  // of one function
    Dlls,               // DLL statements of the module
};

// The text of the limit message for a kind: "Number of ... cannot exceed N".
const char* countLimitText(qCountKind kind);

// Takes the next id of a counter: the counter's value, then the counter
// advances. When the counter is already at the limit, reports the limit and
// stops the compilation; the counter stays and the result is the last id
// the field holds, so nothing downstream indexes out of range.
std::int16_t takeShortId(qParser& parser, std::int32_t& counter, qCountKind kind);

// Checks a count about to be stored; false (after the report) when it does
// not fit.
bool checkShortCount(qParser& parser, long count, qCountKind kind);

// Checks the 1-based line of the statement being marked; false (after the
// report) when the statement mark cannot hold it.
bool checkStatementLine(qParser& parser, int line);
