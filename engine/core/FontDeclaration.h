#pragma once

#include "engine/core/Declaration.h"
#include "engine/graphics/Color.h"

#include <string>

namespace zq::core {

// A font as "fonts.xml" declares it: the texture of its glyphs, its description file and its colour.
class FontDeclaration : public Declaration {
public:
    void OnAttribute(std::string_view name, std::string_view value) override;
    void OnAttributesEnd() override {}

    const misc::PooledName& GetImage() const { return m_Image; }
    void SetImage(const misc::PooledName& image) { m_Image = image; }
    const std::string& GetFile() const { return m_File; }
    void SetFile(const std::string& file) { m_File = file; }
    const graphics::Color& GetColor() const { return m_Color; }
    void SetColor(const graphics::Color& color) { m_Color = color; }

    // The colour text: a decimal integer taken as the packed 0xAARRGGBB value (opaque colours are
    // negative); digits beyond 32 bits wrap.
    static graphics::Color ParseColor(std::string_view value);

private:
    misc::PooledName m_Image;
    std::string m_File;
    graphics::Color m_Color;
};

} // namespace zq::core
