// The document editor's file record: the page setup built from and loaded
// into the editor's state, the whole record (page setup, style, font and
// colour tables, object table, the seven sections) written from the
// paragraph store and read into it, the reduced form without body, and the
// saved mark. Leans on the document model's record writers, the paragraph
// store's section readers and writers (qdocparastore.cpp) and the idle step
// that brings a busy editor up to date before a save.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "doceditor/editor/qdoceditor.h"
#include "doceditor/editor/qdocopcodes.h"
#include "doceditor/editor/qdocoptions.h"
#include "doceditor/editor/qdocruler.h"
#include "docmodel/objects/qobject.h"
#include "docmodel/objects/qobjectlist.h"
#include "docmodel/qdocrecord.h"
#include "docmodel/qparaformat.h"
#include "docmodel/qparatext.h"
#include "foundation/qstream.h"
#include "platform/qui.h"

namespace {

// An idle call runs one layout step or one operation; a document of the
// line-count limit takes far fewer steps than this.
constexpr long kMaxPendingSteps = 100000000;

// No page or paragraph length stored in a file is longer than this.
constexpr double kMaxLengthMm = 2000;

// The shortest default tab interval a file may give: below it the line
// engine's count of intervals to a tab's target leaves every number range.
constexpr double kMinTabInterval = 0.1;

// A length is 0 or a normal number: a subnormal one is no length a page
// has, and dividing by it gives infinity. Single-precision lengths are
// tested as such (a subnormal float widens to a normal double).
template <class T> bool normalOrZero(T v) { return v == 0 || std::isnormal(v); }

bool lengthInRange(double v, double low = 0) { return normalOrZero(v) && v >= low && v <= kMaxLengthMm; }

bool indentInRange(float v) {
    return isFloatInherit(v) || (normalOrZero(v) && std::fabs(v) <= kMaxLengthMm);
}

void setFlag(uint16_t& flags, uint16_t bit, bool on) {
    if (on) flags = uint16_t(flags | bit);
}

}  // namespace

// ---------------------------------------------------------------- the page setup

qPageSetup qDocEditor::currentPageSetup(uint16_t startFlags) const {
    qPageSetup s;
    uint16_t f = startFlags;
    setFlag(f, PSF_RULER, rulerShown != 0);
    setFlag(f, PSF_MARGINS, marginsShown != 0);
    setFlag(f, PSF_WHOLE_PAGE, view.wholePage != 0);
    setFlag(f, PSF_SPECIAL_CHARS, docInfo.showSpecialChars != 0);
    setFlag(f, PSF_INCHES, docInfo.useInches != 0);
    setFlag(f, PSF_AVOID_WIDOWS, avoidWidows != 0);
    setFlag(f, PSF_AVOID_ORPHANS, avoidOrphans != 0);
    setFlag(f, PSF_FIRST_PAGE_HEADER, firstHeaderSection.enabled != 0);
    setFlag(f, PSF_ODD_EVEN_HEADER, leftHeaderSection.enabled != 0);
    setFlag(f, PSF_FIRST_PAGE_FOOTER, firstFooterSection.enabled != 0);
    setFlag(f, PSF_ODD_EVEN_FOOTER, leftFooterSection.enabled != 0);
    setFlag(f, PSF_PRINTER_PAGE, usePrinterPage != 0);
    setFlag(f, PSF_UPDATE_FIELDS, autoUpdateFields != 0);
    s.flags = f;
    s.superscriptOffset = int16_t(formatBarState[BAR_SUPERSCRIPT_OFFSET]);
    s.subscriptOffset = int16_t(formatBarState[BAR_SUBSCRIPT_OFFSET]);
    s.tabInterval = docInfo.tabInterval;
    s.pageWidth = docInfo.pageWidth;
    s.pageHeight = docInfo.pageHeight;
    s.leftMargin = docInfo.pageMargins[0];
    s.topMargin = docInfo.pageMargins[1];
    s.rightMargin = docInfo.pageMargins[2];
    s.bottomMargin = docInfo.pageMargins[3];
    s.headerDistance = headerSection.distance;
    s.footerDistance = footerSection.distance;
    return s;
}

