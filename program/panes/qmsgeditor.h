// qMsgEditor: the program window's message pane. A read-only text editor
// whose lines are the compiler's, the linker's and the run control's
// messages (qMessageLines keeps sections, prefixes and the error list);
// selecting a line - by a click, the arrow keys or the program window -
// marks the message's source line in the module editor the window shows.
// The caret is hidden; a caret move selects its line at the next idle
// moment, and the selected row is drawn XOR-ed with dark red.
//
// It receives compile messages (qCompileMessageSink) and link messages
// (qLinkMessageSink) directly. What it asks of the program window goes
// through qMsgPaneHost.
#pragma once

#include <cstdint>
#include <string>

#include "compiler/qcompilemessages.h"
#include "editors/panes/qtexteditor.h"
#include "interp/qlinker.h"
#include "program/qmessagelines.h"

class qModuleEditor;

class qMsgPaneHost {
public:
    virtual ~qMsgPaneHost() = default;
    // Makes the pane the window's active pane (also when it already is).
    virtual void setActivePane(qPane* pane) = 0;
    // The status bar: its position and modified fields emptied, the text in
    // its message field.
    virtual void showPaneStatus(const std::string& message) = 0;
    // A message line was selected to be followed: its source line is shown
    // in its module's editor (tab, caret and selection), the focus staying
    // where it is.
    virtual void followMessage() {}
};

// The red of the selected row's XOR.
inline constexpr zColor qMsgSelectionXor = zRGB(128, 0, 0);

class qMsgEditor : public qTextEditor, public qCompileMessageSink, public qLinkMessageSink {
public:
    // 32000 lines of at most 500 characters in the screen font (null: the
    // desktop's fixed font); not editable, no caret, no drag selection, no
    // margin, the arrow cursor.
    qMsgEditor(zWindow* parent, qMsgPaneHost* host, zFont* screenFont = nullptr);
    ~qMsgEditor() override;

    // ---- state ----
    int32_t pendingLine = -1;         // the line the idle task selects
    int32_t idleTaskSet = 0;
    qModuleEditor* markEditor = nullptr;  // the module editor the window shows
    qMsgPaneHost* host = nullptr;

    qMessageLines& messages() { return lines_; }
    qErrorList& errorList() { return lines_.errorList; }
    int32_t selectedLine() const { return lines_.selectedLine; }
    int32_t currentLine() const { return lines_.currentLine; }
    uint32_t lineTotal() const { return lines_.lineTotal; }

    // ---- writers ----
    int addError(int32_t line, int32_t shown, int32_t column, int16_t code, qModule* module);
    int addWarning(int32_t line, int32_t shown, int32_t column, int16_t code, qModule* module);
    int addNotice(int32_t line, int32_t shown, int32_t column, int16_t code, qModule* module);
    int addLinkError(int32_t line, int16_t code, const char* text, qModule* module);
    int addExecutionError(int32_t line, int32_t shown, int32_t column, int16_t code, const char* text,
                          qModule* module, const char* variableName);
    int addMessage(int32_t line, int32_t shown, int32_t column, int16_t code, const char* text, qModule* module);
    qMsgEditor& appendText(const char* text) override;
    qMsgEditor& appendChar(char c) override;
    qMsgEditor& appendLong(long value) override;
    qMsgEditor& appendDouble(double value);

    // ---- the compiler's and the linker's sinks ----
    void addError(int textLine, int shownLine, int code, const qModule* module) override;
    void addWarning(int textLine, int shownLine, int code, const qModule* module) override;
    void addNotice(int textLine, int shownLine, int code, const qModule* module) override;
    void addLinkError(int line, int code, const std::string& text, const qModule* owner) override;

    // ---- queries (the current line stands in for no selection) ----
    qModule* selectedModule() { return lines_.selectedModule(); }
    int32_t selectedSourceLine() { return lines_.selectedSourceLine(); }
    int32_t selectedColumn() { return lines_.selectedColumn(); }
    int32_t selectedCode() { return lines_.selectedCode(); }

    // ---- selection and upkeep ----
    void selectMessage(int32_t line, bool follow);
    void selectCurrent();
    void selectFirst(bool follow);
    void selectNext();
    void selectPrevious();
    void clearMessages();
    void removeModuleMessages(const qModule* module);

    // ---- editor and pane overrides ----
    void updateStatus() override;
    void drawLine(int line, int column, int count, zPoint& point) override;
    int onKeyDown(int key, uint32_t modifiers) override;
    int onChar(uint8_t ch) override;
    int onButtonDown(qMouseButton button, int x, int y, uint32_t modifiers, bool doubleClick) override;
    int onFocus(bool gained) override;

private:
    class Lines : public qMessageLines {
    public:
        Lines(qMsgEditor& pane) : qMessageLines(pane), pane_(pane) {}

    protected:
        void linesChanged() override;
        void selectionMoved(int32_t old, int32_t now) override;

    private:
        qMsgEditor& pane_;
    };

    void repaintLine(int32_t line);
    // Marks the selected message's source line when its module is the one
    // markEditor shows.
    void markSelected();
    void setSelectIdle(bool on);
    int onSelectIdle();
    // Puts the caret at the start of a message line.
    void caretToLine(int32_t line);

    Lines lines_;
};
