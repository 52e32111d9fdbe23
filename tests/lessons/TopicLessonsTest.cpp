// The explore and page scenes of the pillars of faith, the angels, the Arabic letters and
// numerals, the prophets and the caliphs, from one table of what each topic must do: every
// item's place and scale at the three widths, every item's tap with the page it opens and
// the sounds heard on the way, overlapping items going to the lower number, Mode and
// Back with their sounds, and the page scene's opening, end buttons and taps.

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "core/CustomVar.h"
#include "lessons/Scene2RukunIman1.h"
#include "lessons/Scene2RukunIman2.h"
#include "lessons/Scene3MalaikatdanTugasnya1.h"
#include "lessons/Scene3MalaikatdanTugasnya2.h"
#include "lessons/Scene4HurufArab1.h"
#include "lessons/Scene4HurufArab2.h"
#include "lessons/Scene5AngkaArab1.h"
#include "lessons/Scene5AngkaArab2.h"
#include "lessons/Scene6Nabi1.h"
#include "lessons/Scene6Nabi2.h"
#include "lessons/Scene8KhulafaurRasyidin1.h"
#include "lessons/Scene8KhulafaurRasyidin2.h"
#include "lessons/TopicFixture.h"
#include "ui/Menu.h"

using namespace engine;
using namespace lessontest;

