#pragma once

namespace mluabind {
struct NamespaceDeclaration;
}

namespace zq::lua {

// The parts of zq.misc and of the root "zq" that BindMiscModule puts together, each in its own unit.

// The nine fixed-capacity string classes, directly in "zq".
void DeclareFixedStrings(mluabind::NamespaceDeclaration* root);
// FloatVector, IntVector, the three rectangles, Poly4, FloatMatrix, Location and BoolFloatPair.
void DeclareValueTypes(mluabind::NamespaceDeclaration* misc);
// The utility functions of zq.misc, and FormatString, T_ and _T in the declaration without a name.
void DeclareUtilityFunctions(mluabind::NamespaceDeclaration* misc, mluabind::NamespaceDeclaration* globals);
// The XML writer and element, the local string, the string table with g_StringTable, the file
// watcher and the reference-counted base.
void DeclareMiscClasses(mluabind::NamespaceDeclaration* misc);
// The namespace "anim": clips and clip objects.
void DeclareAnimClasses(mluabind::NamespaceDeclaration* misc);
// The types clip object methods take and give: path objects, object descriptions and key points.
void DeclareAnimTypes(mluabind::NamespaceDeclaration* misc);

} // namespace zq::lua
