#include "engine/misc/CallScope.h"
#include "engine/misc/RefCountedObj.h"

#include <boost/intrusive_ptr.hpp>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using zq::misc::CCallScope;
using zq::misc::CRefCountedObj;

namespace {

// Notes its deletion, and lets go of what it holds then (as a window lets go of its children).
struct Node : CRefCountedObj {
    Node(std::vector<std::string>* log, std::string name) : m_Log(log), m_Name(std::move(name)) {}
    ~Node() override { m_Log->push_back(m_Name); }
    std::vector<std::string>* m_Log;
    std::string m_Name;
    boost::intrusive_ptr<Node> m_Child;
};
using NodePtr = boost::intrusive_ptr<Node>;

} // namespace

TEST(CallScope, WhatIsLetGoOfDuringACallIsDeletedWhenTheOutermostCallReturns)
{
    std::vector<std::string> deleted;
    NodePtr a(new Node(&deleted, "a"));
    Node* raw = a.get();
    {
        const CCallScope outer;
        {
            const CCallScope inner;
            a.reset();
            // Gone to whoever asks, yet whole for the code under way.
            EXPECT_TRUE(raw->IsRetired());
            EXPECT_EQ(raw->m_Name, "a");
        }
        EXPECT_TRUE(deleted.empty()) << "an inner call's end deletes nothing";
        EXPECT_EQ(CCallScope::GetRetiredCount(), 1u);
    }
    EXPECT_EQ(deleted, std::vector<std::string>{"a"});
    EXPECT_EQ(CCallScope::GetRetiredCount(), 0u);

    // Outside any call the last holder deletes at once, as before.
    NodePtr b(new Node(&deleted, "b"));
    b.reset();
    EXPECT_EQ(deleted, (std::vector<std::string>{"a", "b"}));
}

TEST(CallScope, AnObjectHeldAgainMeanwhileStaysGoneToScriptsAndGoesWithItsLastHolder)
{
    std::vector<std::string> deleted;
    NodePtr kept;
    {
        const CCallScope call;
        NodePtr a(new Node(&deleted, "a"));
        Node* raw = a.get();
        a.reset();
        // Engine code that holds it by its address while it works, and one that keeps it.
        { const NodePtr hold(raw); }
        kept.reset(raw);
        // Once retired, held twice meanwhile: it waits in the list once.
        EXPECT_EQ(CCallScope::GetRetiredCount(), 1u);
    }
    EXPECT_TRUE(deleted.empty()) << "a holder kept it: the end of the call does not delete it";
    EXPECT_TRUE(kept->IsRetired());
    kept.reset();
    EXPECT_EQ(deleted, std::vector<std::string>{"a"});
}

TEST(CallScope, DeletionsThatLetGoOfMoreDeleteThatTooInTheSamePass)
{
    std::vector<std::string> deleted;
    {
        const CCallScope call;
        // A chain deep enough that deleting it by recursion would be felt; it goes in rounds.
        NodePtr head(new Node(&deleted, "0"));
        Node* tail = head.get();
        for (int i = 1; i < 100000; ++i) {
            tail->m_Child.reset(new Node(&deleted, std::to_string(i)));
            tail = tail->m_Child.get();
        }
        head.reset();
        EXPECT_TRUE(deleted.empty());
    }
    ASSERT_EQ(deleted.size(), 100000u);
    EXPECT_EQ(deleted.front(), "0");
    EXPECT_EQ(deleted.back(), "99999");
    EXPECT_EQ(CCallScope::GetRetiredCount(), 0u);
}

TEST(CallScope, DeferredActionsRunNowOutsideACallAndAtItsEndInside)
{
    std::vector<std::string> ran;
    const auto note = [](const void* context, void* object) {
        static_cast<std::vector<std::string>*>(object)->push_back(static_cast<const char*>(context));
    };
    CCallScope::Defer(note, "outside", &ran);
    EXPECT_EQ(ran, std::vector<std::string>{"outside"});
    {
        const CCallScope call;
        CCallScope::Defer(note, "first", &ran);
        CCallScope::Defer(note, "second", &ran);
        EXPECT_EQ(ran.size(), 1u);
    }
    EXPECT_EQ(ran, (std::vector<std::string>{"outside", "first", "second"}));
}
