// The data tools on inputs cut short or damaged: a picture, a font, declarations, a pack or a cache
// that decodes only in part ends the tool with the reason and status 1, and nothing is written.

#include "tools/ToolRun.h"
#include "tools/zqpack/PackBuilder.h"

#include "engine/graphics/TexturesLoader.h"

#include "support/SampleGame.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

namespace damagedinputs {

std::string Data(const std::string& name)
{
    return zqtest::ReadFile(std::string(ZQ_TEST_DATA_DIR) + "/" + name);
}

std::string FirstPart(const std::string& bytes, size_t percent)
{
    return bytes.substr(0, bytes.size() * percent / 100);
}

// The texture loader's cache of the declarations, as the game writes it.
std::string TexturesCache(const std::string& xml)
{
    zq::graphics::CTexturesLoader loader;
    EXPECT_TRUE(loader.LoadXml(xml.data(), xml.size()));
    return std::string(reinterpret_cast<const char*>(loader.GetImage()), loader.GetSize());
}

// The bytes with the first name record of the quest cache holding the name changed by one byte, its
// stored hash kept.
std::string WithAQuestNameChanged(std::string cache, const std::string& name)
{
    for (size_t at = cache.find(name + '\0'); at != std::string::npos; at = cache.find(name + '\0', at + 1)) {
        // Its length and capacity (88) before it.
        if (at >= 8 && static_cast<unsigned char>(cache[at - 8]) == name.size() && cache[at - 7] == 0 &&
            cache[at - 6] == 88 && cache[at - 5] == 0) {
            cache[at + 1] ^= 1;
            return cache;
        }
    }
    ADD_FAILURE() << "no name record of " << name;
    return cache;
}

// The sample game's folder copied as "game" into the folder (not the program), one of its files cut
// in half (or damaged as given); without its pack unless it is kept, so that the loose files are read.
void SampleGameWithACutFile(const std::string& folder, const std::string& cut, bool packed,
                            const std::function<std::string(const std::string&)>& damage = nullptr)
{
    namespace fs = std::filesystem;
    fs::create_directories(folder + "/game");
    for (const fs::directory_entry& entry : fs::directory_iterator(zqtest::BuiltGameFolder())) {
        const std::string name = entry.path().filename().string();
        if (name != "tavo" && (packed || name != "game.pack"))
            fs::copy(entry.path(), folder + "/game/" + name, fs::copy_options::recursive);
    }
    const std::string path = folder + "/game/" + cut;
    const std::string bytes = zqtest::ReadFile(path);
    ASSERT_TRUE(zqtest::WriteFile(path, damage ? damage(bytes) : FirstPart(bytes, 50)));
}

} // namespace damagedinputs

