/*
 * ResolutionList is a std::list of Resolution values that gets a fresh serial on each
 * construction. A registry maps each live list's address to its serial. Script iterators hold a
 * list pointer, its serial and an index instead of a std iterator, and resolve the list through
 * Find on every use. A destroyed list, or a new list at a reused address, therefore makes them
 * throw instead of touching freed memory. ListOps wraps the list operations with size caps, empty
 * checks and ownership checks, and DeclareResolutionList publishes the list and its three iterator
 * classes.
 */
#include "engine/luaapi/GraphicsDeclarations.h"

#include "engine/core/Log.h"
#include "engine/lua/binding/Binding.h"

#include <iterator>
#include <map>
#include <stdexcept>

namespace zq::lua {

using graphics::Resolution;

namespace {

// Main thread only, like every Lua host.
std::map<const ResolutionList*, uint64_t>& LiveLists()
{
    // A function-local static, built on first use, so that lists constructed during static
    // initialization find it ready.
    static std::map<const ResolutionList*, uint64_t> lists;
    return lists;
}
// Serials start at 1. A default Iter holds serial 0 and a null list, which Find never matches.
uint64_t g_NextSerial = 1;

// No script needs more display modes than a display has; a larger count would only tie up memory.
const std::size_t kMaxElements = 65536;

void CheckCount(std::size_t count)
{
    // Exactly 65536 elements pass. Any larger count throws before the list is changed.
    if (count > kMaxElements)
        throw std::length_error("a resolution list holds at most 65536 elements");
}

} // namespace

ResolutionList::ResolutionList() : m_Serial(g_NextSerial++)
{
    LiveLists()[this] = m_Serial;
}

// Unlike CheckCount, this constructor does not throw. For example, n = 70000 logs an error and
// leaves an empty, registered list.
ResolutionList::ResolutionList(unsigned n, const Resolution& value) : ResolutionList()
{
    if (n > kMaxElements) {
        diag::CLog::Instance().Print("lua", diag::LogError, "ResolutionsT: %u elements asked for, a list holds at most %u",
                                     n, static_cast<unsigned>(kMaxElements));
        return;
    }
    assign(n, value);
}

// A copy takes a new serial, so iterators made over the source never resolve to the copy.
ResolutionList::ResolutionList(const ResolutionList& other) : std::list<Resolution>(other), m_Serial(g_NextSerial++)
{
    LiveLists()[this] = m_Serial;
}

// Assignment replaces only the elements. The serial and registry entry stay, so existing iterators
// remain valid as long as their index fits the new size.
ResolutionList& ResolutionList::operator=(const ResolutionList& other)
{
    std::list<Resolution>::operator=(other);
    return *this;
}

ResolutionList::~ResolutionList()
{
    // After the erase, Find fails for every iterator still holding this list.
    LiveLists().erase(this);
}

ResolutionList* ResolutionList::Find(const ResolutionList* list, uint64_t serial)
{
    auto found = LiveLists().find(list);
    // Both the address and the serial must match. A list created later at the same address has a
    // larger serial, so old iterators get null. The const_cast is needed because the registry keys
    // are const pointers.
    return found != LiveLists().end() && found->second == serial ? const_cast<ResolutionList*>(list) : nullptr;
}

namespace {

using List = ResolutionList;

// A position in a list by index (size() is the end), resolved on every use. Reverse iterators
// count from the back: index 0 is the last element, size() is rend.
template <bool Const, bool Reverse>
struct Iter {
    // These three fields are all an iterator holds. Nothing here stays valid across list changes
    // except the index.
    const List* list = nullptr;
    uint64_t serial = 0;
    std::size_t index = 0;

    Iter() = default;
    // Records the list's serial at creation, which Owner compares against on every later use.
    Iter(const List* l, std::size_t i) : list(l), serial(l->GetSerial()), index(i) {}

    List& Owner() const
    {
        // Throws logic_error if the list is gone. Otherwise it throws out_of_range only when the
        // list shrank below the index, since index == size() is the valid end position.
        List* live = List::Find(list, serial);
        if (!live)
            throw std::logic_error("the iterator's list no longer exists");
        if (index > live->size())
            throw std::out_of_range("the iterator is past the end of its list");
        return *live;
    }
    // The position in the list's forward order (size() for end and rend).
    std::size_t Forward() const
    {
        const std::size_t size = Owner().size();
        // For reverse iterators with size 3: index 0 maps to 2, index 2 maps to 0, and index 3
        // (rend) maps to 3.
        return Reverse ? (index >= size ? size : size - 1 - index) : index;
    }
    // std::next walks the nodes, so each access costs time linear in the position.
    List::iterator At() const { return std::next(Owner().begin(), static_cast<std::ptrdiff_t>(Forward())); }

