// qCharOpQ: characters typed while the document editor still has deferred
// work, packed into nodes that each stand for one deferred typing
// operation: up to eight printable characters (32 and above) in typing
// order, or one control character alone. The flag byte says whether the
// last character opened a node, which is when the editor queues a typing
// operation for it.
#pragma once

#include <cstdint>

struct qCharOp {
    char chars[8] = {};
    uint8_t count = 0;  // 1 to 8
    qCharOp* next = nullptr;
};

class qCharOpQ {
public:
    qCharOp* head = nullptr;  // both null when empty
    qCharOp* tail = nullptr;
    uint8_t opened = 0;       // 1: the last character opened a node

    qCharOpQ() = default;
    ~qCharOpQ();
    qCharOpQ(const qCharOpQ&) = delete;
    qCharOpQ& operator=(const qCharOpQ&) = delete;

    // Adds a typed byte; false when a needed node cannot be had (the queue
    // is then unchanged).
    bool addChar(uint8_t c);
    // Takes the head node out: its characters into buffer (8 bytes at
    // least) and their count; false when empty.
    bool pop(char* buffer, int& count);
};
