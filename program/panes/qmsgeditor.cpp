// The message pane: writers, selection, the idle selection, painting and
// input of a read-only text editor.
#include "program/panes/qmsgeditor.h"

#include "platform/qkeycodes.h"
#include "platform/qt/zapp.h"
#include "platform/qt/zdisplay.h"
#include "program/qmoduleeditor.h"
#include "program/qmoduleentry.h"
#include "ui/qpanescroller.h"

namespace {

// Whether the module's text is the one the editor shows.
bool moduleShownIn(qModule* module, const qModuleEditor* editor) {
    // The cast gives null for a null module and for a module that is not a qModuleEntry, so both
    // count as not shown. The comparison is by editor object, taken from the entry's first
    // instance.
    auto* entry = dynamic_cast<qModuleEntry*>(module);
    return entry && editor && entry->firstInstance()->editor.get() == editor;
}

}  // namespace

void qMsgEditor::Lines::linesChanged() {
    pane_.updateScrollRange();
    pane_.repaintAll();
}

// Both rows need repainting because drawLine takes the highlight from selectedLine: the old row
// has to lose it and the new one to gain it. Either number may be negative, as repaintLine ignores
// it.
void qMsgEditor::Lines::selectionMoved(int32_t old, int32_t now) {
    pane_.repaintLine(old);
    pane_.repaintLine(now);
}

// The host may be null, since each call through it here is guarded. lines_ keeps a reference to
// this pane and writes its text through it.
qMsgEditor::qMsgEditor(zWindow* parent, qMsgPaneHost* paneHost, zFont* screenFont)
    : qTextEditor(parent, qMessageLineLimit, qMessageLineLength, screenFont, nullptr), host(paneHost),
      lines_(*this) {
    setEditable(0);
    setCaretVisible(0);
    mouseSelectEnabled = 0;
    marginActive = 0;
    mouseCursorId = qCursorArrow;
    // The pane starts empty: no line until the first message.
    clearMessages();
}

// The idle task's lambda holds this pane's pointer, so it has to be removed before the pane goes,
// or the application would call into a destroyed object.
qMsgEditor::~qMsgEditor() { setSelectIdle(false); }

// ------------------------------------------------------------------ writers

int qMsgEditor::addError(int32_t line, int32_t shown, int32_t column, int16_t code, qModule* module) {
    return lines_.addError(line, shown, column, code, module);
}

int qMsgEditor::addWarning(int32_t line, int32_t shown, int32_t column, int16_t code, qModule* module) {
    return lines_.addWarning(line, shown, column, code, module);
}

int qMsgEditor::addNotice(int32_t line, int32_t shown, int32_t column, int16_t code, qModule* module) {
    return lines_.addNotice(line, shown, column, code, module);
}

int qMsgEditor::addLinkError(int32_t line, int16_t code, const char* text, qModule* module) {
    return lines_.addLinkError(line, code, text, module);
}

int qMsgEditor::addExecutionError(int32_t line, int32_t shown, int32_t column, int16_t code, const char* text,
                                  qModule* module, const char* variableName) {
    return lines_.addExecutionError(line, shown, column, code, text, module, variableName);
}

int qMsgEditor::addMessage(int32_t line, int32_t shown, int32_t column, int16_t code, const char* text,
                           qModule* module) {
    return lines_.addMessage(line, shown, column, code, text, module);
}

// The append functions return the pane so that a message can be put together in one chain, such as
// appendText("line ").appendLong(12).
qMsgEditor& qMsgEditor::appendText(const char* text) {
    lines_.appendText(text);
    return *this;
}

qMsgEditor& qMsgEditor::appendChar(char c) {
    lines_.appendChar(c);
    return *this;
}

qMsgEditor& qMsgEditor::appendLong(long value) {
    lines_.appendLong(value);
    return *this;
}

qMsgEditor& qMsgEditor::appendDouble(double value) {
    lines_.appendDouble(value);
    return *this;
}

// The compiler's sink form has no column, so 0 is passed, and the code is narrowed to 16 bits. The
// const is cast away because the message lines take a plain module pointer.
void qMsgEditor::addError(int textLine, int shownLine, int code, const qModule* module) {
    lines_.addError(textLine, shownLine, 0, int16_t(code), const_cast<qModule*>(module));
}

