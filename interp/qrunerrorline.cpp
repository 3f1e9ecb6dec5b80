// The message line of a run-time error.
#include "interp/qrunerrorline.h"

#include "values/qruntimeerror.h"

bool qRunErrorIsPlain(int32_t code) { return code < 1 || code == RTE_USER_BREAK; }

std::string qRunErrorLine(const std::string& moduleName, int32_t code, int32_t shownLine, const std::string& text,
                          const char* varName) {
    const std::string line = std::to_string(shownLine);
    // Returns before varName is looked at, so a name passed with a plain code is dropped.
    if (qRunErrorIsPlain(code)) return moduleName + " - (line " + line + "): " + text;
    std::string s = moduleName + " - Execution Error (line " + line + "): " + text;
    // Null and empty both mean that no variable was named, so no empty parentheses appear.
    if (varName && *varName) s += std::string(" (") + varName + ")";
    return s;
}
