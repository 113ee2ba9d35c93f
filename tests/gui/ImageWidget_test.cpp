/*
 * Tests the image widget against a recording graphics device: the size a new widget takes from its
 * texture, how each stretch rule places the picture (its rectangle) in the widget as sizes change,
 * what drawing sends to the device, that clicks go through it to widgets below, and how loading
 * from a settings element picks the size. Every fixture widget shows one texture whose frame is 40
 * x 20. Worked numbers in the cases below come from that frame size.
 */
#include "WidgetTestSupport.h"
#include "graphics/GraphicsTestSupport.h"
#include "engine/graphics/Surface.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureInfo.h"
#include "engine/graphics/TexturesLoader.h"
#include "engine/gui/ImageWidget.h"
#include "engine/gui/WidgetFactory.h"
#include "engine/gui/WidgetLoad.h"
#include "support/ScopedPack.h"
#include "tools/zqpvr/PVRWriter.h"

#include <gtest/gtest.h>

#include <memory>

using namespace guitest;
using zq::graphics::CImage;
using zq::gui::CImageWidget;
using zq::misc::Rect;

namespace {

// SetUp makes a 64 x 32 surface but describes one frame of 40 x 20 covering the whole of it;
// widgets take the frame's 40 x 20, not the surface's size.
class ImageWidgetTest : public zqtest::RecordingDeviceTest {
protected:
    void SetUp() override
    {
        zqtest::RecordingDeviceTest::SetUp();
        zq::graphics::CSurface* surface = zq::core::CTextureManager::Instance().CreateSurface(64, 32);
        ASSERT_NE(surface, nullptr);
        zq::graphics::TextureInfo* info = zq::graphics::TextureInfo::Allocate(1);
        info->frameCount = 1;
        info->frameWidth = 40;
        info->frameHeight = 20;
        info->Rects()[0] = zq::graphics::UVRect(0, 0, 1, 1);
        m_Texture = std::make_unique<zq::graphics::CTexture>(surface, info);
    }

    // The texture is released before the base fixture's own teardown, the reverse of the order
    // SetUp built them in.
    void TearDown() override
    {
        m_Texture.reset();
        zqtest::RecordingDeviceTest::TearDown();
    }

    // A widget showing the 40 x 20 texture.
    CImageWidget::Ptr Make()
    {
        return CImageWidget::Ptr(new CImageWidget(CImage(m_Texture.get()), "img", 0, 0));
    }

    // Fits that scale the picture divide by the frame size, so the rectangle is compared within
    // 1e-4 rather than exactly.
    static void ExpectRect(const CImageWidget& w, const Rect<float>& expected, const std::string& what)
    {
        const Rect<float>& r = w.GetImage().GetRect();
        EXPECT_NEAR(r.x, expected.x, 1e-4) << what;
        EXPECT_NEAR(r.y, expected.y, 1e-4) << what;
        EXPECT_NEAR(r.width, expected.width, 1e-4) << what;
        EXPECT_NEAR(r.height, expected.height, 1e-4) << what;
    }