namespace {

// Runs six pairs of explore and page scenes through the same checks, with one table row per topic
// for what it must show and play. The test parameter is an index into topics(), and topic()
// fetches that row, so the test bodies hold no topic's own values. explore() and pagesAt() open
// the row's scenes; a test then taps, lets time run and compares sounds, positions and the
// incoming scene with the row. The page to open is passed through the global CustomVar::page. Item
// and page numbers count from 1, while sprite arrays and currentPage() count from 0, hence the
// many k - 1.
struct Topic {
    const char* explore;  // class names
    const char* pages;
    Scene* (*exploreScene)();
    Scene* (*pageScene)();
    int count;
    const char* title;
    // Item k's picture, design point and scale.
    std::function<std::string(int)> picture;
    // Given in design coordinates. The tests add rel() to x for the screen width and leave y as it
    // is.
    std::function<Vec2(int)> at;
    float scale;
    // The scale expected at the end of successive bounce steps. The last value equals the resting
    // scale, so the item ends as it began.
    std::vector<float> pulse;
    // Item numbers in the order they are drawn.
    std::vector<int> drawOrder;
    // The explore scene's leaving sound for page k ("" none), and the page's sound.
    std::function<std::string(int)> leaving;
    // The same sound is expected on a tap on the page and on arriving there with Next.
    std::function<std::string(int)> pageSound;
    // True for the two topics without a leaving sound, false for the four that have one. Either
    // way a tapped item's voice is heard once on the way to its page: from the closing explore
    // scene or from the opening page scene.
    bool pageOpensWithSound;
    // Per page: the design point of each of its page arrays, and which take taps.
    std::vector<Vec2> arrays;
    // Runs parallel to arrays: touches[a] belongs to arrays[a] and to pageSprites[a] in the scene.
    std::vector<bool> touches;
};

std::vector<int> inOrder(int n) {
    std::vector<int> v;
    for (int k = 1; k <= n; ++k) v.push_back(k);
    return v;
}
// Rows of `perRow` numbered right to left, drawn left to right.
std::vector<int> rowsDrawnLeftToRight(int n, int perRow) {
    // For n = 20 and perRow = 5 this gives 5, 4, 3, 2, 1, then 10 down to 6, and so on to 16. n
    // must be a multiple of perRow, or the last row would hold numbers above n.
    std::vector<int> v;
    for (int row = 0; row * perRow < n; ++row)
        for (int k = row * perRow + perRow; k > row * perRow; --k) v.push_back(k);
    return v;
}
std::function<std::string(int)> numbered(const std::string& before, const std::string& after) {
    // Both strings are captured by copy, because the callable is kept in the static table long
    // after the arguments are gone.
    return [before, after](int k) { return before + std::to_string(k) + after; };
}
std::function<std::string(int)> none() {
    // A callable that returns "" rather than an empty std::function, which would throw when
    // leavingFor() calls it.
    return [](int) { return std::string(); };
}

// Rows of four, four and two. Angels 9 and 10 share their x with 6 and 7, so the overlap test
// pairs 6 with 9 and 7 with 10.
const Vec2 kAngels[] = {{280, 510}, {435, 510}, {590, 510}, {745, 510}, {280, 380},
                        {435, 380}, {590, 380}, {745, 380}, {435, 250}, {590, 250}};
const Vec2 kFaith[] = {{358, 455}, {519, 455}, {680, 455}, {358, 285}, {519, 285}, {680, 285}};

// Built on the first call, so the name generators and the tests can use it without depending on
// the order of static initialisation. The position of a row is its test parameter: a new row is
// tested only if Range(0, 6) grows in all three instantiations.
const std::vector<Topic>& topics() {
    static const std::vector<Topic> t = {
        {"Scene2RukunIman1", "Scene2RukunIman2", &Scene2RukunIman1::scene, &Scene2RukunIman2::scene, 6,
         "TitleRukunIman.png", numbered("RukunImanNomor", ".png"), [](int k) { return kFaith[k - 1]; }, 1.f,
         {0.8f, 1.2f, 0.8f, 1.2f, 1.f}, inOrder(6), none(), numbered("v:iman", ""), true,
         {{512, 396}, {321, 396}}, {true, true}},
        {"Scene3MalaikatdanTugasnya1", "Scene3MalaikatdanTugasnya2", &Scene3MalaikatdanTugasnya1::scene,
         &Scene3MalaikatdanTugasnya2::scene, 10, "TitleMalaikatDanTugasnya.png", numbered("Malaikat", ".png"),
         [](int k) { return kAngels[k - 1]; }, 0.4f, {0.3f, 0.5f, 0.3f, 0.5f, 0.4f}, inOrder(10), none(),
         numbered("v:malaikat", ""), true, {{512, 384}}, {true}},
        {"Scene4HurufArab1", "Scene4HurufArab2", &Scene4HurufArab1::scene, &Scene4HurufArab2::scene, 28,
         "TitleHurufArab.png", numbered("HurufArab", ".png"),
         [](int k) {
             // Letter 1 is at the right end of the top row and numbers grow leftwards, seven to a
             // row. Letter 9 has (9 - 1) % 7 = 1 and (9 - 1) / 7 = 1, so it stands at x = 774 - 87
             // = 687, y = 426.
             const float ys[] = {518, 426, 339, 250};
             return Vec2(774.f - 87.f * static_cast<float>((k - 1) % 7), ys[(k - 1) / 7]);
         },
         0.25f, {0.2f, 0.3f, 0.2f, 0.3f, 0.25f}, rowsDrawnLeftToRight(28, 7), numbered("e:hijaiyah", ""),
         numbered("e:hijaiyah", ""), false, {{512, 384}}, {true}},
        {"Scene5AngkaArab1", "Scene5AngkaArab2", &Scene5AngkaArab1::scene, &Scene5AngkaArab2::scene, 20,
         "TitleAngkaArab.png", numbered("Angka", ".png"),
         [](int k) {
             // Right to left again, five to a row: numeral 12 is in column 1 of row 2, at x = 705
             // - 96 = 609, y = 342.
             const float ys[] = {514, 427, 342, 255};
             return Vec2(705.f - 96.f * static_cast<float>((k - 1) % 5), ys[(k - 1) / 5]);
         },
         0.25f, {0.2f, 0.3f, 0.2f, 0.3f, 0.25f}, rowsDrawnLeftToRight(20, 5), numbered("e:angka", ""),
         numbered("e:angka", ""), false, {{512, 396}}, {true}},
        {"Scene6Nabi1", "Scene6Nabi2", &Scene6Nabi1::scene, &Scene6Nabi2::scene, 25, "TitleNabiDanRasul.png",
         numbered("Nabi", ".png"),
         [](int k) {
             // Unlike the letters and numerals, these run left to right. Number 13 is in column 2
             // of row 2, at x = 340 + 172 = 512, y = 384.
             const float ys[] = {547, 464, 384, 304, 224};
             return Vec2(340.f + 86.f * static_cast<float>((k - 1) % 5), ys[(k - 1) / 5]);
         },
         0.18f, {0.16f, 0.2f, 0.16f, 0.2f, 0.18f}, inOrder(25), numbered("v:nabi", ""), numbered("v:nabi", ""),
         false, {{512, 384}}, {true}},
        {"Scene8KhulafaurRasyidin1", "Scene8KhulafaurRasyidin2", &Scene8KhulafaurRasyidin1::scene,
         &Scene8KhulafaurRasyidin2::scene, 4, "TitleKhulafaurRasyidin.png",
         [](int k) { return std::string(kCaliphPortraits[k - 1]); },
         [](int k) { return Vec2(512.f, 515.f - 88.f * static_cast<float>(k - 1)); }, 1.f,
         {0.8f, 1.2f, 0.8f, 1.2f, 1.f}, inOrder(4), numbered("e:khulafaur", ""), numbered("e:khulafaur", ""),
         false, {{512, 322}, {512, 520}}, {false, true}},
    };
    return t;
}

// The explore class name serves as the test name, since it is unique among the rows and has just
// the letters and digits that GoogleTest accepts.
std::string topicName(const ::testing::TestParamInfo<std::size_t>& info) { return topics()[info.param].explore; }

class TopicTest : public TopicFixture, public ::testing::WithParamInterface<std::size_t> {
protected:
    // The defaults let GoogleTest construct the fixture without arguments, while TopicOverlapTest
    // passes its own width and picture size.
    explicit TopicTest(float width = 1366.f, int itemSize = 0) : TopicFixture(width, itemSize) {}
    const Topic& topic() const { return topics()[GetParam()]; }

