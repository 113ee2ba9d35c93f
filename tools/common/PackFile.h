#pragma once

#include "engine/core/PackIndex.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zq::tools {

// The pack's bytes in memory aligned for the index (a vector of u32 words), checked as the engine
// checks them. False with the reason: "cannot read <path>: <reason>" or "<path> is invalid: <why>
// (entry <n>)".
bool ReadPack(const std::string& path, std::vector<uint32_t>& words, core::CPackIndex& index, std::string& reason);

// Empty when the game folder (empty: the current one) holds no game.pack or one the engine opens;
// otherwise why the engine refuses it (cut short, damaged). The game then reads the loose files in
// its place, which a tool does not take for the game's files.
std::string RefusedGamePack(const std::string& folder);

} // namespace zq::tools
