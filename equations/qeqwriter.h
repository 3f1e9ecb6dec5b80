// qEqWriter: one equation in memory for one job (measure, paint, edit,
// font marking or remapping). It is rebuilt from the equation record each
// time and destroyed after the job. The text is two lines of the line store
// of equal length: line 0 the characters and group marks, line 1 one
// qEqCharKind per position. Twelve run-length arrays hold the attributes of
// each position; settings, the layout tree and the editing state complete
// it.
//
// This layer holds the model and what needs no display: the light form
// (read a record, mark or remap its fonts, write it back), the record and
// the layout tree's structure. Members that measure or draw are defined
// with the display layer.
#pragma once

#include <cstdint>

#include "equations/qequationrecord.h"
#include "equations/qrunlen.h"
#include "foundation/qopposlist.h"
#include "foundation/qtextstream.h"

class qDocInfo;
class qEqDlg;
class qEqGroupList;
class qEqTemplates;
class qFontTable;
class qTape;
class zDisplay;

// The layout origin and the spacing parameters of every equation: spacing[0]
// and spacing[1] are the origin, spacing[2] to spacing[33] these
// percentages of the size at a script level.
inline constexpr int EQ_SPACING_COUNT = 34;
inline constexpr int32_t EQ_SPACING_PARAMETERS[EQ_SPACING_COUNT - 2] = {
    24, 8, 60, 60, 20, 20, 50, 10, 12, 10, 10, 5, 6, 4, 0, 6,
    6, 10, 66, -45, 25, 2, -8, 14, 12, 8, 12, 6, 12, 25, 50, 50};

class qEqWriter : public qTextStream {
public:
    // ---- attribute runs (total length = text length) ----
    qRunLen<int16_t> layoutA;      // layout caches, not stored
    qRunLen<int16_t> layoutB;
    qRunLen<int16_t> offsetX;      // quarter pixels at zoom 1, rightwards
    qRunLen<int16_t> offsetY;      // quarter pixels at zoom 1, upwards
    qRunLen<int16_t> sizePercent;  // of the size of the position's script level
    qRunLen<int16_t> fontNumber;   // document font-table index; -1: chosen by kind
    qRunLen<uint8_t> style;        // bit 0 automatic italic, 1 italic, 2 bold, 3 underline
    qRunLen<uint8_t> mode;         // 0 Math, 1 Text
    qRunLen<uint8_t> hats[4];      // accent stack, level 1 first; 0 ends it

    // ---- settings ----
    int16_t baseSize = 0;          // points
    int16_t docBaseSize = 0;       // the document's size last seen (not stored)
    int16_t lineSpacing = 0;       // percent of the base size
    uint8_t zoom = 0;              // editing pane's magnification: 1, 2 or 4
    uint8_t eqFlags = 0;           // bit 0 auto spacing, bit 1 inherit base size; others kept
    uint8_t maxNameLength = 0;     // letters of a variable name
    int32_t autoSpacing = 0;       // mirrors of eqFlags bits 0 and 1
    int32_t inheritBaseSize = 0;
    int16_t standardFont = 0;      // document font-table entries
    int16_t greekFont = 2;
    int32_t spacing[EQ_SPACING_COUNT] = {};

    // ---- layout and drawing state ----
    qEqGroupList* tree = nullptr;       // owned; null when it could not be built
    qEqTemplates* templates = nullptr;  // borrowed; null in the light form
    qDocInfo* document = nullptr;       // borrowed: whose font table fontNumber indexes
    zDisplay* measureDisplay = nullptr; // borrowed, attached by a job
    zDisplay* paintDisplay = nullptr;
    double xPixelsPerMm = 0;
    double yPixelsPerMm = 0;
    int16_t selectedFontNumber = -1;    // the font the layout selected last
    int16_t selectedFontSize = -1;
    uint8_t selectedFontStyle = 255;
    int32_t lastDrawnItalic = 0;
    int32_t relayoutNeeded = 0;
    qEqDlg* dialog = nullptr;           // borrowed while editing

    // ---- editing state ----
    int16_t caret = 0;                  // also the scan position of the tree's walks
    int32_t caretX = 0;
    int32_t selAnchor = 0;
    int32_t selEnd = 0;
    int32_t selAnchorX = 0;
    int32_t selEndX = 0;
    int32_t undoRecording = 0;
    int32_t stepStart = -1;             // open edit step; -1 when none
    int32_t stepLastPos = -1;
    int32_t stepLastCommand = 0;
    int32_t stepStructural = 0;
    qOpPosList posRing;                 // selection undo: growth 10, slots 0..30

    // How the last record read went (qEqRecordStatus); anything but
    // EQR_OK leaves the writer invalid.
    int32_t recordStatus = EQR_OK;

    // The light form: no registry, no displays, no layout tree; enough to
    // read a record, change its fonts and write it back. record holds an
    // equation record in its written bytes, or nothing.
    qEqWriter(const qTape& record, qDocInfo* document);
    ~qEqWriter() override;

    // Builds the layout tree over the whole text (making the list when
    // there is none) with the caret group found from caretPos; 0 when the
    // build failed (the tree is then empty).
    int rebuildTree(int caretPos);

    // Length of the text (line 0).
    int textLength() { return lineLength(0); }
    // Start of a layer's bytes (0 characters, 1 kinds); null when empty.
    const unsigned char* layer(int line) { return reinterpret_cast<const unsigned char*>(charPtr(line, 0)); }
    unsigned char kindAt(int pos) { return static_cast<unsigned char>(charAt(1, pos)); }
    unsigned char charAtPos(int pos) { return static_cast<unsigned char>(charAt(0, pos)); }

    // The record read passed its check: both layers of one length and the
    // ten stored runs with their arrays. What font marking and remapping need.
    bool holdsRecord();
    // holdsRecord, the two layout caches too, and a layout tree with a root.
    bool isValid();

    // Application font-list index of the document font-table entry of the
    // standard (Greek) font; a negative entry reads as 0, one past the
    // table as the table's default entry.
    int16_t standardFontFace() const;
    int16_t greekFontFace() const;
    // Marks the document font-table entries the equation uses.
    void markFonts();
    // fontNumber values name entries of oldTable; makes them name the
    // entries of newTable holding the same fonts (-1 when newTable has
    // none). standardFont and greekFont are left as they are.
    void remapFontRun(const qFontTable& newTable, const qFontTable& oldTable);

    int canUndo() override;
    int canRedo() override;
};
