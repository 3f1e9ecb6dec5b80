// Compiled code: instructions, the fixed-size chunks that hold them, and the
// op list of one function instance (main chain, jump targets and the short
// chains of its formal expressions) with its stream form.
#pragma once

#include "foundation/qstream.h"
#include "interp/qopcodes.h"

#include <cstdint>

struct qExOp {
    int16_t opcode = 0;
    int16_t operand = 0;
};
static_assert(sizeof(qExOp) == 4);

// One chunk of ops. The interpreter reads ops below `count` only; `count`
// never exceeds the chunk's capacity, whether built or read.
class qQuickPlanTable;

class qExOpArray {
public:
    int16_t count = 0;
    qExOpArray* next = nullptr;
    // The interpreter's plans for statements of this chunk, made when they
    // first run (owned; see interp/qquickplan.h).
    qQuickPlanTable* quickPlans = nullptr;
    // By op index, 1 where a statement starts that no plan can run (it
    // calls a function, say): the loop then does not ask for a plan there
    // at every pass. Kept by the plans' table, null while it has none.
    const uint8_t* planless = nullptr;
    int32_t planlessCount = 0;  // the entries planless has

    qExOpArray() = default;
    qExOpArray(const qExOpArray&) = delete;
    qExOpArray& operator=(const qExOpArray&) = delete;
    virtual ~qExOpArray();
    virtual qExOp* opAt(int index) = 0;
    virtual int capacity() const = 0;
    bool read(qFileStream& s);
    bool write(qFileStream& s);

    // The ops as one array, for the interpreter loop's inline fetch (the
    // same ops that opAt gives).
    const qExOp* opData() const { return ops_; }

protected:
    qExOp* ops_ = nullptr;
};

template <int N>
class qExOpArrayOf : public qExOpArray {
public:
    qExOpArrayOf() { ops_ = store_; }
    qExOpArrayOf(const qExOpArrayOf&) = delete;
    qExOpArrayOf& operator=(const qExOpArrayOf&) = delete;
    qExOp* opAt(int index) override { return &store_[index]; }
    int capacity() const override { return N; }

private:
    qExOp store_[N]{};
};

class qExOpArrayLong final : public qExOpArrayOf<1024> {};
class qExOpArrayShort final : public qExOpArrayOf<32> {};

inline constexpr int qExLongChunkOps = 1024;
inline constexpr int qExShortChunkOps = 32;

// A chunk of the main chain as a module's build makes it: room for the ops
// it will hold and no more, the ops in the same block after the record.
// Most functions hold a few dozen ops, and a long chunk for each one made
// the executable module of a long program some twenty times the size of
// its code (memory that is cleared, faulted in and kept while it runs).
// One zero op past the room stays there, as the zeros past the count of a
// long chunk do.
class qExOpArraySized final : public qExOpArray {
public:
    // A chunk with room for `ops` ops (1..qExLongChunkOps); null when
    // memory ran out. Freed with qDelete like every chunk.
    static qExOpArraySized* create(int ops) noexcept;
    qExOpArraySized(const qExOpArraySized&) = delete;
    qExOpArraySized& operator=(const qExOpArraySized&) = delete;
    qExOp* opAt(int index) override { return &ops_[index]; }
    int capacity() const override { return capacity_; }

private:
    explicit qExOpArraySized(int ops) noexcept : capacity_(ops) {}
    int capacity_;
};

struct qExJumpTarget {
    qExOpArray* chunk = nullptr;
    int16_t index = 0;
};

class qExOpList {
public:
    qExOpArray* first = nullptr;
    qExOpArray* current = nullptr;
    qExJumpTarget* targets = nullptr;
    qExOpArray** formalLists = nullptr;
    int32_t targetCount = 0;
    int32_t formalListCount = 0;
    int16_t position = 0;

    // The stream form's bytes: the list's tag, and the markers of a chain
    // (a chunk follows; the chain ends).
    static constexpr uint8_t STREAM_TAG = 13;
    static constexpr uint8_t CHUNK_FOLLOWS = 0xFF;
    static constexpr uint8_t CHAIN_ENDS = 0;

    qExOpList() = default;
    ~qExOpList();
    qExOpList(const qExOpList&) = delete;
    qExOpList& operator=(const qExOpList&) = delete;

    // Builds the chains from the compiler's emitted instructions (given in
    // emission order, the pseudo-instructions OP_FORMAL_BEGIN, OP_NESTED_END
    // and OP_LABEL included): line markers are thinned, redundant pairs
    // dropped, labels become jump targets and formal expressions their own
    // short chains. 0 or -1.
    int build(const qExOp* nodes, int nodeCount, int targetCount, int formalListCount);

    bool read(qFileStream& s);
    bool write(qFileStream& s);

    qExOp peekOp() const;
    // The next op. Past the end of the last chunk (or with no chunk at all)
    // it is opcode 0, operand 0, the end of the code, and the reader stays.
    const qExOp* fetch();
    bool atEnd() const;
    void rewind() { current = first; position = 0; }
    // Positions the reader at jump target `label`; false when the label is
    // outside the table or was never placed.
    bool jumpTo(int label);

    // Releases everything the list owns and leaves it empty.
    void clear();
    // Forgets borrowed chunks and tables without freeing them (the list of a
    // recursion copy).
    void forget();

    static void destroyChain(qExOpArray*& head);

private:
    int buildFormalList(qExOpArray*& head, const qExOp* nodes, int nodeCount, int& cursor);
    static bool readChain(qExOpArray*& head, qFileStream& s, bool longChunks);
    static bool writeChain(qExOpArray* head, qFileStream& s);
};
