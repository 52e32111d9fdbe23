/*
 * Checks how RuvelDB records progress for single modules (start date, play time, uses, best score,
 * trophies) and for the player (experience points, named usage counters). Values go in through
 * RuvelDB's setters and come back either through its getters or as raw integers from the harness's
 * store, so both the stored keys and the displayed text are pinned. Destroying the UserDefault
 * singleton makes the next access open the store again, which tells saved values from ones held in
 * memory. The last test forks, so that two processes add to one store at once.
 */
#include "core/RuvelDB.h"

#include "core/GameFixture.h"
#include "storage/UserDefault.h"
#include "support/WaitFor.h"

#include <csignal>
#include <limits>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class RuvelDBTest : public GameTest {};

// Noon keeps the result well away from midnight, and a tm_isdst of -1 leaves daylight saving for
// mktime to work out, so the local day read back is the one asked for. std::tm counts years from
// 1900 and months from 0: 2026, 3, 5 is stored as 126, 2, 5.
std::time_t localDate(int year, int month, int day) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = 12;
    t.tm_isdst = -1;
    return std::mktime(&t);
}

// The text getters answer with a placeholder in their own format when a module has no record, so a
// caller can show the result without checking first.
TEST_F(RuvelDBTest, FreshStoreReadsAsNothingRecorded) {
    EXPECT_EQ(RuvelDB::getUserXP(), 0);
    EXPECT_EQ(RuvelDB::getStartModule(3), "-");
    EXPECT_EQ(RuvelDB::getLengthModule(3), "00:00:00");
    EXPECT_EQ(RuvelDB::getUsedModule(3), "0 X");
    EXPECT_EQ(RuvelDB::getHighScoresModule(3), "0");
    EXPECT_EQ(RuvelDB::getTrophyTagModule(3), 0);
}

TEST_F(RuvelDBTest, ExperiencePointsAddUpAndPersist) {
    RuvelDB::incrementUserXP(0);
    EXPECT_EQ(RuvelDB::getUserXP(), 0);
    RuvelDB::incrementUserXP(3);
    RuvelDB::incrementUserXP(2);
    engine::UserDefault::destroyInstance();  // reopen the file: the value was stored, not cached
    EXPECT_EQ(RuvelDB::getUserXP(), 5);
}

TEST_F(RuvelDBTest, TrophiesStopAtTen) {
    // Two awards more than the limit. The raw key is read here, so the stored number itself must
    // stop at ten, not just the value a getter returns.
    for (int i = 0; i < 12; ++i) RuvelDB::setTrophyTagModule(3);
    EXPECT_EQ(h->store().getIntegerForKey("trophyTag3"), 10);
    h->store().setIntegerForKey("trophyTag4", 15);
    RuvelDB::setTrophyTagModule(4);
    EXPECT_EQ(RuvelDB::getTrophyTagModule(4), 10);
}

TEST_F(RuvelDBTest, StartDateIsRecordedOnceWithLeadingZeros) {
    // The clock is a static that the fixture's reset leaves alone, so it has to be put back by
    // hand. A failed EXPECT does not leave the test, so the line that restores it still runs.
    auto saved = RuvelDB::now;
    RuvelDB::now = [] { return localDate(2026, 3, 5); };
    RuvelDB::setStartModule(2);
    EXPECT_EQ(h->store().getIntegerForKey("start_d2"), 5);
    EXPECT_EQ(h->store().getIntegerForKey("start_m2"), 3);
    EXPECT_EQ(h->store().getIntegerForKey("start_y2"), 2026);
    EXPECT_EQ(RuvelDB::getStartModule(2), "05-03-2026");
    RuvelDB::now = [] { return localDate(2027, 11, 25); };
    // The later date is ignored for module 2, which already has one. Module 7 then takes it, which
    // shows that the clock really did change.
    RuvelDB::setStartModule(2);
    EXPECT_EQ(RuvelDB::getStartModule(2), "05-03-2026");
    RuvelDB::setStartModule(7);
    EXPECT_EQ(RuvelDB::getStartModule(7), "25-11-2027");
    RuvelDB::now = saved;
}

// A whole hour alone stays in minutes: 3600 is stored as 0 h 60 m 0 s, while 3660 becomes 1 h 1 m
// 0 s.
TEST_F(RuvelDBTest, PlayTimeIsSplitWithoutCarry) {
    struct Case {
        int seconds;
        int h, m, s;
    };
    for (Case c : {Case{3725, 1, 2, 5}, Case{3600, 0, 60, 0}, Case{3660, 1, 1, 0}, Case{59, 0, 0, 59}}) {
        // Play time adds up per module, so every case needs a module of its own; 3725 seconds go
        // to module 3825.
        int module = 100 + c.seconds;
        RuvelDB::setLengthModule(module, c.seconds);
        EXPECT_EQ(h->store().getIntegerForKey(("length_h" + std::to_string(module)).c_str()), c.h) << c.seconds;
        EXPECT_EQ(h->store().getIntegerForKey(("length_m" + std::to_string(module)).c_str()), c.m) << c.seconds;
        EXPECT_EQ(h->store().getIntegerForKey(("length_s" + std::to_string(module)).c_str()), c.s) << c.seconds;
    }
    // The parts are summed separately: 50 + 50 leaves 100 in the seconds and adds no minute.
    RuvelDB::setLengthModule(1, 50);
    RuvelDB::setLengthModule(1, 50);
    EXPECT_EQ(RuvelDB::getLengthModule(1), "00:00:100");
}

