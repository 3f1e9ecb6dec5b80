// The editor's format commands: the character setters behind the document
// bar and the Character Format dialog, applying them to the selection (at
// once, or as one deferred operation while busy), the paragraph operations
// behind the style box, the alignment buttons, the Paragraph Format dialog
// and the ruler, what the Page Format and Define Styles dialogs do on OK,
// and the view switches. Every change that took effect is recorded for
// undo and forms one step. Leans on the range rewrite (qdocformat.cpp), the
// paragraph setters of the document model and the undo recorders.
#include <algorithm>
#include <cmath>
#include <vector>

#include "doceditor/editor/qdocattrcodes.h"
#include "doceditor/editor/qdoceditor.h"
#include "doceditor/editor/qdocopcodes.h"
#include "doceditor/editor/qdocruler.h"
#include "doceditor/editor/qdocundoops.h"
#include "docmodel/objects/qobjectlist.h"
#include "docmodel/qfacelist.h"
#include "docmodel/qparaformat.h"
#include "docmodel/qparasetters.h"
#include "foundation/qmessage.h"
#include "platform/qui.h"
#include "ui/qpanescroller.h"

namespace {

// Added to the one pixel row that showRuler keeps above the view: the top inset is 24 with the
// ruler shown and 1 without it.
constexpr int kRulerHeight = 23;

// A length as the Page Format dialog compares it: in hundredths of a mm.
long hundredths(double mm) { return long(std::floor((mm + 0.005) * 100)); }
bool lengthChanged(double a, double b) { return hundredths(a) != hundredths(b); }

// The colour and font tables as a format command found them: a colour or
// face it adds is recorded, so that Undo takes the entry back.
class TablesBefore {
public:
    // Copies the used entries of both tables, so the object must be built before the first setter
    // that may add a font or a colour.
    explicit TablesBefore(qDocEditor& ed)
        : ed_(ed),
          colors_(ed.docInfo.colorTable.entries, ed.docInfo.colorTable.entries + ed.docInfo.colorTable.count),
          fonts_(ed.docInfo.fontTable.items, ed.docInfo.fontTable.items + ed.docInfo.fontTable.count) {}
    // Hands over the old counts and contents, for comparison with the tables as they are now. It
    // has to run after the setters and before applyCharAttrs: the range rewrite keeps table
    // records in its own step only while they are still open.
    void record() {
        ed_.recordTableGrowth(int(colors_.size()), colors_.data(), int(fonts_.size()), fonts_.data());
    }

private:
    qDocEditor& ed_;
    std::vector<qColorEntry> colors_;
    std::vector<qFontItem> fonts_;
};

}  // namespace

// ================================================================ selection

int qDocEditor::selectionBounds(int& startPara, int32_t& startChar, int& endPara, int32_t& endChar) {
    // With nothing selected the four outputs stay untouched, so callers must test the result
    // before they use them.
    if (selInfo.empty()) return 0;
    startPara = selInfo.selStart->para;
    startChar = selInfo.selStart->chr;
    endPara = selInfo.selEnd->para;
    endChar = selInfo.selEnd->chr;
    return 1;
}

// A mask of 0 or an empty selection does nothing, so the setters' callers can pass their mask on
// unchecked. While busy only the mask is queued; the values themselves wait in
// selInfo.selCharAttr.
void qDocEditor::applyCharAttrs(int mask) {
    int sp = 0, ep = 0;
    int32_t sc = 0, ec = 0;
    if (!mask || !selectionBounds(sp, sc, ep, ec)) return;
    if (isBusy()) queueOp(DOP_CHAR_FORMAT, mask, 0);  // joins a queued one
    else applyCharAttrsToSelection(mask);
}

// Reads the bounds again instead of taking them from applyCharAttrs, since a deferred call may
// find another selection than the one that was there when it was queued.
void qDocEditor::applyCharAttrsToSelection(int mask) {
    int sp = 0, ep = 0;
    int32_t sc = 0, ec = 0;
    if (!selectionBounds(sp, sc, ep, ec)) return;
    beginWait();
    applyCharAttrsToRange(sp, sc, ep, ec, selInfo.selCharAttr, mask);
    // The rewrite inserts and deletes three-byte codes, so the end moves with the text. One code
    // inserted at the start of a range that ends at 10 in the same paragraph makes the end 13;
    // without this line the selection would lose its last three bytes.
    selInfo.selEnd->chr = ec;
    // Queued rather than done here, so that it comes after the follow-up work the rewrite has
    // queued itself.
    queueOp(DOP_END_WAIT, 0, 0);
}

// ================================================================ character setters

