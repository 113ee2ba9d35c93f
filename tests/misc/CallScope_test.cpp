#include "engine/misc/CallScope.h"
#include "engine/misc/RefCountedObj.h"

#include <boost/intrusive_ptr.hpp>
#include <gtest/gtest.h>

#include <string>
#include <thread>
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

// A deferred action's object: it writes its name when it runs.
struct Note {
    std::vector<std::string>* log;
    const char* name;
    static void Run(void* note)
    {
        auto* n = static_cast<Note*>(note);
        n->log->push_back(n->name);
    }
};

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

TEST(CallScope, AnObjectHeldAgainMeanwhileIsLiveAndGoesWithItsLastHolder)
{
    std::vector<std::string> deleted;
    NodePtr kept;
    {
        const CCallScope call;
        NodePtr a(new Node(&deleted, "a"));
        Node* raw = a.get();
        a.reset();
        // Engine code that holds it by its address while it works: live while held, gone again after.
        {
            const NodePtr hold(raw);
            EXPECT_FALSE(raw->IsRetired());
        }
        EXPECT_TRUE(raw->IsRetired());
        kept.reset(raw);
        EXPECT_FALSE(raw->IsRetired());
        // Once retired, held twice meanwhile: it waits in the list once.
        EXPECT_EQ(CCallScope::GetRetiredCount(), 1u);
    }
    EXPECT_TRUE(deleted.empty()) << "a holder kept it: the end of the call does not delete it";
    EXPECT_FALSE(kept->IsRetired());
    {
        // Let go of again in a later call, it is retired anew and goes at that call's end.
        const CCallScope call;
        kept.reset();
        EXPECT_TRUE(deleted.empty());
    }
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
    Note notes[] = {{&ran, "outside"}, {&ran, "first"}, {&ran, "second"}};
    CCallScope::Defer(&Note::Run, &notes[0]);
    EXPECT_EQ(ran, std::vector<std::string>{"outside"});
    {
        const CCallScope call;
        CCallScope::Defer(&Note::Run, &notes[1]);
        CCallScope::Defer(&Note::Run, &notes[2]);
        EXPECT_EQ(ran.size(), 1u);
    }
    EXPECT_EQ(ran, (std::vector<std::string>{"outside", "first", "second"}));
}

// An object a script owned (a deferred deletion) that points at a counted object let go of in the
// same call reads it as it goes.
TEST(CallScope, DeferredActionsOfARoundRunBeforeItsCountedObjectsAreDeleted)
{
    std::vector<std::string> deleted;
    struct Reader {
        const std::vector<std::string>* deleted;
        Node* node;
        std::string read;
    } reader{&deleted, nullptr, ""};
    {
        const CCallScope call;
        NodePtr a(new Node(&deleted, "a"));
        reader.node = a.get();
        CCallScope::Defer(
            [](void* object) {
                auto* r = static_cast<Reader*>(object);
                r->read = r->deleted->empty() ? r->node->m_Name : "deleted first";
            },
            &reader, CCallScope::NewBirthSerial());
        a.reset();
    }
    EXPECT_EQ(reader.read, "a");
    EXPECT_EQ(deleted, std::vector<std::string>{"a"});
}

namespace {

// A frame of a nested loop, as a modal window's loop runs them inside the call that opened it.
template <typename F> void Frame(F&& body)
{
    const zq::misc::CFrameScope frame;
    body();
}

} // namespace

TEST(CallScope, AFrameNestedInACallDeletesWhatWasMadeAfterItsLoopBeganAndLeavesTheRest)
{
    std::vector<std::string> deleted;
    NodePtr before(new Node(&deleted, "before"));
    NodePtr kept;
    std::vector<std::string> ran;
    Note owned{&ran, "owned, made in frame 1"};
    Note unknown{&ran, "owned, of no known birth"};
    {
        const CCallScope call; // the bound call that runs the nested loop
        // Made and let go of in the call before its loop: the call's own, it waits for the call's end.
        NodePtr early(new Node(&deleted, "early"));
        early.reset();
        Frame([&] {
            before.reset();
            NodePtr made(new Node(&deleted, "made in frame 1"));
            made.reset();
            kept.reset(new Node(&deleted, "kept from frame 1"));
            CCallScope::Defer(&Note::Run, &owned, CCallScope::NewBirthSerial());
            CCallScope::Defer(&Note::Run, &unknown);
        });
        EXPECT_EQ(deleted, std::vector<std::string>{"made in frame 1"});
        EXPECT_EQ(ran, std::vector<std::string>{"owned, made in frame 1"});
        Frame([&] { kept.reset(); });
        EXPECT_EQ(deleted, (std::vector<std::string>{"made in frame 1", "kept from frame 1"}));
        EXPECT_EQ(CCallScope::GetRetiredCount(), 3u) << "before, early and the action of no known birth wait";
        Frame([&] {
            NodePtr between(new Node(&deleted, "made before the inner loop"));
            {
                // A modal window opened from a frame of the first: its frames have a later barrier.
                const CCallScope inner;
                Frame([&] { between.reset(); });
                Frame([] {});
                EXPECT_EQ(deleted.size(), 2u) << "older than the inner loop: waits for it to return";
            }
            EXPECT_EQ(deleted.size(), 2u) << "this frame's code is still under way";
        });
        EXPECT_EQ(deleted.size(), 3u);
        EXPECT_EQ(deleted.back(), "made before the inner loop") << "the outer loop's frame takes it";
    }
    EXPECT_EQ(deleted, (std::vector<std::string>{"made in frame 1", "kept from frame 1",
                                                 "made before the inner loop", "early", "before"}));
    EXPECT_EQ(ran, (std::vector<std::string>{"owned, made in frame 1", "owned, of no known birth"}));
    EXPECT_EQ(CCallScope::GetRetiredCount(), 0u);

    // A frame outside any call is an outermost call: everything goes at its end.
    NodePtr alone(new Node(&deleted, "alone"));
    Frame([&] {
        alone.reset();
        EXPECT_EQ(deleted.size(), 5u);
    });
    EXPECT_EQ(deleted.back(), "alone");
}

TEST(CallScopeDeathTest, ACountedObjectIsLetGoOfOnTheMainThreadOnly)
{
    std::vector<std::string> deleted;
    NodePtr node(new Node(&deleted, "off the main thread"));
    EXPECT_DEBUG_DEATH(std::thread([&] { node.reset(); }).join(), "main thread");
}