void qMsgEditor::addWarning(int textLine, int shownLine, int code, const qModule* module) {
    lines_.addWarning(textLine, shownLine, 0, int16_t(code), const_cast<qModule*>(module));
}

void qMsgEditor::addNotice(int textLine, int shownLine, int code, const qModule* module) {
    lines_.addNotice(textLine, shownLine, 0, int16_t(code), const_cast<qModule*>(module));
}

void qMsgEditor::addLinkError(int line, int code, const std::string& text, const qModule* owner) {
    lines_.addLinkError(line, int16_t(code), text.c_str(), const_cast<qModule*>(owner));
}

// ------------------------------------------------------------------ selection

void qMsgEditor::repaintLine(int32_t line) {
    // A negative line means no selection, and a line past the end can be left over from text since
    // removed. Neither may reach the fold list's conversion to a view row.
    if (line < 0 || line >= lineCount()) return;
    const int row = foldList.textLineToViewLine(line);
    repaintRows(row, row);
}

void qMsgEditor::markSelected() {
    const qErrorEntry* e = lines_.errorList.at(lines_.selectedLine);
    // Without the module test, the line number of a message about one module would mark an
    // unrelated line in another module's text.
    if (e && markEditor && moduleShownIn(e->module, markEditor)) markEditor->setErrorLine(e->line);
}

// selectedLine changes before the two repaints because drawLine reads it. A negative line only
// removes the highlight and follows nothing.
void qMsgEditor::selectMessage(int32_t line, bool follow) {
    const int32_t old = lines_.selectedLine;
    lines_.selectedLine = line;
    repaintLine(old);
    repaintLine(line);
    if (line < 0) return;
    // This comes before the focus test, so the source line is shown even when the selection is
    // stepped from outside the pane. The marker and the active pane change only while the pane has
    // the focus.
    if (follow && host) host->followMessage();
    if (follow && paneHasFocus()) {
        if (host) host->setActivePane(this);
        markSelected();
        setFocus();
        updateWindow();
    }
}

// Carets are placed by view row, which differs from the text line when lines are folded.
void qMsgEditor::caretToLine(int32_t line) {
    placeCaret(foldList.textLineToViewLine(line), 0);
}

void qMsgEditor::selectCurrent() {
    const int32_t current = lines_.currentLine;
    if (current < 0 || current == lines_.selectedLine) return;
    caretToLine(current);
    selectMessage(current, true);
}

void qMsgEditor::selectFirst(bool follow) {
    if (lines_.lineTotal == 0 || lines_.selectedLine == 0) return;
    caretToLine(0);
    selectMessage(0, follow);
}

void qMsgEditor::selectNext() {
    const int32_t next = lines_.selectedLine + 1;
    if (lines_.lineTotal == 0 || next >= int32_t(lines_.lineTotal)) return;
    caretToLine(next);
    // Selected at once, focus or not: the caller goes on to the line's
    // source (the caret's move would select it only at the next idle round).
    setSelectIdle(false);
    selectMessage(next, true);
}

void qMsgEditor::selectPrevious() {
    const int32_t previous = lines_.selectedLine - 1;
    if (lines_.lineTotal == 0 || previous < 0) return;
    caretToLine(previous);
    // Drops the selection the caret's move may have queued, as the line is selected directly below
    // and would otherwise be handled again at idle time.
    setSelectIdle(false);
    selectMessage(previous, true);
}

void qMsgEditor::clearMessages() {
    setSelectIdle(false);
    pendingLine = -1;
    lines_.clearMessages();
}

void qMsgEditor::removeModuleMessages(const qModule* module) {
    if (lines_.removeModuleMessages(module)) repaintAll();
}

// The caret decides the selection: a move onto another line selects it
// once the event that moved it is done.
void qMsgEditor::updateStatus() {
    if (lines_.lineTotal == 0) return;
    int row = 0, column = 0;
    getCaretPosition(row, column);
    const int line = foldList.viewLineToTextLine(row);
    if (line >= int(lines_.lineTotal)) {
        caretToLine(int32_t(lines_.lineTotal) - 1);
        return;
    }
    // Further moves before the idle moment only overwrite pendingLine, so holding an arrow key
    // down follows the last line reached and not each one passed.
    if (line != lines_.selectedLine) {
        pendingLine = line;
        setSelectIdle(true);
    }
}

