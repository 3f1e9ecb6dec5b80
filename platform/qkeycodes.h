// Key, modifier and scroll codes the panes receive. Key numbers are the
// Windows virtual-key numbers the editors' key tables are written in; the
// toolkit turns its own key events into these before a pane sees them.
#pragma once

#include <cstdint>

enum : int {
    qVK_BACK = 8,
    qVK_TAB = 9,
    qVK_RETURN = 13,
    qVK_SHIFT = 16,
    qVK_CONTROL = 17,
    qVK_MENU = 18,  // Alt
    qVK_ESCAPE = 27,
    qVK_SPACE = 32,
    qVK_PRIOR = 33,  // Page Up
    qVK_NEXT = 34,   // Page Down
    qVK_END = 35,
    qVK_HOME = 36,
    qVK_LEFT = 37,
    qVK_UP = 38,
    qVK_RIGHT = 39,
    qVK_DOWN = 40,
    qVK_SELECT = 41,
    qVK_PRINT = 42,
    qVK_EXECUTE = 43,
    qVK_SNAPSHOT = 44,
    qVK_INSERT = 45,
    qVK_DELETE = 46,
    qVK_F1 = 112,    // F1 to F12 are 112 to 123
    qVK_F12 = 123,
    qVK_OEM_PLUS = 187,
    qVK_OEM_MINUS = 189,
    qVK_OEM_COMMA = 188,   // the key with ',' and '<'
    qVK_OEM_PERIOD = 190,  // the key with '.' and '>'
    qVK_OEM_4 = 219,       // the key with '[' and '{'
    qVK_OEM_6 = 221,       // the key with ']' and '}'
};

// Modifier state with a key-down.
enum : uint32_t {
    qMOD_SHIFT = 1,
    qMOD_CONTROL = 2,
    qMOD_ALT = 4,
};

// Mouse buttons of a button event.
enum class qMouseButton { Left, Right, Middle };

// Scroll-bar notification codes.
enum : int {
    qSB_LINEUP = 0,
    qSB_LINEDOWN = 1,
    qSB_PAGEUP = 2,
    qSB_PAGEDOWN = 3,
    qSB_THUMBPOSITION = 4,
    qSB_THUMBTRACK = 5,
    qSB_TOP = 6,
    qSB_BOTTOM = 7,
    qSB_ENDSCROLL = 8,
};

// Scroll bars.
enum : int {
    qSB_HORZ = 0,
    qSB_VERT = 1,
};

// What a scroll-information update sets.
enum : uint32_t {
    qSIF_RANGE = 0x1,
    qSIF_PAGE = 0x2,
    qSIF_POS = 0x4,
    qSIF_DISABLENOSCROLL = 0x8,
    qSIF_TRACKPOS = 0x10,
    qSIF_ALL = 0x17,
};

// The wheel-lines setting that means "one screen a notch".
constexpr int qWHEEL_PAGESCROLL = -1;
// One wheel notch.
constexpr int qWHEEL_DELTA = 120;
