#pragma once

#include "engine/graphics/Image.h"
#include "engine/misc/String.h"
#include "qe/Object.h"

namespace qe {

// A scene object showing one picture (possibly an animated texture), scaled to its size and centred
// on its position. Its hit test asks the pixel under the point.
class CImageObject : public CObject {
public:
    CImageObject() = default;
    // The image is copied with its texture and its own copy of the timer.
    CImageObject(const CImageObject&) = default;
    ~CImageObject() override;

    zq::misc::Vector<float> GetPos() const override;
    void SetPos(zq::misc::Vector<float> pos) override;
    float GetAngle() const override;
    void SetAngle(float angle) override;
    void Draw(zq::graphics::CRenderer* renderer) const override;
    bool IsContains(zq::misc::Vector<float> point) override;
    // Writes a child element "object" of the element given.
    void Save(zq::misc::CXmlElement& parent, bool stateOnly) override;
    void Load(zq::core::CSettingsGroup* group, bool stateOnly) override;
    CBaseSceneObject* Clone() override;

    // The texture resource of that name; the natural size becomes its frame size.
    void SetTextureId(zq::String<char, 88> id);
    const zq::String<char, 88>& GetTextureId() const { return m_ImageId; }
    void PlayFromStart();
    float GetTotalTime();
    const zq::graphics::CImage& GetImage() const { return m_Image; }

private:
    zq::graphics::CImage m_Image;
    zq::String<char, 88> m_ImageId;
};

} // namespace qe
