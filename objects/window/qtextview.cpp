// The variable view: binding and freezing, the value text with its fit
// test, measuring and painting in the document's current font, the stored
// forms, the edit records, plain text and RTF.
#include "objects/window/qtextview.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "docmodel/objects/qobjectrecordio.h"
#include "docmodel/qrtfout.h"
#include "foundation/qstream.h"
#include "interp/qexmodule.h"
#include "interp/qvar.h"
#include "objects/qfrozenvar.h"
#include "objects/qnumbertext.h"
#include "objects/window/qnumberdraw.h"
#include "objects/window/qobjectfonts.h"
#include "objects/window/qtable.h"
#include "platform/qt/zdisplay.h"
#include "platform/qt/zfont.h"
#include "values/qdata.h"

// Shows one scalar variable as text in a field of widthChars characters and takes it through
// measuring, painting, storing, editing and export. bindVariables finds the variable,
// makeValueText turns it into valueText, sign and imagText, and paint and the exports put those
// out. computeExtents stores the field sizes that the fit test and the painting use. While FROZEN
// is set, shown is a copy the view owns and other is the live variable; otherwise shown points at
// the module's variable. Taking a new name on a frozen view therefore needs a thaw before
// bindVariables and a freeze after it.
qText::qText(qDocInfo* info, int withDefaults) : info_(info) {
    if (withDefaults) applyDefaults();
}

qText::~qText() { destroyCopy(); }

// Only a frozen view owns what shown points at; a live one points into the module and must not
// destroy it. Setting shown to null keeps a later call from destroying the same copy twice.
void qText::destroyCopy() {
    if (isFrozen() && shown) qVar::destroy(shown);
    if (isFrozen()) shown = nullptr;
}

void qText::applyDefaults() {
    setWidthFixed(1);
    setHeightFixed(1);
    printerWidth = printerHeight = currentWidth = currentHeight = printerAscent = currentAscent = 0;
    width_ = height_ = 0;
    // Has to come before ownFlags is cleared, because destroyCopy tells an owned copy by the
    // FROZEN bit; the other way round the copy would leak.
    destroyCopy();
    ownFlags = 0;
    format = CELL_AUTO;
    precision = 2;
    shown = other = nullptr;
    setWidthChars(6);
    valueText = widthTemplate;
    imagText.clear();
    sign = 0;
}

void qText::setWidthChars(int w) {
    // The width is kept in a byte, so 300 becomes 255. The row of zeros is what the field is
    // measured with: a width of 6 gives "000000".
    widthChars = uint8_t(std::clamp(w, 0, 255));
    widthTemplate.assign(widthChars, '0');
}

bool qText::displayable(const qVar* v) { return v && v->data && v->data->isValid() && v->rank == 0; }

// The FROZEN bit is set only when freezeVar succeeds, so a view can still be live after
// setFrozen(true); isFrozen() tells the outcome.
void qText::setFrozen(bool on) {
    if (on == isFrozen()) return;
    if (!on) {
        thawVar(shown, other);
        ownFlags &= uint8_t(~FROZEN);
    } else if (freezeVar(shown, other, displayable(shown))) {
        ownFlags |= FROZEN;
    }
}

qObjectFont qText::currentFont() const {
    qObjectFont f;
    if (!info_) return f;
    // A set bit means the style is off: 0x2A has all three set and gives style 0, while 0x0A lacks
    // 0x20 and gives 1.
    const uint8_t s = info_->curFontStyle;
    // The line engine's style bits are clear for bold, italic and underline.
    f.style = uint8_t((!(s & 0x20) ? 1 : 0) | (!(s & 0x08) ? 2 : 0) | (!(s & 0x02) ? 4 : 0));
    f.font = int16_t(info_->curFontIndex < 0 ? 0 : info_->curFontIndex);
    // A size below 1 falls back to 12 points, and the cap of 127 keeps the value within int8_t.
    const int points = info_->lastFontPoints >= 1 ? info_->lastFontPoints : 12;
    f.size = int8_t(std::min(points, 127));
    return f;
}

