// The deferred-operation queue (see the header).
#include "docmodel/qdocopq.h"

#include <new>

#include "foundation/qmemory.h"

namespace {

// Placement new runs the field initialisers, so next starts out null. The block comes from qAlloc
// and has to go back through qFree.
qDocOp* makeOp(int32_t code, int32_t first, int32_t second) {
    void* block = qAlloc(sizeof(qDocOp));
    if (!block) return nullptr;
    qDocOp* op = new (block) qDocOp;
    op->code = code;
    op->first = first;
    op->second = second;
    return op;
}

}  // namespace

qDocOpQ::~qDocOpQ() {
    while (head) {
        // The link is read before its node is freed.
        qDocOp* next = head->next;
        qFree(head);
        head = next;
    }
    tail = nullptr;
}

bool qDocOpQ::append(int32_t code, int32_t first, int32_t second) {
    // The node is made before any link changes, which is what keeps the queue intact on failure.
    qDocOp* op = makeOp(code, first, second);
    if (!op) return false;
    if (tail) tail->next = op;
    else head = op;
    tail = op;
    return true;
}

bool qDocOpQ::pushFront(int32_t code, int32_t first, int32_t second) {
    qDocOp* op = makeOp(code, first, second);
    if (!op) return false;
    op->next = head;
    head = op;
    // In an empty queue the new node is also the last; with tail left null, the next append would
    // overwrite head and lose it.
    if (!tail) tail = op;
    return true;
}

bool qDocOpQ::pop(int32_t& code, int32_t& first, int32_t& second) {
    if (!head) return false;
    qDocOp* op = head;
    code = op->code;
    first = op->first;
    second = op->second;
    head = op->next;
    // After the last node leaves, a stale tail would make append write into freed memory.
    if (tail == op) tail = nullptr;
    qFree(op);
    return true;
}

bool qDocOpQ::peek(int32_t& code, int32_t& first, int32_t& second) const {
    if (!head) return false;
    code = head->code;
    first = head->first;
    second = head->second;
    return true;
}

// append and pushFront accept duplicates, so a caller that wants an operation queued only once has
// to ask first.
bool qDocOpQ::contains(int32_t code) const {
    for (const qDocOp* op = head; op; op = op->next)
        if (op->code == code) return true;
    return false;
}

bool qDocOpQ::containsOp(int32_t code, int32_t first) const {
    for (const qDocOp* op = head; op; op = op->next)
        if (op->code == code && op->first == first) return true;
    return false;
}

bool qDocOpQ::containsExact(int32_t code, int32_t first, int32_t second) const {
    for (const qDocOp* op = head; op; op = op->next)
        if (op->code == code && op->first == first && op->second == second) return true;
    return false;
}
