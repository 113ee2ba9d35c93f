#include "tests/luaapi/ScriptHostFixture.h"

#include "engine/lua/binding/Binding.h"

#include <string>

namespace luaapitest {
namespace {

// An owner that counts its live instances and hands out pointers to a part it owns, as a clip does
// with its objects and paths.
class PartOwner {
public:
    struct Part {
        int value = 7;
        int Get() const { return value; }
    };
    PartOwner() { ++s_Live; }
    PartOwner(const PartOwner&) = delete;
    ~PartOwner() { --s_Live; }
    Part* GetPart() { return &m_Part; }
    const Part* FindPart(int wanted) const { return wanted == m_Part.value ? &m_Part : nullptr; }
    inline static int s_Live = 0;

private:
    Part m_Part;
};

class PointerResultsTest : public ScriptHostTest {
protected:
    void SetUp() override
    {
        ScriptHostTest::SetUp();
        using namespace mluabind;
        CHost::BeginBinding(m_Lua.get());
        NamespaceDeclaration* ns = MakeNamespaceDeclaration("parts");
        ns->AddClass(MakeCCl<PartOwner::Part>("Part").Method("Get", &PartOwner::Part::Get))
            .AddClass(MakeCCl<PartOwner>("Owner")
                          .Constructor<>()
                          .Method("GetPart", &PartOwner::GetPart)
                          .Method("FindPart", &PartOwner::FindPart));
        m_Lua->ExportDeclarations(ns);
        CHost::EndBinding();
        m_Counters["owners"] = [] { return PartOwner::s_Live; };
    }
    void TearDown() override
    {
        ScriptHostTest::TearDown();
        EXPECT_EQ(PartOwner::s_Live, 0);
    }
    void Run(const std::string& script)
    {
        ASSERT_TRUE(m_Lua->Run("function collect() collectgarbage('collect') collectgarbage('collect') end\n" +
                               script))
            << TakeLog();
    }
};

// A part reached through a pointer keeps its owner alive while the script holds it, whichever way it
// came (a method, a const method through a free function); the owner goes with the last of them.
TEST_F(PointerResultsTest, APartKeepsItsOwnerAlive)
{
    Run("local part = parts.Owner().GetPart()\n"
        "local found = parts.Owner().FindPart(7)\n"
        "collect()\n"
        "assert(live('owners') == 2, live('owners'))\n"
        "assert(part.Get() == 7 and found.Get() == 7)\n"
        "part = nil collect()\n"
        "assert(live('owners') == 1)\n"
        "assert(parts.Owner().FindPart(8) == nil)\n"
        "found = nil collect()\n"
        "assert(live('owners') == 0)");
}

} // namespace
} // namespace luaapitest
