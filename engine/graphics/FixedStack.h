#pragma once

#include <cstdint>

namespace zq::graphics {

// A stack of at most N values held in place: the entries, then the index of the top (-1 = empty).
// Push and Pop refuse (false) rather than step outside the entries; the caller says why.
template <typename T, int32_t N = 32>
struct FixedStack {
    T entries[N] = {};
    int32_t top = -1;

    static constexpr int32_t kCapacity = N;

    bool IsEmpty() const { return top < 0; }
    bool IsFull() const { return top >= N - 1; }
    int32_t Size() const { return top + 1; }
    void Clear() { top = -1; }

    bool Push(const T& value)
    {
        if (IsFull())
            return false;
        entries[++top] = value;
        return true;
    }
    bool Pop()
    {
        if (IsEmpty())
            return false;
        --top;
        return true;
    }
    // Only on a stack that is not empty.
    T& Top() { return entries[top]; }
    const T& Top() const { return entries[top]; }
};

} // namespace zq::graphics
