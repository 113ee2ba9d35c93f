/*
 * Runs all sound playback through one manager that is created lazily. Construction attaches its
 * group timer and loads the audio library. LoadSoundDeclarations then fills m_SoundTypes, and Play
 * creates a CSound in m_Sounds, under a new handle, that points at its type. Update, called each
 * frame, is the only place instances leave m_Sounds: stopped ones are erased and their priority
 * use released, and the rest are stepped. Changes to the global, group or ducking volumes make the
 * affected instances recompute their volume through ApplyVolume, and m_Priorities counts the
 * playing instances per priority so that ducking follows them.
 */
#include "engine/sound/AudioManager.h"

#include "engine/core/Application.h"
#include "engine/core/GroupTimer.h"
#include "engine/core/Log.h"
#include "engine/core/TickCount.h"
#include "engine/core/TimeManager.h"
#include "engine/misc/FormatText.h"
#include "engine/platform/sys/AtomicFile.h"
#include "engine/platform/sys/FileSystem.h"
#include "engine/sound/AudioLibrary.h"
#include "engine/sound/SoundsLoader.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace zq::core {

namespace {

using sound::CSound;
using sound::CSoundType;

CAudioManager* g_Manager = nullptr;

const char* const kGroupTimerName = "AudioManager";
// Milliseconds between statistics files, compared with differences of GetTickCountMs in Update.
constexpr uint32_t kStatInterval = 5000;

// The letter of the next statistics file: 'A', 'B', ... (8 bits, wrapping).
uint8_t g_StatCounter = 65;

} // namespace

// Built on the first call; after DestroyInstance the next call builds a new manager, which loads
// the library again.
CAudioManager& CAudioManager::Instance()
{
    if (!g_Manager)
        g_Manager = new CAudioManager();
    return *g_Manager;
}

void CAudioManager::DestroyInstance()
{
    delete g_Manager;
    g_Manager = nullptr;
}

CAudioManager::CAudioManager()
{
    GetGroupTimer();
    m_Available = sound::LoadBass();
}

// Instances and types are cleared before UnloadBass, so anything their destructors do through the
// library still finds it loaded; the priority and group maps hold only numbers.
CAudioManager::~CAudioManager()
{
    StopAll(0.0f);
    m_Sounds.clear();
    m_SoundTypes.clear();
    sound::UnloadBass();
    m_Priorities.clear();
    m_Groups.clear();
}

CGroupTimer* CAudioManager::GetGroupTimer()
{
    // The group can go under the manager (a script destroys it, tests make the time tree anew): a
    // new one takes its place.
    if (!m_GroupTimer.Get())
        m_GroupTimer.Reset(CTimeManager::Instance().AttachGroupTimer(kGroupTimerName, nullptr));
    return m_GroupTimer.Get();
}

void CAudioManager::LoadSoundDeclarations(const CSoundsLoader& sounds)
{
    // Without a device nothing can play. On-demand samples would otherwise be registered unread and
    // hand out handles of instances that never sound: with no sound type every play answers 0.
    if (!m_Available) {
        diag::CLog::Instance().Print("sound", diag::LogWarning, "Audio is not available, sounds are not loaded");
        return;
    }
    const SoundRecord* records = sounds.GetRecords();
    // A loader without records counts as empty.
    const uint32_t count = records ? sounds.GetCount() : 0;
    for (uint32_t i = 0; i < count; ++i) {
        const SoundRecord& record = records[i];
        CSoundType type;
        // Either the manager-wide switch or the record's own flag makes the sample load on demand.
        const bool onDemand = m_LoadOnDemand || record.loadOnDemand != 0;
        // A record whose sample fails to load is skipped and leaves no type, so playing its id
        // answers 0.
        if (!type.Load(record.file.c_str(), record.maxConcurrent, onDemand))
            continue;
        // Creates the group at volume 100 only when it is new; a volume set earlier is kept.
        EnsureGroup(record.group);
        type.SetGroupName(record.group);
        type.SetBalance(record.balance, 0.0f, 0.0f);
        type.SetVolume(record.volume, 0.0f, 0.0f);
        type.SetPriority(record.priority);
        type.SetRepeatCount(record.repeat);
        type.SetPlayDelay(record.minInterval);
        type.SetSpeed(record.speed);
        // A repeated id replaces the earlier type. Elements of std::map never move, so the type
        // pointers held by instances and compared in GetSoundTypeName stay valid while the entry
        // lives.
        m_SoundTypes[record.id] = type;
    }
}

