/*
 * Keeps a function's ops in linked chunks, with jump targets that point into the code chain and a
 * separate chain for each formal expression. The chains come either from build, which drops
 * redundant ops while copying a flat node array, or from read, which restores what write stored.
 * Both expect an empty list and leave a partial one on failure, which clear or the destructor
 * frees. Running code moves the cursor, current and position, through fetch and jumpTo.
 */
#include "interp/qexop.h"

#include "interp/qalloc.h"
#include "interp/qquickplan.h"
#include "interp/qstreamlimit.h"

qExOpArray::~qExOpArray() { qDestroyQuickPlans(quickPlans); }

// Fills a chunk whose capacity is fixed beforehand, so a larger count is refused before any op is
// stored. The chunk's count changes only after all ops have arrived.
bool qExOpArray::read(qFileStream& s) {
    // Plans describe the ops they were made from.
    qDestroyQuickPlans(quickPlans);
    quickPlans = nullptr;
    planless = nullptr;
    planlessCount = 0;
    int16_t n = 0;
    s.readInt16(n);
    if (s.failed() || n < 0 || n > capacity()) return false;
    for (int i = 0; i < n; ++i) {
        qExOp* op = opAt(i);
        s.readInt16(op->opcode).readInt16(op->operand);
    }
    if (s.failed()) return false;
    count = n;
    return true;
}

// The layout must match read: the count, then opcode and operand for each op, 16 bits apiece.
// Three ops take 2 + 3 * 4 = 14 bytes.
bool qExOpArray::write(qFileStream& s) {
    s.writeInt16(count);
    for (int i = 0; i < count; ++i) {
        const qExOp* op = opAt(i);
        s.writeInt16(op->opcode).writeInt16(op->operand);
    }
    return s.good();
}

qExOpArraySized* qExOpArraySized::create(int ops) noexcept {
    if (ops < 1 || ops > qExLongChunkOps) return nullptr;
    // The header and the ops share one allocation, so ops_ must not be freed on its own. Room for
    // 10 ops means 11 zeroed slots right behind the header.
    const std::size_t store = static_cast<std::size_t>(ops + 1) * sizeof(qExOp);
    void* block = qAlloc(sizeof(qExOpArraySized) + store, false);
    if (!block) return nullptr;
    auto* chunk = new (block) qExOpArraySized(ops);
    chunk->ops_ = reinterpret_cast<qExOp*>(reinterpret_cast<unsigned char*>(block) + sizeof(qExOpArraySized));
    std::memset(static_cast<void*>(chunk->ops_), 0, store);
    return chunk;
}

qExOpList::~qExOpList() { clear(); }

void qExOpList::destroyChain(qExOpArray*& head) {
    while (head) {
        // The link is read before the chunk that holds it is deleted. The head is passed by
        // reference and ends up null, so destroying the same chain again does nothing.
        qExOpArray* next = head->next;
        qDelete(head);
        head = next;
    }
}

void qExOpList::clear() {
    qFree(targets);
    targets = nullptr;
    if (formalLists) {
        for (int i = 0; i < formalListCount; ++i) destroyChain(formalLists[i]);
        qFree(formalLists);
        formalLists = nullptr;
    }
    destroyChain(first);
    current = nullptr;
    targetCount = 0;
    formalListCount = 0;
    position = 0;
}

// Drops the pointers without freeing anything, unlike clear. It fits only when something else
// holds the chunks and arrays, which would otherwise be lost.
void qExOpList::forget() {
    first = current = nullptr;
    targets = nullptr;
    formalLists = nullptr;
    targetCount = formalListCount = 0;
    position = 0;
}

namespace {

bool dropsSlicePointAfter(int previous) {
    switch (previous) {
    case OP_PAUSE: case OP_REFRESH: case OP_LINE: case OP_SLICE_POINT: case OP_WAIT:
    case OP_NESTED_END: case OP_SHOW_REPORT: case OP_SHOW_DRAFT:
        return true;
    default:
        return false;
    }
}

}  // namespace

// Copies one formal body, its end op included, into short chunks. The cursor stops on the end op,
// and the loop in build then steps past it: a body that begins at node 5 and ends at node 8
// resumes at node 9. Nodes that run out before the end op give -1, with the chunks still linked
// for clear to free.
int qExOpList::buildFormalList(qExOpArray*& head, const qExOp* nodes, int nodeCount, int& cursor) {
    head = qNew<qExOpArrayShort>();
    if (!head) return -1;
    qExOpArray* chunk = head;
    int i = 0;
    ++cursor;  // past the 267
    for (; cursor < nodeCount; ++cursor) {
        if (i == qExShortChunkOps) {
            chunk->count = static_cast<int16_t>(i);
            qExOpArray* more = qNew<qExOpArrayShort>();
            if (!more) return -1;
            chunk->next = more;
            chunk = more;
            i = 0;
        }
        *chunk->opAt(i++) = nodes[cursor];
        if (nodes[cursor].opcode == OP_NESTED_END) {
            chunk->count = static_cast<int16_t>(i);
            return 0;
        }
    }
    chunk->count = static_cast<int16_t>(i);
    return -1;
}

