// qInspDlg: the variable inspector, a modeless dialog (at most one per
// program window) that shows one run-time variable - kind, type, rank,
// lengths, and its values one dimension at a time in a data pane. It
// follows the variable through the executor's frames by the texts of its
// module, function and variable names; it binds to a function instance
// whose names match and looks the variable up in it.
//
// The executor frees recursion copies on return and a relink destroys
// modules, so a bound function instance is checked against the executor's
// live frames and modules before every use; a dead binding falls back to
// "names remembered, nothing bound" and the labels show "?".
//
// Built in code from the controls of dialog 4302, dialog units converted
// with the dialog font; data pane, scrollers and index buttons in
// qdatapane.h.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/qt/zcontrols.h"

class qDataPane;
class qDataHorizScroller;
class qDataVertScroller;
class qExecutor;
class qExFunction;
class qExModule;
class qIndexDownButton;
class qIndexUpButton;
struct qVar;

class qInspDlg : public zDialogWindow {
public:
    using CloseCallback = std::function<int()>;

    qInspDlg(zWindow* owner, qExecutor* executor, qExFunction* function, const char* variableName,
             const std::string& programName, CloseCallback closeCallback);
    ~qInspDlg() override;

    // ---- fields ----
    int32_t updating = 0;
    int32_t constructed = 0;
    int32_t refreshTaskActive = 0;
    int32_t programRunning = 0;
    int32_t callTemporary = 0;
    int32_t mainVariable = 0;
    zButton* updateButton = nullptr;
    zCheckControl* watchBox = nullptr;
    zLabelText *watchLabel = nullptr, *executionLabel = nullptr;
    zLabelText *kindLabel = nullptr, *typeLabel = nullptr, *dimLabel = nullptr, *lengthLabel = nullptr;
    zLabelText *dimHeader = nullptr, *indexHeader = nullptr;
    zEditField* nameEdit = nullptr;
    zRadioButton* radios[8] = {};
    qIndexUpButton* upButtons[8] = {};
    qIndexDownButton* downButtons[8] = {};
    zEditField* indexEdits[8] = {};
    zScrollBar *horizontalBar = nullptr, *verticalBar = nullptr;
    std::string indexTexts[8];
    int32_t indexes[8] = {};
    uint32_t shownLengths[8] = {};
    std::string moduleName, functionName, variableName;
    qDataPane* dataPane = nullptr;
    int32_t variableIndex = -1;
    qVar* variable = nullptr;
    qExecutor* executor = nullptr;
    qExFunction* boundFunction = nullptr;
    qExFunction* shownExecutionPoint = nullptr;
    int32_t selectedRadio = 241;
    int32_t firstIndex = 1;
    int32_t shownKind = 99, shownType = 99, shownRank = 99;
    int32_t watch = 1;
    // When watchRefresh last refreshed (the toolkit's clock), or -1.
    int64_t lastWatchRefresh = -1;

    // ---- the owner's calls ----
    void setVariable(qExFunction* function, const char* name);
    void setExecutor(qExecutor* e);
    void rebindFunction(qExModule* module);
    int refresh();
    // The Watch refresh of a running program, from the idle list: a
    // refresh when the last one is a frame of the screen's pace old
    // (kWatchFrameMs), nothing before (a program of short statements
    // changes the variable far more often than anyone can read it).
    int watchRefresh();
    // The screen's pace the Watch refresh keeps, in ms: about 30 a second.
    static constexpr int64_t kWatchFrameMs = 33;
    void setRunning(bool flag);
    void setProgramName(const std::string& name);
    // The owner goes: no callback any more.
    void detachOwner() { closeCallback_ = nullptr; }

    // ---- internal operations (public for the pane, scrollers and tests) ----
    void resolveVariable();
    void dropStaleVariable();
    void showVariable();
    void showIndexControls();
    void hideIndexControls();
    void updateWatchLabel();
    void updateExecutionLabel();
    void setRefreshTask(bool on);
    void selectIndexValue(int value);
    int onUpdateClicked();
    void onWatchClicked();
    void onNameChanged();
    void onIndexChanged(int controlId);
    void onIndexKillFocus(int row);
    // Whether a function instance is one the executor still holds: a frame
    // of its call chain, or a function of a module it runs or links.
    bool isLiveInstance(const qExFunction* f) const;

    int onCloseBox() override;
    int draw(const zRect& update) override;
    // The dialog-unit conversion of the dialog's font.
    zRect dialogRect(int x, int y, int w, int h) const;

    std::unique_ptr<qDataVertScroller> vertScroller;
    std::unique_ptr<qDataHorizScroller> horizScroller;

private:
    void bindNames(qExFunction* function);
    void setPaneVariable(qVar* v);
    void layoutIndexes(bool relayout);
    void closeNow();
    CloseCallback closeCallback_;
    std::unique_ptr<qDataPane> dataPaneOwned_;
    std::vector<std::unique_ptr<zControl>> controls_;
    std::vector<std::unique_ptr<zWindow>> buttons_;
    int baseX_ = 6, baseY_ = 13;
};

// The module entry name that owns a compiled module ("" when none).
std::string qOwnerModuleName(const qExModule* module);
