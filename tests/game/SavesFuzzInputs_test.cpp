#include "fuzz/LevelStateRoundTrip.h"
#include "fuzz/SavesFileCheck.h"

#include "support/KeptInputs.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

TEST(SavesFuzzInputs, KeptInputsReplayWithoutFault)
{
    // Inputs kept from fuzzing the records, profiles and options files, the level saves and the
    // levels' states through a save (seeds, and any that once crashed) run through the fuzz targets'
    // own checks. Files named valid-* must be accepted, the rest refused.
    struct Target {
        const char* folder;
        zqtest::InputCheck check;
    };
    zqtest::LogCapture log;
    for (const Target& target : {Target{"records_file", zqfuzz::CheckRecordsInput},
                                 Target{"profiles_file", zqfuzz::CheckProfilesInput},
                                 Target{"options_file", zqfuzz::CheckOptionsInput},
                                 Target{"level_save", zqfuzz::CheckLevelSaveInput},
                                 Target{"level_state", zqfuzz::CheckLevelStateInput}}) {
        const zqtest::KeptInputCounts counts = zqtest::ReplayKeptInputs(target.folder, target.check);
        EXPECT_GT(counts.valid, 0) << target.folder;
        EXPECT_GT(counts.invalid, 0) << target.folder;
    }
}
