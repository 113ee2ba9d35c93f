#pragma once

#include "engine/core/Log.h"
#include "engine/core/SettingsGroup.h"
#include "engine/core/SettingsValue.h"

#include <cmath>
#include <type_traits>

namespace tavo {

// Reads the value of the first "option" child of group whose id is that id into out, when there is
// one. Numbers that are not finite (a file may say "nan" or "inf") are refused with a log line and
// out is kept: they would reach the mixer and the scripts. A float is read as a save writes it
// (three decimals at most), so that options loaded, saved and loaded again are the same.
template <typename T>
void ReadOptionElement(const zq::core::CSettingsGroup& group, const char* id, T& out)
{
    const zq::core::CSettingsGroup* option = group.GetChildByAttributeRef("option", "id", id);
    if (!option)
        return;
    T value = out;
    if (!option->ReadValue("value", value))
        return;
    if constexpr (std::is_floating_point_v<T>) {
        static_assert(std::is_same_v<T, float>, "a save writes options as floats");
        if (!std::isfinite(value)) {
            zq::diag::CLog::Instance().Print("game", zq::diag::LogWarning, "%s: option %s is not a number, ignored",
                                             option->GetPath().c_str(), id);
            return;
        }
        value = zq::core::CSettingsValue::AsSaved(value);
    }
    out = value;
}

} // namespace tavo
