/*
 * Checks the byte image CClipsBuilder makes from clip XML, both by reading fields at hand-computed
 * offsets and by walking the same bytes through CClipsImage. The image opens with a header and a
 * directory sorted by name, made of 100-byte entries: a 96-byte fixed string and a block offset.
 * Each clip block holds its size, name and four floats, then its objects back to back, then a zero
 * end marker. Each object is a 276-byte common head (size, kind, id, position, contour, angle,
 * colour and more), then kind data, key points of 72 bytes and sounds of 100 bytes. The helpers
 * read little-endian values at byte offsets.
 */
#include "ClipsTestSupport.h"

#include "engine/anim/ClipsImage.h"
#include "support/LogCapture.h"

#include <functional>
#include <vector>

using namespace zqtest;

namespace {

// Reads count consecutive 4-byte floats, starting at byte at.
std::vector<float> Floats(const Bytes& b, std::size_t at, int count)
{
    std::vector<float> values;
    for (int i = 0; i < count; ++i)
        values.push_back(F32(b, at + 4 * i));
    return values;
}

// A fixed string's text, capacity and hash: the hash is the text's when the builder assigned it.
void ExpectString(const Bytes& b, std::size_t at, const char* text, uint16_t capacity = 88,
                  bool hashed = true)
{
    SCOPED_TRACE(text);
    EXPECT_EQ(Str(b, at), text);
    EXPECT_EQ(U16(b, at + 2), capacity);
    // A fixed string is an 8-byte head and then the text: capacity at +2, hash at +4, text from +8
    // with a zero terminator, 96 bytes for capacity 88. The 88-byte fields hold HashOf(text) only
    // where the builder set one, and 0 otherwise. The 56-byte text field is only checked to be
    // non-zero.
    if (capacity == 88)
        EXPECT_EQ(U16(b, at + 4), hashed ? HashOf(text) : 0);
    else
        EXPECT_NE(U16(b, at + 4), 0);
    EXPECT_EQ(U8(b, at + 8 + std::strlen(text)), 0);
}

// Colours as ColorAt returns them. An absent object colour gives all 255s, and an absent key point
// colour gives all zeros, as ReadsValuesAsDeclared shows.
const std::vector<int> kOpaqueWhite = {255, 255, 255, 255};
const std::vector<int> kTransparent = {0, 0, 0, 0};

} // namespace

