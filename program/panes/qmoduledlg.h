// qModuleDlg: the "Modules" window of a program - the module list shown in
// a module pane with Name and File fields above it, buttons to reload,
// insert, remove, open, close and move entries, and the list's folder with
// its Auto box. Only the top list can be edited, and only while nothing
// runs; opening and closing modules works at every level. Everything that
// touches editors, tabs and menus goes to the program window as an action
// in the shown list (qProgram::onModuleListAction).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/qt/zcontrols.h"
#include "platform/qt/zmdiframe.h"

class qModEditLine;
class qModuleList;
class qModulePane;
class qNameTip;
class qProgram;

class qModuleDlg : public zMDIChildFrame {
public:
    qModuleDlg(qProgram* program, qModuleList** shownListPlace, const std::string& programName);
    ~qModuleDlg() override;

    qModuleList** shownListPlace;
    qProgram* program;
    qModulePane* pane = nullptr;
    zButton *moveUpButton = nullptr, *moveDownButton = nullptr, *reloadButton = nullptr, *insertButton = nullptr,
            *removeButton = nullptr, *openButton = nullptr, *closeModuleButton = nullptr, *browseButton = nullptr,
            *folderBrowseButton = nullptr;
    qModEditLine *nameEdit = nullptr, *fileEdit = nullptr;
    zEditField* folderEdit = nullptr;
    zCheckControl* autoBox = nullptr;
    int32_t autoValue = 0;
    qNameTip* tip = nullptr;
    int32_t nameTipX = 0, nameTipY = 0, fileTipX = 0, fileTipY = 0;
    std::string nameText, fileText, folderText, captionText;
    int32_t isActive = 0;
    int32_t editingEnabled = 1;
    int32_t fileTipShown = 0, nameTipShown = 0;
    int32_t busy = 0;
    int32_t closing = 0;

    qModuleList* list() const { return *shownListPlace; }
    bool topShown() const;
    void setProgramName(const std::string& name);
    void setEditingEnabled(bool on);
    void updateForRunState(bool on);
    // The module pane shows the list again (after a reload).
    void refreshPane();
    void onPaneNotify(int code);
    void onTyped(qModEditLine* field);
    void onFieldFocusLost(qModEditLine* field);

    // Buttons.
    void onReload();
    void onMove(bool up);
    void onInsert();
    void onRemove();
    void onOpenModule();
    void onCloseModule();
    void onBrowse();
    void onBrowseFolder();
    void onAuto();

    // The dialog took the focus: the shared menus and tool bar show what
    // applies to it.
    void onDialogFocus();
    // Menu commands, accelerators and the program's control commands go to
    // the program window.
    int onCommand(int id, int code) override;
    void onMdiActivate(bool active) override;
    bool onClose() override;
    void onClientSize(int width, int height) override;

    // The caption's chain of names for a list below the top.
    std::string chainOfNames() const;
    std::string captionShown() const { return caption_; }

private:
    int sendAction(int code, int index);
    // The program window's caption and modified state follow what a
    // handler changed in the list ("*" while it has changes to save).
    void showListChanges();
    void showTip(bool file);
    void hideTip();
    // The name or file field shows the entry's text again (what was typed
    // given up) and the field's tip goes.
    void showFieldAgain(bool file);
    void fillFields();
    zRect du(int x, int y, int w, int h) const;
    std::unique_ptr<zPane> client_;
    std::vector<std::unique_ptr<zWindow>> owned_;
    std::unique_ptr<qModulePane> paneOwned_;
    std::unique_ptr<qNameTip> tipOwned_;
    std::string caption_;
    int baseX_ = 6, baseY_ = 13;
};
