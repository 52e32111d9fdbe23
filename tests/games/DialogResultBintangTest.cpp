/*
 * Runs the star-result dialog over a real quiz and checks it against a clock: when stars light,
 * fly and give way to the buttons, what each star count does to the stored experience, the mascot
 * and the fireworks, and which input gets through. The fixture below opens the quiz, stops it,
 * lays the dialog on top and notes the start time, so a test reads a moment as seconds since that
 * start. Sounds and host calls are recorded by the harness, and most timings are read back from
 * those records. Both records are cleared before the dialog is made, so what they hold belongs to
 * it.
 */
#include "games/DialogResultBintang.h"

#include <gtest/gtest.h>

#include "QuizFixture.h"
#include "particles/ParticleSystem.h"
#include "scene/EventDispatcher.h"
#include "scene/LayerColor.h"
#include "skeleton/SkeletonNode.h"
#include "storage/UserDefault.h"
#include "text/Label.h"
#include "ui/Menu.h"
#include "ui/MenuItem.h"

using namespace engine;
using namespace quiztest;

namespace {

// Holds the latest dialog and its start time for the helpers, so a test must open a dialog before
// it uses fireworks() or when(). Opening another one overwrites both, which is how the
// table-driven tests run several dialogs in turn.
class DialogTest : public QuizFixture {
protected:
    // A quiz of category `category` with its clock and chain stopped, and a dialog for
    // `stars` laid over it as the time-out does.
    DialogResultBintang* openDialog(int stars, int category = 2) {
        openQuiz(category);
        // With the quiz's actions and timer stopped, none of its own steps can add sounds or a
        // second dialog to what the test measures.
        quiz->stopAllActions();
        quiz->unschedule("updateTimer");
        quiz->timeUp = quiz->frozen = true;
        // The star count reaches the dialog through this global, so it must be set before init()
        // runs; the experience is already stored when openDialog() returns.
        GlobalVar::resultsStar = stars;
        h->audio().clear();
        host.clearCalls();
        // Read before the dialog is built, so that sounds and delays started inside init() count
        // from zero or later.
        shown = h->now();
        auto* d = new DialogResultBintang();
        EXPECT_TRUE(d->init());
        d->autorelease();
        // The quiz gets the dialog as a child and in its own dialog field, so it is in the same
        // state as if it had opened the dialog itself.
        quiz->addChild(d, SceneGameCepatTepat::kDialogZ);
        quiz->dialog = dialog = d;
        return d;
    }
    // Looks at the dialog's direct children on each call, so the result follows bursts as they
    // appear and are removed; don't keep the pointers over further frames.
    std::vector<ParticleSystem*> fireworks() const {
        std::vector<ParticleSystem*> out;
        for (Node* n : dialog->getChildren())
            if (auto* p = dynamic_cast<ParticleSystem*>(n)) out.push_back(p);
        return out;
    }
    // Seconds after the dialog's set-up at which `done` first held.
    double when(const std::function<bool()>& done, double within) {
        // The limit counts from this call, while the result counts from the dialog's start. A wait
        // that runs out fails the test but still returns the time reached, so the caller's
        // comparison shows how far off it was.
        EXPECT_TRUE(h->runUntil(done, within));
        return h->now() - shown;
    }