// Starts from the row of zeros, which stays as the text when there is no displayable value.
// Strings and booleans return before the fit test, so they may be longer than the field; only
// numbers can turn into stars.
void qText::makeValueText() {
    valueText = widthTemplate;
    imagText.clear();
    sign = 0;
    if (!displayable(shown)) return;
    const qData& d = *shown->data;
    if (shown->type == VT_STRING) {
        valueText = d.stringValue();
        return;
    }
    if (shown->type == VT_BOOLEAN) {
        valueText = d.boolValue() ? "True" : "False";
        return;
    }
    if (shown->type < VT_INTEGER) return;
    const double re = d.realValue();
    double im = d.imagValue();
    const int p = cellPrecision(precision);
    if (format == CELL_AUTO && re == 0 && im == 0) {
        valueText = "0";
        return;
    }
    auto formatted = [&](double v) {
        // Auto format with precision 0 writes a number plainly while its whole digits leave room
        // in the field. With a width of 6, 1234 gives 4, which is below 5, and goes out as a
        // decimal; 123456 gives 6 and stays with the Auto format. The test for at least 1 also
        // keeps zero away from log10.
        if (format == CELL_AUTO && p == 0 && std::fabs(v) >= 1 && std::ceil(std::log10(std::fabs(v))) < widthChars - 1)
            return formatCellNumber(v, CELL_DECIMAL, 0);
        return formatCellNumber(v, format, p);
    };
    valueText.clear();
    // A zero real part is left out when there is an imaginary one, so 0+3i has an empty valueText
    // and no sign.
    if (re != 0 || im == 0) valueText = formatted(re);
    if (im != 0) {
        if (re != 0) {
            // The minus moves into sign and the imaginary part is made positive, or it would
            // appear twice: 1-2i becomes "1", '-' and "2". A purely imaginary -2i keeps its minus
            // within imagText.
            sign = im > 0 ? '+' : '-';
            im = std::fabs(im);
        }
        imagText = formatted(im);
    }
    if (!info_) return;
    const qObjectFont f = placeFont();
    // Room and need on one display, the one the document measures on now:
    // the screen's field against the screen's digits, the printer's field
    // against the printer's (a screen-sized room against printer digits
    // leaves a print pass nothing but stars).
    const zDisplay* on = measuringDisplayOf(*info_);
    const bool screen = !on || on->kind() == zDisplayKind::Window || on == info_->screenDisplay;
    int room = screen ? currentWidth : printerWidth;
    // A width of 0 means the field has not been measured on this display yet, so the template is
    // measured here in the same font as the digits.
    if (room == 0) room = measureTextRun(*info_, f, widthTemplate.c_str(), widthChars).width;
    int need = valueText.empty() ? 0 : measureNumber(*info_, f, valueText.c_str());
    if (!imagText.empty())
        need += measureTextRun(*info_, f, " + ", 0).width + measureTextRun(*info_, f, "i", 0).width +
                measureNumber(*info_, f, imagText.c_str());
    if (room < need) {
        // A number that does not fit is replaced as a whole, since a cut one would read as a
        // different value. The imaginary part and the sign go too, so the stars alone fill the
        // field.
        valueText.assign(widthChars, '*');
        imagText.clear();
        sign = 0;
    }
}

// A frozen copy does not follow the program, so only a live view reacts, and only when its
// variable is flagged as changed. Code that must refresh regardless calls qObject::markForRefresh
// directly.
void qText::markForRefresh() {
    if (!isFrozen() && shown && (shown->flags & VF_CHANGED_VIEWS)) qObject::markForRefresh();
}

void qText::bindVariables(qExModule* module) {
    qVar* found = module && !name.empty() ? module->findVariable(name.c_str(), false) : nullptr;
    // A frozen view keeps its copy and only notes the live variable for a later thaw.
    if (isFrozen()) {
        other = module ? found : nullptr;
        return;
    }
    shown = found;
    // A new binding calls for a redraw even when the variable carries no change flag.
    qObject::markForRefresh();
}

void qText::clearVariableChanges() {
    // The flag sits on the variable, so clearing it here clears it for other views of the same
    // variable as well; their markForRefresh has to run first.
    if (shown) shown->flags &= uint8_t(~VF_CHANGED_VIEWS);
}

