#include "engine/misc/TrackedObj.h"

#include <gtest/gtest.h>

#include <memory>

using zq::misc::CTrackedObj;

namespace {

// A tracked object that ends its life when told, as a destructor that still runs code does.
class CEnding : public CTrackedObj {
public:
    using CTrackedObj::EndLife;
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
