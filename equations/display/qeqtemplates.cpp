// The registry of the equation templates: the 31 singletons made in code
// order, the constants each answers, the dispatch by code with its guards,
// the metrics seam and the helpers the template families share.
#include "equations/display/qeqtemplates.h"

#include <algorithm>
#include <new>
#include <string_view>

#include "equations/display/qeqtemplatekinds.h"
#include "equations/qeqwriter.h"

namespace {
// One-shot switch: the constructor clears it before giving up, so only one registry is affected
// and the next builds normally.
bool g_failTableAllocation = false;
// Compared with each code in makeKind; -1 matches none, because the constructor's loop starts at
// 0. A value that matches no code in the loop stays set and fails nothing.
int g_failSingleton = -1;

qEqTemplateMetrics g_writerMetrics;
// Borrowed, not owned: an installed object must outlive its use here. Null selects
// g_writerMetrics.
qEqTemplateMetrics* g_metrics = nullptr;

// Returns a new object that the caller must own, or null when the allocation fails or the failure
// switch names this code. A code without its own case gets the plain base object, which answers
// the constants of EQT_NONE and draws nothing, so a new kind needs a case here as well as its
// class.
qEqTemplate* makeKind(int code) {
    if (code == g_failSingleton) {
        g_failSingleton = -1;
        return nullptr;
    }
    switch (code) {
    case EQT_ROWS: return new (std::nothrow) qEqTemRows;
    case EQT_FENCE: return new (std::nothrow) qEqTemFence;
    case EQT_BRAKET: return new (std::nothrow) qEqTemBraKet;
    case EQT_FRACTION: return new (std::nothrow) qEqTemFraction;
    case EQT_SMALL_FRACTION: return new (std::nothrow) qEqTemSmallFraction;
    case EQT_SQRT: return new (std::nothrow) qEqTemSqrt;
    case EQT_SQRT2: return new (std::nothrow) qEqTemSqrt2;
    case EQT_SUB_OR_SUPER: return new (std::nothrow) qEqTemSubOrSuper;
    case EQT_SUB_SUPER: return new (std::nothrow) qEqTemSubSuper;
    case EQT_UNDER: return new (std::nothrow) qEqTemUnder;
    case EQT_OVER: return new (std::nothrow) qEqTemOver;
    case EQT_UNDER_OVER: return new (std::nothrow) qEqTemUnderOver;
    case EQT_SYM: return new (std::nothrow) qEqTemSym;
    case EQT_UNDER_SYM: return new (std::nothrow) qEqTemUnderSym;
    case EQT_SUB_SYM: return new (std::nothrow) qEqTemSubSym;
    case EQT_UNDER_OVER_SYM: return new (std::nothrow) qEqTemUnderOverSym;
    case EQT_SUB_SUPER_SYM: return new (std::nothrow) qEqTemSubSuperSym;
    case EQT_MULTI_INT: return new (std::nothrow) qEqTemMultiInt;
    case EQT_MULTI_UNDER_INT: return new (std::nothrow) qEqTemMultiUnderInt;
    case EQT_MULTI_SUB_INT: return new (std::nothrow) qEqTemMultiSubInt;
    case EQT_MULTI_UNDER_OVER_INT: return new (std::nothrow) qEqTemMultiUnderOverInt;
    case EQT_MULTI_SUB_SUPER_INT: return new (std::nothrow) qEqTemMultiSubSuperInt;
    case EQT_CONT_INT: return new (std::nothrow) qEqTemContInt;
    case EQT_CONT_UNDER_INT: return new (std::nothrow) qEqTemContUnderInt;
    case EQT_CONT_SUB_INT: return new (std::nothrow) qEqTemContSubInt;
    case EQT_OVER_ARROW: return new (std::nothrow) qEqTemOverArrow;
    case EQT_UNDER_ARROW: return new (std::nothrow) qEqTemUnderArrow;
    case EQT_UNDER_OVER_LINE: return new (std::nothrow) qEqTemUnderOverLine;
    case EQT_ARRAY: return new (std::nothrow) qEqTemArray;
    case EQT_SMALL_ARRAY: return new (std::nothrow) qEqTemSmallArray;
    default: return new (std::nothrow) qEqTemplate(EQT_NONE);
    }
}
}  // namespace

// ---------------------------------------------------------------- base

int qEqTemplate::slotCount() const { return qEqTemplateInfoOf(code_).slotCount; }
int qEqTemplate::mainSlot() const { return qEqTemplateInfoOf(code_).mainSlot; }
const int8_t* qEqTemplate::slotLevelSteps() const { return qEqLevelSteps(code_); }
// Leaves box as it was passed, so the result is an empty box only because the caller zeroed it.
void qEqTemplate::measure(int, qEqGroup*, qEqWriter&, int, int32_t[4]) const {}
void qEqTemplate::paint(int, qEqGroup*, qEqWriter&, int, int) const {}
bool qEqTemplate::hasHorizontalSlotOrder(int variant) const { return qEqHasHorizontalSlotOrder(code_, variant); }
bool qEqTemplate::hasVerticalSlotOrder(int variant) const { return qEqHasVerticalSlotOrder(code_, variant); }

