#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zq::core {
class CSettingsGroup;
}

namespace qe {

// Builds the quest cache image from a quest document ("properties/quest.xml" read into a settings
// tree). The image grows as it is written, so no record or text is too large for a buffer; sizes are
// patched in place once their blocks are complete. Main thread only.
class CQuestImageBuilder {
public:
    // The image of the document's levels; false, with a log line, when a value does not fit its
    // field (a text of more than 65531 bytes or holding a NUL, more than 65535 objects in a scene, an
    // image over 4 GB).
    bool Build(const zq::core::CSettingsGroup& document);
    // Why the last Build failed, with where ("text too long for its size field (object lamp)").
    const std::string& GetError() const { return m_Error; }
    const std::vector<uint8_t>& GetImage() const { return m_Image; }
    std::vector<uint8_t> TakeImage() { return std::move(m_Image); }

private:
    template <typename T>
    std::size_t Append(const T& record);
    template <typename T>
    void Patch(std::size_t at, const T& record);
    // Appends the text as stored, answering its stored size (false when it is too large for 16 bits
    // and `wide` is false).
    bool AppendText(const std::string& text, bool wide, uint32_t& size, const char* what);

    bool WriteLevel(const zq::core::CSettingsGroup& level);
    bool WriteScene(const zq::core::CSettingsGroup& scene);
    bool WriteObject(const zq::core::CSettingsGroup& element, bool asArea);
    bool Fail(const char* what, const std::string& where);

    std::vector<uint8_t> m_Image;
    std::string m_Error;
};

} // namespace qe
