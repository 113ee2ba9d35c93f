#include "fuzz/QuestCacheCheck.h"
#include "fuzz/QuestXmlCheck.h"

#include "support/KeptInputs.h"

#include <gtest/gtest.h>

TEST(QuestFuzzInputs, KeptInputsReplayWithoutFault)
{
    // Inputs kept from fuzzing the quest cache and the quest file (seeds, and any that once crashed)
    // run through the fuzz targets' own checks. Files named valid-* must be accepted, the rest refused.
    struct Target {
        const char* folder;
        zqtest::InputCheck check;
    };
    for (const Target& target : {Target{"quest_cache", zqfuzz::CheckQuestCacheInput},
                                 Target{"quest_xml", zqfuzz::CheckQuestXmlInput}}) {
        const zqtest::KeptInputCounts counts = zqtest::ReplayKeptInputs(target.folder, target.check);
        EXPECT_GT(counts.valid, 0) << target.folder;
        EXPECT_GT(counts.invalid, 0) << target.folder;
    }
}
