// qDocEditor: the rich-text editor pane behind the Report, the Draft and
// stand-alone documents. It is at once a pane (qPane) and the line store of
// its paragraphs (qTextStream): every paragraph is one line of the store and
// owns its qParaSpec in the line's information slot; a line without one ends
// a section. The seven sections lie in the store in the order header,
// first-page header, left-page header, footer, first-page footer, left-page
// footer, body.
//
// The editor owns all run-time state of one document: page setup, the
// document information block (scales, page geometry, style, colour and font
// tables), the section records, the page table, the object table, the
// caret, the queues of deferred operations and typed characters, the
// selection-undo ring, and the flags every command tests.
//
// qPane is a virtual base, so that a program window's document pane can be
// an editor and the window's document-pane interface in one pane: a class
// deriving from qDocEditor initialises qPane(parent) itself.
//
// Construction reports through status(): 0 ready, 0x1 no usable screen
// resolution, 0x2 no ruler or first page. Whoever creates an editor checks
// it before use.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "doceditor/editor/qdocfields.h"
#include "docmodel/lines/qlayoutstate.h"
#include "docmodel/lines/qparadraw.h"
#include "docmodel/lines/qparaposinfo.h"
#include "docmodel/objects/qobjectlist.h"
#include "docmodel/qcharattr.h"
#include "docmodel/qcharopq.h"
#include "docmodel/qdocinfo.h"
#include "docmodel/qdocopq.h"
#include "docmodel/qpagelist.h"
#include "docmodel/qpagesetup.h"
#include "docmodel/qparaattr.h"
#include "output/qprogramdocument.h"
#include "docmodel/qstyletable.h"
#include "output/qprogramoutput.h"
#include "foundation/qopposlist.h"
#include "foundation/qtextstream.h"
#include "ui/qpane.h"

class qFileStream;
class zBitmap;
class zCaret;
class zDisplay;
class qDocBar;
class qDocRuler;
class qParam;
class qTape;
class qObject;
class zClipboardData;
class qParaSpec;
class qCompiledModule;
class qExModule;
struct qDocumentOptions;

// A header or footer section: where its paragraphs start and how it shows.
struct qDocSection {
    int32_t enabled = 0;
    double distance = 12.7;  // mm from the top or bottom page edge
    int32_t firstPara = 0;   // store line of the section's first paragraph
    int32_t position[4] = {0, 0, 0, 0};
    uint8_t positionFlag = 0;
};

// The caret: pixel place, section, page, paragraph, line, character index
// (inline codes counted) and the attributes in force there.
struct qDocPosInfo {
    int32_t caretX = 0, caretY = 0;
    int32_t caretPage = -1;
    int32_t caretPara = -1;
    int32_t caretLine = -1;  // -1: to be located again
    int32_t caretChar = 0;
    qCharAttr caretCharAttr;
    uint8_t caretStyle = 0xFF;
    uint8_t typingMode = HIT_NOTHING;  // qParaHitKind of the caret; HIT_FIELD: typing into a number field
    uint8_t caretFieldCode = 0;
    int16_t caretElementValue = 0;
    qParaAttr caretParaAttr;
    int32_t caretInHeader = 0;
    int32_t caretInFooter = 0;
    int32_t caretAtLineEnd = 0;  // shown at the end of caretLine, not the start of the next
    // Where the position stands (caret placement fills them): x, and the
    // top and bottom of its line in document mm (header and footer lines
    // on their page), and the line engine's record of the line and the
    // font there. Its pageFirstLine is the first line of the paragraph on
    // this page (or header/footer section), -1 when the paragraph began on
    // an earlier page; its lineLimit the line at which the next page
    // starts inside the paragraph, -1 when none.
    double xMm = 0;
    double lineTopMm = 0, lineBottomMm = 0;
    qParaPosInfo where;
};

// The keys of a deletion at the caret (deleteAtCaret); the undo step tells
// a deletion from typing by them.
enum qDocDeleteKey : int {
    DOC_KEY_BACKSPACE = 8,
    DOC_KEY_DELETE = 14,
};

// The seven sections as they are laid out one by one: the first-page,
// left-page and plain header, the footers alike, then the body.
enum qDocLayoutSection : int {
    DOC_SECTION_FIRST_HEADER = 0,
    DOC_SECTION_LEFT_HEADER = 1,
    DOC_SECTION_HEADER = 2,
    DOC_SECTION_FIRST_FOOTER = 3,
    DOC_SECTION_LEFT_FOOTER = 4,
    DOC_SECTION_FOOTER = 5,
    DOC_SECTION_BODY = 6,
};

// A relayout request: in which section, from which page, paragraph, line
// and y, and in which mode the next layout pass begins. Each builder fills
// every field; startLayout copies it.
struct qDocLayoutCursor {
    uint8_t requestMode = 0;      // a qLayoutMode; 0 while being filled
    int32_t requestInHeader = 0;
    int32_t requestInFooter = 0;
    int32_t requestStyle = -1;    // LAYOUT_STYLE's style
    int32_t requestPage = 0;      // page to fill, or the page a section is laid out for
    int32_t requestPara = 0;
    int32_t requestLine = 0;
    int32_t requestLastPara = 0;  // last paragraph broken anew
    int32_t requestChar = 0;
    int32_t requestEndChar = 0;   // LAYOUT_TO_POSITION: where it turns into LAYOUT_FROM_LINE
    double requestY = 0;          // top of requestLine (section-relative in a header or footer)
};

// Where the running layout pass stands: every paragraph before layoutPara
// is laid out, layoutChar is reached in it. The line engine's own part of
// the pass is qDocEditor::lineLayout; its lineTop is the pass's layout y.
struct qDocLayoutState {
    int32_t layoutPara = 0;
    int32_t layoutChar = 0;
    int32_t layoutMode = 0;   // a qLayoutMode; LAYOUT_PLACE or lower: positions only, past the edited part
    int32_t paginating = 0;   // the pass is paginating the body
    int32_t layoutPage = 0;   // page being filled, or the page a section is laid out for
    int32_t layoutLine = 0;   // line of layoutPara to continue from
    int32_t nextPageLine = 0; // line the following page starts with
    int32_t lastBreakPara = -1;
    int32_t styleFilter = -1;
    int32_t inHeader = 0, inFooter = 0;
    double pagePitch = 0;
    double textBottom = 0;    // lowest y a line may reach on layoutPage
    double nextTextTop = 0;   // text top of the following page
    double nextPageTop = 0;   // as computed at the start
    double bandTop = 0;       // top of what is laid out but not yet repainted
    double maxY = 0;          // greatest y reached by this pass
    int32_t pageStartLine = -1;      // line of layoutPara that begins layoutPage
    int32_t nextPageStartLine = -1;  // line of layoutPara that began the next page before
    int32_t curPage = -1;     // page entry being filled (body)
    int32_t nextPage = -1;    // filled entry of the following page, or -1
    double nextLineY = 0;     // where the following page's first line goes
    int32_t placeCaretPending = 0;
    int32_t pageCountAtStart = 0;
    int32_t startPage = 0;
    double startY = 0;
    int32_t movedBack = 0;    // the pass began one page before the request
    // Paragraph tops and bottoms the move back one page gives, set by the
    // pass's first step: a pass replaced before it ran leaves the layout as
    // it was, and the next request is measured from that.
    int32_t carriedCount = 0;
    int32_t carriedPara[2] = {-1, -1};
    double carriedTop[2] = {0, 0}, carriedBottom[2] = {0, 0};
    int32_t finished = 0;
    qDocSection* section = nullptr;  // header or footer pass
    // The band the window must show again: down to dirtyTo it is drawn
    // anew; text that only moved (shifted) goes from shiftOld to shiftNew.
    double dirtyTo = 0;
    int32_t shifted = 0;
    double shiftOld = 0, shiftNew = 0;
};

// The view's geometry beside what qDocInfo holds (its xScale and yScale are
// the zoom in pixels per mm, xOrigin and yOrigin the document point shown
// at the text origin, deviceX and deviceY that origin in client pixels,
// pageMargins the page setup's margins and leftMargin.. the shown ones).
// Pages lie one under the other, page k from k * (viewPageHeight + pageGap).
struct qDocViewGeometry {
    int32_t wholePage = 0;
    double viewPageHeight = 0;  // mm one page takes in the view
    double pageGapBase = 0;     // the gap in pixels-to-be, before the zoom
    double pageGap = 0;         // mm: pageGapBase / yScale
    int32_t baseScrollRowPx = 0;
    int32_t scrollRowPx = 0;
    int32_t scrollColumnPx = 0;
    int32_t dpiX = 0, dpiY = 0;  // the screen's logical resolution
    int32_t rangePages = 0;      // the page count the vertical range was last set for
};

// The screen's drawing context (the print context has the same shape): the
// line engine's part (page, paragraph, update rectangle, lines, y values,
// the selection's ends) and the paint's own flags and band.
struct qDocPaintContext {
    qParaDrawContext draw;
    int32_t selectionRepaint = 0;  // 1-3: only the selection is repainted
    int32_t objectRefresh = 0;     // set by repaintObjects
    int32_t partialRepaint = 0;    // set by repaintRect
    int32_t pageFrames = 0;        // page outlines are drawn in this paint
    double bandTop = 0, bandBottom = 0;  // document y range of the paint
    qDocPaintContext() { draw.selStartPara = draw.selEndPara = draw.selOtherPara = -1; }
};

