#pragma once

#include "engine/core/SettingsRefCountedConstString.h"
#include "engine/core/SettingsValue.h"
#include "engine/misc/PooledName.h"
#include "engine/misc/String.h"

#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace zq::core {

// One node of an XML settings tree: an interned element name, attributes kept sorted by name, child
// nodes in document order held by shared pointers, and an index of children registered under an
// object name (the elements inside a "named_object"). The parent pointer does not own.
//
// Lookups that find nothing give null (the "Ref" forms) or the shared empty group, which reads as
// empty everywhere; writes into the shared empty group are refused. Main thread only.
//
// A node owned by shared pointers names one (weak_from_this): whoever keeps a node it was handed
// beyond the moment (a script, a walk that calls out to one) holds it through a shared pointer of
// its own, since removing the node or an ancestor from the tree frees it otherwise.
class CSettingsGroup : public boost::enable_shared_from_this<CSettingsGroup> {
public:
    using Name = zq::String<char, 88>;
    using Ptr = boost::shared_ptr<CSettingsGroup>;

    CSettingsGroup();
    explicit CSettingsGroup(const Name& name);
    ~CSettingsGroup();
    // Groups alive in the process (scripts make and hand over groups; tests count them).
    static int LiveCount();
    // Children point back at their parent: a node is copied only with CopyTo.
    CSettingsGroup(const CSettingsGroup&) = delete;
    CSettingsGroup& operator=(const CSettingsGroup&) = delete;

    // The group lookups return when they find nothing.
    static CSettingsGroup& Empty();
    static const Name& EmptyName();
    static const std::string& EmptyText();

    const Name& GetId() const { return m_Name.Get(); }
    CSettingsGroup* GetParent() const { return m_Parent; }

    // Appends the child and, under a non-empty object name, registers it in the named children.
    // Refused with a log line for a null child, the shared empty group, a child that has a parent
    // (RemoveChild takes it out first), a child that is this node or one of its ancestors (the tree
    // would hold itself), and one whose nodes would lie more than misc::kMaxTreeDepth levels below
    // the root.
    bool AddChild(const Ptr& child, const Name& objectName = Name());
    // False when the node is not a child of this one; otherwise it leaves the children, its first
    // named-children entry and its parent. While a call runs (misc::CCallScope: a widget's load, a
    // script's call, a frame), the tree's share of the node is kept as anything a running call lets go
    // of is (to the outermost call's end, or to the end of the nested frame that made the node), one
    // share however often the node is taken out meanwhile: a walk that runs scripts between its steps
    // (a widget's load runs its children's Load handlers) goes on reading the nodes it stands on after
    // a script took one, or an ancestor, out of its tree. Such a node has no parent any more, so a
    // walk along its siblings ends at it.
    bool RemoveChild(const CSettingsGroup& child);

    // Children with that name; all children for an empty name.
    unsigned EnumChildren(const Name& name) const;

    // First child with that name, depth-first in document order when recursive.
    const CSettingsGroup* GetChildRef(const Name& name, bool recursive = false) const;
    CSettingsGroup* GetChildRef(const Name& name, bool recursive = false);
    const CSettingsGroup& GetChild(const Name& name, bool recursive = false) const;
    CSettingsGroup& GetChild(const Name& name, bool recursive = false);

    // First child registered under that object name; when recursive, the named children of the
    // named children are searched as well.
    const CSettingsGroup* GetNamedChildRef(const Name& objectName, bool recursive = false) const;
    CSettingsGroup* GetNamedChildRef(const Name& objectName, bool recursive = false);
    const CSettingsGroup& GetNamedChild(const Name& objectName, bool recursive = false) const;
    CSettingsGroup& GetNamedChild(const Name& objectName, bool recursive = false);

    const CSettingsGroup* GetFirstChildRef() const;
    CSettingsGroup* GetFirstChildRef();
    const CSettingsGroup& GetFirstChild() const;
    CSettingsGroup& GetFirstChild();

    // The next node of the parent's children; none for a node with an empty name, without a parent,
    // or the last child. So iteration GetFirstChild / GetNextSibling ends at the empty group.
    const CSettingsGroup* GetNextSiblingRef() const;
    CSettingsGroup* GetNextSiblingRef();
    const CSettingsGroup& GetNextSibling() const;
    CSettingsGroup& GetNextSibling();

