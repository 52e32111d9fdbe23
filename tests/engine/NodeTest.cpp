/*
 * Checks that a node keeps its children sorted by z, with equal z in adding order: a(1), b(0),
 * c(1) come out as b, a, c.
 */
#include <gtest/gtest.h>

#include "app/Director.h"
#include "scene/Node.h"

using namespace engine;

TEST(Node, ChildrenKeepZThenAddingOrder) {
    auto* parent = Node::create();
    auto* a = Node::create();
    auto* b = Node::create();
    auto* c = Node::create();
    parent->addChild(a, 1);
    parent->addChild(b, 0);
    parent->addChild(c, 1);
    ASSERT_EQ(parent->getChildrenCount(), 3u);
    EXPECT_EQ(parent->getChildren()[0], b);
    EXPECT_EQ(parent->getChildren()[1], a);
    EXPECT_EQ(parent->getChildren()[2], c);
}