// The entries of the format bar's state, in their order.
enum qFormatBarEntry {
    BAR_STYLE, BAR_FONT_LIST_INDEX, BAR_SIZE, BAR_BOLD, BAR_ITALIC, BAR_UNDERLINE, BAR_SYMBOL_ACTIVE,
    BAR_ALIGNMENT, BAR_SUPERSCRIPT, BAR_SUBSCRIPT, BAR_SUPERSCRIPT_OFFSET, BAR_SUBSCRIPT_OFFSET,
    BAR_CURRENT_FONT, BAR_SYMBOL_FONT, BAR_FONT_BEFORE_SYMBOL, BAR_COLOR, BAR_ENTRY_COUNT,
};

// Construction status bits.
enum : uint32_t {
    DOC_STATUS_NO_RESOLUTION = 0x1,
    DOC_STATUS_NO_RULER_OR_PAGE = 0x2,
    DOC_STATUS_BUILDING = 0x1000,
};

// ---- selection records ----
// One end of a selection, held as the caret is: section, page, paragraph,
// line and character index, where that lies (document millimetres; a
// header's or footer's on the page the end is shown on) and the character
// attributes in force there.
struct qSelPos {
    int32_t para = 0, chr = 0, line = 0, page = 0;
    int32_t inHeader = 0, inFooter = 0;
    int32_t atLineEnd = 0;  // shown at the end of its line, not the next one's start
    double lineTop = 0;
    double x = 0, y = 0;    // the point: x and the line's bottom
    qCharAttr attr;
};

// The selection: the anchor, the moving end and the working record where
// caret moves put the next moving end; selStart and selEnd point at the
// earlier and the later of anchor and moving end. Beside them the drag's
// origin and pointer x (mm) and what is common to the selected text.
struct qSelInfo {
    qSelPos anchor, moving, next;
    qSelPos* selStart = &anchor;
    qSelPos* selEnd = &moving;
    int32_t originPara = 0, originChar = 0;  // where a drag began
    double dragOriginX = 0;                  // the button-down's document x
    double dragX = 0;                        // the pointer's document x now
    qCharAttr selCharAttr;
    uint16_t selCharMixed = 0;  // DIFF_ bits of the attributes that vary
    qParaAttr selParaAttr;
    uint16_t selParaMixed = 0;  // PAM_ bits of the paragraph attributes that vary
    int32_t selStyle = 0;

    qSelInfo() = default;
    qSelInfo(const qSelInfo&) = delete;
    qSelInfo& operator=(const qSelInfo&) = delete;
    bool empty() const { return selStart->para == selEnd->para && selStart->chr == selEnd->chr; }
};

// Paragraph-attribute mask bits: a set bit marks a field that is not the
// same over the selected paragraphs.
enum qParaAttrMask : uint16_t {
    PAM_STYLE = 0x001,
    PAM_ALIGNMENT = 0x002,
    PAM_FIRST_INDENT = 0x004,
    PAM_LEFT_INDENT = 0x008,
    PAM_RIGHT_INDENT = 0x010,
    PAM_TABS = 0x020,
    PAM_SPACE_BEFORE = 0x040,
    PAM_SPACE_AFTER = 0x080,
    PAM_LINE_SPACING = 0x100,
    PAM_KEEP_TOGETHER = 0x200,
    PAM_KEEP_WITH_NEXT = 0x400,
    PAM_ALL = 0x7FF,
};

class qDocEditor : public virtual qPane, public qTextStream, public qProgramOutput, public qProgramDocument {
public:
    explicit qDocEditor(zWindow* parent);
    ~qDocEditor() override;

    // ---- construction state and flags ----
    uint32_t statusWord = DOC_STATUS_BUILDING;
    qPageSetup pageSetup;
    int32_t paintEnabled = 1;
    int32_t paintObjectsEnabled = 1;
    int32_t paintMarginsEnabled = 1;
    int32_t autoUpdateFields = 0;
    int32_t isDraft = 0;
    int32_t isStandalone = 0;
    int32_t caretAfterPaint = 1;
    int32_t rulerShown = 0;
    int32_t marginsShown = 0;
    int32_t usePrinterPage = 0;
    int32_t editable = 1;
    int32_t flushPending = 0;
    int32_t clipCopiedHere = 0;
    int32_t clipFromCut = 0;
    int32_t relayoutRequested = 0;
    int32_t layoutPending = 0;
    // outputError: qProgramOutput's flag (program output failed).
    int32_t layoutFailed = 0;
    int32_t mouseSelecting = 0;
    int32_t selectionPending = 0;
    int32_t autoScroll = 0;
    int32_t objectSizing = 0;
    int32_t objectMoving = 0;
    int32_t printing = 0;
    int32_t outputMode = 0;
    int32_t lastEditWasDeletion = 0;
    int32_t waitCursor = 0;
    int32_t idleTaskActive = 0;
    int32_t mouseHitKind = 0;
    int32_t formatBarState[BAR_ENTRY_COUNT];
    // Printer page width and height, unprintable left and top offsets,
    // minimum right and bottom margins (mm).
    double printerPage[6] = {0, 0, 0, 0, 0, 0};
    std::unique_ptr<qDocRuler> ruler;
    qDocInfo docInfo;
    qDocSection headerSection, footerSection, firstHeaderSection, firstFooterSection, leftHeaderSection,
        leftFooterSection;
    qPageList pages;
    qDocPosInfo caretInfo;
    qObject* selectedObject = nullptr;
    int32_t selectedObjectIndex = -1;
    zRect selectedObjectRect;  // where the selected object stands, in client pixels
    qDocLayoutState layoutState;
    qLayoutState lineLayout;  // the line engine's context of layout passes
    int32_t avoidWidows = 0;
    int32_t avoidOrphans = 0;
    int32_t relayoutFrom = -1;
    int32_t pendingObjectIndex = -1;
    int32_t pendingObjectPara = -1;
    int32_t outputReturnPara = 0, outputReturnChar = 0;
    int32_t mouseCursorId = 0;
    qDocOpQ opQueue;
    qCharOpQ charQueue;
    qOpPosList selUndo;
    qObjectList objectTable;
    // The program's main module, whose variables live objects bind to
    // (null outside a program window).
    const qCompiledModule* mainModule = nullptr;
    qExModule* mainVariables() const;
    // Pixels per scroll unit from the screen's resolution (half an inch
    // down, a quarter inch across).
    qDocViewGeometry view;
    int32_t vertScrollUnit = 0;
    int32_t horzScrollUnit = 0;
    // The selection end's paragraph and the paragraph a Replace All stands
    // at, as far as the queue's overtaking rule needs them.
    int32_t selEndPara = -1;
    int32_t selectionEmpty = 1;
    int32_t replacePara = -1;

    // ---- find and replace (qdocfind.cpp) ----
    // The texts and settings of a running Replace All and the match the
    // search engine stands at (paragraphs are store lines, characters
    // positions in their text, ends exclusive).
    struct qReplaceInfo {
        std::string searchText, replaceText;
        int32_t wholeWord = 0, matchCase = 0, upward = 0;
        int32_t startPara = -1;  // the caret when Replace All began
        int32_t matchPara = -1;  // the current match
        int32_t lastPara = -1;   // the last replacement made
        int32_t startChar = 0;
        int32_t matchStart = 0, matchEnd = 0;
        int32_t lastEnd = 0;
    } replaceInfo;
    // Searches the caret's section from para/start for text: 1 with the
    // match in para, start and end; 0 when the section ends first (the
    // search never wraps). Without matchCase only A-Z and a-z fold; bytes
    // compare unsigned. Attribute codes inside the text do not break a
    // match; a number field matches only with its whole text.
    int findText(const std::string& text, int wholeWord, int matchCase, int upward, int32_t& para, int32_t& start,
                 int32_t& end);
    // Searches from the caret and selects the match as a drag over it
    // would (toward the search's direction). keepClear, the asking box in
    // the pane's client pixels, is kept off the match by scrolling.
    int findNext(const std::string& text, int wholeWord, int matchCase, int upward, const zRect* keepClear);
    // Replaces the match findNext left as one undo step; a number field
    // refuses anything but 1 to 4 digits with a message.
    void replaceCurrent(const std::string& text);
    // Replace All from the caret in deferred steps (DOP_REPLACE_STEP), one
    // undo step in all; 0 when there is no first match.
    int startReplaceAll(const std::string& what, const std::string& with, int wholeWord, int matchCase,
                        int upward);
    // What replaceMatch did.
    enum ReplaceResult : int {
        REPLACE_REFUSED = 0,  // a number field's text can only be 1 to 4 digits; nothing changed
        REPLACE_DONE = 1,
        REPLACE_FAILED = -1,  // the store could not make the edit and told the user why
    };
    // Replaces matchStart..matchEnd of matchPara by replaceText.
    int replaceMatch(int para);
    // One step of Replace All (DOP_REPLACE_STEP).
    void replaceAllStep();
    // The end of Replace All: the last paragraph laid out, one undo step.
    void finishReplaceAll();
    // The caret to the top of page n (capped at the last page; below 0 the
    // first) and shown.
    void goToPage(int n);
    // Scrolls the match's lines up from under box (client pixels).
    void keepMatchClearOf(const zRect& box);
    // Replacements Replace All made (inspection).
    long replaceAllCount = 0;
    // The search passes plain characters that cannot begin a match without
    // comparing them; 0 walks every position (the tests compare both).
    int32_t findQuickWalk = 1;

