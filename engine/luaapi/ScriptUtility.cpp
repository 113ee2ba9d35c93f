/*
 * Gives Lua scripts formatting, text conversion and a set of utility functions. The formatting
 * wrappers pack their arguments into a FormatArgument array whose size is fixed at compile time
 * and hand it to FormatScriptString. The conversion wrappers move text between narrow and wide
 * forms and refuse any result past the buffer limit. Small adapters turn null path pointers and
 * failure flags into plain results. DeclareUtilityFunctions registers the formatting and
 * conversion functions in the global namespace, and the engine's path, compression, geometry and
 * matrix functions in misc.
 */
#include "engine/luaapi/MiscDeclarations.h"

#include "engine/core/Checksum.h"
#include "engine/core/Clipboard.h"
#include "engine/core/Compression.h"
#include "engine/core/FileAccess.h"
#include "engine/core/MessageBox.h"
#include "engine/core/Paths.h"
#include "engine/lua/binding/Binding.h"
#include "engine/luaapi/FormatString.h"
#include "engine/misc/FloatMatrix.h"
#include "engine/misc/Geometry.h"
#include "engine/misc/Poly.h"
#include "engine/misc/TextConvert.h"

#include <string>
#include <utility>

namespace zq::lua {

namespace {

using namespace mluabind;
using misc::FloatMatrix;
using FloatVector = misc::Vector<float>;
using Poly4 = misc::Poly<4>;
using std::string;
using std::wstring;

FormatArgument Text(const wstring& text)
{
    // Marks the argument as text. It keeps the address of the caller's string, not a copy, so that
    // string must outlive the formatting call, as the wrappers' parameters do.
    return FormatArgument{true, &text, 0};
}

FormatArgument Number(int number)
{
    // Marks a number argument, and the text pointer stays null.
    return FormatArgument{false, nullptr, number};
}

template <std::size_t N>
wstring Format(const wstring& format, const FormatArgument (&arguments)[N])
{
    // The array length N is the argument count, so Format(f, {Text(a), Number(b)}) passes 2.
    return FormatScriptString(format, arguments, static_cast<int>(N));
}

// Six forms share the script name FormatString, one for each count and order of text and number
// arguments, up to two.
wstring FormatS(const wstring& f, const wstring& a) { return Format(f, {Text(a)}); }
wstring FormatI(const wstring& f, int a) { return Format(f, {Number(a)}); }
wstring FormatSS(const wstring& f, const wstring& a, const wstring& b) { return Format(f, {Text(a), Text(b)}); }
wstring FormatII(const wstring& f, int a, int b) { return Format(f, {Number(a), Number(b)}); }
wstring FormatSI(const wstring& f, const wstring& a, int b) { return Format(f, {Text(a), Number(b)}); }
wstring FormatIS(const wstring& f, int a, const wstring& b) { return Format(f, {Number(a), Text(b)}); }

// The conversion buffers hold 65535 characters with the terminator; a longer text converts to
// nothing at all rather than to a part of itself.
constexpr std::size_t kConvertLimit = 65534;

string ToNarrow(const wstring& text)
{
    string narrow = misc::WideToAnsi(text);
    // The limit is measured on the converted result, so a text that converts to 65535 or more
    // characters comes back empty.
    return narrow.size() > kConvertLimit ? string() : narrow;
}
// Text that is already narrow only goes through the same length check.
string NarrowCopy(const string& text) { return text.size() > kConvertLimit ? string() : text; }
// A plain Lua string would fit both forms above equally (each by building a temporary string).
string PointerToNarrow(const char* text) { return text ? NarrowCopy(text) : string(); }

wstring ToWide(const string& text)
{
    wstring wide = misc::AnsiToWide(text);
    return wide.size() > kConvertLimit ? wstring() : wide;
}
wstring WideCopy(const wstring& text) { return text.size() > kConvertLimit ? wstring() : text; }
// A null pointer gives an empty string, and any other text converts as ToWide does.
wstring PointerToWide(const char* text) { return text ? ToWide(text) : wstring(); }

// True when a sorts before b or equals it, by character code. ("abc", "abd") and ("abc", "abc")
// both give true, and ("b", "a") gives false.
bool StringCompare(const wstring& a, const wstring& b) { return a.compare(b) <= 0; }
int BitwiseOr(int a, int b) { return a | b; }
// Works on the signed values, so BitwiseAnd(6, 3) gives 2 and BitwiseOr(-1, 0) gives -1.
int BitwiseAnd(int a, int b) { return a & b; }
int BitwiseXor(int a, int b) { return a ^ b; }

// A null path gives -1 without calling the engine.
int CalcFileCRC(const wchar_t* path) { return path ? core::CalcFileCRC(path) : -1; }
void SetCurrentDirectory(const wchar_t* path)
{
    // A null path is ignored, and the engine's result is not returned to the script.
    if (path)
        core::SetCurrentDirectoryPath(path);
}
wstring GetCurrentDirectory()
{
    wstring path;
    // On failure the script gets an empty string, never whatever was left in path.
    return core::GetCurrentDirectoryPath(path) ? path : wstring();
}

// The flags are taken and ignored: the box has an OK button only.
void MessageBox(const char* text, const char* caption, unsigned) { diag::message::ShowA(caption, text); }
// Only the text reaches the box: there is no caption, and the flags are dropped.
void MessageBoxW(const wstring& text, unsigned) { diag::message::ShowW(text.c_str()); }

} // namespace

// Formatting and conversion go to the global table under FormatString, T_ (to narrow) and _T (to
// wide), and the rest go to misc.
void DeclareUtilityFunctions(NamespaceDeclaration* misc, NamespaceDeclaration* globals)
{
    using Wide = const wstring&;

    globals->AddFunction(MakeFunctionClass("FormatString", &FormatS))
        .AddFunction(MakeFunctionClass("FormatString", &FormatI))
        .AddFunction(MakeFunctionClass("FormatString", &FormatSS))
        .AddFunction(MakeFunctionClass("FormatString", &FormatII))
        .AddFunction(MakeFunctionClass("FormatString", &FormatSI))
        .AddFunction(MakeFunctionClass("FormatString", &FormatIS))
        .AddFunction(MakeFunctionClass("T_", &ToNarrow))
        .AddFunction(MakeFunctionClass("T_", &NarrowCopy))
        .AddFunction(MakeFunctionClass("T_", &PointerToNarrow))
        .AddFunction(MakeFunctionClass("_T", &WideCopy))
        .AddFunction(MakeFunctionClass("_T", &ToWide))
        .AddFunction(MakeFunctionClass("_T", &PointerToWide));

    // The casts choose one overload where a name has several: AppendPath taking two wide strings,
    // MatrixScale with two or four floats, and MatrixRotation with one or three. Both chosen forms
    // of MatrixScale and of MatrixRotation share one script name.
    misc->AddFunction(MakeFunctionClass("BitwiseOr", &BitwiseOr))
        .AddFunction(MakeFunctionClass("BitwiseAnd", &BitwiseAnd))
        .AddFunction(MakeFunctionClass("BitwiseXor", &BitwiseXor))
        .AddFunction(MakeFunctionClass("StringCompare", &StringCompare))
        .AddFunction(MakeFunctionClass("ReadWindowsClipboardAsText", &core::ReadWindowsClipboardAsText))
        .AddFunction(MakeFunctionClass("WriteWindowsClipboardAsText", &core::WriteWindowsClipboardAsText))
        .AddFunction(MakeFunctionClass("AppendPath", static_cast<wstring (*)(Wide, Wide)>(&core::AppendPath)))
        .AddFunction(MakeFunctionClass("CheckExistPath", &core::CheckExistPath))
        .AddFunction(MakeFunctionClass("CalcFileCRC", &CalcFileCRC))
        .AddFunction(MakeFunctionClass("SetNamedFullAccess", &core::SetNamedFullAccess))
        .AddFunction(MakeFunctionClass("Compress", &core::Compress))
        .AddFunction(MakeFunctionClass("Uncompress", &core::Uncompress))
        .AddFunction(MakeFunctionClass("SetCurrentDirectory", &SetCurrentDirectory))
        .AddFunction(MakeFunctionClass("GetCurrentDirectory", &GetCurrentDirectory))
        .AddFunction(MakeFunctionClass("MessageBox", &MessageBox))
        .AddFunction(MakeFunctionClass("MessageBoxW", &MessageBoxW))
        .AddFunction(MakeFunctionClass("CalculateFloatVectorModule", &misc::CalculateFloatVectorModule))
        .AddFunction(MakeFunctionClass("GetOrthogonalPos", &misc::GetOrthogonalPos))
        .AddFunction(MakeFunctionClass("GetLinesIntersect", &misc::GetLinesIntersect))
        .AddFunction(MakeFunctionClass("GetBezierPos", &misc::GetBezierPos))
        .AddFunction(MakeFunctionClass("GetAngle", &misc::GetAngle))
        .AddFunction(MakeFunctionClass("Poly4FromRect", &misc::Poly4FromRect))
        .AddFunction(MakeFunctionClass("Poly4FromPoints", &misc::Poly4FromPoints))
        .AddFunction(MakeFunctionClass("Poly4ConvertToLocalPos", &misc::Poly4ConvertToLocalPos))
        .AddFunction(MakeFunctionClass("Poly4ConvertToAbsPos", &misc::Poly4ConvertToAbsPos))
        .AddFunction(MakeFunctionClass("MatrixIdentity", &misc::MatrixIdentity))
        .AddFunction(MakeFunctionClass("MatrixTranslation", &misc::MatrixTranslation))
        .AddFunction(MakeFunctionClass("MatrixScale", static_cast<FloatMatrix (*)(float, float)>(&misc::MatrixScale)))
        .AddFunction(MakeFunctionClass("MatrixScale",
                                       static_cast<FloatMatrix (*)(float, float, float, float)>(&misc::MatrixScale)))
        .AddFunction(MakeFunctionClass("MatrixRotation", static_cast<FloatMatrix (*)(float)>(&misc::MatrixRotation)))
        .AddFunction(MakeFunctionClass("MatrixRotation",
                                       static_cast<FloatMatrix (*)(float, float, float)>(&misc::MatrixRotation)))
        .AddFunction(MakeFunctionClass("MatrixInvert", &misc::MatrixInvert));
}

} // namespace zq::lua
