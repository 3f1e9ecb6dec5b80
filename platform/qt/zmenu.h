// A menu of the toolkit: the Qt implementation of the core's qMenu. Items
// are known by their command id; choosing one sends the id to the window
// set as the menu's command target.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/qui.h"

class QMenu;
class zWindow;

class zMenu : public qMenu {
public:
    explicit zMenu(const std::string& title = {});
    ~zMenu() override;

    void appendSeparator() override;
    void appendItem(int id, const std::string& text) override;
    bool hasItem(int id) const override;
    void deleteItem(int id) override;

    // A sub-menu after the items so far; its title is the item's text.
    // Items of sub-menus are found by id through the menu that holds them
    // (hasItem, enableItem, checkItem, deleteItem, trigger, ...).
    void appendSubmenu(zMenu* menu);  // the caller keeps it
    // The menu as laid out: items, separators and sub-menus (one level
    // down) with their texts and whether they show.
    struct Entry {
        int id = 0;  // 0 for separators and sub-menus
        std::string text;
        bool separator = false, submenu = false, shown = true;
        std::vector<Entry> children;  // a sub-menu's entries
    };
    std::vector<Entry> entries() const;
    void setItemText(int id, const std::string& text);
    // The hint shown for an item (its status tip and tool tip).
    void setItemHint(int id, const std::string& text);
    std::string itemHint(int id) const;
    void enableItem(int id, bool on);
    void checkItem(int id, bool on);
    // Shows or hides an item (a hidden one keeps its states and its id);
    // withSeparator: the separator just before it too.
    void setItemShown(int id, bool on, bool withSeparator = false);
    bool isItemShown(int id) const;  // false also for ids it does not hold
    bool isItemEnabled(int id) const;  // false also for ids it does not hold
    bool isItemChecked(int id) const;  // false also for ids it does not hold
    int itemCount() const;
    std::string title() const;
    // Items in order: id (0 for separators) and text as UTF-8.
    std::vector<std::pair<int, std::string>> items() const;

    // Where chosen items go: target->onCommand(id, 0).
    void setCommandTarget(zWindow* target) { target_ = target; }
    // Called before the menu shows (the window menu lists its children).
    void setAboutToShow(std::function<void()> f);
    // Chooses an item as a click would.
    bool trigger(int id);

    QMenu* qmenu() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    zWindow* target_ = nullptr;
};
