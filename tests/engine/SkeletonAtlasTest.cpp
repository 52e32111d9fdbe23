/*
 * Checks how Atlas turns its text description into pages and named regions, and then finds the
 * images. Parsing and loading are separate steps: parse() works on text alone and reports trouble
 * through the error string, and loadTextures() afterwards reads the page images from a given
 * directory. The same sample in two layouts must give equal results, and broken text must leave
 * the atlas empty.
 */
#include <gtest/gtest.h>

#include "skeleton/Atlas.h"
#include "sprites/Texture2D.h"
#include "support/FixturePack.h"

using namespace engine;

namespace {

// The same two pages written in the older and the newer layout.
const char* const kOlderLayout = R"(
figure.png
size: 64,32
format: RGBA8888
filter: Linear,Linear
repeat: none
head
  rotate: false
  xy: 2, 4
  size: 20, 10
  orig: 24, 16
  offset: 1, 3
  index: -1
arm
  rotate: true
  xy: 30, 0
  size: 8, 12
  orig: 8, 12
  offset: 0, 0
  index: -1

extra.png
size: 16,16
format: RGBA8888
filter: Nearest,Nearest
repeat: none
blink
  rotate: false
  xy: 8, 0
  size: 4, 4
  orig: 4, 4
  offset: 0, 0
  index: 1
blink
  rotate: false
  xy: 0, 0
  size: 4, 4
  orig: 4, 4
  offset: 0, 0
  index: 0
)";

// Here bounds stands for xy and size together, and offsets for offset and orig. What is left out
// falls back to a default: arm has no offsets, so its original size is its own 8 by 12.
const char* const kNewerLayout = "figure.png\n"
                                 "\tsize: 64, 32\n"
                                 "\tfilter: Linear, Linear\n"
                                 "head\n"
                                 "\tbounds: 2, 4, 20, 10\n"
                                 "\toffsets: 1, 3, 24, 16\n"
                                 "arm\n"
                                 "\tbounds: 30, 0, 8, 12\n"
                                 "\trotate: 90\n"
                                 "\n"
                                 "extra.png\n"
                                 "\tsize: 16, 16\n"
                                 "blink\n"
                                 "\tbounds: 8, 0, 4, 4\n"
                                 "\tindex: 1\n"
                                 "blink\n"
                                 "\tbounds: 0, 0, 4, 4\n"
                                 "\tindex: 0\n";

}  // namespace

TEST(SkeletonAtlas, BothLayoutsReadAlike) {
    for (const char* text : {kOlderLayout, kNewerLayout}) {
        SCOPED_TRACE(text == kOlderLayout ? "older" : "newer");
        Atlas atlas;
        std::string error;
        ASSERT_TRUE(atlas.parse(text, error)) << error;
        ASSERT_EQ(atlas.pages().size(), 2u);
        EXPECT_EQ(atlas.pages()[0].name, "figure.png");
        EXPECT_EQ(atlas.pages()[0].size, Size(64, 32));
        EXPECT_EQ(atlas.pages()[1].name, "extra.png");
        // Both frames of blink count as regions of their own, next to head and arm.
        ASSERT_EQ(atlas.regions().size(), 4u);

        const AtlasRegion* head = atlas.findRegion("head");
        ASSERT_NE(head, nullptr);
        EXPECT_EQ(head->page, 0u);
        EXPECT_EQ(head->rect, Rect(2, 4, 20, 10));
        EXPECT_FALSE(head->rotated);
        EXPECT_EQ(head->originalSize, Size(24, 16));
        EXPECT_EQ(head->offset, Vec2(1, 3));

        const AtlasRegion* arm = atlas.findRegion("arm");
        ASSERT_NE(arm, nullptr);
        // Written as "true" in one layout and as 90 in the other. The rectangle keeps width and
        // height as the text gives them, not swapped for the turn.
        EXPECT_TRUE(arm->rotated);
        EXPECT_EQ(arm->rect, Rect(30, 0, 8, 12));
        EXPECT_EQ(arm->originalSize, Size(8, 12));  // untrimmed: its own size
        EXPECT_EQ(arm->offset, Vec2::ZERO);

        // Of an image sequence the first frame answers, wherever it is listed.
        const AtlasRegion* blink = atlas.findRegion("blink");
        ASSERT_NE(blink, nullptr);
        EXPECT_EQ(blink->page, 1u);
        // Index 1 is listed first in both texts, so taking the first match would give the frame at
        // 8, 0.
        EXPECT_EQ(blink->index, 0);
        EXPECT_EQ(blink->rect.origin, Vec2(0, 0));
        EXPECT_EQ(atlas.findRegion("nose"), nullptr);
    }
}

TEST(SkeletonAtlas, MalformedTextIsRejectedWithALineNumber) {
    // reason is a piece of the expected message, not the whole of it.
    struct Case {
        const char* what;
        const char* text;
        const char* reason;
    };
    const Case cases[] = {
        {"empty", "", "no page"},
        {"property before a page", "size: 4,4\npage.png\n", "line 1"},
        {"region without xy", "page.png\nhead\n  size: 4, 4\n", "line 2"},
        {"region without size", "page.png\nhead\n  xy: 0, 0\nnext\n  bounds: 0,0,1,1\n", "line 2"},
        {"letters for numbers", "page.png\nhead\n  xy: a, 0\n  size: 4, 4\n", "line 3"},
        {"too few numbers", "page.png\nhead\n  bounds: 0, 0, 4\n", "line 3"},
        {"odd rotation", "page.png\nhead\n  bounds: 0, 0, 4, 4\n  rotate: 45\n", "line 4"},
        {"negative size", "page.png\nhead\n  xy: 0, 0\n  size: -4, 4\n", "line 2"},
        {"bad page size", "page.png\nsize: big\n", "line 2"},
        {"absurd index", "page.png\nhead\n  bounds: 0, 0, 4, 4\n  index: 1e20\n", "line 4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Atlas atlas;
        std::string error;
        EXPECT_FALSE(atlas.parse(c.text, error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        // Nothing read before the error may remain, such as the page that most of these texts
        // begin with.
        EXPECT_TRUE(atlas.pages().empty());
        EXPECT_TRUE(atlas.regions().empty());
    }
}

TEST(SkeletonAtlas, PagesLoadRelativeToTheAtlas) {
    testsupport::ScopedAssets assets;
    ASSERT_TRUE(testsupport::writeFixturePng(assets.root() + "figures/figure.png", 64, 32));
    Atlas atlas;
    std::string error;
    ASSERT_TRUE(atlas.parse("figure.png\nhead\n  bounds: 0, 0, 4, 4\n", error)) << error;
    // The page name is looked up in the directory passed here, not in the asset root.
    ASSERT_TRUE(atlas.loadTextures(assets.root() + "figures/", error)) << error;
    ASSERT_NE(atlas.textureOf(*atlas.findRegion("head")), nullptr);
    EXPECT_EQ(atlas.textureOf(*atlas.findRegion("head"))->getContentSize(), Size(64, 32));

    Atlas missing;
    // Parsing does not look for the image, so a missing page shows up when textures are loaded,
    // with its name in the error.
    ASSERT_TRUE(missing.parse("absent.png\nhead\n  bounds: 0, 0, 4, 4\n", error));
    EXPECT_FALSE(missing.loadTextures(assets.root(), error));
    EXPECT_NE(error.find("absent.png"), std::string::npos) << error;
}
