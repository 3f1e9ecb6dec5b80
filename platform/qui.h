// The user-interface service: every modal exchange with the user that the
// core needs - message boxes, questions, a one-line text prompt, a popup
// menu, the Open and Save As file dialogs and the beep - goes through one
// replaceable object. The core talks only to this interface; a toolkit
// supplies its implementation (a separate target, so the core never links a
// toolkit), and without one the headless implementation answers: it writes
// each request to standard error and answers with the default or with
// answers scripted in advance by the caller.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

// Identifiers of the buttons a message box answers with.
enum : int32_t {
    qIDOK = 1,
    qIDCANCEL = 2,
    qIDABORT = 3,
    qIDRETRY = 4,
    qIDIGNORE = 5,
    qIDYES = 6,
    qIDNO = 7,
};

// Message-box style: the button set (low four bits), the icon and the
// default button. The values are the ones stored with the style everywhere.
enum : uint32_t {
    qMB_OK = 0x0,
    qMB_OKCANCEL = 0x1,
    qMB_ABORTRETRYIGNORE = 0x2,
    qMB_YESNOCANCEL = 0x3,
    qMB_YESNO = 0x4,
    qMB_RETRYCANCEL = 0x5,
    qMB_BUTTONMASK = 0xF,

    qMB_ICONSTOP = 0x10,
    qMB_ICONQUESTION = 0x20,
    qMB_ICONEXCLAMATION = 0x30,
    qMB_ICONINFORMATION = 0x40,
    qMB_ICONMASK = 0xF0,

    qMB_DEFBUTTON1 = 0x000,
    qMB_DEFBUTTON2 = 0x100,
    qMB_DEFBUTTON3 = 0x200,
    qMB_DEFMASK = 0xF00,
};

// The buttons a style shows, left to right (an unknown button set shows OK).
std::vector<int32_t> qMessageButtons(uint32_t style);
// The button that Enter presses: the one the default-button bits name, the
// first when they name none that exists.
int32_t qDefaultButton(uint32_t style);
// "OK", "Cancel", "Abort", "Retry", "Ignore", "Yes", "No"; "?" otherwise.
const char* qButtonName(int32_t button);

// A window of the toolkit, opaque to the core. A null owner stands for the
// application's main frame.
class qWindow;

// One entry of a file dialog's file-type list.
struct qFileFilter {
    std::string description;  // "Programs (*.tav)"
    std::string pattern;      // "*.tav"
};

// Open: an existing file. Save: a name to write; the dialog asks before
// it takes the name of a file that exists. SaveUnasked: the same without
// that question, for a caller that asks its own about the path it makes
// of the name.
enum class qFileDialogKind { Open, Save, SaveUnasked };

class qUserInterface {
public:
    virtual ~qUserInterface() = default;

    // The main frame: the owner of everything shown without an owner.
    void setMainWindow(qWindow* window) { mainWindow_ = window; }
    qWindow* mainWindow() const { return mainWindow_; }
    qWindow* ownerFor(qWindow* owner) const { return owner ? owner : mainWindow_; }

    // A modal message box over the owner (null: the main frame). Answers the
    // identifier of the pressed button; closing the box answers the Cancel
    // button when the box has one, else the default.
    virtual int32_t messageBox(const std::string& text, const std::string& caption, uint32_t style,
                               qWindow* owner) = 0;
    // A modal prompt with one edit line preset to `text`, at most maxLength
    // characters. True with the edited text on OK; false (text unchanged) on
    // Cancel.
    virtual bool inputText(const std::string& caption, const std::string& prompt, std::string& text,
                           std::size_t maxLength, qWindow* owner) = 0;
    // A popup menu at the point (x, y) of the owner's client area. Answers
    // the chosen item's index from 0, or -1 when the menu closes without a
    // choice.
    virtual int popupMenu(int x, int y, const std::vector<std::string>& items, qWindow* owner) = 0;
    // The Open or Save As dialog with the title, the initial file name and
    // the file-type list. True with the chosen path; false (path empty) when
    // cancelled. An initial name ending in '/' names the folder the dialog
    // starts in (the process's current directory never changes). Both
    // names are the system's (UTF-8 bytes, as open() takes them); a program
    // converts its own at the call (qNameToSystem, qNameFromSystem).
    virtual bool fileDialog(qFileDialogKind kind, const std::string& title, const std::string& initialName,
                            const std::vector<qFileFilter>& filters, std::string& path, qWindow* owner) = 0;
    // The same dialog showing the file type at filterIndex (from 1) first;
    // on OK filterIndex answers the type chosen. A service without types
    // keeps the index.
    virtual bool fileDialogWithFilter(qFileDialogKind kind, const std::string& title, const std::string& initialName,
                                      const std::vector<qFileFilter>& filters, int& /*filterIndex*/, std::string& path,
                                      qWindow* owner) {
        return fileDialog(kind, title, initialName, filters, path, owner);
    }
    // A folder chooser with the title, starting in startFolder. True with
    // the chosen folder (ending in '/'); false (path empty) when cancelled.
    virtual bool folderDialog(const std::string& title, const std::string& startFolder, std::string& path,
                              qWindow* owner) = 0;
    // The default sound of a refused action.
    virtual void beep() = 0;

private:
    qWindow* mainWindow_ = nullptr;
};

// The service in use: the one installed last, else a headless one that
// writes to standard error and always takes the defaults.
qUserInterface& qUI();
// Installs a service (null: back to the built-in headless one); answers the
// one that was in use. The caller keeps ownership.
qUserInterface* qSetUI(qUserInterface* ui);

