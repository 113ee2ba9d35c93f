/*
 * Builds game packs for tests and points the game's resource pack singleton at them. ScopedPack
 * writes game.pack into its own temporary folder, then reopens the pack there; its destructor
 * reopens with an empty path, which sends the pack back to the current folder. WriteLoose reopens
 * the pack after every loose file so that the pack sees the file. RewriteInPlace and RewriteFile
 * patch bytes of the open game.pack without reopening it. AnUpdatedPack copies the open pack's
 * files into a new pack's bytes.
 */
#include "support/ScopedPack.h"

#include "engine/core/GamePack.h"
#include "tools/zqpack/PackBuilder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace zqtest {

std::string AnUpdatedPack()
{
    zq::tools::CPackBuilder builder;
    EXPECT_TRUE(builder.AddFile("!update.txt", std::string(5000, 'u'))) << builder.GetError();
    std::vector<std::string> paths;
    zq::core::CGamePack& pack = zq::core::CGamePack::Instance();
    // Every path in the open pack is gathered first; the callback gets the vector back through the
    // user pointer.
    pack.EnumFiles(
        "", [](void* user, const char* path) { static_cast<std::vector<std::string>*>(user)->push_back(path); },
        &paths);
    for (const std::string& path : paths) {
        std::size_t size = 0;
        // Each file's bytes are copied into the builder before its data is handed back to the
        // pack.
        const uint8_t* data = pack.GetFileData(path.c_str(), &size);
        EXPECT_TRUE(builder.AddFile(path, std::string(reinterpret_cast<const char*>(data), size))) << path;
        pack.ReleaseFileData(data);
    }
    std::string bytes;
    EXPECT_TRUE(builder.Build(bytes)) << builder.GetError();
    return bytes;
}

ScopedPack::ScopedPack(const Files& files)
{
    // With no files no game.pack is written, yet the pack is still reopened on the folder, so only
    // loose files are found.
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

void ScopedPack::RewriteInPlace(std::size_t at, const std::string& bytes)
{
    // Opened for reading and writing, with no truncation, so the bytes outside the rewritten range
    // stay as they are.
    std::fstream file(m_Dir.File("game.pack"), std::ios::in | std::ios::out | std::ios::binary);
    ASSERT_TRUE(file.is_open());
    file.seekp(static_cast<std::streamoff>(at));
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    file.flush();
    ASSERT_TRUE(file.good()) << at;
}

void ScopedPack::RewriteFile(const char* path, std::size_t at, const std::string& bytes)
{
    // The file's start inside game.pack, negative when the pack has no such file; an offset of
    // 4096 with at 8 rewrites from byte 4104.
    const int64_t offset = zq::core::CGamePack::Instance().GetFileOffset(path, nullptr);
    ASSERT_GE(offset, 0) << path;
    RewriteInPlace(static_cast<std::size_t>(offset) + at, bytes);
}

} // namespace zqtest
