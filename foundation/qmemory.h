// One allocation point for every block of the system whose failure must be
// reported rather than thrown: value payloads, tape buffers, line buffers,
// numerical work blocks. Linux overcommit hides most real failures, so the
// point also lets tests make chosen allocations fail.
#pragma once

#include <cstddef>

// Returns nullptr when the block cannot be had. zero: the block starts zeroed.
void* qAlloc(std::size_t bytes, bool zero = false) noexcept;
// Resizes a block from qAlloc (nullptr acts as qAlloc). On failure returns
// nullptr and leaves the old block untouched and still owned by the caller.
void* qRealloc(void* block, std::size_t bytes) noexcept;
void qFree(void* block) noexcept;

// Fault injection for tests: after `skip` more successful allocations, the
// next `count` allocations fail (count < 0: every one after that fails).
void qMemInjectFailure(long skip, long count = 1) noexcept;
void qMemClearFailure() noexcept;
// Number of allocations that qAlloc/qRealloc answered so far (for tests that
// check a steady state allocates nothing).
unsigned long long qMemAllocationCount() noexcept;

// Scoped fault injection: the failure plan ends with the scope.
class qMemFailureScope {
public:
    explicit qMemFailureScope(long skip, long count = 1) noexcept { qMemInjectFailure(skip, count); }
    ~qMemFailureScope() { qMemClearFailure(); }
    qMemFailureScope(const qMemFailureScope&) = delete;
    qMemFailureScope& operator=(const qMemFailureScope&) = delete;
};
