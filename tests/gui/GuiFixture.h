#pragma once

// What the widget tests share: the recording device, a main window that writes down the actions its
// widgets report, the widget manager with a user driving it, the test fonts, textures made from
// pixels (declared by name when a Load needs them) and the sounds the widgets ask for.

#include "GuiInput.h"
#include "WidgetTestSupport.h"
#include "graphics/GraphicsTestSupport.h"
#include "graphics/TextTestSupport.h"

#include "engine/core/ResourceDeclarations.h"
#include "engine/core/TimeManager.h"
#include "engine/graphics/FontManager.h"
#include "engine/graphics/Surface.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureInfo.h"
#include "engine/graphics/TexturesLoader.h"
#include "engine/gui/BaseWindow.h"
#include "engine/gui/Cursor.h"
#include "engine/gui/WidgetFactory.h"
#include "engine/gui/WidgetLoad.h"
#include "engine/gui/WidgetManager.h"
#include "engine/gui/WidgetSound.h"
#include "engine/core/Playback.h"
#include "engine/platform/sys/Clock.h"
#include "support/ScopedPack.h"
#include "tools/zqpvr/PVRWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace guitest {

// The sounds asked for since the last Take.
inline std::vector<std::string>& PlayedSounds()
{
    static std::vector<std::string> sounds;
    return sounds;
}

// The main window: writes "<action> <sender id>" for every report that reaches it.
class ActionWindow : public zq::gui::CBaseWindow {
public:
    explicit ActionWindow(Log& log) : CBaseWindow("main"), m_Log(log) {}
    void OnChildAction(const char* action, zq::gui::CWidget* sender) override
    {
        m_Log.push_back(std::string(action) + " " + (sender ? sender->GetId().c_str() : "null"));
    }

private:
    Log& m_Log;
};

class GuiFixture : public zqtest::RecordingDeviceTest {
protected:
    void SetUp() override
    {
        zqtest::RecordingDeviceTest::SetUp();
        zq::core::CTimeManager::DestroyInstance();
        zq::core::CTimeManager::Instance();
        zq::replay::CPlayback::Instance().Stop();
        zq::gui::SetWidgetSoundObserver([](const char* name) { PlayedSounds().push_back(name); });
        PlayedSounds().clear();
        m_Main->SetSize(1024, 768);
        m_Manager.SetScreenArea(zq::misc::Rect<float>(0, 0, 1024, 768), Vector<float>(1, 1));
        m_Manager.SetMainWindow(m_Main);
        m_Manager.Update();
    }

    void TearDown() override
    {
        m_Manager.Reset();
        m_Main.reset();
        m_Input.reset();
        m_Textures.clear();
        zq::core::CFontManager::DestroyInstance();
        m_Declarations.reset();
        m_Pack.reset();
        m_Font.Reset();
        zq::core::CTimeManager::DestroyInstance();
        zq::gui::SetWidgetSoundObserver(nullptr);
        zqtest::RecordingDeviceTest::TearDown();
    }

    // A frame of the widget tree.
    void Frame() { m_Manager.Update(); }

    // Time goes on by ms in frames of 20 ms at most.
    void Advance(int ms)
    {
        while (ms > 0) {
            const int step = ms < 20 ? ms : 20;
            m_Clock.Advance(step);
            zq::core::CTimeManager::Instance().Update();
            Frame();
            ms -= step;
        }
    }

    // An undeclared texture over a surface of the size; its pixels are the test's business.
    zq::graphics::CTexture* MakeTexture(uint16_t width, uint16_t height)
    {
        zq::graphics::CSurface* surface = zq::core::CTextureManager::Instance().CreateSurface(width, height);
        EXPECT_NE(surface, nullptr);
        zq::graphics::TextureInfo* info = zq::graphics::TextureInfo::Allocate(1);
        info->frameCount = 1;
        info->frameWidth = width;
        info->frameHeight = height;
        info->Rects()[0] = zq::graphics::UVRect(0, 0, 1, 1);
        m_Textures.push_back(std::make_unique<zq::graphics::CTexture>(surface, info));
        return m_Textures.back().get();
    }

