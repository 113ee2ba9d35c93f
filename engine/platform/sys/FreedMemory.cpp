#include "engine/platform/sys/FreedMemory.h"

#include <malloc.h>

namespace {

// The C library's allocator gives freed memory at the top of its heap back to the system past a
// threshold that starts at 128 KiB and follows the largest mapped block freed so far, and memory
// given back is faulted in again at its next use: a software rasteriser frees tens of megabytes of
// binned draw state every frame, and pictures decoded one after another free the picture and the
// decoder's working memory each time (227×149 pictures decoded in turn took several times
// libjpeg-turbo's time). Freed memory is kept up to 64 MiB instead, and blocks below 32 MiB come from
// the heap rather than mappings of their own (setting one threshold stops the library adjusting the
// other; these are the ceilings of its own adjustment).
bool KeepFreedMemory()
{
    const bool mapped = mallopt(M_MMAP_THRESHOLD, 32 << 20) == 1;
    const bool trimmed = mallopt(M_TRIM_THRESHOLD, 64 << 20) == 1;
    return mapped && trimmed;
}

} // namespace

// Set once, before main, in every program that links the engine, so that tools and tests run as the
// game does. Nothing calls into this file for it: the engine's build names this symbol to the linker,
// which then takes the file from the library into every program.
extern "C" const bool zq_freed_memory_kept = KeepFreedMemory();

namespace zq::platform {

bool IsFreedMemoryKept()
{
    return zq_freed_memory_kept;
}

} // namespace zq::platform
