/*
 * Implements a tree of settings nodes. Each node holds shared pointers to its children, a list
 * registering some of those children under an object name, and attributes kept sorted by name.
 * Children point back through m_Parent and store their index in m_Position, which sibling walks
 * and GetPath rely on. Every lookup that finds nothing returns one process-wide empty group, and
 * each writer checks IsWritable so that group stays empty. AddChild and CopyTo keep each node
 * under one parent, the tree free of cycles and no deeper than kMaxTreeDepth. While a call scope
 * is open, RemoveChild hands the removed node to CCallScope::Defer, whose callback holds a
 * reference until it runs.
 */
#include "engine/core/SettingsGroup.h"

#include "engine/core/Log.h"
#include "engine/misc/CallScope.h"
#include "engine/misc/TreeDepth.h"

#include <algorithm>

namespace zq::core {

namespace {

// Compares a pooled name with a plain Name through PooledName's operator==; every name match in
// this file goes through here.
bool Equal(const misc::PooledName& pooled, const CSettingsGroup::Name& name)
{
    return pooled == name;
}

} // namespace

namespace {
// Raised by both constructors and lowered by the destructor, so LiveCount gives the number of
// nodes currently alive.
int g_LiveGroups = 0;
} // namespace

// The birth serial taken here is what RemoveChild later passes to CCallScope::Defer alongside the
// kept node.
CSettingsGroup::CSettingsGroup() : m_Born(misc::CCallScope::NewBirthSerial())
{
    ++g_LiveGroups;
}

CSettingsGroup::CSettingsGroup(const Name& name) : m_Name(name), m_Born(misc::CCallScope::NewBirthSerial())
{
    ++g_LiveGroups;
}

int CSettingsGroup::LiveCount()
{
    return g_LiveGroups;
}

CSettingsGroup::~CSettingsGroup()
{
    --g_LiveGroups;
    // Children that outside holders keep alive must not point at a parent that is gone.
    for (const Ptr& child : m_Children) {
        // The check matters after CopyTo's self case: the detached copy's children have been
        // re-attached to the target, so their m_Parent must survive the copy's destruction.
        if (child->m_Parent == this)
            child->m_Parent = nullptr;
    }
}

CSettingsGroup& CSettingsGroup::Empty()
{
    // Lookups hand it out to the end of the process, so it is never destroyed.
    static CSettingsGroup* empty = new CSettingsGroup;
    return *empty;
}

const CSettingsGroup::Name& CSettingsGroup::EmptyName()
{
    // Returned by GetAttribute for an out-of-range index; like the empty group, it is never
    // destroyed.
    static const Name* name = new Name;
    return *name;
}

const std::string& CSettingsGroup::EmptyText()
{
    // Returned by GetValue for a missing attribute.
    static const std::string* text = new std::string;
    return *text;
}

bool CSettingsGroup::IsWritable(const char* operation) const
{
    // Identity is by address: only the object returned by Empty() is refused.
    if (this != &Empty())
        return true;
    // Every failed lookup in the process returns this group; what is written here would show up in all.
    diag::CLog::Instance().Print("core", diag::LogError, "CSettingsGroup::%s refused on the shared empty group",
                                 operation);
    return false;
}

bool CSettingsGroup::AddChild(const Ptr& child, const Name& objectName)
{
    if (!IsWritable("AddChild"))
        return false;
    // The empty group is refused as a child too, since it would then gain a parent and appear
    // inside a real tree.
    if (!child || child.get() == &Empty()) {
        diag::CLog::Instance().Print("core", diag::LogError, "CSettingsGroup::AddChild without a child to '%s'",
                                     GetPath().c_str());
        return false;
    }
    // One parent a node: under a second one, the walks up from it (the checks below among them) would
    // see one of its trees and miss the other, which could then hold itself or grow past the limit.
    if (child->m_Parent) {
        diag::CLog::Instance().Print("core", diag::LogError,
                                     "CSettingsGroup::AddChild: '%s' is a child of '%s' already; not added to '%s'",
                                     child->GetId().c_str(), child->m_Parent->GetPath().c_str(), GetPath().c_str());
        return false;
    }
    // The level the child would take: the nodes from this one up to the root.
    int level = 0;
    for (const CSettingsGroup* node = this; node; node = node->m_Parent, ++level) {
        if (node == child.get()) {
            diag::CLog::Instance().Print("core", diag::LogError,
                                         "CSettingsGroup::AddChild: '%s' would contain itself", GetPath().c_str());
            return false;
        }
    }
    // Height stops counting one past its limit, which is enough to exceed the bound. For example,
    // at level 2 the limit is kMaxTreeDepth - 2; a deeper subtree reports kMaxTreeDepth - 1, the
    // sum is kMaxTreeDepth + 1, and the child is refused.
    if (level + child->Height(misc::kMaxTreeDepth - level) > misc::kMaxTreeDepth) {
        ReportTooDeep("AddChild", child->GetId());
        return false;
    }
    Attach(child, objectName);
    return true;
}

// Performs no checks; it is the shared final step of AddChild, CopyTo and CopyInto. m_Position is
// the child's index before the push, and only a non-empty object name registers the child in
// m_NamedChildren.
void CSettingsGroup::Attach(const Ptr& child, const Name& objectName)
{
    child->m_Parent = this;
    child->m_Position = m_Children.size();
    m_Children.push_back(child);
    if (!objectName.empty())
        m_NamedChildren.emplace_back(misc::PooledName(objectName), child);
}

// Counts ancestors, so a root is at level 0.
int CSettingsGroup::Level() const
{
    int level = 0;
    for (const CSettingsGroup* node = m_Parent; node; node = node->m_Parent)
        ++level;
    return level;
}

// A leaf has height 0 and a node whose children are all leaves has height 1. The result is the
// smaller of the real height and limit + 1.
int CSettingsGroup::Height(int limit) const
{
    if (m_Children.empty())
        return 0;
    // Level by level, so that a subtree as deep as any is measured without recursion.
    int height = 0;
    std::vector<const CSettingsGroup*> levelNodes{this};
    std::vector<const CSettingsGroup*> next;
    while (height <= limit) {
        next.clear();
        for (const CSettingsGroup* node : levelNodes) {
            for (const Ptr& child : node->m_Children)
                next.push_back(child.get());
        }
        if (next.empty())
            break;
        ++height;
        levelNodes.swap(next);
    }
    return height;
}

// Names the node by its own name rather than its full path.
void CSettingsGroup::ReportTooDeep(const char* operation, const Name& what) const
{
    diag::CLog::Instance().Print("core", diag::LogError,
                                 "CSettingsGroup::%s: '%s' in '%s' would go more than %d levels below the root: refused",
                                 operation, what.c_str(), m_Name.Get().c_str(), misc::kMaxTreeDepth);
}

// Matches by address, not by name, so only that exact node is removed.
bool CSettingsGroup::RemoveChild(const CSettingsGroup& child)
{
    const auto it = std::find_if(m_Children.begin(), m_Children.end(),
                                 [&](const Ptr& p) { return p.get() == &child; });
    if (it == m_Children.end())
        return false;
    // Held here until the end, so the node outlives its own removal.
    const Ptr keep = *it;
    const auto named = std::find_if(m_NamedChildren.begin(), m_NamedChildren.end(),
                                    [&](const NamedChild& entry) { return entry.second.get() == &child; });
    if (named != m_NamedChildren.end())
        m_NamedChildren.erase(named);
    if (keep->m_Parent == this)
        keep->m_Parent = nullptr;
    // m_Waiting keeps a node that is removed again before the callback runs from being queued
    // twice. The heap-held Ptr copy is what keeps the node alive until the callback deletes it.
    if (misc::CCallScope::IsOpen() && !keep->m_Waiting) {
        keep->m_Waiting = true;
        misc::CCallScope::Defer(
            [](void* kept) {
                auto* share = static_cast<Ptr*>(kept);
                (*share)->m_Waiting = false;
                delete share;
            },
            new Ptr(keep), keep->m_Born);
    }
    // The position is taken before the erase, because the iterator is no longer valid afterwards.
    const std::size_t position = static_cast<std::size_t>(it - m_Children.begin());
    m_Children.erase(it);
    // Later siblings move down one index. For example, removing b from [a, b, c] gives c position
    // 1, so GetNextSiblingRef stays correct.
    for (std::size_t i = position; i < m_Children.size(); ++i) {
        if (m_Children[i]->m_Parent == this)
            m_Children[i]->m_Position = i;
    }
    return true;
}

unsigned CSettingsGroup::EnumChildren(const Name& name) const
{
    // An empty name counts every child, whatever its name.
    if (name.empty())
        return static_cast<unsigned>(m_Children.size());
    unsigned count = 0;
    for (const Ptr& child : m_Children) {
        if (Equal(child->m_Name, name))
            ++count;
    }
    return count;
}

// Depth-first search: each child is tested, then searched into, before the next child. With
// children [x containing y, y], a recursive search for y returns the y inside x.
const CSettingsGroup* CSettingsGroup::GetChildRef(const Name& name, bool recursive) const
{
    for (const Ptr& child : m_Children) {
        if (Equal(child->m_Name, name))
            return child.get();
        if (recursive && !child->m_Children.empty()) {
            if (const CSettingsGroup* found = child->GetChildRef(name, true))
                return found;
        }
    }
    return nullptr;
}

// Only registered children are tested and searched into, so a match below an unnamed child is not
// found even with recursive set.
const CSettingsGroup* CSettingsGroup::GetNamedChildRef(const Name& objectName, bool recursive) const
{
    for (const NamedChild& entry : m_NamedChildren) {
        if (Equal(entry.first, objectName))
            return entry.second.get();
        if (recursive && !entry.second->m_Children.empty()) {
            if (const CSettingsGroup* found = entry.second->GetNamedChildRef(objectName, true))
                return found;
        }
    }
    return nullptr;
}

const CSettingsGroup* CSettingsGroup::GetFirstChildRef() const
{
    return m_Children.empty() ? nullptr : m_Children.front().get();
}

const CSettingsGroup* CSettingsGroup::GetNextSiblingRef() const
{
    // A node with an empty name, such as a CSettings root, has no siblings here even when it has a
    // parent.
    if (m_Name.empty() || !m_Parent)
        return nullptr;
    const std::vector<Ptr>& siblings = m_Parent->m_Children;
    return m_Position + 1 < siblings.size() ? siblings[m_Position + 1].get() : nullptr;
}

const CSettingsGroup* CSettingsGroup::GetChildByAttributeRef(const Name& childName, const Name& attribute,
                                                             const std::string& value, bool recursive) const
{
    for (const Ptr& child : m_Children) {
        if (Equal(child->m_Name, childName)) {
            // FindValue returns the earliest entry with that name, and the value must match
            // exactly, case included.
            const std::string* text = child->FindValue(attribute);
            if (text && *text == value)
                return child.get();
        }
        if (recursive && !child->m_Children.empty()) {
            if (const CSettingsGroup* found = child->GetChildByAttributeRef(childName, attribute, value, true))
                return found;
        }
    }
    return nullptr;
}

// The non-const and the value forms share the searches above.
CSettingsGroup* CSettingsGroup::GetChildRef(const Name& name, bool recursive)
{
    // The non-const forms reuse the const searches. The result is a node of this non-const tree,
    // so the const_cast only removes const that this call added.
    return const_cast<CSettingsGroup*>(static_cast<const CSettingsGroup*>(this)->GetChildRef(name, recursive));
}

const CSettingsGroup& CSettingsGroup::GetChild(const Name& name, bool recursive) const
{
    const CSettingsGroup* found = GetChildRef(name, recursive);
    // A miss yields the shared empty group, which refuses writes, so chained lookups can continue
    // without null checks.
    return found ? *found : Empty();
}

CSettingsGroup& CSettingsGroup::GetChild(const Name& name, bool recursive)
{
    CSettingsGroup* found = GetChildRef(name, recursive);
    return found ? *found : Empty();
}

CSettingsGroup* CSettingsGroup::GetNamedChildRef(const Name& objectName, bool recursive)
{
    return const_cast<CSettingsGroup*>(
        static_cast<const CSettingsGroup*>(this)->GetNamedChildRef(objectName, recursive));
}

const CSettingsGroup& CSettingsGroup::GetNamedChild(const Name& objectName, bool recursive) const
{
    const CSettingsGroup* found = GetNamedChildRef(objectName, recursive);
    return found ? *found : Empty();
}

CSettingsGroup& CSettingsGroup::GetNamedChild(const Name& objectName, bool recursive)
{
    CSettingsGroup* found = GetNamedChildRef(objectName, recursive);
    return found ? *found : Empty();
}

CSettingsGroup* CSettingsGroup::GetFirstChildRef()
{
    return const_cast<CSettingsGroup*>(static_cast<const CSettingsGroup*>(this)->GetFirstChildRef());
}

const CSettingsGroup& CSettingsGroup::GetFirstChild() const
{
    const CSettingsGroup* found = GetFirstChildRef();
    return found ? *found : Empty();
}

CSettingsGroup& CSettingsGroup::GetFirstChild()
{
    CSettingsGroup* found = GetFirstChildRef();
    return found ? *found : Empty();
}

CSettingsGroup* CSettingsGroup::GetNextSiblingRef()
{
    return const_cast<CSettingsGroup*>(static_cast<const CSettingsGroup*>(this)->GetNextSiblingRef());
}

const CSettingsGroup& CSettingsGroup::GetNextSibling() const
{
    const CSettingsGroup* found = GetNextSiblingRef();
    return found ? *found : Empty();
}

CSettingsGroup& CSettingsGroup::GetNextSibling()
{
    CSettingsGroup* found = GetNextSiblingRef();
    return found ? *found : Empty();
}

CSettingsGroup* CSettingsGroup::GetChildByAttributeRef(const Name& childName, const Name& attribute,
                                                       const std::string& value, bool recursive)
{
    return const_cast<CSettingsGroup*>(
        static_cast<const CSettingsGroup*>(this)->GetChildByAttributeRef(childName, attribute, value, recursive));
}

const CSettingsGroup& CSettingsGroup::GetChildByAttribute(const Name& childName, const Name& attribute,
                                                          const std::string& value, bool recursive) const
{
    const CSettingsGroup* found = GetChildByAttributeRef(childName, attribute, value, recursive);
    return found ? *found : Empty();
}

CSettingsGroup& CSettingsGroup::GetChildByAttribute(const Name& childName, const Name& attribute,
                                                    const std::string& value, bool recursive)
{
    CSettingsGroup* found = GetChildByAttributeRef(childName, attribute, value, recursive);
    return found ? *found : Empty();
}

void CSettingsGroup::AddValue(const Name& name, const std::string& value)
{
    if (!IsWritable("AddValue"))
        return;
    // Inserted behind any entry of the same name: the vector stays sorted and the earlier entry wins.
    const auto at = std::upper_bound(m_Attributes.begin(), m_Attributes.end(), name,
                                     [](const Name& key, const Attribute& entry) { return key < entry.first.Get(); });
    // For example, with attributes [a, b], adding b again places the new entry after the existing
    // b, and FindValue keeps returning the first one.
    m_Attributes.emplace(at, misc::PooledName(name), CSettingsRefCountedConstString(value));
}

void CSettingsGroup::AddValue(const char* name, const char* value)
{
    // Null pointers are read as empty strings.
    AddValue(Name(name ? name : ""), std::string(value ? value : ""));
}

const std::string* CSettingsGroup::FindValue(const Name& name) const
{
    // lower_bound lands on the first entry not less than the name, which is the earliest of any
    // duplicates.
    const auto at = std::lower_bound(m_Attributes.begin(), m_Attributes.end(), name,
                                     [](const Attribute& entry, const Name& key) { return entry.first < key; });
    if (at == m_Attributes.end() || !Equal(at->first, name))
        return nullptr;
    return &at->second.Get();
}

bool CSettingsGroup::IsValue(const Name& name) const
{
    return FindValue(name) != nullptr;
}

const std::string& CSettingsGroup::GetValue(const Name& name) const
{
    const std::string* text = FindValue(name);
    return text ? *text : EmptyText();
}

const CSettingsGroup::Name& CSettingsGroup::GetAttribute(unsigned index) const
{
    // Indexes follow sorted name order, not the order in the document; an index past the end gives
    // the empty name.
    return index < m_Attributes.size() ? m_Attributes[index].first.Get() : EmptyName();
}

void CSettingsGroup::CopyTo(CSettingsGroup& target) const
{
    if (!target.IsWritable("CopyTo"))
        return;
    // The check is the same as AddChild's: the target's level plus the source's height must stay
    // within kMaxTreeDepth.
    const int level = target.Level();
    if (level + Height(misc::kMaxTreeDepth - level) > misc::kMaxTreeDepth) {
        target.ReportTooDeep("CopyTo", GetId());
        return;
    }
    bool inside = false;
    // Walks up from the target to see whether this node is the target or one of its ancestors.
    for (const CSettingsGroup* node = &target; node && !inside; node = node->m_Parent)
        inside = node == this;
    if (!inside) {
        CopyInto(target);
        return;
    }
    // The target is this node or lies below it. Copied straight in, the path down to the target would
    // be copied after copies were appended to it, and would carry them one level lower each time, past
    // the height checked above. A detached copy is this subtree as it stands; it then moves in.
    CSettingsGroup copy;
    // CopyInto fills only the local copy, so the source is read in full before the target changes.
    // Attach then re-parents the copy's children to the target, and the destructor leaves them
    // alone.
    CopyInto(copy);
    target.m_Name = copy.m_Name;
    for (const Ptr& child : copy.m_Children) {
        const auto named = std::find_if(copy.m_NamedChildren.begin(), copy.m_NamedChildren.end(),
                                        [&](const NamedChild& entry) { return entry.second == child; });
        target.Attach(child, named != copy.m_NamedChildren.end() ? named->first.Get() : Name());
    }
    // The target's attributes are replaced, not merged, while its existing children stay and the
    // copies are appended after them.
    target.m_Attributes.swap(copy.m_Attributes);
}

void CSettingsGroup::CopyInto(CSettingsGroup& target) const
{
    // Children are deep-copied recursively, and each one keeps the object name it was registered
    // under. The target's attributes are overwritten, while its existing children are kept.
    target.m_Name = m_Name;
    for (const Ptr& child : m_Children) {
        const auto named = std::find_if(m_NamedChildren.begin(), m_NamedChildren.end(),
                                        [&](const NamedChild& entry) { return entry.second == child; });
        const Ptr copy(new CSettingsGroup);
        child->CopyInto(*copy);
        target.Attach(copy, named != m_NamedChildren.end() ? named->first.Get() : Name());
    }
    target.m_Attributes = m_Attributes;
}

std::string CSettingsGroup::GetPath() const
{
    std::string path;
    // Stops at the first node with an empty name, so an unnamed root is left out. For example,
    // root → "ui" → "font" gives "ui/font".
    for (const CSettingsGroup* node = this; node && !node->m_Name.empty(); node = node->m_Parent)
        path = path.empty() ? std::string(node->m_Name.c_str()) : std::string(node->m_Name.c_str()) + "/" + path;
    return path;
}

void CSettingsGroup::ReportMalformed(const Name& name, const std::string& text, const char* type) const
{
    diag::CLog::Instance().Print("core", diag::LogError,
                                 "CSettingsGroup: attribute '%s' of node '%s' is not %s: '%s', read as 0",
                                 name.c_str(), GetPath().c_str(), type, text.c_str());
}

void ReadSettingToFixedString(const CSettingsGroup& group, const CSettingsGroup::Name& key,
                              CSettingsGroup::Name& out)
{
    // A missing key yields the empty text and therefore an empty out. A value that does not fit is
    // only logged here, then handed to the Name constructor with its full length.
    const std::string& text = group.GetValue(key);
    if (!CSettingsGroup::Name::Fits(text.c_str(), text.size())) {
        diag::CLog::Instance().Print("core", diag::LogWarning,
                                     "ReadSettingToFixedString: attribute '%s' of node '%s' is cut to %zu characters",
                                     key.c_str(), group.GetPath().c_str(), CSettingsGroup::Name().capacity() - 1);
    }
    out = CSettingsGroup::Name(text.c_str(), text.size());
}

} // namespace zq::core
