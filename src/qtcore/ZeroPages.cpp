/*
 * Looks at each whole page inside the range, with the start rounded up and the end rounded down to
 * page boundaries, and hands every run of all-zero pages back with one madvise(MADV_DONTNEED)
 * call. The sum counts only calls that succeed; systems without madvise get 0.
 */
#include "qtcore/ZeroPages.h"

#include <algorithm>
#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace qtcore {

std::size_t releaseZeroPages(void* begin, std::size_t size) {
#if defined(__linux__)
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pageSize <= 0 || begin == nullptr) {
        return 0;
    }
    const auto page = static_cast<std::uintptr_t>(pageSize);
    const auto from = reinterpret_cast<std::uintptr_t>(begin);
    // With 4096-byte pages, from 5000 and size 10000: first is 8192 and end is 15000/4096*4096 =
    // 12288, so only the page 8192..12288 is looked at.
    const std::uintptr_t first = (from + page - 1) / page * page;
    const std::uintptr_t end = (from + size) / page * page;
    std::size_t released = 0;
    // Runs of zero pages go back in one call each.
    std::uintptr_t runStart = first;
    const auto flush = [&](std::uintptr_t runEnd) {
        if (runEnd > runStart &&
            madvise(reinterpret_cast<void*>(runStart), runEnd - runStart, MADV_DONTNEED) == 0) {
            released += runEnd - runStart;
        }
    };
    for (std::uintptr_t at = first; at < end; at += page) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(at);
        if (!std::all_of(bytes, bytes + page, [](unsigned char b) { return b == 0; })) {
            flush(at);
            runStart = at + page;
        }
    }
    // A range holding no whole page leaves first, and so runStart, past end; max then makes runEnd
    // equal runStart, and nothing is released.
    flush(std::max(end, runStart));
    return released;
#else
    static_cast<void>(begin);
    static_cast<void>(size);
    return 0;
#endif
}

} // namespace qtcore
