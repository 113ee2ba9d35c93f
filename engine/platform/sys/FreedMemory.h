#pragma once

namespace zq::platform {

// Whether the C library's allocator keeps freed memory for the process's next allocations, as every
// program that links the engine sets it before its main runs; false where the allocator refused (a
// sanitizer's allocator keeps memory its own way).
bool IsFreedMemoryKept();

} // namespace zq::platform
