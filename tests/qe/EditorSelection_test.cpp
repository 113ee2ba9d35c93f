#include "QuestTestSupport.h"

#include "engine/lua/Lua.h"
#include "engine/lua/binding/Binding.h"
#include "engine/luaapi/BindZQ.h"
#include "qe/EditorSelection.h"
#include "qe/luaapi/BindQE.h"
#include "qe/SceneGroup.h"
#include "qe/SceneObject.h"

#include <boost/intrusive_ptr.hpp>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>

namespace {

using CNode = zq::gui::CTreeWidget::CNode;

// The editor's tree over a few scene objects: group g1 holds o1, a node without object ("plain",
// user data 0) holding o2, a nested group g3 and a node whose user data was made up from o4's
// address; then group g2 and a node for an object already destroyed.
class EditorSelectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* name : {"g1", "g2", "g3"})
            m_Objects[name].reset(new qe::CSceneGroup);
        for (const char* name : {"o1", "o2", "o4"})
            m_Objects[name].reset(new qe::CSceneObject);
        boost::intrusive_ptr<qe::CSceneObject> gone(new qe::CSceneObject);
        const int goneHandle = gone->GetHandle();
        gone.reset();

        CNode* g1 = Add("g1", nullptr, Handle("g1"), true);
        Add("o1", g1, Handle("o1"), false);
        CNode* plain = Add("plain", g1, 0, true);
        Add("o2", plain, Handle("o2"), false);
        Add("g3", g1, Handle("g3"), true);
        Add("forged", g1, static_cast<int>(reinterpret_cast<intptr_t>(m_Objects["o4"].get())), false);
        Add("g2", nullptr, Handle("g2"), true);
        Add("gone", nullptr, goneHandle, false);
    }

    int Handle(const char* name) { return m_Objects[name]->GetHandle(); }

    CNode* Add(const char* name, CNode* parent, int userData, bool group)
    {
        CNode* node = m_Tree.AddNode(zq::graphics::CImage(), std::wstring(name, name + std::strlen(name)), parent, 0,
                                     userData);
        if (group)
            node->RaiseFlag(CNode::FlagGroup);
        m_Nodes[name] = node;
        return node;
    }

    void SelectNodes(const std::string& names)
    {
        for (auto& [name, node] : m_Nodes) {
            if (names.find(name) != std::string::npos)
                node->RaiseFlag(CNode::FlagSelected);
            else
                node->ClearFlag(CNode::FlagSelected);
        }
    }
    void SelectObjects(const std::string& names)
    {
        for (auto& [name, object] : m_Objects)
            object->SetSelected(names.find(name) != std::string::npos);
    }
    std::string SelectedNodes() const
    {
        std::string out;
        for (const auto& [name, node] : m_Nodes)
            out += node->ReadFlag(CNode::FlagSelected) ? name + " " : "";
        return out;
    }
    std::string SelectedObjects() const
    {
        std::string out;
        for (const auto& [name, object] : m_Objects)
            out += object->IsSelected() ? name + " " : "";
        return out;
    }

    zq::gui::CTreeWidget m_Tree;
    std::map<std::string, boost::intrusive_ptr<qe::CBaseSceneObject>> m_Objects;
    std::map<std::string, CNode*> m_Nodes;
};

TEST_F(EditorSelectionTest, TreeSelectionGoesToTheObjectsAtAllLevels)
{
    // o2 is reached through a node without object; the made-up and the stale numbers select nothing.
    SelectNodes("g1 o2 forged gone plain");
    SelectObjects("o1 g2 g3");
    qe::SincSelection(m_Tree.GetRoot(), false);
    EXPECT_EQ(SelectedObjects(), "g1 o2 ");
    EXPECT_EQ(SelectedNodes(), "forged g1 gone o2 plain ");
    qe::SincSelection(nullptr, false);
}

