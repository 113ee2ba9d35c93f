// libFuzzer target for the quest cache "properties/quest.bindump": it comes from the game's data.

#include "fuzz/QuestCacheCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    zqfuzz::CheckQuestCacheInput(data, size);
    return 0;
}