CSound* CAudioManager::Find(unsigned handle)
{
    const auto it = m_Sounds.find(handle);
    return it != m_Sounds.end() ? &it->second : nullptr;
}

const CSound* CAudioManager::Find(unsigned handle) const
{
    const auto it = m_Sounds.find(handle);
    return it != m_Sounds.end() ? &it->second : nullptr;
}

CSoundType* CAudioManager::FindType(const Name& name)
{
    // An empty name is never a sound type, whatever the map holds.
    if (name.empty())
        return nullptr;
    const auto it = m_SoundTypes.find(name);
    return it != m_SoundTypes.end() ? &it->second : nullptr;
}

const CSoundType* CAudioManager::FindType(const Name& name) const
{
    if (name.empty())
        return nullptr;
    const auto it = m_SoundTypes.find(name);
    return it != m_SoundTypes.end() ? &it->second : nullptr;
}

unsigned CAudioManager::Play(const Name& name, float balance, float volume, int priority, int repeatCount,
                             float speed)
{
    return Play(name, Name(), balance, volume, priority, repeatCount, speed);
}

unsigned CAudioManager::Play(const Name& name, const Name& group, float balance, float volume, int priority,
                             int repeatCount, float speed)
{
    CSoundType* type = FindType(name);
    // A refused start takes no handle, since the counter moves only after this check.
    if (!type || !type->CanStart())
        return 0;
    const unsigned handle = static_cast<unsigned>(++m_LastHandle);
    CSound& sound = m_Sounds.try_emplace(handle, type).first->second;
    if (!group.empty())
        sound.SetGroupName(group);
    sound.Start(balance, volume, priority, repeatCount, speed);
    // Started while the sound clock is paused: paused as deep as the others.
    const int depth = GetGroupTimer()->GetTotalPauseCount();
    // Pause is applied once per pause level: with the group timer paused twice, the new sound gets
    // two Pause calls.
    for (int i = 0; i < depth; ++i)
        Pause(handle, true);
    // Counted under the priority the instance has after Start; Update releases that count when it
    // erases the instance.
    AddPriorityUser(sound.GetPriority());
    return handle;
}

bool CAudioManager::IsSound(const Name& name) const
{
    return FindType(name) != nullptr;
}

bool CAudioManager::Stop(const Name& name, float fadeTime)
{
    const CSoundType* type = FindType(name);
    if (!type)
        return false;
    // Instances are matched by type address, so every playing instance of this type is stopped;
    // the answer is true even when none plays.
    for (auto& entry : m_Sounds) {
        if (entry.second.GetType() == type)
            Stop(entry.first, fadeTime);
    }
    return true;
}

bool CAudioManager::SetVolume(const Name& name, float volume, float duration, float delay)
{
    CSoundType* type = FindType(name);
    if (type)
        type->SetVolume(volume, duration, delay);
    return type != nullptr;
}

float CAudioManager::GetVolume(const Name& name) const
{
    const CSoundType* type = FindType(name);
    return type ? type->GetVolume() : 0.0f;
}

bool CAudioManager::ChangeVolume(const Name& name, float delta, float duration, float delay)
{
    CSoundType* type = FindType(name);
    if (type)
        type->ChangeVolume(delta, duration, delay);
    return type != nullptr;
}

bool CAudioManager::SetPriority(const Name& name, int priority)
{
    CSoundType* type = FindType(name);
    if (type)
        type->SetPriority(priority);
    return type != nullptr;
}

int CAudioManager::GetPriority(const Name& name) const
{
    const CSoundType* type = FindType(name);
    return type ? type->GetPriority() : 0;
}

bool CAudioManager::SetRepeatCount(const Name& name, int count)
{
    CSoundType* type = FindType(name);
    if (type)
        type->SetRepeatCount(count);
    return type != nullptr;
}

