/*
 * Builds the zq.core table for one Lua host: platform constants, the time and settings classes
 * declared in their own units, the audio, font and texture managers, the application class, and
 * two values read at binding time. Each Register function returns a class declaration built by
 * chained calls. Where a member is overloaded or needs an extra step, a small struct of static
 * functions stands in for it, so that one overload can be named or an argument checked.
 * BindCoreModule runs the whole build between the host's BeginBinding and EndBinding and exports
 * it under a root "zq".
 */
#include "engine/luaapi/BindZQ.h"

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/ResourceDeclarations.h"
#include "engine/core/Settings.h"
#include "engine/core/TimeManager.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/FontManager.h"
#include "engine/graphics/Renderer.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureManager.h"
#include "engine/gui/BaseWindow.h"
#include "engine/gui/WidgetManager.h"
#include "engine/lua/Lua.h"
#include "engine/lua/binding/Binding.h"
#include "engine/luaapi/CoreDeclarations.h"
#include "engine/sound/AudioManager.h"

#include <algorithm>

namespace zq::lua {

namespace {

using namespace mluabind;
using core::CApplication;
using core::CAudioManager;
using core::CFontManager;
using core::CTextureManager;
using graphics::CFont;
using graphics::CTexture;
using Name = String<char, 88>;

// The platforms scripts can be told about; this build only ever says "Windows", the one platform
// the game's scripts were written for.
enum ZQ_Platform { ZQ_Unknown = 0, ZQ_Windows = 1, ZQ_MacOSX = 2, ZQ_iPhone = 3 };

struct ApplicationOps {
    // Only the levels that exist: a larger number would switch on behaviour no level describes.
    static void SetDebugLevel(CApplication* app, unsigned level)
    {
        // Levels up to DebugHeavy pass unchanged, and anything above becomes DebugHeavy. The
        // explicit unsigned makes std::min compare the enumerator as an unsigned too.
        app->SetDebugLevel(std::min<unsigned>(level, CApplication::DebugHeavy));
    }
};

// Gives the const lookups of CFontManager in forms the binder takes as methods: each takes the
// manager as a const pointer first.
struct FontManagerOps {
    static const CFont* GetItem(const CFontManager* fonts, const char* name) { return fonts->GetItem(name); }
    // The very object, not an equal one: a copy of a font is nobody's font.
    static const char* GetItemId(const CFontManager* fonts, const CFont& font)
    {
        // Walks every entry of the manager's map and compares the addresses of the stored fonts,
        // so the cost grows with the number of fonts; the name returned points into the map's own
        // key.
        for (const auto& entry : fonts->GetItems()) {
            if (&entry.second == &font)
                return entry.first.c_str();
        }
        // A font the manager does not hold gives a null pointer.
        return nullptr;
    }
};

// Each wrapper pins one overload of a CAudioManager member, either by handle (unsigned) or by
// sound name (Name, the 88-wide fixed string), so that both can be registered under one script
// name.
struct AudioOps {
    using A = CAudioManager;
    static bool SetVolumeByHandle(A* a, unsigned h, float v, float d, float delay) { return a->SetVolume(h, v, d, delay); }
    static bool SetVolumeByName(A* a, const Name& n, float v, float d, float delay) { return a->SetVolume(n, v, d, delay); }
    static float GetVolumeByHandle(const A* a, unsigned h) { return a->GetVolume(h); }
    static float GetVolumeByName(const A* a, const Name& n) { return a->GetVolume(n); }
    static bool StopByHandle(A* a, unsigned h, float fade) { return a->Stop(h, fade); }
    static bool StopByName(A* a, const Name& n, float fade) { return a->Stop(n, fade); }
    static bool IsSoundByHandle(const A* a, unsigned h) { return a->IsSound(h); }
    static bool IsSoundByName(const A* a, const Name& n) { return a->IsSound(n); }
    // Priority, repeat count, balance and speed are read only by handle, and length only by name.
    static int GetPriority(const A* a, unsigned h) { return a->GetPriority(h); }
    static int GetRepeatCount(const A* a, unsigned h) { return a->GetRepeatCount(h); }
    static float GetBalance(const A* a, unsigned h) { return a->GetBalance(h); }
    static float GetSpeed(const A* a, unsigned h) { return a->GetSpeed(h); }
    static double GetLength(const A* a, const Name& n) { return a->GetLength(n); }
};

// Overloaded getters are registered twice under one name, once non-const and once const. Each is
// chosen with static_cast because an overloaded member has no single pointer to take.
CCl<CApplication>& RegisterApplication()
{
    using W = CApplication::WindowPtr;
    // SetDebugLevel near the end is the clamped ApplicationOps form, not the member itself.
    return MakeCCl<CApplication>("CApplication")
        .Constant("DebugNone", CApplication::DebugNone)
        .Constant("DebugCheats", CApplication::DebugCheats)
        .Constant("DebugLight", CApplication::DebugLight)
        .Constant("DebugHeavy", CApplication::DebugHeavy)
        .Method("Load", &CApplication::Load)
        .Method("SetMainWindow", &CApplication::SetMainWindow)
        .Method("GetMainWindow", static_cast<W (CApplication::*)() const>(&CApplication::GetMainWindow))
        .Method("GetTopWindow", static_cast<W (CApplication::*)() const>(&CApplication::GetTopWindow))
        .Method("ChangeScreenMode", &CApplication::ChangeScreenMode)
        .Method("GetAppDataFolder", &CApplication::GetAppDataFolder)
        .Method("Shutdown", &CApplication::Shutdown)
        .Method("Stop", &CApplication::Stop)
        .Method("GetSettings", static_cast<core::CSettings& (CApplication::*)()>(&CApplication::GetSettings))
        .Method("GetSettings", static_cast<const core::CSettings& (CApplication::*)() const>(&CApplication::GetSettings))
        .Method("GetResourceDeclarations",
                static_cast<core::CResourceDeclarations& (CApplication::*)()>(&CApplication::GetResourceDeclarations))
        .Method("GetResourceDeclarations", static_cast<const core::CResourceDeclarations& (CApplication::*)() const>(
                                               &CApplication::GetResourceDeclarations))
        .Method("GetTimeManager", &CApplication::GetTimeManager)
        .Method("GetRenderer", static_cast<graphics::CRenderer* (CApplication::*)()>(&CApplication::GetRenderer))
        .Method("GetRenderer", static_cast<const graphics::CRenderer* (CApplication::*)() const>(&CApplication::GetRenderer))
        .Method("GetTextureManager", &CApplication::GetTextureManager)
        .Method("GetFontManager", &CApplication::GetFontManager)
        .Method("GetAudioManager", &CApplication::GetAudioManager)
        .Method("GetWidgetManager", static_cast<gui::CWidgetManager& (CApplication::*)()>(&CApplication::GetWidgetManager))
        .Method("GetWidgetManager",
                static_cast<const gui::CWidgetManager& (CApplication::*)() const>(&CApplication::GetWidgetManager))
        .Method("GetDebugLevel", &CApplication::GetDebugLevel)
        .Method("SetDebugLevel", &ApplicationOps::SetDebugLevel)
        .Method("LimitFPS", &CApplication::LimitFPS);
}

// Both GetItem overloads bind to members directly, whereas fonts need an adapter for the const
// one.
CCl<CTextureManager>& RegisterTextureManager()
{
    return MakeCCl<CTextureManager>("CTextureManager")
        .Method("GetItem", static_cast<CTexture* (CTextureManager::*)(const char*)>(&CTextureManager::GetItem))
        .Method("GetItem", static_cast<const CTexture* (CTextureManager::*)(const char*) const>(&CTextureManager::GetItem))
        .Method("GetItemId", &CTextureManager::GetItemId)
        .Method("PreloadSurfacesByPrefix", &CTextureManager::PreloadSurfacesByPrefix)
        .Method("StopSurfacesPreloading", &CTextureManager::StopSurfacesPreloading)
        .Method("UnloadAllOnDemandSurfaces", &CTextureManager::UnloadAllOnDemandSurfaces);
}

CCl<CFontManager>& RegisterFontManager()
{
    return MakeCCl<CFontManager>("CFontManager")
        .Method("GetItem", static_cast<CFont* (CFontManager::*)(const char*)>(&CFontManager::GetItem))
        .Method("GetItem", &FontManagerOps::GetItem)
        .Method("GetItemId", &FontManagerOps::GetItemId);
}

// Calls overloaded by handle and by name go through AudioOps, and the rest bind to CAudioManager
// members as they are. Only one Play overload is exposed: it takes a name, two floats, two ints
// and a float, and gives an unsigned, the type the by-handle calls take.
CCl<CAudioManager>& RegisterAudioManager()
{
    using O = AudioOps;
    return MakeCCl<CAudioManager>("CAudioManager")
        .Method("IsAudioAvailable", &CAudioManager::IsAudioAvailable)
        .Method("PauseAll", &CAudioManager::PauseAll)
        .Method("GetGlobalVolume", &CAudioManager::GetGlobalVolume)
        .Method("SetGlobalVolume", &CAudioManager::SetGlobalVolume)
        .Method("SetVolume", &O::SetVolumeByHandle)
        .Method("SetVolume", &O::SetVolumeByName)
        .Method("GetVolume", &O::GetVolumeByHandle)
        .Method("GetVolume", &O::GetVolumeByName)
        .Method("GetMaxVolume", &CAudioManager::GetMaxVolume)
        .Method("GetPosition", &CAudioManager::GetPosition)
        .Method("SetPosition", &CAudioManager::SetPosition)
        .Method("GetPriority", &O::GetPriority)
        .Method("GetRepeatCount", &O::GetRepeatCount)
        .Method("GetBalance", &O::GetBalance)
        .Method("GetSpeed", &O::GetSpeed)
        .Method("GetLength", &O::GetLength)
        .Method("Play", static_cast<unsigned (CAudioManager::*)(const Name&, float, float, int, int, float)>(
                            &CAudioManager::Play))
        .Method("StopAll", &CAudioManager::StopAll)
        .Method("Stop", &O::StopByHandle)
        .Method("Stop", &O::StopByName)
        .Method("IsSound", &O::IsSoundByName)
        .Method("IsSound", &O::IsSoundByHandle)
        .Method("SetGroupVolume", &CAudioManager::SetGroupVolume)
        .Method("GetGroupVolume", &CAudioManager::GetGroupVolume)
        .Method("StopGroup", &CAudioManager::StopGroup)
        .Method("UnloadAllOnDemandSounds", &CAudioManager::UnloadAllOnDemandSounds);
}

} // namespace

void BindCoreModule(CLua& lua)
{
    // Opens the binding bracket on this host; everything below is declared and exported inside it,
    // and EndBinding closes it.
    CHost::BeginBinding(&lua);

    NamespaceDeclaration* ns = MakeNamespaceDeclaration("core");
    // Enumerators are passed as doubles, so scripts see plain numbers, from ZQ_Unknown 0 up to
    // ZQ_iPhone 3.
    ns->AddConstant(MakeConstant("ZQ_Unknown", static_cast<double>(ZQ_Unknown)))
        .AddConstant(MakeConstant("ZQ_Windows", static_cast<double>(ZQ_Windows)))
        .AddConstant(MakeConstant("ZQ_MacOSX", static_cast<double>(ZQ_MacOSX)))
        .AddConstant(MakeConstant("ZQ_iPhone", static_cast<double>(ZQ_iPhone)));
    // Time and settings classes come from their own units and are added before the managers and
    // CApplication, whose GetSettings returns CSettings.
    DeclareTimeClasses(ns);
    DeclareSettingsClasses(ns);
    ns->AddClass(RegisterAudioManager()).AddClass(RegisterFontManager()).AddClass(RegisterTextureManager());
    ns->AddClass(RegisterApplication());
    // Fixed at ZQ_Windows, 1, and not detected from the machine the code runs on.
    ns->AddConstant(MakeConstant("g_ZQPlatform", static_cast<double>(ZQ_Windows)));
    // Read now: a host bound before the application exists sees nil.
    ns->AddConstant(MakeConstant("g_Application", core::g_Application));

    // Every module uses the same root name, so this namespace is reached as zq.core.
    NamespaceDeclaration* root = MakeNamespaceDeclaration("zq");
    root->AddNamespace(ns);
    lua.ExportDeclarations(root);
    CHost::EndBinding();
}

} // namespace zq::lua
