// The days: the week's order (day 7 first) carried through the panel's layout, the taps,
// the pages and every sound, and the page scene whose way out brings the touch sound.

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "core/CustomVar.h"
#include "lessons/Scene11HaridalamIslam1.h"
#include "lessons/Scene11HaridalamIslam2.h"
#include "lessons/TopicPackFixture.h"
#include "ui/MenuItem.h"

using namespace engine;
using namespace lessontest;

namespace {

TopicPack daysPack() {
    TopicPack pack;
    pack.frames.push_back({"TitleHariDalamIslam.png", 560, 80});
    for (const std::string& name : numbered("Hari", 7, ".png")) pack.frames.push_back({name, 460, 300});
    pack.sounds = numbered("sfx/hari", 7);
    return pack;
}

// Takes the day, not the item or page number: item 1 shows Hari7.png and item 2 shows Hari1.png.
std::string dayPicture(int day) { return "Hari" + std::to_string(day) + ".png"; }

class DaysTest : public TopicFixture {
protected:
    DaysTest() : TopicFixture(1366.f, daysPack()) {}

    // The page has to be set before the scene is run, because the scene opens on whatever
    // CustomVar::page holds. It counts from 1, while the scene's arrays count from 0.
    Scene11HaridalamIslam2* pagesAt(int page) {
        CustomVar::page = page;
        return run<Scene11HaridalamIslam2>();
    }
};

// Item and page k, the day it shows, and where the panel has it.
struct Item {
    // Counts from 1, so the sprite or panel of item k is at index k - 1.
    int k;
    int day;
    // The x is relative to the layout frame and needs rel() added; the y is used as it stands.
    Vec2 at;
};
// After day 7 the rows run from right to left: day 1 is at x 704, day 2 at 512 and day 3 at 320,
// then day 4 starts again on the right, one row lower.
const Item kItems[] = {
    {1, 7, {512, 510}}, {2, 1, {704, 384}}, {3, 2, {512, 384}}, {4, 3, {320, 384}},
    {5, 4, {704, 260}}, {6, 5, {512, 260}}, {7, 6, {320, 260}},
};

TEST_F(DaysTest, TheWeekStartsWithDaySevenAloneOnTop) {
    EXPECT_EQ(Scene11HaridalamIslam1::dayOrder, (std::array<int, 7>{7, 1, 2, 3, 4, 5, 6}));
    Scene11HaridalamIslam1* s = run<Scene11HaridalamIslam1>();
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(logged("Scene11HaridalamIslam1"));
    ASSERT_EQ(s->itemSprites.size(), 7u);
    for (const Item& item : kItems) {
        SCOPED_TRACE(item.k);
        Sprite* day = s->itemSprites[static_cast<std::size_t>(item.k - 1)];
        // Comparing pointers ties the index to the picture: the sprite found by the day's file
        // name must be the very one stored at k - 1.
        EXPECT_EQ(h->findBySprite(dayPicture(item.day)), day);
        EXPECT_EQ(day->getPosition(), Vec2(rel() + item.at.x, item.at.y));
        EXPECT_FLOAT_EQ(day->getScale(), 0.35f);
    }
    // Added Hari5, 4, 7, 3, 6, 2, 1, after the panel and before the title.
    std::vector<Node*> added;
    // These are days, not items, and the order differs from that of itemSprites, so both orders
    // are pinned separately.
    for (int day : {5, 4, 7, 3, 6, 2, 1}) added.push_back(h->findBySprite(dayPicture(day)));
    const auto& children = s->getChildren();
    // A node that is not among the children gets the index past the last one, so a missing picture
    // fails one of the comparisons below.
    auto at = [&](Node* n) { return std::find(children.begin(), children.end(), n) - children.begin(); };
    for (std::size_t i = 1; i < added.size(); ++i) EXPECT_LT(at(added[i - 1]), at(added[i])) << i;
    EXPECT_LT(at(s->panel), at(added.front()));
    EXPECT_LT(at(added.back()), at(s->title));
    // Two seconds without any event show that the panel opens silently, with no delayed sound
    // either.
    runTo(2.0);
    EXPECT_TRUE(h->audio().events().empty());
}

TEST_F(DaysTest, ATappedDayOpensItsPageWithItsSound) {
    // The scale at the end of each 0.15 s step. The fifth step returns to the resting 0.35, which
    // makes the bounce 0.75 s long.
    const std::vector<float> scales = {0.25f, 0.45f, 0.25f, 0.45f, 0.35f};
    for (const Item& item : kItems) {
        SCOPED_TRACE(item.k);
        h->audio().clear();
        Scene11HaridalamIslam1* s = run<Scene11HaridalamIslam1>();
        ASSERT_NE(s, nullptr);
        Sprite* day = s->itemSprites[static_cast<std::size_t>(item.k - 1)];
        runTo(0.3);
        h->touchDown(centreOf(day));
        // Checked before the finger is lifted: the press alone chooses the page.
        EXPECT_EQ(CustomVar::page, item.k);
        h->frames(1);
        h->touchUp(centreOf(day));
        ASSERT_EQ(count("touch"), 1);
        const double tapped = timesOf("touch")[0];
        for (std::size_t j = 0; j < scales.size(); ++j) {
            // Step j ends at (j + 1) * 0.15 s after the touch sound, so j = 0 is read at 0.15 s
            // and j = 4 at 0.75 s.
            runTo(tapped + 0.15 * static_cast<double>(j + 1));
            EXPECT_NEAR(day->getScale(), scales[j], 0.025f) << "step " << j + 1;
        }
        // The back key during the bounce changes nothing.
        h->back();
        ASSERT_TRUE(h->runUntil([this] { return transition() != nullptr; }, 1.0));
        EXPECT_NEAR(elapsed(), tapped + 0.75, 3 * kFrame);
        // Starting 0.1 s after the tap leaves out its touch sound. What remains is the stop and
        // the day's voice, for example hari7 for item 1, and nothing from the back key.
        EXPECT_EQ(heardNames(tapped + 0.1), (std::vector<std::string>{"stop", "hari" + std::to_string(item.day)}));
        auto* pages = incomingAs<Scene11HaridalamIslam2>();
        ASSERT_NE(pages, nullptr);
        const auto i = static_cast<std::size_t>(item.k - 1);
        EXPECT_EQ(pages->pagePanels[i]->getPositionX(), centre());
        // The outgoing panel has a sprite with the same picture, so the search is given the
        // incoming scene to look in.
        EXPECT_EQ(h->findBySprite(dayPicture(item.day), pages), pages->pageSprites[0][i]);
        EXPECT_EQ(interstitialRequests(), 0);
        finishTransition();
    }
}

TEST_F(DaysTest, ModeOpensTheFirstPageWithDaySeven) {
    Scene11HaridalamIslam1* s = run<Scene11HaridalamIslam1>();
    ASSERT_NE(s, nullptr);
    tapAt(0.5, s->buttonMode);
    h->frames(1);
    // All three are heard from one press, and the voice of day 7 comes before the button's own
    // touch sound.
    EXPECT_EQ(heardNames(), (std::vector<std::string>{"stop", "hari7", "touch"}));
    auto* pages = incomingAs<Scene11HaridalamIslam2>();
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(pages->pagePanels[0]->getPositionX(), centre());
    // A tap between the days changes nothing.
    finishTransition();
    h->seconds(0.5);
    h->audio().clear();
    Scene11HaridalamIslam1* again = run<Scene11HaridalamIslam1>();
    ASSERT_NE(again, nullptr);
    // x 608 is midway between days 2 and 1, whose pictures end at 592.5 and begin at 623.5. The
    // second tap is level with day 7 but far to its right, and above the row below.
    h->tap({rel() + 608.f, 384.f});
    h->tap({rel() + 800.f, 510.f});
    runTo(1.5);
    EXPECT_TRUE(h->audio().events().empty());
    EXPECT_FALSE(again->frozen);
}

TEST_F(DaysTest, PagesFollowTheWeeksOrder) {
    struct Case {
        int page;
        int day;
        bool previous, next;
    };
    // The first, a middle and the last page: only the two ends hide a button. Page 4 shows day 3,
    // one behind its number.
    for (const Case c : {Case{1, 7, false, true}, Case{4, 3, true, true}, Case{7, 6, true, false}}) {
        SCOPED_TRACE(c.page);
        Scene11HaridalamIslam2* s = pagesAt(c.page);
        ASSERT_NE(s, nullptr);
        EXPECT_TRUE(logged("Scene11HaridalamIslam2"));
        // All seven pages are checked whichever one is open, since the order of the pictures must
        // not depend on the starting page.
        for (const Item& item : kItems) {
            const auto i = static_cast<std::size_t>(item.k - 1);
            EXPECT_EQ(h->findBySprite(dayPicture(item.day)), s->pageSprites[0][i]) << item.k;
            EXPECT_FLOAT_EQ(s->pageSprites[0][i]->getPositionY(), 396.f);
            EXPECT_FLOAT_EQ(s->pagePanels[i]->getPositionY(), 384.f);
        }
        EXPECT_EQ(s->pagePanels[static_cast<std::size_t>(c.page - 1)]->getPositionX(), centre());
        EXPECT_EQ(s->buttonPrevious->isVisible(), c.previous);
        EXPECT_EQ(s->buttonNext->isVisible(), c.next);
    }
}

TEST_F(DaysTest, NextSpeaksTheNextDayOfTheWeekAndATapReplaysIt) {
    Scene11HaridalamIslam2* s = pagesAt(1);
    ASSERT_NE(s, nullptr);
    runTo(0.6);
    EXPECT_TRUE(h->audio().events().empty());
    tapOn(s->buttonNext);
    const double pressed = elapsed();
    // The move takes 0.6 s and the voice comes at its end; two more frames let it be logged.
    runTo(pressed + 0.6 + 2 * kFrame);
    const auto after = heard(pressed);
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(after[0].what, "touch");
    EXPECT_EQ(after[1].what, "stop");
    EXPECT_EQ(after[2].what, "hari1");
    EXPECT_NEAR(after[2].time, pressed + 0.6, kSlack);
    h->audio().clear();
    // Index 1 is page 2, which shows day 1. A replay has the stop and the voice but no touch
    // sound.
    h->tap(centreOf(s->pageSprites[0][1]));
    EXPECT_EQ(heardNames(), (std::vector<std::string>{"stop", "hari1"}));
    // Previous from there: day 7 again.
    runTo(elapsed() + 0.8);
    h->audio().clear();
    tapOn(s->buttonPrevious);
    // Waits for the voice instead of comparing the whole log, which also holds the sounds of the
    // button press.
    ASSERT_TRUE(h->runUntil([this] { return count("hari7") == 1; }, 1.0));
    EXPECT_EQ(s->currentPage(), 0);
}

TEST_F(DaysTest, PagesLeaveQuietlyAndTheWayOutBringsTheTouchSound) {
    struct Case {
        const char* what;
        int button;  // 0 Back, 1 Mode, 2 the back key
    };
    for (const Case c : {Case{"Back", 0}, Case{"Mode", 1}, Case{"back key", 2}}) {
        SCOPED_TRACE(c.what);
        h->audio().clear();
        Scene11HaridalamIslam2* s = pagesAt(3);
        ASSERT_NE(s, nullptr);
        runTo(0.3);
        // During a day's bounce nothing leaves, and nothing is heard.
        h->tap(centreOf(s->pageSprites[0][2]));
        // Drops the sounds of the day's own tap, so that the empty log below speaks only for the
        // press that follows.
        h->audio().clear();
        auto press = [&] {
            if (c.button == 2)
                h->back();
            else
                tapOn(c.button ? s->buttonMode : s->buttonBack);
        };
        press();
        // A leave shows its transition one frame after the press, as seen further down, so two
        // frames are enough to catch one.
        h->frames(2);
        EXPECT_TRUE(h->audio().events().empty());
        EXPECT_EQ(transition(), nullptr);
        // Outlasts the bounce; the same press must now work.
        runTo(elapsed() + 0.8);
        ASSERT_FALSE(s->frozen);
        press();
        // The stop of all effects, then one touch sound as the days slide in.
        EXPECT_EQ(heardNames(), (std::vector<std::string>{"stop", "touch"}));
        h->frames(1);
        ASSERT_NE(transition(), nullptr);
        EXPECT_EQ(transition()->getKind(), TransitionScene::Kind::SlideInFromTop);
        EXPECT_EQ(incoming(), "Scene11HaridalamIslam1");
        finishTransition();
        // The page was 3 when the scene opened, so the 1 comes from leaving for the panel.
        EXPECT_EQ(CustomVar::page, 1);
        h->seconds(0.5);
        // The log has not been cleared since the press, so an unchanged list means that neither
        // the slide nor the panel's opening added a sound.
        EXPECT_EQ(heardNames(), (std::vector<std::string>{"stop", "touch"}));
    }
}

}  // namespace
