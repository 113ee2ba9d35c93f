#pragma once

namespace zq::platform {

// Sets the C library's allocator to keep freed memory for the process's next allocations (see
// FreedMemory.cpp). Every program of this project calls it first in its main: the game, the tools,
// the benchmarks and the test programs; a program that does not keeps the C library's defaults. A
// threshold the environment sets (MALLOC_MMAP_THRESHOLD_ or MALLOC_TRIM_THRESHOLD_, or
// glibc.malloc.mmap_threshold or glibc.malloc.trim_threshold in GLIBC_TUNABLES) stays as set; one
// whose value the C library does not read whole as a number (MALLOC_TRIM_THRESHOLD_=abc, 08, which
// it reads as octal and stops at the 8, a tunable without a value) counts as not set, and the
// engine's value is put in its place.
void KeepFreedMemory();

// Whether KeepFreedMemory ran and both thresholds are the engine's or the environment's; false
// where it did not run or the allocator refused (a sanitizer's allocator keeps memory its own way).
bool IsFreedMemoryKept();

} // namespace zq::platform
