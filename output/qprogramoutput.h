// qProgramOutput: what a running program needs of the document its output
// goes to (the program's Draft). The document editor implements it; the
// interpreter sees nothing else of the document. It sits below the
// interpreter and knows no variable: what a document without graphs or
// tables writes in their place (the names) comes with the call.
#pragma once

#include <cstddef>
#include <cstdint>

struct qVar;

class qProgramOutput {
public:
    virtual ~qProgramOutput() = default;

    // Writes program text at the output position. A line feed (10) starts a
    // new paragraph; a form feed (12) is kept as a page break. When a
    // paragraph or the document reaches its limit the output-error flag is
    // set and the rest of the text is dropped.
    virtual void appendProgramText(const char* text, std::size_t length) = 0;
    // A graph of program variables at the output position followed by a new
    // paragraph; it is frozen: it shows the values of this moment. Entry i
    // of each of the four tables belongs to curve i (the four operands of a
    // curve in source order; a table entry may be null for an omitted
    // operand). The names tables run parallel: the name each variable is
    // reported by, null for an omitted operand.
    virtual void appendProgramGraph(qVar* const* const tables[4], const char* const* const names[4],
                                    int curves) = 0;
    // A table, frozen likewise; entry i of both tables belongs to column i.
    virtual void appendProgramTable(qVar* const* const tables[2], const char* const* const names[2],
                                    int columns) = 0;
    // True while the document still has layout or deferred work queued:
    // program output then waits until it is done.
    virtual bool hasPendingWork() const = 0;
    // Empties the document.
    virtual void clear() = 0;
    // Repaints what is invalid at once (after an input dialog).
    virtual void updateNow() {}
    // Whether output failed since the flag was last cleared (a document
    // also counts a layout that could not add a page); the program window
    // turns it into run-time error 23 after the slice.
    virtual bool outputFailed() const { return outputError != 0; }
    virtual void clearOutputFailure() { outputError = 0; }

    // Set by every output statement; the program window reads it.
    int32_t programOutput = 0;
    // Set when text could not be taken; the program window turns it into
    // run-time error 23 "Output error" after the slice and clears it.
    int32_t outputError = 0;
};