int qExOpList::build(const qExOp* nodes, int nodeCount, int nTargets, int nFormals) {
    if (!nodes || nodeCount <= 0) return -1;
    // Every node stores at most one op, so the nodes left bound what a
    // chunk will hold; the chunks end where long chunks would.
    auto chunkFor = [&](int nodesLeft) {
        return qExOpArraySized::create(nodesLeft < qExLongChunkOps ? nodesLeft : qExLongChunkOps);
    };
    first = current = chunkFor(nodeCount);
    if (!first) return -1;
    if (nTargets > 0) {
        targets = qNewArray<qExJumpTarget>(nTargets);
        if (!targets) return -1;
        targetCount = nTargets;
    }
    if (nFormals > 0) {
        formalLists = qNewArray<qExOpArray*>(nFormals);
        if (!formalLists) return -1;
        formalListCount = nFormals;
    }
    qExOpArray* chunk = first;
    int i = 0;
    unsigned lastLine = 65535;
    int previous = -1;
    // previous follows what was stored last, so that the cases below can drop or replace an op by
    // looking one step back. A formal body goes elsewhere and leaves previous as it was.
    auto store = [&](const qExOp& op) {
        *chunk->opAt(i++) = op;
        previous = op.opcode;
    };
    for (int n = 0; n < nodeCount; ++n) {
        const qExOp& op = nodes[n];
        if (i == qExLongChunkOps) {
            chunk->count = static_cast<int16_t>(i);
            qExOpArray* more = chunkFor(nodeCount - n);
            if (!more) return -1;
            chunk->next = more;
            chunk = more;
            i = 0;
        }
        switch (op.opcode) {
        case OP_LABEL:
            if (op.operand < 0 || op.operand >= targetCount) return -1;
            targets[op.operand] = {chunk, static_cast<int16_t>(i)};
            previous = OP_LABEL;
            break;
        case OP_LINE_ALT:
            // This op is compared with the last line but does not update it.
            if (op.operand < 0 || static_cast<unsigned>(op.operand) == lastLine) break;
            store(op);
            break;
        case OP_LINE:
            if (op.operand < 0 || static_cast<unsigned>(op.operand) == lastLine) {
                lastLine = static_cast<uint16_t>(op.operand);
                break;
            }
            if (previous == OP_LINE && i > 0) --i;
            store(op);
            lastLine = static_cast<uint16_t>(op.operand);
            break;
        case OP_FORMAL_BEGIN:
            if (op.operand < 0 || op.operand >= formalListCount) return -1;
            if (formalLists[op.operand]) return -1;  // one body per index
            if (buildFormalList(formalLists[op.operand], nodes, nodeCount, n) != 0) return -1;
            break;
        case OP_SLICE_POINT:
            if (dropsSlicePointAfter(previous)) break;
            store(op);
            break;
        case OP_SCOPE_MAIN:
            // Leaving main's frame and selecting it again at once cancels out, so both ops go.
            // With X and OP_SCOPE_OWN stored, i falls from 2 to 1 and previous becomes X.
            if (previous == OP_SCOPE_OWN && i > 0) {
                --i;
                if (i > 0) previous = chunk->opAt(i - 1)->opcode;
                break;
            }
            store(op);
            break;
        default:
            store(op);
            break;
        }
    }
    chunk->count = static_cast<int16_t>(i);
    current = first;
    position = 0;
    return 0;
}

bool qExOpList::readChain(qExOpArray*& head, qFileStream& s, bool longChunks) {
    qExOpArray* tail = nullptr;
    for (;;) {
        unsigned char marker = 0;
        s.readByte(marker);
        if (s.failed()) return false;
        if (marker == CHAIN_ENDS) return true;
        if (marker != CHUNK_FOLLOWS) return false;
        qExOpArray* chunk = longChunks ? static_cast<qExOpArray*>(qNewInitialized<qExOpArrayLong>())
                                       : static_cast<qExOpArray*>(qNew<qExOpArrayShort>());
        if (!chunk) return false;
        // The chunk is linked before it is read, so that clear can still reach it when the read
        // fails.
        if (tail) tail->next = chunk; else head = chunk;
        tail = chunk;
        if (!chunk->read(s)) return false;
    }
}