int qText::usesVariable(const char* function, const char* variableName) {
    return qTableCol::nameMatches(name, function, variableName);
}

int qText::pixelWidth(zDisplay* display) {
    // Anything but a window, a null display included, gets the printer's size.
    return display && display->kind() == zDisplayKind::Window ? currentWidth : printerWidth;
}

int qText::pixelHeight(zDisplay* display) {
    return display && display->kind() == zDisplayKind::Window ? currentHeight : printerHeight;
}

int qText::pixelBaseline(zDisplay* display) {
    return display && display->kind() == zDisplayKind::Window ? currentAscent : printerAscent;
}

// Measures the field on the printer and on the display in use. The width comes from the row of
// zeros and the height from the font, so a changing value does not move the text around it.
// Without a document the output arguments are left as they were.
void qText::computeExtents(int& printerWidthOut, int& printerAscentOut, int& printerDescent, int& displayWidth,
                           int& displayDescent) {
    if (!info_) return;
    qDocInfo& d = *info_;
    const qObjectFont f = currentFont();
    // Remembered for makeValueText, which may run from an export when the document's current font
    // belongs to some other place.
    placeFont_ = f;
    placeKnown_ = true;
    if (d.printerDisplay) {
        std::unique_ptr<zFont> pf(d.createFont(f, 0, 1));
        const zFont* old = pf ? d.printerDisplay->selectFont(pf.get()) : nullptr;
        printerWidth = d.printerDisplay->textExtent(widthTemplate).cx;
        const zTextMetrics& m = d.printerDisplay->textMetrics();
        printerHeight = m.height;
        printerAscent = m.ascent;
        // The old font must be back in place before pf goes out of scope and deletes the one
        // selected here.
        if (pf) d.printerDisplay->selectFont(old);
    }
    const qObjectFontsHold fontsHeld;
    if (zDisplay* on = measuringDisplayOf(d)) {
        const zFont* cf = objectFont(d, f, 0);
        const zFont* old = cf ? on->selectFont(cf) : nullptr;
        currentWidth = on->textExtent(widthTemplate).cx;
        const zTextMetrics& m = on->textMetrics();
        currentHeight = m.height;
        currentAscent = m.ascent;
        if (cf) on->selectFont(old);
    }
    // Turns pixels into document units; a scale that is not positive gives 0 and avoids a division
    // by zero.
    width_ = currentWidth > 0 && d.xScale > 0 ? currentWidth / d.xScale : 0;
    height_ = currentHeight > 0 && d.yScale > 0 ? d.snapUpToPixels(currentHeight / d.yScale) : 0;
    printerWidthOut = printerWidth;
    printerAscentOut = printerAscent;
    printerDescent = printerHeight - printerAscent;
    displayWidth = currentWidth;
    displayDescent = currentHeight - currentAscent;
}