void qDocEditor::loadPageSetup(const qPageSetup& s) {
    pageSetup = s;
    pageSetup.flags = uint16_t(s.flags & ~(PSF_NO_BODY | 0xC000));
    const uint16_t f = pageSetup.flags;
    formatBarState[BAR_SUPERSCRIPT_OFFSET] = s.superscriptOffset;
    formatBarState[BAR_SUBSCRIPT_OFFSET] = s.subscriptOffset;
    docInfo.tabInterval = s.tabInterval;
    docInfo.pageWidth = s.pageWidth;
    docInfo.pageHeight = s.pageHeight;
    const double margins[4] = {s.leftMargin, s.topMargin, s.rightMargin, s.bottomMargin};
    for (int i = 0; i < 4; ++i) docInfo.pageMargins[i] = margins[i];
    docInfo.leftMargin = s.leftMargin;
    docInfo.rightMargin = s.rightMargin;
    headerSection.distance = firstHeaderSection.distance = leftHeaderSection.distance = s.headerDistance;
    footerSection.distance = firstFooterSection.distance = leftFooterSection.distance = s.footerDistance;
    marginsShown = (f & PSF_MARGINS) != 0;
    docInfo.showSpecialChars = (f & PSF_SPECIAL_CHARS) != 0;
    docInfo.useInches = (f & PSF_INCHES) != 0;
    avoidWidows = (f & PSF_AVOID_WIDOWS) != 0;
    avoidOrphans = (f & PSF_AVOID_ORPHANS) != 0;
    firstHeaderSection.enabled = (f & PSF_FIRST_PAGE_HEADER) != 0;
    leftHeaderSection.enabled = (f & PSF_ODD_EVEN_HEADER) != 0;
    firstFooterSection.enabled = (f & PSF_FIRST_PAGE_FOOTER) != 0;
    leftFooterSection.enabled = (f & PSF_ODD_EVEN_FOOTER) != 0;
    autoUpdateFields = (f & PSF_UPDATE_FIELDS) != 0;
    usePrinterPage = (f & PSF_PRINTER_PAGE) != 0;
    // The printer's page replaces the stored one; without it the printer
    // sets no minimum margins.
    if (usePrinterPage) {
        // (A4 when there is no printer.)
        readPrinterPage();
        docInfo.pageWidth = printerPage[0];
        docInfo.pageHeight = printerPage[1];
    } else {
        printerPage[4] = printerPage[5] = 0;
        for (double& v : docInfo.printerPage) v = 0;
    }
    updatePageGeometry();
    showRuler((f & PSF_RULER) != 0);
    if (f & PSF_WHOLE_PAGE) {
        queueOp(DOP_WHOLE_PAGE, 1, 0);
    } else {
        showActualSize();
    }
    if (ruler) {
        ruler->setMargins(docInfo.pageMargins);
        ruler->invalidate();
    }
}

bool qDocEditor::pageSetupInRange(const qPageSetup& s) {
    for (double v : {s.leftMargin, s.topMargin, s.rightMargin, s.bottomMargin, s.headerDistance, s.footerDistance})
        if (!lengthInRange(v)) return false;
    // With the printer's page the stored size is not used, whatever it is.
    if (!(s.flags & PSF_PRINTER_PAGE)) {
        if (!lengthInRange(s.pageWidth, 10) || !lengthInRange(s.pageHeight, 10)) return false;
        if (s.leftMargin + s.rightMargin >= s.pageWidth || s.topMargin + s.bottomMargin >= s.pageHeight) return false;
    }
    if (!lengthInRange(s.tabInterval, kMinTabInterval)) return false;
    return std::abs(int(s.superscriptOffset)) <= 1000 && std::abs(int(s.subscriptOffset)) <= 1000;
}

bool qDocEditor::paraAttrInRange(const qParaAttr& a) {
    if (!indentInRange(a.base.leftIndent) || !indentInRange(a.base.rightIndent) || !indentInRange(a.base.firstIndent))
        return false;
    for (int i = 0; i < a.tabs.count; ++i)
        if (!indentInRange(a.tabs.at(i).pos)) return false;
    return true;
}

// ---------------------------------------------------------------- writing

void qDocEditor::finishPendingWork() {
    if (!isBusy()) return;
    flushPending = 1;
    for (long n = 0; n < kMaxPendingSteps && isBusy(); ++n) idleStep();
    flushPending = 0;
}

