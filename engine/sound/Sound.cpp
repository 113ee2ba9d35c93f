/*
 * Runs one playing instance of a declared sound on a library channel. Start takes a channel from
 * its type, applies the parameters and joins the type's playing count. Update steps the volume,
 * balance and stop fades once per frame and pushes the result to the channel. CheckEnd replays or
 * stops the sound once the channel has finished. Pause and Resume nest through m_PausedCount, and
 * the type's playing count is left on the outermost pause and rejoined on the outermost resume, so
 * that the type's admission checks stay accurate.
 */
#include "engine/sound/Sound.h"

#include "engine/sound/AudioManager.h"
#include "engine/sound/SoundType.h"

namespace zq::sound {

namespace {

using namespace platform::audio;

} // namespace

// The instance starts with a copy of everything its type holds as a CBaseSound, including the
// type's group and volume.
CSound::CSound(CSoundType* type) : CBaseSound(*type), m_Type(type)
{
}

CSound::~CSound()
{
    // The playing count of the type is not touched here; only Stop and Pause lower it.
    if (m_Channel)
        g_Bass.BASS_ChannelStop(m_Channel);
}

void CSound::ChangeVolume(float delta, float duration, float delay)
{
    // Each override lets the base store the value, then sends it to the channel at once;
    // ApplyVolume also runs CheckEnd.
    CBaseSound::ChangeVolume(delta, duration, delay);
    ApplyVolume();
}

void CSound::SetPriority(int priority)
{
    CBaseSound::SetPriority(priority);
    ApplyVolume();
}

void CSound::SetBalance(float balance, float duration, float delay)
{
    CBaseSound::SetBalance(balance, duration, delay);
    ApplyVolume();
}

void CSound::SetSpeed(float speed)
{
    CBaseSound::SetSpeed(speed);
    ApplyVolume();
}

int CSound::GetEffectiveVolume() const
{
    const core::CAudioManager& manager = core::CAudioManager::Instance();
    // Priority ducking scales the sound's own volume. For example, volume 80 with a priority
    // volume of -50 gives 80 - 40 = 40; a group volume of 50 gives 20; a global volume of 100
    // keeps 20.
    float v = m_Volume + manager.GetPriorityVolume(m_Priority) * m_Volume / 100.0f;
    v = manager.GetGroupVolume(m_Group) / 100.0f * v;
    v = manager.GetGlobalVolume() / 100.0f * v;
    return static_cast<int>(ClampFloat(v, 0, 100));
}

void CSound::SendAttributes()
{
    // The playback rate is the speed times the sample's own rate: speed 1.5 on 44100 Hz gives
    // 66150.
    g_Bass.BASS_ChannelSetAttribute(m_Channel, kAttribFreq, m_Speed * m_BaseFrequency);
    g_Bass.BASS_ChannelSetAttribute(m_Channel, kAttribVolume, static_cast<float>(GetEffectiveVolume()) / 100.0f);
    g_Bass.BASS_ChannelSetAttribute(m_Channel, kAttribPan, m_Balance);
}

void CSound::ApplyVolume()
{
    SendAttributes();
    CheckEnd();
}

void CSound::CheckEnd()
{
    // While m_PausedCount is nonzero (including the 1 that Start holds during setup), the end of
    // the channel is ignored.
    if (m_PausedCount != 0 || g_Bass.BASS_ChannelIsActive(m_Channel) == kActivePlaying)
        return;
    if (m_Stopped) {
        Stop(0.0f);
        return;
    }
    // With a repeat count of 2, the first end lowers it to 1 and replays, and the second end
    // lowers it to 0 and stops. A count of -1 is never lowered.
    if (m_RepeatCount != -1) {
        --m_RepeatCount;
        if (m_RepeatCount <= 0) {
            Stop(0.0f);
            return;
        }
    }
    // Start raises the count again, so this keeps a replay from counting the same instance twice.
    m_Type->DecPlaying();
    Start(kKeep, kKeep, kKeep, kKeep, kKeep);
}

bool CSound::Start(float balance, float volume, int priority, int repeatCount, float speed)
{
    // A channel of a sample may have been handed to another instance after it ended (the library
    // then retires the old handle): take a new one rather than play on a dead handle.
    float rate = 0.0f;
    if (m_Channel && !g_Bass.BASS_ChannelGetAttribute(m_Channel, kAttribFreq, &rate))
        m_Channel = 0;
    if (!m_Channel)
        m_Channel = m_Type->GetChannel();
    if (!m_Channel)
        return false;
    // Holding 1 during setup keeps CheckEnd away from the half-set channel.
    m_PausedCount = 1;
    m_BaseFrequency = m_Type->GetBaseFrequency();
    // The base setters are used so that nothing reaches the channel before all values are set;
    // everything is sent once, below.
    CBaseSound::SetBalance(balance, 0.0f, 0.0f);
    SetVolumeValue(volume);
    CBaseSound::SetPriority(priority);
    CBaseSound::SetRepeatCount(repeatCount);
    CBaseSound::SetSpeed(speed);
    m_Type->IncPlaying();
    SendAttributes();
    // An endless sound is looped by the library, so its channel does not end and CheckEnd never
    // has to replay it.
    if (m_RepeatCount == -1)
        g_Bass.BASS_ChannelFlags(m_Channel, kFlagLoop, 0xFFFFFFFFu);
    // The second argument 1 restarts from the beginning; Resume passes 0 to continue.
    g_Bass.BASS_ChannelPlay(m_Channel, 1);
    m_PausedCount = 0;
    return true;
}

void CSound::Pause()
{
    if (!m_Channel)
        return;
    // Only the outermost pause leaves the playing count, so that nested pauses and resumes keep it
    // balanced.
    if (m_PausedCount == 0)
        m_Type->DecPlaying();
    for (SoundFade& fade : m_VolumeFades)
        fade.PauseTimer(true);
    m_BalanceFade.PauseTimer(true);
    ++m_PausedCount;
    g_Bass.BASS_ChannelPause(m_Channel);
}

void CSound::Resume()
{
    if (!m_Channel || m_PausedCount == 0)
        return;
    // Only the outermost resume re-asks the type for admission. If the limit or the minimum
    // interval refuses it, the sound stops; Stop then skips DecPlaying because the pause already
    // left the count.
    if (m_PausedCount == 1) {
        if (!m_Type->CanStart()) {
            Stop(0.0f);
            return;
        }
        m_Type->IncPlaying();
    }
    for (SoundFade& fade : m_VolumeFades)
        fade.PauseTimer(false);
    m_BalanceFade.PauseTimer(false);
    if (--m_PausedCount == 0)
        g_Bass.BASS_ChannelPlay(m_Channel, 0);
}

void CSound::Stop(float fadeTime)
{
    // A stop fade carries no amount; only its timing matters, and Update stops the sound when it
    // finishes.
    if (fadeTime != 0.0f) {
        m_StopFade = SoundFade(0.0f, fadeTime, 0.0f);
        return;
    }
    if (m_Channel) {
        g_Bass.BASS_ChannelStop(m_Channel);
        m_Channel = 0;
    }
    // The count is lowered only if this instance is still in it: a stopped or paused one has
    // already left.
    if (!m_Stopped && m_PausedCount == 0)
        m_Type->DecPlaying();
    m_Stopped = true;
    SetRepeatCount(0);
}

void CSound::Update()
{
    float total = 0.0f;
    bool changed = false;
    const bool hadVolumeFades = !m_VolumeFades.empty();
    // The steps of all volume fades are summed, and finished fades are removed as they are passed.
    for (auto it = m_VolumeFades.begin(); it != m_VolumeFades.end();) {
        total += it->Step();
        changed = true;
        if (it->IsFinished(-1.0f))
            it = m_VolumeFades.erase(it);
        else
            ++it;
    }
    if (hadVolumeFades)
        ChangeVolume(total, 0.0f, 0.0f);
    if (!m_BalanceFade.IsNull()) {
        const float step = m_BalanceFade.Step();
        SetBalance(m_Balance + step, 0.0f, 0.0f);
        changed = true;
        if (m_BalanceFade.IsFinished(-1.0f))
            m_BalanceFade = SoundFade();
    }
    if (!m_StopFade.IsNull()) {
        // The value of the step is ignored; stepping only advances the fade's last time, which
        // IsFinished reads.
        m_StopFade.Step();
        if (m_StopFade.IsFinished(-1.0f)) {
            Stop(0.0f);
            // After Stop the channel is 0, so no attributes are sent to it.
            changed = false;
        }
    }
    if (changed)
        ApplyVolume();
}

double CSound::GetLength() const
{
    return m_Type->GetLength();
}

double CSound::GetPosition() const
{
    if (!m_Channel)
        return 0.0;
    return g_Bass.BASS_ChannelBytes2Seconds(m_Channel, g_Bass.BASS_ChannelGetPosition(m_Channel, kPosByte)) * 1000.0;
}

bool CSound::SetPosition(float seconds)
{
    return g_Bass.BASS_ChannelSetPosition(m_Channel, g_Bass.BASS_ChannelSeconds2Bytes(m_Channel, seconds), kPosByte) !=
           0;
}

} // namespace zq::sound
