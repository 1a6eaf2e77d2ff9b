// Zero pages handed back: the contents stay as they were, only whole zero
// pages inside the range go, and they are no longer resident.

#include "qtcore/ZeroPages.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace {

#if defined(__linux__)

// Whether each page of [begin, begin + pages * page) is resident.
std::vector<bool> residentPages(const unsigned char* begin, std::size_t pages, std::size_t page) {
    std::vector<unsigned char> state(pages);
    if (mincore(const_cast<unsigned char*>(begin), pages * page, state.data()) != 0) {
        return {};
    }
    std::vector<bool> resident;
    for (const unsigned char s : state) {
        resident.push_back((s & 1U) != 0);
    }
    return resident;
}

TEST(ZeroPages, OnlyWholeZeroPagesInsideTheRangeGoAndTheContentsStay) {
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    constexpr std::size_t kPages = 16;
    // Page-aligned memory of our own, every page written (resident).
    void* mapped =
        mmap(nullptr, kPages * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(mapped, MAP_FAILED);
    const std::unique_ptr<void, std::function<void(void*)>> unmap(
        mapped, [&](void* p) { munmap(p, kPages * page); });
    auto* bytes = static_cast<unsigned char*>(mapped);
    for (std::size_t i = 0; i < kPages; ++i) {
        bytes[i * page] = 1;
        bytes[i * page] = 0;
    }
    bytes[5 * page + 17] = 0x5A;       // page 5 holds data
    bytes[(kPages - 1) * page] = 0x11; // so does the last page
    ASSERT_EQ(residentPages(bytes, kPages, page), std::vector<bool>(kPages, true));

    // The range starts inside page 0 and ends inside page 14: pages 1 to 13
    // lie wholly inside it, and all but page 5 are zero.
    const std::size_t released = qtcore::releaseZeroPages(bytes + 100, (kPages - 2) * page - 50);
    EXPECT_EQ(released, 12 * page);

    std::vector<bool> expected(kPages, false);
    expected[0] = true;
    expected[5] = true;
    expected[14] = true;
    expected[15] = true;
    EXPECT_EQ(residentPages(bytes, kPages, page), expected);
    for (std::size_t i = 0; i < kPages * page; ++i) {
        const unsigned char want = i == 5 * page + 17 ? 0x5A : i == (kPages - 1) * page ? 0x11 : 0;
        ASSERT_EQ(bytes[i], want) << "byte " << i;
    }
    // A page handed back takes writes as before.
    bytes[3 * page + 1] = 7;
    EXPECT_EQ(bytes[3 * page + 1], 7);

    // Nothing to do for a range shorter than a page.
    EXPECT_EQ(qtcore::releaseZeroPages(bytes + 1, page - 2), 0U);
}

#endif

} // namespace
