#pragma once

#include "engine/anim/Clip.h"
#include "engine/misc/String.h"
#include "qe/Object.h"

namespace qe {

// A scene object playing an animation clip, scaled to its size. Its hit test is the quadrilateral
// alone, or, with use alpha, the pixels of the clip's image objects and nested clips.
class CClipObject : public CObject {
public:
    CClipObject() = default;
    // The clip is copied with a clone of each of its objects.
    CClipObject(const CClipObject&) = default;
    ~CClipObject() override;

    zq::misc::Vector<float> GetPos() const override;
    void SetPos(zq::misc::Vector<float> pos) override;
    float GetAngle() const override;
    void SetAngle(float angle) override;
    // A hidden clip keeps running but makes no sound.
    void Update() override;
    void Draw(zq::graphics::CRenderer* renderer) const override;
    bool IsContains(zq::misc::Vector<float> point) override;
    // Writes a child element "object" of the element given.
    void Save(zq::misc::CXmlElement& parent, bool stateOnly) override;
    void Load(zq::core::CSettingsGroup* group, bool stateOnly) override;
    CBaseSceneObject* Clone() override;
    virtual zq::String<char, 88> GetClipId() const;

    // Loads the clip and shows the end of its play-once animations, silently, until it is played.
    void SetClipId(zq::String<char, 88> id);
    // The longest period of the play-once objects; -1 when there is none.
    float GetClipTime() const;
    void Play();
    void Stop();
    void Pause();
    void DisableSounds(bool off);
    void UseAlpha(bool use) { m_UseAlpha = use; }
    bool IsUsingAlpha() const { return m_UseAlpha; }
    const zq::misc::anim::CClip& GetClip() const { return m_Clip; }

private:
    zq::misc::anim::CClip m_Clip;
    zq::String<char, 88> m_ClipId;
    bool m_UseAlpha = false;
    bool m_SoundsOff = false;
};

} // namespace qe
