#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zq::platform::gfx {

// What the compiler knows of one uniform of a fragment shader: the float constants (float, vec2,
// vec3, vec4) take one four-float register each and the 2-D samplers one sampler each, in the order
// they are declared. Other uniforms keep the values GLSL gives them and have no register.
struct ShaderConstant
{
    enum Set : uint32_t
    {
        Float4,
        Sampler
    };

    std::string name;
    Set set = Float4;
    uint32_t index = 0;   // register or sampler
    uint32_t columns = 0; // floats used of the register (1 to 4); 1 for samplers
    bool hasDefault = false;
    float defaults[4] = {};
};

// The text side of the shader compiler. Shader text is GLSL fragment code; the profile picks the
// GLSL version ("ps_2_0" and the other 2.x profiles 110, "ps_3_0" 120, "glsl_110" / "glsl_120" as
// named) and a named entry function other than "main" becomes the program's main through a macro,
// so the same text can hold its code under the name the caller asks for.
class CShaderText
{
public:
    static constexpr uint32_t kFloatRegisters = 32;
    static constexpr uint32_t kSamplers = 2;

    // The source handed to the driver's compiler; false with a message for text or names that cannot
    // be compiled (no text, a NUL inside it, an unknown profile, an entry name that is no identifier).
    static bool Prepare(const char* text, uint32_t length, const char* function, const char* profile,
                        std::string& source, std::string& errors);
    // The uniforms of a prepared source, registers assigned; false with a message when they need more
    // registers or samplers than there are.
    static bool ScanConstants(const std::string& source, std::vector<ShaderConstant>& constants,
                              std::string& errors);
    // The number after a leading "#version", 0 when the source has none.
    static int Version(const std::string& source);
};

} // namespace zq::platform::gfx
