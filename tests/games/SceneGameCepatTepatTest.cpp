/*
 * Drives the running quiz screen frame by frame and checks its layout, opening, questions, clock,
 * scoring, repeat button and ways out against exact times, sounds and host calls. The tests open a
 * category through the fixture, then wait for one of two states: updateTimer being scheduled,
 * which marks the end of the opening, or frozen going false, which marks an answer window. From
 * there they tap sprites, write fields such as timeLeft and score directly to skip ahead, or call
 * callbacks by hand. Random draws must be scripted before the code that consumes them, and the
 * sound and host records cleared just before the stretch being measured.
 */
#include "games/SceneGameCepatTepat.h"

#include <gtest/gtest.h>

#include <cmath>

#include "QuizFixture.h"
#include "scene/ActionInterval.h"
#include "scene/EventDispatcher.h"
#include "text/Label.h"
#include "ui/Menu.h"
#include "ui/MenuItem.h"

using namespace engine;
using namespace quiztest;

namespace {

// Steps shared by the tests. Their ASSERT macros return from the helper alone, so after a failure
// in here the calling test still runs on to its next line.
class QuizTest : public QuizFixture {
protected:
    // The quiz opened and run to its first answer window.
    void playToFirstQuestion(int category) {
        openQuiz(category);
        ASSERT_NE(quiz, nullptr);
        ASSERT_TRUE(untilAnswering());
    }
    // Waits for the window before tapping, because a tap on a frozen quiz is dropped. The
    // judgement happens inside the tap, so callers can check score and label without running a
    // frame.
    void answerRight() {
        ASSERT_TRUE(untilAnswering());
        tapChoice(rightChoice());
    }
    void answerWrong() {
        ASSERT_TRUE(untilAnswering());
        tapChoice(wrongChoice());
    }
    // Straight to the last second of the clock.
    void toLastTick() {
        // Writing timeLeft has an effect just when the clock is running, so this insists that the
        // opening is over. The next tick then takes 1 to 0 and ends the game.
        ASSERT_TRUE(quiz->isScheduled("updateTimer"));
        quiz->timeLeft = 1;
    }
    void runToTimeOut() {
        toLastTick();
        // The clock ticks once a second, so the tick that ends the game is at most a second away;
        // 1.5 s leaves room for frame rounding.
        ASSERT_TRUE(h->runUntil([&] { return quiz->timeUp; }, 1.5));
    }
};

// ---------------------------------------------------------------- set-up and opening

TEST_F(QuizTest, LaysOutItsPanelsChoicesAndButtons) {
    // Category 1 has the question panel and the lower choices, category 2 has neither, so the pair
    // covers both layouts.
    for (int k : {1, 2}) {
        SCOPED_TRACE(k);
        openQuiz(k);
        ASSERT_NE(quiz, nullptr);
        // The side margin of the wide window: (1366 - 1024) / 2 = 171. The background centre at
        // 171 + 512 = 683 is thus the middle of the window, and the back button at 2 * 171 + 974 =
        // 1316 stays 50 from the right edge.
        const float r = rel();
        EXPECT_EQ(quiz->background->getPosition(), Vec2(r + 512.f, 384.f));
        EXPECT_EQ(quiz->timePanel->getPosition(), Vec2(r + 262.f, 718.f));
        EXPECT_EQ(quiz->scorePanel->getPosition(), Vec2(r + 762.f, 718.f));
        EXPECT_EQ(quiz->questionPanel->getPosition(), Vec2(r + 512.f, 510.f));
        EXPECT_FLOAT_EQ(quiz->questionPanel->getScale(), 0.f);
        // The question panel shows for the angels only, and their choices sit 40 lower.
        EXPECT_EQ(quiz->questionPanel->isVisible(), k == 1);
        const float y = k == 1 ? 330.f : 370.f;
        const float xs[3] = {184.f, 512.f, 840.f};
        for (int j = 0; j < 3; ++j) {
            EXPECT_EQ(quiz->choicePositions[j], Vec2(r + xs[j], y));
            EXPECT_EQ(quiz->choiceSprites[j]->getPosition(), quiz->choicePositions[j]);
            // Before a question is drawn the sprites already carry the first three pictures of the
            // category, hidden, which gives them a size and a place.
            EXPECT_EQ(quiz->choiceSprites[j]->getPictureName(),
                      "SceneBermain/" + QuizContent::itemPictures(k)[j] + ".png");
            EXPECT_FALSE(quiz->choiceSprites[j]->isVisible());
        }
        EXPECT_EQ(quiz->timeLabel->getString(), "02:00");
        EXPECT_EQ(quiz->scoreLabel->getString(), "0000");
        EXPECT_EQ(quiz->timeLabel->getParent(), quiz->timePanel);
        // Relative to the panel, whose fixture picture is 240 x 100: its centre (120, 50), moved
        // 30 to the right. Another picture size in the fixture would move this point.
        EXPECT_EQ(quiz->timeLabel->getPosition(), Vec2(120.f + 30.f, 50.f));
        EXPECT_EQ(quiz->dutyLabel->getParent(), quiz->questionPanel);
        // Parked outside the window, 50 left of its edge and 50 above its top (768 + 50 = 818),
        // until the opening brings it in.
        EXPECT_EQ(quiz->repeatButton->getPosition(), Vec2(-50.f, 818.f));
        EXPECT_EQ(quiz->backButton->getPosition(), Vec2(2.f * r + 974.f, 718.f));
        EXPECT_EQ(quiz->buttonMenu->getLocalZOrder(), 1);
        EXPECT_TRUE(quiz->frozen);
        EXPECT_FALSE(quiz->timeUp);
        // The host record is not cleared between the two rounds. The count stays at one because
        // the title is part of the matched text.
        EXPECT_EQ(hostCalls("FirebaseWrapper.logScreen(Ljava/lang/String;)V \"Game\t" + QuizContent::title(k) +
                            "\""),
                  1);
    }
}

TEST_F(QuizTest, OpeningTakesNoAnswersAndStartsTheClockAfterItsTwoAndThreeQuarterSeconds) {
    openQuiz(2);
    // Taps on where the choices stand during the opening are taken, and judge nothing.
    h->seconds(1.0);
    for (int j = 0; j < 3; ++j) h->tap(quiz->choicePositions[j]);
    EXPECT_EQ(quiz->score, 0);
    EXPECT_EQ(playedCount("sfx/right") + playedCount("sfx/wrong"), 0);
    ASSERT_TRUE(h->runUntil([&] { return quiz->isScheduled("updateTimer"); }, 3.0));
    // Counted from before the scene was built, since openQuiz notes the time first. The intro
    // voice below is due at the same moment as the clock.
    EXPECT_NEAR(h->now() - opened, 2.75, kSlack);
    const auto intro = startTimes(QuizContent::introVoice(2));
    ASSERT_EQ(intro.size(), 1u);
    EXPECT_NEAR(intro[0] - opened, 2.75, kSlack);
    for (Sprite* s : quiz->choiceSprites) EXPECT_TRUE(s->isVisible());
    EXPECT_EQ(quiz->timeLabel->getString(), "02:00");
    // The repeat button comes in to its corner 0.75 s later, in 0.5 s.
    h->seconds(1.3);
    // 0.75 s of wait and 0.5 s of movement end at 1.25 s, so the 1.3 s run above leaves 0.05 s to
    // spare before an exact comparison.
    EXPECT_EQ(quiz->repeatButton->getPosition(), Vec2(50.f, 718.f));
}

TEST_F(QuizTest, MusicIsAGameTuneDrawnFromOneToFour) {
    // Scripted before the quiz opens, because the tune is drawn while the screen is being set up;
    // a later script would feed the first question instead.
    Random::shared().scriptInts({3});
    openQuiz(3);
    const auto music = h->audio().eventsOfKind(AudioEvent::Kind::PlayMusic);
    ASSERT_EQ(music.size(), 1u);
    EXPECT_EQ(music[0].path, "sfx/gameplay3.ogg");
    EXPECT_TRUE(music[0].loop);
}

// ---------------------------------------------------------------- presenting a question

TEST_F(QuizTest, EachCategoryPresentsItsQuestionWithItsOwnWaitsAndSounds) {
    struct Case {
        int category;
        std::vector<int> draws;  // c1, c2, c3, the answer's
        int answer;
        double toWindow;
        std::vector<std::string> popSounds;  // in order, after the question sound
    };
    // The fourth draw picks which of the three choices is the answer: {4, 5, 6, 2} takes the
    // choice at index 2, item 6. Items count from 0 and sound names from 1, so item 6 of the
    // angels sounds as malaikat_nama_7. The angel rows need 9.0, 8.0 and 7.75 s, so the wait is
    // not fixed per category.
    const Case cases[] = {
        {1, {6, 2, 3, 0}, 6, 9.0,
         {"sfx/pop", "sfx/malaikat_nama_7", "sfx/pop", "sfx/malaikat_nama_3", "sfx/pop", "sfx/malaikat_nama_4"}},
        {1, {1, 2, 3, 0}, 1, 8.0,
         {"sfx/pop", "sfx/malaikat_nama_2", "sfx/pop", "sfx/malaikat_nama_3", "sfx/pop", "sfx/malaikat_nama_4"}},
        {1, {0, 2, 3, 1}, 2, 7.75,
         {"sfx/pop", "sfx/malaikat_nama_1", "sfx/pop", "sfx/malaikat_nama_3", "sfx/pop", "sfx/malaikat_nama_4"}},
        {2, {4, 5, 6, 2}, 6, 2.8625, {"sfx/pop", "sfx/pop", "sfx/pop"}},
        {3, {4, 5, 6, 0}, 4, 3.5625, {"sfx/pop", "sfx/pop", "sfx/pop"}},
        {4, {4, 5, 6, 1}, 5, 4.8, {"sfx/pop", "sfx/hari5", "sfx/pop", "sfx/hari6", "sfx/pop", "sfx/hari7"}},
        {5, {4, 5, 6, 0}, 4, 3.5625, {"sfx/pop", "sfx/pop", "sfx/pop"}},
        {6, {40, 5, 98, 2}, 98, 3.7625, {"sfx/pop", "sfx/pop", "sfx/pop"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "category " << c.category << " answer " << c.answer);
        openQuiz(c.category);
        ASSERT_TRUE(h->runUntil([&] { return quiz->isScheduled("updateTimer"); }, 3.0));
        // The game tune's draw is behind us: the next draws are the question's.
        Random::shared().scriptInts({});
        // Drops the question the opening has already set going, so that the generateSoal call
        // below is the one presentation being timed. The clock is scheduled, not an action, and
        // keeps running.
        quiz->stopAllActions();
        h->audio().clear();
        Random::shared().scriptInts(c.draws);
        const double drawn = h->now();
        quiz->generateSoal();
        EXPECT_EQ(quiz->answer, c.answer);
        EXPECT_EQ(quiz->choiceItems[0], c.draws[0]);
        ASSERT_TRUE(quiz->frozen);
        // Nothing is judged while the question is presented.
        int taps = 0;
        // The extra second bounds the loop, so a quiz that never opens its window fails the time
        // check below instead of hanging the test.
        while (quiz->frozen && h->now() - drawn < c.toWindow + 1.0) {
            if (++taps % 10 == 0)
                for (Sprite* s : quiz->choiceSprites) tapNow(s);
            h->frames(1);
        }
        EXPECT_EQ(playedCount("sfx/right") + playedCount("sfx/wrong"), 0);
        // Each of the chain's three links starts its action a frame after it is asked for.
        EXPECT_NEAR(h->now() - drawn, c.toWindow, kSlack + 3 * kFrame);
        // Some categories may have no question sound; an empty name then adds nothing to the
        // expected list.
        const std::string question =
            QuizContent::questionSound(c.category, c.answer, QuizContent::itemSounds(c.category));
        std::vector<std::string> expected = {QuizContent::introVoice(c.category) + ".ogg"};
        if (!question.empty()) expected.push_back(question + ".ogg");
        for (const std::string& s : c.popSounds) expected.push_back(s + ".ogg");
        // Compares the whole record in order, so a missing, extra or misplaced sound fails. The
        // intro voice heads the list because generateSoal's presentation plays it again, after the
        // record was cleared.
        EXPECT_EQ(h->played(), expected);
        for (int j = 0; j < 3; ++j) {
            // The tag holds the item a sprite shows, and it is what the fixture's rightChoice
            // compares with the answer.
            EXPECT_EQ(quiz->choiceSprites[j]->getTag(), c.draws[j]);
            EXPECT_FLOAT_EQ(quiz->choiceSprites[j]->getScale(), 1.f);
            EXPECT_EQ(quiz->choiceSprites[j]->getPictureName(),
                      "SceneBermain/" + QuizContent::itemPictures(c.category)[c.draws[j]] + ".png");
        }
        if (c.category == 1) {
            EXPECT_EQ(quiz->dutyLabel->getString(), QuizContent::dutyTexts(1)[c.answer]);
            EXPECT_FLOAT_EQ(quiz->questionPanel->getScale(), 1.f);
        }
    }
}

TEST_F(QuizTest, PopsComeASecondApartForAngelsAndDaysAndAQuarterForTheOthers) {
    // One category for each pace: the days pop a second apart, category 5 a quarter of a second.
    for (int k : {4, 5}) {
        SCOPED_TRACE(k);
        openQuiz(k);
        ASSERT_TRUE(h->runUntil([&] { return quiz->isScheduled("updateTimer"); }, 3.0));
        h->audio().clear();
        ASSERT_TRUE(untilAnswering());
        const auto pops = startTimes("sfx/pop");
        ASSERT_EQ(pops.size(), 3u);
        const double gap = k == 4 ? 1.0 : 0.25;
        EXPECT_NEAR(pops[1] - pops[0], gap, kSlack);
        EXPECT_NEAR(pops[2] - pops[1], gap, kSlack);
    }
}

// ---------------------------------------------------------------- the clock

TEST_F(QuizTest, ClockTicksOneHundredNineteenTimesToZeroThenWritesTheResult) {
    // Nothing is tapped in this game, so it ends at 0 points and 0 stars. Starting from 3 shows
    // that the time-out overwrites the old value.
    GlobalVar::resultsStar = 3;  // a previous game's
    openQuiz(2);
    ASSERT_TRUE(h->runUntil([&] { return quiz->isScheduled("updateTimer"); }, 3.0));
    const double started = h->now();
    ASSERT_TRUE(h->runUntil([&] { return quiz->timeLabel->getString() != "02:00"; }, 2.0));
    EXPECT_NEAR(h->now() - started, 1.0, kSlack);
    EXPECT_EQ(quiz->timeLabel->getString(), "01:58");
    std::vector<std::string> labels = {"01:58"};
    // Looking at the label after each frame catches every value, as the ticks lie a second apart.
    // The 125 s limit ends the loop if the time-out never comes.
    while (!quiz->timeUp && h->now() - started < 125.0) {
        h->frames(1);
        if (quiz->timeLabel->getString() != labels.back()) labels.push_back(quiz->timeLabel->getString());
    }
    ASSERT_TRUE(quiz->timeUp);
    EXPECT_NEAR(h->now() - started, 119.0, kSlack);
    ASSERT_EQ(labels.size(), 119u);
    // Entry i shows 118 - i seconds: entry 58 is 60 s, written 01:00, and entry 59 is 59 s,
    // written 00:59. From 118 down to 0 that makes 119 labels, one for each tick.
    EXPECT_EQ(labels[58], "01:00");
    EXPECT_EQ(labels[59], "00:59");
    EXPECT_EQ(labels.back(), "00:00");
    // The last nine ticks sound, the one reaching zero too, and then the time is over.
    const auto ticks = startTimes("sfx/timetick");
    ASSERT_EQ(ticks.size(), 9u);
    // The tick at 111 s leaves 119 - 111 = 8 seconds, and 8 down to 0 are the nine that sound.
    EXPECT_NEAR(ticks.front() - started, 111.0, kSlack);
    EXPECT_EQ(playedCount("sfx/timesover"), 1);
    EXPECT_FALSE(quiz->isScheduled("updateTimer"));
    EXPECT_TRUE(quiz->frozen);
    EXPECT_EQ(GlobalVar::resultsGame, 2);
    EXPECT_EQ(GlobalVar::resultsScore, quiz->score);
    EXPECT_EQ(GlobalVar::resultsStar, SceneGameCepatTepat::starsFor(quiz->score));
    for (Sprite* s : quiz->choiceSprites) EXPECT_FLOAT_EQ(s->getScale(), 0.f);
    // The dialog comes 0.75 s later, above everything.
    const double out = h->now();
    ASSERT_TRUE(h->runUntil([&] { return quiz->dialog != nullptr; }, 1.5));
    EXPECT_NEAR(h->now() - out, 0.75, kSlack);
    EXPECT_EQ(quiz->dialog->getParent(), quiz);
    EXPECT_EQ(quiz->dialog->getLocalZOrder(), SceneGameCepatTepat::kDialogZ);
    // Two more seconds would hold two more ticks if the clock were still running; label and tick
    // count must stay as they were.
    h->seconds(2.0);
    EXPECT_EQ(quiz->timeLabel->getString(), "00:00");
    EXPECT_EQ(playedCount("sfx/timetick"), 9);
}

TEST_F(QuizTest, StarsAreAlwaysZeroToThree) {
    struct Row {
        int score, stars;
    };
    // The rows stand on both sides of each step: 0 gives no star and 2 gives one, 38 one and 40
    // two, 98 two and 100 three. 78 and 80 show that there is no step between them.
    for (const Row& r : {Row{0, 0}, Row{2, 1}, Row{38, 1}, Row{40, 2}, Row{78, 2}, Row{80, 2}, Row{98, 2},
                         Row{100, 3}, Row{180, 3}})
        EXPECT_EQ(SceneGameCepatTepat::starsFor(r.score), r.stars) << r.score;
    // A game at 80 points replaces the previous game's three stars with two.
    for (int previous : {0, 3}) {
        // Both starting values must end at two stars. Keeping the best would leave 3 in the second
        // round, and adding up would give 5.
        GlobalVar::resultsStar = previous;
        openQuiz(3);
        ASSERT_TRUE(h->runUntil([&] { return quiz->isScheduled("updateTimer"); }, 3.0));
        quiz->score = 80;
        runToTimeOut();
        EXPECT_EQ(GlobalVar::resultsScore, 80);
        EXPECT_EQ(GlobalVar::resultsStar, 2);
    }
}

// ---------------------------------------------------------------- judging

TEST_F(QuizTest, RightAndWrongAnswersScoreAndWindowsJudgeNothing) {
    playToFirstQuestion(2);
    // A wrong answer at 0 points stays at 0.
    tapChoice(wrongChoice());
    EXPECT_EQ(quiz->score, 0);
    EXPECT_EQ(quiz->scoreLabel->getString(), "0000");
    EXPECT_EQ(playedCount("sfx/wrong"), 1);
    struct Step {
        bool right;
        int score;
        const char* label;
        double frozenFor;
    };
    // A right answer adds 10 and a wrong one takes 2, never below 0: 0, 10, 8, 6, 16. The two
    // wrong answers in a row show that a question can be missed repeatedly.
    const Step steps[] = {{true, 10, "0010", 1.0}, {false, 8, "0008", 0.6}, {false, 6, "0006", 0.6},
                          {true, 16, "0016", 1.0}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.score);
        ASSERT_TRUE(untilAnswering());
        // Kept to prove that a wrong answer leaves the same question and the same three items
        // standing.
        const int question = quiz->answer;
        const std::array<int, 3> shown = quiz->choiceItems;
        if (s.right)
            answerRight();
        else
            answerWrong();
        EXPECT_EQ(quiz->score, s.score);
        EXPECT_EQ(quiz->scoreLabel->getString(), s.label);
        EXPECT_TRUE(quiz->frozen);
        // Taps on every choice in the frozen window after it change nothing.
        const double judged = h->now();
        const int sounds = playedCount("sfx/right") + playedCount("sfx/wrong");
        // Stops three frames short of the window's end, since a tap landing just after the quiz
        // opens again would be judged and spoil the score.
        while (h->now() - judged < s.frozenFor - 3 * kFrame) {
            for (Sprite* c : quiz->choiceSprites) tapNow(c);
            h->frames(1);
        }
        EXPECT_EQ(quiz->score, s.score);
        EXPECT_EQ(playedCount("sfx/right") + playedCount("sfx/wrong"), sounds);
        if (!s.right) {
            // The same question, open again after 0.6 s.
            ASSERT_TRUE(h->runUntil([&] { return !quiz->frozen; }, 0.2));
            EXPECT_NEAR(h->now() - judged, 0.6, kSlack);
            EXPECT_EQ(quiz->answer, question);
            EXPECT_EQ(quiz->choiceItems, shown);
            for (Sprite* c : quiz->choiceSprites) EXPECT_FLOAT_EQ(c->getScale(), 1.f);
        } else {
            // The next question is drawn 1 s after a right answer.
            h->seconds(0.1);
            // Unlike a wrong answer, a right one does not reopen the choices when its second is
            // over: the next question is then being presented, and the quiz stays frozen through
            // that.
            EXPECT_TRUE(quiz->frozen);
        }
    }
    // Every score is even.
    EXPECT_EQ(quiz->score % 2, 0);
}

TEST_F(QuizTest, TouchesOffTheChoicesAndInTheirOverlapJudgeOnlyTheFirst) {
    playToFirstQuestion(2);
    // The gap between two choices.
    h->tap(Vec2((quiz->choicePositions[0].x + quiz->choicePositions[1].x) / 2.f, quiz->choicePositions[0].y));
    // The centres are 328 apart and the pictures 120 wide, so the midpoint lies 164 from either
    // centre, well outside their half width of 60. A miss must not freeze the quiz.
    EXPECT_FALSE(quiz->frozen);
    EXPECT_EQ(playedCount("sfx/right") + playedCount("sfx/wrong"), 0);
    // Choice 2 moved half over choice 1, and showing the answer: the tap judges choice 1.
    Sprite* first = quiz->choiceSprites[0];
    Sprite* second = quiz->choiceSprites[1];
    // Shifted by 60, the second picture covers 0 to 120 right of the first one's centre, while the
    // first reaches to 60. The tap at 30 is inside both.
    second->setPosition(first->getPosition() + Vec2(kItemSide / 2.f, 0.f));
    second->setTag(quiz->answer);
    // Any item other than the answer will do. With the first choice wrong and the second right,
    // the sound tells which was judged, and hearing both would mean that the search went on after
    // its first hit.
    first->setTag(quiz->answer == 0 ? 1 : 0);
    h->tap(first->getPosition() + Vec2(kItemSide / 4.f, 0.f));
    EXPECT_EQ(playedCount("sfx/wrong"), 1);
    EXPECT_EQ(playedCount("sfx/right"), 0);
}

TEST_F(QuizTest, NothingIsJudgedAfterTheTimeOut) {
    playToFirstQuestion(2);
    runToTimeOut();
    const int score = quiz->score;
    quiz->frozen = false;  // the time-out flag holds by itself
    // The time-out shrinks the choices to scale 0, where a tap could miss them for lack of size.
    // At full size, timeUp is the one thing left to refuse the tap.
    for (int j = 0; j < 3; ++j) quiz->choiceSprites[j]->setScale(1.f);
    tapChoice(rightChoice());
    EXPECT_EQ(quiz->score, score);
    EXPECT_EQ(playedCount("sfx/right"), 0);
}

TEST_F(QuizTest, TimeOutInsideTheQuestionsGrowthKeepsThePanelShut) {
    openQuiz(1);
    ASSERT_TRUE(h->runUntil([&] { return quiz->isScheduled("updateTimer"); }, 3.0));
    quiz->stopAllActions();
    quiz->playSoal();
    h->seconds(0.2);
    ASSERT_GT(quiz->questionPanel->getScale(), 0.f);
    runToTimeOut();
    // Gives an action that survived the time-out the time to write its scale back into the panel
    // or the choices.
    h->seconds(1.0);
    EXPECT_FLOAT_EQ(quiz->questionPanel->getScale(), 0.f);
    EXPECT_EQ(quiz->questionPanel->getNumberOfRunningActions(), 0u);
    for (Sprite* s : quiz->choiceSprites) EXPECT_EQ(s->getNumberOfRunningActions(), 0u);
}

// ---------------------------------------------------------------- the repeat button

TEST_F(QuizTest, RepeatButtonReplaysTheQuestionOncePerSecond) {
    playToFirstQuestion(4);
    h->audio().clear();
    // Item numbers start at 0 and the voice files at 1, so answer 4 is asked with hari_5.
    const std::string question = "sfx/voices_id/hari_" + std::to_string(quiz->answer + 1);
    tapNow(quiz->repeatButton);
    tapNow(quiz->repeatButton);
    // Both taps fall before another frame runs, so the button has to be disabled inside the first
    // callback, not at the next update.
    EXPECT_EQ(h->played(), std::vector<std::string>{question + ".ogg"});
    EXPECT_FALSE(quiz->repeatButton->isEnabled());
    ASSERT_TRUE(h->runUntil([&] { return quiz->repeatButton->isEnabled(); }, 1.5));
    tapNow(quiz->repeatButton);
    EXPECT_EQ(playedCount(question), 2);
    // No freeze test: it plays while the quiz is frozen too.
    h->seconds(1.1);
    quiz->frozen = true;
    // Called directly, past the menu and its enabled check, so the callback's own conditions are
    // what is tested.
    quiz->ButtonSoundCallback(nullptr);
    EXPECT_EQ(playedCount(question), 3);
    // A time-out within the second leaves it disabled for good.
    quiz->timeLeft = 1;
    h->seconds(1.1);
    ASSERT_TRUE(quiz->timeUp);
    // Time for a pending re-enable to fire if the time-out had failed to cancel it.
    h->seconds(1.0);
    EXPECT_FALSE(quiz->repeatButton->isEnabled());
}

// ---------------------------------------------------------------- leaving

TEST_F(QuizTest, BackLeavesForTheChooserInEveryPhaseBeforeTheDialog) {
    enum Phase { kOpening, kPresenting, kAnswering, kAfterTimeOut };
    for (Phase phase : {kOpening, kPresenting, kAnswering, kAfterTimeOut}) {
        for (bool key : {false, true}) {
            SCOPED_TRACE(::testing::Message() << "phase " << phase << (key ? " key" : " button"));
            // Compared after leaving: going back to the chooser must not award experience, not
            // even after a finished game.
            const int xp = RuvelDB::getUserXP();
            openQuiz(4);
            switch (phase) {
                case kOpening: h->seconds(1.0); break;
                case kPresenting:
                    ASSERT_TRUE(h->runUntil([&] { return quiz->isScheduled("updateTimer"); }, 3.0));
                    h->seconds(1.8);  // the question's voice has played, the pops are to come
                    break;
                case kAnswering: ASSERT_TRUE(untilAnswering()); break;
                case kAfterTimeOut:
                    ASSERT_TRUE(h->runUntil([&] { return quiz->isScheduled("updateTimer"); }, 3.0));
                    // 100 points give three stars, so the check at the end can tell that the
                    // result written at the time-out survives leaving.
                    quiz->score = 100;
                    runToTimeOut();
                    // Short of the 0.75 s after which the dialog appears, so the back button still
                    // belongs to the quiz.
                    h->seconds(0.4);
                    break;
            }
            // Clears both records right before the exit, so that the exact lists below hold what
            // leaving caused and nothing from the phase before it.
            h->audio().clear();
            host.clearCalls();
            if (key)
                h->backPressed();
            else
                tapNow(quiz->backButton);
            EXPECT_EQ(quiz->closingTarget, 0);
            // The chooser, built for the fade, opens with its own sounds before the touch.
            EXPECT_EQ(h->played(), (std::vector<std::string>{"sfx/whoof.ogg", "sfx/title_pilih_bermain.ogg",
                                                             "sfx/touch.ogg"}));
            EXPECT_EQ(hostCalls(kInterstitialOff), 1);
            const auto stops = h->audio().eventsOfKind(AudioEvent::Kind::StopMusic);
            EXPECT_FALSE(stops.empty());
            // The scene change asked for by the callback takes effect in the next frame.
            h->frames(1);
            auto* fade = dynamic_cast<TransitionFadeDown*>(h->scene());
            ASSERT_NE(fade, nullptr);
            EXPECT_FLOAT_EQ(fade->getDuration(), 1.f);
            // Through the fade the leaving quiz plays nothing more and adds no dialog.
            quiz->retain();
            // After a time-out the dialog was due 0.35 s from the exit, so 0.9 s runs past that
            // moment yet ends inside the 1 s fade. The retain keeps the quiz readable for the
            // check below; after the release it must not be touched.
            h->seconds(0.9);
            EXPECT_EQ(quiz->dialog, nullptr);
            quiz->release();
            h->audio().clear();
            ASSERT_TRUE(reaches("ScenePilihBermain", 0.3));
            for (const std::string& p : h->played()) {
                EXPECT_NE(p, "sfx/timetick.ogg");
                EXPECT_NE(p, "sfx/pop.ogg");
            }
            EXPECT_EQ(RuvelDB::getUserXP(), xp);
            if (phase == kAfterTimeOut) {
                EXPECT_EQ(GlobalVar::resultsStar, 3);
            }
        }
    }
}

TEST_F(QuizTest, LeavingStopsTheClockAndTheQuestionNodes) {
    playToFirstQuestion(1);
    quiz->timeLeft = 2;
    quiz->showChoice();
    // Gives the panel an action that is certainly running, so a count of zero after the exit
    // proves it was stopped.
    quiz->questionPanel->runAction(ScaleTo::create(0.5f, 1.f));
    quiz->ButtonBackCallback(nullptr);
    EXPECT_FALSE(quiz->isScheduled("updateTimer"));
    EXPECT_EQ(quiz->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(quiz->questionPanel->getNumberOfRunningActions(), 0u);
    for (Sprite* s : quiz->choiceSprites) EXPECT_EQ(s->getNumberOfRunningActions(), 0u);
}

TEST_F(QuizTest, LeavesOnlyOnceInAFrame) {
    playToFirstQuestion(2);
    host.clearCalls();
    h->audio().clear();
    // Four ways out in the same frame: the key twice, the button, and the callback itself. The
    // first marks the quiz as leaving, and the other three must find that mark and do nothing.
    h->backPressed();
    h->backPressed();
    tapNow(quiz->backButton);
    quiz->ButtonBackCallback(nullptr);
    EXPECT_EQ(hostCalls(kInterstitialOff), 1);
    EXPECT_EQ(playedCount("sfx/touch"), 1);
    EXPECT_EQ(methodCalls("logScreen"), 1);  // one chooser built
}

TEST_F(QuizTest, OnceTheDialogIsThereTheBackKeyIsItsReplay) {
    openQuiz(5);
    ASSERT_TRUE(h->runUntil([&] { return quiz->isScheduled("updateTimer"); }, 3.0));
    runToTimeOut();
    ASSERT_TRUE(h->runUntil([&] { return quiz->dialog != nullptr; }, 1.5));
    DialogResultBintang* dialog = quiz->dialog;
    // Before input is live, nothing.
    host.clearCalls();
    h->back();
    h->frames(2);
    EXPECT_EQ(h->layerAs<SceneGameCepatTepat>(), quiz);
    EXPECT_EQ(hostCalls(kInterstitialOff) + hostCalls(kInterstitialOn), 0);
    // Shows that the quiz has handed the key over: its own exit would have started even while the
    // dialog was still frozen.
    EXPECT_FALSE(quiz->leaving);
    ASSERT_TRUE(h->runUntil([&] { return !dialog->frozen; }, 3.0));
    h->back();
    EXPECT_EQ(dialog->closingTarget, DialogResultBintang::kToReplay);
    // The value passed tells the two exits apart: the dialog's replay asks with 1, the quiz's own
    // way back with 0.
    EXPECT_EQ(hostCalls(kInterstitialOn), 1);
    EXPECT_EQ(hostCalls(kInterstitialOff), 0);
    h->frames(1);
    auto* fade = dynamic_cast<TransitionFade*>(h->scene());
    ASSERT_NE(fade, nullptr);
    EXPECT_FLOAT_EQ(fade->getDuration(), 0.25f);
    // The old pointer is just compared here, not read: a quiz layer other than the first one must
    // be running, built anew by the replay.
    ASSERT_TRUE(h->runUntil([&] { return h->layer() && h->layer() != quiz && h->layerAs<SceneGameCepatTepat>(); }, 0.5));
    // Replay has to reopen the same category, not fall back to the default.
    EXPECT_EQ(h->layerAs<SceneGameCepatTepat>()->category, 5);
}

TEST_F(QuizTest, ACategoryOutsideTheChoosersIsTheAngels) {
    openQuiz(9);
    ASSERT_NE(quiz, nullptr);
    // The chooser offers 1 to 6; 9 falls back to 1 before pictures and title are looked up, so the
    // item list and the logged screen name match the angels too.
    EXPECT_EQ(quiz->category, 1);
    EXPECT_EQ(quiz->itemPictures.size(), 10u);
    EXPECT_EQ(hostCalls("FirebaseWrapper.logScreen(Ljava/lang/String;)V \"Game\tTebak Tugas Malaikat\""), 1);
    EXPECT_TRUE(untilAnswering());
}

// ---------------------------------------------------------------- without assets

class QuizBareTest : public QuizFixture {
protected:
    // False makes the fixture return before it adds packs, sounds and the mascot, while window
    // size, ad flags and package name are still set.
    QuizBareTest() : QuizFixture(false) {}
};

TEST_F(QuizBareTest, PlaysToItsResultWithoutPicturesOrSounds) {
    openQuiz(6);
    ASSERT_NE(quiz, nullptr);
    ASSERT_TRUE(h->runUntil([&] { return quiz->isScheduled("updateTimer"); }, 3.0));
    quiz->timeLeft = 1;
    // At most 1 s to the last tick and 0.75 s to the dialog, 1.75 s in all, so 3 s is ample.
    ASSERT_TRUE(h->runUntil([&] { return quiz->dialog != nullptr; }, 3.0));
    ASSERT_TRUE(h->runUntil([&] { return !quiz->dialog->frozen; }, 3.0));
    // Called directly, because without pictures the home button has no drawn area to aim a tap at.
    quiz->dialog->ButtonHomeCallback(nullptr);
    EXPECT_TRUE(reaches("ScenePilihBermain", 0.5));
}

}  // namespace