int CAudioManager::GetRepeatCount(const Name& name) const
{
    const CSoundType* type = FindType(name);
    return type ? type->GetRepeatCount() : 0;
}

bool CAudioManager::SetBalance(const Name& name, float balance, float duration, float delay)
{
    CSoundType* type = FindType(name);
    if (type)
        type->SetBalance(balance, duration, delay);
    return type != nullptr;
}

float CAudioManager::GetBalance(const Name& name) const
{
    const CSoundType* type = FindType(name);
    return type ? type->GetBalance() : 0.0f;
}

bool CAudioManager::SetSpeed(const Name& name, float speed)
{
    CSoundType* type = FindType(name);
    if (type)
        type->SetSpeed(speed);
    return type != nullptr;
}

float CAudioManager::GetSpeed(const Name& name) const
{
    const CSoundType* type = FindType(name);
    return type ? type->GetSpeed() : 0.0f;
}

bool CAudioManager::SetPlayDelay(const Name& name, float ms)
{
    CSoundType* type = FindType(name);
    if (type)
        type->SetPlayDelay(ms);
    return type != nullptr;
}

double CAudioManager::GetLength(const Name& name) const
{
    const CSoundType* type = FindType(name);
    return type ? type->GetLength() : 0.0;
}

bool CAudioManager::IsSound(unsigned handle) const
{
    return Find(handle) != nullptr;
}

bool CAudioManager::Pause(unsigned handle, bool pause)
{
    CSound* sound = Find(handle);
    if (!sound)
        return false;
    if (pause)
        sound->Pause();
    else
        sound->Resume();
    return true;
}

bool CAudioManager::Stop(unsigned handle, float fadeTime)
{
    CSound* sound = Find(handle);
    if (!sound)
        return false;
    // Fades the volume to 0 over the fade time alongside the stop; the instance stays in m_Sounds
    // until Update finds it stopped.
    SetVolume(handle, 0.0f, fadeTime, 0.0f);
    sound->Stop(fadeTime);
    return true;
}

bool CAudioManager::SetVolume(unsigned handle, float volume, float duration, float delay)
{
    CSound* sound = Find(handle);
    if (sound)
        sound->SetVolume(volume, duration, delay);
    return sound != nullptr;
}

float CAudioManager::GetVolume(unsigned handle) const
{
    const CSound* sound = Find(handle);
    return sound ? sound->GetVolume() : 0.0f;
}

float CAudioManager::GetMaxVolume(unsigned handle) const
{
    const CSound* sound = Find(handle);
    // The type's volume, not the instance's current one.
    return sound ? sound->GetType()->GetVolume() : 0.0f;
}

bool CAudioManager::ChangeVolume(unsigned handle, float delta, float duration, float delay)
{
    CSound* sound = Find(handle);
    if (sound)
        sound->ChangeVolume(delta, duration, delay);
    return sound != nullptr;
}

bool CAudioManager::SetPriority(unsigned handle, int priority)
{
    CSound* sound = Find(handle);
    if (!sound)
        return false;
    // Released under the old priority and counted under the new one, so a move from 3 to 5 lowers
    // 3's users by one and raises 5's; the second count reads the priority as SetPriority left it.
    RemovePriorityUser(sound->GetPriority());
    sound->SetPriority(priority);
    AddPriorityUser(sound->GetPriority());
    return true;
}

int CAudioManager::GetPriority(unsigned handle) const
{
    const CSound* sound = Find(handle);
    return sound ? sound->GetPriority() : 0;
}

bool CAudioManager::SetRepeatCount(unsigned handle, int count)
{
    CSound* sound = Find(handle);
    if (sound)
        sound->SetRepeatCount(count);
    return sound != nullptr;
}

int CAudioManager::GetRepeatCount(unsigned handle) const
{
    const CSound* sound = Find(handle);
    return sound ? sound->GetRepeatCount() : 0;
}

bool CAudioManager::SetBalance(unsigned handle, float balance, float duration, float delay)
{
    CSound* sound = Find(handle);
    if (sound)
        sound->SetBalance(balance, duration, delay);
    return sound != nullptr;
}

