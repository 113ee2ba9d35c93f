#pragma once

#include <boost/intrusive_ptr.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qe {

class CLevel;

// Builds levels from a quest cache image. The image comes from outside (a file in the pack), so
// nothing in it is trusted: every record is copied out with memcpy, every size, count and text is
// checked against the image end and the block that encloses it in 64-bit arithmetic, names must be
// terminated within their capacity and are copied into fresh strings whose hashes are computed
// here. A violation is logged with its reason and builds no level. Main thread only.
class CQuestImageReader {
public:
    CQuestImageReader(const uint8_t* image, std::size_t size) : m_Image(image), m_Size(size) {}

    // Whether the image starts with the magic.
    bool HasMagic() const;
    // A new level from the first level block with that id; null when there is none, when the image is
    // damaged, or when the level's saves would not read back (see CLevelStateCheck): the reason in
    // GetError and in the log.
    boost::intrusive_ptr<CLevel> CreateLevel(const char* id);
    // The ids of the level blocks in order, walking the whole image; false when it is damaged.
    bool ListLevels(std::string* ids, std::size_t max, std::size_t& count);
    // Every one of them, however many.
    bool ListLevels(std::vector<std::string>& ids);
    const std::string& GetError() const { return m_Error; }

    class CCursor;

private:

    const uint8_t* m_Image;
    std::size_t m_Size;
    std::string m_Error;
};

} // namespace qe
