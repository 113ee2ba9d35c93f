/*
 * Writes a profile's name, identity and progress counters as attributes of its element in
 * saves.xml, reads them back, and builds its save file's path from the identity. A profile made
 * with a name gets a new identity at once, and Load replaces it only with a non-empty one from the
 * element.
 */
#include "game/Profile.h"

#include "game/ProfileManager.h"

#include "engine/core/Guid.h"
#include "engine/core/Paths.h"
#include "engine/core/SettingsGroup.h"
#include "engine/misc/TextConvert.h"
#include "engine/misc/XmlElement.h"

namespace tavo {

CProfile::CProfile(const std::wstring& name) : m_Name(name), m_Guid(zq::core::CreateGUIDString())
{
}

std::wstring CProfile::GetSaveFileName() const
{
    // m_SavesFolder is set by the manager that lists the profile and points at that manager's
    // folder string, so the path follows any later change of its folder.
    return SaveFileName(m_SavesFolder ? *m_SavesFolder : CProfileManager::Instance().GetSavesFolder(), m_Guid);
}

std::wstring CProfile::SaveFileName(const std::wstring& folder, const std::string& guid)
{
    return zq::core::AppendPath(folder, zq::core::MakeFolderName(zq::misc::AnsiToWide(guid)) + L".sav");
}

void CProfile::Save(zq::misc::CXmlElement& element) const
{
    element.Attr("name", m_Name);
    // Texts that scripts or the file gave are escaped, so that any of them reads back the same.
    element.AttrEscaped("guid", m_Guid);
    element.AttrEscaped("game_guid", m_GameGuid);
    element.AttrEscaped("step", m_Step);
    element.Attr("points_count", m_PointsCount);
    element.Attr("hints_count", m_HintsCount);
    element.Attr("thermometer_points", m_ThermometerPoints);
    element.Attr("alpha_thermometer_points", m_AlphaThermometerPoints);
    element.Attr("step_type", m_StepType);
    element.Attr("level_state", m_LevelState);
    element.Attr("hints_use_count", m_HintsUseCount);
    element.Attr("hints_use_flag", m_HintsUseFlag);
}

// The name is not read here: the profile manager reads it and passes it to the constructor before
// calling Load.
void CProfile::Load(const zq::core::CSettingsGroup& element)
{
    // An empty identity would leave the profile without a save file of its own: the new one stays.
    const std::string& guid = element.GetValue("guid");
    if (!guid.empty())
        m_Guid = guid;
    // An empty step also keeps the one the profile already has.
    const std::string& step = element.GetValue("step");
    if (!step.empty())
        m_Step = step;
    element.ReadValue("points_count", m_PointsCount);
    element.ReadValue("hints_count", m_HintsCount);
    element.ReadValue("thermometer_points", m_ThermometerPoints);
    element.ReadValue("alpha_thermometer_points", m_AlphaThermometerPoints);
    element.ReadValue("step_type", m_StepType);
    element.ReadValue("level_state", m_LevelState);
    element.ReadValue("hints_use_count", m_HintsUseCount);
    element.ReadValue("hints_use_flag", m_HintsUseFlag);
    element.ReadValue("game_guid", m_GameGuid);
}

} // namespace tavo
