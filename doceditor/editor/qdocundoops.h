// The document editor's own undo records: everything an editing command
// changes besides paragraph text is logged as one of these in the line
// store's operation log (op code = record code + 6), with the saved data the
// record's layout gives. Old values come before new ones; every record with
// data ends with a 0 byte counted in its length.
#pragma once

enum qDocUndoOp : int {
    UNDO_PRINTER_PAGE = 1,          // F: new usePrinterPage
    UNDO_PAGE_SIZE = 2,             // D: page width, height
    UNDO_SIDE_MARGINS = 3,          // D: left, right margin
    UNDO_TOP_BOTTOM_MARGINS = 4,    // D: top, bottom margin
    UNDO_HEADER_DISTANCE = 5,       // D: header distance, 0
    UNDO_FOOTER_DISTANCE = 6,       // D: footer distance, 0
    UNDO_ODD_EVEN_HEADER = 7,       // B: left-page header enabled
    UNDO_FIRST_PAGE_HEADER = 8,     // B: first-page header enabled
    UNDO_ODD_EVEN_FOOTER = 9,       // B: left-page footer enabled
    UNDO_FIRST_PAGE_FOOTER = 10,    // B: first-page footer enabled
    UNDO_AVOID_WIDOWS = 11,         // F
    UNDO_AVOID_ORPHANS = 12,        // F
    UNDO_STYLE = 13,                // S: two qStyleAttr (index: style)
    UNDO_PARA_STYLE = 14,           // B: style index (index: paragraph)
    UNDO_PARA_ATTR = 15,            // S: two qParaAttr
    UNDO_PARA_CHAR_ATTR = 16,       // S: two qCharAttr, the paragraph's defaults
    UNDO_ALIGNMENT = 17,            // B
    UNDO_FIRST_INDENT = 18,         // I: floats
    UNDO_LEFT_INDENT = 19,          // I
    UNDO_RIGHT_INDENT = 20,         // I
    UNDO_TABS = 21,                 // S: two qTabArray
    UNDO_SPACE_BEFORE = 22,         // B
    UNDO_SPACE_AFTER = 23,          // B
    UNDO_LINE_SPACING = 24,         // B
    UNDO_KEEP_TOGETHER = 25,        // B: bits 0-1 restored
    UNDO_KEEP_WITH_NEXT = 26,       // B: bits 2-3 restored
    UNDO_FIGURE_NUMBERS = 27,       // I: position, delta
    UNDO_TABLE_NUMBERS = 28,        // I
    UNDO_REFERENCE_NUMBERS = 29,    // I
    UNDO_EQUATION_NUMBERS = 30,     // I
    UNDO_OBJECT_SIZE = 31,          // D: width, height (index: object)
    UNDO_OBJECT_SETTINGS = 32,      // T: settings before and after
    UNDO_OBJECT_RELEASED = 33,      // the entry lost its live bit
    UNDO_OBJECT_ADDED = 34,         // the entry became live
    UNDO_VIEW_MARGINS = 35,         // F
    UNDO_VIEW_WHOLE_PAGE = 36,      // F
    UNDO_LAYOUT_CURSOR = 37,        // C: layout restart point before the step
    UNDO_RELAYOUT_FROM = 38,        // layout restarts at the paragraph
    UNDO_RULER_MARGINS = 39,        // margins changed from the ruler
    UNDO_TABLE_ENTRY = 40,          // E: a colour or font entry a format added (index: entry)
    UNDO_PAGE_LAYOUT = 41,          // B: rewrap, repaginate
    UNDO_REPAINT_PARA = 42,
    UNDO_HEADERS = 43,
    UNDO_FOOTERS = 44,
    UNDO_CHAIN_BACK = 45,           // first record of a chained step's second group
    UNDO_CHAIN_FORWARD = 46,        // last record of its first group
};

// Layout E of UNDO_TABLE_ENTRY: byte 0 the table (0 colours, 1 fonts);
// int16 count before, int16 count after; the entry before, the entry after;
// 0. A colour entry is its 5 bytes (used, red, green, blue, spare); a font
// item its used byte, int16 list index, int16 name length and the name's
// bytes.
enum : int { UNDO_TABLE_COLORS = 0, UNDO_TABLE_FONTS = 1 };

// Byte sizes of the fixed layouts, the final 0 included.
enum : int {
    UNDO_LEN_FLAG = 2,
    UNDO_LEN_BYTES = 3,
    UNDO_LEN_INTS = 9,
    UNDO_LEN_DOUBLES = 33,
    UNDO_LEN_CURSOR = 34,
    UNDO_CURSOR_SNAPSHOT = 33,
};