    // The dialog opened last, held as a plain pointer that does not keep it alive.
    DialogResultBintang* dialog = nullptr;
    // Harness time at which the current dialog's set-up began.
    double shown = 0.0;
};

// ---------------------------------------------------------------- the timeline

TEST_F(DialogTest, StarsLightFlyAndTheButtonsComeByTheStarCount) {
    // One row per star count, with its times in seconds from set-up. The first flight is at 2.3 +
    // 0.5 per star and later ones follow 0.75 apart: three stars give 3.8, 4.55 and 5.3. Home pops
    // up at 1.5 times (stars + 1), Replay 0.15 after it, and input opens 0.5 after Home, so three
    // stars give 6.0, 6.15 and 6.5.
    struct Row {
        int stars;
        std::vector<double> flights;
        double home, replay, input;
    };
    const Row rows[] = {{0, {}, 1.5, 1.65, 2.0},
                        {1, {2.8}, 3.0, 3.15, 3.5},
                        {2, {3.3, 4.05}, 4.5, 4.65, 5.0},
                        {3, {3.8, 4.55, 5.3}, 6.0, 6.15, 6.5}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.stars);
        openDialog(r.stars);
        EXPECT_TRUE(dialog->frozen);
        // A button counts as come once its scale leaves zero, the start of its pop and not the
        // end. The waits run in timeline order, because a condition that already holds would
        // return the current time and not the moment it began.
        const double home = when([&] { return dialog->homeButton->getScale() > 0.f; }, 7.0);
        EXPECT_NEAR(home, r.home, kSlack);
        const double replay = when([&] { return dialog->replayButton->getScale() > 0.f; }, 1.0);
        EXPECT_NEAR(replay, r.replay, kSlack);
        const double input = when([&] { return !dialog->frozen; }, 1.0);
        EXPECT_NEAR(input, r.input, kSlack);
        // Gives the last flight time to end before the resting state is examined.
        h->seconds(1.0);
        // Each flight starts with its sound; each lit star first sounds its hit.
        const auto flights = startTimes("sfx/cring3");
        ASSERT_EQ(flights.size(), r.flights.size());
        for (std::size_t i = 0; i < flights.size(); ++i) {
            EXPECT_NEAR(flights[i] - shown, r.flights[i], kSlack + 2 * kFrame) << i;
            // The hit sounds are numbered from 1 and come 0.5 apart from 1.15, so star index 2
            // sounds starhit3 at 2.15.
            const auto hit = startTimes("sfx/starhit" + std::to_string(i + 1));
            ASSERT_EQ(hit.size(), 1u);
            EXPECT_NEAR(hit[0] - shown, 1.15 + 0.5 * static_cast<double>(i), kSlack + kFrame);
        }
        // Stars past the count must stay silent: with one star, starhit2 and starhit3 are never
        // played.
        for (std::size_t i = r.flights.size(); i < 3; ++i)
            EXPECT_EQ(playedCount("sfx/starhit" + std::to_string(i + 1)), 0);
        EXPECT_EQ(playedCount("sfx/stage_complete"), 1);
        EXPECT_EQ(playedCount("sfx/cheers"), 1);
        // The unlit stars stay where they dropped; the lit ones are gone into the panel,
        // each leaving an unlit copy behind.
        int greyInPlace = 0;
        // The sum is three for any star count. With two stars it is one unlit star plus two
        // copies, as the flown originals have opacity 0 and fail the 255 test.
        for (Node* n : dialog->getChildren()) {
            auto* s = dynamic_cast<Sprite*>(n);
            if (s && s->getPictureName() == "Bintang.png" && s->isVisible() && s->getOpacity() == 255 &&
                s->getColor() == DialogResultBintang::kGrey)
                ++greyInPlace;
        }
        EXPECT_EQ(greyInPlace, 3);
        for (int i = 0; i < r.stars; ++i) {
            Sprite* star = dialog->starSprites[static_cast<std::size_t>(i)].get();
            EXPECT_EQ(star->getOpacity(), 0);
            EXPECT_EQ(star->getLocalZOrder(), 2);
            EXPECT_NEAR(star->getPositionX(), dialog->xpPanel->getPositionX(), 0.01f);
            EXPECT_FLOAT_EQ(star->getScale(), 0.25f);
        }
        h->seconds(1.0);
    }
}

// No star is lit here, so all three can be read at rest after one second. The stars shift by rel()
// and the panel by twice that, which keeps the stars centred and the panel by the right edge: at a
// rel() of 171 the left star is at x 516 and the panel at 1305.
TEST_F(DialogTest, StarsDropIntoPlaceGrey) {
    openDialog(0);
    const float r = rel();
    h->seconds(1.0);
    const Vec2 places[3] = {{r + 345.f, 606.f}, {r + 512.f, 654.f}, {r + 678.f, 607.f}};
    const float turns[3] = {-30.f, 0.f, 30.f};
    for (int i = 0; i < 3; ++i) {
        Sprite* s = dialog->starSprites[static_cast<std::size_t>(i)].get();
        EXPECT_NEAR(s->getPositionX(), places[i].x, 0.01f);
        EXPECT_NEAR(s->getPositionY(), places[i].y, 0.01f);
        EXPECT_FLOAT_EQ(s->getRotation(), turns[i]);
        EXPECT_FLOAT_EQ(s->getScale(), 0.75f);
        EXPECT_EQ(s->getOpacity(), 255);
        EXPECT_EQ(s->getColor(), DialogResultBintang::kGrey);
    }
    EXPECT_EQ(dialog->dim->getOpacity(), 130);
    EXPECT_EQ(dialog->xpPanel->getPosition(), Vec2(2.f * r + 963.f, 711.f));
    EXPECT_FLOAT_EQ(dialog->xpPanel->getScale(), 1.f);
}

