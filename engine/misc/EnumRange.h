#pragma once

#include <cstdint>

namespace zq::misc {

// The values an enumeration may hold, for code that turns numbers from outside (scripts) into one:
// a run from its lowest to its highest enumerator, or, for an enumeration of flags, any combination
// of its bits. A number outside it is no value of the enumeration, and converting it would load an
// invalid one. An enumeration declares its range beside it, found by argument-dependent lookup:
//   enum Flags { FlagA = 1, FlagB = 2 };
//   friend constexpr zq::misc::EnumRange EnumRangeOf(Flags) { return zq::misc::EnumFlags(FlagA | FlagB); }
// (a free function in the enumeration's namespace when it is not a class member).
struct EnumRange {
    int64_t first;
    int64_t last;
    uint64_t bits;
    bool flags;

    constexpr bool Contains(int64_t value) const
    {
        if (flags)
            return value >= 0 && (static_cast<uint64_t>(value) & ~bits) == 0;
        return value >= first && value <= last;
    }
};

constexpr EnumRange EnumRun(int64_t first, int64_t last)
{
    return EnumRange{first, last, 0, false};
}

constexpr EnumRange EnumFlags(uint64_t bits)
{
    return EnumRange{0, static_cast<int64_t>(bits), bits, true};
}

} // namespace zq::misc