bool qExOpList::writeChain(qExOpArray* head, qFileStream& s) {
    for (qExOpArray* c = head; c; c = c->next) {
        s.writeByte(CHUNK_FOLLOWS);
        if (!c->write(s)) return false;
    }
    s.writeByte(CHAIN_ENDS);
    return s.good();
}

bool qExOpList::read(qFileStream& s) {
    unsigned char tag = 0;
    s.readByte(tag);
    if (s.failed() || tag != STREAM_TAG) return false;
    if (!readChain(first, s, true)) return false;
    int32_t nFormals = -1;
    s.readValue(nFormals);
    if (s.failed() || !qStreamCanHold(s, nFormals, 1)) return false;
    if (nFormals > 0) {
        formalLists = qNewArray<qExOpArray*>(nFormals);
        if (!formalLists) return false;
        formalListCount = nFormals;
        for (int k = 0; k < nFormals; ++k)
            if (!readChain(formalLists[k], s, false)) return false;
    }
    int32_t nTargets = -1;
    s.readValue(nTargets);
    if (s.failed() || !qStreamCanHold(s, nTargets, 4)) return false;
    if (nTargets > 0) {
        targets = qNewArray<qExJumpTarget>(nTargets);
        if (!targets) return false;
        targetCount = nTargets;
        for (int k = 0; k < nTargets; ++k) {
            // A target is stored as a chunk's place in the chain and an op index, so the chain has
            // to be read first. The pair 1, 3 means op 3 of the second chunk, counting ops from 0.
            int16_t ordinal = -1, index = -1;
            s.readInt16(ordinal).readInt16(index);
            if (s.failed() || ordinal < 0 || index < 0) return false;
            qExOpArray* c = first;
            for (int o = 0; c && o < ordinal; ++o) c = c->next;
            if (!c) {
                // An entry no label filled is stored as {0, 0}; it stays empty
                // when the list has no chunk at all.
                if (ordinal == 0 && index == 0) continue;
                return false;
            }
            // A target may stand at the end of its chunk (a label after the
            // last op), never beyond it.
            if (index > c->count) return false;
            targets[k] = {c, index};
        }
    }
    current = first;
    position = 0;
    return s.good();
}

bool qExOpList::write(qFileStream& s) {
    s.writeByte(STREAM_TAG);
    if (!writeChain(first, s)) return false;
    s.writeValue(formalListCount);
    for (int k = 0; k < formalListCount; ++k)
        if (!writeChain(formalLists[k], s)) return false;
    s.writeValue(targetCount);
    for (int k = 0; k < targetCount; ++k) {
        int16_t ordinal = 0, index = 0;
        if (targets[k].chunk) {
            int o = 0;
            qExOpArray* c = first;
            // Finds the chunk's place by walking the chain: a target at op 5 of the third chunk is
            // written as 2, 5.
            while (c && c != targets[k].chunk) { c = c->next; ++o; }
            if (c) { ordinal = static_cast<int16_t>(o); index = targets[k].index; }
        }
        s.writeInt16(ordinal).writeInt16(index);
    }
    return s.good();
}

qExOp qExOpList::peekOp() const {
    if (!current) return {};
    if (position >= current->count && current->next) return *current->next->opAt(0);
    if (position >= current->count) return {};
    return *current->opAt(position);
}

// Returns the next op and moves past it, stepping over chunk ends and empty chunks. At the end of
// the code it returns a shared default op and the position stays, so the result is never null and
// repeated calls are harmless.
const qExOp* qExOpList::fetch() {
    static const qExOp endOfCode{};
    while (current && position >= current->count && current->next) {
        current = current->next;
        position = 0;
    }
    if (!current || position >= current->count) return &endOfCode;
    return current->opAt(position++);
}

// Makes the same walk as fetch, but on copies, so that asking does not move the cursor.
bool qExOpList::atEnd() const {
    const qExOpArray* c = current;
    int16_t p = position;
    while (c && p >= c->count && c->next) {
        c = c->next;
        p = 0;
    }
    return !c || p >= c->count;
}

// An unknown or unfilled label leaves the cursor where it was. The new position may equal the
// chunk's count, in which case fetch goes on to the next chunk.
bool qExOpList::jumpTo(int label) {
    if (label < 0 || label >= targetCount || !targets[label].chunk) return false;
    current = targets[label].chunk;
    position = targets[label].index;
    return true;
}
