// The typed-character queue (see the header).
#include "docmodel/qcharopq.h"

#include <cstring>
#include <new>

#include "foundation/qmemory.h"

qCharOpQ::~qCharOpQ() {
    while (head) {
        qCharOp* next = head->next;
        qFree(head);
        head = next;
    }
    tail = nullptr;
}

bool qCharOpQ::addChar(uint8_t c) {
    // A printable byte joins a tail node that has room and began with a
    // printable byte; control characters always stand alone.
    if (tail && tail->count < 8 && c >= 32 && (tail->count == 0 || uint8_t(tail->chars[0]) >= 32)) {
        tail->chars[tail->count++] = char(c);
        opened = 0;
        return true;
    }
    void* block = qAlloc(sizeof(qCharOp));
    if (!block) return false;
    qCharOp* node = new (block) qCharOp;
    node->chars[0] = char(c);
    node->count = 1;
    opened = 1;
    if (tail) tail->next = node;
    else head = node;
    tail = node;
    return true;
}

bool qCharOpQ::pop(char* buffer, int& count) {
    if (!head) return false;
    qCharOp* node = head;
    std::memcpy(buffer, node->chars, sizeof node->chars);
    count = node->count;
    head = node->next;
    if (tail == node) tail = nullptr;
    qFree(node);
    return true;
}
