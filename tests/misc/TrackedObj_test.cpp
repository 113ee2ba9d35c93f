#include "engine/misc/TrackedObj.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <cstddef>
#include <memory>
#include <vector>

using zq::misc::CTrackedObj;

namespace {

// A tracked object that ends its life when told, as a destructor that still runs code does.
class CEnding : public CTrackedObj {
public:
    using CTrackedObj::EndLife;
};

// Counts the blocks it hands out that are not given back yet.
template <typename T>
struct CountingAllocator {
    using value_type = T;
    explicit CountingAllocator(int* blocks) : blocks(blocks) {}
    template <typename U>
    CountingAllocator(const CountingAllocator<U>& other) : blocks(other.blocks)
    {
    }
    T* allocate(std::size_t n)
    {
        ++*blocks;
        return std::allocator<T>().allocate(n);
    }
    void deallocate(T* p, std::size_t n)
    {
        --*blocks;
        std::allocator<T>().deallocate(p, n);
    }
    template <typename U>
    bool operator==(const CountingAllocator<U>& other) const
    {
        return blocks == other.blocks;
    }
    template <typename U>
    bool operator!=(const CountingAllocator<U>& other) const
    {
        return blocks != other.blocks;
    }

    int* blocks;
};

} // namespace

// The life ends with the object, or earlier by EndLife; after EndLife the object never gets a new
// one, or a holder that takes it then (a handle made while a host's finalisers run) would read a
// deleted object as alive.
TEST(TrackedObj, ALifeEndsWithTheObjectOrEarlierAndNeverStartsAgain)
{
    auto object = std::make_unique<CEnding>();
    const boost::weak_ptr<const void> before = object->GetLife();
    EXPECT_FALSE(before.expired());
    EXPECT_FALSE(object->GetLife().expired());
    object.reset();
    EXPECT_TRUE(before.expired());

    struct Case {
        const char* name;
        bool askedBefore; // a holder took the life before it ended
    };
    for (const Case& c : {Case{"asked before", true}, Case{"never asked", false}}) {
        SCOPED_TRACE(c.name);
        CEnding ending;
        boost::weak_ptr<const void> held;
        if (c.askedBefore)
            held = ending.GetLife();
        ending.EndLife();
        EXPECT_TRUE(held.expired());
        EXPECT_TRUE(ending.GetLife().expired());
        // Asked again: the first ask started no new life for a later one to find.
        EXPECT_TRUE(ending.GetLife().expired());
        // A copy is a new object with a life of its own.
        const CEnding copy(ending);
        EXPECT_FALSE(copy.GetLife().expired());
    }
}

// A life's followers end with it, and theirs with them, however long the line (ended by a walk, not
// by recursion: a line of a million would overflow the stack). Letting go of a life ends nothing;
// a follower of a life that has ended ends as it is added.
TEST(TrackedObj, FollowersEndWithTheLifeTheyFollowHoweverLongTheLine)
{
    using zq::misc::CLife;
    auto object = std::make_unique<CEnding>();
    std::vector<boost::shared_ptr<CLife>> line;
    for (int i = 0; i < 1000000; ++i) {
        line.push_back(boost::make_shared<CLife>());
        if (i == 0)
            object->GetLife().lock()->Lead(line.back());
        else
            line[i - 1]->Lead(line.back());
    }
    // A follower no one holds any more is passed over.
    line[500].reset();
    EXPECT_FALSE(line.back()->IsEnded());
    object.reset();
    EXPECT_TRUE(line.front()->IsEnded());
    EXPECT_TRUE(line[499]->IsEnded());
    EXPECT_FALSE(line[501]->IsEnded()) << "its leader went without ending";
    EXPECT_FALSE(line.back()->IsEnded());

    const auto leader = boost::make_shared<CLife>();
    const auto follower = boost::make_shared<CLife>();
    leader->Lead(follower);
    leader->End();
    EXPECT_TRUE(follower->IsEnded());
    const auto late = boost::make_shared<CLife>();
    leader->Lead(late);
    EXPECT_TRUE(late->IsEnded());
}

// A life that others follow for a long time (a handle's lineage, with a line of handles made from it
// and dropped again and again; a timer's life) keeps no memory of followers no one holds any more:
// what it keeps follows what is held, not how many came and went.
TEST(TrackedObj, ALifeKeepsNoMemoryOfTheFollowersLetGoOf)
{
    using zq::misc::CLife;
    int blocks = 0;
    const CountingAllocator<CLife> allocator(&blocks);
    const auto leader = boost::make_shared<CLife>();
    std::vector<boost::shared_ptr<CLife>> held;
    for (int i = 0; i < 3; ++i) {
        held.push_back(boost::allocate_shared<CLife>(allocator));
        leader->Lead(held.back());
    }
    for (int i = 0; i < 20000; ++i)
        leader->Lead(boost::allocate_shared<CLife>(allocator));
    EXPECT_LT(blocks, 100);
    // The followers still held still end with it.
    leader->End();
    for (const auto& follower : held)
        EXPECT_TRUE(follower->IsEnded());
}
