// A program on the engine that reports what its allocator does with two kinds of blocks, for the
// test of KeepFreedMemory (tests/platform/FreedMemory_test.cpp). "keep" as its argument calls
// KeepFreedMemory first in main, as the game does; without it, nothing sets the allocator up.
// Prints "mapped=<0|1> kept=<0|1> answer=<0|1>":
//   mapped  a block of 1 MiB got a mapping of its own (the C library's default; not under the
//           engine's 32 MiB threshold);
//   kept    48 MiB freed stayed with the process (the engine's 64 MiB trim threshold; the C
//           library's default gives all but a little back);
//   answer  what IsFreedMemoryKept says.

#include "engine/platform/sys/FreedMemory.h"

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "keep") == 0)
        zq::platform::KeepFreedMemory();

    const std::size_t mappedBefore = mallinfo2().hblks;
    void* large = std::malloc(1 << 20);
    // The compiler may drop a block nothing reads.
    asm volatile("" : : "r"(large) : "memory");
    const bool mapped = mallinfo2().hblks > mappedBefore;
    std::free(large);

    // Blocks of 32 KiB come from the heap under any threshold the cases set; freed, they join its top.
    std::vector<void*> blocks(48 * 32);
    for (void*& block : blocks) {
        block = std::malloc(32 << 10);
        if (!block)
            return 2;
        std::memset(block, 1, 32 << 10);
    }
    for (auto it = blocks.rbegin(); it != blocks.rend(); ++it)
        std::free(*it);
    const bool kept = mallinfo2().arena >= (std::size_t(40) << 20);

    std::printf("mapped=%d kept=%d answer=%d\n", mapped ? 1 : 0, kept ? 1 : 0,
                zq::platform::IsFreedMemoryKept() ? 1 : 0);
    return 0;
}
