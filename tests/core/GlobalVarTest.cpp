/*
 * Exercises the shared helpers of GlobalVar on real engine nodes inside the headless harness. Most
 * tests build a small node tree, call one helper and compare positions, colours or label text with
 * values worked out by hand. The button tests first register a texture pack and load it, because
 * the button and its icons are created from frame names in that pack. The random helpers are
 * checked by repeated draws against their bounds, and the cleanup test runs a real scene so that
 * actions and timers are live.
 */
#include "core/GlobalVar.h"

#include <set>

#include "app/Director.h"
#include "base/Random.h"
#include "core/GameFixture.h"
#include "scene/ActionInterval.h"
#include "scene/Layer.h"
#include "scene/Scene.h"
#include "sprites/Sprite.h"
#include "text/Label.h"
#include "ui/MenuItem.h"

using namespace engine;

namespace {

class GlobalVarTest : public GameTest {
protected:
    // The text "old" is a marker: a helper that leaves the label alone is recognised by it.
    Label* label() { return Label::createWithTTF("old", "fonts/none.ttf", 20); }
};

TEST_F(GlobalVarTest, ValuesArePaddedWithZeros) {
    struct Case {
        int value, digits;
        const char* text;
    };
    // Zeros are put in front until the width is reached, and longer values such as 12345 are
    // written in full. The padding goes before the sign, so -5 at two digits reads "0-5". Widths
    // of 0 and 5 are not handled, so the label keeps "old".
    const Case cases[] = {{7, 4, "0007"},   {42, 4, "0042"}, {999, 4, "0999"}, {1000, 4, "1000"},
                          {12345, 4, "12345"}, {7, 1, "7"},   {5, 2, "05"},     {10, 2, "10"},
                          {9, 3, "009"},    {99, 3, "099"},  {100, 3, "100"},  {-5, 2, "0-5"},
                          {7, 5, "old"},    {7, 0, "old"}};
    for (const Case& c : cases) {
        Label* l = label();
        GlobalVar::setLabelWithValue(l, c.value, c.digits);
        EXPECT_EQ(l->getString(), c.text) << c.value << " @" << c.digits;
    }
}

TEST_F(GlobalVarTest, TimerReadsMinutesAndSeconds) {
    struct Case {
        int seconds;
        const char* text;
    };
    // Minutes are never turned into hours: 6000 / 60 gives "100:00". 119 s is 1 * 60 + 59, hence
    // "01:59".
    for (Case c : {Case{119, "01:59"}, Case{0, "00:00"}, Case{600, "10:00"}, Case{65, "01:05"}, Case{6000, "100:00"},
                   Case{59, "00:59"}}) {
        Label* l = label();
        GlobalVar::setLabelTimer(l, c.seconds);
        EXPECT_EQ(l->getString(), c.text) << c.seconds;
    }
}

TEST_F(GlobalVarTest, SetAnchorKeepsTheNodeInPlace) {
    Node* n = Node::create();
    n->setContentSize(Size(100, 50));
    n->setAnchorPoint(Vec2(0.5f, 0.5f));
    n->setPosition(200, 100);
    Rect before = n->getBoundingBox();
    // Changing the anchor alone would shift the picture, so the position has to move with it. The
    // box of 100x50 around (200, 100) has its lower left corner at (200 - 50, 100 - 25) = (150,
    // 75), which becomes the new position.
    GlobalVar::setAnchor(n, Vec2(0, 0));
    EXPECT_EQ(n->getPosition(), Vec2(150, 75));
    EXPECT_EQ(n->getBoundingBox(), before);
}

TEST_F(GlobalVarTest, AddChildFromParentPlacements) {
    Node* parent = Node::create();
    parent->setContentSize(Size(100, 100));
    parent->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    parent->setPosition(250, 150);

    Node* sameSpot = Node::create();
    sameSpot->setPosition(300, 200);
    // Without centring, the child stays where it was in the world. The parent's lower left corner
    // is at (250 - 50, 150 - 50) = (200, 100), so the world point (300, 200) becomes (100, 100)
    // inside it.
    GlobalVar::addChildFromParent(sameSpot, parent, false);
    EXPECT_EQ(sameSpot->getPosition(), Vec2(100, 100));
    EXPECT_EQ(sameSpot->getParent(), parent);
    EXPECT_EQ(sameSpot->convertToWorldSpace(Vec2::ZERO), Vec2(300, 200));

    Node* centred = Node::create();
    centred->setPosition(10, -5);
    // With centring, the child's old position serves as an offset from the parent's middle: (50 +
    // 10, 50 - 5).
    GlobalVar::addChildFromParent(centred, parent, true);
    EXPECT_EQ(centred->getPosition(), Vec2(60, 45));

    Node* offset = Node::create();
    GlobalVar::addChildFromParent(offset, parent, 7.f, -3.f);
    EXPECT_EQ(offset->getPosition(), Vec2(57, 47));

    Node* withZ = Node::create();
    Node* later = Node::create();
    // An int as third argument selects the form that takes a z-order, while two floats select the
    // offset form. The later sibling has the lower order 1, so the child with order 5 must still
    // end up last in the list.
    GlobalVar::addChildFromParent(withZ, parent, 5);
    parent->addChild(later, 1);
    EXPECT_EQ(withZ->getLocalZOrder(), 5);
    EXPECT_EQ(parent->getChildren().back(), withZ);
}

TEST_F(GlobalVarTest, ButtonChildrenGoOnBothPicturesAndThePressedOneIsGreyed) {
    h->addPack("Btn", {{"B.png", 200, 100}, {"Icon.png", 40, 40}});
    RuvelRes::loadTexturePack("Btn");
    MenuItemSprite* button = RuvelRes::createButton("B.png", [](Ref*) {});
    button->setPosition(400, 300);
    Sprite* icon = Sprite::createWithSpriteFrameName("Icon.png");
    icon->setScale(0.5f);
    icon->setColor(Color3B(10, 200, 30));
    // The offset counts from the middle of the 200x100 picture: (100 + 5, 50 - 5) = (105, 45). A
    // node can have only one parent, so the pressed picture receives a copy while the icon itself
    // goes on the normal one.
    GlobalVar::addChildNodeToButton(icon, button, false, 5.f, -5.f);

    Node* normal = button->getNormalImage();
    Node* pressed = button->getSelectedImage();
    ASSERT_EQ(normal->getChildrenCount(), 1u);
    ASSERT_EQ(pressed->getChildrenCount(), 1u);
    auto* copy = dynamic_cast<Sprite*>(pressed->getChildren()[0]);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, icon);
    EXPECT_EQ(copy->getPictureName(), "Icon.png");
    EXPECT_FLOAT_EQ(copy->getScale(), 0.5f);
    EXPECT_EQ(icon->getPosition(), Vec2(105, 45));
    EXPECT_EQ(copy->getPosition(), Vec2(105, 45));
    EXPECT_TRUE(pressed->isCascadeColorEnabled());
    // The copy keeps its own colour and is darkened through the pressed picture's cascade. Each
    // channel is scaled by 166 / 255 in whole numbers, so (10, 200, 30) shows as (6, 130, 19).
    EXPECT_EQ(copy->getDisplayedColor(), Color3B(10 * 166 / 255, 200 * 166 / 255, 30 * 166 / 255));
    EXPECT_EQ(icon->getDisplayedColor(), Color3B(10, 200, 30));