// The store takes the whole gain during set-up, while the label starts at the old value and climbs
// by one per star. From 10 with three stars it must show 10, 11, 12, 13, with no step skipped or
// repeated. The start value is read afresh each round because earlier rounds have already added to
// it.
TEST_F(DialogTest, ExperienceIsStoredAtOnceAndThePanelCountsUpPerArrival) {
    for (int s = 0; s <= 3; ++s) {
        SCOPED_TRACE(s);
        const int before = RuvelDB::getUserXP();
        openDialog(s);
        EXPECT_EQ(RuvelDB::getUserXP(), before + s);
        EXPECT_EQ(dialog->xpLabel->getString(), std::to_string(before));
        EXPECT_EQ(dialog->xpPanel->getTag(), before);
        std::vector<std::string> shownValues = {dialog->xpLabel->getString()};
        // Stepping a single frame at a time catches short-lived values, and 7.0 seconds outlasts
        // the longest timeline, which opens input at 6.5.
        while (h->now() - shown < 7.0) {
            h->frames(1);
            if (dialog->xpLabel->getString() != shownValues.back())
                shownValues.push_back(dialog->xpLabel->getString());
        }
        std::vector<std::string> expected;
        for (int v = before; v <= before + s; ++v) expected.push_back(std::to_string(v));
        EXPECT_EQ(shownValues, expected);
        // Read again at the end, since a flight that also wrote to the store would count its star
        // twice.
        EXPECT_EQ(RuvelDB::getUserXP(), before + s);
    }
}

// Leaves the quiz within 1.5 seconds, well before the first of three stars flies at 3.8, so the
// gain can't have come from the arrivals. The callback is called directly because the dialog
// swallows touches meant for the quiz.
TEST_F(DialogTest, ExperienceStaysAddedWhateverBecomesOfTheDialog) {
    const int before = RuvelDB::getUserXP();
    openDialog(3);
    quiz->ButtonBackCallback(nullptr);
    ASSERT_TRUE(reaches("ScenePilihBermain", 1.5));
    EXPECT_EQ(RuvelDB::getUserXP(), before + 3);
}

// The clamped count is also what gets added: -2 adds nothing and so takes no experience away, and
// 7 adds three.
TEST_F(DialogTest, OutOfRangeStarCountsAreClamped) {
    struct Row {
        int written, stars;
    };
    for (const Row& r : {Row{-2, 0}, Row{7, 3}}) {
        const int before = RuvelDB::getUserXP();
        openDialog(r.written);
        EXPECT_EQ(dialog->stars, r.stars);
        EXPECT_EQ(RuvelDB::getUserXP(), before + r.stars);
        h->seconds(0.1);
    }
}

// Zero and one star share an animation and a voice, two have their own, and three pick one of
// three by a random draw. The voice numbers don't follow the draw: draw 1 speaks result_4 and draw
// 2 result_3.
TEST_F(DialogTest, MascotCheersAndSpeaksByTheStarCount) {
    struct Row {
        int stars;
        int draw;  // scripted for three stars only
        const char* animation;
        const char* voice;
    };
    const Row rows[] = {{0, -1, "ResultCobaLagi", "sfx/voices_id/result_0"},
                        {1, -1, "ResultCobaLagi", "sfx/voices_id/result_0"},
                        {2, -1, "ResultBagus", "sfx/voices_id/result_1"},
                        {3, 0, "ResultHebat", "sfx/voices_id/result_2"},
                        {3, 1, "ResultLuarBiasa", "sfx/voices_id/result_4"},
                        {3, 2, "ResultPintar", "sfx/voices_id/result_3"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.animation);
        if (r.draw >= 0) {
            // The quiz's own draws come first; script only the dialog's.
            openQuiz(2);
            Random::shared().scriptInts({r.draw});
            GlobalVar::resultsStar = r.stars;
            shown = h->now();
            h->audio().clear();
            auto* d = new DialogResultBintang();
            ASSERT_TRUE(d->init());
            d->autorelease();
            quiz->addChild(d, SceneGameCepatTepat::kDialogZ);
            quiz->dialog = dialog = d;
        } else {
            openDialog(r.stars);
        }
        ASSERT_NE(dialog->mascot, nullptr);
        EXPECT_EQ(dialog->mascot->getCurrentAnimationName(0), r.animation);
        EXPECT_TRUE(dialog->mascot->isLooping(0));
        EXPECT_EQ(dialog->mascot->getOpacity(), 0);
        EXPECT_FLOAT_EQ(dialog->mascot->getScale(), 0.7f);
        // The mascot starts unseen, speaks at 0.75 and must be fully opaque and in place half a
        // second later.
        const double voice = when([&] { return playedCount(r.voice) == 1; }, 1.5);
        EXPECT_NEAR(voice, 0.75, kSlack);
        h->seconds(0.5);
        EXPECT_EQ(dialog->mascot->getOpacity(), 255);
        EXPECT_NEAR(dialog->mascot->getPositionY(), 387.f, 0.01f);
    }
}

