// qErrorList: one entry per message-pane line, at the same index - the
// source position (line, column) in a module, the message code (the help
// topic) and the module entry the message belongs to. Module editors shift
// the entries of their module as lines are inserted, deleted and restored;
// a deleted line is kept as -1 - n, so that restoring line n brings the
// message back to it.
#pragma once

#include <cstdint>

class qModule;

struct qErrorEntry {
    int32_t line = 0;    // 0-based source line; -1 - n for a deleted line n
    int32_t column = 0;
    int16_t code = 0;
    qModule* module = nullptr;
};

inline constexpr int32_t qMaxErrorEntries = 0x7FFF;

class qErrorList {
public:
    int32_t count = 0;
    int32_t capacity = 0;
    qErrorEntry* entries = nullptr;  // owned

    qErrorList() = default;
    ~qErrorList();
    qErrorList(const qErrorList&) = delete;
    qErrorList& operator=(const qErrorList&) = delete;

    // Room for count + n entries: at once when there is; 0 when that would
    // pass 0x7FFF entries or memory is short; otherwise an array of exactly
    // that many.
    int grow(int32_t n);
    // Writes an entry at index, the entries from index on moving up; the
    // list grows by the shortfall plus 9. 0 when it cannot grow (nothing
    // changes then).
    int insert(int32_t index, int32_t line, int32_t column, int16_t code, qModule* module);
    // Takes the entry at index out (the pane deleted its line).
    void removeAt(int32_t index);
    // Removes every entry of the module, closing the gaps.
    void remove(const qModule* module);
    // Empties the list and frees its array.
    void clear();
    const qErrorEntry* at(int32_t index) const {
        return index >= 0 && index < count ? &entries[index] : nullptr;
    }

    void shiftForInsertedLine(int32_t n, const qModule* module);
    void shiftForDeletedLine(int32_t n, const qModule* module);
    void shiftForRestoredLine(int32_t n, const qModule* module);
};