int qDocEditor::setFormatFont(int fontListIndex, int& mask) {
    int32_t* b = formatBarState;
    // The bar alone can't settle that nothing is to be done: over a selection with several fonts
    // the same choice must still act, to make them one. The size, colour and style setters use the
    // same test.
    if (fontListIndex == b[BAR_FONT_LIST_INDEX] && !(selInfo.selCharMixed & CAM_FONT)) return 1;
    qFontTable& fonts = docInfo.fontTable;
    // Two numberings meet here: fontListIndex counts in the font combo box, entry in the
    // document's own font table. A face the document hasn't used yet is looked up by its name and
    // added.
    int entry = fonts.findByFontIndex(fontListIndex);
    if (entry < 0) {
        const std::string name =
            fontListIndex >= 0 && fontListIndex < g_fontComboBox.count() ? g_fontComboBox.at(fontListIndex) : std::string();
        entry = name.empty() ? -1 : fonts.findOrAdd(name, fontListIndex);
    }
    if (entry < 0) {
        qEMessage("Too many fonts in document", "Document", nullptr);
        return 0;
    }
    // Remembers the font being left for the symbol font, so that setFormatGreek can go back to it.
    // This must come before BAR_CURRENT_FONT is overwritten, and it is skipped if the symbol font
    // was current already.
    if (entry == b[BAR_SYMBOL_FONT] && b[BAR_CURRENT_FONT] >= 0 && b[BAR_CURRENT_FONT] != entry)
        b[BAR_FONT_BEFORE_SYMBOL] = b[BAR_CURRENT_FONT];
    b[BAR_CURRENT_FONT] = entry;
    b[BAR_FONT_LIST_INDEX] = fontListIndex;
    b[BAR_SYMBOL_ACTIVE] = entry == b[BAR_SYMBOL_FONT];
    // The bar has been updated by now in either case; the mask gets its bit only if there is a
    // selection and its text would really change. With no bit set, the callers leave the text
    // alone.
    if (!selectionEmpty && ((selInfo.selCharMixed & CAM_FONT) || selInfo.selCharAttr.fontIndex != entry)) {
        // The attribute is a single byte, and the clamp keeps it within 0 to 223.
        selInfo.selCharAttr.fontIndex = uint8_t(std::clamp(entry, 0, 223));
        selInfo.selCharMixed &= ~CAM_FONT;
        mask |= CAM_FONT;
    }
    return 1;
}

int qDocEditor::setFormatSize(int points, int& mask) {
    // Zero or a negative size means no choice and leaves everything as it is. That counts as
    // success, so this setter has no failing path.
    if (points <= 0) return 1;
    int32_t* b = formatBarState;
    if (points == b[BAR_SIZE] && !(selInfo.selCharMixed & CAM_SIZE)) return 1;
    b[BAR_SIZE] = points;
    if (!selectionEmpty && ((selInfo.selCharMixed & CAM_SIZE) || selInfo.selCharAttr.size != points)) {
        // Held to 223 in the selection's byte, so 300 becomes 223, while the bar entry keeps the
        // number chosen.
        selInfo.selCharAttr.size = uint8_t(std::clamp(points, 0, 223));
        selInfo.selCharMixed &= ~CAM_SIZE;
        mask |= CAM_SIZE;
    }
    return 1;
}

// A choice of 0 or less takes entry 0 of the colour table and ignores rgb. A positive one looks
// for the same red, green and blue and adds an entry only when there is none. If the table is
// full, the method returns before it touches the bar or the selection.
int qDocEditor::setFormatColor(int choice, qRgb rgb, int& mask) {
    int index = 0;
    if (choice > 0) {
        qColorTable& colors = docInfo.colorTable;
        index = colors.find(rgb.red, rgb.green, rgb.blue);
        if (index < 0) index = colors.findOrAdd(rgb);
        if (index < 0) {
            qEMessage("Too many colors in document", "Document", nullptr);
            return 0;
        }
    }
    int32_t* b = formatBarState;
    if (index == b[BAR_COLOR] && !(selInfo.selCharMixed & CAM_COLOR)) return 1;
    b[BAR_COLOR] = index;
    if (!selectionEmpty && ((selInfo.selCharMixed & CAM_COLOR) || selInfo.selCharAttr.colorIndex != index)) {
        selInfo.selCharAttr.colorIndex = uint8_t(std::clamp(index, 0, 223));
        selInfo.selCharMixed &= ~CAM_COLOR;
        mask |= CAM_COLOR;
    }
    return 1;
}

namespace {

// Bold, italic and underline alike: the bar entry, the field's shift in the
// style byte and its mask bit.
void setStyleField(qDocEditor& e, int entry, int shift, int bit, int state, int& mask) {
    int32_t* b = e.formatBarState;
    if (state == b[entry] && !(e.selInfo.selCharMixed & bit)) return;
    b[entry] = state;
    // Any state other than 0 and 1 reaches the bar only, because it names no value that the text
    // could take.
    if (e.selectionEmpty || state < 0 || state > 1) return;
    // Each field takes two bits of the style byte, since it can be on, off or inherited. With
    // shift 4 the field is bits 4 and 5.
    const int field = (e.selInfo.selCharAttr.styleBits >> shift) & 3;
    const int want = state ? STATE_ON : STATE_OFF;
    // A selection that has this value throughout is left alone, so no rewrite is started for it.
    if (!(e.selInfo.selCharMixed & bit) && field == want) return;
    // Clears the two bits of this field and puts in the new value; the other fields keep theirs.
    // For shift 4 the bits cleared are 0x30.
    e.selInfo.selCharAttr.styleBits = uint8_t((e.selInfo.selCharAttr.styleBits & ~(3 << shift)) | (want << shift));
    e.selInfo.selCharMixed &= ~bit;
    mask |= bit;
}

}  // namespace

// The shifts give the layout of the style byte: underline in bits 0 and 1, italic in 2 and 3, bold
// in 4 and 5.
void qDocEditor::setFormatBold(int state, int& mask) { setStyleField(*this, BAR_BOLD, 4, CAM_BOLD, state, mask); }
void qDocEditor::setFormatItalic(int state, int& mask) { setStyleField(*this, BAR_ITALIC, 2, CAM_ITALIC, state, mask); }
void qDocEditor::setFormatUnderline(int state, int& mask) {
    setStyleField(*this, BAR_UNDERLINE, 0, CAM_UNDERLINE, state, mask);
}

