// tavrun's answers script over any bytes: the parser refuses or queues the
// answers, and a program that asks for them (prompts, popup menus, message
// boxes, an Open dialog whose path comes back through the name conversion
// and is looked for) takes them in order. Neither may crash or read out of
// bounds.
#include "apps/tavrun/answers.h"
#include "fuzz_program.h"
#include "platform/qui.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FuzzProgram program(
        "name = \"preset\"\n"
        "INPUT \"Name?\" name\n"
        "PRINTLN name\n"
        "ARRAY items = \"a\", \"b\", \"c\"\n"
        "PRINTLN MENU(1, 1, items)\n"
        "PRINTLN YNMESSAGE(\"t\", \"yes or no\"), YNCMESSAGE(\"t\", \"or cancel\"), OCMESSAGE(\"t\", \"ok\")\n"
        "INPUT \"Again?\" name\n"
        "PRINTLN MENU(2, 2, items)\n"
        "MATRIX types =\n\x14" "\"All\", \"*\"\n\"Text\", \"*.txt\"\x15\n"
        "HIDEERROR\n"
        "p = FOPENDLG(\"Open\", \"caf\xE9.txt\", types)\n"
        "FILE h = p\n"
        "PRINTLN STRLEN(p), EXISTS(h)\n");
    const std::string script(reinterpret_cast<const char*>(data), size);
    qAnswerUI ui(nullptr);
    std::string error;
    if (!qLoadAnswerScript(script, ui, error)) return 0;
    qUIScope scope(ui);
    program.run(nullptr, "/nonexistent/");
    return 0;
}
