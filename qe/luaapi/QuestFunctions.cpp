/*
 * Implements the free functions of the "qe" table that do more than forward: a clip object lookup
 * by id, the longest play-once period of a clip, four StringFormat overloads and a dollar
 * replacement. Each StringFormat packs its arguments into FormatArgument values and hands them to
 * FormatCapped. FormatCapped calls the engine's FormatScriptString and trims the result.
 */
#include "qe/luaapi/BindQE.h"

#include "engine/anim/Clip.h"
#include "engine/anim/ClipObject.h"
#include "engine/luaapi/FormatString.h"

#include <algorithm>
#include <cstring>

namespace qe {

namespace {

// The buffer the format writes into holds 1024 characters with the terminator.
constexpr std::size_t kFormatLimit = 1023;

// Trims after formatting: a 1500-character result comes back as its first 1023 characters, and a
// shorter one is unchanged.
std::wstring FormatCapped(const std::wstring& format, const zq::lua::FormatArgument* arguments, int count)
{
    std::wstring text = zq::lua::FormatScriptString(format, arguments, count);
    if (text.size() > kFormatLimit)
        text.resize(kFormatLimit);
    return text;
}

// A numeric argument has the flag false and no text pointer.
zq::lua::FormatArgument Number(int value)
{
    return zq::lua::FormatArgument{false, nullptr, value};
}

} // namespace

zq::misc::anim::CClipObject* Clip_GetObjectById(zq::misc::anim::CClip* clip, const char* id)
{
    if (!clip || !id)
        return nullptr;
    // Returns the first object whose id matches; null entries are skipped, and no match gives
    // null.
    for (zq::misc::anim::CClipObject* object : clip->GetObjects())
        if (object && std::strcmp(object->GetId().c_str(), id) == 0)
            return object;
    return nullptr;
}

float GetClipTime(const zq::misc::anim::CClip* clip)
{
    if (!clip)
        return 0.0f;
    float longest = -1.0f;
    // Example: play-once objects of 500 and 1200 ms and a looped one of 3000 ms give 1200, because
    // the looped period is never compared.
    for (const zq::misc::anim::CClipObject* object : clip->GetObjects())
        if (object && object->GetAnimationType() == zq::misc::anim::CClipObject::AnimationTypeOnce)
            longest = std::max(longest, static_cast<float>(object->GetPeriodTime()));
    return longest;
}

std::wstring StringFormat(const std::wstring& format, int a)
{
    const zq::lua::FormatArgument arguments[] = {Number(a)};
    return FormatCapped(format, arguments, 1);
}

std::wstring StringFormat(const std::wstring& format, int a, int b)
{
    const zq::lua::FormatArgument arguments[] = {Number(a), Number(b)};
    return FormatCapped(format, arguments, 2);
}

std::wstring StringFormat(const std::wstring& format, int a, int b, int c)
{
    const zq::lua::FormatArgument arguments[] = {Number(a), Number(b), Number(c)};
    return FormatCapped(format, arguments, 3);
}

std::wstring StringFormat(const std::wstring& format, const std::wstring& text)
{
    // The argument points at the caller's text, which outlives the call to FormatCapped.
    const zq::lua::FormatArgument arguments[] = {zq::lua::FormatArgument{true, &text, 0}};
    return FormatCapped(format, arguments, 1);
}

std::wstring ReplaceDollarByS(const std::wstring& text)
{
    std::wstring copy = text;
    // Every dollar sign becomes a capital S; for example, "$d left" gives "Sd left".
    std::replace(copy.begin(), copy.end(), L'$', L'S');
    return copy;
}

} // namespace qe
