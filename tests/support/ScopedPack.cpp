#include "support/ScopedPack.h"

#include "engine/core/GamePack.h"
#include "tools/zqpack/PackBuilder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace zqtest {

ScopedPack::ScopedPack(const Files& files)
{
    if (!files.empty()) {
        zq::tools::CPackBuilder builder;
        for (const auto& [path, bytes] : files)
            EXPECT_TRUE(builder.AddFile(path, bytes)) << builder.GetError();
        EXPECT_TRUE(builder.Write(m_Dir.File("game.pack"))) << builder.GetError();
    }
    zq::core::CGamePack::Reopen(m_Dir.Path());
}

ScopedPack::~ScopedPack()
{
    zq::core::CGamePack::Reopen("");
}

void ScopedPack::WriteLoose(const std::string& path, const std::string& bytes)
{
    std::filesystem::create_directories(std::filesystem::path(m_Dir.File(path)).parent_path());
    EXPECT_TRUE(WriteFile(m_Dir.File(path), bytes)) << path;
    zq::core::CGamePack::Reopen(m_Dir.Path());
}

} // namespace zqtest
