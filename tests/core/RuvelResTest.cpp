/*
 * Checks how picture names turn into sprites, menu buttons and particle textures. The fixture
 * registers a pack of two pictures and loads it, so a case starts with both names resolving to
 * frames. RuvelRes::mode is shared state read by later calls: some cases change it midway, and the
 * same name then resolves elsewhere or not at all, so the order of assignments and calls matters.
 * The pictures differ in size, which lets a content size tell which one was found.
 */
#include "core/RuvelRes.h"

#include "core/GameFixture.h"
#include "particles/ParticleSystem.h"
#include "sprites/Sprite.h"
#include "sprites/SpriteFrameCache.h"
#include "sprites/Texture2D.h"

using namespace engine;

namespace {

class RuvelResTest : public GameTest {
protected:
    RuvelResTest() {
        h->addPack("Test", {{"ButtonBack1.png", 200, 100}, {"SceneMenu/ButtonBelajar.png", 120, 60}});
        RuvelRes::loadTexturePack("Test");
    }
};

TEST_F(RuvelResTest, PressPositionsPinTheNamedPoint) {
    Sprite* s = RuvelRes::createSprite("ButtonBack1.png");
    ASSERT_NE(s, nullptr);
    struct Case {
        int posType;
        Vec2 expected;
    };
    // The pressed picture is drawn at 0.9 of its size, so a 200x100 button leaves 20x10 to spare.
    // Pinning the centre takes half of that, (10, 5); pinning the top right corner takes it whole,
    // (20, 10). Numbers outside 0 to 8, such as 42 and -1, fall back to the top left, the same as
    // 8.
    const Case cases[] = {{0, {10, 5}}, {1, {10, 10}}, {2, {20, 10}}, {3, {20, 5}},  {4, {20, 0}},
                          {5, {10, 0}}, {6, {0, 0}},   {7, {0, 5}},   {8, {0, 10}}, {42, {0, 10}}, {-1, {0, 10}}};
    for (const Case& c : cases) {
        Vec2 p = RuvelRes::getButtonPosition(s, c.posType);
        EXPECT_NEAR(p.x, c.expected.x, 1e-4) << c.posType;
        EXPECT_NEAR(p.y, c.expected.y, 1e-4) << c.posType;
    }
}

TEST_F(RuvelResTest, ButtonsHaveAGreyNinetyPercentPressedCopy) {
    int calls = 0;
    MenuItemSprite* b = RuvelRes::createButton("ButtonBack1.png", [&](Ref*) { ++calls; }, 2, 0);
    ASSERT_NE(b, nullptr);
    auto* normal = dynamic_cast<Sprite*>(b->getNormalImage());
    auto* pressed = dynamic_cast<Sprite*>(b->getSelectedImage());
    ASSERT_TRUE(normal && pressed);
    // The two states need separate sprites, since the pressed one is scaled and tinted on its own.
    EXPECT_NE(normal, pressed);
    EXPECT_EQ(normal->getPictureName(), "ButtonBack1.png");
    EXPECT_EQ(pressed->getPictureName(), "ButtonBack1.png");
    EXPECT_FLOAT_EQ(pressed->getScale(), 0.9f);
    EXPECT_EQ(pressed->getColor(), Color3B(166, 166, 166));
    // Position type 2 with the anchor at the lower left corner: 200 * 0.1 = 20 across and 100 *
    // 0.1 = 10 up.
    EXPECT_NEAR(pressed->getPosition().x, 20.f, 1e-4);
    EXPECT_NEAR(pressed->getPosition().y, 10.f, 1e-4);
    EXPECT_EQ(pressed->getAnchorPoint(), Vec2::ZERO);
    EXPECT_EQ(b->getContentSize(), Size(200, 100));
    // Creating a button from one name leaves it without a disabled picture, unlike initButton with
    // one name below.
    EXPECT_EQ(b->getDisabledImage(), nullptr);
    b->activate();
    EXPECT_EQ(calls, 1);
}

TEST_F(RuvelResTest, DisabledPictures) {
    MenuItemSprite* b = RuvelRes::createButton("ButtonBack1.png", "SceneMenu/ButtonBelajar.png", [](Ref*) {}, 0, 0);
    auto* disabled = dynamic_cast<Sprite*>(b->getDisabledImage());
    ASSERT_NE(disabled, nullptr);
    EXPECT_EQ(disabled->getPictureName(), "SceneMenu/ButtonBelajar.png");

    // Re-initialising with one name makes a third, unaltered copy the disabled picture.
    MenuItemSprite* item = RuvelRes::createButton("SceneMenu/ButtonBelajar.png", [](Ref*) {});
    // Placed before the button is initialised again, to show that the position survives while
    // pictures, size and callback are replaced.
    item->setPosition(300, 200);
    int calls = 0;
    RuvelRes::initButton(item, "ButtonBack1.png", [&](Ref*) { ++calls; }, 8, 0);
    auto* third = dynamic_cast<Sprite*>(item->getDisabledImage());
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->getPictureName(), "ButtonBack1.png");
    EXPECT_FLOAT_EQ(third->getScale(), 1.f);
    EXPECT_EQ(third->getColor(), Color3B::WHITE);
    EXPECT_EQ(item->getPosition(), Vec2(300, 200));
    EXPECT_EQ(item->getContentSize(), Size(200, 100));
    item->activate();
    EXPECT_EQ(calls, 1);
}

