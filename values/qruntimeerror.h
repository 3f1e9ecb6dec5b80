// Run-time error codes. Value operations and numerical routines report
// through an error cell (an int owned by the executor): codes 1 to 4 are
// numeric warnings under which work goes on, an operation entered with 5 or
// more does nothing, and 35 comes with a null result when memory runs out.
// Codes 1 to 31 are latched by the interpreter; 32 and above end the run.
#pragma once

enum qRuntimeError : int {
    RTE_NONE = 0,
    RTE_NUMERIC_OVERFLOW = 1,
    RTE_DIVISION_BY_ZERO = 2,
    RTE_NOT_CONVERGING = 3,
    RTE_NUMERIC_ERROR = 4,
    RTE_NOT_MONOTONIC = 5,
    RTE_COMPLEX_ILLEGAL = 6,
    RTE_BAD_DEGREE = 7,
    RTE_DIMENSION = 8,
    RTE_END_OF_FILE = 9,
    RTE_FILE_OPEN = 10,
    RTE_FILE_POSITION = 11,
    RTE_FILE_READ = 12,
    RTE_FILE_WRITE = 13,
    RTE_INDEX_NOT_INTEGER = 14,
    RTE_INDEX_OUT_OF_RANGE = 15,
    RTE_KIND = 16,
    RTE_LENGTH_NOT_POWER_OF_2 = 17,
    RTE_LENGTH_MISMATCH = 18,
    RTE_MATRIX_NOT_SQUARE = 19,
    RTE_MUST_BE_POSITIVE = 20,
    RTE_NEGATIVE_NOT_ALLOWED = 21,
    RTE_NON_INTEGER_ORDER = 22,
    RTE_OUTPUT = 23,
    RTE_SINGULAR_MATRIX = 24,
    RTE_TYPE = 25,
    RTE_UNDEFINED_VARIABLE = 26,
    RTE_NO_RETURN_VALUE = 27,
    RTE_CAPACITY_EXCEEDED = 28,
    RTE_EMPTY_ARRAY = 29,
    RTE_PATH_NOT_FOUND = 30,
    RTE_USER_BREAK = 31,
    RTE_COMPILER_INTERNAL = 32,
    RTE_INDEX = 33,
    RTE_INTERNAL = 34,
    RTE_OUT_OF_MEMORY = 35,
    RTE_STACK = 36,
};

inline constexpr int qRuntimeErrorCount = 37;

// Codes up to this one are numeric warnings, under which work goes on; an
// operation entered with a higher code does nothing.
inline constexpr int RTE_LAST_WARNING = RTE_NUMERIC_ERROR;
// Codes from this one on end the run; those below it are latched.
inline constexpr int RTE_FIRST_FATAL = RTE_COMPILER_INTERNAL;

// The fixed text of a built-in code (0 to 36); "" for any other code.
inline const char* qRuntimeErrorText(int code) {
    static const char* const texts[qRuntimeErrorCount] = {
        "",
        "Numeric overflow",
        "Division by zero",
        "Not converging",
        "Numeric error",
        "Argument must be monotonic (increasing or decreasing)",
        "Complex is illegal",
        "Degree must be an integer - smaller than the number of data points",
        "Dimension error",
        "End of file",
        "File Open error",
        "File Position error",
        "File Read error",
        "File Write error",
        "Index not integer",
        "Index out of range",
        "Kind error",
        "Length is not a power of 2",
        "Length mismatch",
        "Matrix must be square",
        "Must be positive",
        "Negative value not allowed",
        "Non-integer order",
        "Output error",
        "Singular matrix",
        "Type error",
        "Undefined variable",
        "Function didn't return a value",
        "Variable capacity exceeded",
        "Array is empty",
        "Path not found",
        "User Break",
        "Compiler internal error",
        "Index error",
        "Internal error",
        "Memory allocation failed",
        "Stack error",
    };
    return code >= 0 && code < qRuntimeErrorCount ? texts[code] : "";
}

// Help topic of a built-in code; 0 where there is none (code 0 and User Break).
inline int qRuntimeErrorHelpTopic(int code) {
    if (code <= 0 || code >= qRuntimeErrorCount || code == RTE_USER_BREAK) return 0;
    if (code == RTE_NUMERIC_ERROR) return 3000;
    if (code <= 3) return 3000 + code;
    if (code <= 30) return 2999 + code;
    return 3100 + (code - 32);
}
