/*
 * Rebuilds one level from the cache image by walking it with bounds-checked cursors. The outer
 * cursor steps over level blocks by their sizes until the id matches; nested cursors limited to
 * each scene's and group's block then read records, names and texts in the order the builder wrote
 * them. Every read goes through CCursor, which keeps and logs the reader's first failure, after
 * which all reads fail, so callers need only check Ok or a null result. Image and clip objects,
 * groups and areas become scene objects, other kinds are stepped over, and a finished level is
 * still refused when CLevelStateCheck rejects it.
 */
#include "qe/QuestImageReader.h"

#include "engine/core/Log.h"
#include "engine/graphics/Color.h"
#include "qe/Area.h"
#include "qe/ClipObject.h"
#include "qe/ImageObject.h"
#include "qe/Level.h"
#include "qe/LevelStateCheck.h"
#include "qe/QuestRecords.h"
#include "qe/Scene.h"
#include "qe/SceneGroup.h"

#include <cstring>
#include <string>

namespace qe {

using zq::misc::Vector;

namespace {

const char kChannel[] = "quest";
// A name inside a record holds length, capacity and hash as 16-bit words at bytes 0, 2 and 4, with
// its text starting at byte 8.
constexpr std::size_t kNameTextOffset = 8;
constexpr uint16_t kNameCapacity = 88;

} // namespace

// Reads forward inside [pos, end) of the image; after the first violation every read fails.
class CQuestImageReader::CCursor {
public:
    CCursor(CQuestImageReader& reader, uint64_t pos, uint64_t end) : m_Reader(reader), m_Pos(pos), m_End(end) {}

    uint64_t Pos() const { return m_Pos; }
    uint64_t End() const { return m_End; }
    // Ok reads the reader's shared error, so a failure in any cursor of the same reader stops all
    // of them.
    bool Ok() const { return m_Reader.m_Error.empty(); }

    bool Fail(const char* what)
    {
        // Only the first failure is kept and logged, with the position of the cursor that found
        // it.
        if (m_Reader.m_Error.empty()) {
            m_Reader.m_Error = std::string(what) + " at byte " + std::to_string(m_Pos);
            zq::diag::CLog::Instance().Print(kChannel, zq::diag::LogError, "quest cache: %s",
                                             m_Reader.m_Error.c_str());
        }
        return false;
    }

    // Written as n <= m_End - m_Pos, after checking m_Pos <= m_End, so a huge n cannot overflow a
    // sum.
    bool Has(uint64_t n) const { return Ok() && m_Pos <= m_End && n <= m_End - m_Pos; }

    template <typename T>
    bool Read(T& out)
    {
        if (!Has(sizeof(T)))
            return Fail("record runs past its block");
        std::memcpy(&out, m_Reader.m_Image + m_Pos, sizeof(T));
        m_Pos += sizeof(T);
        return true;
    }

    // The embedded name at the start of the record just read (sizeof(T) bytes back): its length
    // within the capacity, its text terminated there without an earlier NUL. The stored hash is not
    // used: the fresh string computes its own, and one stored that is not it (0 is none) tells of a
    // name damaged in the file.
    template <typename T>
    bool NameOf(const T&, QuestName& out)
    {
        // Must come right after a Read of the same record, since it looks back sizeof(T) bytes to
        // the name at the record's start.
        const uint8_t* raw = m_Reader.m_Image + (m_Pos - sizeof(T));
        uint16_t length = 0;
        uint16_t capacity = 0;
        uint16_t hash = 0;
        std::memcpy(&length, raw, sizeof(length));
        std::memcpy(&capacity, raw + 2, sizeof(capacity));
        std::memcpy(&hash, raw + 4, sizeof(hash));
        const char* text = reinterpret_cast<const char*>(raw + kNameTextOffset);
        // Accepted: capacity 88, length 5, byte 5 zero and no zero among bytes 0 to 4. A length of
        // 88 or more is refused before text[length] is read.
        if (capacity != kNameCapacity || length >= kNameCapacity || text[length] != '\0' ||
            std::memchr(text, '\0', length) != nullptr)
            return Fail("malformed name");
        out = QuestName(text, length);
        if (!out.TakeStoredHash(hash))
            return Fail("damaged name: it does not match the hash stored with it");
        return true;
    }

    // A stored text of `size` bytes: it must end in a zero byte; the text is what comes before the
    // first zero.
    bool Text(uint64_t size, std::string& out)
    {
        out.clear();
        // A zero size is an absent text, not a fault.
        if (size == 0)
            return true;
        if (!Has(size))
            return Fail("text runs past its block");
        const char* text = reinterpret_cast<const char*>(m_Reader.m_Image + m_Pos);
        if (text[size - 1] != '\0')
            return Fail("unterminated text");
        // assign stops at the first zero, which the check above guarantees lies inside the block.
        out.assign(text);
        m_Pos += size;
        return true;
    }

