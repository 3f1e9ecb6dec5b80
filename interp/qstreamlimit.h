// Counts read from a stream size tables before their entries are read. A
// damaged count must not make a reader allocate more than the rest of the
// stream could possibly describe.
#pragma once

#include "foundation/qstream.h"

#include <cstdint>
#include <cstdio>

#include <sys/stat.h>

// Bytes left between the read position and the end of the file; the
// largest value when the stream cannot tell. The size comes from the file's
// status and the position from the stream itself, so the stream's read
// buffer stays as it is (a seek to the end and back would throw it away,
// and readers ask this once per record).
inline uint64_t qStreamRemaining(qFileStream& s) {
    if (!s.handle) return 0;
    const long here = std::ftell(s.handle);
    if (here < 0) return UINT64_MAX;
    long end = -1;
    struct stat st {};
    const int fd = ::fileno(s.handle);
    if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        end = static_cast<long>(st.st_size);
    } else {
        // A stream without a plain file under it (memory, a cookie): its
        // end by seeking there and back.
        if (std::fseek(s.handle, 0, SEEK_END) != 0) return UINT64_MAX;
        end = std::ftell(s.handle);
        std::fseek(s.handle, here, SEEK_SET);
    }
    return end >= here ? static_cast<uint64_t>(end - here) : 0;
}

// True when `count` entries of at least `minBytes` each can still follow.
inline bool qStreamCanHold(qFileStream& s, int64_t count, uint64_t minBytes) {
    if (count < 0) return false;
    return static_cast<uint64_t>(count) * minBytes <= qStreamRemaining(s);
}