    // Kept positions are given in the button's parent's space.
    Sprite* badge = Sprite::createWithSpriteFrameName("Icon.png");
    badge->setPosition(450, 320);
    // The button covers (300, 250) to (500, 350), so (450, 320) in its parent's space is (150, 70)
    // on the picture.
    GlobalVar::addChildNodeToButton(badge, button, true, 0.f, 0.f);
    EXPECT_EQ(badge->getPosition(), Vec2(150, 70));
}

TEST_F(GlobalVarTest, LabelCopiesCarryTheirLook) {
    h->addPack("Btn", {{"B.png", 200, 100}});
    RuvelRes::loadTexturePack("Btn");
    MenuItemSprite* button = RuvelRes::createButton("B.png", [](Ref*) {});
    // A label has no frame name to copy from, so its text, box, alignment and colour must each be
    // carried over to the pressed picture's copy.
    Label* l = Label::createWithTTF("Main", "fonts/none.ttf", 24, Size(150, 40), TextHAlignment::CENTER,
                                    TextVAlignment::CENTER);
    l->setTextColor(Color4B(1, 2, 3, 255));
    GlobalVar::addChildNodeToButton(l, button, false, 0.f, 0.f);
    auto* copy = dynamic_cast<Label*>(button->getSelectedImage()->getChildren().at(0));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getString(), "Main");
    EXPECT_EQ(copy->getDimensions(), Size(150, 40));
    EXPECT_EQ(copy->getHorizontalAlignment(), TextHAlignment::CENTER);
    EXPECT_EQ(copy->getVerticalAlignment(), TextVAlignment::CENTER);
    EXPECT_EQ(copy->getTextColor(), Color4B(1, 2, 3, 255));
    EXPECT_EQ(copy->getPosition(), Vec2(100, 50));
}

