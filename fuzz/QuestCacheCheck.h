#pragma once

// One input of the quest cache fuzz target. Shared with the ordinary tests, which replay the inputs
// kept under tests/data/quest_cache/ through it.

#include "qe/Area.h"
#include "qe/Level.h"
#include "qe/QuestImageReader.h"
#include "qe/SceneGroup.h"

#include "fuzz/ExactCopy.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace zqfuzz {

inline volatile uint32_t g_QuestCacheSink = 0;

// Reads the bytes as "properties/quest.bindump": every level listed is built and walked. Returns
// whether the image was accepted whole (every level built); any memory fault aborts.
inline bool CheckQuestCacheInput(const uint8_t* data, std::size_t size)
{
    const auto copy = ExactCopy<uint8_t>(data, size);

    qe::CQuestImageReader reader(copy.get(), size);
    std::string ids[16];
    std::size_t count = 0;
    if (!reader.ListLevels(ids, 16, count))
        return false;
    bool whole = true;
    uint32_t sum = 0;
    for (std::size_t i = 0; i < count && i < 16; ++i) {
        const boost::intrusive_ptr<qe::CLevel> level = reader.CreateLevel(ids[i].c_str());
        if (!level) {
            whole = false;
            continue;
        }
        for (const auto& scene : level->GetScenes()) {
            sum += static_cast<uint32_t>(scene->GetScript().size() + scene->GetId().size());
            for (const auto& object : scene->GetChilds())
                sum += static_cast<uint32_t>(object->GetHint().size() + object->GetId().size());
            for (const auto& area : scene->GetAreas())
                sum += static_cast<const qe::CArea&>(*area).EnumPoints();
        }
    }
    g_QuestCacheSink = sum;
    return whole;
}

} // namespace zqfuzz