TEST(ClipsBuilder, LaysOutTheFixtureFieldByField)
{
    const Bytes b = BuildImage(FixtureXml());
    // Worked size: an 8-byte header, two 100-byte directory entries up to 208, Alpha's 120-byte
    // block up to 328, and intro's 2464-byte block up to 2792.
    ASSERT_EQ(b.size(), 2792u);
    EXPECT_EQ(U32(b, 0), 0x01504C43u);
    EXPECT_EQ(b.substr(0, 3), "CLP");
    EXPECT_EQ(U32(b, 4), 2u);

    // Directory, ascending by name.
    ExpectString(b, 8, "Alpha");
    EXPECT_EQ(U32(b, 104), 208u);
    ExpectString(b, 108, "intro");
    EXPECT_EQ(U32(b, 204), 328u);

    // An empty clip: head and end marker only.
    EXPECT_EQ(U32(b, 208), 120u);
    ExpectString(b, 212, "Alpha");
    EXPECT_EQ(Floats(b, 308, 4), std::vector<float>({0, 0, 0, 0}));
    EXPECT_EQ(U32(b, 324), 0u);

    // Intro's 2464 bytes: 116 bytes of size, name and floats put the first object at 444. Objects
    // of 400, 616, 380, 372 and 576 bytes follow, then a 4-byte end marker.
    EXPECT_EQ(U32(b, 328), 2464u);
    ExpectString(b, 332, "intro");
    EXPECT_EQ(Floats(b, 428, 4), std::vector<float>({1.5f, 2, 640, 480}));

    {
        SCOPED_TRACE("path");
        const std::size_t o = 444;
        // 400 = 276 head + 52 bytes of kind data (a 4-byte head and two 24-byte points) + one
        // 72-byte key point, which therefore starts at o + 328.
        EXPECT_EQ(U32(b, o), 400u);
        EXPECT_EQ(U32(b, o + 4), 1u);
        ExpectString(b, o + 8, "route");
        EXPECT_EQ(Floats(b, o + 104, 2), std::vector<float>({3, 4}));
        EXPECT_EQ(Floats(b, o + 112, 9), std::vector<float>(9, 0.0f)); // contour and angle
        EXPECT_EQ(ColorAt(b, o + 148), kOpaqueWhite);
        for (std::size_t at : {156, 160, 164, 168})
            EXPECT_EQ(U32(b, o + at), 0u) << at;
        ExpectString(b, o + 172, "", 88, false);
        EXPECT_EQ(std::vector<int>({U8(b, o + 268), U8(b, o + 269), U8(b, o + 270), U8(b, o + 271),
                                    U8(b, o + 272), U8(b, o + 273), U8(b, o + 274), U8(b, o + 275)}),
                  std::vector<int>({0, 0, 1, 1, 0, 0, 0, 0}));
        // Closed, two points, then the points right after the kind data's head.
        EXPECT_EQ(U32(b, o + 276), 0x0201u);
        EXPECT_EQ(Floats(b, o + 280, 6), std::vector<float>({1, 2, 3, 4, 5, 6}));
        // Each point is six floats, 24 bytes, so the second one starts at o + 304.
        EXPECT_EQ(Floats(b, o + 304, 6), std::vector<float>({7, 8, 0, 0, 0, 0}));
        // The key point follows the points.
        EXPECT_EQ(I32(b, o + 328), 100);
        EXPECT_EQ(Floats(b, o + 332, 3), std::vector<float>({0, 0, 0.5f}));
        EXPECT_EQ(ColorAt(b, o + 380), kTransparent);
        EXPECT_EQ(U32(b, o + 396), 1u); // interpolate, then three zero bytes
    }
    {
        SCOPED_TRACE("image");
        const std::size_t o = 844;
        // 616 = 276 head + 96 kind data + two 72-byte key points + one 100-byte sound. So k0 is o
        // + 372 and the sound starts at o + 516.
        EXPECT_EQ(U32(b, o), 616u);
        EXPECT_EQ(U32(b, o + 4), 2u);
        ExpectString(b, o + 8, "hero");
        EXPECT_EQ(Floats(b, o + 104, 11), std::vector<float>({10, 20, 1, 2, 3, 4, 5, 6, 7, 8, 0.25f}));
        EXPECT_EQ(ColorAt(b, o + 148), std::vector<int>({0, 0, 0, 255}));
        EXPECT_EQ(U32(b, o + 156), 3u);
        EXPECT_EQ(U32(b, o + 160), 7u);
        EXPECT_EQ(I32(b, o + 164), 1);
        EXPECT_EQ(I32(b, o + 168), 1);
        ExpectString(b, o + 172, "route");
        EXPECT_EQ(std::vector<int>(
                      {U8(b, o + 268), U8(b, o + 269), U8(b, o + 270), U8(b, o + 271), U8(b, o + 272)}),
                  std::vector<int>({1, 1, 1, 2, 1}));
        ExpectString(b, o + 276, "hero_tex");
        const std::size_t k0 = o + 372;
        EXPECT_EQ(I32(b, k0), 0);
        EXPECT_EQ(Floats(b, k0 + 4, 12), std::vector<float>({1, 2, 0.25f, 8, 7, 6, 5, 4, 3, 2, 1, 1.5f}));
        EXPECT_EQ(ColorAt(b, k0 + 52), kOpaqueWhite);
        EXPECT_EQ(U32(b, k0 + 60), 1u);
        EXPECT_EQ(U32(b, k0 + 64), 9u);
        EXPECT_EQ(U32(b, k0 + 68), 1u);
        const std::size_t k1 = k0 + 72;
        EXPECT_EQ(I32(b, k1), 500);
        EXPECT_EQ(ColorAt(b, k1 + 52), kTransparent);
        EXPECT_EQ(U32(b, k1 + 68), 0u);
        const std::size_t s0 = k1 + 72;
        EXPECT_EQ(I32(b, s0), 250);
        ExpectString(b, s0 + 4, "step");
    }
    {
        SCOPED_TRACE("particle");
        const std::size_t o = 1460;
        // 380 = 276 head + 104 bytes of kind data (a 96-byte name, an integer and another 4-byte
        // value), with no key points or sounds.
        EXPECT_EQ(U32(b, o), 380u);
        EXPECT_EQ(U32(b, o + 4), 3u);
        EXPECT_EQ(U8(b, o + 270), 0); // no vis="true": invisible
        ExpectString(b, o + 276, "smoke_decl");
        EXPECT_EQ(I32(b, o + 372), 300);
        EXPECT_EQ(U32(b, o + 376), 0x0101u);
    }
    {
        SCOPED_TRACE("clip");
        // 372 = 276 head + one 96-byte name, the clip id "other".
        EXPECT_EQ(U32(b, 1840), 372u);
        EXPECT_EQ(U32(b, 1844), 4u);
        ExpectString(b, 1840 + 276, "other");
    }
    {
        SCOPED_TRACE("text");
        const std::size_t o = 2212;
        // 576 = 276 head + 300 bytes: a name, a 4-byte value, four floats, a second name, a
        // colour, four more floats, and the text field of capacity 56 that ends at o + 576.
        EXPECT_EQ(U32(b, o), 576u);
        EXPECT_EQ(U32(b, o + 4), 5u);
        ExpectString(b, o + 276, "arial");
        EXPECT_EQ(U32(b, o + 372), 5u);
        EXPECT_EQ(Floats(b, o + 376, 4), std::vector<float>({1, 2, 3, 4}));
        ExpectString(b, o + 392, "panel");
        EXPECT_EQ(ColorAt(b, o + 488), std::vector<int>({0, 0, 0, 128}));
        EXPECT_EQ(Floats(b, o + 496, 4), std::vector<float>({5, 6, 7, 8}));
        ExpectString(b, o + 512,
                     "Gr\xC3\xBC\xC3\x9F"
                     "e",
                     56);
    }
    // Intro's end marker sits right after the text object, at 2212 + 576 = 2788, and its 4 bytes
    // end the file at 2792.
    EXPECT_EQ(U32(b, 2788), 0u);

    // The same through the records read in place.
    using namespace zq::misc::anim;
    // The view reads the records in place over the same buffer, so its kinds and sizes must agree
    // with the offsets checked above.
    const CClipsImage view(reinterpret_cast<const uint8_t*>(b.data()), b.size());
    const ClipBlock* intro = view.FindClip("intro");
    ASSERT_NE(intro, nullptr);
    std::vector<uint32_t> kinds;
    for (const ClipObjectBase* o = intro->GetFirstObject(); o; o = o->GetNext())
        kinds.push_back(o->kind);
    EXPECT_EQ(kinds, std::vector<uint32_t>({1, 2, 3, 4, 5}));
    const ClipObjectBase* image = intro->GetFirstObject()->GetNext();
    // 96 for the image and 52 for the path, the kind data sizes worked out above.
    EXPECT_EQ(image->GetTypeDataSize(), 96);
    EXPECT_EQ(image->GetKeyPoints()[1].time, 500);
    EXPECT_STREQ(image->GetSounds()[0].id.c_str(), "step");
    EXPECT_EQ(intro->GetFirstObject()->GetTypeDataSize(), 52);
    // Alpha's block holds only its end marker, so it yields no first object.
    EXPECT_EQ(view.FindClip("Alpha")->GetFirstObject(), nullptr);
}

