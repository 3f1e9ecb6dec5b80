/*
 * Routes user-interface requests to one replaceable service and supplies the built-in one, which
 * needs no screen. qUI() hands out the installed service or, with none installed, a headless one
 * whose replies come from a queue filled beforehand by the answer functions. A dialog method there
 * fills a request record with a default result, lets a fitting queued answer replace it, echoes
 * the exchange if a stream is set, and logs the record. The queue therefore has to be filled in
 * the order the dialogs will come up. The menu at the end is a plain list held in memory.
 */
#include "platform/qui.h"
#include "platform/qwin1252.h"

#include <algorithm>

// The order matters, since qDefaultButton indexes into this list. An unknown button style gives a
// lone OK, so the list is never empty.
std::vector<int32_t> qMessageButtons(uint32_t style) {
    switch (style & qMB_BUTTONMASK) {
        case qMB_OKCANCEL: return {qIDOK, qIDCANCEL};
        case qMB_ABORTRETRYIGNORE: return {qIDABORT, qIDRETRY, qIDIGNORE};
        case qMB_YESNOCANCEL: return {qIDYES, qIDNO, qIDCANCEL};
        case qMB_YESNO: return {qIDYES, qIDNO};
        case qMB_RETRYCANCEL: return {qIDRETRY, qIDCANCEL};
        default: return {qIDOK};
    }
}

int32_t qDefaultButton(uint32_t style) {
    std::vector<int32_t> buttons = qMessageButtons(style);
    // The masked bits shifted down by 8 are a zero-based position: 0x100 gives 1, which in a
    // qMB_YESNOCANCEL box is qIDNO. A position past the end, such as 2 in a two-button box, falls
    // back to the first button.
    std::size_t index = (style & qMB_DEFMASK) >> 8;
    return index < buttons.size() ? buttons[index] : buttons.front();
}

const char* qButtonName(int32_t button) {
    switch (button) {
        case qIDOK: return "OK";
        case qIDCANCEL: return "Cancel";
        case qIDABORT: return "Abort";
        case qIDRETRY: return "Retry";
        case qIDIGNORE: return "Ignore";
        case qIDYES: return "Yes";
        case qIDNO: return "No";
        default: return "?";
    }
}

namespace {

// Null selects the built-in service. The pointer is not owned: whoever installs a service keeps it
// alive until another takes its place.
qUserInterface* installed = nullptr;

qUserInterface& builtIn() {
    // Built on the first call and kept until the program ends, so its script and request log carry
    // over from one caller to the next.
    static qHeadlessUI headless;
    return headless;
}

}  // namespace

qUserInterface& qUI() { return installed ? *installed : builtIn(); }

// Returns the service replaced, so that a caller can put it back later; null brings the built-in
// one back.
qUserInterface* qSetUI(qUserInterface* ui) {
    qUserInterface* previous = installed;
    installed = ui;
    return previous;
}

// ---- qHeadlessUI ----

void qHeadlessUI::answerButton(int32_t button) {
    qUIAnswer a;
    a.kind = qUIRequestKind::Message;
    a.button = button;
    script_.push_back(a);
}

void qHeadlessUI::answerInput(const std::string& text) {
    qUIAnswer a;
    a.kind = qUIRequestKind::Input;
    // Empty text still counts as OK here, whereas an empty path in the file and folder answers
    // means Cancel.
    a.accepted = true;
    a.text = text;
    script_.push_back(a);
}

void qHeadlessUI::cancelInput() {
    qUIAnswer a;
    a.kind = qUIRequestKind::Input;
    a.accepted = false;
    script_.push_back(a);
}

void qHeadlessUI::answerMenu(int choice) {
    qUIAnswer a;
    a.kind = qUIRequestKind::Menu;
    a.choice = choice;
    script_.push_back(a);
}

void qHeadlessUI::answerOpenFile(const std::string& path) {
    qUIAnswer a;
    a.kind = qUIRequestKind::OpenFile;
    a.accepted = !path.empty();
    a.text = path;
    script_.push_back(a);
}

void qHeadlessUI::answerSaveFile(const std::string& path) {
    qUIAnswer a;
    a.kind = qUIRequestKind::SaveFile;
    a.accepted = !path.empty();
    a.text = path;
    script_.push_back(a);
}

void qHeadlessUI::answerSaveFile(const std::string& path, int filter) {
    qUIAnswer a;
    a.kind = qUIRequestKind::SaveFile;
    a.accepted = !path.empty();
    a.text = path;
    // Counted from 1, and checked against the dialog's filter list only when the answer is used.
    a.filter = filter;
    script_.push_back(a);
}

// Looks only at the front of the queue. An answer of another kind stays there: with an input
// answer in front, a message box takes its default and the next inputText still finds that answer.
// An empty queue is no mismatch, and `out` is untouched on failure.
bool qHeadlessUI::takeAnswer(qUIRequestKind kind, qUIAnswer& out) {
    if (script_.empty()) return false;
    if (script_.front().kind != kind) {
        mismatch("scripted answer of another kind");
        return false;
    }
    out = script_.front();
    script_.pop_front();
    return true;
}

