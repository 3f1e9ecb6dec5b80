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
// Construction reports through status(): 0 ready, 0x1 no usable screen
// resolution, 0x2 no ruler or first page. Whoever creates an editor checks
// it before use.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "docmodel/lines/qlayoutstate.h"
#include "docmodel/objects/qobjectlist.h"
#include "docmodel/qcharattr.h"
#include "docmodel/qcharopq.h"
#include "docmodel/qdocinfo.h"
#include "docmodel/qdocopq.h"
#include "docmodel/qpagelist.h"
#include "docmodel/qpagesetup.h"
#include "docmodel/qparaattr.h"
#include "foundation/qopposlist.h"
#include "foundation/qtextstream.h"
#include "ui/qpane.h"

class qFileStream;
class qDocRuler;
class qObject;
class qParaSpec;
struct qProc;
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
    uint8_t typingMode = 0;
    uint8_t caretFieldCode = 0;
    int16_t caretElementValue = 0;
    qParaAttr caretParaAttr;
    int32_t caretInHeader = 0;
    int32_t caretInFooter = 0;
};

// Where the running layout pass stands, as the idle step and the queue's
// overtaking rule see it: every paragraph before layoutPara is laid out,
// layoutChar is reached in it.
struct qDocLayoutState {
    int32_t layoutPara = 0;
    int32_t layoutChar = 0;
    int32_t layoutMode = 0;   // 1 or lower: positions only, past the edited part
    int32_t paginating = 0;   // the pass is paginating the body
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

class qDocEditor : public qPane, public qTextStream {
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
    int32_t outputError = 0;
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
    qProc* mainProc = nullptr;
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
    // document seven empty sections.
    void clear() override;

    // ---- readiness ----
    // 1 when an editing command may act now.
    int canRunCommand() const;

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
    int clearDocument();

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
    // One step of the running layout pass.
    virtual void layoutVisible();
    // Runs one deferred operation.
    virtual void runDeferredOp(int code, int first, int second);
    // One auto-scroll step of a selection drag.
    virtual void autoScrollStep() {}
    // End of a long operation: the wait cursor goes.
    void endWait();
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

private:
    void construct();
    // Nodes kept for the operations that must never be lost.
    static constexpr int kReserveNodes = 4;
    void* reserveNodes_[kReserveNodes] = {};
    void refillReserve();
    void setInheritCaret();
};
