/*
 * Checks the mutable and const iterator wrappers that walk a container given by pointer through
 * IsEnd or IsNotEnd, Next and Get. The cases cover a null or empty container, a full walk that
 * reads and edits each element, stepping past the end, and a list changed between calls to the
 * iterator.
 */
#include "engine/misc/GenericIterator.h"

#include <gtest/gtest.h>

#include <list>
#include <string>
#include <vector>

using zq::misc::CConstGenericIterator;
using zq::misc::CGenericIterator;

TEST(GenericIterator, NullAndEmptyContainersAreAtTheEnd)
{
    // A null container counts as already at the end, and calling Next on it leaves it there.
    CGenericIterator<std::list<int>> none(nullptr);
    EXPECT_TRUE(none.IsEnd());
    EXPECT_FALSE(none.IsNotEnd());
    none.Next();
    EXPECT_TRUE(none.IsEnd());

    CConstGenericIterator<std::vector<int>> constNone(nullptr);
    EXPECT_TRUE(constNone.IsEnd());

    std::list<int> empty;
    CGenericIterator<std::list<int>> onEmpty(&empty);
    EXPECT_TRUE(onEmpty.IsEnd());
    onEmpty.Next();
    EXPECT_TRUE(onEmpty.IsEnd());

    const std::vector<int> emptyVector;
    CConstGenericIterator<std::vector<int>> onEmptyVector(&emptyVector);
    EXPECT_TRUE(onEmptyVector.IsEnd());
}

TEST(GenericIterator, WalksThreeElementsInOrderAndWritesThrough)
{
    std::list<std::string> items{"a", "b", "c"};
    std::vector<std::string> seen;
    for (CGenericIterator<std::list<std::string>> it(&items); it.IsNotEnd(); it.Next()) {
        seen.push_back(it.Get());
        // Get yields a reference into the list, so the appended '!' lands in the stored strings,
        // as the check on items confirms.
        it.Get() += "!";
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(items, (std::list<std::string>{"a!", "b!", "c!"}));

    CConstGenericIterator<std::list<std::string>> it(&items);
    // Three Next calls over three elements must land exactly on the end, neither sooner nor later.
    for (int i = 0; i < 3; ++i) {
        ASSERT_FALSE(it.IsEnd()) << i;
        it.Next();
    }
    EXPECT_TRUE(it.IsEnd());
    // Stepping past the end stays there instead of running off the list.
    it.Next();
    EXPECT_TRUE(it.IsEnd());
}

TEST(GenericIterator, APositionIsCheckedAgainstTheListAtEveryUse)
{
    // A list emptied under the iterator leaves it at the end; one that loses an element before the
    // position goes on with the element that follows.
    std::list<std::string> items{"a", "b", "c"};
    CGenericIterator<std::list<std::string>> it(&items);
    // After one Next the iterator sits on the second element. Once the first is popped, 'c' is
    // what the list holds second, and that is what Get must return.
    it.Next();
    items.pop_front();
    ASSERT_TRUE(it.IsNotEnd());
    EXPECT_EQ(it.Get(), "c");
    items.clear();
    EXPECT_TRUE(it.IsEnd());
    it.Next();
    EXPECT_TRUE(it.IsEnd());
    // A push after the clear does not revive the iterator; it stays at the end.
    items.push_back("d");
    EXPECT_TRUE(it.IsEnd());
}
