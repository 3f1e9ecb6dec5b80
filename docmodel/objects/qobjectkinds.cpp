// The registry of object kinds (see the header): one slot per kind letter.
#include "docmodel/objects/qobjectkinds.h"

#include <cstring>

namespace {

// Keeps two parallel tables, kinds and variantMakers, indexed by a letter's position in kLetters.
// Registration fills a slot and the lookups return null while it is empty. registerObjectKind must
// come before registerNewObjectMaker, which refuses a letter without a maker; variant makers have
// no such condition.
constexpr char kLetters[] = "XTGIPE";  // the order a reader compares them in

qObjectKind kinds[6];
qObjectVariantMaker variantMakers[6];

int slotOf(char c) {
    // strchr also finds the terminating zero, which would give slot 6, one past the end of both
    // tables.
    if (c == 0) return -1;
    const char* at = std::strchr(kLetters, c);
    return at ? int(at - kLetters) : -1;
}

}  // namespace

bool isObjectKindLetter(char c) { return slotOf(c) >= 0; }

bool registerObjectKind(char letter, qObjectMaker make, qObjectTapeSkipper skipTape) {
    const int slot = slotOf(letter);
    if (slot < 0 || !make || !skipTape) return false;
    // Registering a letter again drops its earlier makeNew, so that one has to be registered anew.
    kinds[slot] = {make, skipTape, nullptr};
    return true;
}

void unregisterObjectKind(char letter) {
    const int slot = slotOf(letter);
    if (slot >= 0) {
        kinds[slot] = {};
        variantMakers[slot] = nullptr;
    }
}

bool registerNewObjectMaker(char letter, qObjectMaker makeNew) {
    const int slot = slotOf(letter);
    if (slot < 0 || !kinds[slot].make || !makeNew) return false;
    kinds[slot].makeNew = makeNew;
    return true;
}

qObject* makeNewObject(char letter, qDocInfo* info) {
    const qObjectKind* kind = objectKind(letter);
    if (!kind) return nullptr;
    return kind->makeNew ? kind->makeNew(info) : kind->make(info);
}

bool registerObjectVariantMaker(char letter, qObjectVariantMaker make) {
    const int slot = slotOf(letter);
    if (slot < 0 || !make) return false;
    variantMakers[slot] = make;
    return true;
}

qObjectVariantMaker objectVariantMaker(char letter) {
    const int slot = slotOf(letter);
    return slot >= 0 ? variantMakers[slot] : nullptr;
}

const qObjectKind* objectKind(char letter) {
    const int slot = slotOf(letter);
    return slot >= 0 && kinds[slot].make ? &kinds[slot] : nullptr;
}
