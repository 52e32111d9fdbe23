// The map's buttons of these topics, and what single topics add to their table: the
// question voice of the pillars of faith and the badge beside each pillar, the button of
// the prophets that never moves and opens the five of firm resolve, and the caliphs'
// pages with their swapped pair of sea strips.

#include <string>
#include <vector>

#include "core/CustomVar.h"
#include "flow/SceneMap.h"
#include "lessons/Scene2RukunIman1.h"
#include "lessons/Scene2RukunIman2.h"
#include "lessons/Scene6Nabi1.h"
#include "lessons/Scene6Nabi2.h"
#include "lessons/Scene8KhulafaurRasyidin1.h"
#include "lessons/Scene8KhulafaurRasyidin2.h"
#include "lessons/TopicFixture.h"
#include "ui/Menu.h"

using namespace engine;
using namespace lessontest;

namespace {

class TopicSpecificsTest : public TopicFixture {};

TEST_F(TopicSpecificsTest, MapTopicsTwoToSevenAnnounceThemselvesAndOpenTheirPanels) {
    struct Row {
        int target;
        const char* voice;
        const char* lesson;
    };
    // The caliphs are the seventh button but the eighth title: there is no "title7".
    const Row rows[] = {{2, "v:title2", "Scene2RukunIman1"},         {3, "v:title3", "Scene3MalaikatdanTugasnya1"},
                        {4, "v:title4", "Scene4HurufArab1"},         {5, "v:title5", "Scene5AngkaArab1"},
                        {6, "v:title6", "Scene6Nabi1"},              {7, "v:title8", "Scene8KhulafaurRasyidin1"}};
    for (int k = 2; k <= 14; ++k) h->addSound("sfx/voices_id/title" + std::to_string(k));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.lesson);
        ASSERT_TRUE(SceneMap::opensLesson(row.target));
        auto* map = dynamic_cast<SceneMap*>(open(&SceneMap::scene));
        ASSERT_NE(map, nullptr);
        h->frames(3);
        h->audio().clear();
        map->topicButtons[static_cast<std::size_t>(row.target - 1)]->activate();
        EXPECT_EQ(sounds(), (std::vector<std::string>{"stop", row.voice}));
        h->frames(1);
        EXPECT_EQ(incoming(), row.lesson);
        ASSERT_NE(transition(), nullptr);
        EXPECT_EQ(transition()->getKind(), TransitionScene::Kind::Fade);
        finishTransition();
        EXPECT_EQ(h->layer()->getDescription(), row.lesson);
        EXPECT_EQ(CustomVar::page, 1);
    }
}

// ---------------------------------------------------------------- pillars of faith

TEST_F(TopicSpecificsTest, FaithQuestionComesAtItsTimeUnlessThePagesOpenFirst) {
    struct Case {
        const char* what;
        double tap;      // < 0: no tap
        bool question;   // heard at 1.78 s
        double stopped;  // when the closing stops it (0: it plays on)
    };
    const Case cases[] = {
        {"no tap", -1.0, true, 0.0},
        // Closes at 1.2 s: the question never comes.
        {"early tap", 0.45, false, 0.0},
        // Closes at 2.25 s and stops the question that has started.
        {"late tap", 1.5, true, 2.25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        h->audio().clear();
        auto* s = dynamic_cast<Scene2RukunIman1*>(open(&Scene2RukunIman1::scene));
        ASSERT_NE(s, nullptr);
        if (c.tap >= 0) tapAt(c.tap, s->itemSprites[4]);
        runTo(3.0);
        const std::vector<Heard> all = heard();
        std::size_t quest = all.size();
        for (std::size_t i = 0; i < all.size(); ++i)
            if (all[i].what == "iman_quest") quest = i;
        if (!c.question) {
            EXPECT_EQ(quest, all.size());
        } else {
            ASSERT_LT(quest, all.size());
            ASSERT_GT(quest, 0u);
            EXPECT_EQ(all[quest - 1].what, "stop");
            EXPECT_NEAR(all[quest].time, 1.78, kSlack);
        }
        if (c.stopped > 0) {
            ASSERT_LT(quest + 1, all.size());
            EXPECT_EQ(all[quest + 1].what, "stop");
            EXPECT_NEAR(all[quest + 1].time, c.stopped, kSlack);
        }
        finishTransition();
    }
}

TEST_F(TopicSpecificsTest, FaithBadgeOrPictureEachBounceBothAndSpeak) {
    for (const std::size_t array : {0u, 1u}) {
        SCOPED_TRACE(array == 0 ? "picture" : "badge");
        CustomVar::page = 4;
        auto* s = dynamic_cast<Scene2RukunIman2*>(open(&Scene2RukunIman2::scene));
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->pageSprites[1][3]->getPictureName(), "RukunImanNomor4.png");
        EXPECT_EQ(s->pageSprites[1][3]->getPosition(), Vec2(rel() + 321, 396));
        runTo(0.5);
        h->audio().clear();
        tapOn(s->pageSprites[array][3]);
        EXPECT_EQ(sounds(), (std::vector<std::string>{"stop", "v:iman4"}));
        h->seconds(0.1);
        EXPECT_LT(s->pageSprites[0][3]->getScale(), 1.f);
        EXPECT_LT(s->pageSprites[1][3]->getScale(), 1.f);
        h->seconds(0.8);
        EXPECT_FLOAT_EQ(s->pageSprites[0][3]->getScale(), 1.f);
        EXPECT_FLOAT_EQ(s->pageSprites[1][3]->getScale(), 1.f);
        EXPECT_FALSE(s->frozen);
    }
}