    // The block of `size` bytes that began at `start`: it must hold at least what was read of it
    // already and lie inside this cursor's range.
    bool Sub(uint64_t start, uint64_t size, CCursor& block, const char* what)
    {
        if (!Ok())
            return false;
        // For a group record read at 100 with blockSize 40, the member cursor covers the current
        // position up to 140; a blockSize smaller than what was already read is refused. Comparing
        // against m_End - start keeps start + size from overflowing.
        if (start > m_End || size > m_End - start || m_Pos > start + size)
            return Fail(what);
        // The block cursor continues from the current position, not from `start`, because its
        // header has already been read.
        block.m_Pos = m_Pos;
        block.m_End = start + size;
        return true;
    }

    bool SkipTo(uint64_t pos, const char* what)
    {
        if (!Ok())
            return false;
        // Moves only forward within the range; this is how a block's declared size is enforced
        // after its contents are read.
        if (pos < m_Pos || pos > m_End)
            return Fail(what);
        m_Pos = pos;
        return true;
    }

    bool Skip(uint64_t n, const char* what)
    {
        if (!Has(n))
            return Fail(what);
        m_Pos += n;
        return true;
    }

private:
    CQuestImageReader& m_Reader;
    uint64_t m_Pos;
    uint64_t m_End;
};

namespace {

using CCursor = CQuestImageReader::CCursor;

// The common part of an object block: record, hint and scripts.
struct ObjectHead {
    QuestObjectRecord record;
    QuestName id;
    std::string hint;
    std::string scripts[4];
};

// Reads in the builder's order: record, its name, hint, then scripts 1 to 4; the first failure
// ends it.
bool ReadHead(CCursor& c, ObjectHead& head)
{
    if (!c.Read(head.record) || !c.NameOf(head.record, head.id) || !c.Text(head.record.hintSize, head.hint))
        return false;
    for (int i = 0; i < 4; ++i) {
        if (!c.Text(head.record.scriptSizes[i], head.scripts[i]))
            return false;
    }
    return true;
}

void ApplyHead(CBaseSceneObject& object, const ObjectHead& head)
{
    object.SetId(head.id.c_str());
    object.SetObjectFlags(head.record.objectFlags);
    object.SetHint(head.hint);
    for (int i = 0; i < 4; ++i)
        object.SetLuaScript(head.scripts[i], static_cast<CBaseSceneObject::Scripts>(i));
}

void ApplyLook(CBaseSceneObject& object, const QuestImageRecord& look)
{
    zq::graphics::Color color;
    color.r = look.color[0];
    color.g = look.color[1];
    color.b = look.color[2];
    color.a = look.color[3];
    object.SetColor(color);
    object.SetPos(Vector<float>(look.pos[0], look.pos[1]));
    object.SetSize(Vector<float>(look.size[0], look.size[1]));
    object.SetAngle(look.angle);
}

// What follows the texts of a block of that kind: built into an image or clip object, or, for the
// kinds that make nothing here, walked over. Null with the cursor past the block either way; null with
// a failed cursor when the block is damaged.
boost::intrusive_ptr<CBaseSceneObject> ReadBody(CCursor& c, const ObjectHead& head)
{
    switch (head.record.kind) {
    case QuestKindImage: {
        QuestImageRecord look{};
        QuestName texture;
        if (!c.Read(look) || !c.NameOf(look, texture))
            return nullptr;
        boost::intrusive_ptr<CImageObject> image(new CImageObject);
        ApplyHead(*image, head);
        image->SetTextureId(texture);
        ApplyLook(*image, look);
        return image;
    }
    case QuestKindClip: {
        QuestClipRecord record{};
        QuestName clipId;
        if (!c.Read(record) || !c.NameOf(record, clipId))
            return nullptr;
        boost::intrusive_ptr<CClipObject> clip(new CClipObject);
        ApplyHead(*clip, head);
        clip->SetClipId(clipId);
        clip->UseAlpha(record.useAlpha != 0);
        ApplyLook(*clip, record.look);
        return clip;
    }
    case QuestKindGroup: {
        // A group where a member belongs: written to the image but not built.
        const uint64_t start = c.Pos();
        QuestGroupRecord group{};
        if (!c.Read(group))
            return nullptr;
        // The result is left to the cursor: a failure shows in Ok, which the caller checks.
        c.SkipTo(start + group.blockSize, "group size outside its block");
        return nullptr;
    }
    case QuestKindArea: {
        QuestAreaRecord area{};
        // Points are two floats, 8 bytes each; the count is widened to 64 bits first so that a
        // large count cannot wrap.
        if (c.Read(area))
            c.Skip(static_cast<uint64_t>(area.pointCount) * 8u, "area points run past their block");
        return nullptr;
    }
    // The builder gives this kind no tail, so there is nothing to skip.
    case QuestKindOther:
        return nullptr;
    default:
        c.Fail("unknown object kind");
        return nullptr;
    }
}

boost::intrusive_ptr<CSceneGroup> ReadGroup(CCursor& c, const ObjectHead& head)
{
    const uint64_t start = c.Pos();
    QuestGroupRecord record{};
    if (!c.Read(record))
        return nullptr;
    // Copied so that it shares the reader; Sub then narrows it to the group's block.
    CCursor members(c);
    if (!c.Sub(start, record.blockSize, members, "group size outside its block"))
        return nullptr;
    boost::intrusive_ptr<CSceneGroup> group(new CSceneGroup);
    ApplyHead(*group, head);
    CBaseSceneObject* previous = nullptr;
    // Members keep the file order, each inserted after the one before; a member that builds
    // nothing is skipped without ending the group.
    for (uint32_t i = 0; i < record.memberCount; ++i) {
        ObjectHead member;
        if (!ReadHead(members, member))
            return nullptr;
        boost::intrusive_ptr<CBaseSceneObject> object = ReadBody(members, member);
        if (!members.Ok())
            return nullptr;
        if (!object)
            continue;
        object->SetParentGroup(group.get());
        group->InsertChild(object, previous);
        previous = object.get();
    }
    // Moves the outer cursor past the whole group, members included, to where the next object
    // begins.
    if (!c.SkipTo(start + record.blockSize, "group size outside its block"))
        return nullptr;
    return group;
}

boost::intrusive_ptr<CArea> ReadArea(CCursor& c, const ObjectHead& head)
{
    // Every head read from the areas list comes here, so another kind there means a damaged image.
    if (head.record.kind != QuestKindArea) {
        c.Fail("area block of another kind");
        return nullptr;
    }
    QuestAreaRecord record{};
    if (!c.Read(record))
        return nullptr;
    // All points are bounds-checked at once, so the reads of single points below stay inside the
    // block.
    if (!c.Has(static_cast<uint64_t>(record.pointCount) * 8u)) {
        c.Fail("area points run past their block");
        return nullptr;
    }
    boost::intrusive_ptr<CArea> area(new CArea);
    ApplyHead(*area, head);
    // An area has no placement of its own: these change nothing, as in the XML reader.
    area->SetPos(Vector<float>(record.offset[0], record.offset[1]));
    area->SetSize(Vector<float>(record.size[0], record.size[1]));
    area->SetAngle(record.angle);
    CAreaPoint* previous = nullptr;
    for (uint32_t i = 0; i < record.pointCount; ++i) {
        float pos[2];
        c.Read(pos);
        boost::intrusive_ptr<CAreaPoint> point(new CAreaPoint(Vector<float>(pos[0], pos[1])));
        area->InsertPoint(point, previous);
        previous = point.get();
    }
    return area;
}

boost::intrusive_ptr<CScene> ReadScene(CCursor& level)
{
    const uint64_t start = level.Pos();
    QuestSceneRecord record{};
    QuestName id;
    if (!level.Read(record) || !level.NameOf(record, id))
        return nullptr;
    CCursor c(level);
    if (!level.Sub(start, record.blockSize, c, "scene size outside its level"))
        return nullptr;
    boost::intrusive_ptr<CScene> scene(new CScene);
    std::string script;
    if (!c.Text(record.scriptSize, script))
        return nullptr;
    scene->SetId(id.c_str());
    scene->SetFlags(record.flags);
    scene->SetSize(Vector<float>(record.size[0], record.size[1]));
    scene->SetOffset(Vector<float>(record.offset[0], record.offset[1]));
    scene->SetScript(script);
    // Each inserted after the one before, so the file order is kept.
    CBaseSceneObject* previous = nullptr;
    for (uint32_t i = 0; i < record.objectCount; ++i) {
        ObjectHead head;
        if (!ReadHead(c, head))
            return nullptr;
        // A group kind at scene level builds a real group with its members; the same kind read as
        // a member goes through ReadBody and is only skipped.
        boost::intrusive_ptr<CBaseSceneObject> object =
            head.record.kind == QuestKindGroup ? boost::intrusive_ptr<CBaseSceneObject>(ReadGroup(c, head)) : ReadBody(c, head);
        if (!c.Ok())
            return nullptr;
        // A null object with the cursor still sound is a kind that builds nothing, such as
        // QuestKindOther; it is left out.
        if (!object)
            continue;
        scene->InsertObject(object, previous);
        previous = object.get();
    }
    for (uint32_t i = 0; i < record.areaCount; ++i) {
        ObjectHead head;
        if (!ReadHead(c, head))
            return nullptr;
        boost::intrusive_ptr<CArea> area = ReadArea(c, head);
        if (!area)
            return nullptr;
        // Areas continue the same chain after the last object, so they follow the objects in the
        // scene's order.
        scene->InsertArea(area, previous);
        previous = area.get();
    }
    scene->UpdateTotalChildList();
    // Moves the level cursor past the scene, wherever the scene's own cursor stopped.
    if (!level.SkipTo(start + record.blockSize, "scene size outside its level"))
        return nullptr;
    return scene;
}

} // namespace

bool CQuestImageReader::HasMagic() const
{
    // A null image, or one shorter than the magic word, holds no levels.
    if (!m_Image || m_Size < sizeof(uint32_t))
        return false;
    uint32_t magic = 0;
    std::memcpy(&magic, m_Image, sizeof(magic));
    return magic == kQuestImageMagic;
}

boost::intrusive_ptr<CLevel> CQuestImageReader::CreateLevel(const char* id)
{
    m_Error.clear();
    if (!HasMagic() || !id)
        return nullptr;
    CCursor image(*this, sizeof(uint32_t), m_Size);
    // Levels are found by walking their blocks from the first byte after the magic; a null return
    // follows both an unknown id and a damaged image, and the reader's error tells them apart.
    while (image.Pos() < image.End()) {
        const uint64_t start = image.Pos();
        QuestLevelRecord record{};
        QuestName levelId;
        if (!image.Read(record) || !image.NameOf(record, levelId))
            return nullptr;
        CCursor c(image);
        if (!image.Sub(start, record.blockSize, c, "level size outside the image"))
            return nullptr;
        // A level that is not wanted is skipped by its blockSize without reading its scripts or
        // scenes.
        if (std::strcmp(levelId.c_str(), id) != 0) {
            if (!image.SkipTo(start + record.blockSize, "level size outside the image"))
                return nullptr;
            continue;
        }
        boost::intrusive_ptr<CLevel> level(new CLevel);
        level->SetId(levelId.c_str());
        std::string script;
        // The same string is reused, since Text clears it before each read.
        if (!c.Text(record.scriptSizes[0], script))
            return nullptr;
        level->SetLuaScript(script, CLevel::ScriptLevel);
        if (!c.Text(record.scriptSizes[1], script))
            return nullptr;
        level->SetLuaScript(script, CLevel::ScriptStart);
        for (uint32_t i = 0; i < record.sceneCount; ++i) {
            boost::intrusive_ptr<CScene> scene = ReadScene(c);
            if (!scene)
                return nullptr;
            // At the front: the level's scenes come out in the reverse order of the file.
            level->InsertScene(scene, nullptr);
        }
        // A level whose saves would not read back is not played: every Play would lose the save.
        std::string reason;
        if (!CLevelStateCheck::Check(*level, reason)) {
            m_Error = "its saves would not read back: " + reason;
            zq::diag::CLog::Instance().Print(kChannel, zq::diag::LogError, "quest cache: level \"%s\" is refused, %s",
                                             levelId.c_str(), m_Error.c_str());
            return nullptr;
        }
        return level;
    }
    // Reached when the walk ends without a match; m_Error stays empty.
    return nullptr;
}

// Counts every level and stores the first `max` ids; with max 0 and null ids it only counts.
bool CQuestImageReader::ListLevels(std::string* ids, std::size_t max, std::size_t& count)
{
    m_Error.clear();
    count = 0;
    if (!HasMagic())
        return false;
    CCursor image(*this, sizeof(uint32_t), m_Size);
    while (image.Pos() < image.End()) {
        const uint64_t start = image.Pos();
        QuestLevelRecord record{};
        QuestName levelId;
        if (!image.Read(record) || !image.NameOf(record, levelId) ||
            !image.SkipTo(start + record.blockSize, "level size outside the image"))
            return false;
        // Counting goes on past `max`, so `count` is the number of levels, not the number stored.
        if (count < max)
            ids[count] = levelId.c_str();
        ++count;
    }
    return true;
}

bool CQuestImageReader::ListLevels(std::vector<std::string>& ids)
{
    std::size_t count = 0;
    ids.clear();
    if (!ListLevels(nullptr, 0, count))
        return false;
    // Two passes: the first sizes the vector and the second fills it; both walk the same image, so
    // the counts agree.
    ids.resize(count);
    return ListLevels(ids.data(), ids.size(), count);
}

} // namespace qe