TEST_F(GlobalVarTest, BoundingBoxClonesAreCentredOnThePosition) {
    Node* n = Node::create();
    n->setContentSize(Size(100, 40));
    n->setPosition(50, 60);
    // The scaled box is centred on the node's position, not on its old box: 50x20 around (50, 60)
    // starts at (25, 50).
    EXPECT_EQ(GlobalVar::cloneBoundingBoxWithScale(n, 0.5f), Rect(25, 50, 50, 20));
    // Separate factors give 200x40, and the offset moves the centre to (60, 50), so the corner is
    // at (60 - 100, 50 - 20).
    EXPECT_EQ(GlobalVar::cloneBoundingBoxWithScale(n, 2.f, 1.f, 10.f, -10.f), Rect(-40, 30, 200, 40));
}

TEST_F(GlobalVarTest, LayerCleanupStopsLayerAndChildrenButNotGrandchildren) {
    auto* scene = Scene::create();
    auto* layer = Layer::create();
    scene->addChild(layer, 0, 1);
    Node* child = Node::create();
    Node* grandchild = Node::create();
    layer->addChild(child);
    child->addChild(grandchild);
    Director::getInstance()->runWithScene(scene);
    h->frames(1);
    int ticks = 0;
    for (Node* n : {static_cast<Node*>(layer), child, grandchild}) {
        n->runAction(RepeatForever::create(MoveBy::create(1.f, Vec2(10, 0))));
        n->schedule([&ticks](float) { ++ticks; }, 0.f, "tick");
    }
    h->frames(2);
    // Cleanup goes one level down only. Anything nested deeper keeps its actions and timers and
    // has to be stopped separately.
    GlobalVar::layerCleanup(layer);
    EXPECT_EQ(layer->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(child->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(grandchild->getNumberOfRunningActions(), 1u);
    EXPECT_FALSE(layer->isScheduled("tick"));
    EXPECT_FALSE(child->isScheduled("tick"));
    EXPECT_TRUE(grandchild->isScheduled("tick"));
}

TEST_F(GlobalVarTest, RandomValuesStayInTheirBounds) {
    EXPECT_EQ(GlobalVar::getRandom(3, 3), 3);
    std::set<int> seen;
    // With 400 draws from five values, missing one of them is practically impossible, so the count
    // below also proves that both ends can be drawn.
    for (int i = 0; i < 400; ++i) {
        int v = GlobalVar::getRandom(1, 5);
        ASSERT_GE(v, 1);
        ASSERT_LE(v, 5);
        seen.insert(v);
    }
    EXPECT_EQ(seen.size(), 5u);
    for (int i = 0; i < 50; ++i) {
        int v = GlobalVar::getRandom(9, 2);  // given the wrong way round: swapped
        ASSERT_GE(v, 2);
        ASSERT_LE(v, 9);
    }
    std::set<std::string> letters;
    // Bounds outside the alphabet must still yield letters from A to Z. Index 0 is A, so 2 gives
    // "C".
    for (int i = 0; i < 2000; ++i) letters.insert(GlobalVar::getRandomHuruf(-5, 40));
    EXPECT_EQ(letters.size(), 26u);
    EXPECT_EQ(*letters.begin(), "A");
    EXPECT_EQ(*letters.rbegin(), "Z");
    EXPECT_EQ(GlobalVar::getRandomHuruf(2, 2), "C");
}

TEST_F(GlobalVarTest, ShuffleKeepsEveryValue) {
    int values[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    std::srand(7);
    GlobalVar::shuffle(values, 10);
    // A set drops duplicates, so ten entries running from 0 to 9 mean that no value was lost or
    // doubled.
    std::set<int> after(values, values + 10);
    EXPECT_EQ(after.size(), 10u);
    EXPECT_EQ(*after.begin(), 0);
    EXPECT_EQ(*after.rbegin(), 9);
    int one[1] = {42};
    GlobalVar::shuffle(one, 1);
    EXPECT_EQ(one[0], 42);
}

}  // namespace
