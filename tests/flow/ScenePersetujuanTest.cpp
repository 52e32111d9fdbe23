/*
 * Checks a gate that shows three letters and enables Open only when they have been tapped in the
 * same order. The question is drawn while the scene is built, so tests script the random draws
 * first, then tap and read the answer, the buttons and the audio log. Letters run from 1 to 5, and
 * -1 marks a place not yet answered. Leaving sets frozen and closingTarget at once, while the next
 * screen appears only after frames have run; the first target chosen stands.
 */
#include "flow/ScenePersetujuan.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "audio/RecordingAudioBackend.h"
#include "base/Random.h"
#include "flow/ParentPagesFixture.h"
#include "flow/SceneMenu.h"
#include "flow/SceneSetting.h"
#include "scene/Transition.h"
#include "storage/UserDefault.h"
#include "ui/Menu.h"

using namespace engine;

namespace {

class GateTest : public ParentPagesTest {
protected:
    // A gate with the question the script gives (the draws, in order), popped in.
    ScenePersetujuan* openWith(std::vector<int> draws) {
        // Queued before open, since building the gate uses the draws up.
        Random::shared().scriptInts(std::move(draws));
        ScenePersetujuan* gate = open<ScenePersetujuan>();
        // Waits out the pop-in: the buttons start at scale 0 and have reached full size by 1.1 s.
        h->seconds(1.2);
        return gate;
    }
    // Letters count from 1 and buttons from 0, so letter 3 taps letterButtons[2]. The taps go
    // through the menu, so a disabled letter ignores them.
    void answerWith(ScenePersetujuan* gate, const std::vector<int>& letters) {
        for (int v : letters) tapItem(gate->letterButtons[v - 1]);
    }
    // What scene the director runs once the fade (if any) is over.
    template <class T>
    T* settledOn() {
        h->seconds(0.7);
        return h->layerAs<T>();
    }
};

TEST_F(GateTest, TheFirstTwoLettersNeverMatchWhileTheThirdIsFree) {
    // A first letter equal to the second is drawn again until it differs.
    Random::shared().scriptInts({2, 2, 5, 2, 2, 4});
    Scene* scene = ScenePersetujuan::scene();
    auto* gate = dynamic_cast<ScenePersetujuan*>(scene->getChildByTag(1));
    ASSERT_NE(gate, nullptr);
    // The draws 2, 2, 5 fill the three places; the first equals the second, so it is redrawn as 2,
    // 2 and then 4, which gives 4, 2, 5.
    EXPECT_EQ(gate->question, (std::array<int, 3>{4, 2, 5}));

    std::set<std::array<int, 3>> seen;
    for (std::uint32_t seed = 1; seed <= 400; ++seed) {
        // Fixed seeds make the 400 questions the same on each run, so a failure can be repeated.
        Random::shared().seed(seed);
        Scene* s = ScenePersetujuan::scene();
        auto* g = dynamic_cast<ScenePersetujuan*>(s->getChildByTag(1));
        ASSERT_NE(g, nullptr);
        for (int q : g->question) {
            EXPECT_GE(q, 1);
            EXPECT_LE(q, 5);
        }
        EXPECT_NE(g->question[0], g->question[1]);
        seen.insert(g->question);
    }
    // The third letter counts as free only if the seeds produced both kinds of repeat, one of the
    // first letter and one of the second.
    bool thirdRepeatsFirst = false, thirdRepeatsSecond = false;
    for (const auto& q : seen) {
        thirdRepeatsFirst |= q[2] == q[0];
        thirdRepeatsSecond |= q[2] == q[1];
    }
    EXPECT_TRUE(thirdRepeatsFirst);
    EXPECT_TRUE(thirdRepeatsSecond);
    // Each question picture shows its letter.
    Random::shared().scriptInts({3, 1, 3});
    auto* g = dynamic_cast<ScenePersetujuan*>(ScenePersetujuan::scene()->getChildByTag(1));
    EXPECT_EQ(g->questionPictures[0]->getPictureName(), "Quest3.png");
    EXPECT_EQ(g->questionPictures[1]->getPictureName(), "Quest1.png");
    EXPECT_EQ(g->questionPictures[2]->getPictureName(), "Quest3.png");
}

TEST_F(GateTest, OnlyTheExactOrderEnablesOpen) {
    struct Case {
        std::vector<int> question;
        std::vector<int> taps;
        bool opens;
    };
    // The false cases cover the right letters in the wrong order, a wrong last letter after two
    // right ones, and a correct start that stops one short.
    const Case cases[] = {
        {{3, 1, 4}, {3, 1, 4}, true},  {{3, 1, 4}, {1, 3, 4}, false}, {{3, 1, 4}, {4, 1, 3}, false},
        {{3, 1, 3}, {3, 1, 3}, true},  {{3, 1, 1}, {3, 1, 1}, true},  {{3, 1, 1}, {3, 1, 3}, false},
        {{3, 1, 4}, {3, 1}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.taps));
        ScenePersetujuan* gate = openWith(c.question);
        ASSERT_NE(gate, nullptr);
        answerWith(gate, c.taps);
        // Wrong letters are counted and shown like right ones; the difference shows only in the
        // Open button.
        EXPECT_EQ(gate->answerCount, static_cast<int>(c.taps.size()));
        EXPECT_EQ(gate->buttonOpen->isEnabled(), c.opens);
        EXPECT_EQ(shownPicture(gate->buttonOpen), c.opens ? "ButtonOpen1.png" : "ButtonOpen0.png");
        for (std::size_t i = 0; i < c.taps.size(); ++i) {
            EXPECT_TRUE(gate->answerSlots[i]->isVisible());
            EXPECT_EQ(gate->answerSlots[i]->getPictureName(), "Text" + std::to_string(c.taps[i]) + ".png");
        }
        EXPECT_EQ(gate->lastLetter, c.taps.back());
    }
}

