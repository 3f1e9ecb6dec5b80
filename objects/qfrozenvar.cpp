// Freezing and thawing a view's bound variable (see the header).
#include "objects/qfrozenvar.h"

#include "interp/qvar.h"

// Swaps a view between its live variable and a copy it owns; a clone that comes with an error is
// destroyed and the live pointer put back.
bool freezeVar(qVar*& shown, qVar*& other, bool copyable) {
    other = shown;
    shown = nullptr;
    if (copyable) {
        int err = 0;
        shown = other->clone(&err);
        if (!shown || err != 0) {
            if (shown) qVar::destroy(shown);
            shown = other;
            other = nullptr;
            return false;
        }
    }
    // Thawing after a frozen temporary therefore shows nothing.
    if (other && other->isTemporary()) other = nullptr;
    return true;
}

void thawVar(qVar*& shown, qVar*& other) {
    if (shown) qVar::destroy(shown);
    shown = other;
    other = nullptr;
}
