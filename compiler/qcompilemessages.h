// Compile messages: the reporters every part of the compiler uses, the
// message codes and the sink that receives the lines (the program window's
// message pane, or a plain log).
#pragma once

#include <string>
#include <vector>

class qParser;
class qModule;  // the module-tree entry; the compiler only passes it on

enum qCompileMessageCode : int {
    // errors
    CM_TYPE_NOT_EXPECTED = 1000,
    CM_NESTED_FORMAL_EXPRESSION = 1001,
    CM_DIFFERENT_RETURN_TYPES = 1003,
    CM_NO_RETURN_VALUE = 1004,
    CM_ILLEGAL_CONSTANT = 1005,
    CM_ILLEGAL_PARAMETER = 1006,
    CM_INCOMPLETE_INSTRUCTION = 1007,
    CM_OUT_OF_MEMORY = 1008,
    CM_LOC_ARGUMENT = 1009,
    CM_MULTIPLE_FUNCTION = 1010,
    CM_MULTIPLE_LABEL = 1011,
    CM_NAME_TOO_LONG = 1012,
    CM_TOO_MANY_DIMENSIONS = 1013,
    CM_STRING_TOO_LONG = 1015,
    CM_SYNTAX_ERROR = 1016,
    CM_CALL_TYPE_MISMATCH = 1018,
    CM_ASSIGN_TYPE_MISMATCH = 1019,
    CM_COMPARE_TYPE_MISMATCH = 1020,
    CM_UNEXPECTED_TOKEN = 1022,
    CM_UNEXPECTED_BREAK = 1023,
    CM_UNEXPECTED_NEXT = 1024,
    CM_UNDEFINED_LABEL = 1025,
    CM_UNEXPECTED_END = 1026,
    CM_UNTERMINATED_STRING = 1027,
    CM_ARGUMENT_COUNT = 1028,
    CM_REROUTE_PARAMETER_COUNT = 1029,
    CM_WRONG_PARAMETER_COUNT = 1030,
    CM_COMMON_IN_FUNCTION = 1031,
    CM_DLL_FUNCTION_WITHOUT_DLL = 1032,
    CM_TOO_MANY_FUNCTION_PARAMETERS = 1033,
    CM_CONSTANT_IN_FUNCTION = 1034,
    CM_MULTIPLE_CONSTANT = 1035,
    CM_STRUCTURE_BRACES = 1036,
    CM_TOO_MANY = 1037,  // a count, id or line past a 16-bit field (qlimits.h)
    CM_NESTED_TOO_DEEPLY = 1038,  // more nesting than the parse stack holds
    CM_INTERNAL_ERROR = 3100,
    // warnings
    CM_ARGUMENTS_NOT_1D = 2002,
    CM_ARGUMENT_NOT_2D = 2003,
    CM_SCALAR_INDEXED = 2004,
    CM_INDEX_DIMENSIONS = 2005,
    CM_FORMAL_HAS_DIMENSIONS = 2006,
    CM_INDEX_ITEM_DIMENSIONS = 2007,
    CM_ORDER_NOT_SCALAR = 2008,
    CM_DEFINT_DIMENSIONS = 2009,
    CM_DIMENSION_ABOVE_ONE = 2010,
    CM_DIMENSION_MISMATCH = 2011,
    CM_COMPARE_DIMENSION_MISMATCH = 2012,
    CM_FOR_DIMENSION_MISMATCH = 2013,
    CM_OPERATION_DIMENSION_MISMATCH = 2014,
    CM_EXPECTING_SCALAR = 2015,
    CM_RANGE_HAS_DIMENSIONS = 2016,
    CM_ARGUMENT_NOT_ARRAY = 2017,
    CM_FIRST_ARGUMENT_NOT_ARRAY = 2018,
    CM_SECOND_ARGUMENT_NOT_SCALAR = 2019,
    CM_FITTED_ARRAYS_NOT_1D = 2020,
    CM_FIT_ORDER_NOT_SCALAR = 2021,
    CM_BASIS_NOT_2D = 2022,
    CM_INTEG_SECOND_NOT_1D = 2023,
    CM_INTERPOLATION_NOT_1D = 2024,
    CM_USED_BEFORE_DEFINED = 2025,
    CM_LINSOL_FIRST_NOT_2D = 2026,
    CM_LINSOL_SECOND_NOT_1D = 2027,
    CM_LOC_DIMENSIONS = 2028,
    CM_ARGUMENT_MUST_BE_ARRAY = 2029,
    CM_MATRIX_NOT_2D = 2030,
    CM_OUTER_OPERANDS_NOT_1D = 2031,
    CM_POLY_FIRST_NOT_1D = 2032,
    CM_TOLERANCE_NOT_SCALAR = 2033,
    CM_VECTOR_NOT_1D = 2034,
    CM_ARGUMENT_COMPLEX = 2035,
    CM_TOLERANCE_COMPLEX = 2036,
    CM_PACKCOMPLEX_ARGUMENT = 2038,
    CM_UNPACKCOMPLEX_ARGUMENT = 2039,
    // notices
    CM_PARAMETER_NOT_USED = 2100,
    CM_NOT_USED = 2101,
};

