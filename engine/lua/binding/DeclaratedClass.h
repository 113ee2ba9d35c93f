#pragma once

#include "engine/lua/binding/SmallString.h"

namespace mluabind {

// What export places under a name: a class, a function or a constant. The declared name is the key
// in the last table of the path; the full name is the dotted Lua name, extended by each namespace
// the item is added to.
class DeclaratedClass {
public:
    explicit DeclaratedClass(const char* name) : m_DeclaredName(name), m_FullName(name) {}
    virtual ~DeclaratedClass() = default;
    DeclaratedClass(const DeclaratedClass&) = delete;
    DeclaratedClass& operator=(const DeclaratedClass&) = delete;

    const SmallString& GetDeclaredName() const { return m_DeclaredName; }
    const SmallString& GetFullName() const { return m_FullName; }
    // namespace + "." + full name.
    void AddPrefix(const SmallString& ns);

private:
    SmallString m_DeclaredName;
    SmallString m_FullName;
};

} // namespace mluabind