    std::unique_ptr<zq::graphics::CTexture> m_Texture;
};

TEST_F(ImageWidgetTest, NewWidgetTakesTheTextureSizeAndStartsDisabled)
{
    const CImageWidget::Ptr w = Make();
    EXPECT_EQ(w->GetSize(), zq::misc::Vector<float>(40, 20));
    // A new widget is disabled; the pass-through test relies on this to send clicks past it.
    EXPECT_TRUE(w->GetFlags() & CImageWidget::FlagDisabled);
    EXPECT_EQ(w->GetStretchType(), CImageWidget::StretchMaximum);

    // A name with no texture behind it leaves the widget with no texture and a size of 0 x 0.
    const CImageWidget::Ptr unnamed(new CImageWidget(zq::String<char, 88>("no_such_texture"), "img", 0, 0));
    EXPECT_EQ(unnamed->GetImage().GetTexture(), nullptr);
    EXPECT_EQ(unnamed->GetSize(), zq::misc::Vector<float>(0, 0));
}

TEST_F(ImageWidgetTest, StretchRulesFitTheTextureIntoTheWidget)
{
    struct Case {
        int type;
        float width, height;
        Rect<float> expected;
    };
    // Maximum fills the widget, and 7, no known rule, acts the same. Proportional in 100 x 100:
    // scale min(100/40, 100/20) = 2.5 gives 100 x 50 at y (100-50)/2 = 25. In 20 x 40: scale 0.5
    // gives 20 x 10 at y 15. OnlyDecrease shrinks the same way but never grows: 40 x 20 in 100 x
    // 100 sits at 30,40. No stretch centres 40 x 20 as it is, at -15,-5 in 10 x 10.
    const Case cases[] = {
        {CImageWidget::StretchMaximum, 100, 50, {0, 0, 100, 50}},
        {7, 100, 50, {0, 0, 100, 50}},
        {CImageWidget::StretchProportional, 100, 100, {0, 25, 100, 50}},
        {CImageWidget::StretchProportional, 20, 40, {0, 15, 20, 10}},
        {CImageWidget::StretchOnlyDecrease, 20, 40, {0, 15, 20, 10}},
        {CImageWidget::StretchOnlyDecrease, 100, 100, {30, 40, 40, 20}},
        {CImageWidget::StretchNo, 10, 10, {-15, -5, 40, 20}},
        {CImageWidget::StretchNo, 100, 60, {30, 20, 40, 20}},
    };
    for (const Case& c : cases) {
        const std::string what = "type " + std::to_string(c.type) + " " + std::to_string(c.width);
        const CImageWidget::Ptr w = Make();
        w->SetStretchType(static_cast<CImageWidget::StretchType>(c.type));
        // The picture is set again after the rule, so each case fits the texture from its own 40 x
        // 20 rather than whatever the earlier rule left.
        w->SetImage(CImage(m_Texture.get()));
        w->SetSize(c.width, c.height);
        ExpectRect(*w, c.expected, what);
        // Only the natural size is asked for by layouts.
        const zq::misc::Vector<float> preferred = w->GetPreferredSize();
        if (c.type == CImageWidget::StretchNo)
            EXPECT_EQ(preferred, zq::misc::Vector<float>(40, 20)) << what;
        else
            EXPECT_EQ(preferred, zq::misc::Vector<float>(0, 0)) << what;
    }
}

TEST_F(ImageWidgetTest, ResizesKeepTheShapeTheRulesLeave)
{
    // Proportional fits compose: several resizes end where one fit of the texture does.
    const CImageWidget::Ptr prop = Make();
    prop->SetStretchType(CImageWidget::StretchProportional);
    prop->SetSize(100, 100);
    prop->SetSize(30, 90);
    prop->SetSize(80, 60);
    // 100 x 100 gives 100 x 50, 30 x 90 gives 30 x 15, and 80 x 60 takes scale min(80/40, 60/20) =
    // 2: 80 x 40 at y (60-40)/2 = 10, the same as one fit of the texture.
    ExpectRect(*prop, {0, 10, 80, 40}, "proportional");

    // A picture shrunk to fit stays shrunk when the widget grows again, until a new picture.
    const CImageWidget::Ptr shrink = Make();
    shrink->SetStretchType(CImageWidget::StretchOnlyDecrease);
    shrink->SetSize(20, 20);
    // Scale min(20/40, 20/20) = 0.5: 20 x 10 at y (20-10)/2 = 5.
    ExpectRect(*shrink, {0, 5, 20, 10}, "shrunk");
    shrink->SetSize(100, 100);
    // The shrunk 20 x 10 is not enlarged in 100 x 100, only centred: (100-20)/2 = 40, (100-10)/2 =
    // 45.
    ExpectRect(*shrink, {40, 45, 20, 10}, "grown");
    shrink->SetImage(CImage(m_Texture.get()));
    ExpectRect(*shrink, {30, 40, 40, 20}, "new picture");

    // From filling the widget to natural size: the natural size is the widget's by then.
    const CImageWidget::Ptr fill = Make();
    fill->SetSize(90, 70);
    // Under Maximum the picture became 90 x 70; switching to StretchNo takes that as the natural
    // size, so it stays at 0,0 filling the widget.
    fill->SetStretchType(CImageWidget::StretchNo);
    ExpectRect(*fill, {0, 0, 90, 70}, "no stretch after maximum");
}

TEST_F(ImageWidgetTest, DrawsThePictureUnderItsChildren)
{
    zq::graphics::CRenderer renderer;
    renderer.SetSourceResolution(1024, 768);
    ASSERT_TRUE(renderer.InitWindow(false, true, 1024, 768));
    ASSERT_TRUE(renderer.BeginScene());

    Log log;
    const CImageWidget::Ptr w = Make();
    w->SetStretchType(CImageWidget::StretchNo);
    w->SetSize(100, 60);
    w->AddWidget(new LogWidget("child", log));
    Calls().Clear();
    w->Draw(renderer);
    renderer.Flush();
    // Bounds start past their far ends so the first vertex sets them. Each vertex lies half a
    // pixel up and left of the picture's edge; adding 0.5 gives the widget's coordinates back.
    float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
    size_t vertices = 0;
    for (const auto& draw : Calls().Draws()) {
        for (const auto& v : draw.vertices) {
            left = std::min(left, v.x + 0.5f);
            right = std::max(right, v.x + 0.5f);
            top = std::min(top, v.y + 0.5f);
            bottom = std::max(bottom, v.y + 0.5f);
            ++vertices;
        }
    }
    ASSERT_GT(vertices, 0u);
    // StretchNo centres 40 x 20 in 100 x 60: x 30..70, y 20..40.
    EXPECT_FLOAT_EQ(left, 30);
    EXPECT_FLOAT_EQ(top, 20);
    EXPECT_FLOAT_EQ(right, 70);
    EXPECT_FLOAT_EQ(bottom, 40);
    EXPECT_EQ(log, Log({"child draw"}));

    // Without a texture nothing reaches the device.
    const CImageWidget::Ptr empty(new CImageWidget(zq::String<char, 88>("no_such_texture"), "img", 0, 0));
    empty->SetSize(50, 50);
    Calls().Clear();
    empty->Draw(renderer);
    renderer.Flush();
    EXPECT_TRUE(Calls().Draws().empty());
    renderer.EndScene();
}

TEST_F(ImageWidgetTest, ClicksPassThroughToTheWidgetsBelow)
{
    Log log;
    const boost::intrusive_ptr<LogWidget> root(new LogWidget("root", log));
    root->passThrough = true;
    root->SetSize(200, 200);
    const boost::intrusive_ptr<LogWidget> below(new LogWidget("below", log, 1));
    below->SetSize(100, 100);
    root->AddWidget(below);
    const CImageWidget::Ptr image = Make();
    image->SetLayer(2);
    image->SetSize(100, 100);
    root->AddWidget(image);
    // Sorting puts the layer 2 image before the layer 1 widget, so the image is tried first at the
    // click point.
    root->SortWidgetsByLayer(true);
    ASSERT_EQ(root->GetWidgetList().front().get(), image.get());

    // The image covers 10,10 but is disabled, so the press goes on to the widget below, which logs
    // it.
    root->OnMouseDown(zq::misc::Vector<int>(10, 10), 0, 0, false);
    EXPECT_EQ(log, Log({"below down 10,10 0"}));
}

TEST_F(ImageWidgetTest, LoadSizesFromTheElementOrThePicture)
{
    const auto settings = ParseSettings("<w image=\"no_such_texture\" id=\"pic\" x=\"5\" y=\"6\"/>");
    const CImageWidget::Ptr w(
        dynamic_cast<CImageWidget*>(zq::gui::WidgetFactory::Instance().CreateObject("image_widget")));
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->GetFlags() & CImageWidget::FlagDisabled);
    const zq::gui::CWidgetLoad load(*w, settings->GetFirstChild(), zq::core::CSettingsGroup::Empty());
    EXPECT_STREQ(w->GetId().c_str(), "pic");
    EXPECT_EQ(w->GetOffset(), zq::misc::Vector<float>(5, 6));
    EXPECT_EQ(w->GetImage().GetTexture(), nullptr);
    // With no texture found and no size given, the loaded widget stays 0 x 0.
    EXPECT_EQ(w->GetSize(), zq::misc::Vector<float>(0, 0));

