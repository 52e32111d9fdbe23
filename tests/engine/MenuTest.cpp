/*
 * Drives menus and their items with simulated touches in a running scene, then checks which
 * callback ran, which picture is visible and whether the touch reached a layer underneath. The
 * fixture builds that scene and keeps three logs: names tapped, senders, and touches the lower
 * layer received. A button's callback writes to the logs during the release itself, so a test can
 * read them straight away. The main loop matters between taps, because a menu acts on one press
 * per frame. Some table tests rebuild the fixture by hand between cases, so setup also has to
 * reset the logs.
 */
#include <gtest/gtest.h>

#include "support/RunningScene.h"

#include <functional>
#include <string>
#include <vector>

#include "app/Director.h"
#include "scene/Action.h"
#include "scene/EventDispatcher.h"
#include "scene/EventListener.h"
#include "scene/Layer.h"
#include "scene/Scene.h"
#include "ui/Menu.h"
#include "ui/MenuItem.h"

using namespace engine;

namespace {

constexpr float kFrame = 1.f / 60.f;

Scene* runScene() { return testsupport::runEmptyScene(); }

// Looked up on each call rather than stored, since SetUp destroys the Director and a kept pointer
// would outlive its dispatcher.
EventDispatcher* dispatcher() { return Director::getInstance()->getEventDispatcher(); }

// A bare node with a size is enough of a picture here: the tests look at size, position, parent
// and visibility, not at pixels.
Node* picture(float w, float h) {
    Node* n = Node::create();
    n->setContentSize(Size(w, h));
    return n;
}

// An action that runs for a long time and does nothing: proof that a node's actions survive.
class Idle : public ActionInterval {
public:
    static Idle* create() {
        auto* a = new Idle();
        a->initWithDuration(1000.f);
        a->autorelease();
        return a;
    }
};

// Plain pointers that hold no reference. A test that takes the item out of its menu and still
// reads it must keep it alive itself. The disabled picture is null for a button made without one.
struct Button {
    MenuItemSprite* item;
    Node* normal;
    Node* pressed;
    Node* disabled;
};

// A scene with a full-screen layer that claims every touch reaching it, and above it a menu
// inside a holder node (so an ancestor of the menu can be hidden).
class MenuTest : public ::testing::Test {
public:  // the case tables reach in through lambdas
    // Also called directly by table tests, after TearDown, to give a case a fresh scene. Whatever
    // a case can change must therefore be reset here, not just in the member initialisers, which
    // run once per fixture object.
    void SetUp() override {
        Director::destroyInstance();
        taps.clear();
        senders.clear();
        belowLog.clear();
        scene = runScene();
        Layer* below = Layer::create();
        scene->addChild(below);
        auto* l = EventListenerTouchOneByOne::create();
        l->setSwallowTouches(true);
        l->onTouchBegan = [this](Touch*, Event*) {
            belowLog.push_back("began");
            // Claiming the touch is what gets the matching end delivered here, so a touch that
            // falls through leaves "began" and "ended" in the log.
            return true;
        };
        l->onTouchEnded = [this](Touch*, Event*) { belowLog.push_back("ended"); };
        // Scene graph priority makes drawing order decide who is asked first. The layer is added
        // before the holder, so the menu lies in front and gets each touch before it.
        dispatcher()->addEventListenerWithSceneGraphPriority(l, below);
        holder = Node::create();
        scene->addChild(holder);
        menu = Menu::create();
        holder->addChild(menu);
    }
    // Leaves the fixture's scene pointers stale until SetUp assigns them again, so nothing may use
    // them in between.
    void TearDown() override { Director::destroyInstance(); }

    // A 100 x 50 button centred at (300, 200), with a pressed picture drawn smaller and offset.
    Button addButton(const std::string& name, Vec2 at = {300.f, 200.f}, bool withDisabled = true) {
        Button b{};
        b.normal = picture(100.f, 50.f);
        b.pressed = picture(90.f, 45.f);
        // Centres the smaller picture in the button: (100 - 90) / 2 = 5 across and (50 - 45) / 2 =
        // 2.5 up.
        b.pressed->setPosition(5.f, 2.5f);
        b.disabled = withDisabled ? picture(100.f, 50.f) : nullptr;
        // The name is captured by value because the callback outlives this call and the reference
        // passed in.
        b.item = MenuItemSprite::create(b.normal, b.pressed, b.disabled, [this, name](Ref* sender) {
            taps.push_back(name);
            senders.push_back(sender);
        });
        b.item->setPosition(at);
        menu->addChild(b.item);
        return b;
    }

