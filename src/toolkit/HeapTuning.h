#pragma once

namespace tk {

// For a program left running for weeks. At each map's end the night's files
// are built whole and freed again; glibc's per-thread cache of freed blocks
// keeps some of them in use between what the night keeps, so the freed
// pages never join up and the heap grows by tens of KiB a map (0.8 MiB over
// two hours of 5-minute levels, measured by bench_warnight). The cache's
// size is a start-up setting only (GLIBC_TUNABLES): called first in main,
// this starts the program again in place (same process, same arguments)
// with the cache off. Returns when that is done already, not needed (not
// glibc) or not possible; the program then goes on as it is.
void restartWithoutHeapCache(char** argv);

// Gives the pages of the heap that are free back to the system, after work
// that built much and kept little (a night's files at a map's end, a sweep
// of thousands of servers); glibc otherwise keeps freed pages in the middle
// of its heap. Nothing where the C library cannot.
void giveBackFreeHeap();

} // namespace tk