TEST_F(TopicSpecificsTest, FaithPagesSlidingTakeNoTapAndSpeakTheNewPageLater) {
    CustomVar::page = 2;
    auto* s = dynamic_cast<Scene2RukunIman2*>(open(&Scene2RukunIman2::scene));
    ASSERT_NE(s, nullptr);
    runTo(0.5);
    h->audio().clear();
    s->buttonNext->activate();
    h->seconds(0.2);
    // The badge of page 3 passes under the finger: it is not at the centre.
    tapOn(s->pageSprites[1][2]);
    tapOn(s->pageSprites[0][1]);
    EXPECT_EQ(sounds(), std::vector<std::string>{"e:touch"});
    h->seconds(0.6);
    EXPECT_EQ(sounds(), (std::vector<std::string>{"e:touch", "stop", "v:iman3"}));
    EXPECT_EQ(s->currentPage(), 2);
    EXPECT_EQ(CustomVar::page, 2);
}

// ---------------------------------------------------------------- prophets

class ProphetsButtonTest : public TopicFixture, public ::testing::WithParamInterface<float> {
protected:
    ProphetsButtonTest() : TopicFixture(GetParam()) {}
};

INSTANTIATE_TEST_SUITE_P(Widths, ProphetsButtonTest, ::testing::ValuesIn(kWidths), widthName);

TEST_P(ProphetsButtonTest, FirmResolveButtonNeverMovesAndOpensItsSceneWithTheTouchAlone) {
    Scene* scene = Scene6Nabi1::scene();
    auto* s = dynamic_cast<Scene6Nabi1*>(scene->getChildByTag(1));
    ASSERT_NE(s, nullptr);
    const Vec2 at(rel() + 512, 162);
    ASSERT_NE(s->buttonUlulAzmi, nullptr);
    EXPECT_EQ(s->buttons, (std::vector<MenuItemSprite*>{s->buttonBack, s->buttonMode, s->buttonUlulAzmi}));
    EXPECT_EQ(s->buttonUlulAzmi->getPosition(), at);
    Director::getInstance()->runWithScene(scene);
    h->frames(1);
    start = h->now() + kFrame;
    for (double t : {0.1, 0.3, 0.6}) {
        runTo(t);
        EXPECT_EQ(s->buttonUlulAzmi->getPosition(), at) << t;
    }
    h->audio().clear();
    tapOn(s->buttonUlulAzmi);
    EXPECT_EQ(s->closingTarget, Scene6Nabi1::kToFirmResolve);
    // No voice of the panel's own: the one heard is the new scene's first, started as it
    // is built, before the touch.
    EXPECT_EQ(sounds(), (std::vector<std::string>{"stop", "v:ulul_azmi1", "e:touch"}));
    h->frames(1);
    EXPECT_EQ(incoming(), "Scene7NabiUlulAzmi");
    ASSERT_NE(transition(), nullptr);
    EXPECT_EQ(transition()->getKind(), TransitionScene::Kind::SlideInFromTop);
    EXPECT_EQ(interstitialRequests(), 0);
    // Back and Mode slide out; it stays.
    h->seconds(0.3);
    EXPECT_EQ(s->buttonUlulAzmi->getPosition(), at);
    EXPECT_NE(s->buttonBack->getPosition(), Vec2(2 * rel() + 975, 720));
}

