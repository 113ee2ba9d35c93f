/*
 * Exports the game's C++ side to Lua through mluabind, each export bracketed by
 * CHost::BeginBinding and EndBinding on one Lua state. BindGame exports the full game API under
 * "tavo", plus a global __QEBindGame through which a script can run BindGameForLevel on another
 * state it holds. BindGameForLevel exports a smaller set for levels. BindGameProfiles registers
 * the profile classes for both. Free-function wrappers adapt singletons, pointer arguments and
 * engine calls to the binding: a null argument from a script gives false or does nothing.
 */
#include "game/GameLuaApi.h"

#include "game/FontViewerWindow.h"
#include "game/GameOptions.h"
#include "game/Profile.h"
#include "game/ProfileManager.h"
#include "game/RecordTable.h"
#include "game/RemoveWidgetEffect.h"
#include "game/SavesFile.h"
#include "game/SimpleSceneEffect.h"

#include "engine/anim/Clip.h"
#include "engine/core/ChangedFiles.h"
#include "engine/core/Guid.h"
#include "engine/core/Settings.h"
#include "engine/graphics/Renderer.h"
#include "engine/gui/BaseWidget.h"
#include "engine/lua/Lua.h"
#include "engine/lua/binding/Binding.h"
#include "engine/lua/binding/RegisterGenericIterator.h"
#include "engine/lua/binding/RegisterPtrTClass.h"
#include "engine/misc/FloatMatrix.h"
#include "engine/misc/Poly.h"
#include "engine/misc/Rect.h"
#include "engine/misc/StringTable.h"
#include "engine/misc/TruncClamped.h"
#include "engine/misc/XmlWriter.h"

#include <algorithm>
#include <cmath>