TEST_F(RuvelDBTest, UsesAndHighScores) {
    for (int i = 0; i < 3; ++i) RuvelDB::setUsedModule(5);
    EXPECT_EQ(RuvelDB::getUsedModule(5), "3 X");
    // The result tells whether the score was a new best. An equal score is not one, and a lower
    // score leaves the stored 51 in place.
    EXPECT_TRUE(RuvelDB::setHighScoresModule(5, 50));
    EXPECT_FALSE(RuvelDB::setHighScoresModule(5, 50));
    EXPECT_EQ(RuvelDB::getHighScores(5), 50);
    EXPECT_TRUE(RuvelDB::setHighScoresModule(5, 51));
    EXPECT_FALSE(RuvelDB::setHighScoresModule(5, 10));
    EXPECT_EQ(RuvelDB::getHighScoresModule(5), "51");
}

TEST_F(RuvelDBTest, UsageCounterStopsAt999) {
    h->store().setIntegerForKey("USAGE_X", 998);
    RuvelDB::incrementUsing("USAGE_X");
    EXPECT_EQ(RuvelDB::getUsing("USAGE_X"), 999);
    RuvelDB::incrementUsing("USAGE_X");
    EXPECT_EQ(RuvelDB::getUsing("USAGE_X"), 999);
}

// A counter already at the edge of the int range (an old build, a hand-edited store)
// stays there instead of wrapping to the other end.
TEST_F(RuvelDBTest, EveryAdditionStopsAtTheIntRange) {
    const int top = std::numeric_limits<int>::max();
    const int bottom = std::numeric_limits<int>::min();
    h->store().setIntegerForKey("UserXP", top);
    RuvelDB::incrementUserXP(3);
    EXPECT_EQ(RuvelDB::getUserXP(), top);
    h->store().setIntegerForKey("UserXP", bottom + 1);
    RuvelDB::incrementUserXP(-5);
    EXPECT_EQ(RuvelDB::getUserXP(), bottom);

    // Trophies have a limit below the int range, so a stored maximum comes down to 10 here,
    // whereas the use count below stays at the maximum.
    h->store().setIntegerForKey("trophyTag2", top);
    RuvelDB::setTrophyTagModule(2);
    EXPECT_EQ(RuvelDB::getTrophyTagModule(2), 10);

    h->store().setIntegerForKey("used2", top);
    RuvelDB::setUsedModule(2);
    EXPECT_EQ(h->store().getIntegerForKey("used2"), top);

    for (const char* part : {"length_h2", "length_m2", "length_s2"}) h->store().setIntegerForKey(part, top);
    // 3 h 59 m 59 s gives all three parts something to add, so each addition has to stop by
    // itself.
    RuvelDB::setLengthModule(2, 3 * 3600 + 59 * 60 + 59);
    for (const char* part : {"length_h2", "length_m2", "length_s2"})
        EXPECT_EQ(h->store().getIntegerForKey(part), top) << part;

    h->store().setIntegerForKey("USAGE_Y", top);
    RuvelDB::incrementUsing("USAGE_Y");
    EXPECT_EQ(RuvelDB::getUsing("USAGE_Y"), 999);
}

// Two games on one store, each adding points at the same moment, as fast as they can:
// every point is kept, the other game's included.
TEST_F(RuvelDBTest, TwoProcessesAddingPointsAtOnceLoseNone) {
    constexpr int kEach = 500;
    RuvelDB::incrementUserXP(7);
    engine::UserDefault::destroyInstance();  // no connection may cross the fork

    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlive a crashed test
        ::close(go[1]);
        char start;
        // The child waits here until the parent writes its byte, so the two loops start together.
        // If the pipe closes without a byte, read returns 0 and the child leaves with status 3.
        // _exit keeps it from running the exit handlers it inherited from the test program.
        if (::read(go[0], &start, 1) != 1) ::_exit(3);
        for (int i = 0; i < kEach; ++i) RuvelDB::incrementUserXP(1);
        // _exit runs no destructors of statics, so the store is closed explicitly first.
        engine::UserDefault::destroyInstance();
        ::_exit(0);
    }
    ::close(go[0]);
    engine::UserDefault::getInstance();  // opened before the start, as the child's is soon after
    ASSERT_EQ(::write(go[1], "g", 1), 1);
    ::close(go[1]);
    for (int i = 0; i < kEach; ++i) RuvelDB::incrementUserXP(1);
    // The fixture runs no thread of its own, so the child holds no lock another one took;
    // should one come, the child is stopped rather than the suite hung.
    int status = 0;
    const bool ended = testsupport::waitFor([&] { return ::waitpid(pid, &status, WNOHANG) == pid; });
    if (!ended) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
    ASSERT_TRUE(ended) << "the child did not end";
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
    // 7 + 2 * 500 = 1007, read first through the instance the parent already has open and then
    // from a reopened one.
    EXPECT_EQ(RuvelDB::getUserXP(), 7 + 2 * kEach);
    engine::UserDefault::destroyInstance();
    EXPECT_EQ(RuvelDB::getUserXP(), 7 + 2 * kEach);
}

}  // namespace
