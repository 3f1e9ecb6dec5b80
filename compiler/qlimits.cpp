// The compiled form's 16-bit limits, reported as compile errors (see
// qlimits.h). Each is reported once per compilation: the compilation stops
// at the first one.
#include "compiler/qlimits.h"

#include "compiler/qparser.h"

#include <string>

// Turns a count, an id counter or a line number that outgrows its field into a CM_TOO_MANY error
// and sets p.stopped. The id and count checks share one reporter, which takes its text from the
// kind; the line check builds its own message. Callers still get a usable id or a false result,
// and p.stopped keeps later overflows silent.
const char* countLimitText(qCountKind kind)
{
    switch (kind) {
    case qCountKind::Variables: return "Number of variables of a function cannot exceed 32767";
    case qCountKind::Constants: return "Number of constants of a module cannot exceed 32767";
    case qCountKind::Functions: return "Number of functions of a module cannot exceed 32767";
    case qCountKind::Labels: return "Number of labels and blocks of a function cannot exceed 32767";
    case qCountKind::ListElements: return "Number of elements of a list cannot exceed 32767";
    case qCountKind::Items: return "Number of items of a statement cannot exceed 32767";
    case qCountKind::FormalExpressions: return "Number of formal expressions of a function cannot exceed 32767";
    case qCountKind::Dlls: return "Number of DLL statements of a module cannot exceed 32767";
    }
    // Reached only by a value outside the enumerators, so the caller still gets a text and not
    // null.
    return "Number of items of a statement cannot exceed 32767";
}

namespace {

void reportLimit(qParser& p, const char* text)
{
    // A compilation already stopped, for whatever reason, gets no further limit message.
    if (p.stopped)
        return;
    reportError(p, CM_TOO_MANY).appendText(text);
    p.stopped = 1;
}

}  // namespace

std::int16_t takeShortId(qParser& p, std::int32_t& counter, qCountKind kind)
{
    // Ids 0 to 32766 are handed out; with the counter at 32767 the call returns 32766 again, a
    // duplicate that only p.stopped reveals.
    if (counter >= qMaxShortCount) {
        reportLimit(p, countLimitText(kind));
        return static_cast<std::int16_t>(qMaxShortCount - 1);
    }
    return static_cast<std::int16_t>(counter++);
}

bool checkShortCount(qParser& p, long count, qCountKind kind)
{
    // The limit itself fits: 32767 passes, 32768 is refused.
    if (count <= qMaxShortCount)
        return true;
    reportLimit(p, countLimitText(kind));
    return false;
}

bool checkStatementLine(qParser& p, int line)
{
    if (line <= qMaxModuleLine)
        return true;
    if (!p.stopped) {
        reportError(p, CM_TOO_MANY).appendText("Number of lines of a module cannot exceed ").appendLong(qMaxModuleLine);
        p.stopped = 1;
    }
    // False even when the report was skipped, so the caller must not store the line.
    return false;
}