    // ---- spelling over the document (qdocspelling.cpp) ----
    // The words a check has shown (newest at `current`; empty when current
    // equals oldest; 99 at most) and where the scan stands: scanPos the
    // word's start once found, wordEnd the end of the word proper, nextPos
    // where the scan goes on (past trailing punctuation).
    struct qSpellHistoryEntry {
        int32_t para = 0, chr = 0;
        uint8_t replaced = 0;
    };
    struct qSpellState {
        qSpellHistoryEntry entries[100];
        int32_t current = 0, oldest = 0;
        int32_t scanPara = 0, scanPos = 0, wordEnd = 0, nextPos = 0, wordLength = 0;
        int32_t replacedSinceShown = 0;
        // Where the word's last byte lies (the full stop a questioned word
        // gives up).
        int32_t lastBytePos = 0;
    } historyRing;
    // A document check gives the message loop back after this long: the
    // scan then stops at the next word, which the next idle step checks.
    int32_t spellSliceMs = 50;
    // Empties the history and the scan state; closes the undo step.
    void beginSpelling();
    // From the caret: 0 end of the document (singleWord: the word at the
    // caret accepted, absent or of a length never checked), -1 a
    // questioned word selected, 1 a word replaced automatically (or, in a
    // document check, the time slice used up: the caret at the next word),
    // below -1 the speller failed.
    int spellNextWord(int singleWord);
    // The word between scanPos and wordEnd replaced by the speller's
    // replacement, its attribute codes kept.
    void replaceSpelledWord();
    // The dialog's Undo: back to the previous word shown, its replacement
    // and the dictionary additions made for it taken back.
    void undoSpelling();
    // The end of a check's editor side: selection cleared, a pending
    // replacement made an undo step of its own.
    void endSpelling();
    // Scrolls the selected word out from under the spelling dialog.
    void keepClearOfSpeller();
    // The next word from scanPara/scanPos into the speller's word field: 1
    // found, 0 the end of the document.
    int scanWord();
    // scanPos back to the start of the word it stands in.
    void backToWordStart();
    // The words shown so far that the history still holds.
    int spellHistoryCount() const { return (historyRing.current - historyRing.oldest + 100) % 100; }

    // ---- the pane and store operations the editor replaces ----
    int lineTooLong() override;
    int tooManyLines() override;
    int outOfMemory() override;
    virtual void onUndoStateChanged() {}
    virtual void onSelectionChanged() {}
    virtual void onPasteStateChanged() {}
    int insertLine(int line, const char* text, int length) override;
    int insertLineAfter(int line, const char* text, int length) override;
    int deleteLine(int line) override;
    int joinNextLine(int line, int column, int fromColumn) override;
    void charsRestored(int line, int column, int count) override;
    void charsRemoving(int line, int column, int count) override;
    void lineRestored(int line) override;
    void lineRemoving(int line) override;
    int status() override { return int(statusWord); }
    int canUndo() override;
    int canRedo() override;
    int writeBinary(qFileStream& stream) override;
    // Empties the store, the pages and the object table, then gives the
    // document seven empty sections (the line store's clear and the
    // program's CLEAR OUTPUT alike): selection and undo history go, the
    // caret stands at the start, where program output returns to.
    void clear() override;

    // ---- Insert commands (qdocobjects.cpp) ----
    // Takes the object (destroyed when it is not taken) into the object
    // table and its reference into the text at the caret, as one undo
    // step. 1 when the reference was inserted.
    int insertObject(qObject* object);
    // Insert Variable (X), Table (T), Graph (G), Image (I): the kind's new
    // object edited in its dialog, then insertObject; a cancelled dialog
    // leaves nothing. 1 when inserted.
    int insertViewer(char kindLetter);
    // Insert Equation (numbered 1) and Expression (0): a new equation of
    // the format bar's size edited in its dialog, then an expression
    // referred to as an object, or a numbered equation with the number its
    // place gives, the equations after it renumbered. Beeps when no
    // equation kind is registered. 1 when inserted.
    int insertEquation(int numbered);
    // Insert Picture: the registered Insert Picture constructor (file
    // choice, loading, embed or link), a repaint, then insertObject when it
    // holds a picture. Beeps when no picture kind is registered. 1 when
    // inserted.
    int insertPicture();
    // Restarts the selected object's animation from its first frame
    // (its resetCounter); nothing without a selected object.
    void resetSelectedCounter();
    // A figure (15), table (16), reference (17) or equation (18) number
    // field, the caret inside it; the page-number field.
    int insertNumberField(int code);
    int insertPageNumber();
    // A page break (12), line break (13) or nonbreaking space (11).
    int insertBreak(int code);
    // Whether an Insert command may act (it beeps when not): the editor is
    // ready and, with notInField, the caret is not in a field being typed.
    int insertCommandReady(bool notInField);

    // ---- services to the program window (qdocservices.cpp) ----
    // Every embedded object bound to the variables of the main module's
    // linked program (none without one); unbindObjects before they go.
    void bindObjects();
    void unbindObjects();
    // Objects adopt their data's extents (pending work flushed meanwhile);
    // any change lays every section out again.
    void refreshObjectSizes();
    // Objects whose data changed mark themselves; repaintNow draws them
    // at once (repaintObjects), else they draw at the next paint.
    void markChangedObjects(int repaintNow);
    // The variables the objects show are taken as seen: their change
    // marks go, the objects' own refresh marks stay.
    void clearObjectChanges();
    // The Draft's first style: font 3, 10 points; titled "Draft".
    void makeDraft();
    void markStandalone();
    // Colour entries 0-2 (text, background, a grey that differs from the
    // background) from the document options, then a repaint.
    void applyColorOptions();
    // The colours and the undo depth from the document options.
    void applyOptions();
    // The view starts at the left margin, its vertical place kept (not in
    // the whole-page view).
    void scrollToOrigin();
    // 1 when nothing is pending; otherwise a beep and 0.
    int checkNotBusy();

    // ---- program output (qdocoutput.cpp) ----
    // A running program writes into the document at an output position
    // that starts at the document's end; nothing it writes can be undone.
    // Program text is outside input: a line feed starts a paragraph, 11,
    // 12 and 13 stay (nonbreaking space, page break, line break), a tab
    // becomes the tab element, every other byte below 32 a blank. Text
    // that does not fit its paragraph goes on in new ones; only the
    // document's paragraph limit fails it (outputError).
    void appendProgramText(const char* text, std::size_t length) override;
    // A frozen graph or table made by the kind's program constructor,
    // referred to from its own paragraph; without one, a line naming the
    // variables. Failing shows "Cannot insert Graph" ("... Table").
    void appendProgramGraph(qVar* const* const tables[4], const char* const* const names[4],
                            int curves) override;
    void appendProgramTable(qVar* const* const tables[2], const char* const* const names[2],
                            int columns) override;
    // A frozen image of the four variables (any may be null) in its own
    // paragraph; "Cannot insert Image" when it cannot be made.
    void appendProgramImage(qVar* x, qVar* y, qVar* image, qVar* colorTable);
    // The busy rule: layout or deferred work is still queued.
    bool hasPendingWork() const override { return isBusy() != 0; }
    // Output failed, or the layout of the output could not add a page.
    bool outputFailed() const override { return outputError != 0 || layoutFailed != 0; }
    void clearOutputFailure() override;
    void updateNow() override { updateWindowNow(); }
    // Opens output at the document's end (pending work runs first, so the
    // end is where the user sees it); undo recording is suspended.
    void beginProgramOutput();
    // Closes output: the caret returns to where output began, recording
    // resumes.
    void endProgramOutput();
    // Inserts converted program bytes at the caret, going on in new
    // paragraphs at the paragraph limit; lastPara grows with every
    // paragraph made. 0 when the document's paragraph limit was reached.
    int putProgramBytes(int& para, int32_t& chr, const char* bytes, std::size_t count, int& lastPara);
    // Ends the paragraph at para/chr: the rest moves into a new paragraph
    // after it. 0 at the document's paragraph limit.
    int splitProgramParagraph(int& para, int32_t& chr, int& lastPara);
    // After an output: the caret to para/chr, laid out from where it was.
    void finishProgramOutput(int para, int32_t chr, int lastPara);
    // Output arrives faster than the screen can show it: paints are held
    // and released at most every kOutputPaintMs, when output ends and when
    // the editor's idle work is done, so that a program printing line after
    // line is shown in merged repaints.
    static constexpr int64_t kOutputPaintMs = 30;
    int32_t outputPaintsHeld = 0;
    int64_t outputPaintsSince = 0;
    void holdOutputPaints();
    void releaseOutputPaints();
    // A graph (G) or table (T) from the program's variables into its own
    // paragraph.
    void appendProgramObject(char kind, qVar* const* const* tables, const char* const* const* names, int count);

    // ---- readiness ----
    // 1 when an editing command may act now.
    int canRunCommand() const;
    // The format and view commands' guard: editable, and no mouse
    // selection, auto-scroll, object resize or move, nor the wait cursor
    // (being busy is each command's own affair).
    int commandGuard() const;

