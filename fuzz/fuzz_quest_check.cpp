// libFuzzer target for the quest tool's check of a game maker's "properties/quest.xml": what it passes
// the game must hold whole, from the XML and from the cache.

#include "fuzz/QuestToolCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    zqfuzz::CheckQuestToolInput(data, size);
    return 0;
}
