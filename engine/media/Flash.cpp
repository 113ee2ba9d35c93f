/*
 * Hosts windowless Flash controls. Each CFlash creates a control, taken from a module that is
 * loaded once for all objects or else the registered one, then wires in a site and an event sink
 * and loads its movie. Play, Pause, Resume and Stop move m_State among three states, and start,
 * pause or stop the movie's declared sound through the audio manager together with the control. A
 * file-wide list of live objects lets PauseAll reach every movie and lets the last destructor
 * unload the module. GetTexture locks the surface's device texture and has the control draw into
 * it.
 */
#include "engine/media/Flash.h"

#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureManager.h"
#include "engine/media/ControlSite.h"
#include "engine/media/FlashSink.h"
#include "engine/platform/flash/FlashControlFactory.h"
#include "engine/sound/AudioManager.h"

#include <algorithm>
#include <climits>
#include <cwchar>
#include <vector>

namespace zq::graphics {

using platform::flash::CFlashControlFactory;

namespace {

// Live objects in construction order, and whether "flash.ocx" is loaded.
std::vector<CFlash*> g_Live;
// Set only when LoadModule succeeds and cleared only when the last live object goes. Objects that
// exist at the same time therefore share one load, and each construction tries again while no load
// has succeeded.
bool g_ModuleLoaded = false;

// LoadMovie refuses a full path of this many wide characters or more, so the longest path it takes
// is one character shorter.
constexpr size_t kMaxPath = 260;

// Leading decimal digits with an optional sign; an empty or non-numeric text is 0.
long long ParseCount(const std::wstring& text)
{
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == L'-' || text[i] == L'+'))
        negative = text[i++] == L'-';
    long long value = 0;
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
        value = value * 10 + (text[i] - L'0');
        // The value is capped as digits arrive, so a long run of digits cannot overflow:
        // "99999999999" gives 2147483647, "-5x" gives -5 and "+" gives 0.
        if (value > INT_MAX)
            value = INT_MAX;
    }
    return negative ? -value : value;
}

} // namespace

CFlash::CFlash(const std::wstring& file, int width, int height, const zq::String<char, 88>& sound)
{
    // Registered before anything can fail, so the destructor's removal always finds it and
    // PauseAll reaches even a movie without a control.
    g_Live.push_back(this);

    CFlashControlFactory& factory = CFlashControlFactory::Get();
    if (!g_ModuleLoaded)
        g_ModuleLoaded = factory.LoadModule("flash.ocx");
    // Without the module it falls back to the registered control. The result may still be null,
    // and every method that uses the control checks for that.
    m_Control = g_ModuleLoaded ? factory.CreateFromModule() : factory.CreateRegistered();

    // The site and the sink each start with one reference, which this object holds and gives back
    // through Release in the destructor.
    m_Site = new CControlSite();
    m_Site->AddRef();
    m_Site->SetOwner(this);
    m_Sink = new CFlashSink(this);
    m_Sink->AddRef();

    // The control is given the site, set up and activated in place before any movie is loaded. An
    // event sink that won't connect only costs the events.
    if (m_Control) {
        m_Control->SetClientSite(m_Site);
        m_Control->SetWMode(L"Transparent");
        m_Control->SetScaleMode(2);
        m_Control->InPlaceActivate(m_Site);
        if (!m_Sink->Connect(m_Control.get()))
            diag::CLog::Instance().Print("flash", diag::LogWarning, "the Flash control takes no event sink");
    } else {
        diag::CLog::Instance().Print("flash", diag::LogWarning, "the Flash control cannot be created");
    }

    // Runs even without a control. LoadMovie then returns false, and the object stays stopped with
    // no texture.
    LoadMovie(file, width, height, sound);
}

CFlash::~CFlash()
{
    // The movie's sound ends with it; a looping one would otherwise play on for good.
    if (m_State != StateStopped && m_SoundHandle > 0)
        core::CAudioManager::Instance().Stop(static_cast<unsigned>(m_SoundHandle), 0);
    delete m_Texture;
    m_Texture = nullptr;
    // Disconnect calls Unadvise on the control, so it must run while the control still exists.
    m_Sink->Disconnect();
    m_Sink->Release();
    if (m_Control) {
        m_Control->Close();
        m_Control.reset();
    }
    // Released only after the control is closed and destroyed, because the control was given this
    // site as its client site.
    m_Site->Release();

    g_Live.erase(std::remove(g_Live.begin(), g_Live.end(), this), g_Live.end());
    // The last live object unloads the module; a later construction loads it again.
    if (g_Live.empty() && g_ModuleLoaded) {
        CFlashControlFactory::Get().FreeModule();
        g_ModuleLoaded = false;
    }
}