    // ---- sections ----
    // The header and footer records in store order (0 header .. 5 left-page
    // footer); null outside.
    qDocSection* sectionRecord(int storeOrder);
    // First store line of the body.
    int32_t bodyStart() { return pages.pageAt(0).firstPara; }
    // The store order (0-6, 6 the body) of the section holding a line.
    int sectionOfLine(int line);
    // A new, empty section at the end of the store: one paragraph of style 0
    // with every attribute inherit, then the terminator. 1, or 0.
    int appendEmptySection(int32_t& start);
    // Reads paragraph records up to the end record into a new section at
    // the end of the store; 1, or 0 at the first bad record.
    int readSectionParagraphs(int32_t& start, qFileStream& stream);
    // Writes the section from its start up to the first line without a
    // format record, then the end record; 0 after a failed paragraph.
    int writeSectionParagraphs(int32_t start, qFileStream& stream);
    // Seven empty sections in store order, undo recording suspended; the
    // caret to the body's first paragraph.
    int clearDocument() override;
    // Records where a section (store order, 6 the body) starts.
    void setSectionStart(int section, int32_t start);
    // After the sections were made or read: the caret at the body's first
    // paragraph, every section laid out again, the format bar to follow.
    void startAtBody();

    // Every section laid out again: the whole-section relayouts queued, a
    // pending pass dropped, then the caret placed (and, with showCaret,
    // scrolled into view).
    void relayoutAll(int showCaret);

    // ---- paragraph primitives and index bookkeeping ----
    int createParagraph(int position, const char* text, int length, int fromPrevious);
    void paragraphInserted(int para);
    void paragraphRemoved(int para);
    // The line's format record, or null (terminator, or no such line).
    qParaSpec* paraSpec(int line);

    // ---- deferred operations and the idle step ----
    // Appends an operation; the editor then joins the idle list. The end of
    // a wait and the halves of a chained undo or redo step fall back on
    // reserve nodes when memory runs out; other operations are dropped.
    void queueOp(int code, int first, int second);
    void setIdleActive(int on);
    // Whether the head operation may run before the pending layout ends.
    int headOpMayRun();
    // Removes the head operation and runs it; codes above DOP_LAST are
    // dropped.
    void dispatchDeferredOp();
    // The idle task: one layout step or one deferred operation. Answers
    // whether it worked; leaves the idle list at the first call with
    // nothing to do.
    int idleStep();
    // ---- layout and pagination ----
    // The relayout request the next startLayout takes.
    qDocLayoutCursor layoutCursor;
    // Starts a pass from layoutCursor; 0 (nothing started) when its
    // paragraph does not exist or has no format record.
    int startLayout();
    // One step of the running layout pass: the first lays out down to the
    // first page break below the window, each later one a page.
    virtual void layoutVisible();
    // A page break inside a step; 0 when no page could be added.
    int nextLayoutPage();
    // Moves the pass to the page nextLayoutPage prepared; 0 without one.
    int beginPage();
    // "Paginating: page %d" on the status bar while the pane has the focus.
    void showPaginationProgress();
    // Whether the running pass lays out the whole body or section (a
    // repagination), whose pages the status line counts.
    bool passCountsPages() const;
    // "Pasting: %d%%" (done of total bytes) on the status bar while the
    // pane has the focus, painted at once: a paste holds the loop until
    // its text is in.
    void showPasteProgress(std::size_t done, std::size_t total);
    // Appends a page entry and updates the scroll range; 0 when the table
    // cannot grow (during program output the output fails too).
    int addPage();
    // Moves window pixels of the band top..bottom (client rows) by dy and
    // repaints the strip this uncovers.
    virtual void scrollWindowRows(int top, int bottom, int dy);
    // For inspection: bands repainted and pixel scrolls made by layout,
    // paragraphs laid out by the last pass, steps taken by it.
    long layoutBandRepaints = 0;
    zRect lastLayoutBand;  // client pixels of the last band drawn anew
    long sectionAreaRepaints = 0;
    long paragraphBandRepaints = 0;
    long layoutPixelScrolls = 0;
    long passParagraphs = 0;
    long passSteps = 0;
    int passEarlyStop = 0;  // the last pass ended by the early stop
    // The window's text area in document y, taken at each step.
    double visibleTop = 0, visibleBottom = 0;
    // Client pixel row of a document y, and the y at the middle of a row.
    int pixelRow(double y) const;
    double rowToY(int row) const;
    // Placings of the system caret (inspection).
    long caretPlacements = 0;
    // A message on the application's status bar.
    virtual void showStatusMessage(const std::string& text);

    // ---- the printer page ----
    // Takes the printer's page and margins from the print manager (A4 and
    // no margins without a printer); with usePrinterPage the paper follows
    // it. 1 when the printer or, with usePrinterPage, the paper changed.
    int readPrinterPage();
    // readPrinterPage, and a full reformat when it reports a change
    // (DOP_PRINTER_PAGE).
    void applyPrinterPage();
    // applyPrinterPage now when the editor is editable and idle, else
    // queued once (DOP_PRINTER_PAGE).
    void updatePrinterPage();
    std::string printerName;

    // ---- relayout requests ----
    // After an edit at the caret: from the caret's line (LAYOUT_FROM_LINE),
    // or one line before when the previous line may take text
    // (LAYOUT_FROM_LINE_BEFORE); the caret
    // moves to para/chr, DOP_SHOW_CARET is queued and the pass starts.
    void relayoutAtCaret(int para, int chr, int lastPara);
    // LAYOUT_PARAGRAPHS from the first line of the caret's paragraph.
    void relayoutCaretParagraph(int para, int chr, int lastPara);
    // LAYOUT_PARAGRAPHS from a paragraph's first line at its stored top
    // (DOP_RELAYOUT_FROM).
    void relayoutFromPara(int para, int lastPara);
    // One of the seven sections (a qDocLayoutSection) laid out whole
    // (style -1, LAYOUT_SECTION) or for one style (LAYOUT_STYLE).
    void relayoutSection(int section, int style = -1);
    // Rebuilds the view after a page or view change: the zoom again, a
    // repaint, then with objects every section laid out again, with
    // repaginate the body placed again, else the caret placed and shown.
    void reformat(int objects, int repaginateBody);
    // Every paragraph of one style broken anew in all seven sections.
    void relayoutStyle(int style);
    // The body placed again from page 0, line breaks kept.
    void repaginate();
    // Repaints the header (footer) areas of the visible pages for every
    // enabled variant.
    void repaintHeaders();
    void repaintFooters();
    // Repaints one variant's areas: header or footer, k selecting it (0
    // first page, odd left page, else the main section).
    void repaintSectionAreas(int header, int k);
    // Repaints a paragraph where it is shown.
    void repaintParagraph(int para);
    void repaintParagraphArea(int para, int inHeader, int inFooter, int page);
    // Sets a paragraph's alignment and repaints it when it changed.
    void applyParaAlignment(int para, int inHeader, int inFooter, int page, int alignment);
    // Text replace steps of the formatting code: 1, or 0 with the position
    // unchanged when the store refuses.
    int replaceCode(int para, int32_t& position, const char* bytes, int count);
    int insertCode(int para, int32_t& position, const char* bytes, int count);
    // The top y of a paragraph's line as laid out, on the given page
    // (section-relative in a header or footer).
    double paraLineTop(int para, int line, int page);
    // Where a pass over the whole section begins the paragraph: at the
    // bottom of the paragraph before it in its section, or at the
    // section's top.
    double paraStartY(int para);
    // Runs one deferred operation.
    virtual void runDeferredOp(int code, int first, int second);
    // Deferred operations run so far (inspection).
    long deferredOpsRun = 0;

    // ---- view geometry (millimetres, pages stacked downwards) ----
    // The view origin from the scroll positions (5 mm border); 1 when it
    // changed. updateViewLeft repaints (and redraws the ruler) when asked.
    int updateViewTop();
    int updateViewLeft(int repaint);
    int updateViewOrigin();
    // The client rectangle from the text origin down and right.
    zRect textClientRect() const;
    // textClientRect narrowed to the paper.
    zRect textArea() const;
    // The page at a document y (in a gap: the page above), clamped.
    int pageIndexAt(double y) const;
    // The header or footer section shown on a page.
    qDocSection* headerSectionOf(int page);
    qDocSection* footerSectionOf(int page);
    // The y range of a page's header or footer area.
    void headerArea(int page, double& top, double& bottom) const;
    void footerArea(int page, double& top, double& bottom) const;
    // The y of the first line of the page's header section (page top plus
    // its distance) or footer section (page bottom less its distance and
    // its laid-out height).
    double headerTop(int page);
    double footerTop(int page);
    // Whether a paragraph lies in a header or footer and the page the
    // editor shows it on (0 for the body).
    void sectionPageOf(int para, int& inHeader, int& inFooter, int& page);
    // The pixel band on the caret's page where the caret may show.
    void caretBand(int& top, int& bottom) const;
    // Page rectangle values from the page setup; the body is never below
    // 10 mm either way.
    void updatePageGeometry();
    void showActualSize();
    void fitWholePage();
    void updateVerticalRange();
    void updateHorizontalRange();
    // Scrolls by whole lines and columns until the caret (its pixel
    // rectangle below) lies inside r (the text client rectangle when null);
    // 1 when it scrolled.
    int ensureCaretVisible(const zRect* r = nullptr);
    int32_t caretHeight = 0, caretVisibleHeight = 0;
    // Repaints at once (synchronously, into the pane's picture).
    void repaintAll();
    void repaintTextArea();
    // The text area repainted at once without erasing, drawing only the
    // objects marked for a refresh.
    void repaintObjects();
    // Refresh passes painted (inspection).
    long objectRefreshes = 0;
    void repaintBand(const zRect& r);
    void repaintRect(const zRect& r);
    void repaintRectInText(const zRect& r);
    int repaintFromPage(int page);
    virtual void updateWindowNow();
    // Scrolls done and repaints asked, for inspection.
    long repaintsAtOnce = 0;

