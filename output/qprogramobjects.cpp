// The registry of program constructors: one slot each for graphs, tables
// and images.
#include "output/qprogramobjects.h"

namespace {

qProgramObjectMaker makers[3] = {nullptr, nullptr, nullptr};

int slotOf(char letter) { return letter == 'G' ? 0 : letter == 'T' ? 1 : letter == 'I' ? 2 : -1; }

}  // namespace

bool registerProgramObjectKind(char letter, qProgramObjectMaker make) {
    const int slot = slotOf(letter);
    if (slot < 0 || !make) return false;
    makers[slot] = make;
    return true;
}

void unregisterProgramObjectKind(char letter) {
    const int slot = slotOf(letter);
    if (slot >= 0) makers[slot] = nullptr;
}

qProgramObjectMaker programObjectMaker(char letter) {
    const int slot = slotOf(letter);
    return slot < 0 ? nullptr : makers[slot];
}