TEST(ClipsBuilder, ReadsValuesAsDeclared)
{
    // One object in clip "c": its description starts at 224; an image's kind data is 96 bytes, so its
    // first key point is at 596.
    const std::size_t o = 224;
    // The worked numbers: 8 header + 100 directory puts block c at 108, and 4 + 96 + 16 more puts
    // the object at 224. 224 + 276 + 96 gives 596.
    const std::size_t kp = o + 276 + 96;
    struct Case
    {
        const char* what;
        std::string object;
        std::function<void(const Bytes&)> check;
    };
    const std::string longId(100, 'n');
    const std::string longText(70, 't');
    const Case cases[] = {
        {"colour absent: opaque white", "<image/>",
         [&](const Bytes& b) { EXPECT_EQ(ColorAt(b, o + 148), kOpaqueWhite); }},
        {"colour -1: opaque white", "<image c=\"-1\"/>",
         [&](const Bytes& b) { EXPECT_EQ(ColorAt(b, o + 148), kOpaqueWhite); }},
        {"colour past 32 bits clamps: half-transparent white", "<image c=\"4294967295\"/>",
         [&](const Bytes& b) {
             EXPECT_EQ(ColorAt(b, o + 148), std::vector<int>({255, 255, 255, 127}));
         }},
        {"key point colour absent: transparent", "<image><kp/></image>",
         [&](const Bytes& b) { EXPECT_EQ(ColorAt(b, kp + 52), kTransparent); }},
        {"visible only for exactly true", "<image vis=\"True\"/>",
         [&](const Bytes& b) { EXPECT_EQ(U8(b, o + 270), 0); }},
        {"closed for a non-zero integer", "<path closed=\"-2\"/>",
         [&](const Bytes& b) { EXPECT_EQ(U8(b, o + 276), 1); }},
        {"closed not a number", "<path closed=\"yes\"/>",
         [&](const Bytes& b) { EXPECT_EQ(U8(b, o + 276), 0); }},
        {"integers clamp to 32 bits", "<image><kp t=\"99999999999\" fl=\"-99999999999\"/></image>",
         [&](const Bytes& b) {
             // Values beyond the 32-bit range saturate at the int32 limits rather than wrapping.
             EXPECT_EQ(I32(b, kp), INT32_MAX);
             EXPECT_EQ(I32(b, kp + 60), INT32_MIN);
         }},
        {"integers stop at the first non-digit", "<image at=\" -12abc\" ad=\"x5\"/>",
         [&](const Bytes& b) {
             // Leading spaces are skipped and parsing stops at the first non-digit. A value with
             // no leading digit gives 0.
             EXPECT_EQ(I32(b, o + 164), -12);
             EXPECT_EQ(I32(b, o + 168), 0);
         }},
        {"pairs keep the fields that do not parse", "<image p=\"1.5\"/>",
         [&](const Bytes& b) {
             EXPECT_EQ(Floats(b, o + 104, 2), std::vector<float>({1.5f, 0}));
         }},
        {"contour keeps the fields that do not parse", "<image py=\"1 2 3 x 5\"/>",
         [&](const Bytes& b) {
             // Parsing stops at the first field that fails, so the 5 after x is dropped too and
             // the rest of the contour stays 0.
             EXPECT_EQ(Floats(b, o + 112, 8), std::vector<float>({1, 2, 3, 0, 0, 0, 0, 0}));
         }},
        {"text bounds and margins", "<text bnd=\"1 2 x 4\" ins=\"9\"/>",
         [&](const Bytes& b) {
             // In text kind data, bounds sit at +100, the colour at +212 and margins at +220.
             // Missing values stay 0, and the colour defaults to opaque white.
             EXPECT_EQ(Floats(b, o + 276 + 100, 4), std::vector<float>({1, 2, 0, 0}));
             EXPECT_EQ(Floats(b, o + 276 + 220, 4), std::vector<float>({9, 0, 0, 0}));
             EXPECT_EQ(ColorAt(b, o + 276 + 212), kOpaqueWhite);
         }},
        {"long ids are cut", "<image id=\"" + longId + "\"/>",
         [&](const Bytes& b) { EXPECT_EQ(Str(b, o + 8), longId.substr(0, 87)); }},
        {"long texts are cut", "<text tx=\"" + longText + "\"/>",
         [&](const Bytes& b) { EXPECT_EQ(Str(b, o + 276 + 236), longText.substr(0, 55)); }},
        {"ill-formed UTF-8 text is repaired", "<text tx=\"a\xFF\"/>",
         [&](const Bytes& b) { EXPECT_EQ(Str(b, o + 276 + 236), "a\xEF\xBF\xBD"); }},
        {"an empty id attribute is hashed, an absent path name is not", "<image id=\"\"/>",
         [&](const Bytes& b) {
             // A present but empty id still gets HashOf(""). The path name, never declared, keeps
             // hash 0.
             EXPECT_EQ(U16(b, o + 8 + 4), HashOf(""));
             EXPECT_EQ(U16(b, o + 172 + 4), 0);
         }},
        {"entities decode", "<image i_id=\"a&amp;b\"/>",
         [&](const Bytes& b) { EXPECT_EQ(Str(b, o + 276), "a&b"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case is wrapped in a one-clip declaration, so its single object always starts at o
        // = 224.
        const Bytes b = BuildImage(Declarations("<Clip id=\"c\">" + c.object + "</Clip>"));
        // Guarantees the whole common head is present before a check reads into it.
        ASSERT_GE(b.size(), o + 276u);
        c.check(b);
    }
}

TEST(ClipsBuilder, TakesObjectsOnlyWhereTheyBelong)
{
    using namespace zq::misc::anim;
    struct Case
    {
        const char* what;
        std::string xml;
        std::vector<uint32_t> kinds; // of clip "c"
        std::vector<std::string> ids;
        const char* log;
    };
    // Kinds as laid out in the fixture: 1 path, 2 image, 3 particle, 4 clip, 5 text. In the
    // nested-Clip case the inner Clip element is ignored as a clip, yet its text object is still
    // taken into c, ahead of i.
    const Case cases[] = {
        {"a path deeper than a direct child creates nothing",
         "<Clip id=\"c\"><image id=\"i\"><path id=\"deep\"/></image></Clip>",
         {2},
         {"i"},
         nullptr},
        {"a path inside a group element",
         "<Clip id=\"c\"><g><path id=\"deep\"/></g><path id=\"top\"/></Clip>",
         {1},
         {"top"},
         nullptr},
        {"the clip need not be the document's root",
         "<a><b><Clip id=\"c\"><path id=\"p\"/></Clip></b></a>",
         {1},
         {"p"},
         nullptr},
        {"an object inside an object",
         "<Clip id=\"c\"><image id=\"i\"><clip id=\"j\"/></image></Clip>",
         {2},
         {"i"},
         "a clip inside object 'i' is ignored"},
        {"a clip inside a clip",
         "<Clip id=\"c\"><Clip id=\"d\"><text id=\"t\"/></Clip><image id=\"i\"/></Clip>",
         {5, 2},
         {"t", "i"},
         "A clip declared inside clip 'c' is ignored"},
        {"points outside an object",
         "<Clip id=\"c\"><kp t=\"1\"/><sd/><p/><image id=\"i\"/></Clip>",
         {2},
         {"i"},
         "a \"kp\" outside any object is ignored"},
        {"objects outside a clip", "<image id=\"x\"/><Clip id=\"c\"/><text id=\"y\"/>", {}, {}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        const Bytes b = BuildImage(Declarations(c.xml));
        const CClipsImage view(reinterpret_cast<const uint8_t*>(b.data()), b.size());
        // Every case has exactly one named clip c. Objects outside any Clip and inner Clip
        // elements add none.
        ASSERT_EQ(view.GetClipCount(), 1u);
        const ClipBlock* clip = view.FindClip("c");
        ASSERT_NE(clip, nullptr);
        std::vector<uint32_t> kinds;
        std::vector<std::string> ids;
        for (const ClipObjectBase* o = clip->GetFirstObject(); o; o = o->GetNext()) {
            kinds.push_back(o->kind);
            ids.push_back(o->id.c_str());
        }
        EXPECT_EQ(kinds, c.kinds);
        EXPECT_EQ(ids, c.ids);
        // Only cases that expect a warning check the log. The others just check what was created.
        if (c.log) {
            EXPECT_TRUE(log.Contains(c.log)) << log.Text();
        }
    }
}

TEST(ClipsBuilder, LaysOutPointsInTheirOrderWhateverTheXmlOrder)
{
    using namespace zq::misc::anim;
    const Bytes b = BuildImage(Declarations("<Clip id=\"c\"><path id=\"p\">"
                                            "<sd k=\"7\" id=\"s\"/><kp t=\"3\"/><p p1=\"1 1\"/><kp t=\"4\"/>"
                                            "<p p1=\"2 2\"/></path></Clip>"));
    const CClipsImage view(reinterpret_cast<const uint8_t*>(b.data()), b.size());
    const ClipObjectBase* path = view.FindClip("c")->GetFirstObject();
    ASSERT_NE(path, nullptr);
    // 572 = 276 head + 4-byte path head + two 24-byte points + two 72-byte key points + one
    // 100-byte sound. Points of each kind are grouped in their own section whatever order the XML
    // mixed them in.
    EXPECT_EQ(path->size, 276u + 4 + 2 * 24 + 2 * 72 + 100);
    const auto* data = static_cast<const PathTypeData*>(path->GetTypeData());
    ASSERT_EQ(data->pointCount, 2);
    EXPECT_EQ(data->GetPoints()[1].x1, 2.0f);
    ASSERT_EQ(path->keyCount, 2);
    EXPECT_EQ(path->GetKeyPoints()[0].time, 3);
    EXPECT_EQ(path->GetKeyPoints()[1].time, 4);
    ASSERT_EQ(path->soundCount, 1);
    EXPECT_EQ(path->GetSounds()[0].key, 7);
    EXPECT_EQ(path->GetNext(), nullptr);
}

TEST(ClipsBuilder, KeepsAtMost255PointsOfEachKind)
{
    using namespace zq::misc::anim;
    struct Case
    {
        const char* element;
        const char* log;
        std::function<int(const ClipObjectBase&)> count;
        std::function<int(const ClipObjectBase&)> lastValue;
    };
    const Case cases[] = {
        {"<kp t=\"%d\"/>", "object 'o' has more than 255 key points, the rest are ignored",
         [](const ClipObjectBase& o) { return o.keyCount; },
         [](const ClipObjectBase& o) { return o.GetKeyPoints()[o.keyCount - 1].time; }},
        {"<sd k=\"%d\"/>", "object 'o' has more than 255 sound points, the rest are ignored",
         [](const ClipObjectBase& o) { return o.soundCount; },
         [](const ClipObjectBase& o) { return o.GetSounds()[o.soundCount - 1].key; }},
        {"<p p1=\"%d 0\"/>", "path 'o' has more than 255 points, the rest are ignored",
         [](const ClipObjectBase& o) {
             return static_cast<const PathTypeData*>(o.GetTypeData())->pointCount;
         },
         [](const ClipObjectBase& o) {
             const auto* data = static_cast<const PathTypeData*>(o.GetTypeData());
             return static_cast<int>(data->GetPoints()[data->pointCount - 1].x1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        for (int total : {255, 300}) {
            std::string points;
            char element[64];
            for (int i = 1; i <= total; ++i) {
                std::snprintf(element, sizeof(element), c.element, i);
                points += element;
            }
            LogCapture log;
            const Bytes b =
                BuildImage(Declarations("<Clip id=\"c\"><path id=\"o\">" + points + "</path></Clip>"));
            const CClipsImage view(reinterpret_cast<const uint8_t*>(b.data()), b.size());
            ASSERT_NE(view.FindClip("c"), nullptr);
            const ClipObjectBase* object = view.FindClip("c")->GetFirstObject();
            ASSERT_NE(object, nullptr);
            // Elements are numbered from 1, so a last value of 255 shows the first 255 were kept
            // in order and the rest dropped. The warning appears only when 300 are declared.
            EXPECT_EQ(c.count(*object), 255);
            EXPECT_EQ(c.lastValue(*object), 255);
            EXPECT_EQ(log.Contains(c.log), total > 255) << log.Text();
        }
    }
}

TEST(ClipsBuilder, LeavesOutAClipLargerThanItsBound)
{
    using namespace zq::misc::anim;
    // Each text object is 576 bytes: enough of them pass 16 MiB.
    const int count = static_cast<int>(CClipsBuilder::kMaxBlockSize / 576) + 1;
    std::string objects;
    for (int i = 0; i < count; ++i)
        objects += "<text/>";
    LogCapture log;
    const Bytes b =
        BuildImage(Declarations("<Clip id=\"big\">" + objects + "</Clip><Clip id=\"small\"><text/></Clip>"));
    const CClipsImage view(reinterpret_cast<const uint8_t*>(b.data()), b.size());
    EXPECT_EQ(view.FindClip("big"), nullptr);
    EXPECT_NE(view.FindClip("small"), nullptr);
    EXPECT_TRUE(log.Contains("Clip 'big' is left out: its block would pass 16 MiB")) << log.Text();
}

TEST(ClipsBuilder, LaterClipOfTheSameNameWinsAndARefusedTextAddsNone)
{
    using namespace zq::misc::anim;
    CClipsBuilder builder;
    const std::string first = Declarations("<Clip id=\"same\"><image id=\"first\"/></Clip>");
    const std::string second = Declarations("<Clip id=\"same\"><text id=\"second\"/></Clip>");
    // Ends inside an open clip: refused whole, so neither its finished clips nor the one that would
    // replace "same" are stored.
    const std::string cut = "<?xml version=\"1.0\"?><Clips><Clip id=\"done\"/><Clip id=\"same\"><clip id=\"third\"/>"
                            "</Clip><Clip id=\"open\"><image/>";
    // ParseText can be called several times. Clips accumulate until Finish, and a later clip with
    // a name already seen replaces the earlier one.
    EXPECT_TRUE(builder.ParseText(first.data(), first.size()));
    EXPECT_TRUE(builder.ParseText(second.data(), second.size()));
    // Returns false because the text ends inside Clip "open". "done" and the third "same" are
    // dropped along with it.
    EXPECT_FALSE(builder.ParseText(cut.data(), cut.size()));
    std::unique_ptr<uint8_t[]> image;
    uint32_t size = 0;
    // Finish hands over the built image and its byte size, which the view then reads.
    ASSERT_TRUE(builder.Finish(image, size));
    const CClipsImage view(image.get(), size);
    EXPECT_EQ(view.GetClipCount(), 1u);
    ASSERT_NE(view.FindClip("same"), nullptr);
    EXPECT_STREQ(view.FindClip("same")->GetFirstObject()->id.c_str(), "second");
    EXPECT_EQ(view.FindClip("done"), nullptr);
    EXPECT_EQ(view.FindClip("open"), nullptr);
}