    // The document defaults, run once by the constructor.
    void setDefaultFonts();
    void setDefaultColors();
    void setDefaultStyles();

    // Shows the document editor's message box (exclamation, product word
    // as the caption).
    virtual void showDocMessage(const std::string& text);

    // ---- inline attribute codes and formatting of ranges (qdocformat.cpp) ----
    // Attribute codes and paragraph defaults changed so far (a rewrite that
    // changes none is no step).
    long attrCodeEdits = 0;
    // The paragraph style's character attributes, resolved (style 0 for an
    // index outside the table).
    qCharAttr styleCharAttrs(int para);
    // The attributes in force just before position (codes at position not
    // applied), resolved against the style.
    qCharAttr attrsBefore(int para, int32_t position);
    // A code made inherit where it equals the style value, inserted at
    // position (advanced by 3); the line starts after it shift. 0 when the
    // store refused.
    int insertAttrCode(int para, int32_t& position, qParam& code, uint8_t styleValue);
    void deleteAttrCode(int para, int32_t position, int length);
    int writeAttrCodeOver(int para, int32_t& position, qParam& code, uint8_t styleValue);
    // Deletes one code per group the mask names (font, size, style byte,
    // vpos, colour) at position.
    void deleteAttrCodesByMask(int para, int32_t position, int mask);
    // Inserts one code per group of the mask with the value of attrs; the
    // bits of the groups inserted leave the mask. 0 at the first refusal.
    int insertAttrCodesByMask(int para, int32_t& position, const qCharAttr& attrs, const qCharAttr& ref, int& mask);
    // Rewrites the codes of start..end so that the range takes attrs under
    // mask and the text after it keeps what it had. before: in force before
    // the start (null: the style's); beforeEnd: in force before the end.
    void formatParagraphRange(int para, int32_t start, int32_t& end, const qCharAttr* before,
                              const qCharAttr& beforeEnd, const qCharAttr& attrs, int mask);
    // The restore step at a range's end: codes giving the text at position
    // its old attributes again where the new ones in effect differ.
    void restoreAttrsAt(int para, int32_t position, const qCharAttr& oldAttrs, const qCharAttr& newAttrs, int mask);
    // Applies attrs under mask to startPara/startChar .. endPara/endChar as
    // one undo step; the end moves with the rewrite.
    void applyCharAttrsToRange(int startPara, int32_t startChar, int endPara, int32_t& endChar,
                               const qCharAttr& attrs, int mask);

    // ---- typing and deletion at the caret (qdoctyping.cpp) ----
    // One typed character (10 ends the paragraph, 9 a tab, 11-13 the
    // special spaces and breaks): typed now, or queued while busy. 0 when
    // refused (the caller beeps).
    int typeChar(int ch);
    // Inserts text at the caret as one typing edit; 0 refused or failed.
    int typeText(const char* text, int count);
    // Inserts text at para/position between attribute codes: the text
    // takes wanted, the text after it keeps after. Both move with the
    // insertion (a final newline continues in the next paragraph). 0 with
    // nothing changed when the store refused.
    int insertTextWithAttrs(int& para, int32_t& position, const qCharAttr& before, const char* text, int count,
                            const qCharAttr& wanted, const qCharAttr& after, int style);
    // Deletes count bytes at para/position; the text after keeps the
    // attributes after. 0 when the store refused.
    int deleteBytesKeepingAttrs(int para, int32_t position, int count, const qCharAttr& before, const qCharAttr& after);
    // DOC_KEY_BACKSPACE or DOC_KEY_DELETE (any other key) at the caret; 1
    // deleted.
    int deleteAtCaret(int key);
    // deleteAtCaret, or 1 without effect while layout or deferred work is
    // pending.
    int deleteAtCaretWhenReady(int key);
    // The attributes typed text gets: the format bar's state, a field the
    // bar does not know (-1) from fallback.
    qCharAttr typingAttrs(const qCharAttr& fallback) const;
    // Whether the editor has deferred work waiting (layout or operations).
    int isBusy() const;
    // A typed character from the pane (Enter, Backspace, Tab, Ctrl+Shift+
    // Space and printable ones); a refused one beeps. 0: not handled.
    int onChar(uint8_t ch) override;
    // Set while onKeyDown hands Ctrl+Enter or Ctrl+Shift+Space to onChar.
    int32_t charFromKeyDown = 0;
    // The editing keys of a key action: Delete and F12.
    void editingKey(int key, int mods);
    // Typed characters inserted from the queue (DOP_TYPE).
    void typeQueuedChars();
    // Steps the caret back over one character or element, into the end of
    // the previous paragraph of the section at its start; 0 when it cannot.
    int stepCaretBackOne();

    // ---- format commands (qdocformatcmds.cpp) ----
    // 1 with the ends of a non-empty selection (selInfo's, in document
    // order).
    int selectionBounds(int& startPara, int32_t& startChar, int& endPara, int32_t& endChar);
    // The paragraphs a paragraph format works on: the caret's, or the
    // selected ones (an end at character 0 leaves its paragraph out).
    void targetParagraphs(int& first, int& last);
    // Character formats of the selection: now, or queued while busy.
    void applyCharAttrs(int mask);
    // The immediate form (DOP_CHAR_FORMAT).
    void applyCharAttrsToSelection(int mask);
    // Setters: each updates the bar and, with a selection, selCharAttr and
    // the mask of what to apply. 0 when refused (font or colour table full).
    int setFormatFont(int fontListIndex, int& mask);
    int setFormatSize(int points, int& mask);
    int setFormatColor(int choice, struct qRgb rgb, int& mask);
    void setFormatBold(int state, int& mask);
    void setFormatItalic(int state, int& mask);
    void setFormatUnderline(int state, int& mask);
    int setFormatGreek(int on, int& mask);
    void setFormatSuperscript(int on, int& mask);
    void setFormatSubscript(int on, int& mask);
    // The document bar's items.
    void chooseFont(int fontListIndex);
    void chooseSize(int points);
    void toggleBold(int state);
    void toggleItalic(int state);
    void toggleUnderline(int state);
    void toggleSymbol(int state);
    void toggleSuperscript(int state);
    void toggleSubscript(int state);
    // What the Character Format dialog hands back on OK (-1: left alone).
    struct qCharFormatChoice {
        int fontListIndex = -1, size = -1, colorChoice = -1;
        struct qRgb rgb{0, 0, 0, 0};
        int bold = -1, italic = -1, underline = -1;
        int vpos = -1;  // 0 normal, 1 superscript, 2 subscript
        int superscriptOffset = 2, subscriptOffset = 2;
    };
    void formatCharacterApply(const qCharFormatChoice& c);
    // Paragraph operations on the caret's paragraph or the selected ones;
    // 1 when anything changed. flags: PAM bits of fields left unchanged.
    int setParaStyle(int style);
    int applyAlignment(int alignment);
    int applyIndentsAndTabs(const qParaAttr& attrs, int flags);
    int applySpacing(const qParaAttr& attrs, int flags);
    int applyKeep(uint8_t keep, int flags);
    int setPageSideMargins(double left, double right);
    void applyStyleNow(int style);
    void applyAlignmentNow(int alignment);
    void chooseStyle(int style);
    void chooseAlignment(int alignment);
    // The Paragraph Format dialog's OK, as one undo step.
    void formatParagraphApply(const qParaAttr& attrs, int flags);
    // The Page Format dialog's values (lengths in mm).
    struct qPageFormatChoice {
        int usePrinterPage = 0;
        double width = 210, height = 297;
        double left = 31.75, top = 25.4, right = 31.75, bottom = 25.4;
        double headerDistance = 12.7, footerDistance = 12.7;
        int oddEvenHeader = 0, firstPageHeader = 0, oddEvenFooter = 0, firstPageFooter = 0;
        int avoidWidows = 1, avoidOrphans = 1;
    };
    // The dialog's values for the document as it is.
    qPageFormatChoice currentPageFormat() const;
    // The Page Format dialog's OK, as one undo step.
    void formatPageApply(const qPageFormatChoice& c);
    // The Define Styles dialog's OK: styles that differ from the table's
    // are recorded, copied and laid out again, as one undo step.
    void defineStylesApply(const qStyleAttr* styles, int count);
    // View switches.
    void showRuler(int state);
    void showMargins(int state);
    void showWholePage(int state);
    void setMarginsShown(int state, int recordUndo);
    void setWholePage(int state, int recordUndo);
    // The pane's top inset in pixels (1, plus the ruler's 23 when shown).
    int32_t topInset = 1;
    // The Field popup at a client point (null: the window origin, from the
    // keyboard); the chosen command goes to fieldCommand.
    void showFieldPopup(const zPoint* at);
    // A command of the Field popup (CMD_FIELD_FIGURE 8610 .. CMD_FIELD_PAGE
    // 8617) or of the Viewer popup (8601-8604); the document pane runs it.
    virtual void fieldCommand(int /*commandId*/) {}
    // The Viewer popup (Variable, Table, Graph, Image) at the top-right
    // corner of the client area, only while editable; the choice goes to
    // fieldCommand.
    void showViewerMenu();
    // Insert Date: the Date dialog, then the date as text (a choice below
    // 0) or as a date field (27, choice + 32, 0) typed at the caret.
    void insertDate();
    // The document bar this editor shows its formatting on (the
    // application's; a pane in a window answers its window's).
    virtual qDocBar* formatBar() const;