    // Textures declared by name (solid colours), as the sample's resources.xml declares them.
    struct Declared {
        std::string name;
        uint32_t width, height, argb;
        // Extra attributes of the image declaration (frames, for instance), and pixels that are not
        // one colour.
        std::string attributes = std::string();
        std::function<uint32_t(uint32_t x, uint32_t y)> pixel = nullptr;
    };
    // With a font, "test_font" is declared too: DejaVu Sans 16 from the font generator, its atlas a
    // declared texture.
    void Declare(std::vector<Declared> textures, bool withFont = false)
    {
        zqtest::ScopedPack::Files files;
        std::string surfaces, images;
        if (withFont) {
            zq::tools::FontGenOptions options;
            options.fontPath = std::string(ZQ_DEJAVU_FONTS_DIR) + "/DejaVuSans.ttf";
            options.size = 16;
            options.name = "test_font";
            options.outDir = m_FontOut.Path();
            zq::tools::FontData data;
            zq::tools::CFontGenerator generator;
            ASSERT_TRUE(generator.Build(options, data)) << generator.GetError();
            std::vector<uint32_t> argb(data.atlasPixels.size() / 4);
            for (size_t i = 0; i < argb.size(); ++i) {
                const uint8_t* p = &data.atlasPixels[i * 4];
                argb[i] = uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
            }
            std::string pixels;
            ASSERT_TRUE(zq::tools::CPVRWriter::EncodePixels(argb.data(), argb.size(), 5, pixels));
            files.emplace_back("fonts/test_font.pvr",
                               zq::tools::CPVRWriter::BuildPVR(data.atlasWidth, data.atlasHeight, 5, pixels));
            files.emplace_back("fonts/test_font.xml", zq::tools::CFontDescription::Build(data));
            surfaces += "<surface path=\"fonts/test_font.pvr\"/>";
            images += "<image id=\"test_font_tex\" path=\"fonts/test_font.pvr\"/>";
        }
        for (const Declared& t : textures) {
            std::string pixels;
            std::vector<uint32_t> argb(t.width * t.height, t.argb);
            for (uint32_t i = 0; t.pixel && i < argb.size(); ++i)
                argb[i] = t.pixel(i % t.width, i / t.width);
            ASSERT_TRUE(zq::tools::CPVRWriter::EncodePixels(argb.data(), t.width * t.height, 5, pixels));
            const std::string path = "gui/" + t.name + ".pvr";
            files.emplace_back(path, zq::tools::CPVRWriter::BuildPVR(t.width, t.height, 5, pixels));
            surfaces += "<surface path=\"" + path + "\"/>";
            images += "<image id=\"" + t.name + "\" path=\"" + path + "\" " + t.attributes + "/>";
        }
        m_Pack = std::make_unique<zqtest::ScopedPack>(files);
        const std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<resources><surfaces>" + surfaces +
                                "</surfaces><group>" + images + "</group></resources>\n";
        zq::graphics::CTexturesLoader loader;
        ASSERT_TRUE(loader.LoadXml(xml.data(), xml.size()));
        zq::core::CTextureManager::Instance().BuildFromDump(loader);
        if (withFont) {
            const char* fonts = "<?xml version=\"1.0\"?><fonts><font id=\"test_font\" image=\"test_font_tex\" "
                                "file=\"fonts/test_font.xml\"/></fonts>";
            m_Declarations = std::make_unique<zq::core::CResourceDeclarations>();
            m_Declarations->LoadText(fonts, std::strlen(fonts), nullptr);
            int count = 0;
            zq::core::CFontManager::Instance().LoadAll(m_Declarations->GetRootGroup(), &count);
            ASSERT_NE(zq::core::CFontManager::Instance().GetItem("test_font"), nullptr);
        }
    }

    // DejaVu Sans 16 (Latin and Cyrillic), for widgets that need real text.
    zq::graphics::CFont* Font()
    {
        if (!m_FontMade) {
            std::string error;
            EXPECT_TRUE(m_Font.Make(16, error)) << error;
            m_FontMade = true;
        }
        return &m_Font.Font();
    }

    // The widget made by the factory and loaded from the first element of the XML text.
    template <typename T>
    boost::intrusive_ptr<T> LoadWidget(const char* type, const std::string& element,
                                       const std::string& templates = "<GUITemplates/>")
    {
        const auto e = ParseSettings(element);
        const auto t = ParseSettings(templates);
        boost::intrusive_ptr<T> widget(dynamic_cast<T*>(zq::gui::WidgetFactory::Instance().CreateObject(type)));
        EXPECT_NE(widget, nullptr) << type;
        if (widget) {
            const zq::gui::CWidgetLoad load(*widget, e->GetFirstChild(), t->GetFirstChild());
        }
        return widget;
    }

    static std::vector<std::string> TakeSounds()
    {
        std::vector<std::string> out;
        out.swap(PlayedSounds());
        return out;
    }

    Log TakeLog()
    {
        Log out;
        out.swap(m_Log);
        return out;
    }

    UserInput& User()
    {
        if (!m_Input)
            m_Input = std::make_unique<UserInput>(m_Manager);
        return *m_Input;
    }

    zq::platform::FakeClock m_Clock{1000.0};
    Log m_Log;
    boost::intrusive_ptr<ActionWindow> m_Main{new ActionWindow(m_Log)};
    zq::gui::CWidgetManager m_Manager;

private:
    std::unique_ptr<UserInput> m_Input;
    std::vector<std::unique_ptr<zq::graphics::CTexture>> m_Textures;
    std::unique_ptr<zqtest::ScopedPack> m_Pack;
    std::unique_ptr<zq::core::CResourceDeclarations> m_Declarations;
    zqtest::TempDir m_FontOut;
    zqtest::GeneratedFont m_Font;
    bool m_FontMade = false;
};

} // namespace guitest