TEST_F(TopicSpecificsTest, FirmResolveButtonIsIgnoredWhileAPortraitBounces) {
    auto* s = dynamic_cast<Scene6Nabi1*>(open(&Scene6Nabi1::scene));
    ASSERT_NE(s, nullptr);
    tapAt(0.3, s->itemSprites[12]);
    h->frames(3);
    tapOn(s->buttonUlulAzmi);
    EXPECT_EQ(s->closingTarget, Scene6Nabi1::kToPages);
    h->runUntil([this] { return transition() != nullptr; }, 2.0);
    EXPECT_EQ(incoming(), "Scene6Nabi2");
    // The portrait's voice as the transition starts; one touch sound, the portrait's.
    EXPECT_EQ(sounds(), (std::vector<std::string>{"e:touch", "stop", "v:nabi13"}));
}

// ---------------------------------------------------------------- caliphs

TEST_F(TopicSpecificsTest, CaliphPagesAddTheNearestSeaStripsTheOtherWayRound) {
    auto stripIndex = [](const Layer* layer, const Sprite* strip) {
        const auto& children = layer->getChildren();
        for (std::size_t i = 0; i < children.size(); ++i)
            if (children[i] == strip) return static_cast<int>(i);
        return -1;
    };
    auto* row = dynamic_cast<Scene8KhulafaurRasyidin1*>(open(&Scene8KhulafaurRasyidin1::scene));
    ASSERT_NE(row, nullptr);
    EXPECT_LT(stripIndex(row, row->backdrop.sea[0]), stripIndex(row, row->backdrop.sea[1]));
    CustomVar::page = 3;
    auto* pages = dynamic_cast<Scene8KhulafaurRasyidin2*>(open(&Scene8KhulafaurRasyidin2::scene));
    ASSERT_NE(pages, nullptr);
    const IslandBackdrop& b = pages->backdrop;
    // The strip at 512 + 1295 first, then the one at 512; all else as everywhere.
    EXPECT_EQ(stripIndex(pages, b.sea[1]) + 1, stripIndex(pages, b.sea[0]));
    EXPECT_EQ(stripIndex(pages, b.island1) + 1, stripIndex(pages, b.sea[1]));
    EXPECT_EQ(stripIndex(pages, b.sea[0]) + 1, stripIndex(pages, b.sea[2]));
    for (int i = 2; i < 5; ++i) EXPECT_EQ(stripIndex(pages, b.sea[i]) + 1, stripIndex(pages, b.sea[i + 1]));
    EXPECT_EQ(b.sea[0]->getPosition(), Vec2(rel() + 512, 106));
    EXPECT_EQ(b.sea[1]->getPosition(), Vec2(rel() + 512 + 1295, 106));
    // Both strips still drift as the others do.
    h->seconds(1.0);
    EXPECT_LT(b.sea[0]->getPositionX(), rel() + 512);
    EXPECT_LT(b.sea[1]->getPositionX(), rel() + 512 + 1295);
}

TEST_F(TopicSpecificsTest, ThirdCaliphPageShowsItsPortraitAboveItsText) {
    auto* row = dynamic_cast<Scene8KhulafaurRasyidin1*>(open(&Scene8KhulafaurRasyidin1::scene));
    ASSERT_NE(row, nullptr);
    h->audio().clear();
    tapAt(0.3, row->itemSprites[2]);
    h->runUntil([this] { return transition() != nullptr; }, 2.0);
    EXPECT_EQ(sounds(), (std::vector<std::string>{"e:touch", "stop", "e:khulafaur3"}));
    auto* pages = incomingAs<Scene8KhulafaurRasyidin2>();
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(pages->currentPage(), 2);
    const Sprite* text = pages->pageSprites[0][2];
    const Sprite* portrait = pages->pageSprites[1][2];
    EXPECT_EQ(portrait->getPictureName(), "UtsmanBinAffan.png");
    EXPECT_EQ(text->getPictureName(), "TextUtsmanbinAffan.png");
    EXPECT_EQ(portrait->getPosition(), Vec2(rel() + 512, 520));
    EXPECT_EQ(text->getPosition(), Vec2(rel() + 512, 322));
    // Page by page: panel, text, portrait.
    const auto& children = pages->getChildren();
    std::size_t panel = 0;
    while (panel < children.size() && children[panel] != pages->pagePanels[2]) ++panel;
    ASSERT_LT(panel + 2, children.size());
    EXPECT_EQ(children[panel + 1], text);
    EXPECT_EQ(children[panel + 2], portrait);
    finishTransition();
    // Next from page 3: the fourth caliph 0.6 s after the press, and Next hides.
    h->audio().clear();
    tapOn(pages->buttonNext);
    h->seconds(1.0);
    EXPECT_EQ(sounds(), (std::vector<std::string>{"e:touch", "stop", "e:khulafaur4"}));
    EXPECT_FALSE(pages->buttonNext->isVisible());
}

}  // namespace
