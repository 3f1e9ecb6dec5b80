// qEqWriter: one equation in memory for one job (measure, paint, edit,
// font marking or remapping). It is rebuilt from the equation record each
// time and destroyed after the job. The text is two lines of the line store
// of equal length: line 0 the characters and group marks, line 1 one
// qEqCharKind per position. Twelve run-length arrays hold the attributes of
// each position; settings, the layout tree and the editing state complete
// it.
//
// This layer holds the model and what needs no display: both forms of
// construction, the record, the layout tree's structure, the size
// arithmetic (qeqsizes.cpp), and the editing primitives with the undo
// records they log (qeqprimitives.cpp, qeqrecords.cpp). Members that
// measure or draw are defined with the display layer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "equations/qeqsizetables.h"
#include "equations/qequationrecord.h"
#include "equations/qrunlen.h"
#include "foundation/qopposlist.h"
#include "foundation/qtextstream.h"

class qDocInfo;
struct qEqCharInfo;
class qEqDlg;
class qEqGroup;
class qEqGroupList;
struct qEqInkBitmap;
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

// Script-level factor of the sizes, per cent of the base size: 100 at level
// 0 (and below), 58 at level 1, 42 at level 2 and deeper.
int eqLevelFactor(int level);

// Bytes one position's attributes take when saved (saveAttributesAt): four
// int16 values and six bytes.
inline constexpr int EQ_SAVED_ATTRIBUTES_SIZE = 14;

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
    zDisplay* ownDisplay = nullptr;     // owned (eqEditorEnv's maker); null without one
    double xPixelsPerMm = 0;
    double yPixelsPerMm = 0;
    int16_t selectedFontNumber = -1;    // the font the layout selected last
    int16_t selectedFontSize = -1;
    uint8_t selectedFontStyle = 255;
    int32_t lastDrawnItalic = 0;
    int32_t relayoutNeeded = 0;
    qEqSizeTables sizes;                // big-symbol metrics of the measuring display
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
    // The full form, for every job that lays out, draws or edits: settings
    // from the equation editor's options, an own window display when the
    // display layer installed its maker, and the layout tree. An empty
    // record gives the empty equation (the Rows template with one empty
    // row). Building logs nothing for undo. templates may be null where no
    // template is measured (the per-code constants answer the editing).
    qEqWriter(const qTape& record, qEqTemplates* templates, qDocInfo* document);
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

    // An edit step can be taken back: the ring and the log hold one, or a
    // step is open.
    int canUndo() override;
    // The ring and the log hold a step to do again.
    int canRedo() override;
    // The line store's replay hooks: the layout tree's positions follow
    // the text, and the writer's own records are taken back or done again.
    void charsRestored(int line, int column, int count) override;
    void charsRemoving(int line, int column, int count) override;
    void undoCustomOp(int kind, int line, int column, const char* data, int length) override;
    void redoCustomOp(int kind, int line, int column, const char* data, int length) override;
    // One edit step (undoStep, redoStep); the line store's own undo and
    // redo of one log group stay reachable as qTextStream::undo.
    void undo() override { undoStep(); }
    void redo() override { redoStep(); }

    // ---- size arithmetic (pixels of the measuring display) ----
    // Every size of the equation: percent of the size of a script level,
    // with baseSize, zoom and the display's vertical pixels per mm
    // (yPixelsPerMm; horizontal sizes use it too). Products are formed in
    // 64 bits, so that stored sizes of any value give the right result.
    //
    // (floor(factor(level) x percent x zoom x baseSize x 0.35277777777777775
    //  x yPixelsPerMm + 0.5) + 5000) / 10000
    int scaledSize(int level, int percent) const;
    // The same without the level factor:
    // (floor(percent x baseSize x zoom x 0.3527... x yPixelsPerMm + 0.5) + 50) / 100
    int unscaledSize(int percent) const;
    // A nudge, an offsetX or offsetY value (quarter pixels at zoom 1 of a
    // 96-dpi screen), in pixels of the display laid out on (xPixelsPerMm,
    // yPixelsPerMm) at the zoom: value x zoom / 4 on such a screen, and the
    // same millimetres on any other display, so that a nudged row prints
    // where the screen shows it (a printer's pixels are six times smaller).
    int nudgePixelsX(int value) const;
    int nudgePixelsY(int value) const;
    // The gap around operators: spacing[2] per cent at level 0 and below,
    // half of it deeper.
    int operatorGapAt(int level) const;
    // A size percent at a level as points, rounded: (baseSize x factor x
    // percent + 5000) / 10000. What the Size box shows.
    int percentToPoints(int level, int percent) const;
    // Points as a size percent at a level: (points x 10000 / baseSize) /
    // factor, both truncating; a base size below 1 counts as 1.
    int pointsToPercent(int level, int points) const;

    // ---- fonts, measuring and drawing of text (the display layer) ----
    // Boxes are (left, top, right, bottom) relative to the baseline, left
    // the x given; x and baselines are pixels of the displays.
    //
    // Selects the font of a document font-table entry at scaledSize(level,
    // percent) pixels (at most 16,384) with a font-cache style byte into the
    // measuring display (and the painting display when it is another),
    // from the service's printer cache on printing and measuring displays,
    // else from its screen cache; nothing when it equals the font selected
    // last or no font can be had. 1 when the font is selected.
    int selectFont(int level, int fontNum, int percent, uint8_t styleByte);
    // The font of a position: its font entry (the automatic one by kind
    // when below 0), size and style bits. Returns the italic bit, which
    // also becomes lastDrawnItalic.
    int selectFontFor(int level, const qEqCharInfo& info);
    // Variable letters with automatic italic are upright when the run of
    // length positions from info.position spells a function name (or is
    // long enough), italic otherwise; written into the style run and info.
    void resolveAutoStyle(qEqCharInfo& info, int length);
    // The upright-name test of the letters [pos, pos + length).
    bool isFunctionName(int pos, int length);
    // The italic correction before a closing character at info.position
    // (0 when none is due): scaledSize(level, 10).
    int italicCorrectionAt(int level, const qEqCharInfo& info);

    void measureString(int level, int x, int length, qEqCharInfo& info, int32_t box[4]);
    void measureLetter(int level, int x, qEqCharInfo& info, int32_t box[4]);
    void measureOperator(int level, int x, qEqCharInfo& info, int32_t box[4]);
    void measureSpace(int level, int x, qEqCharInfo& info, int32_t box[4]);
    void measureTab(int level, int groupLeft, int x, qEqCharInfo& info, int32_t box[4]);
    // Each draws at the pen x on the baseline and moves x on by the width
    // measuring gave (offsets excluded).
    void paintString(int level, int baselineY, int32_t& x, int length, qEqCharInfo& info);
    void paintLetter(int level, int baselineY, int32_t& x, qEqCharInfo& info);
    void paintOperator(int level, int baselineY, int32_t& x, qEqCharInfo& info);
    void paintSpace(int level, int baselineY, int32_t& x, qEqCharInfo& info);
    void paintTab(int level, int baselineY, int groupLeft, int32_t& x, qEqCharInfo& info);
    // The composed characters 14-26 (15 and 16 are drawn as letters): B
    // the baseline, X the pen x and T the cell top, all with the offsets.
    void paintSpecial(int level, int baselineY, int x, int top, qEqCharInfo& info);
    // The hat stack of a character whose ink centre is layoutB from x and
    // whose em top is emTop, from the character upward.
    void paintHats(int level, qEqCharInfo& info, int x, int emTop);

    // ---- glyph ink and the big-symbol metrics (the display layer) ----
    // The ink box (left, top, right, bottom) of a glyph drawn at the top
    // left of a width x height cell in the measuring display's font: left
    // the first ink column, right one past the last, top the first ink row,
    // bottom the last. In the given ink bitmap, else in one made for the
    // call; the whole cell when none can be had.
    void measureInkBox(unsigned char glyph, qEqInkBitmap* ink, int width, int height, int32_t box[4], int divisor);
    // The top of a glyph's ink below its em top and the x of the middle of
    // its top stroke; 0 and half its width when no bitmap can be had.
    void measureInkTop(unsigned char glyph, int& inkTop, int& centre);
    // An ink bitmap of that size with the measuring display's font, white
    // text on black; null without an own window display or when it cannot
    // be made (above 4 million pixels among others).
    qEqInkBitmap* createInkBitmap(int width, int height);
    void deleteInkBitmap(qEqInkBitmap* ink);
    // Fills sizes for the measuring display, from the service's table when
    // it holds one of this key (at zoom 1 only), and hands a new table to
    // the service at zoom 1 for window and printer displays.
    void buildSymbolMetrics();
    // The ink box of a reference glyph (213, 229, 242 at 150 per cent; 136,
    // 152, 183, 162 at 100 per cent) at a level, relative to the baseline;
    // other glyphs leave box as it is.
    void symbolBox(unsigned char glyph, int level, int32_t box[4]) const;
    // The math axis of a level: baseline to the middle of a minus sign,
    // negative above.
    int axisHeight(int level) const;

    // ---- layout and rendering (the display layer) ----
    // A template head: the registry measures code kind - 32 with the
    // head's variant into a zeroed box, moved right by x; and paints it.
    void measureTemplate(qEqGroup* group, int level, int x, const qEqCharInfo& info, int32_t box[4]);
    void paintTemplate(qEqGroup* group, int level, int baselineY, const qEqCharInfo& info);
    // The whole equation laid out at the origin (spacing[0], spacing[1])
    // on the measuring display, and painted on the painting display (on a
    // window with the frame of the current slot).
    void layout();
    void paint();
    // What the last layout draws: the root's box together with the places
    // of nudged characters, which reach out of the boxes (left of a row
    // nudged left). False when there is no tree.
    bool paintedBox(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom) const;
    // Where the slot frame of g stands (before inflateRect): g's box moved
    // as far as the nudges of its own characters reach, so that the frame
    // stays around them as drawn.
    void slotFrameBox(const qEqGroup* g, int32_t& left, int32_t& top, int32_t& right, int32_t& bottom);
    // Editing in a dialog: the dialog the writer reads and updates, and its
    // pane's display both measuring and painting, at the display's pixels
    // per inch / 25.4 per millimetre.
    void attach(qEqDlg* editingDialog, zDisplay* display);
    // The pane's scroll unit: the base size in pixels at the zoom, at
    // least 1; and the laid-out equation's extent in units.
    int scrollUnit() const;
    int heightInUnits() const;
    int widthInUnits() const;
    // Lays the equation out on a display at zoom 1 with a margin of 0.05
    // mm: width and height count the margin twice. The caller sets the
    // resolution first.
    void measureInDisplay(zDisplay* display, int& width, int& height, int& baseline);
    // Both extents a document keeps: on the document's printer (its 600-dpi
    // measuring device), and the same layout's at the document's screen
    // resolution (without a printer: laid out on the writer's own window
    // display at that resolution).
    void layoutForDocument(int& screenW, int& screenH, int& screenBase, int& printerW, int& printerH,
                           int& printerBase, int& docSize, int& inherit);
    // Width, height and baseline on the document's screen, no margin.
    void measureOnScreen(int& width, int& height, int& baseline);
    // Paints into the document's current display centred in its window
    // extent, whatever (x, y) is.
    void paintCentred(int x, int y);
    // Paints on any display with the top-left corner near (x, y). A
    // document's equation on a window or a bitmap shows the layout it has
    // on the document's printer, scaled to the document's screen
    // resolution (paintAsPrinted).
    void paintAt(zDisplay* display, int x, int y);
    // The layout on the document's printer drawn on display at its screen
    // resolution, the paper's top-left corner at (x, y); false (nothing
    // drawn) without a printer or a usable scale.
    bool paintAsPrinted(zDisplay* display, int x, int y);
    // Lays the equation out on measureDisplay and paints it on paintDisplay
    // from (spacing[0], spacing[1]); the displays' fonts and the background
    // mode are left as they were.
    void layOutAndPaint();

    // ---- run maintenance (1 on success, 0 when a run or a record failed) ----
    // count positions with the defaults (offsets 0, font -1, size 100,
    // style 1, mode 0, no accents) into all twelve runs; logs kind 1.
    int insertDefaultAttributes(int pos, int count);
    // count positions copying font, size, style and mode of the position
    // before (the first at 0), offsets, accents and caches 0; logs kind 2.
    // An equation without runs yet takes the defaults instead.
    int insertInheritedAttributes(int pos, int count);
    // Logs the positions' attributes (kind 4), then takes them out of all
    // twelve runs.
    int removeAttributes(int pos, int count);
    // The ten stored runs' values at one position, in the saving order
    // offsetX, offsetY, fontNumber, sizePercent, style, mode, hats[0..3]
    // (EQ_SAVED_ATTRIBUTES_SIZE bytes); and their insertion back.
    void saveAttributesAt(qTape& tape, int pos) const;
    int insertSavedAttributesAt(qTape& tape, int pos);
    // Positions [from, to) of the ten runs in saved-range form, same order.
    int savedAttributeRangeSize(int from, int to) const;
    void saveAttributeRange(qTape& tape, int from, int to) const;
    // Inserts saved ranges of the ten runs at pos; trim leaves out the
    // first two and the last position of each.
    int insertSavedAttributeRange(qTape& tape, int pos, bool trim);
    // Logs the position's font, size, style and mode (kind 3), then gives
    // it those of the position after it: a slot's opening mark keeps the
    // attributes of the slot's first character.
    int copyAttributesFromNext(int pos);

    // ---- undo records of run changes (1 when logged or not recording) ----
    // Kinds 5-9: a run set to one value over count positions from pos,
    // before the change; kind 11: style keep mask and bits. The old values
    // are read from the runs as they stand.
    int logRunChange(int kind, int pos, int count, int newValue);
    int logStyleChange(int pos, int count, uint8_t keep, uint8_t bits);
    // Kind 12: accent level 0-3 at pos from old to new.
    int logHatChange(int pos, int level, int oldCode, int newCode);

    // ---- inserting at the caret (1 on success, 0 otherwise) ----
    // Characters in Math mode with the default font (symbols: the given
    // one), and in Text mode with the dialog's font; each advances the
    // caret. Without a dialog characters get size 100 and automatic italic.
    int insertOperator(int ch);
    int insertDigit(int ch);
    int insertVariable(int ch);
    int insertGreek(int ch, int italic);
    // A font below 0 with "l" sets the script l in "MT Extra" or "Brush
    // Script MT"; without either face (or a document) nothing is inserted.
    int insertSymbol(int ch, int font, int italic);
    int insertSpace(int ch);   // character 5 goes to insertTab
    int insertTab(int ch);
    int insertTextChar(int ch);  // needs the dialog
    // An empty slot group at the caret, as a child of the current group or
    // after it, with its script-level step; it becomes current. stepBack
    // leaves the caret between its marks.
    int insertSlot(bool stepBack, bool asChild, int levelStep);
    // A whole template: head, parameter bytes and slots (0 slots: the
    // code's own count). The caret goes into the main slot, or after a
    // template without slots.
    int insertTemplate(int code, int variant, int slotCount, int paramCount, const unsigned char* params);
    // count positions at the caret from both layers and the runs; 0 when
    // they are not all in the text.
    int deleteChars(int count);
    using qTextStream::deleteChars;
    // Accents on the character before pos: addHat stacks one (a fifth
    // replaces the fourth; characters only, else nothing with result 1);
    // removeHat takes the top one off (0 when there is none).
    int addHat(int pos, int code);
    int removeHat(int pos);

    // ---- edit steps: one Undo takes back one step ----
    // Code 97 Text typing, 43 Math typing, 8 backspace, 127 forward delete,
    // 0 any other command. Typing on after the last character, backspaces
    // moving left and deletes in place continue the open step; anything
    // else closes it and opens a new one. Returns the caret.
    int beginEditStep(int code);
    // Closes the open step: a ring entry (before: the step's start, after:
    // the caret; kind: the structural flag) and a group mark in the log.
    void endEditStep();

    // ---- queries on the layout tree ----
    // The child of the current group whose opening mark is at the caret.
    qEqGroup* childGroupAtCaret();
    // A template group's main slot; null for a group that is no template.
    qEqGroup* mainSlotOf(qEqGroup* group);
    // The template's navigation predicates for its variant; 0 for a group
    // that is no template.
    int canMoveHorizontally(qEqGroup* group);
    int canMoveVertically(qEqGroup* group);
    // The dialog's Text mode and Greek keyboard; 0 without a dialog.
    int isTextMode();
    int isGreekInput();
    // The margin of caret and selection drawing: 2 left and right, 1 above
    // and below.
    static void inflateRect(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom);

    // ---- caret movement and selection (qeqcaret.cpp; the hit tests, the
    // caret's geometry and the selection's x with the display layer) ----
    // Rectangles are (left, top, right, bottom) in pane pixels; an empty
    // one is all zeros.
    // Left and Right: characters one at a time, into and out of templates
    // and between the slots of a template ordered left to right. With keep
    // set a template is passed whole and the caret never leaves its slot.
    // 1 when the caret moved.
    int moveLeft(int keep);
    int moveRight(int keep);
    // Up and Down between the slots of an array's columns or of a template
    // ordered top to bottom, else one template further out.
    int moveUp();
    int moveDown();
    // Home and End: of the current slot (1), or the equation's first row's
    // start (0) and the end of the outermost slot around the caret (0).
    int moveToSlotStart(int currentSlot);
    int moveToSlotEnd(int currentSlot);
    // The caret to the position nearest a pane point: over the whole tree,
    // or within the current slot. 1 when the caret position changed.
    int caretToPoint(int x, int y);
    int caretToPointInSlot(int x, int y);
    // Where the caret is drawn: x, the slot's top and height, its baseline
    // (all 0 when the caret is not inside its slot).
    void caretGeometry(int& x, int& top, int& height, int& baseline);
    // The selection as (smaller, larger) of anchor and end.
    void selectionRange(int& from, int& to) const;
    void selectionRect(int32_t rect[4]);
    void updateSelectionX();
    void startSelectionAtCaret();
    // Moves the end to the caret; rect the strip between the old end and
    // the new.
    void extendSelectionToCaret(int32_t rect[4]);
    void clearSelection(int32_t rect[4]);
    void selectSlot(int32_t rect[4]);
    void selectAll(int32_t rect[4]);
    // Deletes the selection (a whole-equation one leaves one empty row);
    // rect the deleted selection's. 1 when deleted; 0 for an empty
    // selection, or when the deletion failed and its step was taken back.
    int deleteSelection(int32_t rect[4]);
    // The base size and the pane's margin in pixels of the measuring
    // display at the zoom.
    int scaledBaseSize() const;
    int scaledMargin() const;

    // ---- editing commands (the display layer, qeqcommands.cpp) ----
    // 1 when something changed, 0 when refused or nothing to do.
    int zoomIn();
    int zoomOut();
    int applyHorizontalOffset();
    int applyVerticalOffset();
    int applyFont();
    int applySize();
    int applyBaseSize();
    int applyItalic();
    int applyBold();
    int applyUnderline();
    int toggleItalic();
    int toggleBold();
    int toggleUnderline();
    int toggleGreek();
    int applyOptions();
    int applyAutoSpacing();
    int applyInheritBaseSize();
    int insertSuperscript();
    int insertSubscript();
    // Delete and Backspace at the caret: characters, whole templates, and
    // the join of two rows of a Rows template.
    int deleteForward();
    int deleteBackward();
    // Enter: the row is split at the caret (a slot that is no row becomes a
    // Rows template first).
    int newRow();
    int applyArraySize();
    int applyArrayAlignment();
    int applyRowsAlignment();
    // Edit-step openers of the pane: a fresh step (code 0, result 0), and
    // the continuing ones of Math typing (43), Text typing (97) and Delete
    // (127), which return the caret.
    int beginFreshStep();
    int beginMathTypingStep();
    int beginTextTypingStep();
    int beginDeleteStep();
    // Closes the open step and takes it back at once, so that an edit that
    // failed half way leaves nothing behind; always 0. The line store goes
    // on when it cannot log a change, so a command that may fail half way
    // keeps the equation's bytes from before it (takeSnapshot), and what
    // the log could not take back is put back from them.
    int abandonStep(const qTape* before = nullptr);
    // The equation's record (text, runs, settings) onto a tape, and the
    // writer's text and runs from one; 1 on success.
    int takeSnapshot(qTape& into);
    int restoreSnapshot(const qTape& record);
    // A template's head byte (layer 0) at pos overwritten, logged by the
    // line store.
    int setTemplateByte(int pos, int value);

    // ---- the clipboard (blocks: qeqclipblock.cpp; the system clipboard
    // and the pictures with the display layer, qeqclipboard.cpp) ----
    // The private block of positions [from, to): its size, and the block
    // written onto a tape (0 for an empty range).
    int clipBlockSize(int from, int to) const;
    int writeClipBlock(qTape& tape, int from, int to);
    // Pastes a block from outside at the caret (the selection deleted
    // first by the caller): nothing unless eqReadClipBlock accepts it and
    // the equation can take it. faces, when given, are the face names of
    // the source document's font table, onto whose entries the block's
    // font numbers are mapped in this document's table. 1 when pasted; a
    // paste that fails half way takes its step back.
    int pasteClipBlock(const unsigned char* data, std::size_t size, const std::vector<std::string>* faces);
    // The private format offered by the clipboard.
    int canPaste();
    // The selection (a one-row whole equation: the row's content) as the
    // private block, the document's face names beside it, and its pictures;
    // 1 when something was copied.
    int copyToClipboard();
    // A copy that succeeded, then the selection deleted; 0 (nothing
    // deleted) when the copy failed.
    int cutToClipboard(int32_t rect[4]);
    // The clipboard's block pasted at the caret; 1 when pasted.
    int pasteFromClipboard();

    // ---- undo and redo (qequndo.cpp) ----
    // One whole edit step back or forward; the new caret position, 0 when
    // there was nothing to do.
    int undoStep();
    int redoStep();
    int replayStep(bool forward);

    // Shows the attributes at the caret (or over the selection) in the
    // dialog; nothing without one. With modeChange set it stops when the
    // dialog's mode differs from the caret's.
    void syncDialog(bool modeChange);