    // ---- view options, units, tab kind, editable mode and the document's
    // state queries (qdocviewcmds.cpp) ----
    // The kind of stop (0 left, 1 centred, 2 right) a click on the ruler
    // sets; shown on the document bar. Other values are ignored.
    void chooseTabKind(int kind);
    // View Special characters: at once, or queued while busy
    // (DOP_SPECIAL_CHARS); its reverse while one waits is refused.
    void showSpecialChars(int state);
    // Stores the state, shows it on the bar and repaints the whole pane.
    void setSpecialCharsShown(int state);
    // Set Document Units: inches (1) or centimetres (0); the ruler is drawn
    // again when shown.
    void setInches(int state);
    // The ids of mouseCursorId (the system's, and 32650 for our own
    // picture).
    enum : int32_t {
        kCursorArrow = 32512, kCursorIBeam = 32513, kCursorCross = 32515, kCursorSizeNWSE = 32642,
        kCursorSizeNESW = 32643, kCursorSizeWE = 32644, kCursorSizeNS = 32645, kCursorOwn = 32650
    };
    // Editing allowed or not: cursor, caret and a selected object's frame
    // follow.
    void setEditable(int state);
    // The program window made this pane its active one, or another: the
    // I-beam (arrow when inactive) while editable, our own cursor when not.
    void activate() override;
    void deactivate() override;
    // Whether every paragraph of the body is empty.
    int isBodyEmpty();
    // Whether the undo ring stands elsewhere than where the last save left
    // it (qProgramDocument's query).
    bool isModified() const override;
    // A save succeeded: the ring's current position becomes the saved one.
    void markSaved() override;

    // ---- deleting the selection (qdocdelete.cpp) ----
    // 1 when the selection is not empty and the caret lies within it.
    int caretInSelection();
    // The Delete command on a selection: objects of the range released,
    // the range removed (beeps when the editor is not ready).
    void deleteSelection();
    // Removes the selected range as one undo step; the caret goes to its
    // start. chained: a renumbering pass follows as the step's second
    // group.
    void removeSelectedRange(int chained = 0);
    // Clears the live mark of every object and equation referenced in
    // para from..to and records it.
    void releaseObjectsIn(int para, int32_t from, int32_t to);

    // ---- selection commands ----
    // The body from its first to its last character selected, as a mouse
    // drag over it would.
    void selectAll();
    void goToTop() { moveCaretToStart(); }
    void goToEnd() { moveCaretToEnd(); }

    // ---- clipboard (qdocclipboard.cpp) ----
    // The state of a range scan and of a paste.
    qScanInfo scanInfo;
    // The counts of a scanned range and the flags of a renumbering pass;
    // the document's totals are fieldCounters.
    qFieldsInfo fieldsInfo;
    // The serial of this editor's last Copy or Cut (0: none); with the
    // process and the editor it stamps the record, so that only that very
    // record takes the own-fragment path.
    uint32_t clipSerial = 0;
    std::string clipStamp() const;
    // Records the next Copy or Cut fails to write (tests).
    int32_t clipWriteFaults = 0;
    // Whether Paste has anything to take (the record, text or, while a
    // picture kind is registered, a picture or a bitmap).
    int canPasteDocument();
    // The Paste Special choices present on the clipboard: 0 the record, 1
    // unformatted text, 2 a picture, 3 a bitmap (2 and 3 only while a
    // picture kind is registered to make them into).
    std::vector<int> pasteSpecialChoices();
    // The name the Paste Special dialog shows for the record.
    static std::string clipFormatName();
    void copy();
    void cut();
    void copyOrCut(int cutting);
    // Paste (choice -1: the first format present) and Paste Special with
    // the chosen format; a selection is deleted first.
    void paste(int choice);
    void pasteSpecial(int choice);
    // The Paste Special command: the dialog of the formats present, then
    // the paste of the chosen one.
    void pasteSpecial();
    // The paste proper (also DOP_PASTE's body).
    void insertFromClipboard(int choice);
    // Puts the selection on the clipboard: the record, then its text, and
    // the pictures of the selected object or else of firstObject (an
    // object-table index, -1 none). 0 when the record could not be
    // written.
    int writeClipboardRecord(int firstObject = -1);
    // Adds the pictures of selectedObject: a recording (its own, else the
    // object drawn into one in hundredths of a millimetre) and its cached
    // bitmap.
    void putObjectPictures(zClipboardData& data);
    // Inserts the clipboard's picture (choice 2) or bitmap (3) at the
    // caret as an object of the registered picture kind, its size taken
    // from the picture and fitted into the page's text area.
    void insertClipPicture(int choice);
    // Inserts text at the caret: each CR, LF or CR LF a paragraph break,
    // other bytes below 32 blanks.
    void insertClipText(const std::string& text);
    // Inserts a private record at the caret (own: written by this editor's
    // last Copy or Cut); the pieces inserted.
    int insertClipRecord(const char* bytes, std::size_t length, int own);

    // ---- ending an object resize or zoom (qdocobjectsize.cpp) ----
    // The frame when the drag began and as dragged, and the rubber band
    // (client pixels).
    zRect sizingFrom, sizingRect, zoomBand;
    // The frame's size when the drag began and the smallest it may take
    // (pixels), and the object's inner rectangle a rubber band keeps to.
    int32_t sizingMinWidth = 0, sizingMinHeight = 0;
    zRect zoomInner;
    // The sizing zones of a selected object at a client point: the cursor
    // id and the hit kind (0 none); the cursor alone over the object.
    int objectHitAt(int x, int y, int& hitKind);
    // One pointer move of a frame drag or a rubber band.
    void dragObjectFrame(int x, int y);
    void dragZoomBand(int x, int y);
    // Escape during a rubber band: it goes, nothing is zoomed.
    void cancelZoomBand();
    // Draws the dragged frame (two outlines, the inner one 3 pixels in)
    // or the rubber band over what a paint drew, with the grey XOR pen of
    // the drag; nothing while neither drag runs.
    void drawDragFrame();
    // Ends a frame drag (or, after a zoom that resized an image, lays the
    // paragraph out again): the new size recorded, the object selected
    // again at DOP_SELECT_OBJECT.
    void finishObjectSizing();
    // Ends a rubber band: the object zooms to it; a change is recorded.
    void finishObjectZoom();
    void finishObjectChange(bool resized, double oldW, double oldH);
    // DOP_SELECT_OBJECT: the object laid out anew is selected again.
    void selectPendingObject();
    // Enter or a double click on the selected object: its own dialog; a
    // change is recorded as a resize or a settings change.
    void editSelectedObject();

    // ---- fields and captions numbering (qdocnumbering.cpp) ----
    // Walks scanInfo's range: objects, font and colour codes, captions and
    // (copying or pasting) number fields; the first object index of a
    // collecting scan, else -1.
    int16_t scanRange();
    // The removal pass (after Cut or Delete) and the insertion pass (after
    // a paste or a new caption), one changed paragraph per step.
    void startRenumbering();
    void startRenumberingInserted();
    void renumberFields();
    void renumberInserted();
    // A changed paragraph of a pass: laid out again, recorded.
    void paragraphRenumbered(int para, int always);
    // Replaces a number field's text (b after the code, c after its 0) by
    // the number (capped at 9999; "_" at or below 0); the length change.
    int writeFieldNumber(int para, int32_t b, int32_t c, int number);
    // A caption's two number bytes at at; 1 when they changed.
    int rewriteCaptionNumber(int para, int32_t at, int number);
    // The selection end moves with a rewrite before it in its paragraph.
    void shiftSelectionEnd(int para, int32_t at, int32_t delta);
    // The number a new caption of the kind gets at para/chr.
    int nextCaptionNumber(int kind, int para, int32_t chr);
    int nextFigureNumber(int para, int32_t chr);
    int nextTableNumber(int para, int32_t chr);
    int nextReferenceNumber(int para, int32_t chr);
    int nextEquationNumber(int para, int32_t chr);
    // The pasted fragment's fonts and colours into the document's tables.
    void mergeClipTables();
    // Totals, lists and counters back to zero (a cleared or read document).
    void resetFieldNumbering();
    // Inserts a figure, table or reference caption (23-25) at the caret
    // with the number its place gives, and renumbers what follows.
    int insertCaption(int code);
    int insertFigureCaption() { return insertCaption(23); }
    int insertTableCaption() { return insertCaption(24); }
    int insertReferenceCaption() { return insertCaption(25); }

