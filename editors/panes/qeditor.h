// qEditor: the program pane, the program editor as a program window shows
// it (a module, the Extra module or, read-only, the input file). It runs
// the Edit and Search commands the window passes on, most of them only
// after a free-memory check; keeps the Edit menu and the program bar's
// edit buttons in step; has an editable, a read-only and a locked state
// (a program running, or paused); prints; and finds, replaces and goes to
// a line through the shared Find, Replace and Go to Line dialogs, with a
// modeless box confirming each replacement from an idle task.
#pragma once

#include <memory>
#include <string>

#include "editors/panes/qprogeditor.h"

class qRepMsgDlg;

// Command ids of the Edit and Search menus.
enum : int {
    qCmdPrint = 8136, qCmdSaveProgram = 8131,
    qCmdUndo = 8201, qCmdRedo = 8202, qCmdCut = 8203, qCmdCopy = 8204, qCmdPaste = 8205,
    qCmdPasteSpecial = 8206, qCmdDelete = 8207, qCmdDeleteLine = 8208, qCmdSelectAll = 8209,
    qCmdClearDraft = 8210, qCmdClearExtra = 8211, qCmdBlock = 8212, qCmdFold = 8213,
    qCmdFind = 8301, qCmdFindAgain = 8302, qCmdReplace = 8303, qCmdReplaceAgain = 8304,
    qCmdGoToTop = 8305, qCmdGoToEnd = 8306, qCmdGoToLine = 8307,
};

// Program-bar items the pane sets.
enum : int {
    qBarSave = 2, qBarPrint = 5, qBarUndo = 6, qBarRedo = 7, qBarCut = 8, qBarCopy = 9, qBarPaste = 10,
    qBarBlock = 11, qBarFind = 12, qBarFindAgain = 13, qBarReplace = 14, qBarReplaceAgain = 15,
};

class qEditor : public qProgEditor {
public:
    // Below this many free bytes the pane refuses its larger commands.
    static constexpr uint64_t lowMemoryBytes = 262144;

    // Module panes: (0, 500, 0); the input file: (0, 0, 1), read-only.
    qEditor(zWindow* parent, qProgramSite* site, int maxLines, int maxLineLength, int readOnly);
    ~qEditor() override;

    int32_t paneEditable = 1;
    int32_t verifyRunning = 0;
    int32_t verifyTaskActive = 0;
    int32_t paneLocked = 0;
    std::unique_ptr<qRepMsgDlg> verifyBox;

    // Editable (1) or read-only (0); ends the locked state.
    void setEditable(int flag);
    // Locked while a running program is paused: read-only, Print on, the
    // locked cursor.
    void lockForRun();
    // Runs an Edit or Search command: 1 when the pane took it (also when
    // the memory check refused it), 0 when it is the window's.
    int doEditCommand(int id);
    // The Edit and Search items of the main menu from the pane's state.
    void updateEditMenu();
    // Prints the text or the selection under the module's name.
    void printProgram(const std::string& moduleName);

    // The search commands (the dialogs run over the pane's window).
    void findCommand();
    void findAgain();
    void replaceCommand();
    void replaceAgain();
    void replaceDirectly();
    void startConfirmedReplace();
    void goToLineCommand();
    // One step of the confirmed replace; the idle task calls it.
    int confirmStep();
    // Closes a confirmed replace in progress.
    void finishConfirmedReplace();

    void activate() override { setActiveCursor(); }
    void deactivate() override { setInactiveCursor(); }
    void onUndoStateChanged() override;
    void onSelectionChanged() override;
    void onClipboardChanged() override;
    int onFocus(bool gained) override;
    // The pane's window became active (the program window passes it on):
    // the pane takes the focus, sets up the bar and becomes the active pane.
    void onActivate();

    void updateToolBar();
    void setupToolBar();
    void updateEditButtons();

private:
    bool memoryLow();
    // The commands that wait while the editor is busy (Replace All).
    static bool refusedWhileBusy(int id);
    void notFound(const std::string& text, bool up, const char* caption);
    void setConfirmTask(bool on);
};
