#pragma once

#include "engine/graphics/Image.h"

namespace zq::core {
class CSettingsGroup;
}

namespace zq::gui {

// The picture a template names under the key. A name that no texture is declared under gives a
// picture without texture, and a log line naming the texture, the key and the template, so that a
// missing file shows up as more than an invisible widget.
graphics::CImage TemplateImage(const core::CSettingsGroup& tmpl, const char* key);

} // namespace zq::gui
