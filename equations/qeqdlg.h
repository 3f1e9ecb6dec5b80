// qEqDlg: what the equation writer reads from and shows in the equation
// dialog while it is attached to one (qEqWriter::dialog). Typing reads the
// format controls (mode, Greek keyboard, font, size, italic, bold,
// underline) to give new characters their attributes; syncDialog shows the
// attributes at the caret or over the selection through the setters. The
// equation dialog implements it; rendering jobs have no dialog (null), and
// the tests use a stand-in that records the calls.
//
// Tri-state getters answer -1 for an undecided box, else 0 or 1; setters
// take -1 for undecided.
#pragma once

class qEqDlg {
public:
    virtual ~qEqDlg() = default;

    // ---- read while typing ----
    virtual int isTextMode() = 0;     // 1 when the Text mode radio is on
    virtual int isGreekInput() = 0;   // the Greek keyboard button's checked state
    // Application font-list index of the Font box's face; -1 for none.
    virtual int fontIndex() = 0;
    virtual int size() = 0;           // the Size box, points (0 when empty)
    virtual int italic() = 0;
    virtual int bold() = 0;
    virtual int underline() = 0;
    // The "Show spaces" check box: 1 when spaces and tabs get their marks.
    virtual int showSpaces() = 0;

    // ---- shown by syncDialog ----
    virtual void setMode(int mode) = 0;   // 0 Math, 1 Text
    virtual void setFontIndex(int index) = 0;
    virtual void setSize(int points) = 0; // below 1: the box is emptied
    virtual void setBaseSize(int points) = 0;
    virtual void setItalic(int value) = 0;
    virtual void setBold(int value) = 0;
    virtual void setUnderline(int value) = 0;
    virtual void setRowsAlignment(int alignment) = 0;  // 0-4
    // The array controls show the array around the caret ...
    virtual void showArrayAtCursor(int alignment, int rows, int columns) = 0;
    // ... or are reset and disabled.
    virtual void showNoArray() = 0;
    // Offset counters, in pixels at the current zoom; clear empties a
    // counter and disables its arrows.
    virtual void setHorizontalOffset(int value) = 0;
    virtual void setVerticalOffset(int value) = 0;
    virtual void clearHorizontalOffset() = 0;
    virtual void clearVerticalOffset() = 0;
    virtual void updateUndoButtons() = 0;
    virtual void updateClipboardButtons() = 0;

    // ---- read by the editing commands ----
    // Each has a body, so that a dialog offering fewer controls still
    // builds; the bodies answer "no value", which the commands refuse
    // (0) or skip.
    // The offset counters, pixels at the current zoom.
    virtual int horizontalOffset() { return 0; }
    virtual int verticalOffset() { return 0; }
    // The Base Size box, points (below 1: none).
    virtual int baseSize() { return 0; }
    // The Options tab: application font-list indexes of the standard and
    // Greek faces (-1 none), Space between lines in percent and the
    // Maximum variable-name length box (-1 none).
    virtual int standardFontIndex() { return -1; }
    virtual int greekFontIndex() { return -1; }
    virtual int lineSpacing() { return -1; }
    virtual int maxNameLength() { return -1; }
    // Check boxes 605 (auto spacing) and 606 (inherit base size): 0 or 1,
    // -1 none.
    virtual int autoSpacingBox() { return -1; }
    virtual int inheritBaseSizeBox() { return -1; }
    // Alignment radio groups, 0-4 (Left, Center, Right, "At  =", "At  .").
    virtual int rowsAlignment() { return 0; }
    virtual int arrayAlignment() { return 0; }
    // The array's Rows and Columns boxes (1-99; below 1: none).
    virtual int arrayRows() { return 0; }
    virtual int arrayColumns() { return 0; }
    // Flip a format box (Ctrl+I, Ctrl+B, Ctrl+U) or the Greek keyboard
    // button.
    virtual void toggleItalicBox() {}
    virtual void toggleBoldBox() {}
    virtual void toggleUnderlineBox() {}
    virtual void toggleGreekButton() {}
    // Reloads the Options tab's controls from the writer (after Undo or
    // Redo of a setting).
    virtual void syncOptions() {}
};
