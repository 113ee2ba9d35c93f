#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace zq::core {

// Whole files mapped read-only into memory, kept in one process-wide table keyed by the data
// pointer. The table grows as needed: there is no limit on how many files are mapped at once.
// Main thread only.

// Maps the file and returns its bytes (size into *size when given), or null when the file cannot be
// opened, is not a regular file or is empty: an empty file reads as missing. After null, errno says
// why (platform::MappedFile::Open).
const uint8_t* MapFileA(const char* path, std::size_t* size);
const uint8_t* MapFileW(const std::wstring& path, std::size_t* size);

// Releases the mapping that starts at data; a pointer no mapping starts at is ignored.
void UnmapFile(const void* data);

// The size of the mapping that starts at data, 0 when there is none.
std::size_t GetMappedSize(const void* data);

// How many files are mapped now (the pack counts as one).
std::size_t GetMappedFileCount();

} // namespace zq::core
