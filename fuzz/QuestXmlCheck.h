#pragma once

// One input of the quest XML fuzz target. Shared with the ordinary tests, which replay the inputs kept
// under tests/data/quest_xml/ through it.

#include "engine/core/Settings.h"
#include "qe/Level.h"
#include "qe/Quest.h"
#include "qe/QuestImageBuilder.h"
#include "qe/QuestImageReader.h"

#include "fuzz/ExactCopy.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace zqfuzz {

// Reads the bytes as "properties/quest.xml" both ways: into a quest, and into a cache image that the
// cache reader must then accept whole, every level of it that the game makes. Returns whether the parser accepted the
// text; any memory fault or refused image aborts.
inline bool CheckQuestXmlInput(const uint8_t* data, std::size_t size)
{
    const auto copy = ExactCopy<char>(data, size);
    zq::core::CSettings document;
    if (!document.ParseXml(copy.get(), size))
        return false;

    qe::CQuest quest;
    quest.LoadFrom(document);
    for (const auto& level : quest.GetLevels()) {
        boost::intrusive_ptr<qe::CLevel> clone(level->Clone());
        clone->FindObjectById("x", true, true);
    }

    qe::CQuestImageBuilder builder;
    if (!builder.Build(document))
        return true; // a text too long for its field: refused with a log line
    const std::vector<uint8_t>& image = builder.GetImage();
    qe::CQuestImageReader reader(image.data(), image.size());
    std::string ids[16];
    std::size_t count = 0;
    if (!reader.ListLevels(ids, 16, count))
        std::abort();
    // A level is refused only for saves that would not read back (the level state target's to see).
    for (std::size_t i = 0; i < count && i < 16; ++i) {
        if (!reader.CreateLevel(ids[i].c_str()) && reader.GetError().rfind("its saves would not read back: ", 0) != 0)
            std::abort();
    }
    return true;
}

} // namespace zqfuzz
