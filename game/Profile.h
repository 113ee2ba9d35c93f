#pragma once

#include <string>

namespace zq::core {
class CSettingsGroup;
}
namespace zq::misc {
class CXmlElement;
}

namespace tavo {

// A player profile: the name, its identity (which also names its save file), the game run it
// belongs to and the progress counters the scripts keep. The program only stores them.
class CProfile {
public:
    enum GameStepType {
        GameStepTypeLevel = 0,
        GameStepTypeComics = 1,
    };
    enum LevelStateType {
        LevelStateTypeNew = 0,
        LevelStateTypeInGame = 1,
        LevelStateTypeFinished = 2,
    };

    // Empty texts and the starting numbers; no identity.
    CProfile() = default;
    // A profile with that name and a new identity.
    explicit CProfile(const std::wstring& name);

    const std::wstring& GetName() const { return m_Name; }
    void SetName(const std::wstring& name) { m_Name = name; }
    const std::string& GetGUID() const { return m_Guid; }
    const std::string& GetGameGUID() const { return m_GameGuid; }
    void SetGameGUID(const std::string& guid) { m_GameGuid = guid; }
    const std::string& GetStep() const { return m_Step; }
    void SetStep(const std::string& step) { m_Step = step; }

    int GetStepType() const { return m_StepType; }
    void SetStepType(int value) { m_StepType = value; }
    int GetPointsCount() const { return m_PointsCount; }
    void SetPointsCount(int value) { m_PointsCount = value; }
    int GetHintsCount() const { return m_HintsCount; }
    void SetHintsCount(int value) { m_HintsCount = value; }
    int GetThermometerPoints() const { return m_ThermometerPoints; }
    void SetThermometerPoints(int value) { m_ThermometerPoints = value; }
    int GetAlphaThermometerPoints() const { return m_AlphaThermometerPoints; }
    void SetAlphaThermometerPoints(int value) { m_AlphaThermometerPoints = value; }
    int GetLevelState() const { return m_LevelState; }
    void SetLevelState(int value) { m_LevelState = value; }
    int GetHintsUseCount() const { return m_HintsUseCount; }
    void SetHintsUseCount(int value) { m_HintsUseCount = value; }
    int GetHintsUseFlag() const { return m_HintsUseFlag; }
    void SetHintsUseFlag(int value) { m_HintsUseFlag = value; }

    // The file of the profile's game data in the profile manager's saves folder: the identity with
    // ".sav". The identity is made one safe file name first, so a text from the file cannot point
    // outside the folder.
    std::wstring GetSaveFileName() const;
    // The same for an identity, in the folder given.
    static std::wstring SaveFileName(const std::wstring& folder, const std::string& guid);
    // The saves folder the save file is in; without one, the profile manager's.
    void SetSavesFolder(const std::wstring* folder) { m_SavesFolder = folder; }

    // The profile's element of "saves.xml".
    void Save(zq::misc::CXmlElement& element) const;
    void Load(const zq::core::CSettingsGroup& element);

private:
    std::wstring m_Name;
    std::string m_Guid;
    std::string m_GameGuid;
    std::string m_Step;
    int m_StepType = -1;
    int m_PointsCount = 0;
    int m_HintsCount = 0;
    int m_ThermometerPoints = 0;
    int m_AlphaThermometerPoints = 0;
    int m_LevelState = 0;
    int m_HintsUseCount = 0;
    int m_HintsUseFlag = 0;
    const std::wstring* m_SavesFolder = nullptr;
};

} // namespace tavo