int qDocEditor::writeDocument(qFileStream& stream, uint16_t startFlags) {
    if (isBusy()) {
        qUI().beep();
        return 0;
    }
    const qPageSetup setup = currentPageSetup(startFlags);
    if (!setup.write(stream) || !docInfo.styleTable.write(stream) || !docInfo.fontTable.write(stream) ||
        !docInfo.colorTable.write(stream))
        return 0;
    return stream.good() ? 1 : 0;
}

int qDocEditor::writeWholeRecord(qFileStream& stream, bool frozen) {
    finishPendingWork();
    if (!writeDocument(stream, 0)) return 0;
    if (!(frozen ? objectTable.writeFrozen(stream) : objectTable.write(stream))) return 0;
    return writeBinary(stream) && stream.good() ? 1 : 0;
}

int qDocEditor::writeToProgramFile(qFileStream& stream) { return writeWholeRecord(stream, false); }

int qDocEditor::writeDocumentFile(qFileStream& stream) { return writeWholeRecord(stream, true); }

int qDocEditor::writeFormatOnly(qFileStream& stream) {
    finishPendingWork();
    return writeDocument(stream, PSF_NO_BODY);
}

// ---------------------------------------------------------------- reading

void qDocEditor::dropQueuedWork() {
    setIdleActive(0);
    int32_t code = 0, first = 0, second = 0;
    while (opQueue.pop(code, first, second)) {
    }
    char typed[8];
    int count = 0;
    while (charQueue.pop(typed, count)) {
    }
    if (waitCursor) endWait();
    layoutPending = relayoutRequested = flushPending = 0;
}

void qDocEditor::emptyStore() {
    if (selectedObject) deselectObject();
    clearSelection();
    dropQueuedWork();
    qTextStream::clear();
    pages.reset();
    objectTable.clear();
    relayoutFrom = -1;
    selectedObject = nullptr;
    selectedObjectIndex = -1;
    selUndo.reset();
    std::memset(undoRecording, 0, sizeof undoRecording);
    lastEditWasDeletion = 0;
    setInheritCaret();
}

void qDocEditor::resolveDocumentFonts() {
    qFontTable& fonts = docInfo.fontTable;
    const auto& lookup = docEditorEnv().fontListIndex;
    if (!lookup) {
        fonts.resolveFontIndexes();
    } else {
        // As the application's list does it: a face not found there stands
        // at the place of the one before, and is entered as absent.
        int previous = 0;
        bool havePrevious = false;
        for (int i = 0; i < fonts.count; ++i) {
            qFontItem& it = fonts.items[i];
            if (it.name.empty()) continue;
            const int found = lookup(it.name);
            if (found < 0 || (havePrevious && found == previous)) {
                it.listIndex = -1;
                continue;
            }
            it.listIndex = int16_t(found);
            previous = found;
            havePrevious = true;
        }
    }
    // Every face read is kept: the record writes back what it read.
    for (int i = 0; i < fonts.count; ++i) fonts.items[i].used = 1;
}

