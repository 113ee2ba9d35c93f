/*
 * Reads a font declaration's start-tag attributes into its id, image, file and colour.
 */
#include "engine/core/FontDeclaration.h"

#include <cstdlib>
#include <string>

namespace zq::core {

namespace {

misc::PooledName MakeName(std::string_view text)
{
    // The name is built from the view's pointer and length, so the value needs no terminator.
    return misc::PooledName(misc::PooledName::Text(text.data(), text.size()));
}

} // namespace

graphics::Color FontDeclaration::ParseColor(std::string_view value)
{
    // strtoll needs a terminated string. Text that is not a number gives 0, and "-16777216" wraps
    // to 0xFF000000.
    const std::string text(value);
    const long long number = std::strtoll(text.c_str(), nullptr, 10);
    return graphics::Color(static_cast<uint32_t>(static_cast<unsigned long long>(number)));
}

void FontDeclaration::OnAttribute(std::string_view name, std::string_view value)
{
    // Unknown attributes are ignored, and a repeated attribute keeps its last value.
    if (NameIs(name, "id"))
        m_Id = MakeName(value);
    else if (NameIs(name, "image"))
        m_Image = MakeName(value);
    else if (NameIs(name, "file"))
        m_File.assign(value.data(), value.size());
    else if (NameIs(name, "color"))
        m_Color = ParseColor(value);
}

} // namespace zq::core