// Installs a service for the length of a scope.
class qUIScope {
public:
    explicit qUIScope(qUserInterface& ui) : previous_(qSetUI(&ui)) {}
    ~qUIScope() { qSetUI(previous_); }
    qUIScope(const qUIScope&) = delete;
    qUIScope& operator=(const qUIScope&) = delete;

private:
    qUserInterface* previous_;
};

enum class qUIRequestKind { Message, Input, Menu, OpenFile, SaveFile, Beep, Folder };

// One answer scripted for the headless service.
struct qUIAnswer {
    qUIRequestKind kind = qUIRequestKind::Message;
    int32_t button = 0;      // Message: the pressed button
    bool accepted = false;   // Input, OpenFile, SaveFile: OK (true) or Cancel
    std::string text;        // Input: the entered text; files: the chosen path
    int choice = -1;         // Menu: item index from 0, -1 dismissed
    int filter = 0;          // files: the file type chosen (from 1); 0 keeps the one shown
};

// What the headless service was asked and what it answered.
struct qUIRequest {
    qUIRequestKind kind = qUIRequestKind::Message;
    std::string caption;     // message caption, prompt caption, dialog title
    std::string text;        // message text, prompt text, initial file name, start folder
    uint32_t style = 0;      // Message
    qWindow* owner = nullptr;  // after a null owner was replaced by the main frame
    int x = 0, y = 0;        // Menu
    std::vector<std::string> items;     // Menu
    std::vector<qFileFilter> filters;   // files
    int filterIndex = 1;     // files: the type shown first (from 1)
    // The answer given.
    int32_t button = 0;
    bool accepted = false;
    std::string answerText;
    int choice = -1;
    int chosenFilter = 1;    // files: the type chosen
    bool scripted = false;   // true when a scripted answer was used
};

// The headless service. Without a script every request takes its default:
// a message box its default button, a prompt OK with its preset text, a
// popup menu no choice, a file dialog Cancel. Scripted answers are used in
// order; an answer of the wrong kind (or a button the box does not show) is
// a mismatch: counted, reported on the echo stream, and the default is
// used. A wrong-kind answer stays queued for the next request.
class qHeadlessUI : public qUserInterface {
public:
    // echo: where requests are written (null: nowhere).
    explicit qHeadlessUI(std::FILE* echo = stderr) : echo_(echo) {}

    void setEcho(std::FILE* echo) { echo_ = echo; }
    // The echo writes the requests' texts (captions, messages, prompts,
    // menu items, the text answered) as UTF-8 instead of the system's 1252
    // bytes, and paths as the file system's; either with a control byte or
    // a byte that is not UTF-8 as \xHH, so that nothing reaches a terminal raw.
    void setEchoUtf8(bool on) { echoUtf8_ = on; }

    // Script.
    void answerButton(int32_t button);
    void answerInput(const std::string& text);  // OK with this text
    void cancelInput();
    void answerMenu(int choice);                  // index from 0; -1 dismisses
    void answerOpenFile(const std::string& path); // empty path: Cancel
    void answerSaveFile(const std::string& path); // empty path: Cancel
    // The Save As dialog's choice with the file type chosen (from 1).
    void answerSaveFile(const std::string& path, int filter);
    void answerFolder(const std::string& path);   // empty path: Cancel
    void answer(const qUIAnswer& a) { script_.push_back(a); }
    std::size_t pendingAnswers() const { return script_.size(); }
    void clearScript() { script_.clear(); }

    // Record.
    const std::vector<qUIRequest>& requests() const { return requests_; }
    void clearRequests() { requests_.clear(); }
    int mismatches() const { return mismatches_; }

    int32_t messageBox(const std::string& text, const std::string& caption, uint32_t style,
                       qWindow* owner) override;
    bool inputText(const std::string& caption, const std::string& prompt, std::string& text,
                   std::size_t maxLength, qWindow* owner) override;
    int popupMenu(int x, int y, const std::vector<std::string>& items, qWindow* owner) override;
    bool fileDialog(qFileDialogKind kind, const std::string& title, const std::string& initialName,
                    const std::vector<qFileFilter>& filters, std::string& path, qWindow* owner) override;
    bool fileDialogWithFilter(qFileDialogKind kind, const std::string& title, const std::string& initialName,
                              const std::vector<qFileFilter>& filters, int& filterIndex, std::string& path,
                              qWindow* owner) override;
    bool folderDialog(const std::string& title, const std::string& startFolder, std::string& path,
                      qWindow* owner) override;
    void beep() override;

private:
    // The next scripted answer when it is of this kind.
    bool takeAnswer(qUIRequestKind kind, qUIAnswer& out);
    void mismatch(const char* what);
    // A text of a request, and a path, as the echo writes them.
    std::string shown(const std::string& text) const;
    std::string shownPath(const std::string& path) const;

    std::FILE* echo_;
    bool echoUtf8_ = false;
    std::deque<qUIAnswer> script_;
    std::vector<qUIRequest> requests_;
    int mismatches_ = 0;
};

// A menu of the toolkit (the File menu's recent-file entries are kept in
// one). Items are found by their command identifier.
class qMenu {
public:
    virtual ~qMenu() = default;
    virtual void appendSeparator() = 0;
    virtual void appendItem(int id, const std::string& text) = 0;
    virtual bool hasItem(int id) const = 0;
    virtual void deleteItem(int id) = 0;
};

// A menu kept in memory, for headless runs and tests.
class qHeadlessMenu : public qMenu {
public:
    struct Item {
        bool separator = false;
        int id = 0;
        std::string text;
    };
    void appendSeparator() override;
    void appendItem(int id, const std::string& text) override;
    bool hasItem(int id) const override;
    void deleteItem(int id) override;
    const std::vector<Item>& items() const { return items_; }

private:
    std::vector<Item> items_;
};
