/*
 * Checks the quiz's content rules without a scene: how three choices and an answer are drawn, what
 * each category holds, how long its waits are and which sounds it plays. The draw takes its random
 * source as a function, so one test feeds it a fixed script to pin down the exact order of draws,
 * and another feeds it seeded generators to check the result over many questions. The remaining
 * tests compare the tables and timing functions with written-out values.
 */
#include "games/QuizContent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <set>
#include <string>
#include <vector>

#include "base/Random.h"

namespace {

// Hands out scripted values and counts them; a draw outside its range fails the test.
struct ScriptedDraws {
    std::deque<int> values;
    int used = 0;
    // The returned function holds a pointer to this object, so the object must outlive it and must
    // not be moved meanwhile.
    QuizContent::Draw draw() {
        return [this](int low, int high) {
            EXPECT_FALSE(values.empty()) << "more draws than scripted";
            // The expectation above doesn't stop the test, so this return keeps front() and
            // pop_front() from running on an empty queue.
            if (values.empty()) return low;
            const int v = values.front();
            values.pop_front();
            EXPECT_GE(v, low);
            EXPECT_LE(v, high);
            ++used;
            return v;
        };
    }
};

// Each script lists the draws in the order they must be asked for. In the first case 2, 2, 2 are
// the opening choices; c2 redraws 2, then takes 5; c3 redraws 5, then takes 3; the last draw, 1,
// picks index 1 of {2, 5, 3}, so the answer is 5. A change in the order or number of draws breaks
// a case even if the question is still valid.
TEST(QuizContentTest, DrawsFollowTheRedrawRulesExactly) {
    struct Case {
        const char* what;
        int category;
        std::vector<int> draws;  // the three first, the redraws, then the answer's (0..2)
        std::vector<int> choices;
        int answer;
    };
    const Case cases[] = {
        // Repeats are redrawn until all three differ; c1 is never redrawn.
        {"2, 2, 2", 1, {2, 2, 2, 2, 5, 5, 3, 1}, {2, 5, 3}, 5},
        // Both first choices from the pair: c2 keeps off the pair and off c1.
        {"6, 7, x", 1, {6, 7, 4, 7, 6, 3, 0}, {6, 3, 4}, 6},
        // c2 stays 6; c3 keeps off the whole pair and off 3 and 6.
        {"3, 6, 7", 1, {3, 6, 7, 6, 7, 3, 9, 2}, {3, 6, 9}, 9},
        // The rule is on through c3: c2's redraw keeps off the pair, and c3 stays 6.
        {"3, 3, 6", 1, {3, 3, 6, 7, 3, 1, 2}, {3, 1, 6}, 6},
        // The rule is off, but c2's redraw lands on 6: c3's redraw then keeps off 7.
        {"rule off, c2 lands on the pair", 1, {2, 2, 2, 6, 7, 6, 4, 0}, {2, 6, 4}, 2},
        // Outside the angels the pair means nothing: 6 and 7 may come together.
        {"letters 6, 7, 6", 2, {6, 7, 6, 7, 6, 8, 1}, {6, 7, 8}, 7},
        {"days 0, 0, 0", 4, {0, 0, 0, 0, 1, 0, 1, 6, 2}, {0, 1, 6}, 6},
        {"no repeats, no redraws", 6, {98, 0, 50, 1}, {98, 0, 50}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedDraws s;
        s.values.assign(c.draws.begin(), c.draws.end());
        const QuizContent::Question q = QuizContent::drawQuestion(c.category, s.draw());
        EXPECT_EQ(std::vector<int>(q.choices.begin(), q.choices.end()), c.choices);
        EXPECT_EQ(q.answer, c.answer);
        // Both directions are covered: a surplus draw fails inside the script, and a missing one
        // leaves values unused.
        EXPECT_EQ(s.used, static_cast<int>(c.draws.size()));
        EXPECT_TRUE(s.values.empty());
    }
}

// Seeds are fixed, so a failure can be repeated from the seed it prints. Choices must differ, lie
// in range and include the answer.
TEST(QuizContentTest, EveryDrawOverManySeedsIsAFairQuestion) {
    for (int k = 1; k <= 6; ++k) {
        SCOPED_TRACE(k);
        const int n = QuizContent::itemCount(k);
        std::set<int> answers;
        for (uint32_t seed = 1; seed <= 20000; ++seed) {
            engine::Random random(seed);
            const QuizContent::Question q =
                QuizContent::drawQuestion(k, [&](int low, int high) { return random.nextInt(low, high); });
            const auto& c = q.choices;
            ASSERT_TRUE(c[0] != c[1] && c[1] != c[2] && c[0] != c[2]) << "seed " << seed;
            for (int item : c) ASSERT_TRUE(item >= 0 && item < n) << "seed " << seed;
            ASSERT_NE(std::find(c.begin(), c.end(), q.answer), c.end()) << "seed " << seed;
            // Items 6 and 7 of category 1 have the same duty text, so a question offering both
            // would have two right answers.
            if (k == 1) {
                const bool both = std::find(c.begin(), c.end(), 6) != c.end() && std::find(c.begin(), c.end(), 7) != c.end();
                ASSERT_FALSE(both) << "seed " << seed;
            }
            answers.insert(q.answer);
        }
        // Every item comes up as the answer.
        EXPECT_EQ(static_cast<int>(answers.size()), n);
    }
}

// Items are indexed from 0 but their pictures and sounds are numbered from 1, so the last
// picture's number equals the item count. The picture letters don't follow the category order,
// which makes the table the place to look them up.
TEST(QuizContentTest, CategoryTables) {
    struct Row {
        int category;
        const char* title;
        int items;
        const char* firstPicture;
        const char* lastPicture;
        const char* firstSound;  // "" for none
    };
    const Row rows[] = {
        {1, "Tebak Tugas Malaikat", 10, "ButtonJawabanA1", "ButtonJawabanA10", ""},
        {2, "Deder Idade Raru", 28, "ButtonJawabanB1", "ButtonJawabanB28", "sfx/hijaiyah1"},
        {3, "Tebak Angka Arab", 20, "ButtonJawabanC1", "ButtonJawabanC20", "sfx/angka1"},
        // The days use E and the 99 names D.
        {4, "Tebak Hari dalam Islam", 7, "ButtonJawabanE1", "ButtonJawabanE7", "sfx/hari1"},
        {5, "Tebak Bulan dalam Islam", 12, "ButtonJawabanF1", "ButtonJawabanF12", "sfx/bulan1"},
        {6, "Tebak Asmaul Husna", 99, "ButtonJawabanD1", "ButtonJawabanD99", "sfx/ah1"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.category);
        EXPECT_EQ(QuizContent::title(r.category), r.title);
        EXPECT_EQ(QuizContent::itemCount(r.category), r.items);
        const auto pictures = QuizContent::itemPictures(r.category);
        ASSERT_EQ(static_cast<int>(pictures.size()), r.items);
        EXPECT_EQ(pictures.front(), r.firstPicture);
        EXPECT_EQ(pictures.back(), r.lastPicture);
        const auto sounds = QuizContent::itemSounds(r.category);
        if (*r.firstSound) {
            ASSERT_EQ(static_cast<int>(sounds.size()), r.items);
            EXPECT_EQ(sounds.front(), r.firstSound);
        } else {
            EXPECT_TRUE(sounds.empty());
        }
        // Duty texts belong to category 1 alone; the rest must return an empty list.
        EXPECT_EQ(QuizContent::dutyTexts(r.category).empty(), r.category != 1);
        EXPECT_EQ(QuizContent::introVoice(r.category),
                  "sfx/voices_id/quest_bermain_" + std::to_string(r.category));
    }
    const auto duties = QuizContent::dutyTexts(1);
    ASSERT_EQ(duties.size(), 10u);
    EXPECT_EQ(duties[0], "Menyampaikan wahyu");
    EXPECT_EQ(duties[1], "Menyebarkan rejeki dan hujan");
    EXPECT_EQ(duties[6], "Menanyakan amal perbuatan manusia di alam kubur");
    // This shared text is the reason the draw keeps items 6 and 7 apart.
    EXPECT_EQ(duties[6], duties[7]);
    EXPECT_EQ(duties[9], "Menjaga pintu surga");
    // No other two items share a duty.
    EXPECT_EQ(std::set<std::string>(duties.begin(), duties.end()).size(), 9u);
}

// 0 and 7 lie just outside the range 1 to 6. Falling back to 1 lets callers use the lookups with
// an unchecked number.
TEST(QuizContentTest, AnOutOfRangeCategoryIsTheAngels) {
    for (int k : {0, -3, 7, 100}) {
        EXPECT_EQ(QuizContent::validCategory(k), 1);
        EXPECT_EQ(QuizContent::itemCount(k), 10);
        EXPECT_EQ(QuizContent::title(k), "Tebak Tugas Malaikat");
    }
}

// Adds up the intro, the question and the pops, and compares the sum with the expected time in
// seconds. In category 1 the wait depends on the answer: items 6 and 7 need 9.0 and item 0 needs
// 7.75, and that 1.25 difference comes from questionWait() alone, as the other terms take just the
// category.
TEST(QuizContentTest, WaitsFromTheDrawToTheAnswerWindow) {
    struct Row {
        int category;
        int answer;
        double toWindow;
    };
    const Row rows[] = {{1, 6, 9.0},     {1, 7, 9.0},     {1, 1, 8.0},     {1, 0, 7.75}, {1, 9, 7.75},
                        {2, 3, 2.8625},  {3, 3, 3.5625},  {4, 3, 4.8},     {5, 3, 3.5625},
                        {6, 3, 3.7625}};
    for (const Row& r : rows) {
        SCOPED_TRACE(::testing::Message() << r.category << " answer " << r.answer);
        const double x = QuizContent::popFactor(r.category);
        const double total = QuizContent::introWait(r.category) + QuizContent::questionWait(r.category, r.answer) +
                             2.25 * x + 0.25;
        EXPECT_NEAR(total, r.toWindow, 1e-6);
    }
}

// Categories 1 and 4 have spoken question files, numbered one above the item index: item 6 gives
// malaikat_tugas_7. Categories 2 and 6 play the item's own sound. Category 1 works with an empty
// sound list, so its names don't depend on the list.
TEST(QuizContentTest, QuestionAndPopSounds) {
    const auto none = std::vector<std::string>{};
    EXPECT_EQ(QuizContent::questionSound(1, 6, none), "sfx/voices_id/malaikat_tugas_7");
    EXPECT_EQ(QuizContent::questionSound(4, 2, QuizContent::itemSounds(4)), "sfx/voices_id/hari_3");
    EXPECT_EQ(QuizContent::questionSound(2, 27, QuizContent::itemSounds(2)), "sfx/hijaiyah28");
    EXPECT_EQ(QuizContent::questionSound(6, 98, QuizContent::itemSounds(6)), "sfx/ah99");
    // An index outside the sounds plays nothing.
    EXPECT_EQ(QuizContent::questionSound(3, 20, QuizContent::itemSounds(3)), "");
    EXPECT_EQ(QuizContent::questionSound(5, -1, QuizContent::itemSounds(5)), "");

    EXPECT_EQ(QuizContent::popVoice(1, 0, none), "sfx/malaikat_nama_1");
    EXPECT_EQ(QuizContent::popVoice(4, 6, QuizContent::itemSounds(4)), "sfx/hari7");
    // Only categories 1 and 4 speak when a choice pops up; the others must return an empty name.
    for (int k : {2, 3, 5, 6}) EXPECT_EQ(QuizContent::popVoice(k, 0, QuizContent::itemSounds(k)), "") << k;
}

}  // namespace