// Switches to the symbol font, or back to the font remembered before it, by way of setFormatFont,
// which does the work on the bar, the selection and the mask. If no earlier font was remembered,
// turning it off takes table entry 0.
int qDocEditor::setFormatGreek(int on, int& mask) {
    int32_t* b = formatBarState;
    int entry;
    if (on) {
        if (b[BAR_CURRENT_FONT] >= 0) b[BAR_FONT_BEFORE_SYMBOL] = b[BAR_CURRENT_FONT];
        entry = b[BAR_SYMBOL_FONT];
    } else {
        entry = b[BAR_FONT_BEFORE_SYMBOL] >= 0 ? b[BAR_FONT_BEFORE_SYMBOL] : 0;
    }
    // The setter expects a position in the font list, so the table entry is turned back into one.
    const int listIndex = docInfo.fontTable.item(entry).listIndex;
    b[BAR_FONT_LIST_INDEX] = -2;  // so that the font setter acts
    return setFormatFont(listIndex, mask);
}

void qDocEditor::setFormatSuperscript(int on, int& mask) {
    int32_t* b = formatBarState;
    b[BAR_SUPERSCRIPT] = on ? 1 : 0;
    // Superscript and subscript exclude each other on the bar, so turning one on clears the other.
    if (on) b[BAR_SUBSCRIPT] = 0;
    if (selectionEmpty) return;
    // A raised position is negative and a lowered one positive. The limit of 112 keeps the value
    // within the signed byte it is stored in: an offset of 200 becomes -112.
    const int v = on ? -std::min(b[BAR_SUPERSCRIPT_OFFSET], 112) : 0;
    const bool mixed = selInfo.selCharMixed & CAM_VPOS;
    // Turning superscript off acts only on raised text, so a uniform subscript, with a positive
    // value, survives it. A mixed selection is always set, and then to 0 when turning off.
    if (mixed || (on && selInfo.selCharAttr.vpos != v) || (!on && selInfo.selCharAttr.vpos < 0)) {
        selInfo.selCharAttr.vpos = int8_t(v);
        selInfo.selCharMixed &= ~CAM_VPOS;
        mask |= CAM_VPOS;
    }
}

void qDocEditor::setFormatSubscript(int on, int& mask) {
    int32_t* b = formatBarState;
    b[BAR_SUBSCRIPT] = on ? 1 : 0;
    if (on) b[BAR_SUPERSCRIPT] = 0;
    if (selectionEmpty) return;
    // The mirror of superscript: here the offset stays positive, and turning it off acts only on
    // text with a value above 0.
    const int v = on ? std::min(b[BAR_SUBSCRIPT_OFFSET], 112) : 0;
    const bool mixed = selInfo.selCharMixed & CAM_VPOS;
    if (mixed || (on && selInfo.selCharAttr.vpos != v) || (!on && selInfo.selCharAttr.vpos > 0)) {
        selInfo.selCharAttr.vpos = int8_t(v);
        selInfo.selCharMixed &= ~CAM_VPOS;
        mask |= CAM_VPOS;
    }
}

// ================================================================ the document bar

void qDocEditor::chooseFont(int fontListIndex) {
    // The copy is taken before the setter can add a face, and the growth is recorded even if the
    // setter fails. Recording comes before the text is rewritten so that both end in one undo
    // step.
    TablesBefore tables(*this);
    int mask = 0;
    const int ok = setFormatFont(fontListIndex, mask);
    tables.record();
    if (ok && mask) applyCharAttrs(mask);
}

void qDocEditor::chooseSize(int points) {
    int mask = 0;
    setFormatSize(points, mask);
    applyCharAttrs(mask);
}

void qDocEditor::toggleBold(int state) {
    // Refused if commands can't run for some reason other than being busy. A busy editor is let
    // through, because applyCharAttrs then queues the change.
    if (!canRunCommand() && !isBusy()) return;
    int mask = 0;
    setFormatBold(state, mask);
    applyCharAttrs(mask);
}

void qDocEditor::toggleItalic(int state) {
    if (!canRunCommand() && !isBusy()) return;
    int mask = 0;
    setFormatItalic(state, mask);
    applyCharAttrs(mask);
}

void qDocEditor::toggleUnderline(int state) {
    if (!canRunCommand() && !isBusy()) return;
    int mask = 0;
    setFormatUnderline(state, mask);
    applyCharAttrs(mask);
}

void qDocEditor::toggleSymbol(int state) {
    TablesBefore tables(*this);
    int mask = 0;
    const int ok = setFormatGreek(state, mask);
    tables.record();
    if (ok) applyCharAttrs(mask);
}

void qDocEditor::toggleSuperscript(int state) {
    int mask = 0;
    setFormatSuperscript(state, mask);
    // With -1 the caret counts as having no known line. Its vertical position depends on the
    // setting just changed, so the line found earlier can't be kept.
    caretInfo.caretLine = -1;
    applyCharAttrs(mask);
}

void qDocEditor::toggleSubscript(int state) {
    int mask = 0;
    setFormatSubscript(state, mask);
    caretInfo.caretLine = -1;
    applyCharAttrs(mask);
}

// Negative fields, and a size below 1, leave that attribute alone. The setters gather their bits
// in one mask, so the whole dialog costs one rewrite and forms one step. Font and colour can fail;
// in that case the method records what the tables gained and returns without rewriting any text.
void qDocEditor::formatCharacterApply(const qCharFormatChoice& c) {
    TablesBefore tables(*this);
    int mask = 0;
    if (c.fontListIndex >= 0 && !setFormatFont(c.fontListIndex, mask)) return tables.record();
    if (c.size >= 1) setFormatSize(c.size, mask);
    if (c.colorChoice >= 0 && !setFormatColor(c.colorChoice, c.rgb, mask)) return tables.record();
    // Only the font and colour setters add table entries, so the tables can be recorded here,
    // ahead of the rewrite.
    tables.record();
    if (c.bold >= 0) setFormatBold(c.bold, mask);
    if (c.italic >= 0) setFormatItalic(c.italic, mask);
    if (c.underline >= 0) setFormatUnderline(c.underline, mask);
    if (c.vpos == 2) {
        // The offset has to be stored first, because the setter reads it from the bar to work out
        // the position. The superscript branch does the same.
        formatBarState[BAR_SUBSCRIPT_OFFSET] = c.subscriptOffset;
        setFormatSubscript(1, mask);
    } else if (c.vpos == 1) {
        formatBarState[BAR_SUPERSCRIPT_OFFSET] = c.superscriptOffset;
        setFormatSuperscript(1, mask);
    } else if (c.vpos == 0) {
        // Both calls are needed: the first clears raised text and the second lowered text. On a
        // mixed selection the first sets 0 and removes the mixed bit, so the second finds 0 and
        // has nothing left to do.
        setFormatSuperscript(0, mask);
        setFormatSubscript(0, mask);
    }
    if (c.vpos >= 0) caretInfo.caretLine = -1;
    applyCharAttrs(mask);
}