TEST_F(RuvelResTest, PlainFilesAreLoadedAsFilesEvenInFrameMode) {
    h->addPicture("internal/ButtonExit.png", 64, 32);
    // The last argument is 1 here and 0 in the other calls that pass it. It makes the name a file
    // path, which createSprite cannot resolve while it looks for frames.
    MenuItemSprite* b = RuvelRes::createButton("internal/ButtonExit.png", [](Ref*) {}, 0, 1);
    auto* normal = dynamic_cast<Sprite*>(b->getNormalImage());
    ASSERT_NE(normal, nullptr);
    EXPECT_EQ(normal->getContentSize(), Size(64, 32));
    EXPECT_EQ(RuvelRes::createSprite("internal/ButtonExit.png"), nullptr);  // not a frame
}

TEST_F(RuvelResTest, ModesDecideWhereNamesAreLookedUp) {
    h->addPicture("gfx/Loose.png", 10, 20);
    // Mode 0 finds "Loose.png" under gfx/ and no longer sees the frames of the loaded pack.
    RuvelRes::mode = 0;
    Sprite* loose = RuvelRes::createSprite("Loose.png");
    ASSERT_NE(loose, nullptr);
    EXPECT_EQ(loose->getContentSize(), Size(10, 20));
    EXPECT_EQ(RuvelRes::createSprite("ButtonBack1.png"), nullptr);

    // A mode with no lookup of its own gives null instead of falling back to another one.
    RuvelRes::mode = 7;
    EXPECT_EQ(RuvelRes::createSprite("ButtonBack1.png"), nullptr);
}

TEST_F(RuvelResTest, WritablePathModeIgnoresTheName) {
    // Mode 2 reads this one file under the writable path whatever name is asked for, even the name
    // of a loaded frame.
    testsupport::writeFixturePng(h->writablePath() + "SceneRead/BGScene.png", 30, 40);
    RuvelRes::mode = 2;
    for (const char* name : {"anything.png", "ButtonBack1.png"}) {
        Sprite* s = RuvelRes::createSprite(name);
        ASSERT_NE(s, nullptr) << name;
        EXPECT_EQ(s->getContentSize(), Size(30, 40));
    }
}

TEST_F(RuvelResTest, MissingPicturesGiveNoSpriteAndLeaveSpritesAlone) {
    EXPECT_EQ(RuvelRes::createSprite("Nope.png"), nullptr);
    Sprite* s = RuvelRes::createSprite("ButtonBack1.png");
    s->setPosition(5, 6);
    // A failed lookup must leave the old picture and size in place; a successful one changes both
    // but keeps the position.
    RuvelRes::initSprite(s, "Nope.png");
    EXPECT_EQ(s->getPictureName(), "ButtonBack1.png");
    EXPECT_EQ(s->getContentSize(), Size(200, 100));
    RuvelRes::initSprite(s, "SceneMenu/ButtonBelajar.png");
    EXPECT_EQ(s->getContentSize(), Size(120, 60));
    EXPECT_EQ(s->getPosition(), Vec2(5, 6));
}

TEST_F(RuvelResTest, ButtonOfAMissingPictureIsSafeAndReportedOnce) {
    MenuItemSprite* a = RuvelRes::createButton("Missing.png", [](Ref*) {});
    MenuItemSprite* b = RuvelRes::createButton("Missing.png", [](Ref*) {});
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->getContentSize(), Size::ZERO);
    ASSERT_NE(a->getSelectedImage(), nullptr);
    int reports = 0;
    // Two buttons asked for the same missing picture, so a report per button would count 2 here.
    for (const auto& e : h->logs())
        if (e.text.find("missing button picture: Missing.png") != std::string::npos) ++reports;
    EXPECT_EQ(reports, 1);
}

TEST_F(RuvelResTest, PacksLoadAndUnloadByName) {
    EXPECT_TRUE(SpriteFrameCache::getInstance()->isSpriteFramesWithFileLoaded("tpack/Test.plist"));
    Sprite* kept = RuvelRes::createSprite("ButtonBack1.png");
    // The test's own reference carries the sprite through the unload; the release below pairs with
    // it.
    kept->retain();
    RuvelRes::unloadTexturePack("Test");
    EXPECT_EQ(RuvelRes::createSprite("ButtonBack1.png"), nullptr);
    EXPECT_EQ(kept->getContentSize(), Size(200, 100));  // live sprites keep their frame
    kept->release();
    // The load is tried in mode 0 and must do nothing, which shows once mode 1 looks for the frame
    // again.
    RuvelRes::mode = 0;
    RuvelRes::loadTexturePack("Test");  // only frame mode loads packs
    RuvelRes::mode = 1;
    EXPECT_EQ(RuvelRes::createSprite("ButtonBack1.png"), nullptr);
}

TEST_F(RuvelResTest, ParticleTextureOnlyForKindsZeroToTen) {
    // The values just outside the accepted range; the next loop takes its two ends.
    for (int kind : {-1, 11}) {
        ParticleSystem* p = ParticleSystem::create();
        RuvelRes::setParticleTexture(p, kind, "ButtonBack1.png");
        EXPECT_EQ(p->getTexture(), nullptr) << kind;
    }
    for (int kind : {0, 10}) {
        ParticleSystem* p = ParticleSystem::create();
        RuvelRes::setParticleTexture(p, kind, "SceneMenu/ButtonBelajar.png");
        ASSERT_NE(p->getTexture(), nullptr) << kind;
        // The rectangle is the frame's own 120x60, so the particles show that picture alone.
        EXPECT_EQ(p->getTextureRect().size, Size(120, 60));
    }
    h->addPicture("gfx/Spark.png", 8, 8);
    RuvelRes::mode = 0;
    ParticleSystem* p = ParticleSystem::create();
    RuvelRes::setParticleTexture(p, 3, "Spark.png");
    ASSERT_NE(p->getTexture(), nullptr);
    EXPECT_EQ(p->getTexture()->getContentSize(), Size(8, 8));
}

}  // namespace
