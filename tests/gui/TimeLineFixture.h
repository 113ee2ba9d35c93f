#pragma once

// A timeline loaded the way a layout declares it, at (100, 100) in the main window: 600 x 200, ten
// seconds at 10 frames per second (100 frames) and 5 pixels a frame after a scale offset of 20.
// The labels column is 100 wide and the ruler 30 high, so in screen coordinates frame f lies at
// x = 220 + 5 f, the ruler at y 100..130 and row i at y 130 + 20 i. Key points are 10 x 10.

#include "GuiFixture.h"

#include "engine/graphics/Renderer.h"

#include "engine/gui/extra/TimeLineAnimationBarWidget.h"
#include "engine/gui/extra/TimeLineAnimationWidget.h"
#include "engine/gui/extra/TimeLineKeyPointWidget.h"
#include "engine/gui/extra/TimeLineScaleBarWidget.h"
#include "engine/gui/extra/TimeLineScaleDrawerWidget.h"
#include "engine/gui/extra/TimeLineWidget.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace guitest {

using zq::gui::CTimeLineWidget;
using Bar = CTimeLineWidget::CAnimationBarWidget;
using KeyPoint = CTimeLineWidget::CKeyPointWidget;

inline std::string TimeLineXml(const std::string& attributes = "length=\"10\" frames_per_second=\"10\" step_line=\"5\"",
                               const std::string& skip = "")
{
    const auto panel = [&](const char* id, const std::string& xml) { return skip == id ? std::string() : xml; };
    return "<time_line_widget id=\"timeline\" abs_pos=\"true\" x=\"100\" y=\"100\" width=\"600\" height=\"200\" " +
           attributes +
           " keypoint_image=\"tl_key\" anim_image_normal=\"tl_span\" anim_image_assigned=\"tl_span_on\""
           " anim_bar_image=\"tl_bar\" back_image=\"tl_back\" scale_bar_image=\"tl_scale\" thumb_image=\"tl_thumb\">" +
           panel("button_close", "<button_widget id=\"button_close\" abs_pos=\"true\" width=\"20\" height=\"20\"/>") +
           panel("panel_labels", "<image_widget id=\"panel_labels\" abs_pos=\"true\" width=\"10\" height=\"10\"/>") +
           panel("panel_main",
                 "<image_widget id=\"panel_main\" abs_pos=\"true\" x=\"100\" width=\"10\" height=\"10\">" +
                     panel("panel_scale",
                           "<image_widget id=\"panel_scale\" abs_pos=\"true\" width=\"10\" height=\"30\"/>") +
                     panel("panel_animations",
                           "<image_widget id=\"panel_animations\" abs_pos=\"true\" width=\"10\" height=\"10\"/>") +
                     "</image_widget>") +
           panel("panel_animation_bar",
                 "<image_widget id=\"panel_animation_bar\" abs_pos=\"true\" width=\"10\" height=\"20\"/>") +
           "<named_object name=\"vertical_scroll\"><vertical_scroll scroll_template=\"tl_v\" width=\"16\" "
           "height=\"100\"/></named_object>"
           "<named_object name=\"horizontal_scroll\"><horizontal_scroll scroll_template=\"tl_h\" width=\"100\" "
           "height=\"16\"/></named_object>"
           "</time_line_widget>";
}

inline const char* TimeLineTemplates()
{
    return "<GUITemplates><scroll_template id=\"tl_v\" vertical=\"true\"/><scroll_template id=\"tl_h\"/>"
           "</GUITemplates>";
}

class TimeLineFixture : public GuiFixture {
protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        DeclareTimeLineTextures();
    }

    void TearDown() override
    {
        m_Renderer.reset();
        GuiFixture::TearDown();
    }

    // A renderer on the recording device, in a scene.
    zq::graphics::CRenderer& Renderer()
    {
        if (!m_Renderer) {
            m_Renderer = std::make_unique<zq::graphics::CRenderer>();
            m_Renderer->SetSourceResolution(1024, 768);
            EXPECT_TRUE(m_Renderer->InitWindow(false, true, 1024, 768));
        }
        return *m_Renderer;
    }

    // The line list draws of the widget drawn alone, each as its two end points, and the other draws.
    struct Drawn {
        std::vector<std::pair<Vector<float>, Vector<float>>> lines;
        size_t textured = 0;
    };
    Drawn DrawAlone(zq::gui::CBaseWidget& widget)
    {
        zq::graphics::CRenderer& renderer = Renderer();
        EXPECT_TRUE(renderer.BeginScene());
        Calls().Clear();
        widget.Draw(renderer);
        renderer.Flush();
        renderer.EndScene();
        Drawn out;
        for (const auto& draw : Calls().Draws()) {
            if (draw.primitiveType != 2) {
                ++out.textured;
                continue;
            }
            for (size_t i = 0; i + 1 < draw.vertices.size(); i += 2)
                out.lines.emplace_back(Vector<float>(draw.vertices[i].x + 0.5f, draw.vertices[i].y + 0.5f),
                                       Vector<float>(draw.vertices[i + 1].x + 0.5f, draw.vertices[i + 1].y + 0.5f));
        }
        return out;
    }

    // With "test_font" for the ruler's labels.
    void DeclareTimeLineTextures()
    {
        Declare({{"tl_key", 40, 10, 0xFFFFFF00u},
                 {"tl_span", 40, 10, 0xFF0000FFu},
                 {"tl_span_on", 40, 10, 0xFF00FF00u},
                 {"tl_bar", 8, 8, 0xFF404040u},
                 {"tl_back", 8, 8, 0xFF202020u},
                 {"tl_scale", 8, 8, 0xFF303030u},
                 {"tl_thumb", 10, 30, 0xFFFF0000u},
                 {"tl_state", 4, 4, 0xFFFFFFFFu}},
                true);
    }

    boost::intrusive_ptr<CTimeLineWidget> Place(const std::string& xml = TimeLineXml())
    {
        auto timeline = LoadWidget<CTimeLineWidget>("time_line_widget", xml, TimeLineTemplates());
        m_Main->AddWidget(timeline);
        Frame();
        return timeline;
    }

    // A bar with key points at the frames.
    Bar* AddBar(CTimeLineWidget& timeline, int userData, const std::vector<int>& frames)
    {
        Bar* bar = timeline.AddAnimationBar(L"row " + std::to_wstring(userData), userData);
        EXPECT_NE(bar, nullptr);
        if (bar) {
            for (int f : frames)
                bar->InsertKeyPoint(f, false, f);
        }
        // The bar places its key points, then the spans follow them.
        Frame();
        Frame();
        return bar;
    }

    static std::vector<int> Frames(const Bar& bar)
    {
        std::vector<int> out;
        for (const auto& kp : bar.GetKeyPointList())
            out.push_back(kp->GetFrame());
        return out;
    }

    // "left-right" per span.
    static std::vector<std::string> Spans(const Bar& bar)
    {
        std::vector<std::string> out;
        for (const auto& span : bar.GetAnimationList())
            out.push_back(std::to_string(span->GetLeft()->GetFrame()) + "-" +
                          std::to_string(span->GetRight()->GetFrame()));
        return out;
    }

    static int FrameX(int frame) { return 220 + 5 * frame; }
    static int RowY(int row) { return 135 + 20 * row; }

private:
    std::unique_ptr<zq::graphics::CRenderer> m_Renderer;
};

} // namespace guitest
