#pragma once

#include <map>
#include <set>
#include <string>

namespace zqtest {

// Everything under the folder by its path there: its kind and permission bits, with times its
// modification time too, then a file's bytes or a link's target. Links are listed, not followed.
// Two listings are equal when nothing under the folder changed.
std::map<std::string, std::string> FolderListing(const std::string& path, bool withTimes);

// The names in the folder itself.
std::set<std::string> FileNames(const std::string& folder);

} // namespace zqtest