void qEqTemRows::measure(int variant, qEqGroup* group, qEqWriter& w, int level, int32_t box[4]) const {
    eqRowsMeasure(variant, group, w, level, box);
}
void qEqTemRows::paint(int variant, qEqGroup* group, qEqWriter& w, int level, int baselineY) const {
    eqRowsPaint(variant, group, w, level, baselineY);
}

// ---------------------------------------------------------------- metrics

int qEqTemplateMetrics::scaled(qEqWriter& w, int level, int percent) { return w.scaledSize(level, percent); }
int qEqTemplateMetrics::axis(qEqWriter& w, int level) { return w.axisHeight(level); }
int qEqTemplateMetrics::operatorGap(qEqWriter& w, int level) { return w.operatorGapAt(level); }
// Dereferences slot directly; the eqtem::measureSlot wrapper filters null before coming here, and
// other callers must do the same.
void qEqTemplateMetrics::measureSlot(qEqWriter& w, qEqGroup* slot) { slot->measure(w); }
// Depends on the font currently selected in measureDisplay, so a caller selects the font first.
// Without a display the answer is 0, and layout goes on with zero widths.
int qEqTemplateMetrics::advance(qEqWriter& w, unsigned char byte) {
    return w.measureDisplay ? w.measureDisplay->font().advance(byte) : 0;
}
zRect qEqTemplateMetrics::inkBox(qEqWriter& w, unsigned char byte) {
    return w.measureDisplay ? w.measureDisplay->font().inkBox(byte) : zRect{};
}
int qEqTemplateMetrics::cellHeight(qEqWriter& w) { return w.measureDisplay ? w.measureDisplay->textMetrics().height : 0; }

// Looked up again on every call, so an installed replacement takes effect with the next size
// requested, for every writer at once.
qEqTemplateMetrics& eqTemplateMetrics() { return g_metrics ? *g_metrics : g_writerMetrics; }
void eqSetTemplateMetrics(qEqTemplateMetrics* metrics) { g_metrics = metrics; }

// ---------------------------------------------------------------- registry

void qEqTemplates::failNextTableAllocation() { g_failTableAllocation = true; }
void qEqTemplates::failNextSingleton(int code) { g_failSingleton = code; }

// Builds everything in a local table and hands it to table_ only at the end. A non-null table_
// therefore means that every entry is filled and every kind exists; any failure leaves it null,
// which hasTable reports instead of an exception being thrown for a failed allocation here.
qEqTemplates::qEqTemplates() {
    if (g_failTableAllocation) {
        g_failTableAllocation = false;
        return;
    }
    std::unique_ptr<qEqTemplateEntry[]> table(new (std::nothrow) qEqTemplateEntry[EQT_COUNT]);
    if (!table) return;
    // The index in the table equals the code; entry and templateAt rely on this when they index
    // directly instead of searching.
    for (int code = 0; code < EQT_COUNT; ++code) {
        kinds_[code].reset(makeKind(code));
        if (!kinds_[code]) {
            // One missing kind leaves no registry at all.
            for (auto& k : kinds_) k.reset();
            // The local table is freed on this return and table_ stays null. If code 5 fails, for
            // example, the kinds 0 to 4 already made have just been released too.
            return;
        }
        // The entry holds a plain pointer to an object owned by kinds_, so a kind must not be
        // reset or replaced while the table is published.
        table[code] = qEqTemplateEntry{code, &qEqTemplateInfoOf(code), kinds_[code].get()};
    }
    table_ = std::move(table);
}

qEqTemplates::~qEqTemplates() = default;

const qEqTemplateEntry* qEqTemplates::entry(int code) const {
    if (!table_ || code < 0 || code >= EQT_COUNT) return nullptr;
    return &table_[code];
}

const qEqTemplate* qEqTemplates::templateAt(int code) const {
    if (!table_) return nullptr;
    // Falls back to code 0 rather than null, unlike entry: with a table present, code -1 gives
    // null there but the do-nothing template here.
    if (code < 0 || code >= EQT_COUNT) code = EQT_NONE;
    return table_[code].kind;
}

// Reads the constants straight from the code tables, not from table_, so it answers even when the
// registry failed to build.
void qEqTemplates::describe(int code, int& slotCount, int& mainSlot, const int8_t*& levelSteps) const {
    if (code < 0 || code >= EQT_COUNT) code = EQT_NONE;
    const qEqTemplateInfo& info = qEqTemplateInfoOf(code);
    slotCount = info.slotCount;
    mainSlot = info.mainSlot;
    levelSteps = qEqLevelSteps(code);
}

