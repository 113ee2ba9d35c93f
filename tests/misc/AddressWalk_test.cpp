#include "engine/misc/AddressWalk.h"
#include "engine/misc/RefCountedObj.h"

#include <boost/intrusive_ptr.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

using zq::misc::CRefCountedObj;

namespace addresswalk {

// Notes its deletion.
struct Walked : CRefCountedObj
{
    Walked(std::set<std::string>* deleted, std::string name) : m_Deleted(deleted), m_Name(std::move(name)) {}
    ~Walked() override { m_Deleted->insert(m_Name); }
    std::set<std::string>* m_Deleted;
    std::string m_Name;
};
using WalkedPtr = boost::intrusive_ptr<Walked>;

} // namespace addresswalk

using namespace addresswalk;

// A visit that takes elements out of the list and adds one: what was taken out is not visited and
// reads as gone for the rest of the walk (the walk holds none of it), yet lives to the walk's end, the
// visited element included; what was added waits for the next walk.
TEST(AddressWalk, WhatAVisitLetsGoOfReadsAsGoneAndLivesToTheWalksEnd)
{
    std::set<std::string> deleted;
    std::vector<WalkedPtr> list{new Walked(&deleted, "a"), new Walked(&deleted, "b"),
                                new Walked(&deleted, "c")};
    Walked* const a = list[0].get();
    Walked* const b = list[1].get();
    std::vector<std::string> visited;
    std::string seenFromC;
    const auto isStillIn = [&](Walked* element) {
        return std::find(list.begin(), list.end(), element) != list.end();
    };
    zq::misc::WalkByAddress(list, isStillIn, [&](Walked* element) {
        visited.push_back(element->m_Name);
        if (element == a) {
            list.erase(list.begin(), list.begin() + 2);
            list.emplace_back(new Walked(&deleted, "d"));
            // Itself, let go of, still whole for its visit.
            seenFromC = element->m_Name;
        } else {
            seenFromC += std::string(a->IsRetired() ? " a gone" : " a held") +
                         (b->IsRetired() ? " b gone" : " b held") +
                         (deleted.empty() ? "" : ", deleted already");
        }
    });
    EXPECT_EQ(visited, (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(seenFromC, "a a gone b gone");
    EXPECT_EQ(deleted, (std::set<std::string>{"a", "b"}));
}
