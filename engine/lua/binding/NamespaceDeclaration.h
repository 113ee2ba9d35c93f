#pragma once

#include "engine/lua/binding/SmallString.h"

#include <vector>

namespace mluabind {

class GenericClass;
class GenericFunction;
class GenericConstant;

// A namespace being put together during a binding phase: items added to it get its name as a
// prefix. Nested namespaces are merged into their parent with AddNamespace, and the root is
// exported by the host (CHost::ExportDeclarations).
struct NamespaceDeclaration {
    explicit NamespaceDeclaration(const char* ns) : name(ns) {}

    NamespaceDeclaration& AddClass(GenericClass* item);
    NamespaceDeclaration& AddClass(GenericClass& item) { return AddClass(&item); }
    NamespaceDeclaration& AddFunction(GenericFunction* item);
    NamespaceDeclaration& AddConstant(GenericConstant* item);
    NamespaceDeclaration& AddConstant(GenericConstant& item) { return AddConstant(&item); }
    // Moves the child's items in, classes then functions then constants, each with this prefix; the
    // child is empty afterwards.
    NamespaceDeclaration& AddNamespace(NamespaceDeclaration* child);
    // Drops the lists (after export or merging); the items live on in the host.
    void Clear();

    std::vector<GenericClass*> classes;
    std::vector<GenericFunction*> functions;
    std::vector<GenericConstant*> constants;
    SmallString name;
};

// A new, empty declaration in the open binding phase's arena; the host destroys it.
NamespaceDeclaration* MakeNamespaceDeclaration(const char* name);

} // namespace mluabind
