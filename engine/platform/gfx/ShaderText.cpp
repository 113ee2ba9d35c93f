/*
 * Turns shader text into GLSL fragment source for the driver and reads the uniforms back out of
 * it. Prepare checks the text and names, picks a version from the profile and puts a "#version"
 * line, the entry macro and a "#line" reset ahead of the body, so driver messages keep the text's
 * own line numbers. ScanConstants splits a prepared source into tokens with comments and
 * preprocessor lines removed, walks each uniform declaration and numbers float constants and
 * samplers separately in declaration order, reading literal initialisers as defaults. Version
 * reads the number back from a source's leading "#version" line.
 */
#include "engine/platform/gfx/ShaderText.h"

#include <charconv>
#include <cstring>

namespace zq::platform::gfx {

namespace {

bool IsIdentifierStart(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool IsIdentifierChar(char c)
{
    return IsIdentifierStart(c) || (c >= '0' && c <= '9');
}

// False for null, for an empty string and for one starting with a digit; the loop checks the first
// character again, which has already passed.
bool IsIdentifier(const char* name)
{
    if (!name || !IsIdentifierStart(*name))
        return false;
    for (const char* p = name; *p; ++p) {
        if (!IsIdentifierChar(*p))
            return false;
    }
    return true;
}

// GLSL version of a profile, 0 for a profile this compiler does not know.
int ProfileVersion(const char* profile)
{
    static const struct
    {
        const char* name;
        int version;
    } kProfiles[] = {
        {"ps_1_1", 110}, {"ps_1_2", 110},   {"ps_1_3", 110},   {"ps_1_4", 110},
        {"ps_2_0", 110}, {"ps_2_a", 110},   {"ps_2_b", 110},   {"ps_2_x", 110},
        {"ps_3_0", 120}, {"glsl_110", 110}, {"glsl_120", 120},
    };
    for (const auto& p : kProfiles) {
        if (profile && std::strcmp(profile, p.name) == 0)
            return p.version;
    }
    return 0;
}

// Where a leading "#version" line ends (past its line break), or npos without one.
size_t VersionLineEnd(const std::string& text)
{
    const size_t start = text.find_first_not_of(" \t\r\n");
    if (start == std::string::npos || text.compare(start, 8, "#version") != 0)
        return std::string::npos;
    const size_t end = text.find('\n', start);
    // A directive on the text's last line, with no line break after it, ends at the text's end.
    return end == std::string::npos ? text.size() : end + 1;
}

// Comments become spaces and preprocessor lines vanish, so the tokens are only declarations and code.
std::vector<std::string> Tokens(const std::string& source)
{
    std::vector<std::string> tokens;
    const size_t n = source.size();
    bool lineStart = true;
    size_t i = 0;
    while (i < n) {
        const char c = source[i];
        // lineStart holds while only whitespace has come since the last line break, so only a "#"
        // first on its line opens a directive.
        if (c == '\n') {
            lineStart = true;
            ++i;
        } else if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
        } else if (c == '/' && i + 1 < n && source[i + 1] == '/') {
            // A line comment stops before its line break, which the next pass reads so that
            // lineStart is set again.
            i = source.find('\n', i);
            i = i == std::string::npos ? n : i;
        } else if (c == '/' && i + 1 < n && source[i + 1] == '*') {
            const size_t end = source.find("*/", i + 2);
            i = end == std::string::npos ? n : end + 2;
        } else if (c == '#' && lineStart) {
            // Continued lines belong to the directive.
            while (i < n && source[i] != '\n')
                i += source[i] == '\\' && i + 1 < n ? 2 : 1;
        } else {
            lineStart = false;
            size_t j = i + 1;
            if (IsIdentifierStart(c)) {
                while (j < n && IsIdentifierChar(source[j]))
                    ++j;
            } else if ((c >= '0' && c <= '9') ||
                       (c == '.' && j < n && source[j] >= '0' && source[j] <= '9')) {
                while (j < n && (IsIdentifierChar(source[j]) || source[j] == '.' ||
                                 ((source[j] == '+' || source[j] == '-') &&
                                  (source[j - 1] == 'e' || source[j - 1] == 'E'))))
                    ++j;
            }
            // Any other character is a token of its own: "(", "[", "=", "," and so on.
            tokens.emplace_back(source, i, j - i);
            i = j;
        }
    }
    return tokens;
}

bool Number(const std::string& token, float& value)
{
    std::string text = token;
    // A trailing f or F goes before parsing and the whole rest must parse, so "1.0f" gives 1.0
    // while "1.0x" fails.
    if (!text.empty() && (text.back() == 'f' || text.back() == 'F'))
        text.pop_back();
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    return result.ec == std::errc() && result.ptr == end;
}

// A literal, possibly signed, starting at tokens[i]; i moves past it.
bool SignedNumber(const std::vector<std::string>& t, size_t& i, size_t end, float& value)
{
    float sign = 1.0f;
    // The sign is a token of its own: "-2.5" arrives as "-" and "2.5" and gives -2.5.
    if (i < end && (t[i] == "-" || t[i] == "+")) {
        sign = t[i] == "-" ? -1.0f : 1.0f;
        ++i;
    }
    if (i >= end || !Number(t[i], value))
        return false;
    value *= sign;
    ++i;
    return true;
}

// Defaults of an initialiser tokens[begin, end): a literal for a float, a constructor of literals
// (one is repeated) for a vector. Anything else is left to GLSL and gives no default.
bool Initialiser(const std::vector<std::string>& t, size_t begin, size_t end, const std::string& type,
                 uint32_t columns, float* out)
{
    size_t i = begin;
    // A float takes a bare literal or float(literal) with nothing after it; "float(1.0) * 2.0"
    // gives no default.
    if (columns == 1 && type == "float") {
        if (i < end && t[i] == "float" && i + 1 < end && t[i + 1] == "(") {
            i += 2;
            if (!SignedNumber(t, i, end, out[0]) || i + 1 != end || t[i] != ")")
                return false;
            return true;
        }
        return SignedNumber(t, i, end, out[0]) && i == end;
    }
    if (i + 1 >= end || t[i] != type || t[i + 1] != "(")
        return false;
    i += 2;
    uint32_t count = 0;
    float values[4] = {};
    // At most four literals separated by commas; the closing parenthesis must be the initialiser's
    // last token.
    while (i < end && count < 4) {
        if (!SignedNumber(t, i, end, values[count++]))
            return false;
        if (i < end && t[i] == ",")
            ++i;
        else
            break;
    }
    // One value fills every column, otherwise the count must match: vec3(0.5) gives 0.5, 0.5, 0.5,
    // while vec3(1.0, 2.0) gives no default.
    if (i + 1 != end || t[i] != ")" || (count != 1 && count != columns))
        return false;
    for (uint32_t c = 0; c < columns; ++c)
        out[c] = values[count == 1 ? 0 : c];
    return true;
}

// 0 marks every type without a float register, samplers included.
uint32_t Columns(const std::string& type)
{
    if (type == "float")
        return 1;
    if (type == "vec2")
        return 2;
    if (type == "vec3")
        return 3;
    if (type == "vec4")
        return 4;
    return 0;
}

} // namespace

bool CShaderText::Prepare(const char* text, uint32_t length, const char* function, const char* profile,
                          std::string& source, std::string& errors)
{
    // Both outputs are cleared first, so a failure leaves source empty and errors holding one
    // message.
    source.clear();
    errors.clear();
    if (!text || length == 0) {
        errors = "no shader text";
        return false;
    }
    // Copied before it is looked at: the text is read in place from a file that may change under it,
    // and only the copy is what the check has seen.
    const std::string body(text, length);
    if (body.find('\0') != std::string::npos) {
        errors = "shader text holds a NUL byte";
        return false;
    }
    const int version = ProfileVersion(profile);
    if (version == 0) {
        errors = std::string("unknown profile '") + (profile ? profile : "") + "'";
        return false;
    }
    if (!IsIdentifier(function)) {
        errors = std::string("entry function '") + (function ? function : "") + "' is not a name";
        return false;
    }
    std::string entry;
    if (std::strcmp(function, "main") != 0)
        entry = std::string("#define ") + function + " main\n";

    // The driver counts lines as the file has them; "#line" restarts the count after our lines
    // (GLSL before 3.30 numbers the line after "#line n" as n + 1).
    const size_t versionEnd = VersionLineEnd(body);
    if (versionEnd == std::string::npos) {
        source = "#version " + std::to_string(version) + "\n" + entry + "#line 0\n" + body;
    } else {
        // The number of the version line itself.
        size_t lines = 1;
        for (size_t i = 0; i < versionEnd && body[i] != '#'; ++i)
            lines += body[i] == '\n' ? 1 : 0;
        source = body.substr(0, versionEnd);
        // A version line that ends the text gets a line break, so the entry macro and "#line"
        // start lines of their own.
        if (source.back() != '\n')
            source += '\n';
        // The macro and "#line" go after the version line, since GLSL allows only comments and
        // whitespace before "#version".
        source += entry + "#line " + std::to_string(lines) + "\n" + body.substr(versionEnd);
    }
    return true;
}

bool CShaderText::ScanConstants(const std::string& source, std::vector<ShaderConstant>& constants,
                                std::string& errors)
{
    constants.clear();
    errors.clear();
    const std::vector<std::string> t = Tokens(source);
    uint32_t floats = 0;
    uint32_t samplers = 0;
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i] != "uniform")
            continue;
        ++i;
        // Precision qualifiers are skipped so that the next token is the type.
        while (i < t.size() && (t[i] == "lowp" || t[i] == "mediump" || t[i] == "highp"))
            ++i;
        if (i >= t.size())
            break;
        // The type is read once and holds for every declarator up to the semicolon, as in "uniform
        // vec4 a, b;".
        const std::string type = t[i++];
        const uint32_t columns = Columns(type);
        const bool sampler = type == "sampler2D";
        // Declarators up to the semicolon: name, an optional array size, an optional initialiser.
        while (i < t.size() && t[i] != ";") {
            ShaderConstant c;
            c.name = t[i++];
            bool array = false;
            size_t initBegin = 0, initEnd = 0;
            int depth = 0;
            // depth counts open parentheses and brackets, so the comma inside vec2(1.0, 2.0) does
            // not end the declarator.
            while (i < t.size() && !(depth == 0 && (t[i] == "," || t[i] == ";"))) {
                if (t[i] == "(" || t[i] == "[")
                    ++depth;
                else if (t[i] == ")" || t[i] == "]")
                    --depth;
                // A bracket before any "=" marks an array, as in "c[4]"; initBegin stays 0 until
                // an "=", and 0 is never a real start because "uniform" comes before it.
                if (depth == 1 && t[i] == "[" && initBegin == 0)
                    array = true;
                if (depth == 0 && t[i] == "=" && initBegin == 0)
                    initBegin = i + 1;
                ++i;
            }
            initEnd = i;
            if (i < t.size() && t[i] == ",")
                ++i;
            // Arrays, names that are no identifiers and types without a register are dropped and
            // take no register or sampler index.
            if (array || !IsIdentifier(c.name.c_str()) || (!sampler && columns == 0))
                continue;
            if (sampler) {
                c.set = ShaderConstant::Sampler;
                c.index = samplers++;
                c.columns = 1;
            } else {
                c.index = floats++;
                c.columns = columns;
                if (initBegin != 0)
                    c.hasDefault = Initialiser(t, initBegin, initEnd, type, columns, c.defaults);
            }
            constants.push_back(c);
        }
    }
    // The limits are checked after the scan, so constants holds every uniform found even when
    // false is returned; 33 float constants against 32 registers fail.
    if (floats > kFloatRegisters) {
        errors = "too many float constants: " + std::to_string(floats) + ", at most " +
                 std::to_string(kFloatRegisters);
        return false;
    }
    if (samplers > kSamplers) {
        errors = "too many samplers: " + std::to_string(samplers) + ", at most " + std::to_string(kSamplers);
        return false;
    }
    return true;
}

int CShaderText::Version(const std::string& source)
{
    const size_t start = source.find_first_not_of(" \t\r\n");
    if (start == std::string::npos || source.compare(start, 8, "#version") != 0)
        return 0;
    int version = 0;
    size_t i = start + 8;
    while (i < source.size() && (source[i] == ' ' || source[i] == '\t'))
        ++i;
    // Reading stops once the value reaches 10000, which keeps the int from overflowing on a long
    // run of digits; no digits give 0.
    while (i < source.size() && source[i] >= '0' && source[i] <= '9' && version < 10000)
        version = version * 10 + (source[i++] - '0');
    return version;
}

} // namespace zq::platform::gfx
