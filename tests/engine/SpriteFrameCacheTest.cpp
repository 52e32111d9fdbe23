/*
 * Writes small property lists and PNG sheets under a temporary-style asset root, loads them
 * through the shared SpriteFrameCache and checks the frames, sprites and textures that come out.
 * The text helpers wrap frame and metadata fragments into a full list, and the fixture makes the
 * sheet those lists name by default. Later tests follow ownership: which names disappear when a
 * list is removed, when its sheet leaves the texture cache, and what a sprite still holds
 * afterwards. Some of them drain the autorelease pool by hand, so sprites that have to outlive
 * that are kept in a RefPtr.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "app/Director.h"
#include "base/Log.h"
#include "base/Ref.h"
#include "sprites/Sprite.h"
#include "sprites/SpriteFrame.h"
#include "sprites/SpriteFrameCache.h"
#include "sprites/Texture2D.h"
#include "sprites/TextureCache.h"
#include "support/FixturePack.h"

using namespace engine;

namespace {

// Takes a full path, so callers put root() in front. The folder has to exist already, and the file
// is closed by the end of the statement, ready to be loaded.
void writeText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// Both arguments are pasted in as raw XML between the dict tags and nothing is escaped, so callers
// pass complete key and value pairs.
std::string plist(const std::string& frames, const std::string& metadata) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
           "<key>frames</key><dict>" +
           frames + "</dict><key>metadata</key><dict>" + metadata + "</dict></dict></plist>\n";
}

// The size written is that of the 64 x 32 sheet from SetUp, whatever texture name is passed.
std::string meta(int format, const std::string& texture = "sheet.png") {
    return "<key>format</key><integer>" + std::to_string(format) +
           "</integer><key>textureFileName</key><string>" + texture +
           "</string><key>size</key><string>{64,32}</string>";
}

class SpriteFrameCacheTest : public ::testing::Test {
protected:
    // The sheet is made first, so messages from writing it are not in the captured log.
    void SetUp() override {
        ASSERT_TRUE(testsupport::writeFixturePng(root() + "packs/sheet.png", 64, 32));
        log::startCapture();
        log::clearCaptured();
    }
    void TearDown() override { log::stopCapture(); }
    std::string root() const { return assets.root(); }
    // Asks for the instance on every call. Some tests destroy the singleton halfway through, and a
    // reference kept from before would then dangle.
    SpriteFrameCache& cache() { return *SpriteFrameCache::getInstance(); }

    testsupport::ScopedAssets assets;
};

}  // namespace

// A trimmed picture (16x20 drawn from a 10x12 rect, centre moved by (1, -2)) and a
// rotated one (8x14, lying as 14x8 in the sheet), written by each packer format.
TEST_F(SpriteFrameCacheTest, TrimmedAndRotatedFramesInEveryFormat) {
    struct Case {
        const char* format;
        std::string frames;
        int formatNumber;
        // Tells the loop below whether the row has a "rot.png" to check; the format 0 row contains
        // only the trimmed picture.
        bool hasRotated;
    };
    // The three rows describe the same trimmed picture with different keys, so one set of
    // expectations serves them all. In format 0 the original height is written as -20 and has to
    // come out as 20.
    const Case cases[] = {
        {"format 2",
         "<key>trim.png</key><dict><key>frame</key><string>{{2,3},{10,12}}</string>"
         "<key>offset</key><string>{1,-2}</string><key>rotated</key><false/>"
         "<key>sourceColorRect</key><string>{{4,2},{10,12}}</string>"
         "<key>sourceSize</key><string>{16,20}</string></dict>"
         "<key>rot.png</key><dict><key>frame</key><string>{{20,0},{8,14}}</string>"
         "<key>offset</key><string>{0,0}</string><key>rotated</key><true/>"
         "<key>sourceColorRect</key><string>{{0,0},{8,14}}</string>"
         "<key>sourceSize</key><string>{8,14}</string></dict>",
         2, true},
        {"format 3",
         "<key>trim.png</key><dict><key>aliases</key><array><string>trim-alias.png</string></array>"
         "<key>spriteOffset</key><string>{1,-2}</string><key>spriteSize</key><string>{10,12}</string>"
         "<key>spriteSourceSize</key><string>{16,20}</string>"
         "<key>textureRect</key><string>{{2,3},{10,12}}</string><key>textureRotated</key><false/></dict>"
         "<key>rot.png</key><dict><key>aliases</key><array/>"
         "<key>spriteOffset</key><string>{0,0}</string><key>spriteSize</key><string>{8,14}</string>"
         "<key>spriteSourceSize</key><string>{8,14}</string>"
         "<key>textureRect</key><string>{{20,0},{8,14}}</string><key>textureRotated</key><true/></dict>",
         3, true},
        {"format 0",
         "<key>trim.png</key><dict><key>x</key><integer>2</integer><key>y</key><integer>3</integer>"
         "<key>width</key><integer>10</integer><key>height</key><integer>12</integer>"
         "<key>offsetX</key><real>1</real><key>offsetY</key><real>-2</real>"
         "<key>originalWidth</key><integer>16</integer><key>originalHeight</key><integer>-20</integer></dict>",
         0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        // The rows reuse the same list path and frame names, so without a new cache a frame from
        // the row before could answer the lookups.
        SpriteFrameCache::destroyInstance();
        writeText(root() + "packs/pack.plist", plist(c.frames, meta(c.formatNumber)));
        cache().addSpriteFramesWithFile("packs/pack.plist");
        ASSERT_TRUE(cache().isSpriteFramesWithFileLoaded("packs/pack.plist"));

        SpriteFrame* trim = cache().getSpriteFrameByName("trim.png");
        ASSERT_NE(trim, nullptr);
        EXPECT_EQ(trim->getRect(), Rect(2, 3, 10, 12));
        EXPECT_FALSE(trim->isRotated());
        EXPECT_EQ(trim->getOffset(), Vec2(1, -2));
        EXPECT_EQ(trim->getOriginalSize(), Size(16, 20));
        EXPECT_EQ(trim->getName(), "trim.png");
        ASSERT_NE(trim->getTexture(), nullptr);
        // The metadata says only "sheet.png"; the path shows that it is resolved against the
        // list's own folder.
        EXPECT_EQ(trim->getTexture()->getPath(), root() + "packs/sheet.png");

        Sprite* s = Sprite::createWithSpriteFrameName("trim.png");
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->getContentSize(), Size(16, 20));  // the untrimmed size
        EXPECT_EQ(s->getTextureRect(), Rect(2, 3, 10, 12));

        // Only the format 3 row lists an alias. It has to lead to the very same frame object, not
        // to a copy.
        if (c.formatNumber == 3) {
            EXPECT_EQ(cache().getSpriteFrameByName("trim-alias.png"), trim);
        }
        if (!c.hasRotated) continue;
        SpriteFrame* rot = cache().getSpriteFrameByName("rot.png");
        ASSERT_NE(rot, nullptr);
        EXPECT_TRUE(rot->isRotated());
        // The rectangle keeps the upright size 8 x 14, though the picture covers 14 x 8 in the
        // sheet. The sprite's content size below is likewise not swapped.
        EXPECT_EQ(rot->getRect(), Rect(20, 0, 8, 14));
        EXPECT_EQ(rot->getOriginalSize(), Size(8, 14));
        Sprite* r = Sprite::createWithSpriteFrame(rot);
        EXPECT_TRUE(r->isTextureRectRotated());
        EXPECT_EQ(r->getContentSize(), Size(8, 14));
    }
}

TEST_F(SpriteFrameCacheTest, FixturePackLoadsWithFolderPrefixedNames) {
    // The names cover a plain one, one with a folder in it, and one with characters that XML has
    // to escape; the last must come back unescaped.
    const std::vector<testsupport::FixtureFrame> frames = {
        {"ButtonBack1.png", 10, 6}, {"SceneMenu/ButtonBelajar.png", 20, 12}, {"a&b<c>.png", 3, 3}};
    std::string list = testsupport::writeFixturePack(root(), "menu", frames);
    ASSERT_EQ(list, root() + "tpack/menu.plist");
    cache().addSpriteFramesWithFile("tpack/menu.plist");
    ASSERT_EQ(cache().frameCount(), frames.size());

    for (std::size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(frames[i].name);
        SpriteFrame* f = cache().getSpriteFrameByName(frames[i].name);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->getOriginalSize(), Size(frames[i].width, frames[i].height));
        // The rect really covers this frame's colour in the sheet.
        const Texture2D* tex = f->getTexture();
        const auto& px = tex->getPixelsRGBA();
        ASSERT_FALSE(px.empty());
        unsigned rgb = testsupport::fixtureFrameColor(i);
        // Tests the first and the last pixel of the frame. The far one is at size minus 1: for the
        // 10 x 6 button that is (9, 5) from the origin.
        for (auto [dx, dy] : {std::pair{0.f, 0.f}, std::pair{f->getRect().size.width - 1, f->getRect().size.height - 1}}) {
            auto x = static_cast<std::size_t>(f->getRect().origin.x + dx);
            auto y = static_cast<std::size_t>(f->getRect().origin.y + dy);
            // Four bytes per pixel, row after row, so pixel (x, y) starts at (y * width + x) * 4.
            std::size_t at = (y * static_cast<std::size_t>(tex->getPixelsWide()) + x) * 4;
            // Puts red, green and blue together as 0xRRGGBB to match the fixture's colour; alpha
            // is not compared.
            EXPECT_EQ((unsigned{px[at]} << 16) | (unsigned{px[at + 1]} << 8) | px[at + 2], rgb);
        }
    }

    // An explicit sheet wins over the metadata's.
    SpriteFrameCache::destroyInstance();
    ASSERT_TRUE(testsupport::writeFixturePng(root() + "other.png", 100, 100));
    // The cache was emptied just before because loading a list that is already loaded leaves its
    // frames as they are, and they would still point to the first sheet.
    cache().addSpriteFramesWithFile("tpack/menu.plist", "other.png");
    ASSERT_NE(cache().getSpriteFrameByName("ButtonBack1.png"), nullptr);
    EXPECT_EQ(cache().getSpriteFrameByName("ButtonBack1.png")->getTexture()->getPath(), root() + "other.png");
}

TEST_F(SpriteFrameCacheTest, LoadingTwiceChangesNothing) {
    testsupport::writeFixturePack(root(), "p", {{"A.png", 4, 4}, {"B.png", 5, 5}});
    cache().addSpriteFramesWithFile("tpack/p.plist");
    SpriteFrame* a = cache().getSpriteFrameByName("A.png");
    // The same list by its full path. It has to be recognised as the one already loaded, so the
    // count stays 2 and "A.png" is still the same object.
    cache().addSpriteFramesWithFile(root() + "tpack/p.plist");
    EXPECT_EQ(cache().frameCount(), 2u);
    EXPECT_EQ(cache().getSpriteFrameByName("A.png"), a);

    // A frame dropped by hand comes back when the list is loaded again.
    cache().removeSpriteFrameByName("B.png");
    EXPECT_EQ(cache().getSpriteFrameByName("B.png"), nullptr);
    // A list counting as loaded must not make this call return early: the missing "B.png" is added
    // again, and the count of 2 shows that nothing was doubled.
    cache().addSpriteFramesWithFile("tpack/p.plist");
    EXPECT_NE(cache().getSpriteFrameByName("B.png"), nullptr);
    EXPECT_EQ(cache().frameCount(), 2u);
}

TEST_F(SpriteFrameCacheTest, RemovingAListLeavesSpritesDrawable) {
    testsupport::writeFixturePack(root(), "p", {{"A.png", 4, 6}, {"Shared.png", 5, 5}});
    testsupport::writeFixturePack(root(), "q", {{"Shared.png", 7, 7}});
    cache().addSpriteFramesWithFile("tpack/p.plist");
    // Held because the pool is drained below, and the sprite has no parent to keep it.
    RefPtr<Sprite> sprite = Sprite::createWithSpriteFrameName("A.png");
    ASSERT_TRUE(sprite);
    cache().addSpriteFramesWithFile("tpack/q.plist");  // takes over "Shared.png"
    SpriteFrame* sharedFromQ = cache().getSpriteFrameByName("Shared.png");

    cache().removeSpriteFramesFromFile("tpack/p.plist");
    // Together with the drain this takes away the texture cache's hold and any pending releases,
    // so what the sprite still shows afterwards is kept alive by the sprite itself.
    TextureCache::getInstance()->removeAllTextures();
    AutoreleasePool::instance().drain();

    EXPECT_FALSE(cache().isSpriteFramesWithFileLoaded("tpack/p.plist"));
    EXPECT_EQ(cache().getSpriteFrameByName("A.png"), nullptr);
    EXPECT_EQ(cache().getSpriteFrameByName("Shared.png"), sharedFromQ);  // another list's frame stays
    // Only the "Shared.png" of the second list is left. Removing a list drops a name only while
    // that name still belongs to it.
    EXPECT_EQ(cache().frameCount(), 1u);

    ASSERT_NE(sprite->getTexture(), nullptr);
    EXPECT_EQ(sprite->getTexture()->getPath(), root() + "tpack/p.png");
    EXPECT_FALSE(sprite->getTexture()->getPixelsRGBA().empty());
    EXPECT_EQ(sprite->getContentSize(), Size(4, 6));
    // The sprite keeps the frame as well as the texture, so its name can be read after the cache
    // has forgotten it.
    EXPECT_EQ(sprite->getSpriteFrame()->getName(), "A.png");

    cache().addSpriteFramesWithFile("tpack/p.plist");
    EXPECT_NE(cache().getSpriteFrameByName("A.png"), nullptr);
}

TEST_F(SpriteFrameCacheTest, MalformedListsAddNothingAndLog) {
    // A valid entry placed before the bad one in many rows. A frame count of 0 then shows that one
    // bad entry rejects the whole list, not just itself.
    const std::string good = "<key>good.png</key><dict><key>frame</key><string>{{0,0},{4,4}}</string></dict>";
    struct Case {
        const char* what;
        std::string content;  // empty: no file written
    };
    // "outside sheet" reaches 60 + 8 = 68 in a sheet 64 wide. In the rotated row a 40 x 8 picture
    // stands 40 high in a sheet of 32, while "fits.png" has the same rectangle unrotated and would
    // fit, so the rotation alone is at fault.
    const Case cases[] = {
        {"missing file", ""},
        {"not xml", "<plist><dict><key>frames</key>"},
        {"no frames", "<plist version=\"1.0\"><dict><key>metadata</key><dict/></dict></plist>"},
        {"frames not a dict", "<plist><dict><key>frames</key><array/></dict></plist>"},
        {"entry not a dict", plist(good + "<key>bad.png</key><string>x</string>", meta(2))},
        {"no rectangle", plist(good + "<key>bad.png</key><dict><key>offset</key><string>{0,0}</string></dict>",
                               meta(2))},
        {"three numbers", plist(good + "<key>bad.png</key><dict><key>frame</key><string>{{0,0},{4}}</string></dict>",
                                meta(2))},
        {"junk in rect", plist(good + "<key>bad.png</key><dict><key>frame</key><string>{{0,0},{4,x}}</string></dict>",
                               meta(2))},
        {"negative size", plist(good + "<key>bad.png</key><dict><key>frame</key><string>{{0,0},{-4,4}}</string></dict>",
                                meta(2))},
        {"outside sheet", plist(good + "<key>bad.png</key><dict><key>frame</key><string>{{60,0},{8,8}}</string></dict>",
                                meta(2))},
        {"rotated outside sheet",
         plist(good + "<key>bad.png</key><dict><key>frame</key><string>{{0,0},{40,8}}</string>"
                      "<key>rotated</key><true/></dict>"
                      "<key>fits.png</key><dict><key>frame</key><string>{{0,0},{40,8}}</string></dict>",
               meta(2))},
        {"rotated not a bool",
         plist(good + "<key>bad.png</key><dict><key>frame</key><string>{{0,0},{4,4}}</string>"
                      "<key>rotated</key><string>yes</string></dict>",
               meta(2))},
        {"missing sheet", plist(good, meta(2, "nosuch.png"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row has its own file name, so the result can't depend on a list tried earlier.
        std::string name = std::string("packs/") + c.what + ".plist";
        if (!c.content.empty()) writeText(root() + name, c.content);
        log::clearCaptured();
        cache().addSpriteFramesWithFile(name);
        EXPECT_EQ(cache().frameCount(), 0u);
        EXPECT_FALSE(cache().isSpriteFramesWithFileLoaded(name));
        EXPECT_FALSE(log::captured().empty());
    }
}

TEST_F(SpriteFrameCacheTest, SheetDefaultsToTheListsName) {
    ASSERT_TRUE(testsupport::writeFixturePng(root() + "packs/bare.png", 8, 8));
    // There is no metadata dict at all, so the sheet has to be found by swapping the list's
    // extension: "packs/bare.plist" leads to "packs/bare.png".
    writeText(root() + "packs/bare.plist",
              "<plist><dict><key>frames</key><dict><key>x.png</key><dict><key>frame</key>"
              "<string>{{0,0},{8,8}}</string></dict></dict></dict></plist>");
    cache().addSpriteFramesWithFile("packs/bare.plist");
    ASSERT_NE(cache().getSpriteFrameByName("x.png"), nullptr);
    EXPECT_EQ(cache().getSpriteFrameByName("x.png")->getTexture()->getPath(), root() + "packs/bare.png");
}

TEST_F(SpriteFrameCacheTest, LooseFramesTakeTheirRegisteredName) {
    Texture2D* tex = TextureCache::getInstance()->addImage("packs/sheet.png");
    SpriteFrame* f = SpriteFrame::createWithTexture(tex, Rect(1, 2, 3, 4));
    cache().addSpriteFrame(f, "Loose.png");
    EXPECT_EQ(cache().getSpriteFrameByName("Loose.png"), f);
    EXPECT_EQ(f->getName(), "Loose.png");
    // Created without an original size, the frame counts as untrimmed and takes the 3 x 4 of its
    // rectangle.
    EXPECT_EQ(f->getOriginalSize(), Size(3, 4));
    Sprite* s = Sprite::createWithSpriteFrame(f);
    EXPECT_EQ(s->getPictureName(), "Loose.png");

    // Registered again under a second name: one frame, its first name kept.
    cache().addSpriteFrame(f, "Other.png");
    EXPECT_EQ(cache().getSpriteFrameByName("Other.png"), f);
    EXPECT_EQ(f->getName(), "Loose.png");
    // Removing the first name leaves the frame reachable as "Other.png", which is the one entry
    // counted below. The frame goes on calling itself "Loose.png" all the same.
    cache().removeSpriteFrameByName("Loose.png");
    EXPECT_EQ(cache().getSpriteFrameByName("Loose.png"), nullptr);
    EXPECT_EQ(cache().frameCount(), 1u);
}

// A sheet stays in the texture cache while any loaded list draws from it and leaves it
// with the last one, so its pixels can go once no sprite shows them.
TEST_F(SpriteFrameCacheTest, RemovingTheLastListOfASheetTakesItOutOfTheTextureCache) {
    testsupport::writeFixturePack(root(), "p", {{"A.png", 4, 6}});
    // Written by hand so that a second list draws from the sheet the first one uses: both are in
    // "tpack/" and name "p.png".
    writeText(root() + "tpack/again.plist", plist("<key>B.png</key><dict><key>frame</key><string>{{0,0},{4,6}}"
                                                  "</string><key>offset</key><string>{0,0}</string>"
                                                  "<key>rotated</key><false/><key>sourceSize</key>"
                                                  "<string>{4,6}</string></dict>",
                                                  meta(2, "p.png")));
    TextureCache* textures = TextureCache::getInstance();
    cache().addSpriteFramesWithFile("tpack/p.plist");
    cache().addSpriteFramesWithFile("tpack/again.plist");
    Texture2D* sheet = textures->getTextureForKey("tpack/p.png");
    ASSERT_NE(sheet, nullptr);
    // Both lists share one texture object, so removing the first must not take it from the cache.
    ASSERT_EQ(cache().getSpriteFrameByName("B.png")->getTexture(), sheet);
    RefPtr<Sprite> sprite = Sprite::createWithSpriteFrameName("A.png");

    cache().removeSpriteFramesFromFile("tpack/p.plist");
    EXPECT_EQ(textures->getTextureForKey("tpack/p.png"), sheet);  // "again.plist" still draws from it

    cache().removeSpriteFramesFromFile("tpack/again.plist");
    // Drained before the checks, so releases still pending in the pool can't affect them. The
    // sprite holds its own reference, which keeps the sheet pointer valid for the last comparison.
    AutoreleasePool::instance().drain();
    EXPECT_EQ(textures->getTextureForKey("tpack/p.png"), nullptr);
    EXPECT_EQ(sprite->getTexture(), sheet);  // the sprite keeps what it shows
}
