#pragma once

#include <map>
#include <string>

namespace zq::tools {

// The files of a saves folder but the language file, by name, each identity in their texts and
// names (32 hex digits, new in every run) replaced by "guid1", "guid2" ... in the order they first
// appear (files in name order, those named by an identity last). Two runs that made the same saves
// give the same names and texts: the same identity stands in the same places.
std::map<std::string, std::string> ReadSavesWithoutIdentities(const std::string& folder);

// Writes a recording into the output folder: <out>/replay and the saves by name into <out>/saves/,
// which then holds them alone: its other files go with the write. All of it or nothing (see
// CFileOutputs): a failure, a full disk or a signal leaves every file as it was, the saves folder's
// other files too. False with the reason in error.
bool WriteRecording(const std::string& out, const std::map<std::string, std::string>& saves, std::string replay,
                    std::string& error);

} // namespace zq::tools
