#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zq::tools {

// 8-bit RGBA pixels (straight alpha, top row first) to PNG bytes. Nothing time- or machine-dependent is
// written, so the same pixels always give the same bytes.
class CPngEncoder
{
public:
    // False, with the reason in error, when the sizes do not match the pixels or libpng fails.
    static bool Encode(int width, int height, const std::vector<uint8_t>& rgba, std::string& png,
                       std::string& error);
};

} // namespace zq::tools