TEST_F(EditorSelectionTest, ObjectSelectionGoesToTheTreeAtAllLevels)
{
    SelectNodes("o1 g2 gone plain");
    SelectObjects("g1 o2 o4");
    qe::SincSelection(m_Tree.GetRoot(), true);
    // Nodes without a live object keep their flags.
    EXPECT_EQ(SelectedNodes(), "g1 gone o2 plain ");
    EXPECT_EQ(SelectedObjects(), "g1 o2 o4 ");
}

TEST_F(EditorSelectionTest, GroupSelectionTouchesOnlyTheDirectGroupChildren)
{
    const struct {
        const char* what;
        bool toTree;
        const char* nodesBefore;
        const char* objectsBefore;
        const char* nodesAfter;
        const char* objectsAfter;
    } cases[] = {
        // Under the root: g1 and g2 are groups; o1 and the nested g3 are further down.
        {"to the objects", false, "g1 o1 g3", "g2", "g1 g3 o1 ", "g1 "},
        {"to the tree", true, "g1 o1", "g2 g3 o1", "g2 o1 ", "g2 g3 o1 "},
    };
    for (const auto& c : cases) {
        SelectNodes(c.nodesBefore);
        SelectObjects(c.objectsBefore);
        qe::SincGroupSelection(m_Tree.GetRoot(), c.toTree);
        EXPECT_EQ(SelectedNodes(), c.nodesAfter) << c.what;
        EXPECT_EQ(SelectedObjects(), c.objectsAfter) << c.what;
    }
    // Under g1 the only group child is g3; o1 and the plain node are left alone.
    SelectNodes("g3 o1");
    SelectObjects("");
    qe::SincGroupSelection(m_Nodes["g1"], false);
    EXPECT_EQ(SelectedObjects(), "g3 ");
}

// The tree under test, for the scripts: the engine's GUI classes are not part of these tests.
zq::gui::CTreeWidget* g_ScriptTree = nullptr;

CNode* ScriptTreeRoot()
{
    return g_ScriptTree->GetRoot();
}

TEST_F(EditorSelectionTest, ScriptsSyncThroughHandles)
{
    zq::lua::CLua lua("main", false);
    zq::lua::BindZQ(lua);
    g_ScriptTree = &m_Tree;
    mluabind::CHost::BeginBinding(&lua);
    mluabind::NamespaceDeclaration* ns = mluabind::MakeNamespaceDeclaration("edtest");
    ns->AddClass(mluabind::MakeCCl<CNode>("CNode"))
        .AddFunction(mluabind::MakeFunctionClass("Root", &ScriptTreeRoot));
    lua.ExportDeclarations(ns);
    mluabind::CHost::EndBinding();
    qe::BindQE(lua);

    SelectNodes("g1 o2 g2");
    SelectObjects("");
    ASSERT_TRUE(lua.Run("qe.SincGroupSelection(edtest.Root(), false)"));
    EXPECT_EQ(SelectedObjects(), "g1 g2 ");
    ASSERT_TRUE(lua.Run("qe.SincSelection(edtest.Root(), false)"));
    EXPECT_EQ(SelectedObjects(), "g1 g2 o2 ");
    SelectObjects("o1");
    ASSERT_TRUE(lua.Run("qe.SincSelection(edtest.Root(), true)"));
    EXPECT_EQ(SelectedNodes(), "o1 ");

    // A handle made by a script finds its object while it lives; other numbers find nothing.
    ASSERT_TRUE(lua.Run("obj = qe.CImageObject() handle = obj.GetHandle()\n"
                        "found = tostring(qe.IntToIntTreeNode(handle) ~= nil)\n"
                        "stranger = tostring(qe.IntToIntTreeNode(handle + 1000) == nil and qe.IntToIntTreeNode(0) == nil)"));
    EXPECT_EQ(questtest::Global(lua, "found"), "true");
    EXPECT_EQ(questtest::Global(lua, "stranger"), "true");
    g_ScriptTree = nullptr;
}

} // namespace
