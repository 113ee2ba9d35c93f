// libFuzzer target for the quest file "properties/quest.xml", read into a quest and into its cache.

#include "fuzz/QuestXmlCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    zqfuzz::CheckQuestXmlInput(data, size);
    return 0;
}