TEST_F(GateTest, ThreeLettersLockTheRestAndUndoWalksBack) {
    ScenePersetujuan* gate = openWith({2, 5, 1});
    EXPECT_FALSE(gate->buttonUndo->isVisible());
    EXPECT_FALSE(gate->buttonOpen->isEnabled());
    answerWith(gate, {2, 5, 1});
    for (MenuItemSprite* b : gate->letterButtons) EXPECT_FALSE(b->isEnabled());
    EXPECT_TRUE(gate->buttonOpen->isEnabled());
    EXPECT_TRUE(gate->buttonUndo->isVisible());
    // A locked letter takes no tap.
    h->audio().clear();
    tapItem(gate->letterButtons[3]);
    EXPECT_EQ(gate->answerCount, 3);
    // Silence shows that the tap never reached the callback, since an accepted letter plays the
    // touch sound.
    EXPECT_TRUE(h->played().empty());

    tapItem(gate->buttonUndo);
    EXPECT_EQ(gate->answerCount, 2);
    // Undo clears only the place filled last: 2, 5, 1 becomes 2, 5, -1.
    EXPECT_EQ(gate->answer, (std::array<int, 3>{2, 5, -1}));
    EXPECT_FALSE(gate->answerSlots[2]->isVisible());
    // One free place is enough to unlock all the letters again, not just the one that was undone.
    for (MenuItemSprite* b : gate->letterButtons) EXPECT_TRUE(b->isEnabled());
    EXPECT_FALSE(gate->buttonOpen->isEnabled());
    EXPECT_EQ(shownPicture(gate->buttonOpen), "ButtonOpen0.png");
    // The log was cleared before the locked tap, so the single sound belongs to Undo.
    EXPECT_EQ(count("sfx/touch.ogg"), 1);

    tapItem(gate->buttonUndo);
    tapItem(gate->buttonUndo);
    EXPECT_EQ(gate->answerCount, 0);
    EXPECT_EQ(gate->answer, (std::array<int, 3>{-1, -1, -1}));
    EXPECT_FALSE(gate->buttonUndo->isVisible());
    for (Sprite* s : gate->answerSlots) EXPECT_FALSE(s->isVisible());
    // The letters answer again from the start.
    answerWith(gate, {2, 5, 1});
    EXPECT_TRUE(gate->buttonOpen->isEnabled());
}

TEST_F(GateTest, AStrayFourthLetterOrAnUndoAtZeroIsIgnored) {
    ScenePersetujuan* gate = openWith({1, 2, 3});
    h->audio().clear();
    // Called directly because the Undo button is hidden at zero and could not be tapped.
    gate->ButtonUndoCallback(gate->buttonUndo);
    EXPECT_EQ(gate->answerCount, 0);
    EXPECT_EQ(gate->answer, (std::array<int, 3>{-1, -1, -1}));
    answerWith(gate, {1, 2, 3});
    // The letters are disabled after the third, so only a direct call reaches the callback's own
    // limit. Without that limit a fourth letter would have no place in the three-element answer.
    gate->ButtonChooseDCallback(gate->letterButtons[3]);
    EXPECT_EQ(gate->answerCount, 3);
    EXPECT_EQ(gate->answer, (std::array<int, 3>{1, 2, 3}));
    EXPECT_EQ(gate->lastLetter, 3);
    EXPECT_TRUE(gate->buttonOpen->isEnabled());
    // Three sounds for three accepted letters; the two ignored calls are silent.
    EXPECT_EQ(count("sfx/touch.ogg"), 3);
}

