#pragma once

#include <string>

namespace tavo {

// One row of the records table.
struct RecordInfo {
    std::wstring Name;
    int Score = 0;
    // The game run that earned it; a run keeps improving its own record.
    std::string GameGuid;
};

} // namespace tavo
