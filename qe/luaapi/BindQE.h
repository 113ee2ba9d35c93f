#pragma once

#include <string>

namespace zq::lua {
class CLua;
}
namespace zq::misc::anim {
class CClip;
class CClipObject;
} // namespace zq::misc::anim

namespace mluabind {
struct NamespaceDeclaration;
}

namespace qe {

// Puts the quest engine's script API, the table "qe", into one host: the game does it for "main",
// StartLevel for each level host.
void BindQE(zq::lua::CLua& lua);

// The halves of "qe", each added to the namespace declaration given.
void DeclareQuestRuntime(mluabind::NamespaceDeclaration* qe);
void DeclareQuestModel(mluabind::NamespaceDeclaration* qe);

// The free functions of "qe" that are more than a forward.
zq::misc::anim::CClipObject* Clip_GetObjectById(zq::misc::anim::CClip* clip, const char* id);
// The longest period among the clip's play-once objects in ms; -1 without one, 0 for no clip.
float GetClipTime(const zq::misc::anim::CClip* clip);
// Script formats with the engine's checked conventions, at most 1023 characters.
std::wstring StringFormat(const std::wstring& format, int a);
std::wstring StringFormat(const std::wstring& format, int a, int b);
std::wstring StringFormat(const std::wstring& format, int a, int b, int c);
std::wstring StringFormat(const std::wstring& format, const std::wstring& text);
std::wstring ReplaceDollarByS(const std::wstring& text);

} // namespace qe
