/*
 * Reads a settings group's left, right, top and bottom values as floats into an Insets, in
 * constructor order.
 */
#include "engine/gui/Insets.h"

#include "engine/core/SettingsGroup.h"

namespace zq::gui {

Insets<float> ReadInsets(const core::CSettingsGroup& group)
{
    return Insets<float>(group.GetValueAs<float>("left"), group.GetValueAs<float>("right"),
                         group.GetValueAs<float>("top"), group.GetValueAs<float>("bottom"));
}

} // namespace zq::gui