// ================================================================ paragraph operations

void qDocEditor::targetParagraphs(int& first, int& last) {
    int sp = 0, ep = 0;
    int32_t sc = 0, ec = 0;
    if (selectionBounds(sp, sc, ep, ec)) {
        first = sp;
        // A selection that ends before the first character of a later paragraph doesn't include
        // that paragraph: from paragraph 2 to character 0 of paragraph 5, the targets are 2 to 4.
        // The test ep > sp keeps last from falling below first.
        last = ec == 0 && ep > sp ? ep - 1 : ep;
    } else {
        first = last = caretInfo.caretPara;
    }
}

namespace {

// The paragraph setters take these attributes as their reference, next to the new value.
const qParaAttr& styleParaAttr(qDocEditor& e, const qParaSpec& ps) {
    return e.docInfo.styleTable.paragraphStyle(ps.styleIndex).para;
}

}  // namespace

int qDocEditor::setParaStyle(int style) {
    // Relies on the bar showing the style of the target paragraphs: if it already shows this one,
    // nothing is visited. An index outside the style table is refused before anything changes.
    if (style == formatBarState[BAR_STYLE] || style < 0 || style >= docInfo.styleTable.count) return 0;
    int first = 0, last = 0;
    targetParagraphs(first, last);
    int changed = 0;
    for (int p = first; p <= last; ++p) {
        qParaSpec* ps = paraSpec(p);
        if (!ps) break;
        if (ps->styleIndex != style) {
            // Recorded before the assignment, as the old index is read from the record that is
            // about to change.
            recordParaStyle(p, ps->styleIndex, style);
            ps->styleIndex = uint8_t(style);
            changed = 1;
        }
        // An empty paragraph has no text to hold attribute codes, so its look is kept in ps->chars
        // and must be replaced by that of the new style. This is checked even if the style index
        // was right already.
        if (lineLength(p) == 0) {
            qStyleAttr s;
            docInfo.styleTable.resolvedStyle(style, s);
            if (!(ps->chars == s.chars)) {
                recordParaCharAttr(p, ps->chars, s.chars);
                ps->chars = s.chars;
                changed = 1;
            }
        }
    }
    formatBarState[BAR_STYLE] = style;
    if (!selectionEmpty) {
        selInfo.selStyle = style;
        selInfo.selParaMixed &= ~PAM_STYLE;
        // Text without codes of its own takes its look from the style, so the selection's
        // character attributes have to be gathered again.
        scanSelectionAttrs();
    }
    return changed;
}

int qDocEditor::applyAlignment(int alignment) {
    // As with the style, the bar is taken to show the current alignment. The answer 0 tells
    // callers to record no caret positions.
    if (alignment == formatBarState[BAR_ALIGNMENT]) return 0;
    selectedObject = nullptr;
    selectedObjectIndex = -1;
    formatBarState[BAR_ALIGNMENT] = alignment;
    // A negative alignment only resets the bar; it names nothing a paragraph could be set to.
    if (alignment < 0) return 0;
    int first = 0, last = 0;
    targetParagraphs(first, last);
    int changed = 0;
    for (int p = first; p <= last; ++p) {
        qParaSpec* ps = paraSpec(p);
        if (!ps) break;
        // The old value is kept because the call below changes the record in place. Comparing
        // afterwards means that only paragraphs whose alignment really changed are recorded.
        const uint8_t old = ps->para.base.align;
        int inHeader = 0, inFooter = 0, page = 0;
        sectionPageOf(p, inHeader, inFooter, page);
        applyParaAlignment(p, inHeader, inFooter, page, alignment);
        if (ps->para.base.align != old) {
            recordAlignment(p, old, ps->para.base.align);
            changed = 1;
        }
    }
    if (!selectionEmpty) {
        selInfo.selParaMixed &= ~PAM_ALIGNMENT;
        // The text has shifted sideways, so the selection's areas no longer match it.
        recomputeSelectionGeometry();
    }
    return changed;
}

