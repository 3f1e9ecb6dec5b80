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
//  - a copy of long strings over strings of the same shape (an assignment,
//    masked or not, a shape declaration) journals the old text of the
//    strings it writes and copies into their own room: a Stop writes the
//    journal back over what the copy reached;
//  - a tiny write (few elements and few bytes, so that its time is bounded
//    whatever the values), and a flat one (numbers copied, zeroed or
//    chosen by a mask, up to some tens of megabytes, or computed by plain
//    arithmetic, up to some megabytes: its time is that of its memory),
//    writes in place with the Stop held to its end;
//  - when memory has no room for the fresh record or the journal, or
//    refuses what the write makes in the record (the text of its strings),
//    the statement falls back here, once, to writing in place with the
//    Stop held: it may then finish before the Stop is taken. A record a
//    Stop gave back part made is no refusal: the statement ends there.
//
// Without a poll installed nothing can stop a statement, and every write
// goes straight into the variable.
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <vector>

class qExecutor;
class qExStack;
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
    // The same with the bytes counted by `bytes()` (a pass over strings)
    // only when the elements are few enough: a large write of strings is
    // not read through first to learn that it is not tiny.
    template <class Bytes> static bool tinyCounted(uint64_t elements, Bytes&& bytes) {
        return elements <= kTinyElements && bytes() <= kTinyBytes;
    }
    // A write that only moves numbers - a copy of an array of the same
    // shape and type, zeros, values a mask chooses - takes the time of its
    // memory whatever the values are: up to kFlatBytes it writes in place
    // with the Stop held (a few tens of milliseconds at the memory speed of
    // a slow machine), which spares the second block a fresh record takes
    // and the traffic of writing it. A larger one goes into a fresh record.
    // An `arithmetic` one (a compound +, -, * or / that leaves numbers of
    // their own type) costs a few floating-point operations an element,
    // whatever the values too, except that a subnormal operand or result
    // costs some processors a microcode assist of about 150 cycles: its
    // bytes count eightfold, so that even a write of subnormals throughout
    // (8 MiB: a million reals, half a million complex numbers) ends within
    // about a tenth of a second.
    static constexpr uint64_t kFlatBytes = uint64_t{64} << 20;
    static constexpr uint64_t kArithmeticWeight = 8;
    static bool flat(uint64_t bytes, bool arithmetic = false);
    // Lowers the limit of flat writes while it lives, so that a test sees
    // the fresh record of a flat write of its sizes.
    class FlatLimit {
    public:
        explicit FlatLimit(uint64_t bytes);
        ~FlatLimit();
        FlatLimit(const FlatLimit&) = delete;
        FlatLimit& operator=(const FlatLimit&) = delete;

    private:
        uint64_t previous_;
    };
    // Whether work whose result of `elements` would take `freshBytes` in a
    // fresh block (`steps` operations an element) writes straight into the
    // variable it is assigned to, with the Stop held to the assignment:
    // when nothing can stop it, when it is tiny, or when memory has no room
    // for the fresh block.
    static bool intoVariable(uint64_t elements, uint64_t steps, uint64_t freshBytes);
    // The bytes a record of `v`'s elements takes. The text of its strings
    // is not counted: a copy asks memory for each string as it makes it,
    // and a refusal falls back to writing in place (run(), whole()), so
    // that a copy of strings is not preceded by a pass over them.
    static uint64_t recordBytes(const qVar& v);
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
    // copy of keepOld's elements counted here, recordBytes()); memory
    // without room for them, or that refuses the copy, is as a record
    // refused. `inPlaceFits` false: the value needs new memory in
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
    // A copy of the strings of `source` (one string, or an array of the
    // target's shape) over the strings of `target` (rank 1 or 2) that
    // `mask` selects (null: every one; a Boolean array of the target's
    // shape, `invert` 1: where it is false), in place: the old length and
    // text of each string it writes are journalled first, then each string
    // is copied into its own room. (A fresh record makes and frees every
    // string anew, several times the copy's time for long strings.) A Stop
    // while the journal is made ends the statement unwritten; a Stop, or
    // memory that refuses a string's growth, while the strings are copied
    // puts back every string the copy reached. finish() ends it. Short
    // strings (none of the first kTextSample with a block of text of its
    // own) are Declined: a fresh record of them is cheaper.
    enum class Copy : uint8_t {
        Copied,    // the statement's result (the target's kind is the caller's)
        Stopped,   // every string as it was: the Stop ends the statement
        Refused,   // every string as it was, nothing held: write in place, held()
        Declined,  // nothing done (no poll, another shape, no room for the journal)
    };
    Copy copyStrings(qVar* target, const qVar& source, const qVar* mask = nullptr, int invert = 0);
    // The strings whose length chooses between the journal and a fresh
    // record (see copyStrings()).
    static constexpr uint32_t kTextSample = 1024;
    // The target itself with the Stop held: the fallback when memory has
    // no room for what whole() or part() would keep, for the writers that
    // make their own fresh value (a transform, a read).
    qVar* held(qVar* target);
    // Takes a fresh block the writer tried for: true when the allocation
    // was refused for memory (error 35, then cleared, its name too), so
    // that the writer falls back to held(). A block a Stop ended part way
    // (a copy made in paced blocks is given back as one memory refused) is
    // no refusal: false, the error a user break, and the statement ends
    // without writing.
    bool refused(int errorBefore);

    // Runs write(into), the statement's write into the record whole()
    // gave. Memory that refuses what the write makes in a fresh record
    // beyond the record itself (the text of its strings) is as a record
    // refused: the record is dropped and write runs again, into the target
    // itself with the Stop held. The write pops its `operands` (at most
    // kKeptOperands) from `stack`; they are kept for the second run, which
    // more operands go without (the refusal then stands, error 35).
    template <class Write> void run(qVar* into, Write&& write, qExStack* stack = nullptr, int operands = 0) {
        if (way_ != Way::Fresh) {
            write(into);
            return;
        }
        keepOperands(stack, operands);
        if (!attempt([&] { write(into); })) {
            held(target_);
            write(target_);
        }
        releaseOperands();
    }
    static constexpr int kKeptOperands = 4;
    // Runs work(), a write into a fresh block of the statement's own: false
    // when memory refused what it asked for (std::bad_alloc, or error 35
    // that came with it, then cleared) and the operands of a write that
    // popped them are back: the caller then writes in place, held(). A
    // refusal that came with a Stop, or that cannot fall back, stands.
    template <class Work> bool attempt(Work&& work) {
        const int before = *err_;
        try {
            work();
        } catch (const std::bad_alloc&) {
            if (!fallBack(before, true)) throw;
            return false;
        }
        return !fallBack(before, false);
    }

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
    // Whether a write that failed (`thrown`, or with the error it set) falls
    // back to writing in place: memory refused, no Stop, its operands back.
    bool fallBack(int errorBefore, bool thrown);
    // The operands a write pops, kept while it runs (see run()).
    void keepOperands(qExStack* stack, int operands);
    bool restoreOperands();
    void releaseOperands();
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
    qExStack* stack_ = nullptr;
    int keptTop_ = -1;
    int keptCount_ = 0;
    bool keptLost_ = false;  // operands the write pops that could not be kept
    qVar* kept_[kKeptOperands] = {};
    bool pinned_[kKeptOperands] = {};
};

