#pragma once

#include <string>

namespace zqtest {

// Switches the current folder for the object's lifetime: loose files are read and caches written
// relative to it.
class CurrentFolder {
public:
    explicit CurrentFolder(const std::string& folder);
    ~CurrentFolder();
    CurrentFolder(const CurrentFolder&) = delete;
    CurrentFolder& operator=(const CurrentFolder&) = delete;

private:
    std::string m_Previous;
};

} // namespace zqtest
