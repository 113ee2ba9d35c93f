/*
 * Changes the process's current folder for the object's lifetime and restores the previous one on
 * destruction.
 */
#include "support/CurrentFolder.h"

#include <filesystem>

namespace zqtest {

// The previous path is stored before the switch, so the destructor can return to it.
CurrentFolder::CurrentFolder(const std::string& folder) : m_Previous(std::filesystem::current_path().string())
{
    std::filesystem::current_path(folder);
}

CurrentFolder::~CurrentFolder()
{
    std::filesystem::current_path(m_Previous);
}

} // namespace zqtest
