// What the graph's attribute dialogs share: the choice lists of line widths
// and symbol sizes, the counts of the style name lists, a record's colour
// shown in a colour box and written back into the document's colour table,
// and the font choice that the Titles, Legend and Tick Labels dialogs edit
// in the Font dialog. A colour or font that no longer fits the document's
// table is refused with a message and the record keeps what it had: a
// stored -1 would silently turn into the table's first entry.
#pragma once

#include <cstdint>
#include <string>

#include "ui/qcolorbox.h"

class qDocInfo;
class zWindow;
struct qGraphTextFont;

// Null-terminated choices of the length boxes, in millimetres.
extern const char* const lineWidthChoices[];   // 9 entries
extern const char* const symbolSizeChoices[];  // 6 entries

// The entries of the line style, symbol and fill lists: 5, 8 and 7.
int lineStyleCount();
int symbolStyleCount();
int fillStyleCount();

// The colour of a record's colour index in the document's table: a negative
// index counts as 0, one past the end takes the table's default entry.
qColor4 documentColorOf(const qDocInfo& doc, int index);

// A colour box's choice (0 Auto, 1-16 standard, 17 custom) with the colour
// it stands for, as a dialog keeps it while open.
struct qGraphColorChoice {
    int32_t choice = 0;
    qColor4 color;

    // From a record's colour index.
    void load(const qDocInfo& doc, int index);
    // The index to store: autoIndex for Auto, else the colour found or
    // added in the table. A full table shows "Too many colors in document"
    // with the caption and answers old.
    int16_t index(qDocInfo& doc, int autoIndex, int16_t old, const char* caption, zWindow* owner) const;
};

// Shows the choice in the box (its custom colour the choice's colour) and
// keeps the choice and its colour up to date with what the user picks.
void attachColorChoice(qColorComboBox& box, qGraphColorChoice& choice);

// A length as the number edits show it, two decimals as "%.2f" writes them,
// and a typed number read back, whatever the process's locale (no number:
// 0).
std::string twoDecimalText(double value);
double typedNumber(const std::string& text);

// Finds or adds a colour in the document's table; a full table shows the
// message and answers old.
int16_t addDocumentColor(qDocInfo& doc, const qColor4& color, int16_t old, const char* caption, zWindow* owner);
// Finds or adds the face at listIndex of the application's font list; a
// full table shows "Too many fonts in document" and answers old, and so
// does a face the list does not hold (a font that was not installed when
// the dialog opened stays as it was).
int16_t addDocumentFont(qDocInfo& doc, int listIndex, int16_t old, const char* caption, zWindow* owner);

// A text font while a dialog is open: the face as a place in the
// application's font list, the colour as a colour-box choice with the
// automatic colour (the document's colour 0) and the custom colour (the
// recorded colour).
struct qGraphFontChoice {
    uint8_t style = 0;
    int16_t listIndex = 0;
    uint8_t size = 0;
    int16_t colorChoice = 0;
    qColor4 automatic, custom;

    void load(const qDocInfo& doc, const qGraphTextFont& font);
    // The Font dialog over the choice; its OK changes the choice.
    void edit(zWindow* parent);
    // Writes style, size, the face's and the colour's indexes into font
    // (Auto: colour 0).
    void store(qDocInfo& doc, qGraphTextFont& font, const char* caption, zWindow* owner) const;
};