TEST_F(GateTest, OpenLeadsToTheSettingsPageWithTheTouchAfterTheStop) {
    ScenePersetujuan* gate = openWith({4, 2, 2});
    answerWith(gate, {4, 2, 2});
    h->audio().clear();
    tapItem(gate->buttonOpen);
    EXPECT_TRUE(gate->frozen);
    EXPECT_EQ(gate->closingTarget, ScenePersetujuan::kToSettings);
    std::vector<AudioEvent::Kind> kinds;
    for (const AudioEvent& e : h->audio().events()) kinds.push_back(e.kind);
    // The order matters as well as the kinds: the stop comes first so that the touch sound is not
    // among the things it stops.
    EXPECT_EQ(kinds, (std::vector<AudioEvent::Kind>{AudioEvent::Kind::StopAll, AudioEvent::Kind::PlayEffect}));
    // Frozen now: the letters, Undo and a second Open do nothing.
    tapItem(gate->buttonUndo);
    // Bypasses the menu to show that the callback itself refuses once the gate is frozen.
    gate->ButtonOpenCallback(gate->buttonOpen);
    EXPECT_EQ(gate->answerCount, 3);
    // The fade is not yet running when the tap returns; it takes a frame to begin.
    h->frames(1);
    EXPECT_NE(dynamic_cast<TransitionFade*>(Director::getInstance()->getRunningScene()), nullptr);
    EXPECT_NE(settledOn<SceneSetting>(), nullptr);
}

TEST_F(GateTest, HomeAndTheBackKeyLeadToTheMenuOnceOpenHasNotLeft) {
    // Way 0 taps Home, way 1 presses the back key, and way 2 calls Home in the same frame in which
    // Open began to leave.
    for (int way = 0; way < 3; ++way) {
        SCOPED_TRACE(way);
        ScenePersetujuan* gate = openWith({1, 2, 3});
        if (way == 0) tapItem(gate->buttonHome);
        if (way == 1) h->back();
        if (way == 2) {
            // Home keeps no frozen test, but acts only while the gate is not leaving: pressed
            // in the frame Open began the closing, it builds no second screen.
            answerWith(gate, {1, 2, 3});
            gate->ButtonOpenCallback(gate->buttonOpen);
            gate->ButtonBackCallback(gate->buttonHome);
            // The earlier target stands; were Home to overwrite it, the menu would follow instead
            // of the settings page.
            EXPECT_EQ(gate->closingTarget, ScenePersetujuan::kToSettings);
            EXPECT_NE(settledOn<SceneSetting>(), nullptr);
            continue;
        }
        EXPECT_EQ(gate->closingTarget, ScenePersetujuan::kToMenu);
        EXPECT_TRUE(gate->frozen);
        EXPECT_NE(settledOn<SceneMenu>(), nullptr);
    }
}

TEST_F(GateTest, EachVisitDrawsANewQuestion) {
    ScenePersetujuan* first = openWith({1, 2, 3});
    // Leaves a half-finished answer behind, so that anything carried over to the next visit would
    // show.
    answerWith(first, {1, 2});
    tapItem(first->buttonHome);
    SceneMenu* menu = settledOn<SceneMenu>();
    ASSERT_NE(menu, nullptr);
    h->seconds(1.0);
    // Queued before the tap, because the new gate draws its question while it is being built.
    Random::shared().scriptInts({5, 4, 4});
    tapItem(menu->buttonSetting);
    auto* second = settledOn<ScenePersetujuan>();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->question, (std::array<int, 3>{5, 4, 4}));
    EXPECT_EQ(second->answerCount, 0);
    EXPECT_EQ(second->answer, (std::array<int, 3>{-1, -1, -1}));
}

TEST_F(GateTest, TheMusicToggleSwitchesAndStoresTheMusicBothWays) {
    ScenePersetujuan* gate = openWith({1, 2, 3});
    EXPECT_EQ(h->audio().musicState(), RecordingAudioBackend::MusicState::Playing);
    EXPECT_EQ(gate->musicToggle->getSelectedIndex(), 0u);
    tapItem(gate->musicToggle);
    EXPECT_EQ(gate->musicToggle->getSelectedIndex(), 1u);
    // The default is the opposite of the expected value, so a setting that was never stored fails
    // the check; the later read uses false for the same reason.
    EXPECT_FALSE(UserDefault::getInstance()->getBoolForKey("MUSIC", true));
    EXPECT_EQ(h->audio().musicState(), RecordingAudioBackend::MusicState::Stopped);
    tapItem(gate->musicToggle);
    EXPECT_EQ(gate->musicToggle->getSelectedIndex(), 0u);
    EXPECT_TRUE(UserDefault::getInstance()->getBoolForKey("MUSIC", false));
    EXPECT_EQ(h->audio().musicState(), RecordingAudioBackend::MusicState::Playing);
    // Switching on again has to bring back the theme, not merely some music.
    EXPECT_EQ(h->audio().musicPath(), "sfx/theme.ogg");
    EXPECT_EQ(count("sfx/touch.ogg"), 2);
}

