/*
 * Tests CShaderText, which turns shader text, an entry name and a profile into GLSL source ready
 * to compile. It also scans uniform declarations into constants with registers assigned, and reads
 * the version of a prepared source. Prepare is driven by tables of accepted and refused inputs
 * whose outputs are compared exactly. ScanConstants is checked against one source that mixes
 * comments, a macro, arrays and initialisers, plus register-limit and truncated inputs. One test
 * makes the text change partway through a read at a fixed point, using a memory trap instead of a
 * second thread.
 */
#include "engine/platform/gfx/ShaderText.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

using namespace zq::platform::gfx;

namespace {

// The string's size is passed as the length, so a NUL embedded in the string counts as part of the
// text.
bool Prepare(const std::string& text, const char* function, const char* profile, std::string& source,
             std::string& errors)
{
    return CShaderText::Prepare(text.data(), static_cast<uint32_t>(text.size()), function, profile, source,
                                errors);
}

// Shader text over two pages whose first read of the second page puts a NUL into the first: the text
// changes between two reads of it, at a point that does not depend on timing, as text read in place
// from a file rewritten under its mapping can.
class TextChangedWhileRead {
public:
    // Maps two pages, fills them with spaces, copies a small shader to the start, installs the
    // fault handler and then makes the second page unreadable. If mmap fails, s_Text stays null,
    // which the test asserts against.
    TextChangedWhileRead()
    {
        s_Page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
        void* view = ::mmap(nullptr, 2 * s_Page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (view == MAP_FAILED)
            return;
        s_Text = static_cast<char*>(view);
        const std::string code = "void main() { gl_FragColor = vec4(1.0); }\n";
        // The padding makes the whole two-page length ordinary text, so the only NUL is the one
        // the handler writes.
        std::memset(s_Text, ' ', 2 * s_Page);
        std::memcpy(s_Text, code.data(), code.size());
        s_Faults = 0;
        // The handler is installed before the page is protected, and the previous handler is kept
        // in s_Before. It is restored by the destructor and by any fault this handler does not
        // own.
        struct sigaction action {};
        action.sa_sigaction = &OnFault;
        action.sa_flags = SA_SIGINFO;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGSEGV, &action, &s_Before);
        ::mprotect(s_Text + s_Page, s_Page, PROT_NONE);
    }
    // The handler is restored before unmapping, so a later fault never reaches OnFault with freed
    // memory.
    ~TextChangedWhileRead()
    {
        ::sigaction(SIGSEGV, &s_Before, nullptr);
        if (s_Text)
            ::munmap(s_Text, 2 * s_Page);
        s_Text = nullptr;
    }
    TextChangedWhileRead(const TextChangedWhileRead&) = delete;
    TextChangedWhileRead& operator=(const TextChangedWhileRead&) = delete;

    const char* Text() const { return s_Text; }
    // The length covers both pages, so a full read of the text has to touch the protected page.
    uint32_t Length() const { return static_cast<uint32_t>(2 * s_Page); }
    // Whether the second page was read, and so the first one changed.
    bool Changed() const { return s_Faults > 0; }

private:
    // Only the first fault inside the second page is handled. It writes a NUL at the middle of the
    // first page (offset 2048 with 4096-byte pages), opens the page and returns, so the faulting
    // read is retried and succeeds.
    static void OnFault(int, siginfo_t* info, void*)
    {
        char* at = static_cast<char*>(info->si_addr);
        if (s_Faults == 0 && s_Text && at >= s_Text + s_Page && at < s_Text + 2 * s_Page) {
            ++s_Faults;
            s_Text[s_Page / 2] = '\0';
            ::mprotect(s_Text + s_Page, s_Page, PROT_READ | PROT_WRITE);
            return;
        }
        // Not ours: the read faults again, into the handler there was before.
        ::sigaction(SIGSEGV, &s_Before, nullptr);
    }

