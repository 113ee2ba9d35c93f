/*
 * Turns a template's texture name into a picture, checking the name against the texture manager
 * first.
 */
#include "engine/gui/TemplateImage.h"

#include "engine/core/Log.h"
#include "engine/core/SettingsGroup.h"
#include "engine/graphics/TextureManager.h"

namespace zq::gui {

graphics::CImage TemplateImage(const core::CSettingsGroup& tmpl, const char* key)
{
    String<char, 88> name;
    core::ReadSettingToFixedString(tmpl, key, name);
    // An empty name skips the lookup and the log.
    if (!name.empty() && !core::CTextureManager::Instance().GetItem(name.c_str())) {
        diag::CLog::Instance().Print("gui", diag::LogError, "%s '%s' of %s '%s': no such texture", key,
                                     name.c_str(), tmpl.GetId().c_str(), tmpl.GetValue("id").c_str());
    }
    // The picture is built from the name whether or not the lookup found it.
    return graphics::CImage(name);
}

} // namespace zq::gui