    // A quick tap, then the frame it falls in.
    void tapAt(const Vec2& p) {
        // The frame at the end is part of the job: without it a second tapAt would fall in the
        // same frame as the first and be ignored by the menu.
        dispatcher()->dispatchTouchBegan(1, p);
        dispatcher()->dispatchTouchEnded(1, p);
        Director::getInstance()->mainLoop(kFrame);
    }

    Scene* scene = nullptr;
    Node* holder = nullptr;
    Menu* menu = nullptr;
    std::vector<std::string> taps;
    std::vector<Ref*> senders;
    // Stays empty as long as the menu claims the touches.
    std::vector<std::string> belowLog;
};

// The picture a MenuItemSprite shows; null unless exactly one is visible.
Node* shownPicture(const Button& b) {
    // Since two visible pictures also give null, comparing the result with one picture proves at
    // once that it is shown and that the others are hidden.
    Node* shown = nullptr;
    for (Node* p : {b.normal, b.pressed, b.disabled}) {
        if (!p || !p->isVisible()) continue;
        if (shown) return nullptr;
        shown = p;
    }
    return shown;
}

// ---------------------------------------------------------------- tapping

TEST_F(MenuTest, TapPressesTheItemAndReleaseOverItRunsTheCallbackOnce) {
    Button b = addButton("play");
    EXPECT_EQ(menu->getPosition(), Vec2::ZERO);
    EXPECT_EQ(menu->getContentSize(), Director::getInstance()->getVisibleSize());

    // The finger goes down on the button, out to (500, 500), and back to (340, 210), which is
    // inside x 250..350 and y 175..225. The pressed look has to follow it both ways, and the
    // release counts because it happens over the item, wherever the finger has been.
    dispatcher()->dispatchTouchBegan(1, {300.f, 200.f});
    EXPECT_TRUE(b.item->isSelected());
    EXPECT_EQ(shownPicture(b), b.pressed);
    dispatcher()->dispatchTouchMoved(1, {500.f, 500.f});
    EXPECT_FALSE(b.item->isSelected());
    EXPECT_EQ(shownPicture(b), b.normal);
    dispatcher()->dispatchTouchMoved(1, {340.f, 210.f});
    EXPECT_EQ(shownPicture(b), b.pressed);
    EXPECT_TRUE(taps.empty()) << "nothing runs before the release";
    dispatcher()->dispatchTouchEnded(1, {340.f, 210.f});
    EXPECT_EQ(taps, (std::vector<std::string>{"play"}));
    ASSERT_EQ(senders.size(), 1u);
    EXPECT_EQ(senders[0], b.item);
    EXPECT_EQ(shownPicture(b), b.normal);
    EXPECT_FALSE(b.item->isSelected());

    // Pressed, then released off the item: nothing.
    dispatcher()->dispatchTouchBegan(2, {300.f, 200.f});
    dispatcher()->dispatchTouchMoved(2, {10.f, 10.f});
    dispatcher()->dispatchTouchEnded(2, {10.f, 10.f});
    // Still the one tap from the first half of the test.
    EXPECT_EQ(taps.size(), 1u);
    EXPECT_EQ(shownPicture(b), b.normal);
    EXPECT_TRUE(belowLog.empty()) << "the menu swallows the touches it claims";
}

TEST_F(MenuTest, TouchFallsThroughToTheLayerBelowWhenNoItemCanTakeIt) {
    struct Case {
        const char* name;
        std::function<void(MenuTest&, Button&)> setup;
        Vec2 at;
    };
    // The first case misses by 10 units, as the button ends at x = 350. The menu scaled to 0 is
    // touched at (0, 0), its own position, instead of at the button's usual place.
    const std::vector<Case> cases = {
        {"outside every item", [](MenuTest&, Button&) {}, {360.f, 200.f}},
        {"disabled item", [](MenuTest&, Button& b) { b.item->setEnabled(false); }, {300.f, 200.f}},
        {"invisible item", [](MenuTest&, Button& b) { b.item->setVisible(false); }, {300.f, 200.f}},
        {"item scaled to 0", [](MenuTest&, Button& b) { b.item->setScale(0.f); }, {300.f, 200.f}},
        {"item scaled to 0 on one axis", [](MenuTest&, Button& b) { b.item->setScaleY(0.f); }, {300.f, 200.f}},
        {"menu scaled to 0", [](MenuTest& t, Button&) { t.menu->setScale(0.f); }, {0.f, 0.f}},
        {"disabled menu", [](MenuTest& t, Button&) { t.menu->setEnabled(false); }, {300.f, 200.f}},
        {"invisible menu", [](MenuTest& t, Button&) { t.menu->setVisible(false); }, {300.f, 200.f}},
        {"invisible ancestor", [](MenuTest& t, Button&) { t.holder->setVisible(false); }, {300.f, 200.f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The old engine goes before the new scene is built, so a setup such as a hidden holder
        // cannot leak into the next case.
        TearDown();
        SetUp();
        Button b = addButton("play");
        c.setup(*this, b);
        dispatcher()->dispatchTouchBegan(1, c.at);
        EXPECT_FALSE(b.item->isSelected());
        // Compared with the pressed picture rather than the normal one, because a disabled item
        // shows its disabled picture.
        EXPECT_NE(shownPicture(b), b.pressed);
        dispatcher()->dispatchTouchEnded(1, c.at);
        EXPECT_EQ(belowLog, (std::vector<std::string>{"began", "ended"}));
        EXPECT_TRUE(taps.empty());
    }
}

// Half sizes of 50 and 25 give the bounds in each case. At scale (2, 0.5) the item covers x
// 200..400 and y 187.5..212.5, so (300, 220), inside the plain item, is now outside. Turned 90
// degrees it covers x 275..325 and y 150..250. Moving the menu by (100, 50) shifts it to x
// 350..450 and y 225..275.
TEST_F(MenuTest, HitTestIsDoneInTheItemsOwnSpaceEdgesIncluded) {
    struct Case {
        const char* name;
        std::function<void(MenuTest&, MenuItem*)> setup;
        std::vector<Vec2> inside;
        std::vector<Vec2> outside;
    };
    // The item is 100 x 50, anchored at its centre, at (300, 200): x 250..350, y 175..225.
    const std::vector<Case> cases = {
        {"untransformed", [](MenuTest&, MenuItem*) {},
         {{250.f, 175.f}, {350.f, 225.f}, {300.f, 200.f}}, {{249.f, 200.f}, {300.f, 226.f}}},
        {"scaled 2x", [](MenuTest&, MenuItem* i) { i->setScale(2.f); },
         {{390.f, 240.f}, {210.f, 160.f}}, {{410.f, 200.f}, {300.f, 260.f}}},
        {"scaled (2, 0.5)", [](MenuTest&, MenuItem* i) { i->setScale(2.f, 0.5f); },
         {{395.f, 210.f}}, {{300.f, 220.f}, {405.f, 200.f}}},
        {"rotated 90 degrees", [](MenuTest&, MenuItem* i) { i->setRotation(90.f); },
         {{300.f, 245.f}, {320.f, 160.f}}, {{340.f, 200.f}, {260.f, 200.f}}},
        // Clockwise: the long axis runs from upper left to lower right. The last point outside
        // lies within the bounding box, so only a test in the item's space rejects it.
        {"rotated 45 degrees", [](MenuTest&, MenuItem* i) { i->setRotation(45.f); },
         {{331.8f, 168.2f}, {268.2f, 231.8f}}, {{331.8f, 231.8f}, {340.f, 240.f}}},
        {"anchored at its corner", [](MenuTest&, MenuItem* i) { i->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT); },
         {{300.f, 200.f}, {400.f, 250.f}, {399.f, 249.f}}, {{299.f, 210.f}, {350.f, 251.f}, {260.f, 180.f}}},
        {"menu moved", [](MenuTest& t, MenuItem*) { t.menu->setPosition(100.f, 50.f); },
         {{440.f, 270.f}, {350.f, 225.f}}, {{300.f, 200.f}}},
    };
    // At 45 degrees, (331.8, 168.2) is 31.8 away on both axes, which is about 45 along the item's
    // long side and within its half width of 50. The point (331.8, 231.8) is as far from the
    // centre, but across the item, where the half height is just 25.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Button b = addButton("hit");
        c.setup(*this, b.item);
        for (const Vec2& p : c.inside) {
            SCOPED_TRACE("inside " + std::to_string(p.x) + "," + std::to_string(p.y));
            // Cleared per point so that the count below speaks for this point alone.
            taps.clear();
            tapAt(p);
            EXPECT_EQ(taps.size(), 1u);
        }
        for (const Vec2& p : c.outside) {
            SCOPED_TRACE("outside " + std::to_string(p.x) + "," + std::to_string(p.y));
            taps.clear();
            tapAt(p);
            EXPECT_TRUE(taps.empty());
        }
    }
}

TEST_F(MenuTest, TopmostItemTakesAnOverlappingTouch) {
    // The buttons cover x 250..350 and 270..370, so x = 310 lies in both. With equal z-order the
    // one added later is on top.
    Button first = addButton("first");
    Button second = addButton("second", {320.f, 200.f});
    tapAt({310.f, 200.f});
    EXPECT_EQ(taps, (std::vector<std::string>{"second"}));
    // No frame runs between this change and the next touch, so the new order has to count
    // immediately.
    first.item->setLocalZOrder(1);
    tapAt({310.f, 200.f});
    EXPECT_EQ(taps, (std::vector<std::string>{"second", "first"}));
    EXPECT_FALSE(second.item->isSelected());
}

// The item is lost while a finger holds it and is then made usable again before the release.
// Getting it back must not revive the old press; a new touch is needed.
TEST_F(MenuTest, LosingTheHeldItemMakesTheReleaseDoNothing) {
    struct Case {
        const char* name;
        std::function<void(MenuTest&, Button&)> interrupt;
        std::function<void(MenuTest&, Button&)> restore;
    };
    const std::vector<Case> cases = {
        {"item removed", [](MenuTest&, Button& b) { b.item->removeFromParent(); },
         [](MenuTest& t, Button&) { t.addButton("again"); }},
        {"item disabled", [](MenuTest&, Button& b) { b.item->setEnabled(false); },
         [](MenuTest&, Button& b) { b.item->setEnabled(true); }},
        {"item hidden", [](MenuTest&, Button& b) { b.item->setVisible(false); },
         [](MenuTest&, Button& b) { b.item->setVisible(true); }},
        {"menu disabled", [](MenuTest& t, Button&) { t.menu->setEnabled(false); },
         [](MenuTest& t, Button&) { t.menu->setEnabled(true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Button b = addButton("held");
        // Holds a reference because one case removes the item from its parent, and its state is
        // still read afterwards.
        RefPtr<MenuItem> keep(b.item);
        dispatcher()->dispatchTouchBegan(1, {300.f, 200.f});
        ASSERT_TRUE(b.item->isSelected());
        c.interrupt(*this, b);
        // The move stays well inside the button, so the pressed look can end here because of the
        // interruption and not because the finger left.
        dispatcher()->dispatchTouchMoved(1, {301.f, 200.f});
        EXPECT_FALSE(b.item->isSelected()) << "no pressed look once the item is lost";
        // In the removal case this puts a different button under the finger, which must not
        // inherit the held touch.
        c.restore(*this, b);
        dispatcher()->dispatchTouchMoved(1, {302.f, 200.f});
        dispatcher()->dispatchTouchEnded(1, {302.f, 200.f});
        EXPECT_TRUE(taps.empty());
        EXPECT_FALSE(b.item->isSelected());
        // The menu is not stuck: the next tap works.
        tapAt({300.f, 200.f});
        // Checks the count and not the name, since the button tapped is "again" after the removal
        // case and "held" after the others.
        EXPECT_EQ(taps.size(), 1u);
    }
}

TEST_F(MenuTest, CallbackMayTearDownTheMenuOrReplaceTheScene) {
    Button b = addButton("quit");
    // Runs inside the menu's handling of the release, yet removes the holder with the menu in it.
    // The menu, the item and this callback have to outlast the call even though their place in the
    // scene is gone.
    b.item->setCallback([this](Ref*) {
        taps.push_back("quit");
        holder->removeFromParent();
        Director::getInstance()->replaceScene(Scene::create());
    });
    tapAt({300.f, 200.f});
    EXPECT_EQ(taps.size(), 1u);
    Director::getInstance()->mainLoop(kFrame);
    // The new scene was created while the old one was still running, so the two addresses are sure
    // to differ. The old pointer is compared, not followed.
    EXPECT_NE(Director::getInstance()->getRunningScene(), scene);
}

// ---------------------------------------------------------------- items

TEST_F(MenuTest, ActivateRunsTheCallbackOnlyWhenEnabled) {
    Button b = addButton("direct");
    b.item->activate();
    EXPECT_EQ(taps, (std::vector<std::string>{"direct"}));
    ASSERT_EQ(senders.size(), 1u);
    EXPECT_EQ(senders[0], b.item);
    b.item->setEnabled(false);
    b.item->activate();
    EXPECT_EQ(taps.size(), 1u);

    MenuItem* bare = MenuItem::create();
    bare->activate();  // no callback: nothing to run

    // A callback that gives its own item a new callback (a button re-dressing itself).
    int second = 0;
    b.item->setEnabled(true);
    b.item->setCallback([&](Ref* sender) {
        // Replaces the callback that is currently running. The next line still uses this lambda's
        // captures, so the item has to keep the running function alive until it returns.
        static_cast<MenuItem*>(sender)->setCallback([&](Ref*) { ++second; });
        taps.push_back("replaced");
    });
    // The first call logs "replaced" and installs the counter, the second raises it to 1. Both act
    // without a frame between them: the limit of one press per frame concerns touches, not
    // activate().
    b.item->activate();
    b.item->activate();
    EXPECT_EQ(taps.back(), "replaced");
    EXPECT_EQ(second, 1);
}

TEST_F(MenuTest, SpriteItemShowsExactlyOnePictureForItsState) {
    Button b = addButton("look");
    EXPECT_EQ(b.item->getContentSize(), Size(100.f, 50.f));
    EXPECT_EQ(b.item->getAnchorPoint(), Vec2::ANCHOR_MIDDLE);
    // The position is the centre, so the corner is (300 - 50, 200 - 25) = (250, 175).
    EXPECT_EQ(b.item->rect(), Rect(250.f, 175.f, 100.f, 50.f));
    for (Node* p : {b.normal, b.pressed, b.disabled}) {
        EXPECT_EQ(p->getParent(), b.item);
        EXPECT_EQ(p->getAnchorPoint(), Vec2::ANCHOR_BOTTOM_LEFT);
    }
    EXPECT_EQ(b.pressed->getPosition(), Vec2(5.f, 2.5f)) << "the caller's offset is kept";

    struct Case {
        bool selected;
        bool enabled;
        bool withDisabledPicture;
        const char* shown;
    };
    const std::vector<Case> cases = {
        {false, true, true, "normal"},  {true, true, true, "pressed"},   {false, false, true, "disabled"},
        {true, false, true, "disabled"}, {false, false, false, "normal"}, {true, true, false, "pressed"},
    };
    // Disabled wins over selected, and a disabled item without a picture for that state falls back
    // to the normal one.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("selected=") + (c.selected ? "1" : "0") + " enabled=" + (c.enabled ? "1" : "0") +
                     " disabledPicture=" + (c.withDisabledPicture ? "1" : "0"));
        Button x = addButton("x", {0.f, 0.f}, c.withDisabledPicture);
        x.item->setEnabled(c.enabled);
        if (c.selected) x.item->selected();
        // The names are wrapped in std::string because == on two char pointers would compare
        // addresses instead of text.
        Node* expected = std::string(c.shown) == "normal" ? x.normal : std::string(c.shown) == "pressed" ? x.pressed : x.disabled;
        EXPECT_EQ(shownPicture(x), expected);
        x.item->unselected();
        x.item->setEnabled(true);
        EXPECT_EQ(shownPicture(x), x.normal);
    }
}

TEST_F(MenuTest, ReinitialisingAnItemKeepsItsPlaceAndTakesNewPicturesAndCallback) {
    Button b = addButton("old");
    b.item->setPosition(120.f, 80.f);
    b.item->setScale(1.5f);
    b.item->setVisible(true);
    // Still running after the second init only if that init leaves the node's actions alone.
    b.item->runAction(Idle::create());

    Node* normal = picture(60.f, 40.f);
    Node* pressed = picture(54.f, 36.f);
    pressed->setPosition(3.f, 2.f);
    ASSERT_TRUE(b.item->initWithNormalSprite(normal, pressed, nullptr, [this](Ref*) { taps.push_back("new"); }));

    EXPECT_EQ(b.item->getPosition(), Vec2(120.f, 80.f));
    EXPECT_EQ(b.item->getScale(), 1.5f);
    EXPECT_EQ(b.item->getParent(), menu);
    EXPECT_EQ(b.item->getNumberOfRunningActions(), 1u);
    EXPECT_EQ(b.item->getContentSize(), Size(60.f, 40.f));
    EXPECT_EQ(b.item->getNormalImage(), normal);
    EXPECT_EQ(b.item->getSelectedImage(), pressed);
    EXPECT_EQ(b.item->getDisabledImage(), nullptr);
    EXPECT_EQ(pressed->getPosition(), Vec2(3.f, 2.f));
    // Two children, not three, as no disabled picture was passed this time.
    EXPECT_EQ(b.item->getChildrenCount(), 2u) << "the old pictures are gone";
    EXPECT_EQ(b.normal->getParent(), nullptr);
    EXPECT_TRUE(normal->isVisible());
    EXPECT_FALSE(pressed->isVisible());

    // 60 x 40 at scale 1.5 around (120, 80): x 75..165, y 50..110.
    tapAt({160.f, 105.f});
    EXPECT_EQ(taps, (std::vector<std::string>{"new"}));

    // A normal picture is required. It has to be checked before anything is replaced, or the
    // refused call would leave the item without its pictures.
    EXPECT_FALSE(b.item->initWithNormalSprite(nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(b.item->getNormalImage(), normal) << "a failed re-init changes nothing";
}

TEST_F(MenuTest, ToggleMovesToTheNextSubItemBeforeItsCallback) {
    std::vector<Button> subs;
    std::vector<MenuItem*> items;
    // Different widths let the toggle's content size tell which sub-item it has taken on.
    for (float w : {40.f, 60.f, 80.f}) {
        Button s{};
        s.normal = picture(w, 30.f);
        s.pressed = picture(w, 30.f);
        s.item = MenuItemSprite::create(s.normal, s.pressed);
        subs.push_back(s);
        items.push_back(s.item);
    }
    std::vector<unsigned> seen;
    MenuItemToggle* toggle = MenuItemToggle::createWithCallback(
        [&](Ref* sender) { seen.push_back(static_cast<MenuItemToggle*>(sender)->getSelectedIndex()); },
        {items[0], items[1], items[2]});
    toggle->setPosition(300.f, 200.f);
    menu->addChild(toggle);
    ASSERT_EQ(toggle->getSubItems().size(), 3u);
    EXPECT_EQ(toggle->getSelectedIndex(), 0u);

    auto onlyShown = [&](unsigned index) {
        // An ASSERT returns from this lambda alone, so the test carries on after a failure here.
        ASSERT_EQ(toggle->getChildrenCount(), 1u);
        EXPECT_EQ(toggle->getChildren()[0], subs[index].item);
        EXPECT_EQ(toggle->getSelectedItem(), subs[index].item);
        EXPECT_EQ(toggle->getContentSize(), subs[index].item->getContentSize());
    };
    onlyShown(0);

    // From index 0 the three calls go to 1, 2 and back to 0. The callback reads the index after
    // the move, hence 1, 2, 0.
    toggle->activate();
    toggle->activate();
    toggle->activate();
    EXPECT_EQ(seen, (std::vector<unsigned>{1u, 2u, 0u}));
    onlyShown(0);

    toggle->setSelectedIndex(2);
    onlyShown(2);
    // Valid indices are 0 to 2, so 3 is ignored and the shown sub-item stays.
    toggle->setSelectedIndex(3);
    onlyShown(2);

    // Through the menu: the press shows the shown sub-item's pressed picture, the tap advances.
    dispatcher()->dispatchTouchBegan(1, {300.f, 200.f});
    EXPECT_EQ(shownPicture(subs[2]), subs[2].pressed);
    dispatcher()->dispatchTouchEnded(1, {300.f, 200.f});
    EXPECT_EQ(seen.back(), 0u);
    onlyShown(0);
    EXPECT_EQ(shownPicture(subs[2]), subs[2].normal) << "the sub-item put away is not left pressed";

    toggle->setEnabled(false);
    toggle->activate();
    EXPECT_EQ(toggle->getSelectedIndex(), 0u);
    // Three direct calls and one tap make four. Neither setSelectedIndex nor activating the
    // disabled toggle ran the callback.
    EXPECT_EQ(seen.size(), 4u);
}

// The buttons cover x 150..250 and 350..450 around y = 200, and the toggle sits at y = 400, so no
// touch here can hit two items.
TEST_F(MenuTest, OfTwoPressesInOneFrameOnlyTheFirstActs) {
    Button left = addButton("left", {200.f, 200.f});
    Button right = addButton("right", {400.f, 200.f});
    std::vector<unsigned> turned;
    Button a{}, b{};
    a.item = MenuItemSprite::create(picture(60.f, 30.f), picture(60.f, 30.f));
    b.item = MenuItemSprite::create(picture(60.f, 30.f), picture(60.f, 30.f));
    MenuItemToggle* toggle = MenuItemToggle::createWithCallback(
        [&](Ref* sender) { turned.push_back(static_cast<MenuItemToggle*>(sender)->getSelectedIndex()); },
        {a.item, b.item});
    toggle->setPosition(300.f, 400.f);
    menu->addChild(toggle);

    // Unlike tapAt, this runs no frame, which lets a case put several presses into one.
    auto quickTap = [](int finger, const Vec2& p) {
        dispatcher()->dispatchTouchBegan(finger, p);
        dispatcher()->dispatchTouchEnded(finger, p);
    };
    auto frame = [] { Director::getInstance()->mainLoop(kFrame); };
    struct Case {
        const char* name;
        std::function<void()> inputs;
        std::vector<std::string> taps;
    };
    const std::vector<Case> cases = {
        {"one button twice", [&] { quickTap(1, {200.f, 200.f}); quickTap(2, {200.f, 200.f}); }, {"left"}},
        {"two buttons", [&] { quickTap(1, {400.f, 200.f}); quickTap(2, {200.f, 200.f}); }, {"right"}},
        {"a release and a tap", [&] {
             // The first finger goes down a frame earlier, but the other finger's tap completes
             // first and uses up the frame. The late release then does nothing: what counts is the
             // release, not when the touch began.
             dispatcher()->dispatchTouchBegan(1, {200.f, 200.f});
             frame();
             quickTap(2, {400.f, 200.f});
             dispatcher()->dispatchTouchEnded(1, {200.f, 200.f});
         }, {"right"}},
        // Not a press at all: a cancelled touch leaves the frame to the next.
        {"a cancel, then a tap", [&] {
             dispatcher()->dispatchTouchBegan(1, {200.f, 200.f});
             dispatcher()->dispatchTouchCancelled(1, {200.f, 200.f});
             quickTap(2, {400.f, 200.f});
         }, {"right"}},
        {"a frame apart", [&] { quickTap(1, {200.f, 200.f}); frame(); quickTap(2, {200.f, 200.f}); }, {"left", "left"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        taps.clear();
        // The cases share one scene, so a frame has to pass first, or a case would start with its
        // press already spent by the one before.
        frame();
        c.inputs();
        EXPECT_EQ(taps, c.taps);
        // A release that is not allowed to act must still clear the pressed look.
        EXPECT_FALSE(left.item->isSelected());
        EXPECT_FALSE(right.item->isSelected());
    }

    // A toggle whose press may not act does not turn either.
    frame();
    quickTap(1, {200.f, 200.f});
    quickTap(2, {300.f, 400.f});
    EXPECT_TRUE(turned.empty());
    EXPECT_EQ(toggle->getSelectedIndex(), 0u);
    frame();
    quickTap(2, {300.f, 400.f});
    EXPECT_EQ(turned, std::vector<unsigned>{1u});
}

TEST_F(MenuTest, MenuMadeFromAListHoldsItsItemsAndFreesThemWithTheScene) {
    // Taken after SetUp, so the fixture's own scene and menu are part of the baseline.
    std::size_t before = Ref::liveCount();
    {
        Menu* m = Menu::create({MenuItemSprite::create(picture(10.f, 10.f), picture(10.f, 10.f)),
                                MenuItemSprite::create(picture(10.f, 10.f), nullptr)});
        EXPECT_EQ(m->getChildrenCount(), 2u);
        // Has no parent and is not stored anywhere else, so it must be gone by the final count as
        // well.
        Menu* fromArray = Menu::createWithArray({MenuItem::create()});
        EXPECT_EQ(fromArray->getChildrenCount(), 1u);
        scene->addChild(m);
        // A menu that never runs is not kept alive by input.
        Director::getInstance()->mainLoop(kFrame);
        m->removeFromParent();
        // Lets a frame pass after the removal before counting, so that references given up late
        // are released too. A menu or item still held by input handling would make the count
        // higher than before.
        Director::getInstance()->mainLoop(kFrame);
    }
    EXPECT_EQ(Ref::liveCount(), before);
}

}  // namespace
