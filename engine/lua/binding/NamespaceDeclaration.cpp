/*
 * Collects the classes, functions and constants of one namespace declaration, handing each added
 * item this namespace's name through its AddPrefix. Merging a child runs the child's items through
 * the same Add methods, then empties the child.
 */
#include "engine/lua/binding/NamespaceDeclaration.h"

#include "engine/lua/binding/BindingMemory.h"
#include "engine/lua/binding/GenericClass.h"
#include "engine/lua/binding/GenericConstant.h"
#include "engine/lua/binding/GenericFunction.h"

namespace mluabind {

NamespaceDeclaration& NamespaceDeclaration::AddClass(GenericClass* item)
{
    if (item) {
        item->AddPrefix(name);
        classes.push_back(item);
    }
    return *this;
}

NamespaceDeclaration& NamespaceDeclaration::AddFunction(GenericFunction* item)
{
    if (item) {
        item->AddPrefix(name);
        functions.push_back(item);
    }
    return *this;
}

NamespaceDeclaration& NamespaceDeclaration::AddConstant(GenericConstant* item)
{
    if (item) {
        item->AddPrefix(name);
        constants.push_back(item);
    }
    return *this;
}

NamespaceDeclaration& NamespaceDeclaration::AddNamespace(NamespaceDeclaration* child)
{
    // Merging into itself is skipped: appending to the vectors being iterated would invalidate the
    // loops, and Clear would then drop everything.
    if (!child || child == this)
        return *this;
    // Going through AddClass and the others also passes this name to AddPrefix and skips null
    // entries.
    for (GenericClass* item : child->classes)
        AddClass(item);
    for (GenericFunction* item : child->functions)
        AddFunction(item);
    for (GenericConstant* item : child->constants)
        AddConstant(item);
    child->Clear();
    return *this;
}

void NamespaceDeclaration::Clear()
{
    // Swapping with empty vectors frees their storage too; the items pointed to are not deleted.
    std::vector<GenericClass*>().swap(classes);
    std::vector<GenericFunction*>().swap(functions);
    std::vector<GenericConstant*>().swap(constants);
}

NamespaceDeclaration* MakeNamespaceDeclaration(const char* name)
{
    return NewTrackedBindingObject<NamespaceDeclaration>(name);
}

} // namespace mluabind
