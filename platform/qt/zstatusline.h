// The status line of the toolkit: text items known by id, right-docked
// items of fixed width (each new one to the left of those before it; one
// whose text is wider grows to show it whole) and one item filling the
// rest on the left. The filling item can be the menu
// help item: while the user moves through the menus it shows the status
// tip of the highlighted command and gets its own text back afterwards.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/qt/zwindow.h"

enum : uint32_t {
    zSTATUS_CENTER = 4,       // text centred in the item
    zSTATUS_MESSAGE = 0x401,  // left-aligned message text
};

class zStatusLineEZ : public zWindow {
public:
    // A status line in `parent` (a margin frame) with no items.
    explicit zStatusLineEZ(zWindow* parent);
    ~zStatusLineEZ() override;

    // A right-docked item `width` pixels wide, wider while its text needs
    // more (the text's extent plus 8 pixels); fill: the item that takes the
    // rest (one a line).
    void addItem(int id, int width, uint32_t style, bool fill = false);
    bool hasItem(int id) const;
    // Sets the item's text and redraws it at once.
    void setItemText(int id, const std::string& text);
    std::string itemText(int id) const;
    // Width of a text in the line's current font.
    int textWidth(const std::string& text) const;
    // The desktop's interface face at `points`; the line's height follows.
    void setUiFont(int points);
    int preferredHeight() const;
    void setMargins(int horizontal, int vertical);
    void setColors(zColor background, zColor text);

    // Menu help: the item that shows command hints, or -1 to end it.
    void setMenuHelpItem(int id);
    int menuHelpItem() const;
    // Shows a hint in the menu help item (empty: gives the item back).
    void showMenuHelp(const std::string& text);

    // Item geometry in the line, and how often the item was painted.
    zRect itemRect(int id) const;
    int itemPaintCount(int id) const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};