TEST(DamagedInputs, AToolRefusesAnInputThatDecodesOnlyInPartAndWritesNothing)
{
    using damagedinputs::FirstPart;
    using tooltest::Put;
    const std::string jpeg = damagedinputs::Data("images/valid-progressive-227x149.jpg");
    ASSERT_FALSE(jpeg.empty());
    // A PNG whose colour-space chunk's CRC is wrong: the picture decodes whole, the file is damaged.
    std::string png = tooltest::Picture(8);
    const size_t srgb = png.find("sRGB");
    ASSERT_NE(srgb, std::string::npos);
    png[srgb + 5] ^= 1;
    const std::string font = zqtest::ReadFile(std::string(ZQ_DEJAVU_FONTS_DIR) + "/DejaVuSans.ttf");
    const std::string pvr = tooltest::Quoted(ZQ_PVR_TOOL);
    const std::string alpha = tooltest::Quoted(ZQ_ALPHA_TOOL) + " game";
    // A game folder whose declarations name one picture, "name", with these bytes.
    const auto game = [](const std::string& name, const std::string& bytes) {
        return [=](const std::string& d) {
            Put(d + "/game/properties/resources.xml", tooltest::Declarations(name));
            Put(d + "/game/" + name, bytes);
        };
    };
    // A game folder whose pack holds a quest and a picture, cut short.
    const auto cutPack = [](const std::string& d) {
        zq::tools::CPackBuilder builder;
        ASSERT_TRUE(builder.AddFile("properties/resources.xml", tooltest::kOwnDeclarations));
        ASSERT_TRUE(builder.AddFile("properties/quest.xml",
                                    "<?xml version=\"1.0\"?>\n<Quest><level id=\"a\"><scene id=\"s\"/></level></Quest>"));
        ASSERT_TRUE(builder.AddFile("a.png", tooltest::Picture()));
        std::string bytes;
        ASSERT_TRUE(builder.Build(bytes)) << builder.GetError();
        Put(d + "/game/game.pack", FirstPart(bytes, 90));
        // The loose files the game would read in its place.
        Put(d + "/game/properties/resources.xml", tooltest::kOwnDeclarations);
        Put(d + "/game/a.png", tooltest::Picture());
    };
    tooltest::ExpectRefusals({
        {"zqpvr, a JPEG cut in half",
         [&](const std::string& d) { Put(d + "/half.jpg", FirstPart(jpeg, 50)); }, pvr + " half.jpg out.pvr",
         "zqpvr: half.jpg is damaged (Premature end of JPEG file); nothing written"},
        {"zqpvr, a PNG with a damaged chunk", [&](const std::string& d) { Put(d + "/in.png", png); },
         pvr + " in.png out.pvr", "zqpvr: in.png is damaged (sRGB: CRC error); nothing written"},
        {"zqpvr, a PNG cut short",
         [](const std::string& d) { Put(d + "/in.png", FirstPart(tooltest::Picture(8), 80)); },
         pvr + " in.png out.pvr", "zqpvr: in.png is not a picture this engine can decode (Read Error)"},
        {"zqpvr, a picture the engine refuses",
         [](const std::string& d) { Put(d + "/in.jpg", damagedinputs::Data("images/invalid-cmyk.jpg")); },
         pvr + " in.jpg out.pvr",
         "zqpvr: in.jpg is not a picture this engine can decode (CMYK pictures are not supported)"},
        {"zqalpha, a picture the engine refuses",
         game("a.jpg", damagedinputs::Data("images/invalid-cmyk.jpg")), alpha,
         "zqalpha: the picture \"a.jpg\" cannot be decoded (CMYK pictures are not supported)"},
        {"zqalpha, a JPEG cut in half", game("a.jpg", FirstPart(jpeg, 50)), alpha,
         "zqalpha: the picture \"a.jpg\" is damaged: Premature end of JPEG file"},
        {"zqalpha, a PNG with a damaged chunk", game("a.png", png), alpha,
         "zqalpha: the picture \"a.png\" is damaged: sRGB: CRC error"},
        {"zqalpha, a PNG cut short", game("a.png", FirstPart(tooltest::Picture(8), 80)), alpha,
         "zqalpha: the picture \"a.png\" cannot be decoded (Read Error)"},
        {"zqalpha, a PVR cut short",
         game("a.pvr", FirstPart(damagedinputs::Data("images/valid-argb8888.pvr"), 80)), alpha,
         "zqalpha: the picture \"a.pvr\" cannot be read as PVR (the file holds "},
        {"zqalpha, the declarations cut short",
         [](const std::string& d) {
             Put(d + "/game/properties/resources.xml", FirstPart(tooltest::kOwnDeclarations, 60));
             Put(d + "/game/a.png", tooltest::Picture());
         },
         alpha, "zqalpha: no usable texture declarations in game: XML rejected at byte "},
        {"zqalpha, the declarations' cache cut short",
         [](const std::string& d) {
             Put(d + "/game/properties/resources.bindump",
                 FirstPart(damagedinputs::TexturesCache(tooltest::kOwnDeclarations), 60));
             Put(d + "/game/a.png", tooltest::Picture());
         },
         alpha,
         "zqalpha: no usable texture declarations in game: properties/resources.bindump is refused: its "
         "tables "
         "need "},
        // The picture's path with one byte changed, its hash kept: read as it is, it names no picture,
        // and the texture would be left out of a cache written all the same.
        {"zqalpha, a name in the declarations' cache changed",
         [](const std::string& d) {
             std::string cache = damagedinputs::TexturesCache(tooltest::kOwnDeclarations);
             ASSERT_EQ(cache.compare(16 + 8, 5, "a.png"), 0);
             cache[16 + 8] ^= 1;
             Put(d + "/game/properties/resources.bindump", cache);
             Put(d + "/game/a.png", tooltest::Picture());
         },
         alpha,
         "zqalpha: no usable texture declarations in game: properties/resources.bindump is refused: surface "
         "0 has a "
         "damaged path: it does not match the hash stored with it"},
        {"zqalpha, the pack cut short", cutPack, alpha, "zqalpha: game/game.pack is invalid: "},
        {"zqquest, the pack cut short", cutPack, tooltest::Quoted(ZQ_QUEST_TOOL) + " game",
         "zqquest: game.pack is invalid: "},
        {"zqpack, a pack cut short", cutPack, tooltest::Quoted(ZQ_PACK_TOOL) + " list game/game.pack",
         "zqpack: game/game.pack is invalid: "},
        {"zqfontgen, a font cut short",
         [&](const std::string& d) { Put(d + "/cut.ttf", FirstPart(font, 95)); },
         tooltest::Quoted(ZQ_FONT_TOOL) + " --font cut.ttf --size 12 --name f --out out",
         "zqfontgen: the font cut.ttf is cut short: its table '"},
        {"zqfontgen, a file FreeType does not take for a font",
         [](const std::string& d) { Put(d + "/none.ttf", std::string(1000, 'x')); },
         tooltest::Quoted(ZQ_FONT_TOOL) + " --font none.ttf --size 12 --name f --out out",
         "zqfontgen: cannot read the font none.ttf (unknown file format)"},
        {"zqfontgen, its declarations cut short",
         [](const std::string& d) { Put(d + "/out/fonts.xml", "<?xml version=\"1.0\"?>\n<fonts><font id"); },
         tooltest::Quoted(ZQ_FONT_TOOL) + " --font '" + ZQ_DEJAVU_FONTS_DIR +
             "/DejaVuSans.ttf' --size 12 --name f --out out",
         "zqfontgen: out/fonts.xml is not XML the engine reads"},
    });
}

