/*
 * Finds the game folder that sits beside the test binary's own folder, and compares colours
 * channel by channel.
 */
#include "support/SampleGame.h"

#include <cstdlib>
#include <filesystem>

namespace zqtest {

std::string BuiltGameFolder()
{
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return (exe.parent_path().parent_path() / "game").string();
}

bool NearRgb(uint32_t a, uint32_t b, int tolerance)
{
    // Only the low three bytes are compared, so any top byte is ignored; 0x102030 against 0x122030
    // differs by 2 there.
    for (int shift = 0; shift < 24; shift += 8) {
        const int ca = static_cast<int>((a >> shift) & 0xFF);
        const int cb = static_cast<int>((b >> shift) & 0xFF);
        if (std::abs(ca - cb) > tolerance)
            return false;
    }
    return true;
}

} // namespace zqtest