    // ---- undo records and steps (qdocundo.cpp) ----
    // The pending layout snapshot of the open step (bytes as
    // UNDO_LAYOUT_CURSOR stores them); byte 0 = 0: none held.
    uint8_t undoRecording[33] = {};
    // Undo records refused for want of memory; each dropped the history.
    long undoRecordFaults = 0;
    // Set while the command that lost a record runs; its step is dropped too.
    int32_t undoHistoryDropped = 0;
    // The figure, table, reference and equation counters of the fields.
    int32_t fieldCounters[4] = {0, 0, 0, 0};
    // Closes the open undo step; a step that logged nothing is withdrawn.
    void closeUndoStep();
    // Typing and deletion: closes the step unless this edit (a character,
    // or 8 / 14 for Backspace / Delete) continues it at para/chr.
    void checkUndoStep(int para, int chr, int kind);
    // A finished command's ring entry; amend extends the open one.
    void pushUndoPositions(int beforePara, int beforeChar, int afterPara, int afterChar, int noScroll);
    void amendUndoPositions(int beforePara, int beforeChar, int afterPara, int afterChar, int noScroll);
    // Keeps the earliest layout restart point of the step.
    void noteLayoutCursor(int lastParaOnUndo);
    // Recorders: each writes one record with its old and new values.
    void recordPrinterPage(int value);
    void recordPageSize(double oldW, double oldH, double newW, double newH);
    void recordPageGeometry(int code, double oldA, double oldB, double newA, double newB);
    void recordSectionFlag(int code, int oldFlag, int newFlag);
    void recordAvoidWidows(int value);
    void recordAvoidOrphans(int value);
    void recordStyle(int style, const qStyleAttr& oldAttr, const qStyleAttr& newAttr);
    void recordParaStyle(int para, int oldStyle, int newStyle);
    void recordParaAttr(int para, const qParaAttr& oldAttr, const qParaAttr& newAttr);
    void recordParaCharAttr(int para, const qCharAttr& oldAttr, const qCharAttr& newAttr);
    void recordAlignment(int para, int oldValue, int newValue);
    void recordIndent(int code, int para, float oldValue, float newValue);
    void recordTabs(int para, const qTabArray& oldTabs, const qTabArray& newTabs);
    void recordParaByte(int code, int para, int oldValue, int newValue);
    void recordNumberShift(int code, int position, int delta);
    void recordObjectSize(int object, double oldW, double oldH, double newW, double newH);
    void recordObjectSettings(int object, const qTape& oldSettings, const qTape& newSettings);
    void recordViewMargins(int value);
    void recordViewWholePage(int value);
    void recordLayoutCursor(const uint8_t snapshot[33]);
    void recordCurrentLayoutCursor(int lastParaOnUndo);
    void recordPageLayout(int rewrap, int repaginate);
    void recordColorEntry(int index, int oldCount, const qColorEntry& oldEntry, int newCount,
                          const qColorEntry& newEntry);
    void recordFontItem(int index, int oldCount, const qFontItem& oldItem, int newCount, const qFontItem& newItem);
    // A format command grew the colour or font table: the records of the
    // entries that differ from the tables as they were (counts and entries
    // given), written as the first of the command's step; with no selection
    // a step of their own that typing at the caret goes on.
    void recordTableGrowth(int oldColorCount, const qColorEntry* oldColors, int oldFontCount,
                           const qFontItem* oldFonts);
    // The records of the colour and font entries that differ from the
    // tables as they were, in the open step (closed first when closeFirst
    // is set and anything differs); 0 when nothing differs. A paste records
    // the faces and colours it merged in with its own text.
    int recordTableEntries(int oldColorCount, const qColorEntry* oldColors, int oldFontCount,
                           const qFontItem* oldFonts, int closeFirst);
    // Table records wait for the format command's own changes to join
    // their step.
    int32_t tableRecordsOpen = 0;
    // A record without data (33, 34, 38, 39, 42-46).
    void recordMark(int code, int index);
    // Replay of the records (the line store calls them once per record).
    void undoCustomOp(int kind, int line, int column, const char* data, int length) override;
    void redoCustomOp(int kind, int line, int column, const char* data, int length) override;
    // The Undo and Redo steps: the ring's positions and the log's group.
    // 1 when a step was replayed.
    int undo(int recordCaret);
    int redo(int recordCaret);
    using qTextStream::undo;
    using qTextStream::redo;
    // Beeps when the editor is not ready, else undo(0) / redo(0).
    int undoCommand(int recordCaret);
    int redoCommand(int recordCaret);
    // Moves the caret to a position of the ring (character clamped).
    virtual int moveCaretTo(int para, int chr);
    // ---- caret placement ----
    // Fills rec for a paragraph and character (line -1: found from the
    // character): page, line, the page marks, x and the line's y range.
    void locateCaret(int page, int para, int line, int chr, int atLineEnd, int inHeader, int inFooter,
                     qDocPosInfo& rec);
    // locateCaret with the caret's own stored position.
    void relocateCaret();
    // 1 and the caret placed; 0 for a header or footer paragraph while the
    // margins are hidden.
    int placeCaretAt(int para, int chr);
    // The caret at the position nearest a document point (mm).
    void placeCaretAtDocPoint(double x, double y);
    // placeCaretAtDocPoint and the full refresh; nothing while layout has
    // not yet reached the point.
    void placeCaretAtPoint(double x, double y);
    void placeCaretAtDevicePoint(int x, int y);
    // The caret located again and shown, once layout has passed it.
    void refreshCaret();
    // Format bar, ruler and system caret after the caret moved; withChars
    // 0 takes only style and alignment.
    void refreshAfterCaretMove(int withChars);
    void caretToLineStart();
    void caretToLineEnd();
    void stepCaretRight();
    void stepCaretWordRight();
    void stepCaretLeft();
    void stepCaretWordLeft();
    // The area (0 body, 1 header, 2 footer) of the selection's anchor: a
    // selection being made keeps the caret there.
    int32_t selAnchorArea = 0;
    // The y aimed at for the caret's line start or end: its bottom less
    // 0.01 mm, kept inside the caret's area of its page.
    double lineStartY();

    // ---- the system caret ----
    // Shows the system caret at the caret (plain, grey or slanted), or
    // destroys it when it may not show.
    virtual void placeCaret();
    // Destroys the system caret and repaints where it was.
    void destroyCaret();
    // Fills the caret's last rectangle with the display's brush.
    void eraseCaretArea();
    std::unique_ptr<zCaret> sysCaret;
    std::unique_ptr<zBitmap> caretBitmap;  // the slanted caret's picture
    int32_t caretPlainGrey = 0;   // the plain caret in use is grey
    int32_t caretBitmapGrey = 0;  // the picture was drawn dotted
    int32_t caretIsBitmap = 0;    // the caret in use is the picture's
    // Builds the slanted caret's picture, v high and v/2 wide; 0 when it
    // cannot.
    int buildCaretBitmap(int v, int grey);

    // ---- painting ----
    // Paints the update rectangle: page frames, headers, footers and the
    // body lines of every page it touches.
    int draw(const zRect& update) override;
    void paintBody(const zRect& update);
    // Page k's outline, separator and margin lines.
    void drawPageFrame(int k);
    // Page k's header or footer band, and one section drawn into a band
    // (section top and area bottom in document y, the band in pixel rows).
    void drawPageHeader(int k);
    void drawPageFooter(int k);
    void drawSectionBand(qDocSection& section, double sectionTop, double areaBottom, int pxTop, int pxBottom);
    // Page k's body lines within the band.
    void drawPageBody(int k);
    int pixelColumn(double x) const;
    bool layoutRunning() const;
    qDocPaintContext paintCtx;
    // Whether the selection lies in a header or footer (a selection
    // repaint then draws only that band).
    int32_t selectionInHeader = 0, selectionInFooter = 0;
    // Paints and paragraphs drawn (inspection).
    long paints = 0;
    long paragraphsDrawn = 0;

    // ---- printing ----
    // The pages to print (indices): all, the caret's page, or from..to
    // (to negative or beyond the last: the last); answers the first.
    int setPrintRange(int all, int current, int from, int to);
    // The print job's calls: the printer is the pane's current display.
    int beginPrint() override;
    int printPage() override;
    int nextPage() override;
    void endPrint() override;
    // Back to the screen's view values when printing (also after an
    // aborted job).
    void endPrinting();
    void enterPrintGeometry(zDisplay* d);
    void leavePrintGeometry();
    void printPageHeader();
    void printPageFooter();
    void printSectionBand(qDocSection& section, double top, double bottom);
    int printRow(double paperY) const;
    int32_t printFirstPage = 0, printLastPage = 0, printCurrentPage = 0;
    double printBodyTop = 0;      // document y of the printed page's body top
    double printFooterLimit = 0;  // paper y below which the footer is needed
    zDisplay* printDisplay = nullptr;
    qDocPaintContext printCtx;

    // ---- status line, object at the caret, mouse cursor ----
    // "Document", "Draft" or "Report", the section and the field or
    // object at the caret; shown with the page of pages.
    std::string statusText();
    void updateStatusLine();
    virtual void showStatusPage(int page, int pageCount);
    // Selects the object the caret stands at, or drops the selected one.
    void syncObjectAtCaret();
    // The selected object's frame and the arrow; dropping it brings back
    // the I-beam and the caret.
    void selectObject();
    void deselectObject();
    // The selected object's client rectangle from the caret, and moved
    // after a scroll.
    void computeObjectRect();
    void scrollObjectRect();
    void repaintObjectRect();
    double objectAnchorX = 0, objectAnchorY = 0;  // document mm
    int32_t objectScrollX = 0, objectScrollY = 0;  // scroll positions of the rectangle
    // The pane's cursor by its id (32512 arrow, 32513 I-beam, 32514 wait,
    // 32650 our own); only remembered while the wait cursor shows.
    void setPaneCursor(int id);
    static zCursor ownCursor();
    // The wait cursor of a long operation, ended by the queued
    // DOP_END_WAIT; a second end does nothing.
    void beginWait();
    void endWait();