// Fixed texts of the messages that carry no inserted value (or only a
// trailing one, appended by the reporter).
inline constexpr const char* cmTextIllegalConstant = "Illegal constant '";
inline constexpr const char* cmTextIncompleteInstruction = "Incomplete instruction";
inline constexpr const char* cmTextOutOfMemory = "Insufficient memory to complete compilation";
inline constexpr const char* cmTextNameTooLong = "Name too long";
inline constexpr const char* cmTextStringTooLong = "String too long";
inline constexpr const char* cmTextSyntaxError = "Syntax error";
inline constexpr const char* cmTextUnexpected = "Unexpected '";
inline constexpr const char* cmTextUnexpectedEnd = "Unexpected end of program";
inline constexpr const char* cmTextUnterminatedString = "Unterminated String";
inline constexpr const char* cmTextInternalError = "Compiler internal error";
inline constexpr const char* cmTextNestedTooDeeply = "Statement nested too deeply";

enum class qMessageKind { Error, Warning, Notice };

// Receiver of compile messages. A reporter starts a line (add...) and the
// reporting code then appends the text piece by piece to that line.
class qCompileMessageSink {
public:
    virtual ~qCompileMessageSink() = default;
    // textLine: 0-based line of the module text; shownLine: the number shown
    // to the user (the editor row, 1-based).
    virtual void addError(int textLine, int shownLine, int code, const qModule* module) = 0;
    virtual void addWarning(int textLine, int shownLine, int code, const qModule* module) = 0;
    virtual void addNotice(int textLine, int shownLine, int code, const qModule* module) = 0;
    virtual qCompileMessageSink& appendText(const char* text) = 0;
    virtual qCompileMessageSink& appendChar(char c) = 0;
    virtual qCompileMessageSink& appendLong(long value) = 0;
};

// A sink that keeps the lines of one module's compilation in memory, each
// begun as the message pane begins it: "Main - Error (line %d): ", or with
// the module's name in place of Main for a module that has a parent module.
class qMessageLog : public qCompileMessageSink {
public:
    struct Entry {
        qMessageKind kind;
        int textLine;
        int shownLine;
        int code;
        std::string text;  // the whole visible line
    };

    // moduleName: empty for a main module (shown as "Main").
    explicit qMessageLog(std::string moduleName = std::string()) : moduleName_(std::move(moduleName)) {}

    void addError(int textLine, int shownLine, int code, const qModule* module) override;
    void addWarning(int textLine, int shownLine, int code, const qModule* module) override;
    void addNotice(int textLine, int shownLine, int code, const qModule* module) override;
    qCompileMessageSink& appendText(const char* text) override;
    qCompileMessageSink& appendChar(char c) override;
    qCompileMessageSink& appendLong(long value) override;

    const std::vector<Entry>& entries() const { return entries_; }
    void clear() { entries_.clear(); }

private:
    void begin(qMessageKind kind, const char* word, int textLine, int shownLine, int code);

    std::string moduleName_;
    std::vector<Entry> entries_;
};

// Reporters. Each takes the statement's line from the lexer (tokenLine),
// maps it to the row shown in the editor, starts the line in the parser's
// sink and counts it; the tenth error sets the stop flag. They return the
// sink so that the caller can append the text.
qCompileMessageSink& reportError(qParser& parser, int code);
qCompileMessageSink& reportWarning(qParser& parser, int code);
qCompileMessageSink& reportNotice(qParser& parser, int code);
// Error 3100 "Compiler internal error"; stops the compilation.
void reportInternalError(qParser& parser);
// Error 1008 "Insufficient memory to complete compilation"; stops it too.
void reportOutOfMemory(qParser& parser);
// Error 1038 "Statement nested too deeply": the statement's parentheses,
// calls or blocks need more room than the parse stack has. A limit of the
// program, not a fault of the compiler; it stops the compilation too, since
// the parse cannot go on.
void reportNestedTooDeeply(qParser& parser);
