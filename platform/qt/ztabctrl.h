// A tab strip: tabs with a text and an integer key each (the key rides in
// the tab's data), drawn at the top or the bottom of the strip. Selecting a
// tab - by the user or by the program - calls the selection handler with
// the new tab's key; the strip itself never takes the focus for long (its
// focus handler may pass it on).
#pragma once

#include <functional>
#include <string>

#include "platform/qt/zwindow.h"

class zTabCtrl : public zWindow {
public:
    // tabsBelow: the tabs hang from the strip's top edge, for a strip under
    // its area.
    zTabCtrl(zWindow* parent, bool tabsBelow, int id = 0);
    ~zTabCtrl() override;

    int tabCount() const;
    // Appends a tab; answers its position.
    int addTab(const std::string& text, int key);
    std::string tabText(int position) const;
    int tabKey(int position) const;
    // The position of the tab with the key, -1 when none has it.
    int findKey(int key) const;
    // Selects the tab with the key (false when none has it); no key
    // selected: no tab selected (only possible for an empty strip in Qt, so
    // the strip remembers "none" itself).
    bool selectKey(int key);
    void selectNone();
    // The key of the selected tab; `none` when no tab is selected.
    int selectedKey(int none = -32768) const;
    bool setTabText(int key, const std::string& text);
    // Removes every tab without calling the selection handler.
    void clearTabs();
    // The font: face and height in points, weight 400 or 700.
    void setTabFont(const std::string& face, int points, int weight);

    // Called with the key of a newly selected tab.
    void setSelectionHandler(std::function<void(int key)> h) { onSelect_ = std::move(h); }
    // Called when the strip gets the keyboard focus.
    void setFocusHandler(std::function<void()> h) { onFocus_ = std::move(h); }

    // Toolkit side.
    void notifySelected(int position);
    void notifyFocus() {
        if (onFocus_) onFocus_();
    }

private:
    std::function<void(int)> onSelect_;
    std::function<void()> onFocus_;
    bool quiet_ = false;
    bool none_ = true;
};