float CAudioManager::GetBalance(unsigned handle) const
{
    const CSound* sound = Find(handle);
    return sound ? sound->GetBalance() : 0.0f;
}

bool CAudioManager::SetSpeed(unsigned handle, float speed)
{
    CSound* sound = Find(handle);
    if (sound)
        sound->SetSpeed(speed);
    return sound != nullptr;
}

float CAudioManager::GetSpeed(unsigned handle) const
{
    const CSound* sound = Find(handle);
    return sound ? sound->GetSpeed() : 0.0f;
}

double CAudioManager::GetLength(unsigned handle) const
{
    const CSound* sound = Find(handle);
    return sound ? sound->GetLength() : 0.0;
}

double CAudioManager::GetPosition(unsigned handle) const
{
    const CSound* sound = Find(handle);
    return sound ? sound->GetPosition() : 0.0;
}

bool CAudioManager::SetPosition(unsigned handle, float position)
{
    CSound* sound = Find(handle);
    if (sound)
        sound->SetPosition(position);
    return sound != nullptr;
}

void CAudioManager::PauseAll(bool pause)
{
    for (auto& entry : m_Sounds)
        Pause(entry.first, pause);
}

void CAudioManager::PauseGroup(const Name& group, bool pause)
{
    for (auto& entry : m_Sounds) {
        CSound& sound = entry.second;
        if (!(sound.GetGroupName() == group))
            continue;
        // Only a change of state calls the sound, so pausing an already paused group calls
        // nothing.
        if (pause && !sound.IsPaused())
            sound.Pause();
        else if (!pause && sound.IsPaused())
            sound.Resume();
    }
}

void CAudioManager::StopAll(float fadeTime)
{
    // Goes through Stop(handle), so unlike StopGroup each sound's volume also fades to 0.
    for (auto& entry : m_Sounds)
        Stop(entry.first, fadeTime);
}

void CAudioManager::StopGroup(const Name& group, float fadeTime)
{
    for (auto& entry : m_Sounds) {
        if (entry.second.GetGroupName() == group)
            entry.second.Stop(fadeTime);
    }
}

void CAudioManager::EnsureGroup(const Name& group)
{
    // emplace leaves an existing entry unchanged.
    m_Groups.emplace(group, 100.0f);
}

void CAudioManager::SetGroupVolume(const Name& group, float volume)
{
    // Clamped to 0..100, so 150 becomes 100, and an unknown group gets an entry; every instance
    // then recomputes its volume, not only the group's.
    m_Groups[group] = sound::ClampFloat(volume, 0, 100);
    for (auto& entry : m_Sounds)
        entry.second.ApplyVolume();
}

float CAudioManager::GetGroupVolume(const Name& group) const
{
    const auto it = m_Groups.find(group);
    return it != m_Groups.end() ? it->second : 100.0f;
}

void CAudioManager::SetGlobalVolume(float volume)
{
    m_GlobalVolume = sound::ClampFloat(volume, 0, 100);
    for (auto& entry : m_Sounds)
        entry.second.ApplyVolume();
}

void CAudioManager::SetPriorityVolume(int priority, float percent)
{
    const auto it = m_Priorities.find(priority);
    if (it == m_Priorities.end()) {
        // A new priority with percent 0 needs no entry; an entry made here has no users yet, so it
        // adds nothing to GetPriorityVolume until AddPriorityUser counts one.
        if (percent != 0.0f) {
            m_Priorities[priority] = {0, percent};
            ApplyDucking(priority);
        }
        return;
    }
    if (it->second.second != percent) {
        it->second.second = percent;
        ApplyDucking(priority);
    }
}

float CAudioManager::GetPriorityVolume(int priority) const
{
    float sum = 0.0f;
    // upper_bound takes only strictly higher priorities, and only those with users count: with
    // 2:(1 user, 30), 5:(0, 50) and 7:(2, 20), priority 1 sums 30 + 20 = 50 and priority 5 gives
    // 20.
    for (auto it = m_Priorities.upper_bound(priority); it != m_Priorities.end(); ++it) {
        if (it->second.first != 0)
            sum += it->second.second;
    }
    return sum;
}

