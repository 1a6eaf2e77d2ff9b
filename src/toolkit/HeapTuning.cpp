#include "toolkit/HeapTuning.h"

#include <cstdlib>
#include <string>

#if defined(__GLIBC__)
#include <malloc.h>
#include <unistd.h>
#endif

namespace tk {

void restartWithoutHeapCache(char** argv) {
#if defined(__GLIBC__)
    constexpr const char* kMarker = "SKARVELL_HEAP_TUNED";
    if (argv == nullptr || argv[0] == nullptr || std::getenv(kMarker) != nullptr) {
        return;
    }
    std::string tunables = "glibc.malloc.tcache_count=0";
    if (const char* given = std::getenv("GLIBC_TUNABLES"); given != nullptr && *given != '\0') {
        // A tunable the user set wins: a later one of the same name counts.
        tunables += ":" + std::string(given);
    }
    if (::setenv("GLIBC_TUNABLES", tunables.c_str(), 1) != 0 || ::setenv(kMarker, "1", 1) != 0) {
        return;
    }
    ::execv("/proc/self/exe", argv);
    // Not started again (no /proc): the marker goes, the program goes on.
    ::unsetenv(kMarker);
#else
    (void)argv;
#endif
}

void giveBackFreeHeap() {
#if defined(__GLIBC__)
    (void)malloc_trim(0);
#endif
}

} // namespace tk
