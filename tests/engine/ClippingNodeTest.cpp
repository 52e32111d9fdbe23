// Clipping nodes: the stencil rectangle in the node's own space becomes a clip on the
// world around exactly the node's children, nested clips narrow, and the stencil itself
// never draws. A draw node's polygons may stand in for the rectangle; drawn on their
// own, they fill and outline.

#include <gtest/gtest.h>

#include "render/NullRenderer.h"
#include "render/RenderPass.h"
#include "scene/ClippingNode.h"
#include "scene/DrawNode.h"
#include "scene/LayerColor.h"
#include "support/Harness.h"

using namespace engine;

namespace {

using Kind = DrawCall::Kind;

void expectRect(const Rect& actual, const Rect& expected) {
    EXPECT_NEAR(actual.origin.x, expected.origin.x, 1e-3f);
    EXPECT_NEAR(actual.origin.y, expected.origin.y, 1e-3f);
    EXPECT_NEAR(actual.size.width, expected.size.width, 1e-3f);
    EXPECT_NEAR(actual.size.height, expected.size.height, 1e-3f);
}

class ClippingNodeTest : public ::testing::Test {
protected:
    const std::vector<DrawCall>& draw(const Node* root) {
        FrameSetup setup;
        pass.renderFrame(root, setup);
        return backend.calls();
    }
    static std::vector<Kind> kinds(const std::vector<DrawCall>& calls) {
        std::vector<Kind> out;
        for (const DrawCall& c : calls) out.push_back(c.kind);
        return out;
    }

    testsupport::Harness harness;
    NullRenderer backend;
    RenderPass pass{backend};
};

TEST_F(ClippingNodeTest, StartsWithAnEmptyStencilAndClippingOn) {
    ClippingNode* clip = ClippingNode::create();
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->getStencilRect(), Rect::ZERO);
    EXPECT_TRUE(clip->isClippingEnabled());
    EXPECT_EQ(clip->getDescription(), "ClippingNode");
    clip->setStencilRect(Rect(1, 2, 3, 4));
    EXPECT_EQ(clip->getStencilRect(), Rect(1, 2, 3, 4));
    EXPECT_EQ(ClippingNode::create(Rect(5, 6, 7, 8))->getStencilRect(), Rect(5, 6, 7, 8));
}

TEST_F(ClippingNodeTest, ChildrenAreDrawnInsideTheStencilThroughTheNodesTransform) {
    Node* root = Node::create();
    ClippingNode* clip = ClippingNode::create(Rect(0, 0, 50, 40));
    clip->setPosition(100, 100);
    clip->setScale(2.f);
    clip->addChild(LayerColor::create(Color4B(1, 0, 0, 255), 500, 500));
    clip->addChild(LayerColor::create(Color4B(2, 0, 0, 255), 5, 5), -1);
    root->addChild(clip);
    root->addChild(LayerColor::create(Color4B(3, 0, 0, 255), 5, 5));

    const auto& calls = draw(root);
    ASSERT_EQ(kinds(calls), (std::vector<Kind>{Kind::PushClip, Kind::Quad, Kind::Quad, Kind::PopClip, Kind::Quad}));
    expectRect(calls[0].clipRect, Rect(100, 100, 100, 80));
    // Both children, below and above z 0, inside the clip; the sibling after it outside.
    EXPECT_EQ(calls[1].quad.v[0].color.r, 2);
    EXPECT_EQ(calls[2].quad.v[0].color.r, 1);
    expectRect(calls[2].clipInForce, Rect(100, 100, 100, 80));
    EXPECT_EQ(calls[4].quad.v[0].color.r, 3);
    expectRect(calls[4].clipInForce, Rect(0, 0, 1366, 768));
    EXPECT_EQ(backend.clipDepth(), 0u);
}

TEST_F(ClippingNodeTest, NestedClipsNarrowToTheirOverlap) {
    ClippingNode* outer = ClippingNode::create(Rect(0, 0, 100, 100));
    ClippingNode* inner = ClippingNode::create(Rect(0, 0, 100, 100));
    inner->setPosition(60, 30);
    inner->addChild(LayerColor::create(Color4B(1, 0, 0, 255), 10, 10));
    outer->addChild(inner);
    const auto& calls = draw(outer);
    ASSERT_EQ(kinds(calls), (std::vector<Kind>{Kind::PushClip, Kind::PushClip, Kind::Quad, Kind::PopClip,
                                               Kind::PopClip}));
    expectRect(calls[2].clipInForce, Rect(60, 30, 40, 70));
}

TEST_F(ClippingNodeTest, ARotatedStencilClipsToItsUprightBounds) {
    ClippingNode* clip = ClippingNode::create(Rect(0, 0, 20, 10));
    clip->setPosition(100, 100);
    clip->setRotation(90.f);
    clip->addChild(LayerColor::create(Color4B(1, 0, 0, 255), 10, 10));
    const auto& calls = draw(clip);
    ASSERT_FALSE(calls.empty());
    expectRect(calls[0].clipRect, Rect(100, 80, 10, 20));
}

