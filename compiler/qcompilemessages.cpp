#include "compiler/qcompilemessages.h"

#include "compiler/qparser.h"

void qMessageLog::begin(qMessageKind kind, const char* word, int textLine, int shownLine, int code)
{
    std::string line = moduleName_.empty() ? std::string("Main") : moduleName_;
    line += " - ";
    line += word;
    line += " (line ";
    line += std::to_string(shownLine);
    line += "): ";
    entries_.push_back(Entry{kind, textLine, shownLine, code, std::move(line)});
}

void qMessageLog::addError(int textLine, int shownLine, int code, const qModule*)
{
    begin(qMessageKind::Error, "Error", textLine, shownLine, code);
}

void qMessageLog::addWarning(int textLine, int shownLine, int code, const qModule*)
{
    begin(qMessageKind::Warning, "Warning", textLine, shownLine, code);
}

void qMessageLog::addNotice(int textLine, int shownLine, int code, const qModule*)
{
    begin(qMessageKind::Notice, "Notice", textLine, shownLine, code);
}

qCompileMessageSink& qMessageLog::appendText(const char* text)
{
    if (!entries_.empty() && text)
        entries_.back().text += text;
    return *this;
}

qCompileMessageSink& qMessageLog::appendChar(char c)
{
    if (!entries_.empty())
        entries_.back().text += c;
    return *this;
}

qCompileMessageSink& qMessageLog::appendLong(long value)
{
    if (!entries_.empty())
        entries_.back().text += std::to_string(value);
    return *this;
}

namespace {

// The message line of the statement being compiled: its 0-based text line and
// the 1-based row shown in the editor (a line inside a folded block shows as
// the block's header row).
void messageLines(const qParser& parser, int& textLine, int& shownLine)
{
    textLine = parser.tokenLine - 1;
    int row = parser.editor ? parser.editor->textLineToViewLine(textLine) : textLine;
    shownLine = row + 1;
}

}  // namespace

qCompileMessageSink& reportError(qParser& parser, int code)
{
    int textLine, shownLine;
    messageLines(parser, textLine, shownLine);
    parser.messages->addError(textLine, shownLine, static_cast<short>(code), parser.module);
    ++parser.errorCount;
    if (!parser.tryingLastPass) {
        if (parser.errorCount == 10)
            parser.stopped = 1;
    } else {
        // A last pass tried in place of an inference pass: whether its
        // checks' errors count is known at the pass's end, so only the
        // inference's own tenth error stops it (as it stops that pass).
        if (parser.inLastPassCheck > 0)
            ++parser.checkErrorsHeld;
        else if (parser.errorCount - parser.checkErrorsHeld == 10)
            parser.stopped = 1;
        if (parser.errorCount >= 10)
            parser.tenthErrorHeld = 1;
    }
    return *parser.messages;
}

qCompileMessageSink& reportWarning(qParser& parser, int code)
{
    int textLine, shownLine;
    messageLines(parser, textLine, shownLine);
    parser.messages->addWarning(textLine, shownLine, static_cast<short>(code), parser.module);
    ++parser.warningCount;
    return *parser.messages;
}

qCompileMessageSink& reportNotice(qParser& parser, int code)
{
    int textLine, shownLine;
    messageLines(parser, textLine, shownLine);
    parser.messages->addNotice(textLine, shownLine, static_cast<short>(code), parser.module);
    ++parser.noticeCount;
    return *parser.messages;
}

void reportInternalError(qParser& parser)
{
    reportError(parser, CM_INTERNAL_ERROR).appendText(cmTextInternalError);
    parser.stopped = 1;
}

void reportOutOfMemory(qParser& parser)
{
    reportError(parser, CM_OUT_OF_MEMORY).appendText(cmTextOutOfMemory);
    parser.stopped = 1;
}

void reportNestedTooDeeply(qParser& parser)
{
    reportError(parser, CM_NESTED_TOO_DEEPLY).appendText(cmTextNestedTooDeeply);
    parser.stopped = 1;
}