    // A widget that already has a size keeps it and fits the picture into it.
    const CImageWidget::Ptr sized = Make();
    sized->SetSize(80, 80);
    // The same element loaded into a widget already sized 80 x 80 leaves that size as it is.
    const zq::gui::CWidgetLoad sizedLoad(*sized, settings->GetFirstChild(), zq::core::CSettingsGroup::Empty());
    EXPECT_EQ(sized->GetSize(), zq::misc::Vector<float>(80, 80));
    EXPECT_EQ(sized->GetImage().GetTexture(), nullptr);
}

TEST_F(ImageWidgetTest, LoadTakesTheDeclaredTextureBySize)
{
    // A 24 x 12 picture declared as "pic".
    std::string pixels;
    // Encodes 24 x 12 pixels of one colour and builds the picture file from them; the pack serves
    // it at the path the resource list names.
    ASSERT_TRUE(zq::tools::CPVRWriter::EncodePixels(std::vector<uint32_t>(24 * 12, 0xFF336699u).data(), 24 * 12, 5,
                                                    pixels));
    zqtest::ScopedPack pack({{"p/pic.pvr", zq::tools::CPVRWriter::BuildPVR(24, 12, 5, pixels)}});
    const std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<resources>\n<surfaces>\n"
                            "<surface path=\"p/pic.pvr\"/></surfaces>\n"
                            "<group><image id=\"pic\" path=\"p/pic.pvr\"/></group></resources>\n";
    zq::graphics::CTexturesLoader loader;
    ASSERT_TRUE(loader.LoadXml(xml.data(), xml.size()));
    // The texture manager is built from the loader's list, so "pic" can be found by name from then
    // on.
    zq::core::CTextureManager::Instance().BuildFromDump(loader);
    ASSERT_NE(zq::core::CTextureManager::Instance().GetItem("pic"), nullptr);

    const auto settings = ParseSettings("<w image=\"pic\"/>");
    const CImageWidget::Ptr fresh(
        dynamic_cast<CImageWidget*>(zq::gui::WidgetFactory::Instance().CreateObject("image_widget")));
    ASSERT_NE(fresh, nullptr);
    const zq::gui::CWidgetLoad load(*fresh, settings->GetFirstChild(), zq::core::CSettingsGroup::Empty());
    EXPECT_EQ(fresh->GetSize(), zq::misc::Vector<float>(24, 12));
    ExpectRect(*fresh, {0, 0, 24, 12}, "fresh");

    // A picture shrunk earlier gets the texture's size back from Load before the rule fits it.
    const CImageWidget::Ptr sized = Make();
    sized->SetStretchType(CImageWidget::StretchOnlyDecrease);
    // OnlyDecrease shrinks 40 x 20 into 10 x 10 as 10 x 5, and 100 x 40 then leaves it at 10 x 5.
    sized->SetSize(10, 10);
    sized->SetSize(100, 40);
    const zq::gui::CWidgetLoad sizedLoad(*sized, settings->GetFirstChild(), zq::core::CSettingsGroup::Empty());
    EXPECT_EQ(sized->GetSize(), zq::misc::Vector<float>(100, 40));
    // Load brings the picture back to its 24 x 12 size; it fits 100 x 40 without growing, centred
    // at ((100-24)/2, (40-12)/2) = 38,14.
    ExpectRect(*sized, {38, 14, 24, 12}, "kept size");

    // The constructor by name takes the same size.
    const CImageWidget::Ptr named(new CImageWidget(zq::String<char, 88>("pic"), "img", 0, 0));
    EXPECT_EQ(named->GetSize(), zq::misc::Vector<float>(24, 12));
}

} // namespace