// The texture declarations' cache is read in place of their XML, as the game reads it: a whole cache
// makes the XML beside it, even cut short, no input of zqalpha's.
TEST(DamagedInputs, ZqalphaReadsAWholeCacheInPlaceOfTheDeclarations)
{
    zqtest::TempDir folder;
    tooltest::Put(folder.File("game/properties/resources.bindump"),
                  damagedinputs::TexturesCache(tooltest::kOwnDeclarations));
    tooltest::Put(folder.File("game/properties/resources.xml"), damagedinputs::FirstPart(tooltest::kOwnDeclarations, 60));
    tooltest::Put(folder.File("game/a.png"), tooltest::Picture());
    const tooltest::ToolRun run = tooltest::RunTool(folder.Path(), tooltest::Quoted(ZQ_ALPHA_TOOL) + " game");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_FALSE(zqtest::ReadFile(folder.File("game/properties/texturesalpha.bindump")).empty());
}

// A tool that runs the game (zqshot, zqplaythrough) keeps nothing of a run whose game met a file cut
// short or damaged: a picture the game shows as far as it decodes, one it refuses, a pack it refuses,
// or a quest cache whose level it refuses; it says what the game met, which also tells why a level
// did not start.
TEST(DamagedInputs, AToolThatRunsTheGameKeepsNothingOfARunThatMetADamagedFile)
{
    const auto hallRenamed = [](const std::string& cache) {
        return damagedinputs::WithAQuestNameChanged(cache, "hall");
    };
    const struct {
        const char* what;
        const char* cut; // in the sample game's folder
        bool packed;     // the folder keeps its pack
        std::string command;
        const char* reason;
        std::function<std::string(const std::string&)> damage = nullptr; // else cut in half
    } cases[] = {
        {"zqshot menu, a logo", "branch/logo1.jpg", false, tooltest::Quoted(ZQ_SHOT_TOOL) + " menu game shot.png",
         "zqshot: the game logged [imagelib][2]: JPEG \"branch/logo1.jpg\": Premature end of JPEG file"},
        {"zqshot hall, the hall's picture", "pictures/quest/hall.png", false,
         tooltest::Quoted(ZQ_SHOT_TOOL) + " hall game shot.png",
         "zqshot: the game logged [imagelib][3]: Cannot decode PNG \"pictures/quest/hall.png\""},
        {"zqshot, the pack", "game.pack", true, tooltest::Quoted(ZQ_SHOT_TOOL) + " hall game shot.png",
         "zqshot: game/game.pack is invalid: "},
        {"zqplaythrough, a logo", "branch/logo1.jpg", false, tooltest::Quoted(ZQ_PLAYTHROUGH_TOOL) + " game out",
         "zqplaythrough: the game logged [imagelib][2]: JPEG \"branch/logo1.jpg\": Premature end of JPEG file"},
        {"zqshot hall, a name in the quest cache", "properties/quest.bindump", false,
         tooltest::Quoted(ZQ_SHOT_TOOL) + " hall game shot.png",
         "zqshot: the game logged [quest][3]: quest cache: damaged name: it does not match the hash stored with it "
         "at byte ",
         hallRenamed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        zqtest::TempDir folder;
        damagedinputs::SampleGameWithACutFile(folder.Path(), c.cut, c.packed, c.damage);
        tooltest::ExpectRefused(folder.Path(), c.command, c.reason);
    }
}