    // ---- selection range, its attributes and auto-scroll (qdocselection.cpp) ----
    qSelInfo selInfo;
    // The anchor (and both other records) at the caret: a new, empty
    // selection. A caret inside a number field anchors outside it.
    void anchorSelection();
    // The working record at the caret; a field is taken whole, and during a
    // drag a paragraph end or break right of the caret is taken in.
    void setMovingEnd();
    // Takes the working record as the moving end: repaints what changed,
    // orders the ends, refreshes the attribute summary, the format bar and
    // the ruler, and tells onSelectionChanged.
    void updateSelection();
    // The attributes common to the selection and the masks of those that
    // vary (nothing for an empty selection).
    void scanSelectionAttrs();
    // Repaints the lines from a's line to b's (document order), inverting
    // only what changed: kind 1 both moving ends before the anchor, 3 both
    // after it, 2 across it (0: a plain repaint of the band).
    void repaintSelectionBand(const qSelPos& a, const qSelPos& b, int kind);
    // An end's line, page and point again from its paragraph and character.
    void recomputeSelectionPoint(qSelPos& p);
    // Both ends, when the selection is not empty (end of a layout pass).
    void recomputeSelectionGeometry();
    // One idle step of a drag outside the window: scrolls a line or column
    // toward the pointer and extends the selection to it.
    void autoScrollStep();
    // Collapses the selection onto the caret and repaints what was
    // selected; 1 when there was a selection.
    int clearSelection();
    // The selection empty at the caret, nothing repainted.
    void collapseSelectionAtCaret();
    // selEndPara and selectionEmpty from the records (the deferred
    // operations' overtaking rule reads them).
    void mirrorSelectionEnds();
    // LAYOUT_TO_POSITION from the selection start up to endChar of lastPara; the caret
    // goes to the selection end.
    void relayoutFromSelection(int lastPara, int endChar);
    // A request's start at a line of rq.requestPara (rq.requestPage set):
    // that line at its top, or - when the line before may take text from
    // it - the line before (on the page before when the line began its
    // page); 1 in that case.
    int requestFromLine(qDocLayoutCursor& rq, const qEditLine& rec, int line, int chr, int inSection);
    // The page a body paragraph's line stands on, by the page table.
    int pageOfParaLine(int para, int line);
    // Fills a drawing context's selection fields: the selection itself for
    // a plain paint, or (old moving end, new moving end, anchor) while
    // selectionRepaint (1-3) inverts only the change.
    void selectionDrawRange(qParaDrawContext& ctx) const;
    int32_t selectionRepaint = 0;
    qSelPos selRepaintOld, selRepaintNew;  // the change being inverted
    // For inspection: the pixel bands repaintSelectionBand invalidated.
    std::vector<zRect> selectionBands;
    // Pointer x in the window while auto-scroll runs.
    int32_t autoScrollDirX = 0, autoScrollDirY = 0;
    int32_t autoScrollPointX = 0, autoScrollPointY = 0;

    // ---- format-bar and ruler synchronisation (qdocformatsync.cpp) ----
    // The caret's or the selection's state into formatBarState (withChars
    // 0: style and alignment only), shown on the document bar with the
    // focus.
    void syncFormatState(int withChars);
    // The character fields of formatBarState from one record.
    void syncCharState(const qCharAttr& attr);
    // The character fields onto the document bar.
    void pushFormatBar();
    // The ruler shows the caret's paragraph or the selection's attributes
    // (mixed ones marked) and the page's shown margins.
    void syncRuler();
    // DOP_RULER_FORMAT: what a ruler drag left in the ruler's copy goes to
    // the document as one undo step - with 1 its indents and stops to the
    // caret's or the selected paragraphs (fields the selection holds mixed
    // left alone), with 0 its left and right page margins
    // (qdocrulerformat.cpp).
    void applyRulerFormat(int which);

    // ---- caret navigation (qdocnavigate.cpp) ----
    void beginCaretMove();
    void endCaretMove();
    void moveCaretLeft(int word);
    void moveCaretRight(int word);
    void moveCaretUp();
    void moveCaretDown();
    void moveCaretHome();
    void moveCaretEnd();
    void moveCaretPageUp();
    void moveCaretPageDown();
    void moveCaretToStart();
    void moveCaretToEnd();
    void caretLineUp(int internal);
    void caretLineDown(int internal);
    // The x vertical moves aim at: the caret's, plus half the font's
    // overhang, so the caret does not drift left over italic text.
    double verticalMoveX() const;

    // ---- mouse and keyboard input (qdocinput.cpp) ----
    using qPane::onSize;
    int onSize(int width, int height) override;
    int onFocus(bool gained) override;
    int onKeyDown(int key, uint32_t modifiers) override;
    int onButtonDown(qMouseButton button, int x, int y, uint32_t modifiers, bool doubleClick) override;
    int onMouseMove(int x, int y, uint32_t modifiers, bool leftDown) override;
    int onButtonUp(qMouseButton button, int x, int y, uint32_t modifiers) override;
    // The editor keys with the modifier byte (1 extended, 2 Shift, 4 Ctrl);
    // also the body of DOP_KEY.
    void keyAction(int key, int mods);
    int32_t lastClickDouble = 0;
    // Selects the word (letters and digits) at a client point, or the one
    // character there that is neither.
    void selectWordAt(int x, int y);
    // One scroll step of the view (the caret stays): an axis step of the
    // pane's scroller, then a repaint at once.
    void scrollViewStep(int (qPaneScroller::*step)());
    // ---- document files and RTF export (qdocfile.cpp, qdocrtf.cpp) ----
    // The document record in program files, Report and Draft files and the
    // reduced Draft of saved programs, read and written over the store; the
    // RTF export over the store. The writers first run the work a busy
    // editor still has pending (a save never fails for it); none marks the
    // document saved: the caller does once the whole file is in place.
    // The page-setup record of the editor's state, flags from startFlags on.
    qPageSetup currentPageSetup(uint16_t startFlags) const;
    // The format records (page setup, style, font, colour tables); refused
    // with a beep (0, nothing written) while the editor is busy.
    int writeDocument(qFileStream& stream, uint16_t startFlags);
    int readDocument(qFileStream& stream) override;
    int writeToProgramFile(qFileStream& stream) override;
    int writeFormatOnly(qFileStream& stream) override;
    int writeDocumentFile(qFileStream& stream) override;
    int writeRtf(std::FILE* out) override;
    // Runs the pending layout steps and deferred operations now, until the
    // editor is no longer busy.
    void finishPendingWork();
    // The state a page-setup record holds: offsets, tab interval, page,
    // margins, distances, flags (with PSF_PRINTER_PAGE the printer's page).
    void loadPageSetup(const qPageSetup& setup);
    // The store emptied: no lines, one page, no objects, no undo history.
    void emptyStore();
    // The deferred operations, the characters typed while busy and the
    // pending layout dropped: they belong to text that is going away.
    void dropQueuedWork();
    // Face names of a table read from a file found in the application's
    // font list (or the environment's stand-in for it).
    void resolveDocumentFonts();
    // Whether a page setup and paragraph attributes read from a file hold
    // lengths a page can have (finite, within two metres; the page at
    // least a centimetre, its margins inside it). Layout computes pixel
    // positions from them.
    static bool pageSetupInRange(const qPageSetup& setup);
    static bool paraAttrInRange(const qParaAttr& attr);
    // After a read: every face and the fixed colours kept as used, the
    // objects the text names marked in use and live, the others emptied.
    void checkAfterRead();
    // Writes the whole record with the object table in file or frozen form.
    int writeWholeRecord(qFileStream& stream, bool frozen);

private:
    // Takes the object into the table and its element into the text at
    // the caret as one undo step: an object reference, or with number >= 0
    // a numbered equation's, its step chained to the renumbering that
    // follows. endPara and endChar: where the element ends. 1 when placed.
    int placeObjectElement(qObject* object, int number, int& endPara, int32_t& endChar);
    // Writes one record; a record that cannot be kept drops the history.
    void writeUndoRecord(int code, int index, const void* data, int length);
    void dropUndoHistory();
    void replayCustomOp(int kind, int index, const char* data, int length, bool undoing);
    void restoreLayoutSnapshot(const uint8_t* snap, bool undoing);
    // One Undo (back) or Redo step over the ring and the log.
    int undoRedoStep(bool back, int recordCaret);
    void construct();
    // Moves the caret into the neighbouring paragraph after a step left
    // its own: 1 when there is one.
    int caretToNextParagraph();
    int caretToPreviousParagraph();
    // Fills rec from the line engine's result in rec.where: section area
    // (0 body, 1 header, 2 footer) and the y of the section's top (base).
    void fillCaretRecord(qDocPosInfo& rec, int page, int para, int chr, int atLineEnd, int area, double base);
    using qCaretStepFn = void (*)(const qEditLine&, qParaPosInfo&, qDocInfo&);
    void stepCaret(int right, qCaretStepFn step);
    void afterStep(int right, int oldChar, double oldX, double oldY, int oldLine);
    // The screen's view values kept while printing.
    struct SavedView {
        double xOrigin = 0, yOrigin = 0, xScale = 0, yScale = 0;
        int32_t deviceX = 0, deviceY = 0, specialChars = 0;
        qColorEntry colors[3];
        zDisplay* display = nullptr;
    } saved_;
    void setPageStartLines();
    void endPass(bool atEnd);
    void repaintLayoutBand();
    // Nodes kept for the operations that must never be lost.
    static constexpr int kReserveNodes = 4;
    void* reserveNodes_[kReserveNodes] = {};
    void refillReserve();
    void setInheritCaret();
};

// The Date dialog over parent with today's date in every format: 1 after
// OK with the choice (entry + 1 as a field, -(entry + 1) as text), else 0
// with choice 0.
int runDateDialog(zWindow* parent, int& choice);
