#pragma once

#include <cstddef>

namespace qtcore {

// Hands the memory pages inside [begin, begin + size) that hold nothing but
// zero bytes back to the system; the next read of one sees zeros as before
// (the system's shared zero page), the next write takes a fresh page. For a
// large table that is built zeroed and may never be filled: building it
// touched every page, and a page stays resident until it is handed back.
// Only whole pages inside the range are touched; the memory must be ordinary
// heap memory of this process (private, anonymous). Returns the bytes handed
// back; nothing where the system has no such call.
std::size_t releaseZeroPages(void* begin, std::size_t size);

} // namespace qtcore