    // The state is static because a signal handler reaches it without an object, so only one
    // instance should live at a time.
    static inline char* s_Text = nullptr;
    static inline std::size_t s_Page = 0;
    // volatile sig_atomic_t because the handler writes it and Changed reads it outside the
    // handler.
    static inline volatile sig_atomic_t s_Faults = 0;
    static inline struct sigaction s_Before {};
};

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
        // A successful prepare leaves errors empty.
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
    // A null profile or function is reported as an empty name. Profiles are matched by case, vs_
    // profiles are refused, and a name may not start with a digit.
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
        // source starts as "stale" so the check below shows that a refusal empties it.
        std::string source = "stale", errors;
        EXPECT_FALSE(Prepare(c.text, c.function, c.profile, source, errors)) << c.errors;
        EXPECT_EQ(errors, c.errors);
        EXPECT_EQ(source, "");
    }
    std::string source, errors;
    // Null text with a nonzero length gets the same message as empty text.
    EXPECT_FALSE(CShaderText::Prepare(nullptr, 10, "main", "ps_2_0", source, errors));
    EXPECT_EQ(errors, "no shader text");
}

// The text is read in place from the pack, which an update can rewrite while it is read: the NUL
// check holds for the source only when it looks at the same bytes the source is made of.
TEST(ShaderText, TextChangedWhileItIsPreparedIsCheckedAsItIsUsed)
{
    TextChangedWhileRead text;
    ASSERT_NE(text.Text(), nullptr);
    std::string source, errors;
    // Either outcome passes. What must not happen is a NUL check that saw different bytes from
    // those copied into the source.
    const bool prepared = CShaderText::Prepare(text.Text(), text.Length(), "main", "ps_2_0", source, errors);
    // If the trap never fired, the text never changed and the test would prove nothing.
    ASSERT_TRUE(text.Changed());
    if (prepared) {
        // An accepted source must hold no NUL and still carry the shader body that came before the
        // change.
        EXPECT_EQ(source.find('\0'), std::string::npos);
        EXPECT_NE(source.find("gl_FragColor"), std::string::npos);
    } else {
        EXPECT_EQ(errors, "shader text holds a NUL byte");
    }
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
    // Floats and samplers are numbered separately in declaration order, and uniforms inside the
    // macro and the comments are skipped. The int and the array are missing from the list and take
    // no float register, so shift follows plain at index 4. vec3(0.5) fills three columns, highp
    // is skipped, and 1e-1 reads as 0.1.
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
        // Lanes a constant does not set are compared against zero.
        for (int k = 0; k < 4; ++k)
            EXPECT_FLOAT_EQ(c.defaults[k], want[i].defaults[k]) << c.name << " " << k;
    }
}

TEST(ShaderText, MoreConstantsThanRegistersAreRefused)
{
    std::string floats, samplers;
    // Both loops run one past the limit, making 33 floats and 3 samplers, one more than each limit
    // allows.
    for (uint32_t i = 0; i <= CShaderText::kFloatRegisters; ++i)
        floats += "uniform float f" + std::to_string(i) + ";\n";
    for (uint32_t i = 0; i <= CShaderText::kSamplers; ++i)
        samplers += "uniform sampler2D s" + std::to_string(i) + ";\n";
    std::vector<ShaderConstant> constants;
    std::string errors;
    // The same vector and error string are reused across calls, and each refusal replaces the
    // message.
    EXPECT_FALSE(CShaderText::ScanConstants(floats, constants, errors));
    EXPECT_EQ(errors, "too many float constants: 33, at most 32");
    EXPECT_FALSE(CShaderText::ScanConstants(samplers, constants, errors));
    EXPECT_EQ(errors, "too many samplers: 3, at most 2");
    // Truncated declarations end the scan without reading past the text.
    for (const char* text : {"uniform", "uniform vec4", "uniform vec4 a =", "uniform vec4 a = vec4(1.0,",
                             "uniform vec4 a[", "/* uniform", "#define x \\"}) {
        // Every truncated text is accepted, and at most the one declared name comes back.
        EXPECT_TRUE(CShaderText::ScanConstants(text, constants, errors)) << text;
        EXPECT_LE(constants.size(), 1u) << text;
    }
}

TEST(ShaderText, VersionOfAPreparedSource)
{
    // Leading blank space and lines are skipped, and a source with no directive, or an empty one,
    // gives 0.
    EXPECT_EQ(CShaderText::Version("#version 120\nvoid main() {}"), 120);
    EXPECT_EQ(CShaderText::Version("  \n#version 110"), 110);
    EXPECT_EQ(CShaderText::Version("void main() {}"), 0);
    EXPECT_EQ(CShaderText::Version(""), 0);
}