bool CFlash::LoadMovie(const std::wstring& file, int width, int height, const zq::String<char, 88>& sound)
{
    // A missing control or an empty name changes nothing, and the current movie keeps playing.
    if (!m_Control || file.empty())
        return false;

    std::wstring path = file;
    // A relative name is joined to the current directory. If that directory can't be read, the
    // name is used as given.
    if (core::IsRelativePath(path)) {
        std::wstring folder;
        if (core::GetCurrentDirectoryPath(folder)) {
            core::PathAppendInPlace(folder, path);
            path = folder;
        }
    }
    // Longer paths would be cut short into another file's name.
    if (path.size() >= kMaxPath) {
        diag::CLog::Instance().PrintW("flash", diag::LogError, L"movie path too long: %ls", path.c_str());
        return false;
    }
    // The size must fit the uint16_t surface dimensions below: 640 x 480 passes, while 0 x 480 and
    // 70000 x 480 fail.
    if (width < 1 || height < 1 || width > 0xFFFF || height > 0xFFFF) {
        diag::CLog::Instance().PrintW("flash", diag::LogError, L"movie %ls: bad size %i x %i", path.c_str(),
                                      width, height);
        return false;
    }

    // From here on the previous movie is stopped, even if the control refuses the new one.
    Stop();
    if (!m_Control->PutMovie(path)) {
        diag::CLog::Instance().PrintW("flash", diag::LogError, L"the Flash control refuses the movie %ls",
                                      path.c_str());
        return false;
    }

    m_Size = misc::Vector<int>(width, height);
    m_Sound = sound;
    // Play reads m_Sound, so the sound is stored first. Play does start the movie, because Stop
    // has left the state at stopped.
    Play();

    // The texture is rebuilt at the new size. If no surface is made, m_Texture stays null, and
    // GetTexture passes that null on.
    delete m_Texture;
    m_Texture = nullptr;
    CSurface* surface = core::CTextureManager::Instance().CreateSurface(static_cast<uint16_t>(width),
                                                                       static_cast<uint16_t>(height));
    if (surface)
        m_Texture = new CTexture(surface);
    else
        diag::CLog::Instance().Print("flash", diag::LogError, "no surface of %i x %i for a movie", width, height);

    m_Control->SetObjectRects(0, 0, width, height);
    return true;
}

void CFlash::Play()
{
    // Only a stopped movie starts; Resume continues a paused one.
    if (!m_Control || m_State != StateStopped)
        return;
    // Starting clears any pause nesting left over from before.
    m_PauseCount = 0;
    m_Control->Play();
    // A movie without a declared sound asks the audio manager for nothing.
    m_SoundHandle = 0;
    if (!m_Sound.empty()) {
        core::CAudioManager& audio = core::CAudioManager::Instance();
        m_SoundHandle = static_cast<int32_t>(audio.Play(m_Sound, -2, -2, -2, -2, -2));
        // The volume the manager reports for the new sound is kept, so that unmuting brings it
        // back.
        m_SoundVolume = audio.GetVolume(static_cast<unsigned>(m_SoundHandle));
    }
    // Applied at each start, so the new sound of a muted movie begins silent.
    ApplySoundVolume();
    m_State = StatePlaying;
}

void CFlash::Stop()
{
    if (!m_Control || m_State == StateStopped)
        return;
    // Rewinds to the first frame, so the next Play starts the movie from its beginning.
    m_Control->GotoFrame(0);
    m_Control->StopPlay();
    if (m_SoundHandle > 0)
        core::CAudioManager::Instance().Stop(static_cast<unsigned>(m_SoundHandle), 0);
    m_State = StateStopped;
}

void CFlash::Pause()
{
    if (!m_Control)
        return;
    // The count rises even when the movie is not playing, so each Pause needs its own Resume:
    // after two Pauses and one Resume the movie stays paused.
    ++m_PauseCount;
    if (m_State == StatePlaying) {
        m_Control->StopPlay();
        if (m_SoundHandle > 0)
            core::CAudioManager::Instance().Pause(static_cast<unsigned>(m_SoundHandle), true);
        m_State = StatePaused;
    }
}

void CFlash::Resume()
{
    if (!m_Control)
        return;
    // Only the Resume that brings the count to 0 plays the movie. An unmatched Resume would drive
    // the count below 0, and it is set back to 0 here.
    if (--m_PauseCount >= 1)
        return;
    m_PauseCount = 0;
    if (m_State == StatePaused) {
        m_Control->Play();
        if (m_SoundHandle > 0)
            core::CAudioManager::Instance().Pause(static_cast<unsigned>(m_SoundHandle), false);
        m_State = StatePlaying;
    }
}