// When the guard stops the call, box keeps the values the caller put in it.
void qEqTemplates::measure(int code, int variant, qEqGroup* group, qEqWriter& writer, int level, int32_t box[4]) const {
    const qEqTemplateEntry* e = entry(code);
    if (e && e->kind && group) e->kind->measure(variant, group, writer, level, box);
}

void qEqTemplates::paint(int code, int variant, qEqGroup* group, qEqWriter& writer, int level, int baselineY) const {
    const qEqTemplateEntry* e = entry(code);
    if (e && e->kind && group) e->kind->paint(variant, group, writer, level, baselineY);
}

// Asks the kind through its virtual method, so an override in a kind would be respected.
bool qEqTemplates::hasHorizontalSlotOrder(int code, int variant) const {
    const qEqTemplateEntry* e = entry(code);
    return e && e->kind && e->kind->hasHorizontalSlotOrder(variant);
}

bool qEqTemplates::hasVerticalSlotOrder(int code, int variant) const {
    const qEqTemplateEntry* e = entry(code);
    return e && e->kind && e->kind->hasVerticalSlotOrder(variant);
}

// ---------------------------------------------------------------- shared helpers

namespace eqtem {

// Walks the sibling list from the first child, so the cost grows with i. With three slots, i = 3
// runs off the end and gives null; a negative i skips the loop and gives the first slot.
qEqGroup* slotAt(const qEqGroup* group, int i) {
    qEqGroup* s = group ? group->firstChild : nullptr;
    for (; s && i > 0; --i) s = s->next;
    return s;
}

// Only the first three slots have steps of their own; later ones, and slots beyond the code's
// count, use steps[0]. With steps 0, 1, 1 and two slots at level 1, slot 1 gives level 2, while
// slot 2 falls back to 1. The slot must not be negative.
int slotLevel(int code, int level, int slot) {
    const int count = qEqTemplateInfoOf(code).slotCount;
    const int8_t* steps = qEqLevelSteps(code);
    return level + ((count > 0 && slot < count && slot < 3) ? steps[slot] : steps[0]);
}

// The value is narrowed to 16 bits, so it must lie between -32768 and 32767. A position outside
// layoutA is skipped silently; with a total of 10, position 10 stores nothing and storedOffset
// later answers 0 for it.
void storeOffset(qEqWriter& w, const qEqGroup* group, int value) {
    if (group->position >= 0 && group->position < w.layoutA.total())
        w.layoutA.set(group->position, int16_t(value), 1);
}

// Uses the same position as storeOffset, so the group's position must not change between measure
// and paint. A result of 0 may be a real offset or a position out of range.
int storedOffset(qEqWriter& w, const qEqGroup* group) {
    if (group->position < 0 || group->position >= w.layoutA.total()) return 0;
    return w.layoutA.valueAt(group->position);
}

// Keeps the display itself, so the destructor restores the pen on the same one even if the
// writer's paintDisplay changes meanwhile.
PenScope::PenScope(qEqWriter& w, int width) : display_(w.paintDisplay) {
    if (!display_) return;
    // Must be read before setPen below, or the scope would restore its own pen.
    previous_ = display_->pen();
    // A width that was scaled down to 0 is raised to 1.
    display_->setPen(zPen{zPenStyle::Solid, std::max(1, width), display_->textColor()});
}

PenScope::~PenScope() {
    // Nested scopes must end in reverse order, as local variables do, for the outermost pen to
    // come back.
    if (display_) display_->setPen(previous_);
}

// Draws with whatever pen is selected, so callers normally hold a PenScope around it. It also
// moves the display's current position.
void line(qEqWriter& w, int x0, int y0, int x1, int y1) {
    if (!w.paintDisplay) return;
    w.paintDisplay->moveTo(x0, y0);
    w.paintDisplay->lineTo(x1, y1);
}

void glyph(qEqWriter& w, int x, int y, unsigned char byte) {
    if (!w.paintDisplay) return;
    const char c = char(byte);
    // The explicit length of 1 means that no terminator is needed and that byte 0 is passed on
    // like any other.
    w.paintDisplay->textOut(x, y, std::string_view(&c, 1));
}

// Taken from the measuring display, not the paint display, so the font must be selected on that
// one for the value to match the glyphs drawn.
int ascentOf(qEqWriter& w) { return w.measureDisplay ? w.measureDisplay->textMetrics().ascent : 0; }
int descentOf(qEqWriter& w) { return w.measureDisplay ? w.measureDisplay->textMetrics().descent : 0; }

}  // namespace eqtem
