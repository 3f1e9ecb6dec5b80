// qEqUndoOp: the kinds of the equation writer's own undo records, logged
// in the line store's operation log beside its text changes (the line
// store files kind k under operation code k + 6). Each record carries a
// text position and a block, integers little-endian ("old" the value
// before the change, "new" after):
//   1, 2   int16 count
//   3      the position's old fontNumber, sizePercent (int16), style, mode
//   4      int16 count, then the removed positions' attributes (one
//          position: the 14 bytes of saveAttributesAt; more: the ten runs'
//          stretches, saveAttributeRange)
//   5, 6   int16 count, int16 new, then the old offsetX (offsetY) values
//   7      int16 count, byte new, then the old mode values
//   8, 9   int16 count, int16 new, then the old fontNumber (sizePercent)
//   10     int16 old, int16 new (base size; a byte would cut sizes above 127)
//   11     int16 count, byte keep mask, byte bits, then the old styles
//   12     byte level 0-3, byte old, byte new (an accent)
//   13     int16 count, byte trimmed flag, then the pasted runs
//   14, 15, 18  int16 old, int16 new
//   16, 17 byte new
//   19     signed byte old, signed byte new
// The old values of one run over count positions are the one value when
// count is 1 or less (qRunLen::saveValueAt), else the stretch in saved-
// range form (qRunLen::saveRange).
#pragma once

enum qEqUndoOp : int {
    EU_RUNS_INSERTED = 1,
    EU_RUNS_INHERITED = 2,
    EU_MARK_RESET = 3,
    EU_RUNS_REMOVED = 4,
    EU_HORIZONTAL_OFFSET = 5,
    EU_VERTICAL_OFFSET = 6,
    EU_MODE = 7,
    EU_FONT = 8,
    EU_SIZE = 9,
    EU_BASE_SIZE = 10,
    EU_STYLE = 11,
    EU_HAT = 12,
    EU_PASTE = 13,
    EU_STANDARD_FONT = 14,
    EU_GREEK_FONT = 15,
    EU_AUTO_SPACING = 16,
    EU_INHERIT_BASE_SIZE = 17,
    EU_LINE_SPACING = 18,
    EU_MAX_NAME_LENGTH = 19,
};
