/*
 * Feeds a small two-slot figure, written out as JSON and atlas text, to SkeletonNode and compares
 * the quads, bone poses, bounding boxes, draw calls and log lines with numbers worked out by hand.
 * The fixture puts the text files and a 64 x 64 picture under its own asset root, and load()
 * builds a node from them. From there a test either steps the node itself with update() or adds it
 * to a running scene and lets Director::mainLoop drive it. In that second group the scene has to
 * be running before the node is made.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "app/Director.h"
#include "base/Log.h"
#include "render/NullRenderer.h"
#include "scene/ActionInterval.h"
#include "scene/Scene.h"
#include "skeleton/SkeletonNode.h"
#include "sprites/Texture2D.h"
#include "sprites/TextureCache.h"
#include "support/FixturePack.h"

using namespace engine;

namespace {

// Absolute tolerance for lengths, degrees, seconds and texture coordinates alike. It still catches
// an atlas rectangle that is one texel out, since a texel of the 64-wide page is 1/64, about
// 0.016.
constexpr float kEps = 1e-3f;

// A body with an arm: "root" at the origin, "body" 50 up, "arm" at (10, 20) on the body.
// The torso (20 x 40) hangs centred on the body, the hand (12 x 8, rotated in the atlas)
// sits 5 along the arm; "fist" is a trimmed 6 x 6 picture of which the right half is kept.
const char* const kFigureJson = R"({
  "skeleton": {"width": 40, "height": 80},
  "bones": [
    {"name": "root"},
    {"name": "body", "parent": "root", "y": 50, "length": 40},
    {"name": "arm", "parent": "body", "x": 10, "y": 20}
  ],
  "slots": [
    {"name": "body", "bone": "body", "attachment": "torso"},
    {"name": "arm", "bone": "arm", "attachment": "hand", "color": "ff000080"}
  ],
  "skins": {"default": {
    "body": {"torso": {"width": 20, "height": 40}},
    "arm": {
      "hand": {"name": "paw", "x": 5, "width": 12, "height": 8},
      "fist": {"path": "fist", "width": 6, "height": 6}
    }
  }},
  "animations": {
    "wave": {"bones": {"arm": {"rotate": [
      {"time": 0, "angle": 0}, {"time": 1, "angle": 90}, {"time": 2, "angle": 0}]}}},
    "walk": {"bones": {
      "body": {"translate": [{"x": 0, "y": 0}, {"time": 1, "x": 10, "y": 20}]},
      "arm": {"rotate": [{"value": 10}]}}},
    "hop": {"bones": {"body": {
      "translate": [{"time": 0, "y": 0, "curve": "stepped"}, {"time": 1, "y": 30}],
      "scale": [{"time": 0, "x": 1, "y": 1}, {"time": 1, "x": 2, "y": 3}]}}},
    "spinOld": {"bones": {"arm": {"rotate": [{"time": 0, "angle": 350}, {"time": 1, "angle": 10}]}}},
    "spinNew": {"bones": {"arm": {"rotate": [{"time": 0, "value": 350}, {"time": 1, "value": 10}]}}}
  }
})";

// The size of "paw" is given upright, 12 x 8, but with rotate set it takes up 8 x 12 on the page,
// from (20, 0) to (28, 12). The hand attachment reaches this region through its "name", while the
// torso gives neither name nor path and is found by its attachment key.
const char* const kFigureAtlas = R"(
figure.png
size: 64,64
format: RGBA8888
filter: Linear,Linear
repeat: none
torso
  rotate: false
  xy: 0, 0
  size: 20, 40
  orig: 20, 40
  offset: 0, 0
  index: -1
paw
  rotate: true
  xy: 20, 0
  size: 12, 8
  orig: 12, 8
  offset: 0, 0
  index: -1
fist
  rotate: false
  xy: 40, 0
  size: 3, 6
  orig: 6, 6
  offset: 3, 0
  index: -1
)";

// The same figure in the newer layouts: skins as an array, atlas regions by bounds.
const char* const kFigureJsonNewer = R"({
  "bones": [
    {"name": "root"},
    {"name": "body", "parent": "root", "y": 50, "length": 40},
    {"name": "arm", "parent": "body", "x": 10, "y": 20}
  ],
  "slots": [
    {"name": "body", "bone": "body", "attachment": "torso"},
    {"name": "arm", "bone": "arm", "attachment": "hand", "color": "ff000080"}
  ],
  "skins": [
    {"name": "other", "attachments": {"body": {"torso": {"width": 1, "height": 1}}}},
    {"name": "default", "attachments": {
      "body": {"torso": {"width": 20, "height": 40}},
      "arm": {"hand": {"path": "paw", "x": 5, "width": 12, "height": 8},
              "fist": {"path": "fist", "width": 6, "height": 6}}}}
  ],
  "animations": {}
})";

// Here bounds holds x, y, width and height, and offsets holds the trim followed by the untrimmed
// size, so "3, 0, 6, 6" says the same as offset 3, 0 with orig 6, 6 in the older text. The fields
// are not indented, which leaves the colon as the only thing that tells a field from a region
// name.
const char* const kFigureAtlasNewer = "figure.png\n"
                                      "size: 64, 64\n"
                                      "filter: Linear, Linear\n"
                                      "torso\n"
                                      "bounds: 0, 0, 20, 40\n"
                                      "paw\n"
                                      "bounds: 20, 0, 12, 8\n"
                                      "rotate: 90\n"
                                      "fist\n"
                                      "bounds: 40, 0, 3, 6\n"
                                      "offsets: 3, 0, 6, 6\n";

// Compares the four edges instead of origin and size, so the tolerance applies to the far edges
// directly and a failure shows which side is off.
void expectRect(const Rect& actual, const Rect& expected) {
    EXPECT_NEAR(actual.getMinX(), expected.getMinX(), kEps);
    EXPECT_NEAR(actual.getMinY(), expected.getMinY(), kEps);
    EXPECT_NEAR(actual.getMaxX(), expected.getMaxX(), kEps);
    EXPECT_NEAR(actual.getMaxY(), expected.getMaxY(), kEps);
}

// GoogleTest builds a new fixture object for each test, so files written by one test go to that
// test's own ScopedAssets object. The helpers are const because they change files and engine
// singletons, not the fixture.
class SkeletonNodeTest : public ::testing::Test {
protected:
    // Capturing starts before the clear, so lines left from earlier are dropped and whatever the
    // test causes is recorded. The picture is 64 x 64 to match the size line of the atlas texts.
    // If it can't be written, the fatal assertion keeps the test body from running.
    void SetUp() override {
        log::startCapture();
        log::clearCaptured();
        ASSERT_TRUE(testsupport::writeFixturePng(root() + "figures/figure.png", 64, 64));
    }
    void TearDown() override {
        log::stopCapture();
        log::clearCaptured();
    }
    const std::string& root() const { return assets.root(); }
    // The stream is a temporary, so the file is flushed and closed when the statement ends, before
    // a loader opens it. An ofstream creates no folders: "figures/" has to exist already, and
    // SetUp has put the picture there.
    void write(const std::string& name, const std::string& text) const {
        std::ofstream(root() + name, std::ios::binary | std::ios::trunc) << text;
    }
    // Every call overwrites the same two files, so a test can load different texts one after
    // another under the same paths. The result is null when loading fails, which is why callers
    // assert on it first. The pointer is not an owning one: a test that runs frames before giving
    // the node a parent has to hold it in a RefPtr.
    SkeletonNode* load(const std::string& json = kFigureJson, const std::string& atlas = kFigureAtlas,
                       float scale = 1.f) const {
        write("figures/figure.json", json);
        write("figures/figure.atlas", atlas);
        return SkeletonNode::createWithFile("figures/figure.json", "figures/figure.atlas", scale);
    }
    // A running scene with one frame behind it, as a screen has when it adds its figures.
    // That frame drains the autorelease pool: make it before the nodes it is to hold.
    Scene* runningScene() const {
        Director::getInstance()->runWithScene(Scene::create());
        Director::getInstance()->mainLoop(1.f / 60.f);
        return Director::getInstance()->getRunningScene();
    }

    // As a member it is built before SetUp and destroyed after TearDown, so root() is valid for
    // the whole test.
    testsupport::ScopedAssets assets;
};

}  // namespace

// ---------------------------------------------------------------- loading and drawing data

TEST_F(SkeletonNodeTest, SetupPoseGivesQuadsInSlotOrder) {
    SkeletonNode* node = load();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getDescription(), "SkeletonNode");
    // The node claims no size of its own; its extent comes from the quads, as the bounding box
    // tests below show.
    EXPECT_EQ(node->getContentSize(), Size::ZERO);

    std::vector<SkeletonQuad> quads;
    node->collectQuads(quads);
    ASSERT_EQ(quads.size(), 2u);
    // The atlas names its page just "figure.png". Getting the same pointer for
    // "figures/figure.png" shows that the page was looked up beside the atlas and is shared
    // through the texture cache.
    Texture2D* page = TextureCache::getInstance()->addImage("figures/figure.png");
    ASSERT_NE(page, nullptr);

    const SkeletonQuad& torso = quads[0];
    EXPECT_EQ(torso.texture, page);
    EXPECT_EQ(torso.textureRect, Rect(0, 0, 20, 40));
    EXPECT_FALSE(torso.rotatedInAtlas);
    // Corners run bottom left, bottom right, top left, top right. The body bone is at (0, 50) and
    // the torso is 20 x 40 around it, giving x from -10 to 10 and y from 30 to 70.
    const Vec2 torsoCorners[4] = {{-10, 30}, {10, 30}, {-10, 70}, {10, 70}};
    // Page coordinates count downwards while the scene counts upwards, so the two bottom corners
    // take v = 40/64 and the two top ones v = 0.
    const Vec2 torsoUv[4] = {{0, 40.f / 64}, {20.f / 64, 40.f / 64}, {0, 0}, {20.f / 64, 0}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(torso.corners[i].x, torsoCorners[i].x, kEps) << i;
        EXPECT_NEAR(torso.corners[i].y, torsoCorners[i].y, kEps) << i;
        EXPECT_NEAR(torso.uv[i].x, torsoUv[i].x, kEps) << i;
        EXPECT_NEAR(torso.uv[i].y, torsoUv[i].y, kEps) << i;
    }
    EXPECT_EQ(torso.color, Color4B(255, 255, 255, 255));

    // The hand lies a quarter turn clockwise in the page: its left edge along the top.
    const SkeletonQuad& hand = quads[1];
    EXPECT_TRUE(hand.rotatedInAtlas);
    // The rectangle keeps the upright 12 x 8 size even though the page area is 8 x 12. Code that
    // reads pixels from it has to look at rotatedInAtlas and swap the sides.
    EXPECT_EQ(hand.textureRect, Rect(20, 0, 12, 8));
    // The arm is at (0 + 10, 50 + 20) = (10, 70) and the hand's centre 5 further along, at (15,
    // 70). Half of 12 x 8 on either side gives 9 to 21 and 66 to 74.
    const Vec2 handCorners[4] = {{9, 66}, {21, 66}, {9, 74}, {21, 74}};
    // The page area spans 20 to 28 across and 0 to 12 down. Going from the hand's left to its
    // right moves down the page, so u stays and v goes from 0 to 12/64; going from bottom to top
    // moves u from 20/64 to 28/64.
    const Vec2 handUv[4] = {{20.f / 64, 0}, {20.f / 64, 12.f / 64}, {28.f / 64, 0}, {28.f / 64, 12.f / 64}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(hand.corners[i].x, handCorners[i].x, kEps) << i;
        EXPECT_NEAR(hand.corners[i].y, handCorners[i].y, kEps) << i;
        EXPECT_NEAR(hand.uv[i].x, handUv[i].x, kEps) << i;
        EXPECT_NEAR(hand.uv[i].y, handUv[i].y, kEps) << i;
    }
    // The slot colour "ff000080" is read as red, green, blue, alpha, and hexadecimal 80 is 128.
    EXPECT_EQ(hand.color, Color4B(255, 0, 0, 128));
}

TEST_F(SkeletonNodeTest, AttachmentsCanBeSwappedAndTrimmedOnesKeepTheirPlace) {
    SkeletonNode* node = load();
    ASSERT_NE(node, nullptr);
    ASSERT_TRUE(node->setAttachment("arm", "fist"));
    std::vector<SkeletonQuad> quads;
    node->collectQuads(quads);
    ASSERT_EQ(quads.size(), 2u);
    // The 6 x 6 fist centred on the arm at (10, 70), of which only the right half is packed.
    EXPECT_NEAR(quads[1].corners[0].x, 10.f, kEps);
    // Untrimmed, the fist would span 7 to 13 across and 67 to 73 up. The trim offset of 3 moves
    // only the left edge, from 7 to 10; centring the packed 3 x 6 part instead would put it at
    // 8.5.
    EXPECT_NEAR(quads[1].corners[0].y, 67.f, kEps);
    EXPECT_NEAR(quads[1].corners[3].x, 13.f, kEps);
    EXPECT_NEAR(quads[1].corners[3].y, 73.f, kEps);

    // An attachment the slot doesn't have and a slot the skeleton doesn't have are both refused
    // through the return value.
    EXPECT_FALSE(node->setAttachment("arm", "tail"));
    EXPECT_FALSE(node->setAttachment("leg", "fist"));
    ASSERT_TRUE(node->setAttachment("arm", ""));
    // The vector still holds two quads from the first call. A size of 1 shows both that the arm
    // slot now draws nothing and that collectQuads replaces the old contents instead of appending
    // to them.
    node->collectQuads(quads);
    EXPECT_EQ(quads.size(), 1u);
}

TEST_F(SkeletonNodeTest, OlderAndNewerLayoutsGiveTheSameFigure) {
    SkeletonNode* older = load();
    ASSERT_NE(older, nullptr);
    std::vector<SkeletonQuad> a, b;
    older->collectQuads(a);
    // In the newer JSON a skin called "other", with a 1 x 1 torso, stands before "default". Taking
    // the first array element instead of the one by name would show up as a wrong torso size.
    SkeletonNode* newer = load(kFigureJsonNewer, kFigureAtlasNewer);
    ASSERT_NE(newer, nullptr);
    ASSERT_TRUE(older->setAttachment("arm", "fist"));
    ASSERT_TRUE(newer->setAttachment("arm", "fist"));
    std::vector<SkeletonQuad> c, d;
    older->collectQuads(c);
    newer->collectQuads(d);
    // The newer node is turned back to the hand before b is filled, so that a and b both hold the
    // hand pose first and the fist pose second once c and d are appended. Each then has four quads
    // to be compared pair by pair.
    newer->setAttachment("arm", "hand");
    newer->collectQuads(b);
    a.insert(a.end(), c.begin(), c.end());
    b.insert(b.end(), d.begin(), d.end());
    // Fatal, because the loop below indexes b by the size of a.
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t q = 0; q < a.size(); ++q) {
        SCOPED_TRACE(q);
        EXPECT_EQ(a[q].textureRect, b[q].textureRect);
        EXPECT_EQ(a[q].rotatedInAtlas, b[q].rotatedInAtlas);
        EXPECT_EQ(a[q].color, b[q].color);
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(a[q].corners[i].x, b[q].corners[i].x, kEps);
            EXPECT_NEAR(a[q].corners[i].y, b[q].corners[i].y, kEps);
            EXPECT_NEAR(a[q].uv[i].x, b[q].uv[i].x, kEps);
            EXPECT_NEAR(a[q].uv[i].y, b[q].uv[i].y, kEps);
        }
    }
}

TEST_F(SkeletonNodeTest, ScaleMultipliesLengths) {
    SkeletonNode* node = load(kFigureJson, kFigureAtlas, 2.f);
    ASSERT_NE(node, nullptr);
    EXPECT_NEAR(node->findBone("body")->y, 100.f, kEps);
    // At scale 2 the torso spans -20 to 20 and 60 to 140. The arm is at (20, 140) and the hand's
    // centre at (30, 140), so the 24 x 16 hand spans 18 to 42 and 132 to 148. Together that is -20
    // to 42 by 60 to 148, or 62 x 88.
    expectRect(node->getBoundingBox(), Rect(-20, 60, 62, 88));
    ASSERT_TRUE(node->setAnimation(0, "walk", false));
    node->update(1.f);
    // Keyed offsets are scaled as well: the last key of "walk" moves the body by (10, 20), which
    // becomes (20, 40) on top of the setup position (0, 100).
    EXPECT_NEAR(node->findBone("body")->x, 20.f, kEps);
    EXPECT_NEAR(node->findBone("body")->y, 140.f, kEps);
}

// ---------------------------------------------------------------- animation

TEST_F(SkeletonNodeTest, PoseAtAndBetweenKeys) {
    struct Case {
        const char* animation;
        bool loop;
        float time;
        const char* bone;
        // These are values relative to the parent bone, with the animation already applied to the
        // setup pose. The arm therefore stays at (10, 20) wherever the body is.
        float rotation, x, y, scaleX, scaleY;
    };
    // Looped "wave" lasts 2 s, so 2.5 wraps to 0.5 and 5 wraps to 1. For "hop" at 0.99 the scale
    // is 1 + 0.99 and 1 + 2 * 0.99, while the stepped height hasn't moved yet. From 350 to 10 the
    // short way is +20, so halfway is 360, not reduced to 0; by the plain numbers halfway is (350
    // + 10) / 2 = 180.
    const Case cases[] = {
        // Linear between keys, held after the last when not looping, wrapped when looping.
        {"wave", false, 0.f, "arm", 0.f, 10, 20, 1, 1},
        {"wave", false, 0.5f, "arm", 45.f, 10, 20, 1, 1},
        {"wave", false, 1.f, "arm", 90.f, 10, 20, 1, 1},
        {"wave", false, 1.5f, "arm", 45.f, 10, 20, 1, 1},
        {"wave", false, 3.f, "arm", 0.f, 10, 20, 1, 1},
        {"wave", true, 2.5f, "arm", 45.f, 10, 20, 1, 1},
        {"wave", true, 5.f, "arm", 90.f, 10, 20, 1, 1},
        // Missing times are 0; a single key holds.
        {"walk", false, 0.5f, "body", 0.f, 5, 60, 1, 1},
        {"walk", false, 0.5f, "arm", 10.f, 10, 20, 1, 1},
        // A stepped key holds until the next; scale multiplies the setup scale.
        {"hop", false, 0.25f, "body", 0.f, 0, 50, 1.25f, 1.5f},
        {"hop", false, 0.99f, "body", 0.f, 0, 50, 1.99f, 2.98f},
        {"hop", false, 1.f, "body", 0.f, 0, 80, 2, 3},
        // Older files turn the short way between angles, newer ones by the numbers.
        {"spinOld", false, 0.5f, "arm", 360.f, 10, 20, 1, 1},
        {"spinNew", false, 0.5f, "arm", 180.f, 10, 20, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.animation) + " at " + std::to_string(c.time) + " " + c.bone);
        // A new node for each case, so neither track time nor pose carries over from the row
        // before.
        SkeletonNode* node = load();
        ASSERT_NE(node, nullptr);
        ASSERT_TRUE(node->setAnimation(0, c.animation, c.loop));
        // The whole time is passed in one step, so keys and loop ends lying in between have to be
        // crossed correctly by a single update.
        node->update(c.time);
        const SkeletonBonePose* bone = node->findBone(c.bone);
        ASSERT_NE(bone, nullptr);
        EXPECT_NEAR(bone->rotation, c.rotation, kEps);
        EXPECT_NEAR(bone->x, c.x, kEps);
        EXPECT_NEAR(bone->y, c.y, kEps);
        EXPECT_NEAR(bone->scaleX, c.scaleX, kEps);
        EXPECT_NEAR(bone->scaleY, c.scaleY, kEps);
    }
}

TEST_F(SkeletonNodeTest, SmallStepsLoopLikeOneBigStep) {
    SkeletonNode* node = load();
    ASSERT_NE(node, nullptr);
    ASSERT_TRUE(node->setAnimation(0, "wave", true));
    for (int i = 0; i < 10; ++i) node->update(0.25f);  // 2.5 s: half a second into the second loop
    // For a looping track the reported time is the position within the loop, 2.5 - 2 = 0.5, not
    // the total time played.
    EXPECT_NEAR(node->getTrackTime(0), 0.5f, kEps);
    EXPECT_NEAR(node->findBone("arm")->rotation, 45.f, kEps);
    EXPECT_FALSE(node->isTrackComplete(0));

    // Setting an animation on a track already in use restarts it: the time is back at 0 even
    // though the name is the same.
    ASSERT_TRUE(node->setAnimation(0, "wave", false));
    EXPECT_EQ(node->getTrackTime(0), 0.f);
    node->update(2.5f);
    EXPECT_TRUE(node->isTrackComplete(0));
    EXPECT_EQ(node->getCurrentAnimationName(0), "wave");  // holds its last pose
}

TEST_F(SkeletonNodeTest, LaterTrackReplacesWhatItKeys) {
    SkeletonNode* node = load();
    ASSERT_NE(node, nullptr);
    ASSERT_TRUE(node->setAnimation(0, "walk", true));
    // Both animations key the arm. At 0.5 s "walk" holds it at 10 degrees and "wave" has it at 45,
    // so adding the tracks together would give 55.
    ASSERT_TRUE(node->setAnimation(1, "wave", true));
    EXPECT_EQ(node->getCurrentAnimationName(0), "walk");
    EXPECT_EQ(node->getCurrentAnimationName(1), "wave");
    EXPECT_TRUE(node->isLooping(0));
    node->update(0.5f);
    // The arm follows track 1 alone; the body, keyed only on track 0, still walks.
    EXPECT_NEAR(node->findBone("arm")->rotation, 45.f, kEps);
    EXPECT_NEAR(node->findBone("body")->x, 5.f, kEps);
    EXPECT_NEAR(node->findBone("body")->y, 60.f, kEps);

    // Clearing a track poses the skeleton again at once. The arm falls back to the 10 degrees of
    // track 0 without another update.
    node->clearTrack(1);
    EXPECT_EQ(node->getCurrentAnimationName(1), "");
    EXPECT_FALSE(node->isLooping(1));
    EXPECT_NEAR(node->findBone("arm")->rotation, 10.f, kEps);

    // Unknown names and tracks leave the tracks as they were.
    EXPECT_FALSE(node->setAnimation(1, "dance", true));
    // kTrackCount is one past the last valid index, so this and -1 test both ends of the range.
    EXPECT_FALSE(node->setAnimation(SkeletonNode::kTrackCount, "wave", true));
    EXPECT_FALSE(node->setAnimation(-1, "wave", true));
    EXPECT_EQ(node->getCurrentAnimationName(0), "walk");
    EXPECT_EQ(node->getCurrentAnimationName(1), "");

    // With no tracks left the bones return to the setup pose, while the loaded animations stay
    // available.
    node->clearTracks();
    EXPECT_NEAR(node->findBone("arm")->rotation, 0.f, kEps);
    EXPECT_NEAR(node->findBone("body")->y, 50.f, kEps);
    EXPECT_TRUE(node->hasAnimation("hop"));
    EXPECT_EQ(node->getAnimationNames().size(), 5u);
}

// ---------------------------------------------------------------- bounds and colour

TEST_F(SkeletonNodeTest, BoundingBoxFollowsThePoseAndTheNodeTransform) {
    SkeletonNode* node = load();
    ASSERT_NE(node, nullptr);
    // Torso (-10, 30)-(10, 70) and hand (9, 66)-(21, 74).
    expectRect(node->getBoundingBox(), Rect(-10, 30, 31, 44));

    ASSERT_TRUE(node->setAnimation(0, "wave", false));
    node->update(1.f);  // arm up: the hand stands 8 x 12 around (10, 75)
    // The upright hand spans 6 to 14 across and 69 to 81 up, so the union with the torso is -10 to
    // 14 by 30 to 81, which is 24 x 51.
    expectRect(node->getBoundingBox(), Rect(-10, 30, 24, 51));

    node->setPosition(100, 200);
    node->setScale(2.f);
    // Scale comes before position: -10 * 2 + 100 = 80 and 30 * 2 + 200 = 260, with the size
    // doubled to 48 x 102.
    expectRect(node->getBoundingBox(), Rect(80, 260, 48, 102));

    node->setScale(1.f);
    node->setRotation(90.f);  // clockwise: (x, y) -> (y, -x) about the position
    // The y range 30 to 81 becomes x from 130 to 181, and the x range -10 to 14 becomes y from 186
    // to 210.
    expectRect(node->getBoundingBox(), Rect(130, 186, 51, 24));
    EXPECT_TRUE(node->getBoundingBox().containsPoint(Vec2(150, 200)));
    // The node's own position lies outside its box, because the box follows the drawn quads and
    // does not include the origin.
    EXPECT_FALSE(node->getBoundingBox().containsPoint(Vec2(100, 200)));

    node->setRotation(0.f);
    node->setAttachment("body", "");
    node->setAttachment("arm", "");
    // With nothing to draw the box shrinks to an empty rectangle at the node's position, not at
    // the scene's origin.
    EXPECT_EQ(node->getBoundingBox(), Rect(100, 200, 0, 0));
}

TEST_F(SkeletonNodeTest, OpacityAndColourReachEveryQuad) {
    // Taken before load(), because the frame run inside drains the autorelease pool and would
    // release a node that nothing holds yet.
    Scene* scene = runningScene();
    SkeletonNode* node = load();
    ASSERT_NE(node, nullptr);
    std::vector<SkeletonQuad> quads;
    node->setOpacity(128);
    node->setColor(Color3B(255, 128, 0));
    node->collectQuads(quads);
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_EQ(quads[0].color, Color4B(255, 128, 0, 128));
    // Node and slot colours multiply channel by channel: green is 0 * 128 / 255 = 0 and alpha is
    // 128 * 128 / 255, about 64.
    EXPECT_EQ(quads[1].color, Color4B(255, 0, 0, 64));  // the slot's own half alpha too

    // A fade runs on the node like on any picture.
    node->setColor(Color3B::WHITE);
    scene->addChild(node);
    node->setOpacity(0);
    node->runAction(FadeIn::create(0.5f));
    // Forty frames are about 0.67 s, past the end of the 0.5 s fade, so the final value is tested
    // and not one on the way.
    for (int i = 0; i < 40; ++i) Director::getInstance()->mainLoop(1.f / 60.f);
    node->collectQuads(quads);
    EXPECT_EQ(quads[0].color.a, 255);
    EXPECT_EQ(quads[1].color.a, 128);
    node->runAction(FadeTo::create(0.25f, 0));
    for (int i = 0; i < 30; ++i) Director::getInstance()->mainLoop(1.f / 60.f);
    // Both quads are read at alpha 0, so collectQuads has to go on listing pictures that are fully
    // transparent.
    node->collectQuads(quads);
    EXPECT_EQ(quads[0].color.a, 0);
    EXPECT_EQ(quads[1].color.a, 0);
}

// ---------------------------------------------------------------- scheduling

TEST_F(SkeletonNodeTest, AdvancesOnItsOwnScheduleUntilUnscheduled) {
    Scene* scene = runningScene();
    SkeletonNode* node = load();
    ASSERT_NE(node, nullptr);
    // The frames below run while the node has no parent, and they drain the autorelease pool.
    // Without this reference the node would be gone before addChild.
    RefPtr<SkeletonNode> held = node;
    ASSERT_TRUE(node->setAnimation(0, "wave", true));
    for (int i = 0; i < 5; ++i) Director::getInstance()->mainLoop(1.f / 60.f);
    EXPECT_EQ(node->getTrackTime(0), 0.f);  // outside the scene nothing advances it

    scene->addChild(node);
    for (int i = 0; i < 31; ++i) Director::getInstance()->mainLoop(1.f / 60.f);
    // The first frame after scheduling starts the clock; thirty frames follow.
    EXPECT_NEAR(node->getTrackTime(0), 0.5f, kEps);
    // The wider tolerance follows from the speed: "wave" turns 90 degrees a second, so a time
    // error of kEps alone is already 0.09 degrees.
    EXPECT_NEAR(node->findBone("arm")->rotation, 45.f, 0.1f);

    // This stops the node's own update too. Had it kept running, the thirty frames below would
    // bring the track to about 1 s and the arm to 90 degrees.
    node->unscheduleAllCallbacks();
    const float frozen = node->getTrackTime(0);
    for (int i = 0; i < 30; ++i) Director::getInstance()->mainLoop(1.f / 60.f);
    EXPECT_EQ(node->getTrackTime(0), frozen);
    EXPECT_NEAR(node->findBone("arm")->rotation, 45.f, 0.1f);
}

// ---------------------------------------------------------------- bad files

TEST_F(SkeletonNodeTest, MissingOrMalformedFilesGiveNoNodeAndOneLogLine) {
    // The brackets balance, so this is well-formed JSON, but a parser that calls itself once per
    // level could run out of stack. The expected outcome is the ordinary one: no node and a line
    // about the top level.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    struct Case {
        const char* what;
        std::string json;
        std::string atlas;
        const char* logged;
    };
    const std::string atlas = kFigureAtlas;
    // Left without its closing brace on purpose: each case that uses it appends a further member
    // and then the brace.
    const std::string bonesOnly = R"({"bones": [{"name": "root"}])";
    // Each row breaks one thing and names a fragment of the line it should cause. "later parent"
    // shows that a parent must be listed before its children, and the last row gives an atlas with
    // only the torso, so the hand's region "paw" can't be found.
    const Case cases[] = {
        {"not JSON", "{\"bones\": [", atlas, "JSON error"},
        {"deeply nested", deep, atlas, "top level"},
        {"no bones", "{}", atlas, "bones"},
        {"bone not an object", R"({"bones": [3]})", atlas, "bone 0"},
        {"bone without a name", R"({"bones": [{"x": 1}]})", atlas, "no name"},
        {"text for a number", R"({"bones": [{"name": "root", "x": "1"}]})", atlas, "root.x"},
        {"later parent", R"({"bones": [{"name": "a", "parent": "b"}, {"name": "b"}]})", atlas, "parent"},
        {"slot on no bone", bonesOnly + R"(, "slots": [{"name": "s", "bone": "nope"}]})", atlas, "no bone"},
        {"bad colour", bonesOnly + R"(, "slots": [{"name": "s", "bone": "root", "color": "red"}]})", atlas,
         "color"},
        {"skin for no slot", bonesOnly + R"(, "skins": {"default": {"s": {}}}})", atlas, "unknown slot"},
        {"attachment not an object",
         bonesOnly + R"(, "slots": [{"name": "s", "bone": "root"}], "skins": {"default": {"s": {"a": 1}}}})", atlas,
         "attachment s/a"},
        {"keys not an array", bonesOnly + R"(, "animations": {"a": {"bones": {"root": {"rotate": {}}}}}})", atlas,
         "not an array"},
        {"time as text", bonesOnly + R"(, "animations": {"a": {"bones": {"root": {"rotate": [{"time": "1"}]}}}}})",
         atlas, "time"},
        {"unknown curve", bonesOnly + R"(, "animations": {"a": {"bones": {"root": {"scale": [{"curve": {}}]}}}}})",
         atlas, "curve"},
        {"animated bone missing", bonesOnly + R"(, "animations": {"a": {"bones": {"tail": {}}}}})", atlas,
         "unknown bone"},
        {"atlas without a page", kFigureJson, "", "no page"},
        {"atlas region without bounds", kFigureJson, "figure.png\ntorso\n  rotate: false\n", "position and size"},
        {"region the atlas lacks", kFigureJson, "figure.png\ntorso\n  bounds: 0, 0, 20, 40\n", "paw"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log::clearCaptured();
        EXPECT_EQ(load(c.json, c.atlas), nullptr);
        const auto lines = log::captured();
        // Exactly one line: a bad file is reported once, without follow-up messages. The assertion
        // is fatal because lines[0] is read next.
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].channel, log::Entry::Channel::Engine);
        EXPECT_NE(lines[0].text.find("SkeletonNode"), std::string::npos) << lines[0].text;
        EXPECT_NE(lines[0].text.find(c.logged), std::string::npos) << lines[0].text;
    }

    // Missing files and pictures are named in the line.
    write("figures/figure.json", kFigureJson);
    write("figures/figure.atlas", kFigureAtlas);
    // The region itself is valid, so the missing page picture is the only reason for this atlas to
    // fail.
    write("figures/nopage.atlas", std::string("absent.png\n") + "torso\n  bounds: 0, 0, 1, 1\n");
    const struct {
        const char* json;
        const char* atlas;
        float scale;
        const char* logged;
    } files[] = {
        {"figures/none.json", "figures/figure.atlas", 1.f, "none.json"},
        {"figures/figure.json", "figures/none.atlas", 1.f, "none.atlas"},
        {"", "figures/figure.atlas", 1.f, "skeleton file"},
        {"figures/figure.json", "figures/figure.atlas", 0.f, "scale"},
        {"figures/figure.json", "figures/nopage.atlas", 1.f, "absent.png"},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.logged);
        log::clearCaptured();
        EXPECT_EQ(SkeletonNode::createWithFile(f.json, f.atlas, f.scale), nullptr);
        // Other parts of the engine may log a missing file as well, so this loop doesn't count
        // lines. It wants one that names both SkeletonNode and the culprit.
        bool named = false;
        for (const auto& e : log::captured())
            named = named || (e.text.find("SkeletonNode") != std::string::npos &&
                              e.text.find(f.logged) != std::string::npos);
        EXPECT_TRUE(named);
    }
}

TEST_F(SkeletonNodeTest, DrawsItsQuadsThroughTheWorldTransform) {
    SkeletonNode* node = load();
    ASSERT_NE(node, nullptr);
    node->setPosition(200.f, 100.f);
    node->setScale(2.f);
    std::vector<SkeletonQuad> quads;
    node->collectQuads(quads);
    NullRenderer renderer;
    renderer.beginFrame(FrameSetup{});
    // The node has no parent, so its node-to-parent transform serves as its world transform.
    node->draw(renderer, node->getNodeToParentTransform());
    // One draw call per quad and in the same order, which lets the loop pair them by index.
    ASSERT_EQ(renderer.calls().size(), quads.size());
    for (std::size_t i = 0; i < quads.size(); ++i) {
        const DrawCall& call = renderer.calls()[i];
        EXPECT_EQ(call.texture, quads[i].texture);
        for (std::size_t k = 0; k < 4; ++k) {
            // Without rotation the transform is just scale and shift: the torso's bottom left
            // corner (-10, 30) lands at (180, 160).
            EXPECT_NEAR(call.quad.v[k].position.x, 200.f + 2.f * quads[i].corners[k].x, kEps);
            EXPECT_NEAR(call.quad.v[k].position.y, 100.f + 2.f * quads[i].corners[k].y, kEps);
            EXPECT_EQ(call.quad.v[k].uv, quads[i].uv[k]);
        }
    }
}
