// The user-interface service over Qt: message boxes from the style's
// buttons, icon and default button (Escape answers Cancel where the box
// shows one, else the default), the text prompt, popup menus, the Open
// and Save As dialogs and the beep. Captions and texts show valid
// multi-byte UTF-8 as UTF-8, anything else as 1252; paths stay the file
// system's bytes.
//
// The headless service stays the default (tavrun, tests of the core); the
// window program installs this one.
#pragma once

#include "platform/qui.h"

class zQtUI : public qUserInterface {
public:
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
};