// Repeated calls with the same value do nothing, so at most one task is registered. The address of
// idleTaskSet identifies the task when it is removed.
void qMsgEditor::setSelectIdle(bool on) {
    if (on && !idleTaskSet) {
        zApp::instance().addIdleTask(&idleTaskSet, [this] { return onSelectIdle(); });
        idleTaskSet = 1;
    } else if (!on && idleTaskSet) {
        zApp::instance().removeIdleTask(&idleTaskSet);
        idleTaskSet = 0;
    }
}

// The task removes itself first and so runs once per request. The range is tested here because
// messages may have been removed since the line was queued.
int qMsgEditor::onSelectIdle() {
    setSelectIdle(false);
    if (pendingLine >= 0 && pendingLine < int32_t(lines_.lineTotal)) selectMessage(pendingLine, true);
    return 1;
}

// ------------------------------------------------------------------ painting

void qMsgEditor::drawLine(int line, int column, int count, zPoint& point) {
    // The base call receives point by reference and may advance it, so the row's origin is kept
    // for the highlight.
    const zPoint at = point;
    qTextEditor::drawLine(line, column, count, point);
    if (line < 0 || line != lines_.selectedLine) return;
    zDisplay& d = display();
    const zRop rop = d.rop();
    // The XOR has to follow the base drawing, as it works on the pixels already there: white (255,
    // 255, 255) becomes (127, 255, 255). A second pass over the same pixels would undo it.
    d.setRop(zRop::XorPen);
    d.fillRect({clientArea.left, at.y, clientArea.right, at.y + lineHeight}, qMsgSelectionXor);
    d.setRop(rop);
}

// ------------------------------------------------------------------ input

int qMsgEditor::onKeyDown(int key, uint32_t modifiers) {
    // Left and Right scroll the view sideways and leave the caret, and with it the selection,
    // where it is. Other keys go to the base editor.
    if (key == qVK_LEFT) return scroller().columnLeft(), 1;
    if (key == qVK_RIGHT) return scroller().columnRight(), 1;
    return qTextEditor::onKeyDown(key, modifiers);
}

int qMsgEditor::onChar(uint8_t ch) {
    // Read-only: only Enter acts - it clears the marker and goes to the
    // module's text.
    if (ch == 13 && !(charModifiers() & (qMOD_ALT | qMOD_CONTROL | qMOD_SHIFT)) && markEditor) {
        markEditor->setErrorLine(-1);
        markEditor->takeFocus();
    }
    return 1;
}

int qMsgEditor::onButtonDown(qMouseButton button, int x, int y, uint32_t modifiers, bool doubleClick) {
    // The click that brings the focus acts at once.
    if (!paneHasFocus()) setFocus();
    endFirstClick();
    const int r = qTextEditor::onButtonDown(button, x, y, modifiers, doubleClick);
    // A click on the line already selected (the one error a compile
    // selected, say) follows it again: the caret's move would not.
    if (lines_.lineTotal > 0 && !doubleClick) {
        // The base class has handled the click by now, so the caret's row is the clicked one. A
        // different line is left to updateStatus and the idle task.
        int row = 0, column = 0;
        getCaretPosition(row, column);
        const int line = foldList.viewLineToTextLine(row);
        if (line == lines_.selectedLine) selectMessage(line, true);
    }
    if (doubleClick && markEditor) {
        markEditor->setErrorLine(-1);
        markEditor->takeFocus();
    }
    return r;
}

int qMsgEditor::onFocus(bool gained) {
    const int r = qTextEditor::onFocus(gained);
    if (gained) {
        if (host) host->setActivePane(this);
        // Enter and a double click clear the marker on their way to the module editor, so it is
        // set again when the focus returns.
        if (lines_.selectedLine >= 0) markSelected();
        if (host) host->showPaneStatus("Message");
    }
    return r;
}