void qText::paint(int x, int bottom, int widthPx, int heightPx, int descent, const qDrawTarget& target, int) {
    if (widthPx <= 0 || heightPx <= 0 || !info_ || !target.display) return;
    // A refresh-only pass leaves an unchanged view alone, with its pixels and text as they are.
    if (target.refreshOnly && !needsRefresh()) return;
    zDisplay& d = *target.display;
    qDocInfo& info = *info_;
    const bool window = d.kind() == zDisplayKind::Window;
    const bool recording = d.kind() == zDisplayKind::Record;
    placeFont_ = currentFont();
    placeKnown_ = true;
    // The screen keeps its value text from refresh to refresh. A pass off
    // the screen (a print, a picture) draws the variable's value as it
    // stands, fitted on its own display, and gives the screen's text back
    // after: what it fitted there says nothing of the screen's field.
    struct Kept {
        qText& view;
        bool active;
        std::string value, imag;
        char sign;
        // Runs when paint leaves, after the drawing has used the text fitted for this display. On
        // a window active is false and the new text stays.
        ~Kept() {
            if (!active) return;
            view.valueText = std::move(value);
            view.imagText = std::move(imag);
            view.sign = sign;
        }
    } kept{*this, !window, window ? std::string() : valueText, window ? std::string() : imagText, sign};
    // Off the screen the text is made afresh each time; on a window it is made only when a refresh
    // is due, so a plain repaint reuses it.
    if (!window || needsRefresh()) makeValueText();
    clearRefresh();
    // The box hangs from the baseline: with bottom 100, descent 4, ascent 16 and height 20 the
    // baseline is 96 and the box runs from 80 to 100.
    const int baseline = bottom - descent;
    const int ascent = window ? currentAscent : printerAscent;
    const zRect box{x, baseline - ascent, x + widthPx, baseline - ascent + heightPx};
    const bool hadClip = d.hasClip();
    const zRect clipBefore = d.clipBox();
    if (!recording) {
        // The view's box is cut down to the caller's clip, so the view cannot draw where the
        // caller had shut drawing out.
        zRect c = box;
        if (hadClip)
            c = zRect{std::max(c.left, clipBefore.left), std::max(c.top, clipBefore.top),
                      std::min(c.right, clipBefore.right), std::min(c.bottom, clipBefore.bottom)};
        d.setClip(c);
    }
    // Text is drawn with a transparent background, so the old digits have to be painted over with
    // the page colour first.
    if (window) {
        const qColorEntry& page = info.colorTable.entry(1);
        d.fillRect(box, zRGB(page.red, page.green, page.blue));
    }
    const qObjectFont f = currentFont();
    const qObjectFontsHold fontsHeld;
    const zFont* font = objectFont(info, f, 0);
    int top = 0;
    if (recording) {
        // A recording takes four fifths of the height as the ascent: bottom 100 and height 20 give
        // a top of 84.
        top = bottom - 4 * heightPx / 5;
    } else {
        zDisplay* m = measuringDisplayOf(info);
        int fontAscent = ascent;
        if (m && font) {
            const zFont* old = m->selectFont(font);
            // The text is placed by the ascent of the font as selected on the measuring display,
            // so that its baseline meets the line's; without a display or a font the stored ascent
            // serves.
            fontAscent = m->textMetrics().ascent;
            m->selectFont(old);
        }
        top = baseline - fontAscent;
    }
    const zBackMode oldMode = d.backMode();
    d.setBackMode(zBackMode::Transparent);
    auto plain = [&](int at, const std::string& s) {
        const zFont* old = font ? d.selectFont(font) : nullptr;
        d.textOut(at, top, s);
        if (font) d.selectFont(old);
    };
    const bool text = displayable(shown) && (shown->type == VT_STRING || shown->type == VT_BOOLEAN);
    if (text) {
        plain(x, valueText);
    } else {
        // Numbers are set against the right edge and built from right to left: the "i", the
        // imaginary part, the sign, then the real part. Each piece moves right back by its own
        // width, so this order cannot be changed.
        int right = x + widthPx;
        if (!imagText.empty() && imagText[0] == '*') {
            right -= measureTextRun(info, f, imagText.c_str(), 0).width;
            plain(right, imagText);
        } else if (!imagText.empty()) {
            right -= measureTextRun(info, f, "i", 0).width;
            plain(right, "i");
            right -= drawAlignedNumber(info, d, f, right, top, 1, imagText.c_str());
        }
        if (sign) {
            const std::string s = std::string(" ") + sign + " ";
            right -= measureTextRun(info, f, s.c_str(), 0).width;
            plain(right, s);
        }
        if (!valueText.empty() && valueText[0] == '*') {
            right -= measureTextRun(info, f, valueText.c_str(), 0).width;
            plain(right, valueText);
        } else if (!valueText.empty()) {
            drawAlignedNumber(info, d, f, right, top, 1, valueText.c_str());
        }
    }
    d.setBackMode(oldMode);
    if (!recording) {
        // Puts the caller's clip back, or removes the view's own when there was none.
        if (hadClip) d.setClip(clipBefore);
        else d.clearClip();
    }
    if (window) drawSelectionFrame(d, x, x + widthPx, box.top, box.bottom, widthPx, heightPx);
}

// ------------------------------------------------------------ stored forms
using namespace qrecordio;