TEST_F(GateTest, WithMusicOffTheGateOpensSilentOnTheOffPicture) {
    // Stored before the gate opens, because the toggle takes its first picture from this setting.
    UserDefault::getInstance()->setBoolForKey("MUSIC", false);
    ScenePersetujuan* gate = openWith({1, 2, 3});
    EXPECT_EQ(gate->musicToggle->getSelectedIndex(), 1u);
    auto* shown = dynamic_cast<MenuItemSprite*>(gate->musicToggle->getSelectedItem());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shownPicture(shown), "ButtonMusic2.png");
    // Looks at the whole log, so music that started and was stopped again would fail too.
    EXPECT_TRUE(h->audio().eventsOfKind(AudioEvent::Kind::PlayMusic).empty());
    tapItem(gate->musicToggle);
    EXPECT_EQ(h->audio().musicState(), RecordingAudioBackend::MusicState::Playing);
}

TEST_F(GateTest, WhileFrozenTheTogglePictureMovesButTheSettingStays) {
    ScenePersetujuan* gate = openWith({1, 2, 3});
    // Set by hand to get the frozen state without starting a closing, which would write audio
    // events of its own.
    gate->frozen = true;
    h->audio().clear();
    gate->musicToggle->activate();
    // The item advances its index by itself before the gate can refuse, so while frozen the
    // picture and the stored setting disagree.
    EXPECT_EQ(gate->musicToggle->getSelectedIndex(), 1u);
    // Passes whether the key is absent or stored as true; only a stored false fails.
    EXPECT_TRUE(UserDefault::getInstance()->getBoolForKey("MUSIC", true));
    EXPECT_TRUE(h->audio().events().empty());
}

TEST_F(GateTest, TheBuildPlacesTheGateAndPopsItIn) {
    Random::shared().scriptInts({1, 2, 3});
    // Uses open and not openWith, since the starting scale of 0 can be seen only before the pop-in
    // has run.
    auto* gate = open<ScenePersetujuan>();
    const float rel = 171.f;
    EXPECT_EQ(gate->buttonHome->getPosition(), Vec2(50.f, 720.f));
    // Mirrors Home: both stand 50 from their edge of the 1366-wide window.
    EXPECT_EQ(gate->musicToggle->getPosition(), Vec2(1366.f - 50.f, 720.f));
    EXPECT_EQ(gate->buttonOpen->getPosition(), Vec2(rel + 512.f, 166.f));
    EXPECT_EQ(gate->letterButtons[4]->getPosition(), Vec2(rel + 741.f, 260.f));
    EXPECT_EQ(gate->answerSlots[1]->getPosition(), Vec2(rel + 512.f, 410.f));
    EXPECT_EQ(gate->questionPictures[2]->getPosition(), Vec2(rel + 664.f, 527.f));
    EXPECT_EQ(gate->buttonOpen->getScale(), 0.f);
    EXPECT_FALSE(gate->frozen);
    // The menu's items, in order.
    std::vector<Node*> items(gate->buttonMenu->getChildren().begin(), gate->buttonMenu->getChildren().end());
    // Undo and Open come before the letters and the toggle comes last, so an item added elsewhere
    // in the menu breaks this comparison.
    std::vector<Node*> expected = {gate->buttonHome, gate->buttonUndo, gate->buttonOpen};
    for (auto* b : gate->letterButtons) expected.push_back(b);
    expected.push_back(gate->musicToggle);
    EXPECT_EQ(items, expected);
    // The first band's second strip lies under its first.
    const auto& children = gate->getChildren();
    auto at = [&](Node* n) { return std::find(children.begin(), children.end(), n) - children.begin(); };
    // A lower index among the children is drawn earlier, so the strips go 1, 0, 2 from back to
    // front.
    EXPECT_LT(at(gate->backdrop.sea[1]), at(gate->backdrop.sea[0]));
    EXPECT_LT(at(gate->backdrop.sea[0]), at(gate->backdrop.sea[2]));
    h->seconds(1.1);
    // Open settles at half size while the panel, letters and question pictures settle at 1, so the
    // pop-in cannot use one final scale for everything.
    EXPECT_FLOAT_EQ(gate->buttonOpen->getScale(), 0.5f);
    EXPECT_FLOAT_EQ(gate->dialogPanel->getScale(), 1.f);
    EXPECT_FLOAT_EQ(gate->letterButtons[0]->getScale(), 1.f);
    EXPECT_FLOAT_EQ(gate->questionPictures[0]->getScale(), 1.f);
    const auto trace = host.trace();
    EXPECT_NE(std::find(trace.begin(), trace.end(),
                        "FirebaseWrapper.logScreen(Ljava/lang/String;)V \"ScenePersetujuan\""),
              trace.end());
}

}  // namespace