std::string qHeadlessUI::shown(const std::string& text) const {
    // Only the echo is converted; the request log keeps the caller's bytes.
    return echoUtf8_ ? qEscapedForMessage(qCp1252ToUtf8(text)) : text;
}
// Paths are taken as UTF-8 already. Sending them through the 1252 conversion would encode them
// twice, turning the two bytes of an é into two characters.
std::string qHeadlessUI::shownPath(const std::string& path) const {
    return echoUtf8_ ? qEscapedForMessage(path) : path;
}

void qHeadlessUI::mismatch(const char* what) {
    ++mismatches_;
    if (echo_) std::fprintf(echo_, "(headless: %s; the default is used)\n", what);
}

int32_t qHeadlessUI::messageBox(const std::string& text, const std::string& caption, uint32_t style,
                                qWindow* owner) {
    qUIRequest r;
    r.kind = qUIRequestKind::Message;
    r.caption = caption;
    r.text = text;
    r.style = style;
    r.owner = ownerFor(owner);
    // Set before the script is consulted, so an unscripted box answers with its default button.
    r.button = qDefaultButton(style);
    qUIAnswer a;
    if (takeAnswer(qUIRequestKind::Message, a)) {
        std::vector<int32_t> buttons = qMessageButtons(style);
        // The answer has left the queue by now, so one naming a button the box lacks is used up
        // and the default stands.
        if (std::find(buttons.begin(), buttons.end(), a.button) != buttons.end()) {
            r.button = a.button;
            r.scripted = true;
        } else {
            mismatch("scripted button is not in the box");
        }
    }
    if (echo_) {
        std::fprintf(echo_, "[%s] %s\n", shown(caption).c_str(), shown(text).c_str());
        std::fprintf(echo_, "  style 0x%02X -> %s\n", static_cast<unsigned>(style), qButtonName(r.button));
    }
    requests_.push_back(r);
    return r.button;
}

bool qHeadlessUI::inputText(const std::string& caption, const std::string& prompt, std::string& text,
                            std::size_t maxLength, qWindow* owner) {
    qUIRequest r;
    r.kind = qUIRequestKind::Input;
    r.caption = caption;
    r.text = prompt;
    r.owner = ownerFor(owner);
    r.accepted = true;
    // `text` goes in as the preset and comes out as the result: with no script the dialog counts
    // as accepted with the preset.
    r.answerText = text;
    qUIAnswer a;
    if (takeAnswer(qUIRequestKind::Input, a)) {
        r.scripted = true;
        r.accepted = a.accepted;
        if (a.accepted) r.answerText = a.text;
    }
    // The edit line takes no more than its limit; the echo says so.
    const bool cut = r.answerText.size() > maxLength;
    // The limit counts bytes and applies to the preset too: "abcdef" with a limit of 4 comes back
    // as "abcd". After a cancel the caller's text stays as it was.
    if (cut) r.answerText.resize(maxLength);
    if (r.accepted) text = r.answerText;
    if (echo_) {
        std::fprintf(echo_, "[%s] %s\n", shown(caption).c_str(), shown(prompt).c_str());
        if (r.accepted && cut)
            std::fprintf(echo_, "  -> OK \"%s\" (cut to %zu characters)\n", shown(r.answerText).c_str(), maxLength);
        else if (r.accepted) std::fprintf(echo_, "  -> OK \"%s\"\n", shown(r.answerText).c_str());
        else std::fprintf(echo_, "  -> Cancel\n");
    }
    requests_.push_back(r);
    return r.accepted;
}

int qHeadlessUI::popupMenu(int x, int y, const std::vector<std::string>& items, qWindow* owner) {
    qUIRequest r;
    r.kind = qUIRequestKind::Menu;
    r.x = x;
    r.y = y;
    r.items = items;
    r.owner = ownerFor(owner);
    r.choice = -1;
    qUIAnswer a;
    if (takeAnswer(qUIRequestKind::Menu, a)) {
        // -1 is a valid scripted answer, meaning the menu was dismissed. With three items, -1 to 2
        // are accepted and 3 is a mismatch.
        if (a.choice >= -1 && a.choice < static_cast<int>(items.size())) {
            r.choice = a.choice;
            r.scripted = true;
        } else {
            mismatch("scripted menu choice is not in the menu");
        }
    }
    if (echo_) {
        std::fprintf(echo_, "[menu at %d,%d]", x, y);
        // The echo numbers items from 1 while choices count from 0, so choice 0 is the item
        // printed as 1.
        for (std::size_t i = 0; i < items.size(); ++i) std::fprintf(echo_, " %zu:%s", i + 1, shown(items[i]).c_str());
        if (r.choice >= 0) std::fprintf(echo_, "\n  -> %s\n", shown(items[static_cast<std::size_t>(r.choice)]).c_str());
        else std::fprintf(echo_, "\n  -> (none)\n");
    }
    requests_.push_back(r);
    return r.choice;
}

