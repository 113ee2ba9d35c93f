#include "qe/Level.h"
#include "qe/Scene.h"
#include "qe/TreeNode.h"

#include <boost/intrusive_ptr.hpp>
#include <gtest/gtest.h>

TEST(TreeNodeHandle, ScriptsGetNodesBackOnlyWhileTheyLive)
{
    // The editor tree keeps numbers for the nodes it shows; a number never points anywhere once its
    // node is gone, and a made-up number finds nothing.
    boost::intrusive_ptr<qe::CLevel> level(new qe::CLevel);
    boost::intrusive_ptr<qe::CScene> scene(new qe::CScene);
    const int levelHandle = level->GetHandle();
    const int sceneHandle = scene->GetHandle();
    EXPECT_NE(levelHandle, 0);
    EXPECT_NE(levelHandle, sceneHandle);
    EXPECT_EQ(level->GetHandle(), levelHandle);
    EXPECT_EQ(qe::IntToIntTreeNode(levelHandle), level.get());
    EXPECT_EQ(qe::IntToIntTreeNode(sceneHandle), scene.get());

    // A copy is another node with a handle of its own.
    boost::intrusive_ptr<qe::CScene> copy(scene->Clone());
    EXPECT_NE(copy->GetHandle(), sceneHandle);
    EXPECT_EQ(qe::IntToIntTreeNode(sceneHandle), scene.get());

    scene.reset();
    EXPECT_EQ(qe::IntToIntTreeNode(sceneHandle), nullptr);
    for (int forged : {0, -1, 123456789, static_cast<int>(reinterpret_cast<intptr_t>(level.get()))})
        EXPECT_EQ(qe::IntToIntTreeNode(forged), nullptr) << forged;
    EXPECT_EQ(qe::IntToIntTreeNode(levelHandle), level.get());
}
