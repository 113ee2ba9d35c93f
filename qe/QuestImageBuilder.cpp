/*
 * Turns a quest settings tree into the flat cache image: a magic word, then for each level a
 * record, its two scripts and its scene blocks, each scene holding its objects and areas, and each
 * object its texts and a tail chosen by kind. Records are appended with their sizes still zero,
 * their children are written after them, and each record is patched in place once its block's byte
 * length is known. Counts are taken beforehand by counting the same child names the writing loops
 * accept. Any value that does not fit its field fails the build through Fail.
 */
#include "qe/QuestImageBuilder.h"

#include "engine/core/Log.h"
#include "engine/core/SettingsGroup.h"
#include "engine/graphics/Color.h"
#include "qe/QuestRecords.h"

#include <cstring>
#include <limits>

namespace qe {

using Group = zq::core::CSettingsGroup;
using Name = Group::Name;
using zq::misc::Vector;

namespace {

const char kChannel[] = "quest";
// The XML reader takes every scene, object and group list to 4 GB at most.
constexpr uint64_t kImageLimit = std::numeric_limits<uint32_t>::max();

bool IsNamed(const Group& element, const char* name)
{
    return std::strcmp(element.GetId().c_str(), name) == 0;
}

// The first direct child of that name.
const Group* DirectChild(const Group& element, const char* name)
{
    for (const Group* child = element.GetFirstChildRef(); child; child = child->GetNextSiblingRef()) {
        if (IsNamed(*child, name))
            return child;
    }
    return nullptr;
}

// Counts direct children named `a` or `b`; a null element counts 0, which is how a scene without
// an "objects" or "areas" child gets zero counts.
unsigned CountChildren(const Group* element, const char* a, const char* b = nullptr)
{
    unsigned count = 0;
    for (const Group* child = element ? element->GetFirstChildRef() : nullptr; child;
         child = child->GetNextSiblingRef()) {
        if (IsNamed(*child, a) || (b && IsNamed(*child, b)))
            ++count;
    }
    return count;
}

// A fresh name: its hash is the true hash of its text, as the image must carry it.
QuestName NameOf(const Group& element, const char* key)
{
    QuestName read;
    zq::core::ReadSettingToFixedString(element, Name(key), read);
    // A name ends at its first NUL, as every reader of the image takes it.
    QuestName name(read.c_str());
    // The reader checks this stored hash against its own through TakeStoredHash, so it must be
    // computed before the record is appended.
    name.ComputeHash();
    return name;
}

int IntOf(const Group& element, const char* key)
{
    int value = 0;
    // An absent or empty value stays 0 rather than being read.
    if (!element.GetValue(Name(key)).empty())
        element.ReadValue(Name(key), value);
    return value;
}

float FloatOf(const Group& element, const char* key)
{
    float value = 0.0f;
    element.ReadValue(Name(key), value);
    return value;
}

void VectorOf(const Group& element, const char* key, float out[2])
{
    Vector<float> v(0.0f, 0.0f);
    element.ReadValue(Name(key), v);
    out[0] = v.x;
    out[1] = v.y;
}

void FillLook(const Group& element, const char* idKey, QuestImageRecord& look)
{
    look.id = NameOf(element, idKey);
    // An object without a colour is white, as the XML reader makes it.
    zq::graphics::Color color(255, 255, 255, 255);
    element.ReadValue(Name("color"), color);
    look.color[0] = color.r;
    look.color[1] = color.g;
    look.color[2] = color.b;
    look.color[3] = color.a;
    VectorOf(element, "offset", look.pos);
    VectorOf(element, "size", look.size);
    look.angle = FloatOf(element, "angle");
}

} // namespace

template <typename T>
std::size_t CQuestImageBuilder::Append(const T& record)
{
    // Returns the offset where the record starts so the caller can Patch it later; offsets rather
    // than pointers are kept because the resize may reallocate.
    const std::size_t at = m_Image.size();
    m_Image.resize(at + sizeof(T));
    std::memcpy(m_Image.data() + at, &record, sizeof(T));
    return at;
}

template <typename T>
void CQuestImageBuilder::Patch(std::size_t at, const T& record)
{
    // `at` must be an offset Append returned for a record of the same type, so that the whole
    // record lies inside the image.
    std::memcpy(m_Image.data() + at, &record, sizeof(T));
}

bool CQuestImageBuilder::Fail(const char* what, const std::string& where)
{
    m_Error = std::string(what) + " (" + where + ")";
    zq::diag::CLog::Instance().Print(kChannel, zq::diag::LogError, "quest cache: %s", m_Error.c_str());
    // Clearing the image means a failed build hands back nothing partial through TakeImage.
    m_Image.clear();
    return false;
}

bool CQuestImageBuilder::AppendText(const std::string& text, bool wide, uint32_t& size, const char* what)
{
    // As written, bytes that are not UTF-8 too: the level made from the cache is the one the quest file
    // makes, so the game refuses what zqquest refuses (a hint a save would not give back, say). A
    // stored text ends at its first NUL (a reference "&#x0;" in the file): a text holding one would be
    // another text in the game, so it is refused rather than cut.
    const std::size_t length = text.size();
    if (text.find('\0') != std::string::npos)
        return Fail("text holding a NUL byte, at which the cache would cut it", what);
    // Bytes past the text, up to the stored size, are zeroed by the resize; the reader requires a
    // stored text to end in a zero byte.
    const std::size_t stored = QuestTextSize(length);
    // Only `wide` texts skip this check: the scene script, whose size goes straight into a 32-bit
    // field. The callers narrow every other size to 16 bits.
    if (!wide && stored > std::numeric_limits<uint16_t>::max())
        return Fail("text too long for its size field", what);
    const std::size_t at = m_Image.size();
    m_Image.resize(at + stored, 0);
    if (length)
        std::memcpy(m_Image.data() + at, text.data(), length);
    size = static_cast<uint32_t>(stored);
    return true;
}

bool CQuestImageBuilder::Build(const Group& document)
{
    m_Image.clear();
    m_Error.clear();
    m_Image.reserve(0x20000);
    Append(kQuestImageMagic);
    // The levels are all children of the document's first child, whatever their names.
    const Group* root = document.GetFirstChildRef();
    for (const Group* level = root ? root->GetFirstChildRef() : nullptr; level; level = level->GetNextSiblingRef()) {
        if (!WriteLevel(*level))
            return false;
    }
    // Checked after all levels: each level is checked on its own, but together they can still pass
    // the limit.
    if (m_Image.size() > kImageLimit)
        return Fail("image larger than 4 GB", "quest");
    return true;
}

bool CQuestImageBuilder::WriteLevel(const Group& level)
{
    // A level block is the record, script s1, script s2, then each scene block; blockSize spans
    // all of it from the record's first byte, which lets the reader skip levels it is not looking
    // for.
    const std::size_t start = m_Image.size();
    QuestLevelRecord record{};
    record.id = NameOf(level, "id");
    record.sceneCount = CountChildren(&level, "scene");
    // Appended with blockSize and scriptSizes still zero; `record` goes on being filled and is
    // patched over these bytes at the end.
    const std::size_t at = Append(record);
    const std::string where = std::string("level ") + record.id.c_str();
    uint32_t size = 0;
    if (!AppendText(level.GetValue(Name("s1")), false, size, where.c_str()))
        return false;
    // The cast keeps the value: with `wide` false, AppendText has already refused anything over 16
    // bits.
    record.scriptSizes[0] = static_cast<uint16_t>(size);
    if (!AppendText(level.GetValue(Name("s2")), false, size, where.c_str()))
        return false;
    record.scriptSizes[1] = static_cast<uint16_t>(size);
    // Only "scene" children: the count above and the blocks written must agree.
    for (const Group* scene = level.GetFirstChildRef(); scene; scene = scene->GetNextSiblingRef()) {
        if (IsNamed(*scene, "scene") && !WriteScene(*scene))
            return false;
    }
    if (m_Image.size() - start > kImageLimit)
        return Fail("level larger than 4 GB", where);
    record.blockSize = static_cast<uint32_t>(m_Image.size() - start);
    Patch(at, record);
    return true;
}

bool CQuestImageBuilder::WriteScene(const Group& scene)
{
    // A scene block is the record, the scene script, the objects and groups of the first "objects"
    // child in their order, then the areas of the first "areas" child; further "objects" or
    // "areas" children are not written.
    const std::size_t start = m_Image.size();
    const Group* objects = DirectChild(scene, "objects");
    const Group* areas = DirectChild(scene, "areas");
    QuestSceneRecord record{};
    record.id = NameOf(scene, "id");
    const std::string where = std::string("scene ") + record.id.c_str();
    record.flags = IntOf(scene, "flags");
    VectorOf(scene, "size", record.size);
    VectorOf(scene, "offset", record.offset);
    const unsigned objectCount = CountChildren(objects, "object", "group");
    const unsigned areaCount = CountChildren(areas, "area");
    // A scene with 70000 objects fails here rather than wrapping to 4464 in the 16-bit count.
    if (objectCount > std::numeric_limits<uint16_t>::max() || areaCount > std::numeric_limits<uint16_t>::max())
        return Fail("more than 65535 objects or areas", where);
    record.objectCount = static_cast<uint16_t>(objectCount);
    record.areaCount = static_cast<uint16_t>(areaCount);
    // AppendText fills scriptSize into `record` after this append, so the patch at the end carries
    // it.
    const std::size_t at = Append(record);
    if (!AppendText(scene.GetValue(Name("script")), true, record.scriptSize, where.c_str()))
        return false;
    for (const Group* child = objects ? objects->GetFirstChildRef() : nullptr; child; child = child->GetNextSiblingRef()) {
        if ((IsNamed(*child, "object") || IsNamed(*child, "group")) && !WriteObject(*child, false))
            return false;
    }
    for (const Group* child = areas ? areas->GetFirstChildRef() : nullptr; child; child = child->GetNextSiblingRef()) {
        if (IsNamed(*child, "area") && !WriteObject(*child, true))
            return false;
    }
    if (m_Image.size() - start > kImageLimit)
        return Fail("scene larger than 4 GB", where);
    record.blockSize = static_cast<uint32_t>(m_Image.size() - start);
    Patch(at, record);
    return true;
}

// An object block is the record, the hint and four scripts, then a tail by kind: a look record for
// an image, a clip record, a group record followed by its member blocks, or an area record
// followed by its points; QuestKindOther has no tail.
bool CQuestImageBuilder::WriteObject(const Group& element, bool asArea)
{
    QuestObjectRecord record{};
    record.id = NameOf(element, "id");
    const std::string where = std::string("object ") + record.id.c_str();
    record.objectFlags = IntOf(element, "object_flags");
    const std::string& type = element.GetValue(Name("type"));
    // An area is chosen when written from the areas list, then a "group" element, then the type
    // text; any other type gives QuestKindOther.
    if (asArea)
        record.kind = QuestKindArea;
    else if (IsNamed(element, "group"))
        record.kind = QuestKindGroup;
    else if (type == "clip")
        record.kind = QuestKindClip;
    else if (type == "image")
        record.kind = QuestKindImage;
    else
        record.kind = QuestKindOther;
    const std::size_t at = Append(record);
    uint32_t size = 0;
    if (!AppendText(element.GetValue(Name("hint")), false, size, where.c_str()))
        return false;
    record.hintSize = static_cast<uint16_t>(size);
    const char* const scripts[4] = {"s1", "s2", "s3", "s4"};
    for (int i = 0; i < 4; ++i) {
        if (!AppendText(element.GetValue(Name(scripts[i])), false, size, where.c_str()))
            return false;
        record.scriptSizes[i] = static_cast<uint16_t>(size);
    }
    Patch(at, record);

    switch (record.kind) {
    case QuestKindImage: {
        QuestImageRecord look{};
        FillLook(element, "image_id", look);
        Append(look);
        break;
    }
    case QuestKindClip: {
        QuestClipRecord clip{};
        FillLook(element, "clip_id", clip.look);
        clip.useAlpha = element.GetValue(Name("use_alpha")) == "true" ? 1 : 0;
        Append(clip);
        break;
    }
    case QuestKindGroup: {
        const std::size_t groupStart = m_Image.size();
        QuestGroupRecord group{};
        // Only "object" children are members, so a group inside a group is neither counted nor
        // written.
        group.memberCount = CountChildren(&element, "object");
        const std::size_t groupAt = Append(group);
        for (const Group* member = element.GetFirstChildRef(); member; member = member->GetNextSiblingRef()) {
            if (IsNamed(*member, "object") && !WriteObject(*member, false))
                return false;
        }
        if (m_Image.size() - groupStart > kImageLimit)
            return Fail("group larger than 4 GB", where);
        // blockSize starts at the group record, not at the object record, matching the reader's
        // skip from the group record's position.
        group.blockSize = static_cast<uint32_t>(m_Image.size() - groupStart);
        Patch(groupAt, group);
        break;
    }
    case QuestKindArea: {
        QuestAreaRecord area{};
        VectorOf(element, "offset", area.offset);
        VectorOf(element, "size", area.size);
        area.angle = FloatOf(element, "angle");
        // Each point is two floats, 8 bytes, matching the pointCount * 8 the reader skips.
        area.pointCount = CountChildren(&element, "point");
        Append(area);
        for (const Group* point = element.GetFirstChildRef(); point; point = point->GetNextSiblingRef()) {
            if (!IsNamed(*point, "point"))
                continue;
            float pos[2];
            VectorOf(*point, "offset", pos);
            Append(pos);
        }
        break;
    }
    default:
        break;
    }
    return true;
}

} // namespace qe