bool qHeadlessUI::fileDialog(qFileDialogKind kind, const std::string& title, const std::string& initialName,
                             const std::vector<qFileFilter>& filters, std::string& path, qWindow* owner) {
    // Starts on the first filter; the filter finally chosen is dropped.
    int filter = 1;
    return fileDialogWithFilter(kind, title, initialName, filters, filter, path, owner);
}

bool qHeadlessUI::fileDialogWithFilter(qFileDialogKind kind, const std::string& title,
                                       const std::string& initialName, const std::vector<qFileFilter>& filters,
                                       int& filterIndex, std::string& path, qWindow* owner) {
    qUIRequest r;
    r.filterIndex = filterIndex;
    r.chosenFilter = filterIndex;
    r.kind = kind == qFileDialogKind::Open ? qUIRequestKind::OpenFile : qUIRequestKind::SaveFile;
    r.caption = title;
    r.text = initialName;
    r.filters = filters;
    r.owner = ownerFor(owner);
    // Unlike a message box or input line, a file dialog without a scripted answer is cancelled.
    r.accepted = false;
    qUIAnswer a;
    if (takeAnswer(r.kind, a)) {
        r.scripted = true;
        r.accepted = a.accepted && !a.text.empty();
        if (r.accepted) r.answerText = a.text;
        // A type outside the list is no choice: the one shown stays.
        if (r.accepted && a.filter >= 1 && std::size_t(a.filter) <= filters.size()) r.chosenFilter = a.filter;
    }
    // A cancel empties the caller's path but leaves filterIndex alone.
    path = r.accepted ? r.answerText : std::string();
    if (r.accepted) filterIndex = r.chosenFilter;
    if (echo_) {
        std::fprintf(echo_, "[%s] %s dialog, name \"%s\"\n", shown(title).c_str(),
                     kind == qFileDialogKind::Open ? "Open" : "Save As", shownPath(initialName).c_str());
        if (r.accepted) std::fprintf(echo_, "  -> \"%s\"\n", shownPath(r.answerText).c_str());
        else std::fprintf(echo_, "  -> Cancel\n");
    }
    requests_.push_back(r);
    return r.accepted;
}

void qHeadlessUI::answerFolder(const std::string& path) {
    qUIAnswer a;
    a.kind = qUIRequestKind::Folder;
    a.accepted = !path.empty();
    a.text = path;
    script_.push_back(a);
}

bool qHeadlessUI::folderDialog(const std::string& title, const std::string& startFolder, std::string& path,
                               qWindow* owner) {
    qUIRequest r;
    r.kind = qUIRequestKind::Folder;
    r.caption = title;
    r.text = startFolder;
    r.owner = ownerFor(owner);
    qUIAnswer a;
    if (takeAnswer(r.kind, a)) {
        r.scripted = true;
        r.accepted = a.accepted && !a.text.empty();
        if (r.accepted) {
            r.answerText = a.text;
            // Callers get a folder ending in a slash: "/tmp/out" becomes "/tmp/out/". back() needs
            // a non-empty string, which acceptance has just ensured.
            if (r.answerText.back() != '/') r.answerText += '/';
        }
    }
    path = r.accepted ? r.answerText : std::string();
    if (echo_) {
        std::fprintf(echo_, "[%s] folder dialog, in \"%s\"\n", shown(title).c_str(), shownPath(startFolder).c_str());
        if (r.accepted) std::fprintf(echo_, "  -> \"%s\"\n", shownPath(r.answerText).c_str());
        else std::fprintf(echo_, "  -> Cancel\n");
    }
    requests_.push_back(r);
    return r.accepted;
}

// Takes nothing from the script, so beeps need no place in the queue order.
void qHeadlessUI::beep() {
    qUIRequest r;
    r.kind = qUIRequestKind::Beep;
    requests_.push_back(r);
    if (echo_) std::fprintf(echo_, "(beep)\n");
}

// ---- qHeadlessMenu ----

void qHeadlessMenu::appendSeparator() {
    Item item;
    item.separator = true;
    items_.push_back(item);
}

void qHeadlessMenu::appendItem(int id, const std::string& text) {
    Item item;
    item.id = id;
    item.text = text;
    items_.push_back(item);
}

// Separators are passed over, since they carry an id nobody assigned.
bool qHeadlessMenu::hasItem(int id) const {
    for (const Item& item : items_)
        if (!item.separator && item.id == id) return true;
    return false;
}

void qHeadlessMenu::deleteItem(int id) {
    for (auto it = items_.begin(); it != items_.end(); ++it) {
        if (!it->separator && it->id == id) {
            // Removes the first match only, so a second item with the same id remains. The loop
            // must end here because erasing invalidates the iterator.
            items_.erase(it);
            return;
        }
    }
}
