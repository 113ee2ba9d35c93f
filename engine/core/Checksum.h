#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace zq::core {

// The checksum the game's files are compared by: the reflected CRC-32 (polynomial 0xEDB88320)
// started from 0 and not complemented at the end, so it differs from the usual CRC-32.
uint32_t CalcCRC(const void* data, std::size_t size);

// CalcCRC of the whole file, as an int; -1 when the file cannot be mapped (missing or empty).
int CalcFileCRC(const std::wstring& path);

} // namespace zq::core