    // First child named childName whose attribute equals value exactly.
    const CSettingsGroup* GetChildByAttributeRef(const Name& childName, const Name& attribute, const std::string& value,
                                                 bool recursive = false) const;
    CSettingsGroup* GetChildByAttributeRef(const Name& childName, const Name& attribute, const std::string& value,
                                           bool recursive = false);
    const CSettingsGroup& GetChildByAttribute(const Name& childName, const Name& attribute, const std::string& value,
                                              bool recursive = false) const;
    CSettingsGroup& GetChildByAttribute(const Name& childName, const Name& attribute, const std::string& value,
                                        bool recursive = false);

    // Adds an attribute; one of the same name is kept beside it, and reads find the earlier one.
    void AddValue(const Name& name, const std::string& value);
    void AddValue(const char* name, const char* value);
    bool IsValue(const Name& name) const;
    // The value text, or the shared empty text.
    const std::string& GetValue(const Name& name) const;
    unsigned EnumAttributes() const { return static_cast<unsigned>(m_Attributes.size()); }
    // The name at that index of the sorted attributes, or the shared empty name.
    const Name& GetAttribute(unsigned index) const;

    // The value converted to T (see CSettingsValue); a missing attribute converts the empty text.
    // A text that is not a number of the type reads as 0, with a log line naming node and attribute.
    template <typename T>
    T GetValueAs(const Name& name) const
    {
        T out;
        Convert(name, GetValue(name), out);
        return out;
    }

    // Writes out only when the attribute exists; true then.
    template <typename T>
    bool ReadValue(const Name& name, T& out) const
    {
        const std::string* text = FindValue(name);
        if (!text)
            return false;
        Convert(name, *text, out);
        return true;
    }

    // The same as ReadValue, under the name wide-text readers use.
    template <typename T>
    bool GetValue(const Name& name, T& out) const { return ReadValue(name, out); }

    // Deep copy into target: its name becomes this one's, copies of the children (with their object
    // names) are appended behind its own, and its attributes are replaced by these. A target inside
    // this node's subtree gets a copy of the subtree as it stood before the call. Refused with a log
    // line, leaving the target as it was, when the copies would lie more than misc::kMaxTreeDepth
    // levels below the target's root.
    void CopyTo(CSettingsGroup& target) const;

    // "gui/button": the names from the top of the tree down to this node, for log lines.
    std::string GetPath() const;

private:
    using Attribute = std::pair<misc::PooledName, CSettingsRefCountedConstString>;
    using NamedChild = std::pair<misc::PooledName, Ptr>;

    bool IsWritable(const char* operation) const;
    // Levels below the root of this node's tree.
    int Level() const;
    // Levels of the subtree below this node; the count stops once it passes limit.
    int Height(int limit) const;
    void ReportTooDeep(const char* operation, const Name& what) const;
    // AddChild's linking, for a child known to fit.
    void Attach(const Ptr& child, const Name& objectName);
    void CopyInto(CSettingsGroup& target) const;
    const std::string* FindValue(const Name& name) const;

    template <typename T>
    void Convert(const Name& name, const std::string& text, T& out) const
    {
        if (!CSettingsValue::Parse(text, out))
            ReportMalformed(name, text, TypeName(out));
    }
    static const char* TypeName(const int&) { return "int"; }
    static const char* TypeName(const unsigned&) { return "unsigned int"; }
    static const char* TypeName(const float&) { return "float"; }
    template <typename T>
    static const char* TypeName(const T&) { return "value"; }
    void ReportMalformed(const Name& name, const std::string& text, const char* type) const;

    misc::PooledName m_Name;
    CSettingsGroup* m_Parent = nullptr;
    // Where the node stands among its parent's children, so that walking them with GetNextSibling
    // costs one step per child, not a search through all of them.
    std::size_t m_Position = 0;
    std::vector<Ptr> m_Children;
    std::vector<NamedChild> m_NamedChildren;
    std::vector<Attribute> m_Attributes;
    // When it was made (misc::CCallScope::NewBirthSerial), for the wait of a removed node.
    uint64_t m_Born;
    // A share of the node waits for the running calls (RemoveChild): one at a time, however often
    // the node is put back and taken out meanwhile, since every one would wait as long.
    bool m_Waiting = false;
};

// The key's text as a name (empty when absent); a longer text is cut to the name's 87 characters,
// with a log line.
void ReadSettingToFixedString(const CSettingsGroup& group, const CSettingsGroup::Name& key,
                              CSettingsGroup::Name& out);

} // namespace zq::core