template <class S> void qText::writeRecord(S& s, bool frozenData) {
    const uint8_t held = flags_;
    // Selection and pending redraws belong to the running view and not to the document, so they
    // are masked out for the write and put back after it.
    flags_ = uint8_t(flags_ & ~(OBJ_SELECTED | OBJ_NEEDS_REFRESH | OBJ_OVERDRAW));
    writeObjectPart(*this, s);
    flags_ = held;
    // A nonzero byte says that a value follows. writeFrozen on a live view writes 1, a frozen view
    // writes FROZEN, and readRecord takes either as frozen.
    const uint8_t flags = frozenData ? (isFrozen() ? uint8_t(FROZEN) : uint8_t(1)) : uint8_t(0);
    put(s, flags);
    s.writeString(name);
    put(s, format);
    put(s, widthChars);
    put(s, precision);
    if (!flags || s.error) return;
    const bool present = displayable(shown);
    put(s, uint8_t(present ? 1 : 0));
    if (!present) return;
    qVar& v = *shown;
    const uint8_t before = v.flags;
    // The flag is raised only for writeVar and then restored, because v may be the program's own
    // variable.
    v.flags |= VF_RECORD_VALUE;
    writeVar(s, v);
    v.flags = before;
}

template <class S> bool qText::readRecord(S& s) {
    applyDefaults();
    if (!readObjectPart(*this, s)) return false;
    uint8_t flags = 0, fmt = 0, w = 6, p = 2;
    std::string n;
    get(s, flags);
    if (!s.error) s.readString(n);
    get(s, fmt);
    get(s, w);
    get(s, p);
    // The settings are read into locals and reach the view only when the whole group came through
    // without error.
    if (s.error) return false;
    name = n;
    format = fmt;
    precision = p;
    setWidthChars(w);
    if (flags) {
        // Set before the copy is allocated, so that destroyCopy frees the copy even when reading
        // its value fails.
        ownFlags |= FROZEN;
        uint8_t present = 0;
        get(s, present);
        if (s.error) return false;
        if (present > 1) {
            s.error = 1;
            return false;
        }
        if (present) {
            shown = qVar::allocate();
            if (!shown) {
                s.error = 1;
                return false;
            }
            readVar(s, *shown);
            if (s.error) return false;
        }
    }
    // A live view has no variable yet at this point, so its text is the row of zeros until
    // bindVariables runs.
    makeValueText();
    qObject::markForRefresh();
    return true;
}

int qText::write(qFileStream& stream) {
    writeRecord(stream, isFrozen());
    return stream.good();
}

int qText::writeFrozen(qFileStream& stream) {
    writeRecord(stream, true);
    return stream.good();
}

int qText::read(qFileStream& stream) { return readRecord(stream) && stream.good(); }

void qText::writeToTape(qTape& tape) { writeRecord(tape, isFrozen()); }

void qText::readFromTape(qTape& tape) { readRecord(tape); }

int qText::tapeSize() {
    long size = OBJECT_BASE_TAPE_SIZE + long(name.size()) + 9;
    if (isFrozen()) {
        // One byte for the mark that tells whether a value follows. The value's size is asked with
        // the same flag raised as in writeRecord, so that both work on the same state.
        size += 1;
        if (displayable(shown)) {
            const uint8_t before = shown->flags;
            shown->flags |= VF_RECORD_VALUE;
            size += long(shown->serialisedSize());
            shown->flags = before;
        }
    }
    return int(std::min<long>(size, 0x7fffffff));
}

// ----------------------------------------------------------- edit records
int qText::takeEdit(const std::string& newName, int newFormat, int newWidth, int newPrecision, bool frozen,
                    qExModule* module, qTape& before, qTape& after, bool question) {
    if (newName == name && newFormat == format && newWidth == widthChars && newPrecision == precision &&
        frozen == isFrozen() && !question)
        return 0;
    // Both tapes get the frozen bit, name, format, width and precision in the order loadSettings
    // reads them; a change to one side must be made in the other.
    before.writeRaw(uint8_t(ownFlags & FROZEN));
    before.writeString(name);
    before.writeRaw(format);
    before.writeRaw(widthChars);
    before.writeRaw(precision);
    name = newName;
    format = uint8_t(newFormat);
    precision = uint8_t(newPrecision);
    if (newWidth != widthChars) {
        setWidthChars(newWidth);
        if (info_) {
            // The fit test compares against currentWidth, so a new width has to be measured now
            // and not at the next layout.
            currentWidth = measureTextRun(*info_, currentFont(), widthTemplate.c_str(), widthChars).width;
            width_ = currentWidth > 0 && info_->xScale > 0 ? currentWidth / info_->xScale : 0;
        }
    }
    after.writeRaw(uint8_t(frozen ? FROZEN : 0));
    after.writeString(name);
    after.writeRaw(format);
    after.writeRaw(widthChars);
    after.writeRaw(precision);
    // After this thaw bindVariables can put the newly named variable into shown, and the last
    // setFrozen copies its present value. Without the question a frozen view that stays frozen
    // keeps its old copy, as when only the format changes.
    if (question) setFrozen(false);
    bindVariables(module);
    setFrozen(frozen);
    qObject::markForRefresh();
    return 1;
}