namespace tavo {

namespace {

using namespace mluabind;

// These three are exported as the Instance function of g_GameOptions, g_ProfileManager and
// g_RecordTable, handing scripts the singletons.
CGameOptions& OptionsInstance()
{
    return CGameOptions::Instance();
}
CProfileManager& ProfilesInstance()
{
    return CProfileManager::Instance();
}
CRecordTable& RecordsInstance()
{
    return CRecordTable::Instance();
}

// The game's files found changed on disk under the running game: the script tells the player.
std::wstring TakeChangedFile()
{
    return zq::core::CChangedFiles::Instance().TakeUntold();
}
bool WasChangedFileCutShort()
{
    return zq::core::CChangedFiles::Instance().WasCutShort();
}

// The files scripts keep in the saves folder (a player's level save) have the same protection as the
// game's own: a damaged one is kept aside before anything is saved over it. Load answers true only
// for a document of the root's kind.
bool LoadSavesFile(const std::wstring& path, const char* root, zq::core::CSettings* document)
{
    // A null root or document gives false without reading the file. Of CSavesFile's load results,
    // only Loaded counts as true.
    return root && document && CSavesFile::Load(path, root, *document) == CSavesFile::Loaded;
}
bool SaveSavesFile(const zq::misc::CXmlWriter* writer, const std::wstring& path)
{
    // A null writer gives false before anything is written.
    return writer && CSavesFile::Save(*writer, path);
}
// What a writer holds, read as Load reads a file (for a save that could not be written, kept in
// memory in its place); true only for a document of the root's kind.
bool ReadSavesText(const zq::misc::CXmlWriter* writer, const char* root, zq::core::CSettings* document)
{
    std::string text;
    // Short-circuit order: null pointers or a failed GetText return false before Parse runs on the
    // text.
    return writer && root && document && writer->GetText(text) &&
           CSavesFile::Parse(text.data(), text.size(), root, *document);
}

void ExportBindGameForLevel(zq::lua::CLua* lua)
{
    // Exported as the global __QEBindGame; a null state is ignored.
    if (lua)
        BindGameForLevel(*lua);
}

void FillRect(zq::graphics::CRenderer& renderer, float left, float top, float right, float bottom,
              const zq::graphics::Color& color)
{
    // The edges are turned into a rectangle of width right-left and height bottom-top. For
    // example, (0, 0, 1024, 100) fills the strip from x 0 to 1024 and y 0 to 100.
    renderer.RenderFilledPoly4(zq::misc::Poly4FromRect(zq::misc::Rect<float>(left, top, right - left, bottom - top)),
                               color);
}

CCl<CProfile>& RegisterProfile()
{
    // The enumerators become Lua constants of the class, under the same spelling scripts must use.
    return MakeCCl<CProfile>("CProfile")
        .Constructor<>()
        .Constant("GameStepTypeLevel", CProfile::GameStepTypeLevel)
        .Constant("GameStepTypeComics", CProfile::GameStepTypeComics)
        .Constant("LevelStateTypeNew", CProfile::LevelStateTypeNew)
        .Constant("LevelStateTypeInGame", CProfile::LevelStateTypeInGame)
        .Constant("LevelStateTypeFinished", CProfile::LevelStateTypeFinished)
        .Method("GetGUID", &CProfile::GetGUID)
        .Method("GetStep", &CProfile::GetStep)
        .Method("GetGameGUID", &CProfile::GetGameGUID)
        .Method("SetStep", &CProfile::SetStep)
        .Method("SetGameGUID", &CProfile::SetGameGUID)
        .Method("GetName", &CProfile::GetName)
        .Method("SetName", &CProfile::SetName)
        .Method("GetStepType", &CProfile::GetStepType)
        .Method("GetPointsCount", &CProfile::GetPointsCount)
        .Method("GetHintsCount", &CProfile::GetHintsCount)
        .Method("GetThermometerPoints", &CProfile::GetThermometerPoints)
        .Method("GetAlphaThermometerPoints", &CProfile::GetAlphaThermometerPoints)
        .Method("GetLevelState", &CProfile::GetLevelState)
        .Method("GetHintsUseCount", &CProfile::GetHintsUseCount)
        .Method("GetHintsUseFlag", &CProfile::GetHintsUseFlag)
        .Method("SetStepType", &CProfile::SetStepType)
        .Method("SetPointsCount", &CProfile::SetPointsCount)
        .Method("SetHintsCount", &CProfile::SetHintsCount)
        .Method("SetThermometerPoints", &CProfile::SetThermometerPoints)
        .Method("SetAlphaThermometerPoints", &CProfile::SetAlphaThermometerPoints)
        .Method("SetLevelState", &CProfile::SetLevelState)
        .Method("SetHintsUseCount", &CProfile::SetHintsUseCount)
        .Method("SetHintsUseFlag", &CProfile::SetHintsUseFlag)
        .Method("GetSaveFileName", &CProfile::GetSaveFileName);
}

CCl<CProfileManager>& RegisterProfileManager()
{
    using M = CProfileManager;
    return MakeCCl<M>("CProfileManager")
        .Method("Save", &M::Save)
        .Method("SetCurrentProfile", static_cast<void (M::*)(const std::wstring&)>(&M::SetCurrentProfile))
        .Method("SetCurrentProfile", static_cast<void (M::*)(unsigned)>(&M::SetCurrentProfile))
        .Method("EnumProfiles", &M::EnumProfiles)
        .Method("GetProfile", static_cast<const CProfile* (M::*)(unsigned) const>(&M::GetProfile))
        .Method("GetProfile", static_cast<const CProfile* (M::*)(const std::wstring&) const>(&M::GetProfile))
        .Method("GetCurrentProfile", static_cast<CProfile* (M::*)()>(&M::GetCurrentProfile))
        .Method("Rename", &M::Rename)
        .Method("DeleteProfile", static_cast<bool (M::*)(const std::wstring&)>(&M::DeleteProfile))
        .Method("DeleteProfile", static_cast<bool (M::*)(const CProfile*)>(&M::DeleteProfile))
        .Method("IndexOf", &M::IndexOf)
        .Method("CreateProfile", &M::CreateProfile)
        .Method("TakeUnreadList", &M::TakeUnreadList)
        .Method("GetSavesFolder", &M::GetSavesFolder);
}

CCl<CGameOptions>& RegisterGameOptions()
{
    using O = CGameOptions;
    return MakeCCl<O>("CGameOptions")
        .Constant("DificultyLevelNoirmal", O::DificultyLevelNoirmal)
        .Constant("DificultyLevelHard", O::DificultyLevelHard)
        .Method("UpdateLocalSettings", &O::UpdateLocalSettings)
        .Method("Save", &O::Save)
        .Method("RestoreOptions", &O::RestoreOptions)
        .Method("RestoreResolution", &O::RestoreResolution)
        .Method("ApplyMusicChanges", &O::ApplyMusicChanges)
        .Method("GetDificultyLevel", &O::GetDificultyLevel)
        .Method("SetDificultyLevel", &O::SetDificultyLevel)
        .Method("GetSoundVolume", &O::GetSoundVolume)
        .Method("GetMusicVolume", &O::GetMusicVolume)
        .Method("GetVoiceVolume", &O::GetVoiceVolume)
        .Method("GetBrightness", &O::GetBrightness)
        .Method("SetSoundVolume", &O::SetSoundVolume)
        .Method("SetMusicVolume", &O::SetMusicVolume)
        .Method("SetVoiceVolume", &O::SetVoiceVolume)
        .Method("SetBrightness", &O::SetBrightness)
        .Method("TakeUnreadFile", &O::TakeUnreadFile)
        .Method("GetScreenMode", &O::GetScreenMode)
        .Method("SetScreenMode", &O::SetScreenMode)
        .Method("GetFullScreenMode", &O::GetFullScreenMode)
        .Method("SetFullScreenMode", &O::SetFullScreenMode)
        .Method("ApplyOptionsChanges", &O::ApplyOptionsChanges);
}

} // namespace

int CharToInt(char c)
{
    // Through unsigned char: the value is the same whether char is signed here or not.
    const int code = static_cast<unsigned char>(c);
    // Example: byte 0xE9 becomes 233 and then 233 - 256 = -23, while 'A' stays 65. Scripts get the
    // signed value whatever char's signedness is.
    return code > 127 ? code - 256 : code;
}

bool IsValidProfileName(const std::wstring& name)
{
    // True when at least one character is not a space. An empty name or one of spaces only is
    // refused; tabs count as non-space.
    return std::any_of(name.begin(), name.end(), [](wchar_t c) { return c != L' '; });
}

int GetDificultyLevel()
{
    return CGameOptions::Instance().GetDificultyLevel();
}

void SetDificultyLevel(int level)
{
    CGameOptions::Instance().SetDificultyLevel(level);
}

int GetSoundVolume()
{
    return zq::misc::TruncClamped<int>(CGameOptions::Instance().GetSoundVolume());
}

int GetMusicVolume()
{
    return zq::misc::TruncClamped<int>(CGameOptions::Instance().GetMusicVolume());
}

void AddEffectToWidget(zq::gui::CBaseWidget* widget, float duration, const zq::misc::Vector<float>& target,
                       const zq::misc::Vector<float>& beginScale, const zq::misc::Vector<float>& endScale)
{
    // A null widget is ignored. Otherwise the new effect is handed to the widget through an effect
    // Ptr.
    if (widget)
        widget->AddEffect(zq::gui::CEffect::Ptr(new CSimpleSceneEffect(duration, target, beginScale, endScale)));
}

void AddRemoveEffectToWidget(zq::gui::CBaseWidget* widget, float delay)
{
    if (widget)
        widget->AddEffect(zq::gui::CEffect::Ptr(new CRemoveWidgetEffect(delay)));
}

std::wstring GetString(int id)
{
    const wchar_t* text = zq::misc::CStringTable::Instance().GetString(id);
    // An unknown id gives an empty string instead of a null pointer.
    return text ? text : L"";
}

void RenderBorderedClip(zq::graphics::CRenderer* renderer, const zq::misc::anim::CClip* clip, float x, float y,
                        const zq::graphics::Color& color)
{
    if (!renderer || !clip)
        return;
    // The clip's box is its size minus 1 and is placed at (x, y). The bands below cover everything
    // in the design resolution outside the box that is on screen. Example: a 1024x768 design and a
    // 200x100 clip at (100, 50) give a 199x99 box. That yields a top band to y 50, a left band to
    // x 100 and a right band from x 299 (these two between y 50 and 149), and a bottom band from y
    // 149.
    const float boxWidth = clip->GetSize().x - 1, boxHeight = clip->GetSize().y - 1;
    const zq::misc::Vector<int> design = renderer->GetSourceResolution();
    const float W = static_cast<float>(design.x), H = static_cast<float>(design.y);
    const float left = std::max(x, 0.0f), top = std::max(y, 0.0f);
    const float right = std::min(x + boxWidth, W), bottom = std::min(y + boxHeight, H);
    // The top band is filled before the off-screen test. A box starting at or below the bottom
    // edge still covers the screen down to it. Any other box outside the design area draws nothing
    // more, the clip included.
    if (top > 0)
        FillRect(*renderer, 0, 0, W, top, color);
    if (right < 0 || bottom < 0 || left >= W || top >= H)
        return;
    if (left > 0)
        FillRect(*renderer, 0, top, left, bottom, color);
    if (right < W)
        FillRect(*renderer, right, top, W, bottom, color);
    if (bottom < H)
        FillRect(*renderer, 0, bottom, W, H, color);
    // Push and pop keep the caller's colour and matrix unchanged after the clip is drawn.
    renderer->PushState();
    renderer->SetColor(color);
    // The clip's origin is placed at the centre of the box, e.g. (199.5, 99.5) for the example
    // above.
    renderer->ApplyMatrix(zq::misc::MatrixTranslation(x + boxWidth / 2, y + boxHeight / 2));
    clip->Draw(renderer);
    renderer->PopState();
}

void BindGameProfiles(zq::lua::CLua& lua)
{
    // This namespace is nested in "tavo", next to the CProfile and CProfileManager classes.
    NamespaceDeclaration* profiles = MakeNamespaceDeclaration("g_ProfileManager");
    profiles->AddFunction(MakeFunctionClass("Instance", &ProfilesInstance));
    NamespaceDeclaration* ns = MakeNamespaceDeclaration("tavo");
    ns->AddClass(RegisterProfile()).AddClass(RegisterProfileManager()).AddNamespace(profiles);
    lua.ExportDeclarations(ns);
}

void BindGame(zq::lua::CLua& lua)
{
    // Every export until EndBinding goes to this state, including the separate export made by
    // BindGameProfiles.
    CHost::BeginBinding(&lua);
    // A namespace with an empty name puts __QEBindGame at the top level of the state.
    NamespaceDeclaration* global = MakeNamespaceDeclaration("");
    global->AddFunction(MakeFunctionClass("__QEBindGame", &ExportBindGameForLevel));
    lua.ExportDeclarations(global);
    BindGameProfiles(lua);

    NamespaceDeclaration* misc = MakeNamespaceDeclaration("misc");
    misc->AddFunction(MakeFunctionClass("CreateGUIDString", &zq::core::CreateGUIDString));
    NamespaceDeclaration* options = MakeNamespaceDeclaration("g_GameOptions");
    options->AddFunction(MakeFunctionClass("Instance", &OptionsInstance));
    NamespaceDeclaration* recordTable = MakeNamespaceDeclaration("CRecordTable");
    // The record iterator type is registered in a namespace named CRecordTable, which sits beside
    // the CRecordTable class of the same name.
    recordTable->AddClass(RegisterGenericIterator<CRecordTable::RecordsIterator>("RecordsIteratorT"));
    NamespaceDeclaration* records = MakeNamespaceDeclaration("g_RecordTable");
    records->AddFunction(MakeFunctionClass("Instance", &RecordsInstance));
    NamespaceDeclaration* savesFile = MakeNamespaceDeclaration("CSavesFile");
    // Load, Save and Read go through the wrappers above that refuse null arguments. KeepRefused,
    // TakeKeptAside and TakeFailure are bound directly.
    savesFile->AddFunction(MakeFunctionClass("Load", &LoadSavesFile))
        .AddFunction(MakeFunctionClass("Save", &SaveSavesFile))
        .AddFunction(MakeFunctionClass("KeepRefused", &CSavesFile::KeepRefused))
        .AddFunction(MakeFunctionClass("TakeKeptAside", &CSavesFile::TakeKeptAside))
        .AddFunction(MakeFunctionClass("Read", &ReadSavesText))
        .AddFunction(MakeFunctionClass("TakeFailure", &CSavesFile::TakeFailure));
    NamespaceDeclaration* changedFiles = MakeNamespaceDeclaration("ChangedFiles");
    changedFiles->AddFunction(MakeFunctionClass("TakeUntold", &TakeChangedFile))
        .AddFunction(MakeFunctionClass("WasCutShort", &WasChangedFileCutShort));

    NamespaceDeclaration* ns = MakeNamespaceDeclaration("tavo");
    ns->AddFunction(MakeFunctionClass("CharToInt", &CharToInt))
        .AddFunction(MakeFunctionClass("IsValidProfileName", &IsValidProfileName))
        .AddNamespace(misc)
        .AddClass(RegisterGameOptions())
        .AddClass(MakeCCl<ScreenModeInfo>("ScreenModeInfo")
                      .Constructor<>()
                      .Member("Width", &ScreenModeInfo::Width)
                      .Member("Height", &ScreenModeInfo::Height)
                      .Member("Bpp32", &ScreenModeInfo::Bpp32)
                      .Member("FullScreen", &ScreenModeInfo::FullScreen))
        .AddNamespace(options)
        .AddClass(MakeCCl<RecordInfo>("RecordInfo")
                      .Member("Name", &RecordInfo::Name)
                      .Member("Score", &RecordInfo::Score))
        .AddClass(MakeCCl<CRecordTable>("CRecordTable")
                      .Method("GetRecords", &CRecordTable::GetRecords)
                      .Method("Clear", &CRecordTable::Clear)
                      .Method("GetLastRecordPos", &CRecordTable::GetLastRecordPos)
                      .Method("AddRecord", &CRecordTable::AddRecord)
                      .Method("TakeUnreadFile", &CRecordTable::TakeUnreadFile)
                      .Method("Save", &CRecordTable::Save))
        .AddNamespace(recordTable)
        .AddNamespace(records)
        .AddNamespace(savesFile)
        .AddNamespace(changedFiles)
        .AddClass(MakeCCl<CFontViewerWindow>("CFontViewerWindow").Base<zq::gui::CWindow>().Constructor<>())
        .AddClass(RegisterPtrTClass<CFontViewerWindow>("CFontViewerWindowPtrT"));
    lua.ExportDeclarations(ns);
    CHost::EndBinding();
}

void BindGameForLevel(zq::lua::CLua& lua)
{
    // The level set covers profiles, difficulty, the two volumes as ints, widget effects,
    // RenderBorderedClip and string-table lookup.
    CHost::BeginBinding(&lua);
    BindGameProfiles(lua);
    NamespaceDeclaration* misc = MakeNamespaceDeclaration("misc");
    misc->AddFunction(MakeFunctionClass("RenderBorderedClip", &RenderBorderedClip))
        .AddFunction(MakeFunctionClass("GetString", &GetString));
    NamespaceDeclaration* ns = MakeNamespaceDeclaration("tavo");
    ns->AddFunction(MakeFunctionClass("GetDificultyLevel", &GetDificultyLevel))
        .AddFunction(MakeFunctionClass("SetDificultyLevel", &SetDificultyLevel))
        .AddFunction(MakeFunctionClass("GetSoundVolume", &GetSoundVolume))
        .AddFunction(MakeFunctionClass("GetMusicVolume", &GetMusicVolume))
        .AddFunction(MakeFunctionClass("AddEffectToWidget", &AddEffectToWidget))
        .AddFunction(MakeFunctionClass("AddRemoveEffectToWidget", &AddRemoveEffectToWidget))
        .AddClass(MakeCCl<CGameOptions>("CGameOptions")
                      .Constant("DificultyLevelNoirmal", CGameOptions::DificultyLevelNoirmal)
                      .Constant("DificultyLevelHard", CGameOptions::DificultyLevelHard))
        .AddNamespace(misc);
    lua.ExportDeclarations(ns);
    CHost::EndBinding();
}

} // namespace tavo
