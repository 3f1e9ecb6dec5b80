// qDocEditor's construction with the document defaults, its destruction
// and the readiness rule of editing commands. Leans on the document model
// (tables, page table, queues, object table, the style-file reader), the
// document fonts (the measuring display the lines are broken on), the pane
// base and the shell's document options (qdocoptions.h).
#include "doceditor/editor/qdoceditor.h"

#include <cstring>

#include "doceditor/editor/qdocoptions.h"
#include "doceditor/editor/qdocruler.h"
#include "docmodel/fonts/qdocfonts.h"
#include "docmodel/qfacelist.h"
#include "docmodel/qstylefile.h"
#include "foundation/qmemory.h"
#include "foundation/qmessage.h"
#include "foundation/qtavinfo.h"
#include "platform/qt/zapp.h"
#include "platform/qt/zbitmap.h"
#include "platform/qt/zcaret.h"
#include "ui/qpanescroller.h"

namespace {

constexpr int kRulerHeight = 23;
constexpr int kIdcIbeam = 32513;
constexpr int kMaxDocFonts = 222;
constexpr int kMaxDocColors = 222;

// Character attributes of the built-in styles: the state bits keep their
// top pair set, as the inline codes expect.
constexpr uint8_t kAllOff = 0xEA;
constexpr uint8_t kBoldOn = 0xDA;

}  // namespace

qDocEditorEnv& docEditorEnv() {
    static qDocEditorEnv env;
    return env;
}

qDocEditor::qDocEditor(zWindow* parent)
    : qPane(parent), qTextStream(false, true), objectTable(nullptr, 10000) {
    construct();
}

void qDocEditor::setInheritCaret() {
    caretInfo.caretX = caretInfo.caretY = 0;
    caretInfo.caretPage = caretInfo.caretPara = caretInfo.caretLine = -1;
    caretInfo.caretChar = 0;
    caretInfo.caretInHeader = caretInfo.caretInFooter = 0;
    caretInfo.caretParaAttr.base = qParaAttrBase{};
    caretInfo.caretParaAttr.tabs.clear();
    caretInfo.caretCharAttr = qCharAttr{CHAR_INHERIT, CHAR_INHERIT, CHAR_INHERIT, VPOS_INHERIT, 0xFF};
    caretInfo.caretStyle = 0xFF;
}

void qDocEditor::construct() {
    const qDocEditorEnv& env = docEditorEnv();
    const qDocumentOptions& opt = env.options;

    // Steps 2-8: cleared records, empty tables and queues.
    pageSetup = qPageSetup{};
    for (qDocSection* s : {&headerSection, &footerSection, &firstHeaderSection, &firstFooterSection,
                           &leftHeaderSection, &leftFooterSection})
        *s = qDocSection{};
    setInheritCaret();
    charQueue.opened = 1;
    selUndo.init(10);

    // Step 9: the options.
    statusWord = DOC_STATUS_BUILDING;
    rulerShown = opt.viewRuler != 0;
    marginsShown = opt.viewMargins != 0;
    autoUpdateFields = opt.updateFields != 0;
    usePrinterPage = opt.usePrinterPage != 0;
    docInfo.viewWords[0] = opt.viewWholePage != 0;
    docInfo.showSpecialChars = opt.viewSpecialChars != 0;
    docInfo.useInches = opt.units == 0;
    avoidWidows = opt.avoidWidows != 0;
    avoidOrphans = opt.avoidOrphans != 0;
    for (int32_t& v : formatBarState) v = -1;
    formatBarState[BAR_SUPERSCRIPT_OFFSET] = 2;
    formatBarState[BAR_SUBSCRIPT_OFFSET] = 2;

    // Step 10: scroll units from the screen's resolution.
    int dpiX = env.dpiX != 0 ? env.dpiX : display().logPixelsX();
    int dpiY = env.dpiY != 0 ? env.dpiY : display().logPixelsY();
    vertScrollUnit = dpiY / 2;
    horzScrollUnit = dpiX / 4;
    if (vertScrollUnit < 1 || horzScrollUnit < 1) {
        statusWord |= DOC_STATUS_NO_RESOLUTION;
        return;
    }

    // Step 11: the page geometry.
    attachDocumentDisplays(docInfo, &display());
    docInfo.xScale = dpiX / 25.4;
    docInfo.yScale = dpiY / 25.4;
    docInfo.pageWidth = 210;
    docInfo.pageHeight = 297;
    const double margins[4] = {31.75, 25.4, 31.75, 25.4};
    docInfo.leftMargin = margins[0];
    docInfo.topMargin = margins[1];
    docInfo.rightMargin = margins[2];
    docInfo.bottomMargin = margins[3];
    for (int i = 0; i < 4; ++i) docInfo.pageMargins[i] = margins[i];
    docInfo.bodyHeight = docInfo.pageHeight - docInfo.topMargin - docInfo.bottomMargin;
    view.pageGapBase = 4.0001;
    docInfo.deviceX = 0;  // the text origin in client pixels
    docInfo.deviceY = 1;
    view.dpiX = dpiX;
    view.dpiY = dpiY;
    view.baseScrollRowPx = view.scrollRowPx = vertScrollUnit;
    view.scrollColumnPx = horzScrollUnit;
    docInfo.scrollSteps[0] = vertScrollUnit;
    docInfo.scrollSteps[1] = vertScrollUnit;
    docInfo.scrollSteps[2] = horzScrollUnit;
    docInfo.tabInterval = 12.7;
    docInfo.objectList = &objectTable;
    objectTable.docInfo = &docInfo;
    updatePageGeometry();

    // Step 12: the undo ring's depth from the options.
    selUndo.init(10);
    selUndo.highestIndex = 25;
    selUndo.reset();
    if (opt.undoLevels > 0) selUndo.highestIndex = opt.undoLevels;

    // Step 13: fonts, colours and styles.
    setDefaultFonts();
    setDefaultColors();
    setDefaultStyles();

    // Step 14: headers and footers on; the caret takes style 0.
    headerSection.enabled = 1;
    footerSection.enabled = 1;
    const qStyleAttr& normal = docInfo.styleTable.style(0);
    caretInfo.caretParaAttr.copyFrom(normal.para);
    caretInfo.caretCharAttr = normal.chars;

    // Step 15: the line engine's layout context.
    lineLayout.docInfo = &docInfo;

    // Step 16: the ruler.
    if (env.makeRuler)
        ruler = env.makeRuler(*this, docInfo, kRulerHeight);
    else
        ruler = std::make_unique<qDocRuler>(*this, docInfo, kRulerHeight);
    if (!ruler) {
        statusWord |= DOC_STATUS_NO_RULER_OR_PAGE;
        return;
    }
    ruler->setMargins(docInfo.pageMargins);
    ruler->setParaAttr(caretInfo.caretParaAttr);
    if (rulerShown) {
        ruler->setShown(true);
        docInfo.deviceY += ruler->height();
    }

    // Step 17: the scroller in fixed units.
    scroller().lineHeight = vertScrollUnit;
    scroller().columnWidth = horzScrollUnit;
    // What scrolls starts at the text origin: the row above it (and the
    // ruler) is never drawn, and a blit that took it along would carry a
    // blank row into the text at every step.
    scroller().topMargin = docInfo.deviceY;
    onSize();

    // Step 18: the printer page, then the zoom.
    readPrinterPage();
    if (docInfo.viewWords[0]) fitWholePage();
    else showActualSize();
    updateViewOrigin();

    // Step 19: the I-beam.
    mouseCursorId = kIdcIbeam;

    // Step 20: the first page.
    if (!pages.appendPage()) {
        statusWord |= DOC_STATUS_NO_RULER_OR_PAGE;
        return;
    }

    // Step 21: colours of the display and the pane.
    const qColorEntry& text = docInfo.colorTable.entry(0);
    const qColorEntry& back = docInfo.colorTable.entry(1);
    display().setTextColor(zRGB(text.red, text.green, text.blue));
    display().setBackColor(zRGB(back.red, back.green, back.blue));
    setBackgroundColor(zRGB(back.red, back.green, back.blue));
    refillReserve();
    statusWord = 0;
}

