// qDocOpQ: the document editor's queue of deferred operations. Long work
// (relayout, repagination, renumbering) is queued as operation codes with
// two arguments and run one operation per idle step, so typing never
// waits for it. Nodes come from the one allocation point; a node that
// cannot be had is reported, and the queue is then unchanged.
#pragma once

#include <cstdint>

struct qDocOp {
    int32_t code = 0;
    int32_t first = 0;
    int32_t second = 0;
    qDocOp* next = nullptr;
};

class qDocOpQ {
public:
    qDocOp* head = nullptr;  // both null when empty
    qDocOp* tail = nullptr;

    qDocOpQ() = default;
    ~qDocOpQ();
    qDocOpQ(const qDocOpQ&) = delete;
    qDocOpQ& operator=(const qDocOpQ&) = delete;

    // A new operation at the tail; false when no node can be had.
    bool append(int32_t code, int32_t first, int32_t second);
    // A new operation at the head (renumbering goes before the rest).
    bool pushFront(int32_t code, int32_t first, int32_t second);
    // Takes the head operation out; false (outputs untouched) when empty.
    bool pop(int32_t& code, int32_t& first, int32_t& second);
    // The head operation, left queued; false when empty.
    bool peek(int32_t& code, int32_t& first, int32_t& second) const;
    // Whether an operation with that code (and first argument, and second
    // argument) is queued.
    bool contains(int32_t code) const;
    bool containsOp(int32_t code, int32_t first) const;
    bool containsExact(int32_t code, int32_t first, int32_t second) const;
    bool isEmpty() const { return head == nullptr; }
};
