/*
 * Process-level helpers for Linux: resident memory from procfs, free heap bytes and a heap trim
 * from glibc, and a thread limit handed to Mesa through the environment.
 */
#include "platform/IRuntime.h"

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace zvp {

MemoryFigures processMemory() {
    MemoryFigures figures;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        unsigned long long size = 0, resident = 0;
        // The kernel counts in pages, so 2560 resident pages of 4096 bytes give 10485760.
        if (std::fscanf(f, "%llu %llu", &size, &resident) == 2)
            figures.totalBytes = resident * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
        std::fclose(f);
    }
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))
    const struct mallinfo2 info = mallinfo2();
    figures.freeBytes = info.fordblks;
#endif
    return figures;
}

void returnFreeMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

void limitSoftwareRasterThreads(int threads) {
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const int n = std::clamp(threads, 1, static_cast<int>(cores));
    // The final 0 keeps a value already present in the environment.
    setenv("LP_NUM_THREADS", std::to_string(n).c_str(), 0);
}

}  // namespace zvp
