#include <gtest/gtest.h>

#include "support/RunningScene.h"

#include <string>
#include <vector>

#include "app/Director.h"
#include "app/MessageBox.h"
#include "scene/EventDispatcher.h"
#include "scene/EventListener.h"
#include "text/Label.h"
#include "ui/Menu.h"
#include "ui/MenuItem.h"
#include "ui/MessageBoxOverlay.h"

using namespace engine;

namespace {

class MessageBoxOverlayTest : public testsupport::RunningSceneTest {
protected:
    void SetUp() override {
        RunningSceneTest::SetUp();
        platform::clearMessageBoxes();
        // A button filling the screen and a key listener: what the box must keep input from.
        Node* face = Node::create();
        face->setContentSize(Size(1366.f, 768.f));
        auto* item = MenuItemSprite::create(face, nullptr, [this](Ref*) { ++sceneTaps; });
        item->setPosition(683.f, 384.f);
        scene->addChild(Menu::create({item}));
        auto* keys = EventListenerKeyboard::create();
        keys->onKeyPressed = [this](EventKeyboard::KeyCode, Event*) { ++sceneKeys; };
        dispatcher()->addEventListenerWithSceneGraphPriority(keys, scene);
        frame();
    }
    void TearDown() override {
        platform::clearMessageBoxes();
        RunningSceneTest::TearDown();
    }

    static EventDispatcher* dispatcher() { return Director::getInstance()->getEventDispatcher(); }
    static Vec2 ok() {
        const Rect r = MessageBoxOverlay::okArea();
        return Vec2(r.getMidX(), r.getMidY());
    }
    static void touch(int id, const Vec2& at) {
        dispatcher()->dispatchTouchBegan(id, at);
        dispatcher()->dispatchTouchEnded(id, at);
    }
    static void back() {
        dispatcher()->dispatchKeyPressed(EventKeyboard::KeyCode::KEY_BACK);
        dispatcher()->dispatchKeyReleased(EventKeyboard::KeyCode::KEY_BACK);
    }
    // The texts the box draws.
    static std::vector<std::string> texts() {
        std::vector<std::string> out;
        const Node* root = MessageBoxOverlay::node();
        if (!root) return out;
        for (const Node* n : root->getChildren())
            if (const auto* l = dynamic_cast<const Label*>(n)) out.push_back(l->getString());
        return out;
    }

    int sceneTaps = 0;
    int sceneKeys = 0;
};

TEST_F(MessageBoxOverlayTest, ComesOnALaterFrameOverTheSceneAndKeepsItsInputUntilOk) {
    messageBox("Connection Failed", "Could not connect.\nCheck it");
    // Asked for from anywhere (a callback of the scene's): it comes at the next frame.
    EXPECT_FALSE(MessageBoxOverlay::showing());
    frame();
    ASSERT_TRUE(MessageBoxOverlay::showing());
    EXPECT_EQ(texts(), (std::vector<std::string>{"Could not connect.\nCheck it", "Connection Failed", "OK"}));
    EXPECT_EQ(platform::shownMessageBoxes().size(), 1u);

    frame();
    touch(0, Vec2(50.f, 50.f));
    back();  // closes it: the scene hears neither the press nor its release
    EXPECT_FALSE(MessageBoxOverlay::showing());
    EXPECT_EQ(MessageBoxOverlay::node(), nullptr);
    EXPECT_EQ(sceneTaps, 0);
    EXPECT_EQ(sceneKeys, 0);
    // The key that closed it was the frame's input: more in that frame go nowhere.
    touch(1, Vec2(50.f, 50.f));
    back();
    EXPECT_EQ(sceneTaps + sceneKeys, 0);
    // From the next frame the scene has its input back.
    frame();
    touch(0, Vec2(50.f, 50.f));
    back();
    EXPECT_EQ(sceneTaps, 1);
    EXPECT_EQ(sceneKeys, 1);
}

TEST_F(MessageBoxOverlayTest, BoxesWaitTheirTurnAndTwoInputsInOneFrameCloseOnlyOne) {
    for (bool keys : {false, true}) {
        SCOPED_TRACE(keys ? "back key" : "OK");
        messageBox("first", "one");
        messageBox("second", "two");
        frame();
        ASSERT_EQ(MessageBoxOverlay::message(), "first");
        EXPECT_EQ(MessageBoxOverlay::waiting(), 1u);
        frame();
        // Twice in one frame: the second box has not yet been seen, and stays.
        for (int i = 0; i < 2; ++i) keys ? back() : touch(i, ok());
        ASSERT_TRUE(MessageBoxOverlay::showing());
        EXPECT_EQ(MessageBoxOverlay::message(), "second");
        frame();
        keys ? back() : touch(0, ok());
        EXPECT_FALSE(MessageBoxOverlay::showing());
        EXPECT_EQ(sceneTaps + sceneKeys, 0);
    }
}

TEST_F(MessageBoxOverlayTest, OnlyATapBeginningAndEndingOnOkClosesIt) {
    messageBox("m", "t");
    frames(2);
    const Vec2 off(50.f, 50.f);
    // Cancelled on OK, dragged off OK, begun off OK and ended on it: the box stays.
    dispatcher()->dispatchTouchBegan(0, ok());
    dispatcher()->dispatchTouchCancelled(0, ok());
    dispatcher()->dispatchTouchBegan(1, ok());
    dispatcher()->dispatchTouchMoved(1, off);
    dispatcher()->dispatchTouchEnded(1, off);
    dispatcher()->dispatchTouchBegan(2, off);
    dispatcher()->dispatchTouchEnded(2, ok());
    EXPECT_TRUE(MessageBoxOverlay::showing());
    touch(3, ok());
    EXPECT_FALSE(MessageBoxOverlay::showing());
    EXPECT_EQ(sceneTaps, 0);
}

TEST_F(MessageBoxOverlayTest, ATouchHeldOnTheSceneWhenTheBoxComesIsCancelledThere) {
    dispatcher()->dispatchTouchBegan(0, Vec2(50.f, 50.f));
    messageBox("m", "t");
    frames(2);
    dispatcher()->dispatchTouchEnded(0, Vec2(50.f, 50.f));
    EXPECT_EQ(sceneTaps, 0);
    // Once the box has gone, the scene has its taps back.
    MessageBoxOverlay::close();
    frame();
    touch(0, Vec2(50.f, 50.f));
    EXPECT_EQ(sceneTaps, 1);
}

TEST_F(MessageBoxOverlayTest, GoesWithTheEngine) {
    messageBox("m", "t");
    messageBox("m2", "t2");
    frame();
    ASSERT_TRUE(MessageBoxOverlay::showing());
    Director::destroyInstance();
    EXPECT_FALSE(MessageBoxOverlay::showing());
    EXPECT_EQ(MessageBoxOverlay::waiting(), 0u);
    // A new engine's input is its own.
    scene = testsupport::runEmptyScene();
    int keys = 0;
    auto* listener = EventListenerKeyboard::create();
    listener->onKeyPressed = [&](EventKeyboard::KeyCode, Event*) { ++keys; };
    dispatcher()->addEventListenerWithSceneGraphPriority(listener, scene);
    frame();
    back();
    EXPECT_EQ(keys, 1);
}

}  // namespace
