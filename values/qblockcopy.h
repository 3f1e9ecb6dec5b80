// The copy of a block of plain elements into a fresh block (an array's
// copy, the record a statement writes into): one place, so that a large
// destination is written past the caches. A destination larger than the
// last-level cache would only push out what is there, and an ordinary
// store first reads each line it writes; streaming stores write the lines
// whole. The bytes are the same either way.
#pragma once

#include <cstddef>

// Whether a destination of `bytes` is copied with streaming stores.
bool qBlockCopyStreams(std::size_t bytes) noexcept;
// Copies `bytes` from `source` to `dest` (blocks that do not overlap);
// `stream`: with streaming stores (qBlockCopyStreams of the whole
// destination, of which this may be a part).
void qBlockCopy(void* dest, const void* source, std::size_t bytes, bool stream) noexcept;
