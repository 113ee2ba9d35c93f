#pragma once

// Shared by the quest model suites: the clip suites' time tree on a fake clock, recording renderer and
// textures ("puff": 16 x 8), the quest engine's singletons reset around each test, and a scene object
// that records its drawing.

#include "anim/ClipTestSupport.h"

#include "engine/core/Settings.h"
#include "engine/misc/XmlElement.h"
#include "engine/misc/XmlWriter.h"
#include "qe/Cursor.h"
#include "qe/EffectsList.h"
#include "qe/ImageObject.h"
#include "qe/LuaThreadManager.h"
#include "qe/SceneObject.h"

#include <boost/intrusive_ptr.hpp>

#include <string>
#include <vector>

namespace questtest {

using qe::CBaseSceneObject;
using zq::graphics::Color;
using zq::misc::Vector;

// A scene object that notes the renderer colour each time it draws.
class MarkObject : public qe::CSceneObject {
public:
    explicit MarkObject(const char* id, Vector<float> pos = Vector<float>(0.0f, 0.0f))
        : m_Pos(pos)
    {
        SetId(id);
    }
    Vector<float> GetPos() const override { return m_Pos; }
    void Draw(zq::graphics::CRenderer* renderer) const override { draws.push_back(renderer->GetColor()); }
    CBaseSceneObject* Clone() override { return new MarkObject(*this); }
    void Update() override { ++updates; }

    Vector<float> m_Pos;
    mutable std::vector<Color> draws;
    int updates = 0;
};

class QuestTest : public cliptest::ClipTest {
protected:
    void SetUp() override
    {
        cliptest::ClipTest::SetUp();
        MakeRenderer();
        ResetQuestSingletons();
    }
    void TearDown() override
    {
        ResetQuestSingletons();
        cliptest::ClipTest::TearDown();
    }

    static void ResetQuestSingletons()
    {
        qe::CEffectsList::DestroyInstance();
        qe::CLuaThreadManager::DestroyInstance();
        qe::CCursor::DestroyInstance();
    }

    // An image object showing "puff" at a position and size.
    static boost::intrusive_ptr<qe::CImageObject> Image(const char* id, Vector<float> pos = Vector<float>(50.0f, 50.0f),
                                                        Vector<float> size = Vector<float>(16.0f, 8.0f))
    {
        boost::intrusive_ptr<qe::CImageObject> image(new qe::CImageObject);
        image->SetId(id);
        image->SetTextureId("puff");
        image->SetPos(pos);
        image->SetSize(size);
        return image;
    }
};

// The settings reader wants the declaration line.
inline bool Parse(zq::core::CSettings& settings, const std::string& xml)
{
    return settings.ParseXml("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n" + xml);
}

// What Save writes under a top-level element of that name.
template <typename Saver>
std::string SavedText(const char* top, Saver save)
{
    zq::misc::CXmlWriter writer(false);
    {
        zq::misc::CXmlElement element(writer, top);
        save(element);
    }
    std::string text;
    writer.GetText(text);
    return text;
}

} // namespace questtest