namespace {

// Runs fn (paragraph, its record, its format record, its style's paragraph
// attributes) over the target paragraphs; a paragraph without a format
// record ends the walk. Answers whether any call reported a change.
template <class Fn> int forTargets(qDocEditor& e, Fn fn) {
    // The common walk behind the indent, spacing and keep operations. The targets are fetched
    // once, before the first call, so fn must not add or remove paragraphs.
    int first = 0, last = 0, changed = 0;
    e.targetParagraphs(first, last);
    for (int p = first; p <= last; ++p) {
        qParaSpec* ps = e.paraSpec(p);
        if (!ps) break;
        // The call stands on the right of |=, so it runs for every paragraph reached, even after
        // an earlier one reported a change. A paragraph with a format record is taken to have a
        // line as well.
        changed |= fn(p, *e.lineAt(p), *ps, styleParaAttr(e, *ps));
    }
    return changed;
}

// One field of the paragraph attributes: the flag that leaves it alone,
// its undo record, the field and its setter.
template <class T> struct ParaField {
    int flag, code;
    // A pointer to member lets one loop serve several fields of the same type; each operation
    // supplies a small table of them.
    T qParaAttrBase::*field;
    int (*set)(qEditLine&, T, const qParaAttr&);
};

// Sets the fields the flags leave in from attrs, recording each change
// with record (code, paragraph, old, new); 1 when any changed.
template <class T, class Record>
int setParaFields(const ParaField<T>* fields, int n, int flags, int p, qEditLine& rec, qParaSpec& ps,
                  const qParaAttr& ref, const qParaAttr& attrs, Record record) {
    int changed = 0;
    for (int i = 0; i < n; ++i) {
        const ParaField<T>& f = fields[i];
        // These flags work the other way round from the character masks: a bit that is set
        // protects the field, and flags of 0 sets them all.
        if (flags & f.flag) continue;
        // Copied by value, because the setter overwrites the field. The new value is read back
        // from ps afterwards, so the record holds what was stored; rec and ps must therefore
        // belong to the same paragraph.
        const T old = ps.para.base.*f.field;
        if (f.set(rec, attrs.base.*f.field, ref)) {
            record(f.code, p, old, ps.para.base.*f.field);
            changed = 1;
        }
    }
    return changed;
}

}  // namespace

// Indents go through the common field loop, while tabs need their own branch because they form an
// array. The method neither lays out nor closes the step; formatParagraphApply does both.
int qDocEditor::applyIndentsAndTabs(const qParaAttr& attrs, int flags) {
    static const ParaField<float> indents[3] = {
        {PAM_FIRST_INDENT, UNDO_FIRST_INDENT, &qParaAttrBase::firstIndent, setParaFirstIndent},
        {PAM_LEFT_INDENT, UNDO_LEFT_INDENT, &qParaAttrBase::leftIndent, setParaLeftIndent},
        {PAM_RIGHT_INDENT, UNDO_RIGHT_INDENT, &qParaAttrBase::rightIndent, setParaRightIndent},
    };
    return forTargets(*this, [&](int p, qEditLine& rec, qParaSpec& ps, const qParaAttr& ref) {
        int changed = setParaFields(indents, 3, flags, p, rec, ps, ref, attrs,
                                    [this](int code, int para, float a, float b) { recordIndent(code, para, a, b); });
        if (!(flags & PAM_TABS)) {
            // A full copy taken before the setter changes the array; a reference would show the
            // new tabs in both halves of the undo record.
            qTabArray old;
            old.assign(ps.para.tabs);
            if (setParaTabs(rec, attrs.tabs, ref)) {
                recordTabs(p, old, ps.para.tabs);
                changed = 1;
            }
        }
        return changed;
    });
}

int qDocEditor::applySpacing(const qParaAttr& attrs, int flags) {
    static const ParaField<uint8_t> bytes[3] = {
        {PAM_SPACE_BEFORE, UNDO_SPACE_BEFORE, &qParaAttrBase::spaceBefore, setParaSpaceBefore},
        {PAM_SPACE_AFTER, UNDO_SPACE_AFTER, &qParaAttrBase::spaceAfter, setParaSpaceAfter},
        {PAM_LINE_SPACING, UNDO_LINE_SPACING, &qParaAttrBase::lineSpacing, setParaLineSpacing},
    };
    // The same scheme as the indents, with byte fields. The recorder takes ints, so the lambda
    // widens the values.
    return forTargets(*this, [&](int p, qEditLine& rec, qParaSpec& ps, const qParaAttr& ref) {
        return setParaFields(bytes, 3, flags, p, rec, ps, ref, attrs,
                             [this](int code, int para, int a, int b) { recordParaByte(code, para, a, b); });
    });
}

// One byte carries two settings: bits 0 and 1 for keeping the paragraph together, bits 2 and 3 for
// keeping it with the next. A keep of 9 passes 1 to the first setter and 8 to the second.
int qDocEditor::applyKeep(uint8_t keep, int flags) {
    return forTargets(*this, [&](int p, qEditLine& rec, qParaSpec& ps, const qParaAttr& ref) {
        int changed = 0;
        if (!(flags & PAM_KEEP_TOGETHER)) {
            const uint8_t old = ps.para.base.keep;
            if (setParaKeep(rec, keep & 3, ref)) {
                recordParaByte(UNDO_KEEP_TOGETHER, p, old, ps.para.base.keep);
                changed = 1;
            }
        }
        if (!(flags & PAM_KEEP_WITH_NEXT)) {
            // Read again rather than reused from above: the records hold the whole byte, so this
            // old value must include the change just made.
            const uint8_t old = ps.para.base.keep;
            if (setParaKeepWithNext(rec, keep & 12, ref)) {
                recordParaByte(UNDO_KEEP_WITH_NEXT, p, old, ps.para.base.keep);
                changed = 1;
            }
        }
        return changed;
    });
}

int qDocEditor::setPageSideMargins(double left, double right) {
    // Compares exactly, unlike formatPageApply, which works in hundredths. The method does no
    // relayout and closes no step; both are left to the caller.
    if (docInfo.pageMargins[0] == left && docInfo.pageMargins[2] == right) return 0;
    recordPageGeometry(UNDO_SIDE_MARGINS, docInfo.pageMargins[0], docInfo.pageMargins[2], left, right);
    // Each side margin is held in three places, which must stay equal. In pageMargins the order is
    // left, top, right, bottom.
    docInfo.pageMargins[0] = docInfo.leftMargin = pageSetup.leftMargin = left;
    docInfo.pageMargins[2] = docInfo.rightMargin = pageSetup.rightMargin = right;
    return 1;
}