// The writes of a statement that writes several variables one after the
// other (a read of a file or of the Input text): a qStatementWrite each,
// and the one fallback for them all. The first few are kept in place, so
// that a statement of a variable or two asks memory for nothing but its
// records.
class qStatementWrites {
public:
    qStatementWrites(int* err, const char** errName) : err_(err), errName_(errName) {}
    explicit qStatementWrites(qExecutor& ex);
    qStatementWrites(const qStatementWrites&) = delete;
    qStatementWrites& operator=(const qStatementWrites&) = delete;

    // The record the statement writes `v` into (qStatementWrite::whole,
    // keeping the old value); once the statement fell back, v itself with
    // the Stop held. Null when a Stop came while the old value was copied.
    qVar* into(qVar* v);
    // Runs work(), the statement's writing through into(). Memory that
    // refuses what it writes into the records (the text of their strings)
    // is as a record refused: the records are dropped, restart() puts back
    // what work moved (a read's place in its file), and work runs again,
    // into the variables themselves with the Stop held. A refusal while
    // nothing was written into a record stands: error 35.
    template <class Work, class Restart> void run(Work&& work, Restart&& restart) {
        qStatementWrite decide(err_, errName_);
        if (decide.attempt(work) || !fallBack()) return;
        restart();
        work();
    }
    // The end of the statement: each write's finish (qStatementWrite::finish).
    void finish(bool afterError);

private:
    static constexpr int kInline = 8;
    qStatementWrite& add();
    // After a refusal: the records dropped and the writes to come held;
    // false (error 35) when nothing was written into a record.
    bool fallBack();
    void drop();

    int* err_;
    const char** errName_;
    bool inPlace_ = false;
    std::optional<qStatementWrite> inline_[kInline];
    int count_ = 0;
    std::vector<std::unique_ptr<qStatementWrite>> more_;
};
