#pragma once

namespace zq::core {
class CSettingsGroup;
}

namespace zq::gui {

// Inner margins of a widget or a layout box.
template <typename T>
struct Insets {
    T left = 0;
    T right = 0;
    T top = 0;
    T bottom = 0;

    Insets() = default;
    Insets(T l, T r, T t, T b) : left(l), right(r), top(t), bottom(b) {}

    bool operator==(const Insets& o) const
    {
        return left == o.left && right == o.right && top == o.top && bottom == o.bottom;
    }
    bool operator!=(const Insets& o) const { return !(*this == o); }
};

// The left, right, top and bottom values of an insets element (0 for a missing one).
Insets<float> ReadInsets(const core::CSettingsGroup& group);

} // namespace zq::gui