namespace {

// The relayout of the paragraphs an operation changed, from the first.
void relayoutTargets(qDocEditor& e) {
    // Works out the targets again, which gives the same paragraphs as long as neither selection
    // nor caret has moved since the change.
    int first = 0, last = 0;
    e.targetParagraphs(first, last);
    e.relayoutFromPara(first, last);
}

}  // namespace

void qDocEditor::applyStyleNow(int style) {
    // Ends whatever step was open, so that the style change doesn't join earlier typing. The caret
    // is noted next, before the relayout, as the position Undo returns to.
    closeUndoStep();
    const int para = caretInfo.caretPara, chr = caretInfo.caretChar;
    if (setParaStyle(style)) {
        relayoutTargets(*this);
        // The last paragraph comes from the layout request just made, so this must follow
        // relayoutTargets.
        recordCurrentLayoutCursor(layoutCursor.requestLastPara);
        queueOp(DOP_SYNC_FORMAT, 0, 0);
        pushUndoPositions(para, chr, caretInfo.caretPara, caretInfo.caretChar, 0);
    }
    closeUndoStep();
}

void qDocEditor::applyAlignmentNow(int alignment) {
    closeUndoStep();
    const int para = caretInfo.caretPara, chr = caretInfo.caretChar;
    // No paragraph is laid out again here; only the caret is placed anew and brought into view.
    if (applyAlignment(alignment)) {
        caretInfo.caretLine = -1;
        queueOp(DOP_PLACE_CARET, 0, 0);
        queueOp(DOP_SHOW_CARET, 0, 0);
        pushUndoPositions(para, chr, caretInfo.caretPara, caretInfo.caretChar, 0);
    }
    closeUndoStep();
}

void qDocEditor::chooseStyle(int style) {
    // A busy editor gets the style as a queued operation, so paragraphs aren't changed while other
    // work on them is under way.
    if (isBusy()) queueOp(DOP_APPLY_STYLE, style, 0);
    else applyStyleNow(style);
}

void qDocEditor::chooseAlignment(int alignment) {
    if (isBusy()) queueOp(DOP_ALIGNMENT, alignment, 0);
    else applyAlignmentNow(alignment);
}

void qDocEditor::formatParagraphApply(const qParaAttr& attrs, int flags) {
    closeUndoStep();
    const int para = caretInfo.caretPara, chr = caretInfo.caretChar;
    // The four operations run in separate statements, not joined by ||, since that would skip the
    // rest after the first change. The caret was saved and the old step closed before them, so
    // together they form one step.
    const int aligned = (flags & 0x002) ? 0 : applyAlignment(attrs.base.align);
    const int indents = applyIndentsAndTabs(attrs, flags);
    const int spacing = applySpacing(attrs, flags);
    const int keep = applyKeep(attrs.base.keep, flags);
    if (indents || spacing || keep) {
        int first = 0, last = 0;
        targetParagraphs(first, last);
        relayoutFromPara(first, last);
        // The most far-reaching change decides: indents or tabs ask for new line breaks, spacing
        // alone for new heights, keep settings alone for new placement. It is set after
        // relayoutFromPara has made the request and before the cursor is recorded for undo.
        layoutCursor.requestMode = uint8_t(indents ? LAYOUT_PARAGRAPHS : spacing ? LAYOUT_RESPACE : LAYOUT_PLACE);
        recordCurrentLayoutCursor(last);
        queueOp(DOP_SYNC_FORMAT, 0, 0);
    } else if (aligned) {
        // Reached if alignment was the only thing that changed; then the caret is all that needs
        // placing, as in applyAlignmentNow.
        caretInfo.caretLine = -1;
        queueOp(DOP_PLACE_CARET, 0, 0);
        queueOp(DOP_SHOW_CARET, 0, 0);
    }
    if (aligned || indents || spacing || keep) pushUndoPositions(para, chr, caretInfo.caretPara, caretInfo.caretChar, 0);
    closeUndoStep();
}

// ================================================================ Page Format

qDocEditor::qPageFormatChoice qDocEditor::currentPageFormat() const {
    qPageFormatChoice c;
    c.usePrinterPage = usePrinterPage;
    c.width = docInfo.pageWidth;
    c.height = docInfo.pageHeight;
    c.left = docInfo.pageMargins[0];
    c.top = docInfo.pageMargins[1];
    c.right = docInfo.pageMargins[2];
    c.bottom = docInfo.pageMargins[3];
    // One distance serves all variants of a header, as formatPageApply writes the same value to
    // each; reading the main section is enough. The footer works alike.
    c.headerDistance = headerSection.distance;
    c.footerDistance = footerSection.distance;
    c.oddEvenHeader = leftHeaderSection.enabled != 0;
    c.firstPageHeader = firstHeaderSection.enabled != 0;
    c.oddEvenFooter = leftFooterSection.enabled != 0;
    c.firstPageFooter = firstFooterSection.enabled != 0;
    c.avoidWidows = avoidWidows != 0;
    c.avoidOrphans = avoidOrphans != 0;
    return c;
}

