/*
 * Checks the intrusive reference count that boost::intrusive_ptr drives on CRefCountedObj. A new
 * object starts at zero, each pointer adds one, and the last release deletes it exactly once. A
 * count past 255 survives being dropped back down. Copying or assigning an object leaves each
 * object its own count, and pointers to const share the same count. Probe records each destruction
 * in an integer the caller owns, so a test can tell when and how often an object was freed.
 */
#include "engine/misc/RefCountedObj.h"

#include <boost/intrusive_ptr.hpp>
#include <gtest/gtest.h>

#include <vector>

using zq::misc::CRefCountedObj;

namespace {

struct Probe : CRefCountedObj {
    explicit Probe(int* deleted) : m_Deleted(deleted) {}
    // Each destruction adds one to the caller's int, so that int must outlive every Probe that
    // points at it.
    ~Probe() override { ++*m_Deleted; }
    int* m_Deleted;
};

using ProbePtr = boost::intrusive_ptr<Probe>;

} // namespace

TEST(RefCountedObj, PointersCountHoldersAndDeleteOnce)
{
    int deleted = 0;
    Probe* raw = new Probe(&deleted);
    EXPECT_EQ(raw->GetRefCount(), 0u);

    ProbePtr a(raw);
    EXPECT_EQ(raw->GetRefCount(), 1u);
    ProbePtr b = a;
    EXPECT_EQ(raw->GetRefCount(), 2u);

    a.reset();
    EXPECT_EQ(raw->GetRefCount(), 1u);
    EXPECT_EQ(deleted, 0);
    b.reset();
    EXPECT_EQ(deleted, 1);
}

TEST(RefCountedObj, ManyHoldersKeepTheObjectAlive)
{
    int deleted = 0;
    // All 300 elements are copies of one pointer, so a single object is counted 300 times.
    std::vector<ProbePtr> holders(300, ProbePtr(new Probe(&deleted)));
    Probe* raw = holders.front().get();
    EXPECT_EQ(raw->GetRefCount(), 300u);

    // Dropping all but a few must not free it on the way (a byte-sized count did at 256).
    holders.resize(3);
    EXPECT_EQ(deleted, 0);
    EXPECT_EQ(raw->GetRefCount(), 3u);
    holders.clear();
    EXPECT_EQ(deleted, 1);
}

TEST(RefCountedObj, CopiesHaveTheirOwnCount)
{
    int deleted = 0;
    ProbePtr original(new Probe(&deleted));
    ProbePtr second = original;

    {
        // A copy-constructed Probe starts with no holders although its source has two. Assigning
        // through *other below copies Probe's fields but leaves each object's count as it was.
        Probe copy(*original);
        EXPECT_EQ(copy.GetRefCount(), 0u);

        ProbePtr other(new Probe(&deleted));
        *other = *original;
        EXPECT_EQ(other->GetRefCount(), 1u);
        EXPECT_EQ(original->GetRefCount(), 2u);
    }
    // The stack copy and the assigned-to object are gone; the original is untouched.
    EXPECT_EQ(deleted, 2);
    EXPECT_EQ(original->GetRefCount(), 2u);
}

TEST(RefCountedObj, ConstPointersShareTheCount)
{
    int deleted = 0;
    ProbePtr p(new Probe(&deleted));
    {
        boost::intrusive_ptr<const Probe> c = p;
        EXPECT_EQ(c->GetRefCount(), 2u);
        p.reset();
        EXPECT_EQ(deleted, 0);
    }
    EXPECT_EQ(deleted, 1);
}
