// The message pane's error list.
#include "program/qerrorlist.h"

#include "foundation/qmemory.h"

qErrorList::~qErrorList() { qFree(entries); }

// Computes in 64 bits so a large n cannot overflow the sum. Failure leaves the old array and
// counts as they were, since nothing is freed before the copy is complete. With count 4 and
// capacity 4, grow(3) makes room for exactly 7; count itself does not change.
int qErrorList::grow(int32_t n) {
    if (n < 0) return 0;
    const int64_t want = int64_t(count) + n;
    if (want <= capacity) return 1;
    if (want > qMaxErrorEntries) return 0;
    auto* block = static_cast<qErrorEntry*>(qAlloc(sizeof(qErrorEntry) * std::size_t(want)));
    if (!block) return 0;
    for (int32_t i = 0; i < count; ++i) block[i] = entries[i];
    for (int64_t i = count; i < want; ++i) block[i] = qErrorEntry{};
    qFree(entries);
    entries = block;
    capacity = static_cast<int32_t>(want);
    return 1;
}

int qErrorList::insert(int32_t index, int32_t line, int32_t column, int16_t code, qModule* module) {
    if (index < 0) return 0;
    // An index past the end stretches the list: count 3 and index 7 give 8 entries, while index 1
    // gives 4.
    const int32_t newCount = (count > index ? count : index) + 1;
    if (newCount > capacity) {
        // Room for the shortfall and nine more; capped at the list's limit.
        int32_t n = newCount - capacity + 9;
        if (int64_t(count) + n > qMaxErrorEntries) n = newCount - count;
        if (!grow(n)) return 0;
    }
    // Slots from count on may still hold entries taken out earlier, so the gap up to index is
    // reset first.
    for (int32_t i = count; i < index; ++i) entries[i] = qErrorEntry{};
    // Copies from the top down; the other direction would overwrite entries before they had moved.
    for (int32_t i = newCount - 1; i > index; --i) entries[i] = entries[i - 1];
    entries[index] = qErrorEntry{line, column, code, module};
    count = newCount;
    return 1;
}

void qErrorList::removeAt(int32_t index) {
    if (index < 0 || index >= count) return;
    for (int32_t i = index; i + 1 < count; ++i) entries[i] = entries[i + 1];
    --count;
}

// Compacts in one pass: k trails i, so kept entries stay in order and the capacity remains for
// later inserts.
void qErrorList::remove(const qModule* module) {
    int32_t k = 0;
    for (int32_t i = 0; i < count; ++i)
        if (entries[i].module != module) entries[k++] = entries[i];
    count = k;
}

void qErrorList::clear() {
    qFree(entries);
    entries = nullptr;
    count = capacity = 0;
}

void qErrorList::shiftForInsertedLine(int32_t n, const qModule* module) {
    for (int32_t i = 0; i < count; ++i)
        if (entries[i].module == module && entries[i].line >= n) ++entries[i].line;
}

void qErrorList::shiftForDeletedLine(int32_t n, const qModule* module) {
    for (int32_t i = 0; i < count; ++i) {
        qErrorEntry& e = entries[i];
        if (e.module != module || e.line < 0) continue;
        if (e.line > n)
            --e.line;
        else if (e.line == n)
            e.line = -1 - n;
    }
}

void qErrorList::shiftForRestoredLine(int32_t n, const qModule* module) {
    for (int32_t i = 0; i < count; ++i) {
        qErrorEntry& e = entries[i];
        if (e.module != module) continue;
        if (e.line >= n)
            ++e.line;
        else if (e.line == -1 - n)
            e.line = n;
    }
}
