#pragma once

#include <string>

namespace zq::core {

// gzip-compresses the source file into the destination (level 6). False when either file cannot be
// opened or a read or write fails; the destination may then hold part of the data.
bool Compress(const std::wstring& source, const std::wstring& destination);

// Restores a gzip file. False when either file cannot be opened, the source is not gzip data, the
// stream is damaged or cut short, or a write fails.
bool Uncompress(const std::wstring& source, const std::wstring& destination);

} // namespace zq::core
