#pragma once

#include <string>

namespace zq::core {

// gzip-compresses the source file into the destination (level 6). The destination is replaced only
// once the whole file is compressed, so it may be the source itself. False when either file cannot
// be opened or a read or write fails; the destination then keeps what it held.
bool Compress(const std::wstring& source, const std::wstring& destination);

// Restores a gzip file, replacing the destination (which may be the source) only once the whole
// stream is restored. False when either file cannot be opened, the source is not gzip data, the
// stream is damaged or cut short, or a write fails; the destination then keeps what it held.
bool Uncompress(const std::wstring& source, const std::wstring& destination);

} // namespace zq::core
