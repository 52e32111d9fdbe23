/*
 * Exercises textures, the texture cache, sprites and a particle system against real files that
 * each test writes into its own asset folder. Pictures are written first, then loaded directly
 * through Texture2D, by name through TextureCache, or through Sprite, and the results are compared
 * with the sizes and colours that were written. Refusals are checked twice over: by the null or
 * false result, and by the number of lines in the captured log. The log, the texture cache and the
 * frame cache are shared state, so tests clear the capture just before the call whose lines they
 * count.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <utility>

#include "app/Director.h"
#include "base/Log.h"
#include "particles/ParticleSystem.h"
#include "scene/Action.h"
#include "sprites/Sprite.h"
#include "sprites/SpriteFrame.h"
#include "sprites/SpriteFrameCache.h"
#include "sprites/Texture2D.h"
#include "sprites/TextureCache.h"
#include "support/FixturePack.h"

using namespace engine;
using testsupport::FixtureFrame;

namespace {

// Counts log entries and not occurrences, so an entry that holds the needle twice still adds one.
std::size_t loggedLinesContaining(const std::string& needle) {
    std::size_t n = 0;
    for (const auto& e : log::captured())
        if (e.text.find(needle) != std::string::npos) ++n;
    return n;
}

// The stream is a temporary that closes at the end of the statement, so the bytes are on disk
// before the caller loads the file. Binary mode keeps the line-end bytes inside picture signatures
// as they are, and writing a std::string keeps embedded zero bytes.
void writeText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

class SpriteTest : public ::testing::Test {
protected:
    // Clearing after the capture starts means that a test begins with no entries left by an
    // earlier one.
    void SetUp() override {
        log::startCapture();
        log::clearCaptured();
    }
    void TearDown() override {
        log::stopCapture();
        log::clearCaptured();
    }
    std::string root() const { return assets.root(); }

    // Google Test builds a new fixture object for each test, so each test gets its own
    // ScopedAssets. Names such as "bg.png" are found under its root, which the tests also use to
    // spell out full paths.
    testsupport::ScopedAssets assets;
};

// Runs for as long as the test needs it, doing nothing.
class Idle : public ActionInterval {
public:
    // The new action is handed to the autorelease pool, so the caller must not release it. Its 100
    // seconds only have to outlast the test, which needs the action to stay counted as running.
    static Idle* create() {
        auto* a = new Idle();
        a->initWithDuration(100.f);
        a->autorelease();
        return a;
    }
};

}  // namespace

// ---------------------------------------------------------------- Texture2D

TEST_F(SpriteTest, TextureSizeAndPixelsOfPng) {
    ASSERT_TRUE(testsupport::writeFixturePng(root() + "pic.png", 30, 20));
    RefPtr<Texture2D> tex = Texture2D::create(root() + "pic.png");
    ASSERT_TRUE(tex);
    EXPECT_EQ(tex->getPixelsWide(), 30);
    EXPECT_EQ(tex->getPixelsHigh(), 20);
    EXPECT_EQ(tex->getContentSize(), Size(30, 20));
    EXPECT_EQ(tex->getPath(), root() + "pic.png");

    const auto& px = tex->getPixelsRGBA();
    ASSERT_EQ(px.size(), 30u * 20u * 4u);
    // The picture is 30 x 20, so its colour is the one for 30 + 20 = 50, packed as red, green and
    // blue from the high byte down.
    unsigned rgb = testsupport::fixtureFrameColor(50);  // writeFixturePng colours by width + height
    // Checks the first and the last pixel. The buffer holds 30 * 20 * 4 = 2400 bytes, so the last
    // pixel starts at 2396, and a buffer that was cut short or shifted would show there.
    for (std::size_t at : {std::size_t{0}, px.size() - 4}) {
        EXPECT_EQ(px[at + 0], (rgb >> 16) & 0xFF);
        EXPECT_EQ(px[at + 1], (rgb >> 8) & 0xFF);
        EXPECT_EQ(px[at + 2], rgb & 0xFF);
        EXPECT_EQ(px[at + 3], 255);
    }
}

TEST_F(SpriteTest, TextureOfNonPngIsSizedByDecoding) {
    // The content of the surface does not matter, only its size: 7 x 5 must come back as 7 * 5 * 4
    // = 140 bytes of RGBA.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 7, 5, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(SDL_SaveBMP(s, (root() + "pic.bmp").c_str()), 0);
    SDL_FreeSurface(s);
    RefPtr<Texture2D> tex = Texture2D::create(root() + "pic.bmp");
    ASSERT_TRUE(tex);
    EXPECT_EQ(tex->getContentSize(), Size(7, 5));
    EXPECT_EQ(tex->getPixelsRGBA().size(), 7u * 5u * 4u);
}

TEST_F(SpriteTest, UnloadableFilesGiveNoTextureAndOneLogLine) {
    struct Case {
        const char* name;
        std::string content;  // "" with write=false: no file at all
        bool write;
    };
    // Contents with zero bytes need an explicit length, or the string would end at the first zero.
    // The last one is 24 bytes long: 8 of signature, 4 of chunk length, 4 of chunk name, then a
    // width and a height of zero.
    const Case cases[] = {
        {"missing.png", "", false},
        {"empty.png", "", true},
        {"text.png", "this is not a picture", true},
        {"signature-only.png", std::string("\x89PNG\r\n\x1a\n", 8), true},
        {"zero-size.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\0\0\0\0\0", 24), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = root() + c.name;
        if (c.write) writeText(path, c.content);
        // Cleared inside the loop so that the count below belongs to this file alone.
        // Sprite::create comes after the count, so nothing it logs can disturb it.
        log::clearCaptured();
        EXPECT_EQ(Texture2D::create(path), nullptr);
        EXPECT_EQ(TextureCache::getInstance()->addImage(c.name), nullptr);
        EXPECT_EQ(TextureCache::getInstance()->addImage(c.name), nullptr);
        // Once for the direct load, once for the cache's; the cache does not retry.
        EXPECT_EQ(loggedLinesContaining(c.name), 2u);
        EXPECT_EQ(Sprite::create(c.name), nullptr);
    }
    // The cache may remember that a file failed, but a failure must not count as a texture.
    EXPECT_EQ(TextureCache::getInstance()->textureCount(), 0u);
}

TEST_F(SpriteTest, PicturesOverTheSizeCapsAreRefusedBeforeDecoding) {
    // A header claiming 60000 x 60000 pixels (14 GB decoded), with no pixels behind it.
    auto be32 = [](std::uint32_t v) {
        // Most significant byte first, as PNG stores its numbers: 60000 is 0xEA60 and becomes 00
        // 00 EA 60.
        return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                           static_cast<char>(v)};
    };
    // The chunk length of 13 covers the width (4), the height (4) and the five bytes after them.
    // The checksum is just zero, which is enough because the size has to be refused before
    // anything is decoded.
    const std::string header = std::string("\x89PNG\r\n\x1a\n", 8) + be32(13) + "IHDR" + be32(60000) + be32(60000) +
                               std::string("\x08\x06\0\0\0", 5) + be32(0);
    writeText(root() + "huge.png", header);
    log::clearCaptured();
    EXPECT_EQ(Texture2D::create(root() + "huge.png"), nullptr);
    // Finding the claimed size in the log shows that the header was read and that the file was not
    // refused for being broken.
    EXPECT_EQ(loggedLinesContaining("60000 x 60000"), 1u);

    // Real pictures just over a cap: a side, then the total.
    ASSERT_TRUE(testsupport::writeFixturePng(root() + "wide.png", Texture2D::kMaxSide + 1, 1));
    // One pixel high, so the total stays small and only the cap on a side can refuse it.
    EXPECT_EQ(Texture2D::create(root() + "wide.png"), nullptr);
    // Here each side is allowed by itself, as the next check shows for one of them, so it must be
    // the total that is refused.
    EXPECT_FALSE(Texture2D::withinCaps(Texture2D::kMaxSide, Texture2D::kMaxSide));
    EXPECT_TRUE(Texture2D::withinCaps(Texture2D::kMaxSide, 1));
    EXPECT_TRUE(Texture2D::withinCaps(4096, 4096));

    // The other formats the decoder takes are checked by their headers too.
    const std::string jpeg = std::string("\xff\xd8\xff\xe0\0\x10JFIF\0\x01\x01\0\0\x01\0\x01\0\0", 20) +
                             std::string("\xff\xc0\0\x11\x08\xea\x60\xea\x60\x03", 10);
    // BMP keeps its width at byte 18, which the 2 letters and 16 zeros reach, and its height right
    // after it. Both are stored lowest byte first, so 60 EA 00 00 reads as 60000.
    std::string bmp = "BM" + std::string(16, '\0');
    bmp += std::string("\x60\xea\0\0\x60\xea\0\0", 8) + std::string(28, '\0');
    // GIF sizes are two bytes each, so the largest possible claim is 65535 x 65535.
    const std::string gif = std::string("GIF89a\xff\xff\xff\xff", 10) + std::string(6, '\0');
    // One log line with "claims" per file tells a refusal by size from an ordinary decoding
    // failure, which these truncated files would also cause.
    for (const auto& [name, bytes] : {std::pair{"huge.jpg", jpeg}, std::pair{"huge.bmp", bmp}, std::pair{"huge.gif", gif}}) {
        writeText(root() + name, bytes);
        log::clearCaptured();
        EXPECT_EQ(Texture2D::create(root() + name), nullptr) << name;
        EXPECT_EQ(loggedLinesContaining("claims"), 1u) << name;
    }

    // A picture swapped for a huge one after it was sized is not decoded either.
    ASSERT_TRUE(testsupport::writeFixturePng(root() + "swap.png", 4, 4));
    RefPtr<Texture2D> tex = Texture2D::create(root() + "swap.png");
    ASSERT_TRUE(tex);
    writeText(root() + "swap.png", header);
    // The pixels are read from the file as it is now, so the size has to be checked again at this
    // point. The refusal shows as an empty buffer, while the texture object itself stays usable.
    EXPECT_TRUE(tex->getPixelsRGBA().empty());
}

// ---------------------------------------------------------------- TextureCache

TEST_F(SpriteTest, CacheKeysOnFullPath) {
    ASSERT_TRUE(testsupport::writeFixturePng(root() + "img/a.png", 4, 4));
    auto* cache = TextureCache::getInstance();
    Texture2D* relative = cache->addImage("img/a.png");
    ASSERT_NE(relative, nullptr);
    // The relative name and the full path must lead to the same entry. If the cache used names as
    // given, the same picture would be loaded twice and the count below would be 2.
    EXPECT_EQ(cache->addImage(root() + "img/a.png"), relative);
    EXPECT_EQ(cache->getTextureForKey("img/a.png"), relative);
    EXPECT_EQ(cache->textureCount(), 1u);

    // This reference keeps the texture alive once the cache has dropped its own.
    RefPtr<Texture2D> held = relative;
    cache->removeTextureForKey(root() + "img/a.png");
    EXPECT_EQ(cache->getTextureForKey("img/a.png"), nullptr);
    EXPECT_EQ(held->getContentSize(), Size(4, 4));  // still alive for its holder
    Texture2D* again = cache->addImage("img/a.png");
    // The comparison means something only because the old texture is still held: its address
    // cannot be reused for the new one.
    EXPECT_NE(again, held.get());

    cache->removeAllTextures();
    EXPECT_EQ(cache->textureCount(), 0u);
}

TEST_F(SpriteTest, CacheReloadsAFileReplacedOnDisk) {
    namespace fs = std::filesystem;
    const std::string path = root() + "download.png";
    ASSERT_TRUE(testsupport::writeFixturePng(path, 10, 10));
    auto* cache = TextureCache::getInstance();
    // Held for the whole test, so that a reloaded texture cannot land at the same address and pass
    // for the old one, and so that its size can be checked after the file is replaced.
    RefPtr<Texture2D> first = cache->addImage("download.png");
    ASSERT_TRUE(first);
    EXPECT_EQ(cache->addImage("download.png"), first.get());

    // Same size on disk, only the time differs: still a new file.
    auto stamp = fs::last_write_time(path);
    // The time is set by hand because two quick writes could carry the same time on a file system
    // with coarse stamps.
    fs::last_write_time(path, stamp + std::chrono::seconds(5));
    Texture2D* touched = cache->addImage("download.png");
    EXPECT_NE(touched, first.get());

    ASSERT_TRUE(testsupport::writeFixturePng(path, 20, 12));
    // Ten seconds differs from both earlier stamps, so the entry loaded at five seconds is out of
    // date too.
    fs::last_write_time(path, stamp + std::chrono::seconds(10));
    Texture2D* replaced = cache->addImage("download.png");
    ASSERT_NE(replaced, nullptr);
    EXPECT_EQ(replaced->getContentSize(), Size(20, 12));
    EXPECT_EQ(first->getContentSize(), Size(10, 10));  // holders of the old one are untouched

    // Gone from disk: no texture, and a later download loads again.
    fs::remove(path);
    EXPECT_EQ(cache->addImage("download.png"), nullptr);
    ASSERT_TRUE(testsupport::writeFixturePng(path, 3, 3));
    ASSERT_NE(cache->addImage("download.png"), nullptr);
    // A repeated request gives the new 3 x 3 picture, so neither the old size nor the failed load
    // in between has stuck.
    EXPECT_EQ(cache->addImage("download.png")->getContentSize(), Size(3, 3));
}

// ---------------------------------------------------------------- Sprite

TEST_F(SpriteTest, SpritesFromFileFrameTextureAndNothing) {
    ASSERT_TRUE(testsupport::writeFixturePng(root() + "bg.png", 40, 30));
    // The pack name decides the list file loaded on the next line: "menu" gives tpack/menu.plist.
    ASSERT_FALSE(testsupport::writeFixturePack(root(), "menu", {{"SceneMenu/Button.png", 12, 8}}).empty());
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("tpack/menu.plist");
    Texture2D* texture = TextureCache::getInstance()->addImage("bg.png");

    struct Case {
        const char* what;
        Sprite* sprite;
        Size size;
        std::string picture;
    };
    // The picture name depends on how the sprite was made: a file keeps the name exactly as it was
    // given, relative or full, a frame gives its frame name, and a bare texture gives the
    // texture's full path. A rectangle sets the content size to its own 10 x 11 and not to the
    // texture's 40 x 30.
    const Case cases[] = {
        {"file", Sprite::create("bg.png"), Size(40, 30), "bg.png"},
        {"absolute file", Sprite::create(root() + "bg.png"), Size(40, 30), root() + "bg.png"},
        {"frame name", Sprite::createWithSpriteFrameName("SceneMenu/Button.png"), Size(12, 8),
         "SceneMenu/Button.png"},
        {"frame", Sprite::createWithSpriteFrame(SpriteFrameCache::getInstance()->getSpriteFrameByName(
                      "SceneMenu/Button.png")),
         Size(12, 8), "SceneMenu/Button.png"},
        {"texture", Sprite::createWithTexture(texture), Size(40, 30), root() + "bg.png"},
        {"texture rect", Sprite::createWithTexture(texture, Rect(5, 6, 10, 11)), Size(10, 11), root() + "bg.png"},
        {"empty", Sprite::create(), Size::ZERO, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.sprite, nullptr);
        EXPECT_EQ(c.sprite->getContentSize(), c.size);
        EXPECT_EQ(c.sprite->getPictureName(), c.picture);
        EXPECT_EQ(c.sprite->getAnchorPoint(), Vec2(0.5f, 0.5f));
        EXPECT_EQ(c.sprite->getDescription(), "Sprite");
    }
    // The indexes are positions in the table above, 5 for "texture rect" and 6 for "empty", so
    // they must follow any change in its order.
    EXPECT_EQ(cases[5].sprite->getTextureRect(), Rect(5, 6, 10, 11));
    EXPECT_EQ(cases[6].sprite->getTexture(), nullptr);
    EXPECT_EQ(cases[6].sprite->getSpriteFrame(), nullptr);

    // Each factory answers an unusable source with null instead of an empty sprite, so callers
    // have to check. Only create() without arguments makes a sprite with no picture.
    EXPECT_EQ(Sprite::create("nope.png"), nullptr);
    EXPECT_EQ(Sprite::create(""), nullptr);
    EXPECT_EQ(Sprite::createWithSpriteFrameName("nope.png"), nullptr);
    EXPECT_EQ(Sprite::createWithSpriteFrame(nullptr), nullptr);
    EXPECT_EQ(Sprite::createWithTexture(nullptr), nullptr);
}

TEST_F(SpriteTest, FileSpriteFrameCopiesThePicture) {
    ASSERT_TRUE(testsupport::writeFixturePng(root() + "cat.png", 25, 15));
    Sprite* original = Sprite::create("cat.png");
    ASSERT_NE(original, nullptr);
    SpriteFrame* frame = original->getSpriteFrame();
    ASSERT_NE(frame, nullptr);
    // A sprite made from a file still offers a frame, one that covers the whole picture.
    EXPECT_EQ(frame->getRect(), Rect(0, 0, 25, 15));
    Sprite* copy = Sprite::createWithSpriteFrame(frame);
    ASSERT_NE(copy, nullptr);
    // Compares the pointers: the copy shares the texture and does not load a second one.
    EXPECT_EQ(copy->getTexture(), original->getTexture());
    EXPECT_EQ(copy->getTextureRect(), original->getTextureRect());
    EXPECT_EQ(copy->getContentSize(), original->getContentSize());
}

TEST_F(SpriteTest, ReinitKeepsNodeStateAndTakesTheNewSize) {
    ASSERT_TRUE(testsupport::writeFixturePng(root() + "small.png", 10, 10));
    ASSERT_TRUE(testsupport::writeFixturePng(root() + "wide.png", 50, 20));
    ASSERT_FALSE(testsupport::writeFixturePack(root(), "p", {{"Tall.png", 6, 30}}).empty());
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("tpack/p.plist");

    // The parent is held for the whole test, and the sprite stays alive as its child.
    RefPtr<Node> parent = Node::create();
    Sprite* s = Sprite::create("small.png");
    ASSERT_NE(s, nullptr);
    parent->addChild(s);
    Node* child = Node::create();
    s->addChild(child);
    s->setPosition(100, 200);
    s->setScale(2.f, 3.f);
    s->setRotation(45.f);
    // The anchor, like the other values set here, differs from what a new sprite has, so a reinit
    // that reset the node would be noticed.
    s->setAnchorPoint(Vec2(0.f, 1.f));
    s->setColor(Color3B(10, 20, 30));
    s->setOpacity(77);
    s->setVisible(false);
    s->setTag(42);
    s->setName("hero");
    s->setFlippedX(true);
    Action* idle = s->runAction(Idle::create());

    // Run after each reinit, successful or not. The ASSERT inside leaves only this lambda, and it
    // is there to protect the access to the first child.
    auto expectKept = [&] {
        EXPECT_EQ(s->getPosition(), Vec2(100, 200));
        EXPECT_EQ(s->getScaleX(), 2.f);
        EXPECT_EQ(s->getScaleY(), 3.f);
        EXPECT_EQ(s->getRotation(), 45.f);
        EXPECT_EQ(s->getAnchorPoint(), Vec2(0.f, 1.f));
        EXPECT_EQ(s->getColor(), Color3B(10, 20, 30));
        EXPECT_EQ(s->getOpacity(), 77);
        EXPECT_FALSE(s->isVisible());
        EXPECT_EQ(s->getTag(), 42);
        EXPECT_EQ(s->getName(), "hero");
        EXPECT_TRUE(s->isFlippedX());
        EXPECT_EQ(s->getParent(), parent.get());
        ASSERT_EQ(s->getChildrenCount(), 1u);
        EXPECT_EQ(s->getChildren()[0], child);
        EXPECT_EQ(s->getNumberOfRunningActions(), 1u);
    };

    ASSERT_TRUE(s->initWithFile("wide.png"));
    expectKept();
    EXPECT_EQ(s->getContentSize(), Size(50, 20));
    EXPECT_EQ(s->getPictureName(), "wide.png");

    // Goes from a file picture to a packed frame on the same sprite, so both the size and the
    // picture name have to be replaced.
    ASSERT_TRUE(s->initWithSpriteFrameName("Tall.png"));
    expectKept();
    EXPECT_EQ(s->getContentSize(), Size(6, 30));
    EXPECT_EQ(s->getPictureName(), "Tall.png");

    // Failures leave the sprite exactly as it was.
    SpriteFrame* before = s->getSpriteFrame();
    // The init calls report failure by returning false. The two setSpriteFrame calls below are
    // judged only by the state checked after them.
    EXPECT_FALSE(s->initWithFile("missing.png"));
    EXPECT_FALSE(s->initWithSpriteFrameName("Missing.png"));
    EXPECT_FALSE(s->initWithSpriteFrame(nullptr));
    EXPECT_FALSE(s->initWithTexture(nullptr));
    s->setSpriteFrame("Missing.png");
    // The cast selects the overload that takes a frame rather than the one that takes a name.
    s->setSpriteFrame(static_cast<SpriteFrame*>(nullptr));
    expectKept();
    EXPECT_EQ(s->getSpriteFrame(), before);
    EXPECT_EQ(s->getContentSize(), Size(6, 30));
    EXPECT_EQ(s->getPictureName(), "Tall.png");

    // A good picture is still accepted after the failures, and the size follows the whole 10 x 10
    // texture.
    ASSERT_TRUE(s->initWithTexture(TextureCache::getInstance()->addImage("small.png")));
    expectKept();
    EXPECT_EQ(s->getContentSize(), Size(10, 10));
    s->stopAction(idle);
}

TEST_F(SpriteTest, EmptySpriteTakesAPictureLater) {
    ASSERT_TRUE(testsupport::writeFixturePng(root() + "a.png", 9, 4));
    // With no picture the sprite has zero size, but it is already a full node: the position set
    // now must survive the later init, and the anchor must still be the centre.
    Sprite* s = Sprite::create();
    s->setPosition(5, 5);
    ASSERT_TRUE(s->initWithFile("a.png"));
    EXPECT_EQ(s->getContentSize(), Size(9, 4));
    EXPECT_EQ(s->getPosition(), Vec2(5, 5));
    EXPECT_EQ(s->getAnchorPoint(), Vec2(0.5f, 0.5f));
}

TEST_F(SpriteTest, ParticleSystemKeepsItsTexture) {
    ASSERT_TRUE(testsupport::writeFixturePng(root() + "spark.png", 16, 8));
    ParticleSystem* ps = ParticleSystem::create();
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->getDescription(), "ParticleSystem");
    ps->setTexture(TextureCache::getInstance()->addImage("spark.png"));
    // With the cache emptied, only the particle system's own reference can keep the texture alive.
    TextureCache::getInstance()->removeAllTextures();
    ASSERT_NE(ps->getTexture(), nullptr);
    EXPECT_EQ(ps->getTexture()->getContentSize(), Size(16, 8));
    // Setting a texture without a rectangle selects all of it.
    EXPECT_EQ(ps->getTextureRect(), Rect(0, 0, 16, 8));

    // Passes in the texture that the system already holds, which must survive being replaced by
    // itself. The rectangle is the right half of the 16 x 8 picture.
    ps->setTextureWithRect(ps->getTexture(), Rect(8, 0, 8, 8));
    EXPECT_EQ(ps->getTextureRect(), Rect(8, 0, 8, 8));
    // Clearing the texture must clear the rectangle too, or it would still describe a picture that
    // is gone.
    ps->setTexture(nullptr);
    EXPECT_EQ(ps->getTexture(), nullptr);
    EXPECT_EQ(ps->getTextureRect(), Rect::ZERO);
}