void qDocEditor::checkAfterRead() {
    qColorTable& colors = docInfo.colorTable;
    for (int i = 0; i < 3 && i < colors.count; ++i) colors.entries[i].used = 1;
    for (int i = 0; i < objectTable.count; ++i) objectTable.entries[i].flags = 0;
    // The fonts left unbound take the four fixed faces.
    static const char* const kFixedFaces[4] = {"Times New Roman", "Arial", "Symbol", "Courier New"};
    qFontTable& fonts = docInfo.fontTable;
    for (int i = 0; i < 4 && i < fonts.count; ++i) {
        // A face the file names stays as it is (the document writes back
        // unchanged); only a nameless entry takes the fixed face.
        if (fonts.items[i].listIndex >= 0 || !fonts.items[i].name.empty()) continue;
        fonts.items[i].name = kFixedFaces[i];
        fonts.items[i].listIndex = int16_t(docEditorEnv().fontListIndex ? docEditorEnv().fontListIndex(kFixedFaces[i]) : -1);
    }
    // The colours that styles and text name are in use: a colour chosen
    // later may only take an entry nothing names (a read table starts with
    // every entry free).
    auto markColour = [&](int index) {
        if (index >= 0 && index < colors.count) colors.entries[index].used = 1;
    };
    const qStyleTable& styles = docInfo.styleTable;
    for (int i = 0; styles.styles && i < styles.count; ++i) markColour(styles.styles[i].chars.colorIndex);
    resetFieldNumbering();
    for (int line = 0; line < lineCount(); ++line) {
        const qEditLine* rec = lineAt(line);
        const qParaSpec* spec = rec ? paraSpecOf(*rec) : nullptr;
        if (!spec) continue;
        for (int32_t i = 0; i < rec->length;) {
            const qParaText text(rec->text, rec->length);
            const uint8_t code = text.at(i);
            if (code == PC_COLOR) {
                // An operand is its value + 32; inherit names the style's.
                const int value = text.at(i + 1) - 32;
                markColour(value == CHAR_INHERIT ? styles.paragraphStyle(spec->styleIndex).chars.colorIndex : value);
            }
            if (code == PC_OBJECT || code == PC_EQUATION) {
                // An equation's object index follows its number.
                const int index = text.numberAt(code == PC_OBJECT ? i + 1 : i + 3);
                if (index < objectTable.count) objectTable.entries[index].flags = OBJENTRY_USED | OBJENTRY_LIVE;
            }
            const int kind = captionKind(code);
            if (kind >= 0) ++fieldCounters[kind];
            // A field left pending by a Cut whose paste never came is
            // unresolved now.
            if (isNumberFieldCode(code) && text.at(i + 1) == '-') {
                const int32_t end = text.next(i);
                qTextStream::deleteChars(line, i + 1, end - i - 2);
                qTextStream::insertChars(line, i + 1, "_", 1);
            }
            i = qParaText(lineAt(line)->text, lineLength(line)).next(i);
        }
    }
    // An object no paragraph names could never be shown or saved again.
    for (int i = 0; i < objectTable.count; ++i)
        if (!(objectTable.entries[i].flags & OBJENTRY_USED)) destroyObject(objectTable.entries[i]);
        else if (objectTable.entries[i].object) objectTable.entries[i].object->markUsedFontsAndColors();
}

int qDocEditor::readDocument(qFileStream& stream) {
    // Nothing changes unless the record opens with a whole page setup.
    qPageSetup setup;
    if (stream.failed() || !setup.read(stream) || !pageSetupInRange(setup)) return 0;
    emptyStore();

    int ok = docInfo.styleTable.read(stream);
    // A style leaves nothing to inherit: a value a file left unset takes
    // the built-in default, so layout never meets one.
    qStyleTable& styles = docInfo.styleTable;
    for (int i = 0; styles.styles && i < styles.count; ++i) {
        styles.styles[i].resolve(styles.defaultStyle);
        if (!paraAttrInRange(styles.styles[i].para)) styles.styles[i].para.copyFrom(styles.defaultStyle.para);
    }
    ok = ok && docInfo.fontTable.read(stream);
    if (ok) resolveDocumentFonts();
    ok = ok && docInfo.colorTable.read(stream);
    const qDocumentOptions& opt = docEditorEnv().options;
    docInfo.colorTable.setFixedColors(opt.foreground, opt.background);
    loadPageSetup(setup);

    // The sections: read whole, or (no body, or after a failure) empty;
    // a section cut short gives way to an empty one.
    suspendRecording();
    const bool body = ok && !(setup.flags & PSF_NO_BODY);
    if (body) ok = objectTable.read(stream) && stream.good();
    int read = 0;
    for (int s = 0; s < 7; ++s) {
        int32_t start = lineCount();
        if (body && ok) {
            if (readSectionParagraphs(start, stream) && stream.good()) {
                ++read;
            } else {
                ok = 0;
                while (lineCount() > start) qTextStream::deleteLine(lineCount() - 1);
            }
        }
        if (s >= read && !appendEmptySection(start)) ok = 0;
        setSectionStart(s, start);
    }
    checkAfterRead();
    resumeRecording();
    if (ops) ops->clear();
    selUndo.reset();
    markSaved();
    startAtBody();
    return ok && stream.good() ? 1 : 0;
}