TEST_F(ClippingNodeTest, DisabledOrHiddenClippersDoNotClip) {
    ClippingNode* clip = ClippingNode::create(Rect(0, 0, 10, 10));
    clip->addChild(LayerColor::create(Color4B(1, 0, 0, 255), 50, 50));
    clip->setClippingEnabled(false);
    EXPECT_EQ(kinds(draw(clip)), (std::vector<Kind>{Kind::Quad}));
    clip->setClippingEnabled(true);
    clip->setVisible(false);
    EXPECT_TRUE(draw(clip).empty());
}

TEST_F(ClippingNodeTest, TheStencilItselfDrawsNothing) {
    // A clipping node made from a colour layer's subclass would still only clip.
    ClippingNode* clip = ClippingNode::create(Rect(0, 0, 10, 10));
    clip->setContentSize(Size(10, 10));
    EXPECT_EQ(kinds(draw(clip)), (std::vector<Kind>{Kind::PushClip, Kind::PopClip}));
}

TEST_F(ClippingNodeTest, ADrawNodesPolygonIsTheStencilThroughItsOwnPlace) {
    DrawNode* stencil = DrawNode::create();
    ASSERT_NE(stencil, nullptr);
    EXPECT_FLOAT_EQ(stencil->getLineWidth(), 2.f);
    EXPECT_EQ(stencil->getPolygonBounds(), Rect::ZERO);
    const Vec2 corners[4] = {{0, 0}, {850, 0}, {850, 321}, {0, 321}};
    stencil->drawPolygon(corners, 4, Color4F(1, 1, 1, 1), 1.f, Color4F(1, 1, 1, 1));
    EXPECT_EQ(stencil->getPolygonBounds(), Rect(0, 0, 850, 321));

    // A window centred on its place: its lower-left corner is the stencil's origin.
    ClippingNode* clip = ClippingNode::create(stencil);
    clip->setContentSize(Size(850, 321));
    clip->setAnchorPoint(Vec2(0.5f, 0.5f));
    clip->setPosition(596, 350);
    clip->addChild(LayerColor::create(Color4B(1, 0, 0, 255), 2000, 2000));
    EXPECT_EQ(clip->getStencil(), stencil);
    EXPECT_EQ(clip->getClipRect(), Rect(0, 0, 850, 321));
    const auto& calls = draw(clip);
    // Held, not a child: the polygon itself is not drawn.
    ASSERT_EQ(kinds(calls), (std::vector<Kind>{Kind::PushClip, Kind::Quad, Kind::PopClip}));
    expectRect(calls[0].clipRect, Rect(171, 189.5f, 850, 321));

    // Moved within the clipping node, the stencil moves the clip; without it the
    // rectangle counts again.
    stencil->setPosition(10, 20);
    EXPECT_EQ(clip->getClipRect(), Rect(10, 20, 850, 321));
    clip->setStencil(nullptr);
    clip->setStencilRect(Rect(0, 0, 5, 5));
    EXPECT_EQ(clip->getClipRect(), Rect(0, 0, 5, 5));
}

TEST_F(ClippingNodeTest, ADrawNodeFillsAndOutlinesItsPolygonsInItsParentsPlace) {
    Node* root = Node::create();
    root->setPosition(100, 50);
    DrawNode* node = DrawNode::create();
    const Vec2 square[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    node->drawPolygon(square, 4, Color4F(1, 0, 0, 1), 2.f, Color4F(0, 0, 1, 0.5f));
    // Too few corners to fill or outline.
    node->drawPolygon(square, 2, Color4F(1, 1, 1, 1), 1.f, Color4F(1, 1, 1, 1));
    root->addChild(node);
    const auto& calls = draw(root);
    // Two fan triangles, then four border bands.
    ASSERT_EQ(calls.size(), 6u);
    for (const DrawCall& c : calls) {
        EXPECT_EQ(c.kind, Kind::Quad);
        EXPECT_EQ(c.texture, nullptr);
    }
    EXPECT_EQ(calls[0].quad.v[0].position, Vec2(100, 50));
    EXPECT_EQ(calls[0].quad.v[1].position, Vec2(110, 50));
    EXPECT_EQ(calls[0].quad.v[2].position, Vec2(110, 60));
    EXPECT_EQ(calls[1].quad.v[2].position, Vec2(100, 60));
    EXPECT_EQ(calls[0].quad.v[0].color, Color4B(255, 0, 0, 255));
    // The bottom edge's band is the border's width, centred on the edge.
    EXPECT_EQ(calls[2].quad.v[0].position, Vec2(100, 49));
    EXPECT_EQ(calls[2].quad.v[3].position, Vec2(110, 51));
    EXPECT_EQ(calls[2].quad.v[0].color, Color4B(0, 0, 255, 128));

    // The node's opacity fades both; a clear draws nothing.
    node->setOpacity(0);
    EXPECT_TRUE(draw(root).empty());
    node->setOpacity(255);
    node->clear();
    EXPECT_TRUE(draw(root).empty());
    EXPECT_EQ(node->getPolygonBounds(), Rect::ZERO);
}

}  // namespace
