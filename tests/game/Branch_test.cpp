/*
 * Tests a logo show that takes image paths, keeps as slides only the images that decode whole, and
 * shows them one at a time in the centre of a 1024 x 768 widget. Each logo fades in, holds, then
 * fades out. The fixture writes PNG logos of the wanted sizes into a temporary folder and adds the
 * show to the main window after one clock tick. Its helpers read the alpha of the image widget and
 * the width of the texture it shows. The tests advance time and run frames, or click, then check
 * which logo is shown and how opaque it is.
 */
#include "game/Branch.h"

#include "gui/GuiFixture.h"
#include "LogoFiles.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <string>
#include <vector>

using namespace guitest;
using tavo::CBranch;

namespace {

class BranchTest : public GuiFixture {
protected:
    // A PNG logo of that size in the temporary folder; its path.
    std::string Logo(const std::string& name, uint32_t width, uint32_t height)
    {
        const std::string path = m_Dir.File(name);
        // An expect, not an assert, because gtest's fatal asserts cannot be used in a function
        // that returns a value. A failed write is still recorded, and the path is returned anyway.
        EXPECT_TRUE(gametest::WriteLogo(path, width, height));
        return path;
    }

    CBranch::Ptr Show(const std::vector<std::string>& logos)
    {
        // The time manager's first update only starts its clock.
        Advance(20);
        CBranch::Ptr branch(new CBranch(logos));
        m_Main->AddWidget(branch);
        return branch;
    }

    static int Alpha(const CBranch& branch) { return branch.GetImageWidget()->GetColor().a; }
    static int ShownWidth(const CBranch& branch)
    {
        const auto* texture = branch.GetImageWidget()->GetImage().GetTexture();
        // Once no logo is shown the texture is null, and the width reads 0; the click test relies
        // on this.
        return texture ? texture->GetWidth() : 0;
    }

    zqtest::TempDir m_Dir;
};

TEST_F(BranchTest, LogosFadeInStayAndFadeOutOneAfterAnother)
{
    // Only two slides remain. The 2-wide sliver and none.png, which is never written, are both
    // left out, so the second logo shown is the 50-wide one.
    const CBranch::Ptr branch = Show({Logo("wide.png", 40, 30), Logo("sliver.png", 2, 30), m_Dir.File("none.png"),
                                      Logo("small.png", 50, 20)});
    EXPECT_EQ(branch->GetSlides().size(), 2u);
    EXPECT_EQ(branch->GetSize(), Vector<float>(1024, 768));
    EXPECT_EQ(ShownWidth(*branch), 40);
    // The logo is centred: (1024 - 40) / 2 = 492 and (768 - 30) / 2 = 369.
    EXPECT_EQ(branch->GetImageWidget()->GetOffset(), Vector<float>((1024 - 40) / 2.0f, (768 - 30) / 2.0f));

    struct Step {
        int ms; // time on from the step before
        int width, alpha;
    };
    // Fade-in over the first second, full until the last second, fade-out, then the next logo.
    const Step steps[] = {{0, 40, 0},    {500, 40, 127},  {500, 40, 255},  {2000, 40, 255},
                          {500, 40, 127}, {500, 50, 0},   {1000, 50, 255}};
    // The steps accumulate to 0, 500, 1000, 3000, 3500, 4000 and 5000 ms. Half-way through the
    // fade-in, 255 × 0.5 = 127.5 is seen as 127. At 4000 ms the first logo is gone and the 50-wide
    // logo begins at alpha 0.
    for (const Step& s : steps) {
        Advance(s.ms);
        Frame();
        SCOPED_TRACE(zq::core::CTimeManager::Instance().GetTime());
        EXPECT_EQ(ShownWidth(*branch), s.width);
        EXPECT_EQ(Alpha(*branch), s.alpha);
        EXPECT_FALSE(branch->IsFinished());
    }
    // The image widget takes the size of the new logo, not that of the first.
    EXPECT_EQ(branch->GetImageWidget()->GetSize(), Vector<float>(50, 20));
    // The second logo started at 4000 ms. One second in, two held and one out ends it at 8000 ms,
    // which is 5000 + 3000, so the show is finished and its colour is fully transparent.
    Advance(3000);
    Frame();
    EXPECT_TRUE(branch->IsFinished());
    EXPECT_EQ(branch->GetImageWidget()->GetColor().ToARGB(), 0u);
}

TEST_F(BranchTest, AClickSkipsTheLogoShowingAndTheLastClickEndsTheShow)
{
    const CBranch::Ptr branch = Show({Logo("a.png", 40, 30), Logo("b.png", 60, 30)});
    // The clock is 300 ms into the first logo's fade-in.
    Advance(300);
    EXPECT_GT(Alpha(*branch), 0);
    // The click skips to the second logo, which starts its own fade at alpha 0 and, like the
    // first, reaches 127 after 500 ms.
    User().Click(10, 10);
    EXPECT_EQ(ShownWidth(*branch), 60);
    EXPECT_EQ(Alpha(*branch), 0);
    Advance(500);
    EXPECT_EQ(Alpha(*branch), 127);

    // After these clicks the show is finished and no texture is left to show.
    User().Click(900, 700);
    User().Click(900, 700);
    EXPECT_TRUE(branch->IsFinished());
    EXPECT_EQ(ShownWidth(*branch), 0);
}

TEST_F(BranchTest, LogosThatDoNotDecodeWholeAreSkippedAndNoneEndsAtOnce)
{
    // The header promises 40 x 30, the picture data is cut short.
    std::string png = zqtest::ReadFile(Logo("cut.png", 40, 30));
    // Dropping the last 30 bytes keeps the header's 40 x 30 claim but leaves the picture
    // incomplete.
    png.resize(png.size() - 30);
    ASSERT_TRUE(zqtest::WriteFile(m_Dir.File("cut.png"), png));
    zqtest::LogCapture log;
    // Both paths are skipped: one is cut short and the other was never written. The log names the
    // cut one.
    const CBranch::Ptr branch = Show({m_Dir.File("cut.png"), m_Dir.File("missing.jpg")});
    EXPECT_TRUE(branch->GetSlides().empty());
    EXPECT_TRUE(log.Contains("cut.png' skipped")) << log.Text();
    // With no slides, a single frame is enough to end the show.
    Frame();
    EXPECT_TRUE(branch->IsFinished());
}

} // namespace