// The first burst comes with the first hit at 1.15, long before that star flies at 3.8, so the
// emitter can be compared with the star where it rests.
TEST_F(DialogTest, FireworksBurstWhiteFromEachLitStar) {
    openDialog(3);
    const double first = when([&] { return fireworks().size() == 1; }, 2.0);
    EXPECT_NEAR(first, 1.15, kSlack + kFrame);
    ParticleSystem* p = fireworks().front();
    const Sprite* star = dialog->starSprites[0].get();
    EXPECT_EQ(p->getPosition(), star->getPosition());
    EXPECT_EQ(p->getLocalZOrder(), 1);
    EXPECT_EQ(p->getStartColor(), Color4F(1.f, 1.f, 1.f, 1.f));
    EXPECT_EQ(p->getEndColor(), Color4F(1.f, 1.f, 1.f, 1.f));
    EXPECT_EQ(p->getStartColorVar(), Color4F(0.f, 0.f, 0.f, 0.f));
    EXPECT_EQ(p->getEndColorVar(), Color4F(0.f, 0.f, 0.f, 0.f));
    EXPECT_NE(p->getTexture(), nullptr);
    EXPECT_EQ(p->getPosVar(), Vec2(20.f, 10.f));
    EXPECT_EQ(p->getTotalParticles(), 250u);
    // 250 / 3.5 is about 71.4 particles a second, so a burst of 0.5 seconds gives out about 36,
    // well under the limit of 250.
    EXPECT_NEAR(p->getEmissionRate(), 250.f / 3.5f, 1e-3);
    EXPECT_FLOAT_EQ(p->getScale(), 2.5f);
    EXPECT_FLOAT_EQ(p->getDuration(), 0.5f);
    EXPECT_FLOAT_EQ(p->getLife(), 0.5f);
    EXPECT_FLOAT_EQ(p->getLifeVar(), 0.5f);
    EXPECT_EQ(p->getGravity(), Vec2(10.f, -190.f));
    EXPECT_FLOAT_EQ(p->getSpeed(), 100.f);
    EXPECT_FLOAT_EQ(p->getSpeedVar(), 50.f);
    EXPECT_FLOAT_EQ(p->getStartSpinVar(), 100.f);
    EXPECT_FLOAT_EQ(p->getAngle(), 90.f);
    EXPECT_FLOAT_EQ(p->getAngleVar(), 20.f);
    EXPECT_FLOAT_EQ(p->getStartSize(), 8.f);
    EXPECT_FLOAT_EQ(p->getStartSizeVar(), 2.f);
    EXPECT_FLOAT_EQ(p->getEndSize(), ParticleSystem::kStartSizeEqualToEndSize);
    // The later stars are timed by their sounds, since the number of live emitters also depends on
    // whether earlier bursts have ended.
    const double second = when([&] { return playedCount("sfx/starhit2") == 1; }, 1.0);
    EXPECT_NEAR(second, 1.65, kSlack + kFrame);
    const double third = when([&] { return playedCount("sfx/starhit3") == 1; }, 1.0);
    EXPECT_NEAR(third, 2.15, kSlack + kFrame);
    // The bursts end and their emitters go.
    EXPECT_TRUE(h->runUntil([&] { return fireworks().empty(); }, 3.0));
}

// ---------------------------------------------------------------- input

TEST_F(DialogTest, TouchesAreSwallowedAndButtonsWaitForTheInput) {
    openDialog(1);
    // The quiz below would judge a choice if the touch reached it.
    quiz->timeUp = quiz->frozen = false;
    // Full size gives the choices an area to hit, so an absent judgement means that the dialog
    // stopped the touch.
    for (Sprite* s : quiz->choiceSprites) s->setScale(1.f);
    h->seconds(0.5);
    for (Sprite* s : quiz->choiceSprites) tapNow(s);
    tapNow(quiz->backButton);
    h->tap(dialog->homeButton->getPosition());
    h->tap(dialog->replayButton->getPosition());
    EXPECT_EQ(playedCount("sfx/right") + playedCount("sfx/wrong") + playedCount("sfx/touch"), 0);
    EXPECT_EQ(quiz->score, 0);
    EXPECT_FALSE(quiz->leaving);
    // Popped up but still frozen: nothing.
    ASSERT_TRUE(h->runUntil([&] { return dialog->homeButton->getScale() >= 1.f; }, 3.0));
    EXPECT_TRUE(dialog->frozen);
    // Calling the callbacks directly shows that they check the frozen flag themselves and don't
    // rely on the menu to hold touches back.
    dialog->ButtonHomeCallback(nullptr);
    dialog->ButtonReplayCallback(nullptr);
    EXPECT_EQ(playedCount("sfx/touch"), 0);
    EXPECT_EQ(h->layerAs<SceneGameCepatTepat>(), quiz);
}