// Takes each group of settings in turn, recording and storing only what differs, and notes what
// kind of change it was. The view is then repainted or rebuilt once at the end, and all records
// close as a single step.
void qDocEditor::formatPageApply(const qPageFormatChoice& c) {
    closeUndoStep();
    const int para = caretInfo.caretPara, chr = caretInfo.caretChar;
    int changed = 0;
    // 1. The printer's page.
    if ((c.usePrinterPage != 0) != (usePrinterPage != 0)) {
        usePrinterPage = c.usePrinterPage != 0;
        recordPrinterPage(usePrinterPage);
        if (usePrinterPage) readPrinterPage();
        else printerPage[4] = printerPage[5] = 0;
        changed = 1;
    }
    // 2. The page size.
    const bool widthChanged = lengthChanged(c.width, docInfo.pageWidth);
    const bool heightChanged = lengthChanged(c.height, docInfo.pageHeight);
    if (widthChanged || heightChanged) {
        // Width and height share one record and are both stored, even if only one changed. The
        // record must come first, because it reads the old size from docInfo.
        recordPageSize(docInfo.pageWidth, docInfo.pageHeight, c.width, c.height);
        docInfo.pageWidth = pageSetup.pageWidth = c.width;
        docInfo.pageHeight = pageSetup.pageHeight = c.height;
        changed = 1;
    }
    // 3. The margins.
    const bool sideChanged = lengthChanged(c.left, docInfo.pageMargins[0]) || lengthChanged(c.right, docInfo.pageMargins[2]);
    if (sideChanged) {
        recordPageGeometry(UNDO_SIDE_MARGINS, docInfo.pageMargins[0], docInfo.pageMargins[2], c.left, c.right);
        docInfo.pageMargins[0] = docInfo.leftMargin = pageSetup.leftMargin = c.left;
        docInfo.pageMargins[2] = docInfo.rightMargin = pageSetup.rightMargin = c.right;
        changed = 1;
    }
    const bool topBottomChanged =
        lengthChanged(c.top, docInfo.pageMargins[1]) || lengthChanged(c.bottom, docInfo.pageMargins[3]);
    if (topBottomChanged) {
        recordPageGeometry(UNDO_TOP_BOTTOM_MARGINS, docInfo.pageMargins[1], docInfo.pageMargins[3], c.top, c.bottom);
        docInfo.pageMargins[1] = pageSetup.topMargin = c.top;
        docInfo.pageMargins[3] = pageSetup.bottomMargin = c.bottom;
        changed = 1;
    }
    // Waits until both the height and the margins are stored, so the geometry is worked out once
    // and from final values.
    if (heightChanged || topBottomChanged) updatePageGeometry();
    // 4. Header and footer distances.
    bool headers = false, footers = false;
    if (lengthChanged(c.headerDistance, headerSection.distance)) {
        // This record has room for two values, and a distance fills one, so the second is 0 both
        // before and after.
        recordPageGeometry(UNDO_HEADER_DISTANCE, headerSection.distance, 0, c.headerDistance, 0);
        headerSection.distance = leftHeaderSection.distance = firstHeaderSection.distance = c.headerDistance;
        headers = true;
    }
    if (lengthChanged(c.footerDistance, footerSection.distance)) {
        recordPageGeometry(UNDO_FOOTER_DISTANCE, footerSection.distance, 0, c.footerDistance, 0);
        footerSection.distance = leftFooterSection.distance = firstFooterSection.distance = c.footerDistance;
        footers = true;
    }
    // 5. The section variants and the widow and orphan control.
    struct Flag {
        int code;
        // A reference, so that setting enabled through the const table below changes the real
        // section.
        qDocSection& section;
        int want;
        bool header;
    };
    const Flag flags[4] = {
        {UNDO_ODD_EVEN_HEADER, leftHeaderSection, c.oddEvenHeader, true},
        {UNDO_FIRST_PAGE_HEADER, firstHeaderSection, c.firstPageHeader, true},
        {UNDO_ODD_EVEN_FOOTER, leftFooterSection, c.oddEvenFooter, false},
        {UNDO_FIRST_PAGE_FOOTER, firstFooterSection, c.firstPageFooter, false},
    };
    for (const Flag& f : flags) {
        // Compared as true or false, so any two nonzero values count as the same setting.
        if ((f.want != 0) == (f.section.enabled != 0)) continue;
        recordSectionFlag(f.code, f.section.enabled, f.want);
        f.section.enabled = f.want != 0;
        (f.header ? headers : footers) = true;
    }
    bool widowsChanged = false;
    if ((c.avoidWidows != 0) != (avoidWidows != 0)) {
        avoidWidows = c.avoidWidows != 0;
        recordAvoidWidows(avoidWidows);
        widowsChanged = true;
    }
    if ((c.avoidOrphans != 0) != (avoidOrphans != 0)) {
        avoidOrphans = c.avoidOrphans != 0;
        recordAvoidOrphans(avoidOrphans);
        widowsChanged = true;
    }
    // 6. Repaint the header and footer areas, or rebuild the view.
    const bool sizeOrMargins = widthChanged || heightChanged || sideChanged || topBottomChanged;
    // With size, margins and widow control unchanged the body text stays where it is, and
    // repainting the header or footer areas is enough. The marks let Undo know which areas to
    // repaint.
    if (!sizeOrMargins && !widowsChanged) {
        if (headers) {
            repaintHeaders();
            recordMark(UNDO_HEADERS, 0);
            if (caretInfo.caretInHeader) {
                caretInfo.caretLine = -1;
                queueOp(DOP_PLACE_CARET, 0, 0);
            }
        }
        if (footers) {
            repaintFooters();
            recordMark(UNDO_FOOTERS, 0);
            if (caretInfo.caretInFooter) {
                caretInfo.caretLine = -1;
                queueOp(DOP_PLACE_CARET, 0, 0);
            }
        }
    } else {
        const bool rewrap = widthChanged || sideChanged;
        const bool repaginate = heightChanged || topBottomChanged || widowsChanged;
        // New line breaks take precedence: if width and height both changed, the call is
        // reformat(1, 0), while the undo record below still gets both flags as 1. Height, top and
        // bottom margins or widow control alone give reformat(0, 1).
        reformat(rewrap, !rewrap && repaginate);
        recordPageLayout(rewrap, repaginate);
        // Only a rewrap can move the caret to another line of its paragraph, so otherwise its line
        // is kept.
        if (rewrap) caretInfo.caretLine = -1;
    }
    // 7. One step.
    if (changed || headers || footers || widowsChanged)
        pushUndoPositions(para, chr, caretInfo.caretPara, caretInfo.caretChar, 0);
    closeUndoStep();
}