void CAudioManager::AddPriorityUser(int priority)
{
    const auto it = m_Priorities.find(priority);
    if (it == m_Priorities.end()) {
        // A new entry has percent 0, so its first user ducks nothing.
        m_Priorities[priority] = {1, 0.0f};
        return;
    }
    // Only the step from no users to one changes what lower priorities get, and only when a
    // percent is set.
    if (++it->second.first == 1 && it->second.second != 0.0f)
        ApplyDucking(priority);
}

void CAudioManager::RemovePriorityUser(int priority)
{
    const auto it = m_Priorities.find(priority);
    if (it == m_Priorities.end())
        return;
    // Entries are never erased, so a percent survives while no instance plays; an unknown priority
    // is ignored.
    if (--it->second.first == 0 && it->second.second != 0.0f)
        ApplyDucking(priority);
}

void CAudioManager::ApplyDucking(int priority)
{
    // Only instances below the changed priority recompute, matching GetPriorityVolume, which
    // counts a priority only for lower ones.
    for (auto& entry : m_Sounds) {
        if (entry.second.GetPriority() < priority)
            entry.second.ApplyVolume();
    }
}

void CAudioManager::UnloadAllOnDemandSounds()
{
    for (auto& entry : m_SoundTypes)
        entry.second.UnloadIfOnDemand();
}

bool CAudioManager::Update()
{
    for (auto it = m_Sounds.begin(); it != m_Sounds.end();) {
        CSound& sound = it->second;
        // Stopped instances are erased here and nowhere else, which releases their priority use;
        // erase returns the next iterator, so the loop advances without skipping one.
        if (sound.IsStopped()) {
            RemovePriorityUser(sound.GetPriority());
            it = m_Sounds.erase(it);
            continue;
        }
        sound.CheckEnd();
        sound.Update();
        ++it;
    }

    if (g_Application && g_Application->GetDebugLevel() >= CApplication::DebugHeavy) {
        const uint32_t now = GetTickCountMs();
        // The first heavy-debug frame only notes the time, and a file follows each time more than
        // 5000 ms have passed. The unsigned difference survives the tick counter's wrap: with
        // m_StatTime at 4294967000 and now at 4704, it is 5000.
        if (!m_StatNoted) {
            m_StatNoted = true;
            m_StatTime = now;
        } else if (now - m_StatTime > kStatInterval) {
            m_StatTime = now;
            WriteStatistics();
        }
    }
    return true;
}

void CAudioManager::WriteStatistics()
{
    // The letter counts on as a byte does, wrapping after 255; the bytes no file name can hold (the
    // end of the text, a folder's separator in either form) are passed over.
    char letter;
    do
        letter = static_cast<char>(g_StatCounter++);
    while (letter == '\0' || letter == '/' || letter == '\\');
    std::string text;
    for (const auto& entry : m_SoundTypes) {
        // Live instances are counted per type by address, types times instances in all; types with
        // none are left out, so the file may be empty.
        int live = 0;
        for (const auto& sound : m_Sounds) {
            if (sound.second.GetType() == &entry.second)
                ++live;
        }
        if (live > 0)
            text += misc::FormatText("%20s %i\n", entry.first.c_str(), live);
    }
    // For example sound_stat_A, relative to the working directory; a letter used again after
    // wrapping names the same path.
    const std::string path = std::string("sound_stat_") + letter;
    // A non-zero result is taken as an errno value and logged with its text.
    if (const int error = platform::AtomicFile::WriteWhole(path, text.data(), text.size()))
        diag::CLog::Instance().Print("sound", diag::LogError, "cannot write %s: %s", path.c_str(),
                                     std::strerror(error));
}

const char* CAudioManager::GetSoundTypeName(const CSoundType* type) const
{
    // A linear search by address, so a copy of a type held here still gives null.
    for (const auto& entry : m_SoundTypes) {
        if (&entry.second == type)
            return entry.first.c_str();
    }
    return nullptr;
}

} // namespace zq::core
