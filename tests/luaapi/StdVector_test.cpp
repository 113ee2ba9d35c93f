/*
 * Binds std::vector<int> to Lua as vt.IntList with RegisterStdVector, beside a C++ function that
 * fills one, and checks the bound operations and their error reports. SetUp declares both in
 * namespace vt inside a binding, exports the namespace and then defines the Lua helper L. L joins
 * a vector's elements with commas, so results compare as text.
 */
#include "tests/luaapi/LuaApiFixture.h"

#include "engine/lua/binding/Binding.h"
#include "engine/luaapi/StdVector.h"

#include <vector>

namespace luaapitest {
namespace {

using IntList = std::vector<int>;

// A vector class bound as the engine binds its vectors, with a function that fills one.
void Fill(IntList& list, int count)
{
    // Clearing first makes the result hold 0, 10, 20 and so on, whatever the vector held before.
    list.clear();
    for (int i = 0; i < count; ++i)
        list.push_back(i * 10);
}

class StdVectorTest : public LuaApiTest {
protected:
    void SetUp() override
    {
        LuaApiTest::SetUp();
        using namespace mluabind;
        CHost::BeginBinding(m_Lua.get());
        NamespaceDeclaration* ns = MakeNamespaceDeclaration("vt");
        zq::lua::RegisterStdVector<IntList>(ns, "IntList");
        ns->AddFunction(MakeFunctionClass("Fill", &Fill));
        m_Lua->ExportDeclarations(ns);
        CHost::EndBinding();
        ASSERT_TRUE(m_Lua->Run(R"(
function L(v) local t = {} for i = 0, v.size() - 1 do t[#t + 1] = v.at(i) end return table.concat(t, ',') end
)"));
    }
};

TEST_F(StdVectorTest, Operations)
{
    // Fill(v, 4) gives 0,10,20,30. Erasing begin()+1 to begin()+3 removes 10 and 20 and returns an
    // iterator at 30. Inserting the vector's own begin-to-end range at its front gives 0,10,0,10.
    // Reverse iterators passed to assign copy 20,10,0.
    const Case cases[] = {
        {"return vt.IntList().size()", "0"},
        {"return L(vt.IntList(3, 7))", "7,7,7"},
        {"local v = vt.IntList() vt.Fill(v, 4) return L(v)", "0,10,20,30"},
        {"local v = vt.IntList() vt.Fill(v, 4) return L(vt.IntList(v))", "0,10,20,30"},
        {"local v = vt.IntList() vt.Fill(v, 3) return v.front() .. ',' .. v.back()", "0,20"},
        {"local v = vt.IntList() v.push_back(5) v.push_back(6) v.pop_back() return L(v)", "5"},
        {"local v = vt.IntList() v.resize(2, 9) return L(v) .. ' ' .. tostring(v.empty())", "9,9 false"},
        {"local v = vt.IntList() v.reserve(40) return v.capacity() >= 40", "true"},
        {"local v = vt.IntList() v.assign(2, 1) return L(v)", "1,1"},
        {"local a = vt.IntList() vt.Fill(a, 3) local v = vt.IntList() v.assign(a.rbegin(), a.rend()) return L(v)",
         "20,10,0"},
        {"local v = vt.IntList() vt.Fill(v, 3) local it = v.insert(v.begin() + 1, 5) return it.value .. ' ' .. L(v)",
         "5 0,5,10,20"},
        {"local v = vt.IntList() vt.Fill(v, 2) v.insert(v._end(), 2, 7) return L(v)", "0,10,7,7"},
        {"local v = vt.IntList() vt.Fill(v, 4) local it = v.erase(v.begin() + 1, v.begin() + 3) "
         "return it.value .. ' ' .. L(v)",
         "30 0,30"},
        {"local v = vt.IntList() vt.Fill(v, 3) local s = 0 local it = v.begin() "
         "while it < v._end() do s = s + it.value it = it + 1 end return s",
         "30"},
        {"local v = vt.IntList() vt.Fill(v, 2) v.begin().value = 4 return L(v)", "4,10"},
        {"local v = vt.IntList() vt.Fill(v, 2) v.insert(v.begin(), v.begin(), v._end()) return L(v)", "0,10,0,10"},
    };
    ExpectCases(cases);
}

TEST_F(StdVectorTest, OperationsWithoutAnElementAreReported)
{
    // Each of these needs an element, so on an empty vector it must be logged as a C++ exception
    // from the bound call.
    const char* const failures[] = {
        "vt.IntList().front()",
        "vt.IntList().back()",
        "vt.IntList().pop_back()",
        "vt.IntList().at(0)",
    };
    TakeLog();
    for (const char* code : failures) {
        SCOPED_TRACE(code);
        m_Lua->Run(code);
        EXPECT_NE(TakeLog().find("C++ exception in a bound call"), std::string::npos);
    }
    // Both vectors hold 1,1, so only the iterator's owner, not its value, can make this erase
    // fail.
    m_Lua->Run("local a = vt.IntList(2, 1) local b = vt.IntList(2, 1) a.erase(b.begin())");
    EXPECT_NE(TakeLog().find("the iterator does not point into this container"), std::string::npos);
}

} // namespace
} // namespace luaapitest
