// The attribute snapshot of one position (see qeqcharinfo.h).
#include "equations/qeqcharinfo.h"

#include "equations/qeqcharkind.h"
#include "equations/qeqwriter.h"

void qEqCharInfo::peek(qEqWriter& w) {
    const int p = w.caret;
    position = int16_t(p);
    kind = w.kindAt(p);
    character = w.charAtPos(p);
    style = w.style.valueAt(p);
    mode = w.mode.valueAt(p);
    bool ended = false;
    for (int i = 0; i < 4; ++i) {
        hats[i] = ended ? 0 : w.hats[i].valueAt(p);
        ended = ended || hats[i] == 0;
    }
    offsetX = w.offsetX.valueAt(p);
    offsetY = w.offsetY.valueAt(p);
    layoutA = w.layoutA.valueAt(p);
    layoutB = w.layoutB.valueAt(p);
    size = w.sizePercent.valueAt(p);
    fontNumber = w.fontNumber.valueAt(p);
}

void qEqCharInfo::read(qEqWriter& w) {
    peek(w);
    w.caret = int16_t(w.caret + 1);
}

namespace {
// Greek letters split into the lower-case forms (with the variant theta J
// and the final sigma V of the Greek font) and all others.
bool greekLowerClass(uint8_t c) { return (c >= 'a' && c <= 'z') || c == 'J' || c == 'V'; }
}  // namespace

bool qEqCharInfo::sameRun(const qEqCharInfo& b) const {
    if (kind != b.kind || mode != b.mode || fontNumber != b.fontNumber || size != b.size || offsetX != b.offsetX ||
        offsetY != b.offsetY)
        return false;
    // With automatic italic the layout decides bit 1 itself: it does not
    // split a run.
    const uint8_t mask = (style & 1) ? uint8_t(~2u) : uint8_t(0xFF);
    if ((style & mask) != (b.style & mask)) return false;
    if (kind == EQK_GREEK && greekLowerClass(character) != greekLowerClass(b.character)) return false;
    return true;
}
