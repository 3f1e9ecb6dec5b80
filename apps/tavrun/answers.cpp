/*
 * Turns the text of an answers file into replies queued in a headless user interface, and keeps
 * prompts going once the replies are used up. The loader takes the script line by line and passes
 * each answer to the interface in file order, so it has to run before the program asks anything.
 * It stops at the first line it cannot use, with the answers before it already queued.
 */
#include "apps/tavrun/answers.h"

#include "platform/qwin1252.h"

#include <cctype>
#include <cstdlib>

// The empty answer goes through the same queue as a scripted one, so the base class handles both
// alike. While anything is pending nothing is added.
bool qAnswerUI::inputText(const std::string& caption, const std::string& prompt, std::string& text,
                          std::size_t maxLength, qWindow* owner) {
    // Without a scripted answer a prompt is confirmed empty, not with the
    // text it was preset to.
    if (pendingAnswers() == 0) answerInput(std::string());
    return qHeadlessUI::inputText(caption, prompt, text, maxLength, owner);
}

namespace {

std::string upper(std::string s) {
    // The cast matters for bytes above 127: where char is signed they are negative, and toupper is
    // undefined for those.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Compares without regard to case and leaves button untouched when the name is unknown.
bool buttonNamed(const std::string& name, int32_t& button) {
    static const struct {
        const char* name;
        int32_t id;
    } buttons[] = {{"OK", qIDOK},         {"CANCEL", qIDCANCEL}, {"ABORT", qIDABORT}, {"RETRY", qIDRETRY},
                   {"IGNORE", qIDIGNORE}, {"YES", qIDYES},       {"NO", qIDNO}};
    const std::string u = upper(name);
    for (const auto& b : buttons)
        if (u == b.name) {
            button = b.id;
            return true;
        }
    return false;
}

}  // namespace

bool qLoadAnswerScript(const std::string& script, qHeadlessUI& ui, std::string& error) {
    // An editor's byte-order mark is no part of the first answer, as it is
    // none of a module text or an Input text.
    std::size_t pos = script.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0;
    // Blank and comment lines are counted too, so a message gives the line an editor shows.
    int lineNo = 0;
    while (pos <= script.size()) {
        std::size_t end = script.find('\n', pos);
        if (end == std::string::npos) end = script.size();
        std::string line = script.substr(pos, end - pos);
        pos = end + 1;
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') {
            if (end == script.size()) break;
            continue;
        }
        line = line.substr(first);
        // Only a blank ends the word: with a tab after it, menu is read as part of a longer,
        // unknown word.
        std::size_t space = line.find(' ');
        const std::string word = upper(line.substr(0, space));
        // The argument: everything after the one separating blank.
        const std::string arg = space == std::string::npos ? std::string() : line.substr(space + 1);
        // input uses arg with its blanks, the other answers use this copy without trailing ones.
        // Blanks beyond the separating one stay in front in both.
        std::string trimmed = arg;
        while (!trimmed.empty() && (trimmed.back() == ' ' || trimmed.back() == '\t')) trimmed.pop_back();
        auto fail = [&](const std::string& what) {
            error = "line " + std::to_string(lineNo) + ": " + what;
            return false;
        };
        if (word == "BUTTON") {
            int32_t button = 0;
            if (!buttonNamed(trimmed, button))
                return fail("unknown button \"" + qEscapedForMessage(trimmed) +
                            "\" (OK, Cancel, Abort, Retry, Ignore, Yes, No)");
            ui.answerButton(button);
        } else if (word == "INPUT") {
            // The text a user would type, in UTF-8 as the file holds it.
            std::string typed;
            // A text that cannot be converted is queued as it stands.
            ui.answerInput(qTextFileToCp1252(arg, typed) ? typed : arg);
        } else if (word == "CANCEL") {
            if (!trimmed.empty()) return fail("cancel takes nothing after it");
            ui.cancelInput();
        } else if (word == "MENU") {
            char* stop = nullptr;
            long n = std::strtol(trimmed.c_str(), &stop, 10);
            if (trimmed.empty() || *stop != 0 || n < 0 || n > 100000)
                return fail("menu needs an item number (1 for the first item, 0 for none)");
            // The file counts items from 1, the interface from 0: menu 1 becomes 0, and menu 0
            // becomes -1 for no choice.
            ui.answerMenu(static_cast<int>(n) - 1);
        } else if (word == "OPEN") {
            ui.answerOpenFile(trimmed);
        } else if (word == "SAVE") {
            ui.answerSaveFile(trimmed);
        } else {
            return fail("unknown answer \"" + qEscapedForMessage(line.substr(0, space)) +
                        "\" (button, input, cancel, menu, open, save)");
        }
        if (end == script.size()) break;
    }
    return true;
}
