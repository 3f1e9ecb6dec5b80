// qStatementWrite: a statement is whole or not at all. Every statement that
// writes a variable which already holds a value (assignments and compound
// assignments, whole, indexed and masked; CLEAR; the reads from a file;
// shape declarations; the FFT and SHIFFT statements; copies of arrays)
// writes through one of these, which knows the bytes the statement is
// about to change and keeps them so that a Stop in the middle leaves the
// variable as it was:
//
//  - a whole write (the variable's value replaced or recomputed) goes into
//    a fresh record that takes the variable's place only once the
//    statement ends unstopped; a Stop drops it;
//  - a part write (the elements an index list selects) journals the old
//    content of just those elements and writes in place; a Stop writes
//    the journal back over what the statement reached;
//  - an append to every string of a variable (s &= t) journals the old
//    length of each string and appends in place: the old text is a prefix
//    of the new, so a Stop or a failure cuts each string back to it;
//  - a tiny write (few elements and few bytes, so that its time is bounded
//    whatever the values) writes in place with the Stop held to its end;
//  - when memory has no room for the fresh record or the journal, the
//    statement falls back here, once, to writing in place with the Stop
//    held: it may then finish before the Stop is taken.
//
// Without a poll installed nothing can stop a statement, and every write
// goes straight into the variable.
#pragma once

#include <cstdint>

class qExecutor;
struct qIndexEntry;
struct qVar;

class qStatementWrite {
public:
    // How the statement's bytes are kept.
    enum class Way : uint8_t {
        Direct,   // into the variable: nothing can stop the write
        Fresh,    // into a fresh record that takes the variable's place
        Journal,  // in place, the selected elements' old content journalled
        Lengths,  // in place, each string's old length journalled (an append)
        Held,     // in place with the Stop held (tiny, or no room)
    };

    // A write is tiny when it changes at most this many elements and
    // bytes: an element costs at most some microseconds (a remainder of
    // huge numbers, a complex division), so a tiny write with the Stop held
    // ends within a few milliseconds of it.
    static constexpr uint64_t kTinyElements = 1024;
    static constexpr uint64_t kTinyBytes = uint64_t{1} << 18;
    static bool tiny(uint64_t elements, uint64_t bytes) {
        return elements <= kTinyElements && bytes <= kTinyBytes;
    }
    // Whether work whose result of `elements` would take `freshBytes` in a
    // fresh block (`steps` operations an element) writes straight into the
    // variable it is assigned to, with the Stop held to the assignment:
    // when nothing can stop it, when it is tiny, or when memory has no room
    // for the fresh block.
    static bool intoVariable(uint64_t elements, uint64_t steps, uint64_t freshBytes);
    // The bytes a copy of `v` takes: its elements and their text.
    static uint64_t bytesOf(const qVar& v);
    // The bytes an element of type `type` takes in an array.
    static uint64_t elementBytes(int type);
    // The bytes of text a value holds (its strings), counted up to `upTo`:
    // what copying it costs beyond its elements.
    static uint64_t textBytes(const qVar& v, uint64_t upTo);

    // A write whose failures are reported in *err (and *errName), the
    // executor's registers or a statement's own.
    qStatementWrite(int* err, const char** errName) : err_(err), errName_(errName) {}
    explicit qStatementWrite(qExecutor& ex);
    // Drops a record or journal that finish() did not use, and releases a
    // hold still in force.
    ~qStatementWrite();
    qStatementWrite(const qStatementWrite&) = delete;
    qStatementWrite& operator=(const qStatementWrite&) = delete;

    // The record a whole write of `target` writes into: a fresh record,
    // empty of the target's type or (keepOld, for a statement that writes
    // only some elements) a copy of its value; the target itself, held,
    // when memory has no room for it or when the write is tiny (`tinyWrite`
    // given by the caller, who knows the elements and bytes it changes).
    // `freshBytes`: what the statement's value takes beyond the record (the
    // copy of keepOld counted here); memory without room for them is as a
    // record refused. `inPlaceFits` false: the value needs new memory in
    // place too (a new type or shape), so a refusal stands - error 35, and
    // null.
    // Null when a Stop came while the old value was copied: the statement
    // then writes nothing (its operands are still the caller's to drop).
    qVar* whole(qVar* target, bool keepOld, bool tinyWrite = false, uint64_t freshBytes = 0, bool inPlaceFits = true);
    // The record a write of the elements `entry` selects writes into: the
    // target itself, with the old content of the selection journalled
    // first (or held when tiny, or a fresh copy of a numeric target when
    // the selection covers much of it, or when the selection grows the
    // target). Null as for whole().
    qVar* part(qVar* target, const qIndexEntry& entry, int firstIndex, uint64_t count, uint64_t bytes);
    // The record an append to each string of `target` writes into: the
    // target itself, the length of each of its strings journalled first
    // (rank 1 or 2); held when memory has no room for the journal and
    // `appendBytes` more, or when the write is tiny (`tinyWrite`). A Stop,
    // an error or an exception before finish() cuts every string back to
    // its journalled length.
    qVar* appending(qVar* target, uint64_t appendBytes, bool tinyWrite);
    // The target itself with the Stop held: the fallback when memory has
    // no room for what whole() or part() would keep, for the writers that
    // make their own fresh value (a transform, a read).
    qVar* held(qVar* target);
    // Takes a fresh block the writer tried for: true when the allocation
    // was refused for memory (error 35, then cleared, its name too), so
    // that the writer falls back to held().
    bool refused(int errorBefore);

    // The end of the statement's write: a fresh record takes the target's
    // place unless the statement was stopped or failed (`afterError`: a
    // read keeps what it read before its error); a journal is
    // written back over what the statement reached when it was stopped;
    // a hold is released (a Stop kept meanwhile is taken at the statement's
    // end). Marks the target changed.
    void finish(bool afterError = false);

    Way way() const { return way_; }

    // A part write in place tells how many elements of its walk it wrote,
    // so that a stop writes back the journal over just those (the walk of
    // the journal runs in the same order). Called by the element store.
    static void wrote(uint64_t elements);

private:
    void hold();
    void drop();
    // Every string of the target cut back to its journalled length.
    void cutBack();

    int* err_;
    const char** errName_;
    qVar* target_ = nullptr;
    qVar* record_ = nullptr;   // Fresh: the record; Journal: the journal
    uint64_t* lengths_ = nullptr;  // Lengths: each string's old length
    const qIndexEntry* entry_ = nullptr;
    int firstIndex_ = 1;
    uint64_t written_ = 0;
    bool holding_ = false;
    qStatementWrite* outer_ = nullptr;
    Way way_ = Way::Direct;
};
