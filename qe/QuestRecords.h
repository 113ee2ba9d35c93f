#pragma once

#include "engine/misc/String.h"

#include <cstddef>
#include <cstdint>

namespace qe {

// The records of the quest cache image ("properties/quest.bindump"): little-endian, blocks without
// gaps, each text padded with zeros to a multiple of 4 bytes with at least one zero. The records are
// plain memory images; the reader copies them out with memcpy and checks every field before use.

using QuestName = zq::String<char, 88>;

constexpr uint32_t kQuestImageMagic = 0xE9BCA601u;

enum QuestObjectKind : uint16_t {
    QuestKindOther = 0,
    QuestKindGroup = 1,
    QuestKindImage = 2,
    QuestKindClip = 3,
    QuestKindArea = 4,
};

struct QuestLevelRecord {
    QuestName id;
    uint16_t scriptSizes[2]; // ScriptLevel ("s1"), ScriptStart ("s2")
    uint32_t sceneCount;
    uint32_t blockSize; // the whole level block, record included
};

struct QuestSceneRecord {
    QuestName id;
    int32_t flags;
    float size[2];
    float offset[2];
    uint32_t scriptSize;
    uint32_t blockSize; // the whole scene block, record included
    uint16_t objectCount;
    uint16_t areaCount;
};

struct QuestObjectRecord {
    QuestName id;
    int32_t objectFlags;
    uint16_t scriptSizes[4];
    uint16_t hintSize;
    uint16_t kind;
};

struct QuestImageRecord {
    QuestName id;
    int16_t color[4]; // red, green, blue, alpha
    float pos[2];
    float size[2];
    float angle;
};

struct QuestClipRecord {
    QuestImageRecord look; // with the clip id in place of the image id
    int32_t useAlpha;
};

struct QuestGroupRecord {
    uint32_t blockSize; // this record and every member block
    uint32_t memberCount;
};

struct QuestAreaRecord {
    float offset[2];
    float size[2];
    float angle;
    uint32_t pointCount; // 8 bytes (two floats) per point follow
};

static_assert(sizeof(QuestName) == 96, "embedded name");
static_assert(sizeof(QuestLevelRecord) == 108 && offsetof(QuestLevelRecord, blockSize) == 104, "level record");
static_assert(sizeof(QuestSceneRecord) == 128 && offsetof(QuestSceneRecord, objectCount) == 124, "scene record");
static_assert(sizeof(QuestObjectRecord) == 112 && offsetof(QuestObjectRecord, kind) == 110, "object record");
static_assert(sizeof(QuestImageRecord) == 124 && offsetof(QuestImageRecord, angle) == 120, "image record");
static_assert(sizeof(QuestClipRecord) == 128 && offsetof(QuestClipRecord, useAlpha) == 124, "clip record");
static_assert(sizeof(QuestGroupRecord) == 8 && sizeof(QuestAreaRecord) == 24, "group and area records");

// Bytes a text of that length takes: none when empty, else the length rounded down to a multiple of 4,
// plus 4.
constexpr std::size_t QuestTextSize(std::size_t length)
{
    return length == 0 ? 0 : (length & ~static_cast<std::size_t>(3)) + 4;
}

} // namespace qe