qDocEditor::~qDocEditor() {
    if (statusWord == 0) setIdleActive(0);
    ruler.reset();
    for (void* node : reserveNodes_) qFree(node);
    // The paragraphs go with the store (each line deletes its format record);
    // the objects with the object table.
}

void qDocEditor::setDefaultFonts() {
    const qDocEditorEnv& env = docEditorEnv();
    if (!env.fontListIndex && g_fontComboBox.count() == 0) fillFontList();
    docInfo.fontTable.maxCount = kMaxDocFonts;
    enterDefaultDocumentFonts(docInfo.fontTable, env.fontListIndex);
    formatBarState[BAR_SYMBOL_FONT] = 2;
}

void qDocEditor::setDefaultColors() {
    const qDocumentOptions& opt = docEditorEnv().options;
    qColorTable& colors = docInfo.colorTable;
    colors.maxCount = kMaxDocColors;
    colors.firstOpen = 0;
    colors.clear();
    colors.setFixedColors(opt.foreground, opt.background);
}

void qDocEditor::setDefaultStyles() {
    qStyleTable& table = docInfo.styleTable;
    qStyleAttr& def = table.defaultStyle;
    def.para.base = qParaAttrBase{0x00, 0, 0, 0, 0, 0.f, 0.f, 0.f};
    def.para.tabs.clear();
    def.chars = qCharAttr{0, 12, 0, 0, kAllOff};

    qStyleTable fresh;
    fresh.defaultStyle.copyFrom(def);
    const std::string& dir = docEditorEnv().installDir;
    if (!dir.empty() && fresh.styles &&
        readStyleFile(fresh, dir + "Default.sty", docInfo.fontTable, docInfo.colorTable)) {
        fresh.copyTo(table);
        return;
    }
    if (!table.styles) return;
    for (int i = 0; i < table.count; ++i) table.styles[i].copyFrom(def);
    // The title styles: MainTitle, SubTitle and Caption, where the table
    // has room for them.
    struct Title {
        uint8_t keep, before, after, size, bits;
    };
    static constexpr Title kTitles[] = {
        {0x05, 10, 2, 12, kBoldOn},  // MainTitle
        {0x05, 4, 0, 10, kBoldOn},   // SubTitle
        {0x01, 0, 0, 10, kAllOff},   // Caption
    };
    for (int i = 1; i <= 3 && i < table.count; ++i) {
        const Title& t = kTitles[i - 1];
        qStyleAttr& s = table.styles[i];
        s.para.base.keep = t.keep;
        s.para.base.spaceBefore = t.before;
        s.para.base.spaceAfter = t.after;
        s.chars.fontIndex = 1;
        s.chars.size = t.size;
        s.chars.styleBits = t.bits;
    }
}

int qDocEditor::commandGuard() const {
    return editable && !mouseSelecting && !autoScroll && !objectSizing && !objectMoving && !waitCursor;
}

int qDocEditor::canRunCommand() const { return commandGuard() && !isBusy(); }

void qDocEditor::showDocMessage(const std::string& text) { qEMessage(text, qProductWord, nullptr); }