    // Gives null when the opened layer is of another class, so callers assert on the result before
    // using it. The same holds for pagesAt().
    LessonExploreScene* explore() { return dynamic_cast<LessonExploreScene*>(open(topic().exploreScene)); }
    LessonPageScene* pagesAt(int page) {
        // Has to be set before the scene is opened, as this is how the scene learns which page to
        // show first.
        CustomVar::page = page;
        return dynamic_cast<LessonPageScene*>(open(topic().pageScene));
    }
    // The node of page `page` (1-based) that takes its taps.
    Sprite* touchArea(LessonPageScene* s, int page) {
        // Returns the first array marked as taking taps. For the pillars, where both arrays do,
        // that is array 0.
        for (std::size_t a = 0; a < topic().touches.size(); ++a)
            if (topic().touches[a]) return s->pageSprites[a][static_cast<std::size_t>(page - 1)];
        return nullptr;
    }
    // The sounds of leaving for page k: the stop of the closing, then the leaving sound.
    std::vector<std::string> leavingFor(int k) const {
        std::vector<std::string> v = {"stop"};
        // For page 13 of the prophets the result is "stop", "v:nabi13"; for the pillars and the
        // angels it is just "stop".
        if (!topic().leaving(k).empty()) v.push_back(topic().leaving(k));
        return v;
    }
};

INSTANTIATE_TEST_SUITE_P(Topics, TopicTest, ::testing::Range<std::size_t>(0, 6), topicName);

// ---------------------------------------------------------------- the explore scene

TEST_P(TopicTest, EveryItemTapBouncesItAndOpensItsPageWithItsSound) {
    for (int k = 1; k <= topic().count; ++k) {
        SCOPED_TRACE(k);
        // The log is emptied before the scene opens, so the comparisons below see this item's
        // sounds and none from the round before.
        h->audio().clear();
        LessonExploreScene* s = explore();
        ASSERT_NE(s, nullptr);
        EXPECT_TRUE(logged(topic().explore));
        Sprite* item = s->itemSprites[static_cast<std::size_t>(k - 1)];
        tapAt(0.2, item);
        // The page number is set by the tap itself, before the bounce has run.
        EXPECT_EQ(CustomVar::page, k);
        EXPECT_EQ(sounds(), std::vector<std::string>{"e:touch"});
        const double tapped = lastSoundTime();
        // The bounce's steps start the frame after the touch sound.
        for (std::size_t j = 0; j < topic().pulse.size(); ++j) {
            // Step j ends j + 1 pulse steps after the bounce began. The run stops on a frame near
            // that moment rather than exactly on it, hence the tolerance on the scale.
            runTo(tapped + kFrame + LessonScene::kPulseStep * static_cast<double>(j + 1));
            EXPECT_NEAR(item->getScale(), topic().pulse[j], 0.02f) << "step " << j + 1;
        }
        h->frames(2);
        ASSERT_NE(transition(), nullptr);
        EXPECT_EQ(incoming(), topic().pages);
        EXPECT_EQ(transition()->getKind(), TransitionScene::Kind::SlideInFromTop);
        EXPECT_FLOAT_EQ(transition()->getDuration(), 0.5f);
        auto* pages = incomingAs<LessonPageScene>();
        ASSERT_NE(pages, nullptr);
        EXPECT_EQ(pages->targetPage(), k);
        // The leaving sound as the transition starts, and the page's opening voice, if any.
        std::vector<std::string> expected = {"e:touch"};
        for (const std::string& x : leavingFor(k)) expected.push_back(x);
        if (topic().pageOpensWithSound) expected.push_back(topic().pageSound(k));
        EXPECT_EQ(sounds(), expected);
        // Going from items to pages must ask for no interstitial, whereas Back to the map must ask
        // for at least one.
        EXPECT_EQ(interstitialRequests(), 0);
        finishTransition();
        // Compared again once the transition is over, to catch a voice that is repeated or comes
        // late.
        EXPECT_EQ(sounds(), expected);
    }
}

TEST_P(TopicTest, ModeOpensPageOneAndBackFadesToTheMapWithoutItemSound) {
    h->audio().clear();
    LessonExploreScene* s = explore();
    ASSERT_NE(s, nullptr);
    tapAt(0.6, s->buttonMode);
    // The leaving sound is started after the closing's stop, and the touch right after it.
    std::vector<std::string> expected = leavingFor(1);
    expected.push_back("e:touch");
    // Goes in before the touch, because the page scene starts its voice while it is being built.
    // The order is therefore the same for both kinds of topic: the pillars give "stop", "v:iman1",
    // "e:touch" and the prophets "stop", "v:nabi1", "e:touch".
    if (topic().pageOpensWithSound) expected.insert(expected.end() - 1, topic().pageSound(1));
    EXPECT_EQ(sounds(0.0), expected);
    h->frames(1);
    // The -1 turns a missing or wrong scene into a failed comparison instead of a null
    // dereference.
    EXPECT_EQ(incomingAs<LessonPageScene>() ? incomingAs<LessonPageScene>()->targetPage() : -1, 1);
    finishTransition();

    // Sounds and host calls of the Mode half are dropped here, so that the interstitial count
    // below belongs to Back alone.
    h->audio().clear();
    host.clearCalls();
    s = explore();
    ASSERT_NE(s, nullptr);
    tapAt(0.6, s->buttonBack);
    EXPECT_EQ(sounds(0.0), (std::vector<std::string>{"stop", "e:touch"}));
    h->frames(1);
    EXPECT_EQ(incoming(), "SceneMap");
    EXPECT_EQ(transition()->getKind(), TransitionScene::Kind::Fade);
    EXPECT_GE(interstitialRequests(), 1);
}

TEST_P(TopicTest, TouchOffTheItemsIsTakenAndDoesNothing) {
    h->audio().clear();
    LessonExploreScene* s = explore();
    ASSERT_NE(s, nullptr);
    runTo(0.6);
    // The panel's bottom left corner, and the sky above it.
    for (const Vec2 p : {Vec2(rel() + 90.f, 140.f), Vec2(rel() + 100.f, 650.f)}) h->tap(p);
    // Long enough to pass the question's time: 0.6 s plus 1.5 s is beyond 1.78 s.
    h->seconds(1.5);
    EXPECT_EQ(transition(), nullptr);
    EXPECT_EQ(CustomVar::page, 1);
    EXPECT_FALSE(s->frozen);
    // Only the pillars of faith speak, their question at 1.78 s.
    const std::vector<std::string> question = {"stop", "v:iman_quest"};
    EXPECT_TRUE(sounds().empty() || sounds() == question) << ::testing::PrintToString(sounds());
}

// ---------------------------------------------------------------- the page scene

TEST_P(TopicTest, PageSceneOpensAtTheHandedPageWithItsEndButtonHidden) {
    const int n = topic().count;
    // The first page, one with neighbours on both sides, and the last. With at least four pages in
    // a topic, page 2 shows both arrows, page 1 hides Previous and page n hides Next.
    for (const int page : {1, 2, n}) {
        SCOPED_TRACE(page);
        h->audio().clear();
        LessonPageScene* s = pagesAt(page);
        ASSERT_NE(s, nullptr);
        EXPECT_TRUE(logged(topic().pages));
        ASSERT_EQ(s->pagePanels.size(), static_cast<std::size_t>(n));
        EXPECT_EQ(s->currentPage(), page - 1);
        EXPECT_EQ(s->buttons, (std::vector<MenuItemSprite*>{s->buttonBack, s->buttonMode, s->buttonNext,
                                                             s->buttonPrevious}));
        EXPECT_EQ(s->buttonPrevious->isVisible(), page > 1);
        EXPECT_EQ(s->buttonNext->isVisible(), page < n);
        EXPECT_EQ(s->title->getPictureName(), topic().title);
        const std::vector<std::string> opening =
            topic().pageOpensWithSound ? std::vector<std::string>{topic().pageSound(page)} : std::vector<std::string>{};
        EXPECT_EQ(sounds(), opening);
        runTo(1.0);
        // A second later the list is unchanged, so the opening voice is neither repeated nor
        // delayed.
        EXPECT_EQ(sounds(), opening);
    }
}

TEST_P(TopicTest, NextToTheLastPageSpeaksItAndHidesNext) {
    const int n = topic().count;
    h->audio().clear();
    LessonPageScene* s = pagesAt(n - 1);
    ASSERT_NE(s, nullptr);
    runTo(0.5);
    // Drops the opening voice of the topics that have one, leaving what the press causes.
    h->audio().clear();
    press(s->buttonNext);
    const double pressed = lastSoundTime();
    EXPECT_EQ(sounds(), std::vector<std::string>{"e:touch"});
    h->seconds(1.0);
    EXPECT_EQ(sounds(), (std::vector<std::string>{"e:touch", "stop", topic().pageSound(n)}));
    const auto& events = h->audio().events();
    ASSERT_FALSE(events.empty());
    // Event times are absolute while pressed counts from start, so start is subtracted before the
    // two are compared. The new page's voice is due 0.6 s after the press.
    EXPECT_NEAR(events.back().time - start - pressed, 0.6, kSlack);
    EXPECT_EQ(s->currentPage(), n - 1);
    EXPECT_FALSE(s->buttonNext->isVisible());
    // Where the hidden Next stood a tap does nothing.
    h->audio().clear();
    press(s->buttonNext);
    h->seconds(1.0);
    EXPECT_TRUE(sounds().empty());
    EXPECT_EQ(s->currentPage(), n - 1);
}

TEST_P(TopicTest, OnlyTheCurrentPagesTouchAreaAnswersATap) {
    // The table's topics have four pages or more, so this picks page 3, which has a neighbour on
    // either side.
    const int page = topic().count > 2 ? 3 : 2;
    LessonPageScene* s = pagesAt(page);
    ASSERT_NE(s, nullptr);
    runTo(0.6);
    h->audio().clear();
    // Nodes that take no taps, and the panel beside the picture.
    for (std::size_t a = 0; a < topic().touches.size(); ++a)
        if (!topic().touches[a]) tapOn(s->pageSprites[a][static_cast<std::size_t>(page - 1)]);
    // Together with the loop above, this shows that a tap outside the touch area neither plays a
    // sound nor freezes the scene. Among the topics, just the caliphs' text is a node without
    // taps.
    h->tap(Vec2(rel() + 120.f, 180.f));
    EXPECT_TRUE(sounds().empty());
    EXPECT_FALSE(s->frozen);

    Sprite* area = touchArea(s, page);
    ASSERT_NE(area, nullptr);
    tapOn(area);
    // A tap on a page speaks without the "e:touch" that buttons and items give. The stop comes
    // first, so a voice still playing is cut off.
    EXPECT_EQ(sounds(), (std::vector<std::string>{"stop", topic().pageSound(page)}));
    EXPECT_TRUE(s->frozen);
    h->seconds(0.1);
    for (std::size_t a = 0; a < topic().touches.size(); ++a)
        if (topic().touches[a]) {
            // Checked for the arrays that take taps, not just the tapped one: on a pillar's page
            // the picture and the badge shrink together.
            EXPECT_LT(s->pageSprites[a][static_cast<std::size_t>(page - 1)]->getScale(), 1.f) << "array " << a;
        }
    // By 0.9 s after the tap the bounce is over, the scene accepts input again and the node is
    // back at scale 1, whatever the scale of the topic's explore items.
    h->seconds(0.8);
    EXPECT_FALSE(s->frozen);
    EXPECT_FLOAT_EQ(area->getScale(), 1.f);
}

TEST_P(TopicTest, BackAndModeOfThePagesReturnToAFreshExploreScene) {
    for (const bool mode : {false, true}) {
        SCOPED_TRACE(mode ? "mode" : "back");
        host.clearCalls();
        LessonPageScene* s = pagesAt(2);
        ASSERT_NE(s, nullptr);
        runTo(0.6);
        h->audio().clear();
        press(mode ? s->buttonMode : s->buttonBack);
        EXPECT_EQ(sounds(), (std::vector<std::string>{"stop", "e:touch"}));
        h->frames(1);
        EXPECT_EQ(incoming(), topic().explore);
        EXPECT_EQ(transition()->getKind(), TransitionScene::Kind::SlideInFromTop);
        EXPECT_EQ(interstitialRequests(), 0);
        // pagesAt() had set this to 2, so the value 1 shows that the way back resets it.
        EXPECT_EQ(CustomVar::page, 1);
        finishTransition();
        EXPECT_EQ(sounds(), (std::vector<std::string>{"stop", "e:touch"}));
    }
}

// ---------------------------------------------------------------- places at each width

class TopicPlacesTest : public TopicFixture,
                        public ::testing::WithParamInterface<std::tuple<std::size_t, float>> {
protected:
    // GoogleTest sets the parameter before it constructs the fixture, so the width can already be
    // read here.
    TopicPlacesTest() : TopicFixture(std::get<1>(GetParam())) {}
    const Topic& topic() const { return topics()[std::get<0>(GetParam())]; }
};

std::string placesName(const ::testing::TestParamInfo<std::tuple<std::size_t, float>>& info) {
    // Test names must be unique within the suite, so the width is added to the topic. It is
    // wrapped in a float parameter info to reuse widthName().
    return std::string(topics()[std::get<0>(info.param)].explore) + "_" +
           widthName(::testing::TestParamInfo<float>(std::get<1>(info.param), info.index));
}

INSTANTIATE_TEST_SUITE_P(TopicsAndWidths, TopicPlacesTest,
                         ::testing::Combine(::testing::Range<std::size_t>(0, 6), ::testing::ValuesIn(kWidths)),
                         placesName);

TEST_P(TopicPlacesTest, ItemsStandAtTheirPointsInDrawOrderBeforeTheTitle) {
    auto* s = dynamic_cast<LessonExploreScene*>(open(topic().exploreScene));
    ASSERT_NE(s, nullptr);
    const float r = rel();
    ASSERT_EQ(s->itemSprites.size(), static_cast<std::size_t>(topic().count));
    for (int k = 1; k <= topic().count; ++k) {
        const Sprite* item = s->itemSprites[static_cast<std::size_t>(k - 1)];
        const Vec2 at = topic().at(k);
        EXPECT_EQ(item->getPosition(), Vec2(r + at.x, at.y)) << k;
        EXPECT_FLOAT_EQ(item->getScale(), topic().scale) << k;
        EXPECT_EQ(item->getPictureName(), topic().picture(k)) << k;
    }
    // Panel, the items in their draw order, then the title, right after the title panel.
    const auto& children = s->getChildren();
    // Becomes the index of the title panel among the children, and is then stepped forward once
    // per expected node.
    std::size_t i = 0;
    while (i < children.size() && children[i] != s->titlePanel) ++i;
    // The panel, count items and the title follow the title panel, so the title is at i + count +
    // 2: for the four caliphs, i + 6. This also fails if the title panel was not found, as i is
    // then the size of the list.
    ASSERT_LT(i + topic().count + 2, children.size());
    EXPECT_EQ(children[++i], s->panel);
    // itemSprites is indexed by item number, not by drawing order. For the letters, the first
    // child after the panel is item 7, then 6.
    for (int k : topic().drawOrder) EXPECT_EQ(children[++i], s->itemSprites[static_cast<std::size_t>(k - 1)]) << k;
    EXPECT_EQ(children[++i], s->title);
    EXPECT_EQ(s->title->getPosition(), Vec2(r + 512, 720));
    EXPECT_EQ(s->title->getPictureName(), topic().title);
}

TEST_P(TopicPlacesTest, PagesLieOneWidthApartWithTheHandedPageAtTheCentre) {
    const int n = topic().count;
    for (const int page : {1, n}) {
        SCOPED_TRACE(page);
        CustomVar::page = page;
        auto* s = dynamic_cast<LessonPageScene*>(open(topic().pageScene));
        ASSERT_NE(s, nullptr);
        for (int i = 0; i < n; ++i) {
            const auto at = static_cast<std::size_t>(i);
            // With four pages, page 4 handed over and a width of 1366, page 1 lies at 1366 * (0 -
            // 3) = -4098 from the centre.
            const float offset = width() * static_cast<float>(i - (page - 1));
            EXPECT_NEAR(s->pagePanels[at]->getPositionX(), centre() + offset, 0.01f) << i + 1;
            EXPECT_EQ(s->pagePanels[at]->getPositionY(), 384.f);
            EXPECT_EQ(s->pagePanels[at]->getLocalZOrder(), 1);
            for (std::size_t a = 0; a < topic().arrays.size(); ++a) {
                const Sprite* node = s->pageSprites[a][at];
                EXPECT_NEAR(node->getPositionX(), rel() + topic().arrays[a].x + offset, 0.01f) << i + 1;
                EXPECT_EQ(node->getPositionY(), topic().arrays[a].y) << i + 1;
                EXPECT_EQ(node->getLocalZOrder(), 1);
            }
        }
        // Exact, unlike the tolerance in the loop above: the page on show must have no rounding
        // error at all.
        EXPECT_EQ(s->pagePanels[static_cast<std::size_t>(page - 1)]->getPositionX(), centre());
        // Next from the first page brings page 2 to the centre exactly, at any width.
        if (page == 1) {
            s->buttonNext->activate();
            h->seconds(1.0);
            EXPECT_EQ(s->currentPage(), 1);
            EXPECT_EQ(s->pagePanels[1]->getPositionX(), centre());
        }
    }
}

// ---------------------------------------------------------------- overlaps

class TopicOverlapTest : public TopicTest {
protected:
    // Every item picture 600 square: each overlaps its neighbours in its row and column.
    TopicOverlapTest() : TopicTest(1228.8f, 600) {}
};

// TEST_P cases belong to the suite they name, so the tests of TopicTest are not run again here
// with the large pictures.
INSTANTIATE_TEST_SUITE_P(Topics, TopicOverlapTest, ::testing::Range<std::size_t>(0, 6), topicName);

TEST_P(TopicOverlapTest, WhereTwoItemsOverlapTheLowerNumberTakesTheTap) {
    const int n = topic().count;
    // Each item with the next one in its row and with the one below it, where there are.
    std::vector<std::pair<int, int>> pairs;
    for (int k = 1; k < n; ++k) {
        if (topic().at(k + 1).y == topic().at(k).y) pairs.push_back({k, k + 1});
        // Numbers grow down a column, so the first match is the nearest item below and the search
        // stops there. Prophet 1 is paired with 2 and 6; the caliphs, in a single column, give
        // 1-2, 2-3 and 3-4.
        for (int j = k + 1; j <= n; ++j)
            if (topic().at(j).x == topic().at(k).x && topic().at(j).y < topic().at(k).y) {
                pairs.push_back({k, j});
                break;
            }
    }
    for (const auto& [a, b] : pairs) {
        SCOPED_TRACE(std::to_string(a) + " and " + std::to_string(b));
        LessonExploreScene* s = explore();
        ASSERT_NE(s, nullptr);
        // The midpoint of the two items, moved to screen coordinates. For caliphs 1 and 2, at y
        // 515 and 427, it is y = 471.
        const Vec2 p = (topic().at(a) + topic().at(b)) * 0.5f + Vec2(rel(), 0.f);
        ASSERT_TRUE(s->itemSprites[static_cast<std::size_t>(a - 1)]->getBoundingBox().containsPoint(p));
        ASSERT_TRUE(s->itemSprites[static_cast<std::size_t>(b - 1)]->getBoundingBox().containsPoint(p));
        // Every item drawn over that point, from the table's points and the pictures' size.
        const float half = 300.f * topic().scale;
        int lowest = 0;
        // Counting down leaves the smallest covering number in lowest. It can be below both of the
        // pair: between pillars 5 and 6, at (599.5, 285), pillar 1 at (358, 455) is 241.5 and 170
        // away, within its half size of 300, so it takes the tap.
        for (int k = n; k >= 1; --k) {
            const Vec2 c = topic().at(k) + Vec2(rel(), 0.f);
            if (std::abs(p.x - c.x) <= half && std::abs(p.y - c.y) <= half) lowest = k;
        }
        ASSERT_LE(lowest, std::min(a, b));
        h->tap(p);
        EXPECT_EQ(CustomVar::page, lowest);
        EXPECT_TRUE(s->frozen);
        // The back key during the bounce leaves nowhere else.
        h->back();
        // The wait is limited to 2 s, so a transition that does not come fails the assertion below
        // instead of hanging the test.
        h->runUntil([this] { return transition() != nullptr; }, 2.0);
        auto* pages = incomingAs<LessonPageScene>();
        ASSERT_NE(pages, nullptr);
        EXPECT_EQ(pages->targetPage(), lowest);
        // Completes the change of scene before the next pair opens a new explore scene.
        finishTransition();
    }
}

}  // namespace