// Home, Replay and the back key each close the dialog once. Category 4 is used, not the helper's
// default of 2, so that the replay check proves the category is carried over.
TEST_F(DialogTest, HomeAndReplayLeaveOnceWithAnInterstitial) {
    struct Case {
        const char* what;
        bool replay;
        bool key;
    };
    for (const Case& c : {Case{"home", false, false}, Case{"replay", true, false}, Case{"back key", true, true}}) {
        SCOPED_TRACE(c.what);
        openDialog(2, 4);
        ASSERT_TRUE(h->runUntil([&] { return !dialog->frozen; }, 6.0));
        // Read before the audio record is cleared below: by the time input opens, the theme music
        // must be the last music started.
        const auto music = h->audio().eventsOfKind(AudioEvent::Kind::PlayMusic);
        ASSERT_FALSE(music.empty());
        EXPECT_EQ(music.back().path, "sfx/theme.ogg");
        host.clearCalls();
        h->audio().clear();
        MenuItemSprite* button = c.replay ? dialog->replayButton : dialog->homeButton;
        if (c.key) {
            // The press does nothing; the release is Replay.
            h->backPressed();
            EXPECT_FALSE(dialog->frozen);
            h->backReleased();
        } else {
            tapNow(button);
        }
        EXPECT_TRUE(dialog->frozen);
        EXPECT_EQ(dialog->closingTarget, c.replay ? 1 : 0);
        // The banner hidden, then the interstitial asked for (the chooser shows its banner
        // again on its own).
        const auto trace = host.trace();
        ASSERT_GE(trace.size(), 2u);
        EXPECT_EQ(trace[0], "AdMobBannerWrapper.hideBanner()V");
        EXPECT_EQ(trace[1], kInterstitialOn);
        EXPECT_EQ(hostCalls(kInterstitialOn), 1);
        // The second tap and the other button do nothing more.
        tapNow(dialog->homeButton);
        tapNow(dialog->replayButton);
        h->back();
        EXPECT_EQ(hostCalls(kInterstitialOn), 1);
        EXPECT_EQ(playedCount("sfx/touch"), 1);
        const auto kinds = h->audio().events();
        ASSERT_FALSE(kinds.empty());
        // Stopping all sound must come first; in the other order it would cut off the touch sound
        // that the same choice plays.
        EXPECT_EQ(kinds.front().kind, AudioEvent::Kind::StopAll);
        auto* fade = dynamic_cast<TransitionFade*>(h->scene());
        ASSERT_NE(fade, nullptr);
        EXPECT_FLOAT_EQ(fade->getDuration(), 0.25f);
        if (c.replay) {
            // A layer of the same type is there before and after, so the pointer is compared with
            // the old quiz to tell that a new one has taken over.
            ASSERT_TRUE(h->runUntil([&] { return h->layerAs<SceneGameCepatTepat>() &&
                                                 h->layerAs<SceneGameCepatTepat>() != quiz; },
                                    0.5));
            EXPECT_EQ(h->layerAs<SceneGameCepatTepat>()->category, 4);
            EXPECT_EQ(SceneGameCepatTepat::kategori, 4);
        } else {
            EXPECT_TRUE(reaches("ScenePilihBermain", 0.5));
        }
    }
}

TEST_F(DialogTest, OtherKeysDoNothing) {
    openDialog(0);
    // Input must be open first, otherwise the frozen flag could hide a reaction to the key.
    ASSERT_TRUE(h->runUntil([&] { return !dialog->frozen; }, 3.0));
    auto* d = Director::getInstance()->getEventDispatcher();
    d->dispatchKeyPressed(EventKeyboard::KeyCode::KEY_ENTER);
    d->dispatchKeyReleased(EventKeyboard::KeyCode::KEY_ENTER);
    EXPECT_FALSE(dialog->frozen);
    EXPECT_EQ(h->layerAs<SceneGameCepatTepat>(), quiz);
}

}  // namespace