void CFlash::Update()
{
    // A playing movie whose control has stopped by itself goes through Stop, which rewinds it and
    // ends its sound.
    if (m_Control && m_State == StatePlaying && !m_Control->IsPlaying())
        Stop();
}

CTexture* CFlash::GetTexture(bool redraw)
{
    // Without redraw, or with nothing to draw into, the texture is returned as it is, and that may
    // be null.
    if (!redraw || !m_Control || !m_Texture || !m_Texture->GetSurface())
        return m_Texture;
    platform::gfx::CGfxTexture* texture = m_Texture->GetSurface()->GetDeviceTexture();
    if (!texture)
        return m_Texture;
    platform::gfx::CGfxSurface* level = nullptr;
    // Level 0 is fetched and then released after the lock. If it can't be fetched, the call
    // returns without drawing.
    if (platform::gfx::Failed(texture->GetSurfaceLevel(0, &level)))
        return m_Texture;
    platform::gfx::LockedRect locked;
    // A failed lock skips the draw but still releases the level, and the texture keeps its
    // previous picture.
    if (!platform::gfx::Failed(texture->LockRect(0, &locked, 0))) {
        platform::flash::FlashDrawTarget target;
        target.bits = locked.bits;
        target.pitch = locked.pitch;
        // The target takes its size from the device texture, not from m_Size.
        target.width = texture->GetWidth();
        target.height = texture->GetHeight();
        m_Control->Draw(target);
        texture->UnlockRect(0);
    }
    level->Release();
    return m_Texture;
}

void CFlash::SetVariable(const std::wstring& name, const std::wstring& value)
{
    if (m_Control)
        m_Control->SetVariable(name, value);
}

std::wstring CFlash::GetVariable(const std::wstring& name)
{
    return m_Control ? m_Control->GetVariable(name) : std::wstring();
}

void CFlash::SetMute(bool mute)
{
    m_Muted = mute;
    ApplySoundVolume();
}

void CFlash::ApplySoundVolume()
{
    // Muting sets the sound to 0 while keeping m_SoundVolume, so unmuting restores it. Without a
    // positive handle there is nothing to set.
    if (m_SoundHandle > 0)
        core::CAudioManager::Instance().SetVolume(static_cast<unsigned>(m_SoundHandle), m_Muted ? 0.0f : m_SoundVolume,
                                                  0, 0);
}

int CFlash::GetTotalFrames()
{
    // -1 tells a missing control apart from a real frame count.
    return m_Control ? m_Control->TotalFrames() : -1;
}

int CFlash::GetCurrentFrame()
{
    return m_Control ? m_Control->CurrentFrame() : -1;
}

void CFlash::SetQuality(int index)
{
    static const wchar_t* const kNames[] = {L"Low", L"Medium", L"High"};
    if (m_Control && index >= 0 && index < 3)
        m_Control->SetQuality(kNames[index]);
}

void CFlash::PauseAll(bool pause)
{
    // A copy: a movie may not remove itself, but the list must not be walked while it changes.
    const std::vector<CFlash*> live = g_Live;
    for (CFlash* flash : live) {
        if (pause)
            flash->Pause();
        else
            flash->Resume();
        // The count lives in the movie itself: it is read back, parsed leniently and stepped, so
        // "2" becomes "3" on pause and "1" on resume. A missing variable reads as 0.
        const long long count = ParseCount(flash->GetVariable(L"pause_count")) + (pause ? 1 : -1);
        flash->SetVariable(L"pause_count", std::to_wstring(count));
    }
}

float CFlash::GetFlashVersion()
{
    // A throwaway control of the registered kind, closed once its version is read. It never comes
    // from the loaded module.
    std::unique_ptr<platform::flash::CFlashControl> control = CFlashControlFactory::Get().CreateRegistered();
    if (!control)
        return 0.0f;
    const int32_t version = control->FlashVersion();
    control->Close();
    // Read as 16.16 fixed point, so 655360 / 65536 gives 10.0. A version of 0 or below gives 0.
    return version > 0 ? static_cast<float>(version) / 65536.0f : 0.0f;
}

size_t CFlash::LiveCount()
{
    return g_Live.size();
}

bool CFlash::IsModuleLoaded()
{
    return g_ModuleLoaded;
}

} // namespace zq::graphics
