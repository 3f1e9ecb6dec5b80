// The document editor's deferred operations: the codes its idle step runs
// from the queue, each with two int32 arguments (unused ones are 0).
#pragma once

enum qDocOpCode : int {
    DOP_PRINTER_PAGE = 0,       // take the printable page from the printer
    DOP_SPECIAL_CHARS = 1,      // on/off: show special characters
    DOP_WHOLE_PAGE = 2,         // on/off, record-undo: whole-page view
    DOP_MARGINS = 3,            // on/off, record-undo: top and bottom margins shown
    DOP_RULER_FORMAT = 4,       // which: 1 indents and tabs, 0 page margins from the ruler
    DOP_APPLY_STYLE = 6,        // style index: style of the selected paragraphs
    DOP_ALIGNMENT = 7,          // 0-3: alignment of the selected paragraphs
    DOP_CHAR_FORMAT = 8,        // attribute mask: character format of the selection
    DOP_START_LAYOUT = 9,       // start the pass the layout cursor describes
    DOP_RELAYOUT_FROM = 10,     // paragraph, last paragraph to break anew
    DOP_RELAYOUT_SECTION = 11,  // a qDocLayoutSection laid out again
    DOP_RELAYOUT_STYLE = 12,    // a qDocLayoutSection, style index
    DOP_REFORMAT = 13,          // kind 0-2: view geometry after a page or view change
    DOP_REPAGINATE = 14,        // the body again from page 1, line breaks kept
    DOP_REPAINT_HEADERS = 15,
    DOP_REPAINT_FOOTERS = 16,
    DOP_REPAINT_PARA = 17,      // paragraph
    DOP_KEY = 18,               // key code, modifier byte (1 extended, 2 Shift, 4 Ctrl, 8 Alt)
    DOP_TYPE = 19,              // the oldest node of the typed-character queue
    DOP_PLACE_CARET = 20,
    DOP_SHOW_CARET = 21,
    DOP_SYNC_FORMAT = 22,
    DOP_REPLACE_STEP = 24,
    DOP_RENUMBER = 25,
    DOP_RENUMBER_INSERTED = 26,
    DOP_SELECT_OBJECT = 27,
    DOP_PASTE = 29,             // format choice; -1 continues a waiting paste
    DOP_END_WAIT = 30,
    DOP_FOCUS = 31,
    DOP_UNDO = 32,
    DOP_REDO = 33,
    DOP_LAST = 33,
};