private:
    // A new position at the caret for a character in Math (text: Text)
    // mode; see insertCharacter.
    int prepareMathPosition(int font, int italic);
    int prepareTextPosition();
    // The four attributes of the new position at the caret, logged and
    // set, and the slot mark before it made to follow.
    int setNewPosition(uint8_t newMode, int16_t font, int16_t size, uint8_t newStyle);
    // The character into both layers at the caret, the caret on by one and
    // the tree's positions after it shifted.
    int insertCharacter(int ch, int kind);
    // One byte into a layer at a position, logged by the line store; 0
    // when refused or when its log entry could not be made.
    int insertLayerByte(int line, int pos, int byte);
    int deleteLayerBytes(int line, int pos, int count);
    int logCustom(int kind, int pos, const void* block, int length);
    int logRunsInserted(int kind, int pos, int count);
    int currentLevel() const;
    // The size the dialog's Size box gives at the current level.
    int16_t dialogSizePercent();
    // The document font-table entry of an application font-list index
    // (found by index, else found or added by the face's name); -1 when
    // none can be had.
    int fontEntryForFace(int listIndex);
    // Whether spaces and tabs get their marks: the dialog's "Show spaces"
    // on a window display.
    bool showsSpaceMarks();
    // The layout-cache values of a letter or operator, measured when due
    // (layoutA 0 or a re-layout pending), written into the runs and info.
    void cacheInkValues(qEqCharInfo& info, bool letter);
    // Moves box's top up by the room the hats of info need above its ink.
    void raiseForHats(int level, qEqCharInfo& info, int32_t box[4]);
    // Codes 15 and 16: the primes' width, step and advance.
    int primeAdvance(int level, const qEqCharInfo& info, int& w, int& step);
    // A character of 32 and above as a glyph, a lower code composed; then
    // its hats. letter: closing characters get the italic correction.
    void paintGlyphOrSpecial(int level, int baselineY, int32_t& x, qEqCharInfo& info, bool letter);
};