void qText::loadSettings(const uint8_t* bytes, int length, qExModule* module) {
    if (!bytes || length < 1) return;
    qTape t(bytes, uint32_t(length));
    uint8_t flags = 0, fmt = 0, w = 0, p = 0;
    std::string n;
    t.readRaw(flags);
    t.readString(n);
    t.readRaw(fmt);
    t.readRaw(w);
    t.readRaw(p);
    // A record that cannot be read in full leaves the view as it was.
    if (t.error) return;
    // A frozen view goes live, is bound by the record's name and frozen
    // again when the record says so.
    setFrozen(false);
    name = n;
    format = fmt;
    precision = p;
    if (w != widthChars) {
        setWidthChars(w);
        if (info_) {
            currentWidth = measureTextRun(*info_, currentFont(), widthTemplate.c_str(), widthChars).width;
            width_ = currentWidth > 0 && info_->xScale > 0 ? currentWidth / info_->xScale : 0;
        }
    }
    bindVariables(module);
    setFrozen(flags != 0);
    qObject::markForRefresh();
}

// ----------------------------------------------------- plain text and RTF
// The plain text and the RTF give the value the variable holds now, fitted
// as on the screen: a view out of sight since a run ended still has the
// text of its last paint, and its refresh stays owed to the screen.
void qText::writePlainText(qTape& tape) {
    makeValueText();
    // Numbers are put together from their parts, so 1-2i goes out as "1 - 2i"; anything else, the
    // row of zeros for a missing value included, is written as it stands.
    if (displayable(shown) && shown->type >= VT_INTEGER) {
        if (!valueText.empty()) tape.writeBytes(valueText.data(), uint32_t(valueText.size()));
        if (sign) tape.writeBytes(sign == '+' ? " + " : " - ", 3);
        if (!imagText.empty()) {
            tape.writeBytes(imagText.data(), uint32_t(imagText.size()));
            tape.writeChar('i');
        }
        return;
    }
    tape.writeBytes(valueText.data(), uint32_t(valueText.size()));
}

int qText::writeRtf(qRtfOut& out) {
    makeValueText();
    if (displayable(shown) && shown->type >= VT_INTEGER) {
        // n counts the characters left for the next number. For a complex value the imaginary text
        // and four more for the sign with its blanks and the "i" come off: width 12 with "2.5"
        // leaves 5 for the real part. A purely imaginary value of width 6 gets 5, one being kept
        // for the "i".
        int n = widthChars;
        if (!valueText.empty() && !imagText.empty()) {
            n = widthChars - int(imagText.size()) - 4;
            if (!sign) n += 3;
        }
        if (!valueText.empty() && valueText[0] == '*') {
            out.write(valueText);
        } else if (!valueText.empty()) {
            writeRtfNumber(out, valueText.c_str(), n);
            n = 0;
        }
        if (sign) out.put(' ').put(sign).put(' ');
        if (!imagText.empty() && imagText[0] == '*') out.write(imagText);
        else if (!imagText.empty()) writeRtfNumber(out, imagText.c_str(), n > 0 ? n - 1 : 0);
        if (!imagText.empty()) out.put('i');
        return out.good();
    }
    for (char c : valueText) {
        // These three characters are RTF syntax and would break the output if a string value
        // brought them in bare.
        if (c == '\\' || c == '{' || c == '}') out.put('\\');
        out.put(c);
    }
    return out.good();
}
