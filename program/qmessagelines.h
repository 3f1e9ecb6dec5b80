// qMessageLines: the message pane's lines without the pane - three sections
// (errors, then warnings, then notices and plain messages), the prefixes
// the writers open lines with, the appends that complete the current line,
// the error list that ties each line to a module and a source line, the
// queries of the selected message, and the removal of a module's lines.
// It works on the pane's line store; the pane (qMsgEditor) adds selection,
// painting and input.
//
// Pane and error list stay aligned: a line whose entry cannot be recorded
// is taken out again. Appended text that does not fit the line keeps what
// fits. Numbers are formatted without the process locale.
#pragma once

#include <cstdint>
#include <string>

#include "program/qerrorlist.h"

class qModule;
class qTextStream;

inline constexpr int qMessageLineLimit = 32000;
inline constexpr int qMessageLineLength = 500;

class qMessageLines {
public:
    uint32_t errorEnd = 0;     // lines 0 .. errorEnd - 1 are errors
    uint32_t warningEnd = 0;   // then warnings up to warningEnd - 1
    uint32_t lineTotal = 0;    // then notices and messages up to lineTotal - 1
    int32_t currentLine = -1;  // the line the appends write into; -1 none
    int32_t selectedLine = -1;
    uint32_t currentColumn = 0;
    qErrorList errorList;

    // The line store keeps the lines; it is set up as the pane needs it (no
    // line ends inside inserted text, no undo log).
    explicit qMessageLines(qTextStream& text);
    virtual ~qMessageLines() = default;
    qMessageLines(const qMessageLines&) = delete;
    qMessageLines& operator=(const qMessageLines&) = delete;

    // ---- writers: each opens a line in its section; 1 when it did ----
    int addError(int32_t line, int32_t shown, int32_t column, int16_t code, qModule* module);
    int addWarning(int32_t line, int32_t shown, int32_t column, int16_t code, qModule* module);
    int addNotice(int32_t line, int32_t shown, int32_t column, int16_t code, qModule* module);
    int addLinkError(int32_t line, int16_t code, const char* text, qModule* module);
    int addExecutionError(int32_t line, int32_t shown, int32_t column, int16_t code, const char* text,
                          qModule* module, const char* variableName);
    int addMessage(int32_t line, int32_t shown, int32_t column, int16_t code, const char* text, qModule* module);
    // A run-time error's line (qRunErrorLine): an execution error with its
    // help code, or for User Break and codes below 1 a plain message.
    int addRunError(int32_t line, int32_t shown, int32_t code, int16_t help, const std::string& text,
                    qModule* module, const char* variableName);

    qMessageLines& appendText(const char* text);
    qMessageLines& appendChar(char c);
    qMessageLines& appendLong(long value);      // "%ld"
    qMessageLines& appendDouble(double value);  // "%f"

    // ---- queries: with nothing selected the current line becomes the
    // selected one; -1 or null when no line is selected or it has no entry ----
    qModule* selectedModule();
    int32_t selectedSourceLine();
    int32_t selectedColumn();
    int32_t selectedCode();

    // ---- upkeep ----
    void clearMessages();
    // Deletes every line of the module, keeping the section ends, the current
    // and the selected line in step; 1 when a line went.
    int removeModuleMessages(const qModule* module);

    // The name message lines carry: the module's, "Main" for the main module.
    static std::string lineName(const qModule* module);

protected:
    // The lines changed (the pane refreshes its scroll range and repaints).
    virtual void linesChanged() {}
    // The selected line changed from old to now.
    virtual void selectionMoved(int32_t /*old*/, int32_t /*now*/) {}

    qTextStream& text_;

private:
    enum Section { ERRORS, WARNINGS, NOTICES };
    int addLine(Section section, std::string prefix, int32_t line, int32_t column, int16_t code, qModule* module);
    const qErrorEntry* selectedEntry();
};