    void Inc()
    {
        // The end position cannot be advanced. Reverse iterators reach rend the same way, because
        // their index also counts up.
        if (index >= Owner().size())
            throw std::out_of_range("the iterator is at the end of its list");
        ++index;
    }
    void Dec()
    {
        // Called only to throw if the list is gone, before the index is checked.
        Owner();
        if (index == 0)
            throw std::out_of_range("the iterator is at the start of its list");
        --index;
    }
    Resolution Get() const
    {
        // Dereferencing end or rend throws instead of reading past the list.
        if (index >= Owner().size())
            throw std::out_of_range("there is no element at the end of the list");
        return *At();
    }
    void Set(const Resolution& value)
    {
        // Writing has the same check. Only iterator and reverse_iterator expose this setter to
        // scripts.
        if (index >= Owner().size())
            throw std::out_of_range("there is no element at the end of the list");
        *At() = value;
    }
    // Compares the stored fields without resolving the list, so comparing iterators over a
    // destroyed list does not throw.
    bool operator==(const Iter& o) const { return list == o.list && serial == o.serial && index == o.index; }
};

using It = Iter<false, false>;
using CIt = Iter<true, false>;
using RIt = Iter<false, true>;

// A source range as copies, so that it may come from the list it goes into. The range must run
// forward in its own list.
template <typename I>
std::list<Resolution> Copy(const I& first, const I& last)
{
    // Both ends must resolve to the same live list, and last must not come before first. For
    // reverse iterators the index counts from the back, so a range that runs rbegin to rend
    // passes.
    if (&first.Owner() != &last.Owner() || last.index < first.index)
        throw std::out_of_range("the range does not run forward in one list");
    std::list<Resolution> out;
    // Each Inc and Get re-resolves the list, so the range is checked at every step.
    for (I it = first; !(it == last); it.Inc())
        out.push_back(it.Get());
    return out;
}

// A position given to a list must be one of its own.
template <typename I>
List::iterator PositionIn(List* list, const I& at)
{
    // Compares the list the iterator resolves to against the target list, which rejects iterators
    // over other lists and dead ones.
    if (&at.Owner() != list)
        throw std::out_of_range("the iterator belongs to another list");
    return at.At();
}

struct ListOps {
    static It Begin(List* l) { return It(l, 0); }
    static CIt CBegin(const List* l) { return CIt(l, 0); }
    static It End(List* l) { return It(l, l->size()); }
    static CIt CEnd(const List* l) { return CIt(l, l->size()); }
    static RIt RBegin(List* l) { return RIt(l, 0); }
    static RIt REnd(List* l) { return RIt(l, l->size()); }
    static void Clear(List* l) { l->clear(); }
    static bool Empty(const List* l) { return l->empty(); }
    static unsigned Size(const List* l) { return static_cast<unsigned>(l->size()); }
    static unsigned MaxSize(const List*) { return static_cast<unsigned>(kMaxElements); }
    // The returned iterator keeps the same index, which now names the element after the one
    // erased. Erasing at index 1 of [a, b, c] returns index 1, now naming c.
    static It EraseAt(List* l, const It& at)
    {
        if (at.index >= l->size())
            throw std::out_of_range("there is no element at the end of the list");
        // Called only for its ownership check; the std iterator is taken again below.
        PositionIn(l, at);
        const std::size_t index = at.index;
        l->erase(at.At());
        return It(l, index);
    }
    static It EraseRange(List* l, const It& first, const It& last)
    {
        PositionIn(l, first);
        PositionIn(l, last);
        // Checked after both ownership checks, so only a backward range inside this list reaches
        // this throw.
        if (last.index < first.index)
            throw std::out_of_range("the range ends before it starts");
        l->erase(first.At(), last.At());
        return It(l, first.index);
    }
    static It InsertValue(List* l, const It& at, const Resolution& value)
    {
        // Checked before inserting, so a full list is left unchanged.
        CheckCount(l->size() + 1);
        const std::size_t index = at.index;
        l->insert(PositionIn(l, at), value);
        // Same index as given, which now names the inserted value.
        return It(l, index);
    }
    static void InsertFill(List* l, const It& at, unsigned n, const Resolution& value)
    {
        // The fill count adds to the current size before the cap check.
        CheckCount(l->size() + n);
        l->insert(PositionIn(l, at), n, value);
    }
    template <typename I>
    static void InsertRange(List* l, const It& at, const I& first, const I& last)
    {
        // Copying first lets the source range come from this same list. The splice then moves the
        // copied nodes in without copying them again.
        std::list<Resolution> copy = Copy(first, last);
        CheckCount(l->size() + copy.size());
        l->splice(PositionIn(l, at), copy);
    }
    static void AssignFill(List* l, unsigned n, const Resolution& value)
    {
        CheckCount(n);
        l->assign(n, value);
    }
    template <typename I>
    static void AssignRange(List* l, const I& first, const I& last)
    {
        std::list<Resolution> copy = Copy(first, last);
        l->assign(copy.begin(), copy.end());
    }
    static void CheckNotEmpty(const List* l)
    {
        if (l->empty())
            throw std::out_of_range("the list is empty");
    }
    // The comma operator runs the empty check, which throws, before front() is read. The element
    // is returned by value.
    static Resolution Front(const List* l) { return CheckNotEmpty(l), l->front(); }
    static Resolution Back(const List* l) { return CheckNotEmpty(l), l->back(); }
    static void PushBack(List* l, const Resolution& value)
    {
        CheckCount(l->size() + 1);
        l->push_back(value);
    }
    static void PushFront(List* l, const Resolution& value)
    {
        CheckCount(l->size() + 1);
        l->push_front(value);
    }
    static void PopBack(List* l)
    {
        // Popping an empty list throws instead of calling pop_back on it.
        CheckNotEmpty(l);
        l->pop_back();
    }
    static void PopFront(List* l)
    {
        CheckNotEmpty(l);
        l->pop_front();
    }
    static void Remove(List* l, const Resolution& value)
    {
        // By copy: the value may be one of the elements that go.
        const Resolution kept = value;
        l->remove(kept);
    }
    // The merge walk of two ordered lists, written out so that it is also defined for lists that
    // are not ordered: each element of the other list goes in before the first element that is
    // greater, and the rest at the end. The other list is left empty.
    static void Merge(List* l, List& other)
    {
        // Merging a list with itself changes nothing.
        if (&other == l)
            return;
        CheckCount(l->size() + other.size());
        auto at = l->begin();
        while (!other.empty()) {
            // Worked example: l = [1, 3], other = [2, 4]. 2 < 1 fails, so at moves to 3. 2 < 3, so
            // 2 is spliced before 3. 4 < 3 fails and at reaches the end, so 4 is spliced there,
            // giving [1, 2, 3, 4].
            if (at == l->end() || other.front() < *at)
                l->splice(at, other, other.begin());
            else
                ++at;
        }
    }
    static void Reverse(List* l) { l->reverse(); }
    static void Resize(List* l, unsigned n)
    {
        // Growing and shrinking both go through the cap. New elements are value-initialized by
        // std::list::resize.
        CheckCount(n);
        l->resize(n);
    }
    static void ResizeWith(List* l, unsigned n, const Resolution& value)
    {
        CheckCount(n);
        l->resize(n, value);
    }
    static void Swap(List* l, List& other) { l->swap(other); }

};

// The writable flag picks a read-write or a read-only value property. Equality is bound through
// the const comparison operator.
template <typename I>
mluabind::CCl<I>& RegisterIterator(const char* name, bool writable)
{
    using namespace mluabind;
    CCl<I>& cls = MakeCCl<I>(name)
                      .Method("inc", &I::Inc)
                      .Method("dec", &I::Dec)
                      .template Operator<OperatorEq, ConstSelfTypeTag, ConstSelfTypeTag>();
    if (writable)
        cls.Property("value", &I::Get, &I::Set);
    else
        cls.Property("value", &I::Get);
    return cls;
}

} // namespace

void DeclareResolutionList(mluabind::NamespaceDeclaration* renderer)
{
    using namespace mluabind;
    using O = ListOps;
    // The iterator classes live in a namespace named like the list class and are added to renderer
    // after it.
    NamespaceDeclaration* listNs = MakeNamespaceDeclaration("ResolutionsT");
    listNs->AddClass(RegisterIterator<It>("iterator", true))
        .AddClass(RegisterIterator<CIt>("const_iterator", false))
        .AddClass(RegisterIterator<RIt>("reverse_iterator", true));
    // end is a reserved word in Lua, so the end position is published as _end. The begin and _end
    // overloads differ by constness and return iterator or const_iterator. A bare number does not
    // turn into a list, because the count constructors are explicit.
    renderer->AddClass(MakeCCl<List>("ResolutionsT")
                           .Constructor<>()
                           .ExplicitConstructor<unsigned>()
                           .ExplicitConstructor<unsigned, const Resolution&>()
                           .Constructor<const List&>()
                           .Method("begin", &O::Begin)
                           .Method("begin", &O::CBegin)
                           .Method("_end", &O::End)
                           .Method("_end", &O::CEnd)
                           .Method("rbegin", &O::RBegin)
                           .Method("rend", &O::REnd)
                           .Method("clear", &O::Clear)
                           .Method("empty", &O::Empty)
                           .Method("size", &O::Size)
                           .Method("max_size", &O::MaxSize)
                           .Method("erase", &O::EraseAt)
                           .Method("erase", &O::EraseRange)
                           .Method("insert", &O::InsertValue)
                           .Method("insert", &O::InsertFill)
                           .Method("insert", &O::InsertRange<It>)
                           .Method("insert", &O::InsertRange<CIt>)
                           .Method("insert", &O::InsertRange<RIt>)
                           .Method("assign", &O::AssignFill)
                           .Method("assign", &O::AssignRange<It>)
                           .Method("assign", &O::AssignRange<CIt>)
                           .Method("assign", &O::AssignRange<RIt>)
                           .Method("front", &O::Front)
                           .Method("back", &O::Back)
                           .Method("push_back", &O::PushBack)
                           .Method("push_front", &O::PushFront)
                           .Method("pop_back", &O::PopBack)
                           .Method("pop_front", &O::PopFront)
                           .Method("remove", &O::Remove)
                           .Method("merge", &O::Merge)
                           .Method("reverse", &O::Reverse)
                           .Method("resize", &O::Resize)
                           .Method("resize", &O::ResizeWith)
                           .Method("swap", &O::Swap));
    renderer->AddNamespace(listNs);
}

} // namespace zq::lua
