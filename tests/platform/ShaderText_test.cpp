#include "engine/platform/gfx/ShaderText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace zq::platform::gfx;

namespace {

bool Prepare(const std::string& text, const char* function, const char* profile, std::string& source,
             std::string& errors)
{
    return CShaderText::Prepare(text.data(), static_cast<uint32_t>(text.size()), function, profile, source,
                                errors);
}

} // namespace

TEST(ShaderText, ProfileChoosesTheVersionAndTheEntryBecomesMain)
{
    struct Case
    {
        std::string text;
        const char* function;
        const char* profile;
        std::string source;
    };
    const Case cases[] = {
        {"void main() {}\n", "main", "ps_2_0", "#version 110\n#line 0\nvoid main() {}\n"},
        {"void main() {}\n", "main", "ps_3_0", "#version 120\n#line 0\nvoid main() {}\n"},
        {"void main() {}\n", "main", "glsl_120", "#version 120\n#line 0\nvoid main() {}\n"},
        {"void Swap() {}\n", "Swap", "ps_2_b", "#version 110\n#define Swap main\n#line 0\nvoid Swap() {}\n"},
        // The text's own version wins and keeps its line; the count goes on after it.
        {"\n#version 120\nvoid F() {}", "F", "ps_2_0",
         "\n#version 120\n#define F main\n#line 2\nvoid F() {}"},
        {"#version 110", "main", "ps_2_0", "#version 110\n#line 1\n"},
    };
    for (const Case& c : cases) {
        std::string source, errors;
        EXPECT_TRUE(Prepare(c.text, c.function, c.profile, source, errors)) << c.text << errors;
        EXPECT_EQ(source, c.source) << c.text;
        EXPECT_EQ(errors, "");
    }
}

TEST(ShaderText, TextAndNamesThatCannotBeCompiledAreRefusedWithAMessage)
{
    struct Case
    {
        std::string text;
        const char* function;
        const char* profile;
        std::string errors;
    };
    const Case cases[] = {
        {"", "main", "ps_2_0", "no shader text"},
        {std::string("void main() {}\0", 15), "main", "ps_2_0", "shader text holds a NUL byte"},
        {"void main() {}", "main", "vs_2_0", "unknown profile 'vs_2_0'"},
        {"void main() {}", "main", nullptr, "unknown profile ''"},
        {"void main() {}", "main", "PS_2_0", "unknown profile 'PS_2_0'"},
        {"void main() {}", "", "ps_2_0", "entry function '' is not a name"},
        {"void main() {}", nullptr, "ps_2_0", "entry function '' is not a name"},
        {"void main() {}", "2nd", "ps_2_0", "entry function '2nd' is not a name"},
        // A name with anything after it would smuggle text into the macro.
        {"void main() {}", "main\nint x", "ps_2_0", "entry function 'main\nint x' is not a name"},
    };
    for (const Case& c : cases) {
        std::string source = "stale", errors;
        EXPECT_FALSE(Prepare(c.text, c.function, c.profile, source, errors)) << c.errors;
        EXPECT_EQ(errors, c.errors);
        EXPECT_EQ(source, "");
    }
    std::string source, errors;
    EXPECT_FALSE(CShaderText::Prepare(nullptr, 10, "main", "ps_2_0", source, errors));
    EXPECT_EQ(errors, "no shader text");
}

TEST(ShaderText, ConstantsTakeRegistersInDeclarationOrder)
{
    const std::string source = "#version 120\n"
                               "#define uniform_like uniform vec4 hidden;\n"
                               "// uniform vec4 commented;\n"
                               "/* uniform vec4 alsoCommented; */\n"
                               "uniform sampler2D picture;\n"
                               "uniform vec4 tint = vec4(1.0, 0.5, -0.25, 1.0);\n"
                               "uniform highp float amount = -2.5;\n"
                               "uniform vec3 grey = vec3(0.5), plain;\n"
                               "uniform int count = 3;\n"
                               "uniform vec2 offsets[2];\n"
                               "uniform vec2 shift = vec2(1.0 + 1.0, 0.0);\n"
                               "uniform float scale = 1e-1;\n"
                               "uniform sampler2D mask;\n";
    std::vector<ShaderConstant> constants;
    std::string errors;
    ASSERT_TRUE(CShaderText::ScanConstants(source, constants, errors)) << errors;

    struct Want
    {
        const char* name;
        ShaderConstant::Set set;
        uint32_t index;
        uint32_t columns;
        bool hasDefault;
        float defaults[4];
    };
    const Want want[] = {
        {"picture", ShaderConstant::Sampler, 0, 1, false, {}},
        {"tint", ShaderConstant::Float4, 0, 4, true, {1.0f, 0.5f, -0.25f, 1.0f}},
        {"amount", ShaderConstant::Float4, 1, 1, true, {-2.5f}},
        {"grey", ShaderConstant::Float4, 2, 3, true, {0.5f, 0.5f, 0.5f}},
        {"plain", ShaderConstant::Float4, 3, 3, false, {}},
        // An initialiser that is not literals is left to GLSL.
        {"shift", ShaderConstant::Float4, 4, 2, false, {}},
        {"scale", ShaderConstant::Float4, 5, 1, true, {0.1f}},
        {"mask", ShaderConstant::Sampler, 1, 1, false, {}},
    };
    ASSERT_EQ(constants.size(), std::size(want));
    for (size_t i = 0; i < std::size(want); ++i) {
        const ShaderConstant& c = constants[i];
        EXPECT_EQ(c.name, want[i].name);
        EXPECT_EQ(c.set, want[i].set) << c.name;
        EXPECT_EQ(c.index, want[i].index) << c.name;
        EXPECT_EQ(c.columns, want[i].columns) << c.name;
        EXPECT_EQ(c.hasDefault, want[i].hasDefault) << c.name;
        for (int k = 0; k < 4; ++k)
            EXPECT_FLOAT_EQ(c.defaults[k], want[i].defaults[k]) << c.name << " " << k;
    }
}

TEST(ShaderText, MoreConstantsThanRegistersAreRefused)
{
    std::string floats, samplers;
    for (uint32_t i = 0; i <= CShaderText::kFloatRegisters; ++i)
        floats += "uniform float f" + std::to_string(i) + ";\n";
    for (uint32_t i = 0; i <= CShaderText::kSamplers; ++i)
        samplers += "uniform sampler2D s" + std::to_string(i) + ";\n";
    std::vector<ShaderConstant> constants;
    std::string errors;
    EXPECT_FALSE(CShaderText::ScanConstants(floats, constants, errors));
    EXPECT_EQ(errors, "too many float constants: 33, at most 32");
    EXPECT_FALSE(CShaderText::ScanConstants(samplers, constants, errors));
    EXPECT_EQ(errors, "too many samplers: 3, at most 2");
    // Truncated declarations end the scan without reading past the text.
    for (const char* text : {"uniform", "uniform vec4", "uniform vec4 a =", "uniform vec4 a = vec4(1.0,",
                             "uniform vec4 a[", "/* uniform", "#define x \\"}) {
        EXPECT_TRUE(CShaderText::ScanConstants(text, constants, errors)) << text;
        EXPECT_LE(constants.size(), 1u) << text;
    }
}

TEST(ShaderText, VersionOfAPreparedSource)
{
    EXPECT_EQ(CShaderText::Version("#version 120\nvoid main() {}"), 120);
    EXPECT_EQ(CShaderText::Version("  \n#version 110"), 110);
    EXPECT_EQ(CShaderText::Version("void main() {}"), 0);
    EXPECT_EQ(CShaderText::Version(""), 0);
}