// ================================================================ Define Styles

void qDocEditor::defineStylesApply(const qStyleAttr* styles, int count) {
    closeUndoStep();
    const int para = caretInfo.caretPara, chr = caretInfo.caretChar;
    int changed = 0;
    // Styles are matched by position, and entries beyond the document's own table are ignored.
    for (int i = 0; i < count && i < docInfo.styleTable.count; ++i) {
        qStyleAttr& old = docInfo.styleTable.style(i);
        if (!old.para.differs(styles[i].para) && old.chars == styles[i].chars) continue;
        // Here old is a reference into the style table, so the record has to be written before
        // copyFrom replaces its values. The relayout follows the copy, since it must see the new
        // ones.
        recordStyle(i, old, styles[i]);
        old.copyFrom(styles[i]);
        relayoutStyle(i);
        changed = 1;
    }
    if (changed) pushUndoPositions(para, chr, caretInfo.caretPara, caretInfo.caretChar, 0);
    closeUndoStep();
}

// ================================================================ view switches

void qDocEditor::showRuler(int state) {
    // Unlike the other view switches, this one writes no undo record.
    if ((state != 0) == (rulerShown != 0)) return;
    rulerShown = state != 0;
    if (ruler) ruler->setShown(rulerShown);
    topInset = 1 + (rulerShown ? kRulerHeight : 0);
    // The inset is kept in several places, which must agree or text and scrolling would start at
    // different heights. The scroll area is adjusted only once the window exists, because it
    // depends on the client rectangle.
    docInfo.deviceY = topInset;
    scroller().topMargin = topInset;
    if (exists()) scroller().verticalArea.top = clientRect().top + topInset;
    repaintAll();
    caretInfo.caretLine = -1;
    queueOp(DOP_PLACE_CARET, 0, 0);
}

namespace {

// The last queued switch of a kind, or -1: a reverse asked for while it
// waits is refused.
int queuedSwitch(const qDocOpQ& q, int code) {
    // Walks the whole queue, so a later entry replaces an earlier one. Queued states are 0 or 1,
    // which leaves -1 free to mean that none is waiting.
    int value = -1;
    for (const qDocOp* op = q.head; op; op = op->next)
        if (op->code == code) value = op->first;
    return value;
}

}  // namespace

void qDocEditor::showMargins(int state) {
    // Brought to 0 or 1 first, so that it compares correctly with the current setting and is a
    // valid queue value.
    state = state != 0;
    if (state == (marginsShown != 0)) return;
    if (isBusy()) {
        // The switch waits; its reverse before it ran would leave the view
        // half rebuilt twice: refused.
        if (queuedSwitch(opQueue, DOP_MARGINS) >= 0) return;
        // The second value is the recordUndo argument, the same 1 that the direct call below
        // passes.
        queueOp(DOP_MARGINS, state, 1);
        return;
    }
    setMarginsShown(state, 1);
}

void qDocEditor::showWholePage(int state) {
    state = state != 0;
    if (state == (view.wholePage != 0)) return;
    if (isBusy()) {
        // Any waiting switch blocks a new one, whether it asks for the same state or the reverse.
        if (queuedSwitch(opQueue, DOP_WHOLE_PAGE) >= 0) return;
        queueOp(DOP_WHOLE_PAGE, state, 1);
        return;
    }
    setWholePage(state, 1);
}

void qDocEditor::setMarginsShown(int state, int recordUndo) {
    state = state != 0;
    if (state == (marginsShown != 0)) return;
    selectedObject = nullptr;
    selectedObjectIndex = -1;
    // With recordUndo 0 the view changes without closing the open step or adding to it.
    if (recordUndo) closeUndoStep();
    marginsShown = state;
    // The geometry has to reflect the new setting before reformat breaks the lines by it.
    updatePageGeometry();
    reformat(1, 0);
    if (recordUndo) {
        recordViewMargins(state);
        // The switch leaves the caret at its character, so the positions before and after are the
        // same.
        pushUndoPositions(caretInfo.caretPara, caretInfo.caretChar, caretInfo.caretPara, caretInfo.caretChar, 0);
        closeUndoStep();
    }
}

void qDocEditor::setWholePage(int state, int recordUndo) {
    state = state != 0;
    if (state == (view.wholePage != 0)) return;
    selectedObject = nullptr;
    selectedObjectIndex = -1;
    if (recordUndo) closeUndoStep();
    if (state) fitWholePage();
    else showActualSize();
    // Done after the scale has changed and before the reformat, so that lines are broken around
    // objects with their current extents.
    objectTable.adoptDataExtents();
    reformat(1, 0);
    if (recordUndo) {
        recordViewWholePage(state);
        pushUndoPositions(caretInfo.caretPara, caretInfo.caretChar, caretInfo.caretPara, caretInfo.caretChar, 0);
        closeUndoStep();
    }
}

// ================================================================ the Field popup

void qDocEditor::showFieldPopup(const zPoint* at) {
    if (!editable) return;
    if (selectedObject) deselectObject();
    static const std::vector<std::string> items = {"&Figure number", "&Table number", "&Reference number",
                                                   "&Equation number", "&Page number"};
    // Runs parallel to items, so both lists must be changed together. The numbers aren't
    // consecutive: the fifth item, the page number, is 8617 and not 8614.
    static const int commands[] = {8610, 8611, 8612, 8613, 8617};
    const int choice = qUI().popupMenu(at ? at->x : 0, at ? at->y : 0, items, this);
    // A choice outside the list, such as a negative one, runs no command.
    if (choice >= 0 && choice < int(items.size())) fieldCommand(commands[choice]);
}
