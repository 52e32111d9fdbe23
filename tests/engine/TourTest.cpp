// Tour scripts: what parses and what is refused (with the line), and what playing a
// tour does to its driver, in order.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/StopSignal.h"
#include "app/Tour.h"
#include "base/Random.h"
#include "support/FixturePack.h"

using namespace engine;
using namespace engine::platform;

namespace {

using Kind = TourStep::Kind;

// The script's ten lines give eight steps, because the comment line and the blank line yield none.
// It also mixes short and long forms of tap and drag, a trailing comment after a command and
// leading spaces before one.
TEST(TourParse, ReadsEveryCommandAndSkipsCommentsAndBlankLines) {
    const std::string script =
        "# a walk\n"
        "\n"
        "wait 1.5\n"
        "frames 3   # exactly\n"
        "tap 100 200\n"
        "tap 10.5 20 0.5\n"
        "drag 1 2 3 4\n"
        "drag 1 2 3 4 1\n"
        "  back\n"
        "shot main-menu_1\n";
    Tour tour;
    std::string error;
    ASSERT_TRUE(parseTour(script, tour, error)) << error;
    // Fatal on a mismatch, since everything below indexes the steps through a raw pointer.
    ASSERT_EQ(tour.steps.size(), 8u);
    const TourStep* s = tour.steps.data();
    EXPECT_EQ(s[0].kind, Kind::Wait);
    EXPECT_DOUBLE_EQ(s[0].seconds, 1.5);
    EXPECT_EQ(s[0].line, 3);
    EXPECT_EQ(s[1].kind, Kind::Frames);
    EXPECT_EQ(s[1].frames, 3);
    EXPECT_EQ(s[2].kind, Kind::Tap);
    EXPECT_EQ(s[2].from, Vec2(100, 200));
    // A tap without a third number is held for 0 seconds. A drag without a fifth one takes 0.25,
    // checked further down.
    EXPECT_DOUBLE_EQ(s[2].seconds, 0.0);
    EXPECT_EQ(s[3].from, Vec2(10.5f, 20));
    EXPECT_DOUBLE_EQ(s[3].seconds, 0.5);
    EXPECT_EQ(s[4].kind, Kind::Drag);
    EXPECT_EQ(s[4].to, Vec2(3, 4));
    EXPECT_DOUBLE_EQ(s[4].seconds, 0.25);
    EXPECT_DOUBLE_EQ(s[5].seconds, 1.0);
    EXPECT_EQ(s[6].kind, Kind::Back);
    EXPECT_EQ(s[7].kind, Kind::Shot);
    EXPECT_EQ(s[7].name, "main-menu_1");
    EXPECT_EQ(s[7].line, 10);
}

// Covers missing, extra, non-numeric and negative arguments, fractions where a whole number is
// needed, and shot names that hold a slash or a space. The seed 4294967296 is one past the largest
// 32-bit value.
TEST(TourParse, RefusesWhatItCannotPlayAndSaysWhere) {
    const char* bad[] = {
        "wait",          "wait soon",   "wait -1",     "wait 1 2",        "wait nan",     "frames 1.5",
        "frames -2",     "tap 1",       "tap 1 2 3 4", "tap a 2",         "tap 1 2 -1",   "drag 1 2 3",
        "drag 1 2 3 4 -1", "back now",  "shot",        "shot ../escape",  "shot a b",     "shot sp ace",
        "jump 1 2",      "wait 1x",     "seed",        "seed -1",         "seed 1.5",     "seed 4294967296",
        "seed randomly", "seed random 1",
    };
    for (const char* line : bad) {
        Tour tour;
        std::string error;
        EXPECT_FALSE(parseTour(std::string("wait 1\n\n") + line + "\nwait 1\n", tour, error)) << line;
        // Searching backwards from position 0 can match only at the start, so this reads as
        // "begins with".
        EXPECT_EQ(error.rfind("line 3: ", 0), 0u) << line << " -> " << error;
        EXPECT_TRUE(tour.steps.empty()) << line;
    }
}

TEST(TourParse, RefusesNumbersOutOfRange) {
    // Each would overflow a frame count, or turn into infinity as a float coordinate.
    const char* bad[] = {
        "frames 1e19", "frames 99999999999999999999", "frames 10000001", "wait 1e300", "wait 86401",
        "wait inf",    "tap 1e39 5",                  "tap 5 -1e39",     "tap 1 2 1e300", "drag 0 0 1e39 0",
        "drag 0 0 1 1 1e300", "tap 100001 0",
    };
    for (const char* line : bad) {
        Tour tour;
        std::string error;
        EXPECT_FALSE(parseTour(std::string(line) + "\n", tour, error)) << line;
        EXPECT_EQ(error.rfind("line 1: ", 0), 0u) << line << " -> " << error;
    }
    // The limits themselves are accepted: 10000000 frames, 86400 seconds and coordinates of 100000
    // either way. The table above refuses the next whole number after each: 10000001, 86401 and
    // 100001.
    Tour tour;
    std::string error;
    ASSERT_TRUE(parseTour("frames 10000000\nwait 86400\ntap -100000 100000 86400\n", tour, error)) << error;
    EXPECT_EQ(tour.steps[0].frames, 10000000);
    // Seconds that never went through the parser can still be huge. The count stops at a fixed
    // ceiling, because converting a double that does not fit into a long is undefined.
    EXPECT_EQ(framesFor(1e300, 1.f / 60.f), kMaxTourFrames * 1000);
}

// An escape byte printed raw could clear the terminal that shows the error. The quoted command
// ends at the first space, so the argument 1 is left out, and each unprintable byte becomes a
// backslash, an x and two hex digits.
TEST(TourParse, AnUnknownCommandIsQuotedWithoutItsControlBytes) {
    Tour tour;
    std::string error;
    EXPECT_FALSE(parseTour("jump\x1b[2J\x07\xff-x 1\n", tour, error));
    EXPECT_EQ(error, "line 1: unknown command 'jump\\x1b[2J\\x07\\xff-x'");
    // The second argument limits how much text is kept: 4 of the 100 letters remain and dots mark
    // the cut.
    EXPECT_EQ(printableText(std::string(100, 'a'), 4), "aaaa...");
    // The backslash is escaped as well, or a typed backslash followed by x1b would look the same
    // as a real escape byte.
    EXPECT_EQ(printableText("back\\slash"), "back\\x5cslash");
}

TEST(TourParse, TheRepositorysTourParsesAndTakesAScreenshot) {
    // The path is built from this source file's own location, two folders up and into tours, so
    // the source tree must still be where it was at compile time.
    const auto path = std::filesystem::path(__FILE__).parent_path() / ".." / ".." / "tours" / "main.tour";
    Tour tour;
    std::string error;
    ASSERT_TRUE(loadTour(path.string(), tour, error)) << error;
    bool shot = false;
    for (const TourStep& s : tour.steps) shot = shot || s.kind == Kind::Shot;
    EXPECT_TRUE(shot);
}

TEST(TourParse, AFileThatCannotBeReadIsNamedWithTheSystemsReason) {
    testsupport::TempDir dir;
    Tour tour;
    std::string error;
    EXPECT_FALSE(loadTour(dir.path + "missing.tour", tour, error));
    // The end of the message is the system's own wording for the error, so these comparisons are
    // exact only where the C library words it this way.
    EXPECT_EQ(error, "cannot read the tour file " + dir.path + "missing.tour: No such file or directory");
    EXPECT_FALSE(loadTour(dir.path, tour, error));
    EXPECT_EQ(error, "cannot read the tour file " + dir.path + ": Is a directory");
    EXPECT_TRUE(tour.steps.empty());
}

// The start seed comes from the seed lines that stand before any other step, and the last of them
// wins: "seed random" then "seed 9" starts from 9, the other way round it starts unpredictably. An
// empty optional stands for the unpredictable start.
TEST(TourSeed, ATourStartsFromAFixedSeedUnlessItsTopSaysOtherwise) {
    struct Case {
        const char* script;
        std::optional<std::uint32_t> start;
    };
    const Case cases[] = {
        {"wait 1\n", kTourStartSeed},
        {"", kTourStartSeed},
        {"seed 7\nwait 1\n", 7u},
        {"# first\nseed 4294967295\n", 4294967295u},
        {"seed random\nwait 1\n", std::nullopt},
        {"seed random\nseed 9\nwait 1\n", 9u},
        {"seed 9\nseed random\n", std::nullopt},
        // Later seeds restart the source where they stand; the start is the fixed one.
        {"wait 1\nseed random\n", kTourStartSeed},
        {"shot a\nseed 3\n", kTourStartSeed},
    };
    for (const Case& c : cases) {
        Tour tour;
        std::string error;
        ASSERT_TRUE(parseTour(c.script, tour, error)) << c.script << error;
        EXPECT_EQ(tourStartSeed(tour), c.start) << c.script;
    }
    Tour fixed;
    std::string error;
    ASSERT_TRUE(parseTour("wait 1\n", fixed, error));
    // Seeding twice must give the same first draw. The extra draw in between moves the shared
    // source further on, so the match can come only from seeding it again.
    seedForTour(fixed);
    const std::uint32_t first = Random::shared().nextRaw();
    Random::shared().nextRaw();
    seedForTour(fixed);
    EXPECT_EQ(Random::shared().nextRaw(), first);
}

TEST(TourFrames, SecondsRoundToTheNearestFrame) {
    struct Case {
        double seconds;
        long frames;
    };
    // As a float, 1/60 is slightly more than the true value, so one second comes to about
    // 59.999997 frames and cutting off the fraction would give 59. Rounding gives 60; 0.01 s is
    // 0.6 of a frame and becomes 1, 0.008 s is 0.48 and becomes 0. Negative time gives no frames.
    for (const Case& c : {Case{0, 0}, Case{1, 60}, Case{0.5, 30}, Case{0.01, 1}, Case{0.008, 0}, Case{-1, 0}})
        EXPECT_EQ(framesFor(c.seconds, 1.f / 60.f), c.frames) << c.seconds;
}

// Writes down everything the tour does.
class RecordingDriver : public TourDriver {
public:
    void advance(float seconds) override {
        ++frames;
        log.push_back("frame");
        lastDt = seconds;
    }
    void touchDown(const Vec2& p) override { log.push_back("down " + point(p)); }
    void touchMove(const Vec2& p) override { log.push_back("move " + point(p)); }
    void touchUp(const Vec2& p) override { log.push_back("up " + point(p)); }
    void backDown() override { log.push_back("back down"); }
    void backUp() override { log.push_back("back up"); }
    bool screenshot(const std::string& path) override {
        // Only the file name is logged, so expected logs do not depend on the temporary folder.
        log.push_back("shot " + std::filesystem::path(path).filename().string());
        return shotsWork;
    }
    // A negative endAfter means the game never ends by itself. Otherwise it has ended once that
    // many frames have run.
    bool ended() const override { return endAfter >= 0 && frames >= endAfter; }

    static std::string point(const Vec2& p) {
        // The cast drops the fraction, so the logs compare whole pixels.
        return std::to_string(static_cast<int>(p.x)) + "," + std::to_string(static_cast<int>(p.y));
    }
    std::vector<std::string> log;
    int frames = 0;
    int endAfter = -1;
    bool shotsWork = true;
    float lastDt = 0.f;
};

Tour parsed(const std::string& script) {
    Tour tour;
    std::string error;
    // An EXPECT rather than an ASSERT, because the fatal form returns without a value and does not
    // compile in a function that returns one.
    EXPECT_TRUE(parseTour(script, tour, error)) << error;
    return tour;
}

TEST(TourPlay, DrivesTheGameStepByStep) {
    testsupport::TempDir dir;
    RecordingDriver driver;
    const std::string shots = dir.path + "shots";
    // At 1/60 s a frame, 0.05 s is 3 frames. The drag to 30,60 therefore moves by 10,20 after each
    // frame and ends exactly on its target.
    TourResult r = playTour(parsed("frames 2\ntap 10 20\nback\nshot menu\ndrag 0 0 30 60 0.05\n"
                                   "tap 5 5 0.05\nwait 0.05\nshot end\n"),
                            driver, shots, 1.f / 60.f);
    ASSERT_TRUE(r.ok) << r.error;
    // A press is followed by at least one frame before its release, even for a tap of 0 seconds,
    // so the game gets to see it. Shots are numbered in the order they are taken and use up no
    // frame.
    EXPECT_EQ(driver.log, (std::vector<std::string>{
                              "frame", "frame",                                  // frames 2
                              "down 10,20", "frame", "up 10,20",                 // tap
                              "back down", "frame", "back up",                   // back
                              "shot 01-menu.png",                                //
                              "down 0,0", "frame", "move 10,20", "frame", "move 20,40", "frame", "move 30,60",
                              "up 30,60",                                        // drag over 3 frames
                              "down 5,5", "frame", "frame", "frame", "up 5,5",   // tap held 3 frames
                              "frame", "frame", "frame",                         // wait 0.05
                              "shot 02-end.png"}));
    // 2 frames, 1 for the tap, 1 for back, then 3 each for the drag, the held tap and the wait.
    EXPECT_EQ(r.frames, 13);
    EXPECT_FLOAT_EQ(driver.lastDt, 1.f / 60.f);
    ASSERT_EQ(r.shots.size(), 2u);
    EXPECT_EQ(r.shots[0], shots + "/01-menu.png");
    EXPECT_TRUE(std::filesystem::is_directory(shots));
    EXPECT_FALSE(r.endedEarly);
}

TEST(TourPlay, ASeedMakesTheNextDrawsKnown) {
    RecordingDriver driver;
    Random::shared().seed(1);
    const int first = Random::shared().nextInt(1, 1000000);
    // Another draw takes the source further from its start, so getting the first value again needs
    // the restart by the tour.
    Random::shared().nextInt(1, 1000000);
    TourResult r = playTour(parsed("seed 1\n"), driver, "", 1.f / 60.f);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(Random::shared().nextInt(1, 1000000), first);
    EXPECT_TRUE(driver.log.empty());
}

TEST(TourPlay, SeedRandomRestartsTheSourceUnpredictably) {
    RecordingDriver driver;
    Random::shared().seed(1);
    const std::uint32_t fromOne = Random::shared().nextRaw();
    Random::shared().seed(1);
    ASSERT_TRUE(playTour(parsed("seed random\n"), driver, "", 1.f / 60.f).ok);
    // Two unpredictable seeds that both give the first draw of seed 1: 2^-64 or so.
    const std::uint32_t a = Random::shared().nextRaw();
    ASSERT_TRUE(playTour(parsed("seed random\n"), driver, "", 1.f / 60.f).ok);
    const std::uint32_t b = Random::shared().nextRaw();
    EXPECT_FALSE(a == fromOne && b == fromOne);
}

TEST(TourPlay, AScreenshotThatCannotBeWrittenFailsTheTour) {
    testsupport::TempDir dir;
    RecordingDriver driver;
    driver.shotsWork = false;
    TourResult r = playTour(parsed("wait 0\nshot a\nframes 5\n"), driver, dir.path, 1.f / 60.f);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("line 2"), std::string::npos) << r.error;
    // Zero frames shows two things: "wait 0" advances nothing, and the steps after the failed shot
    // are not played.
    EXPECT_EQ(driver.frames, 0);
}

TEST(TourPlay, AnUnwritableShotsFolderFailsBeforeTheFirstStep) {
    testsupport::TempDir dir;
    // A file where the folder should be: it can't be made, whoever runs the test.
    const std::string blocked = dir.path + "file";
    { std::FILE* f = std::fopen(blocked.c_str(), "wb"); ASSERT_NE(f, nullptr); std::fclose(f); }
    // Two ways to fail: the folder's own name is taken by a file, or its parent is a file.
    for (const std::string& shots : {blocked, blocked + "/below"}) {
        RecordingDriver driver;
        TourResult r = playTour(parsed("frames 5\nshot a\n"), driver, shots, 1.f / 60.f);
        EXPECT_FALSE(r.ok) << shots;
        EXPECT_NE(r.error.find("screenshot folder"), std::string::npos) << r.error;
        // The folder is prepared before any step, so a long tour does not find out at its first
        // shot that nothing can be saved.
        EXPECT_EQ(driver.frames, 0);
        std::string error;
        EXPECT_FALSE(prepareShotsDir(shots, error));
        // The system's reason, after the folder's name.
        EXPECT_EQ(error.rfind("cannot make the screenshot folder " + shots + ": ", 0), 0u) << error;
        // Only the presence of a reason is checked, not its wording.
        EXPECT_GT(error.size(), ("cannot make the screenshot folder " + shots + ": ").size()) << error;
    }
    std::string error;
    EXPECT_TRUE(prepareShotsDir(dir.path + "new/deeper", error)) << error;
    // The call makes the missing parents too and leaves nothing of its own in the folder.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path + "new/deeper"));
    // A tour without shots needs no folder at all.
    RecordingDriver driver;
    EXPECT_TRUE(playTour(parsed("frames 1\n"), driver, blocked, 1.f / 60.f).ok);
}

TEST(TourPlay, StopsQuietlyWhenTheGameEnds) {
    testsupport::TempDir dir;
    RecordingDriver driver;
    // The first step uses 2 frames and the second gets 1 of its 5, so the tour stops at 3 and the
    // shot is not taken. A game that ends is no failure: ok stays true and endedEarly tells the
    // difference.
    driver.endAfter = 3;
    TourResult r = playTour(parsed("frames 2\nframes 5\nshot never\n"), driver, dir.path, 1.f / 60.f);
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(r.endedEarly);
    EXPECT_EQ(r.frames, 3);
    EXPECT_TRUE(r.shots.empty());
}

// A driver that asks the run to stop, as a signal would, once `stopAt` frames have run.
class StoppingDriver : public RecordingDriver {
public:
    void advance(float seconds) override {
        // The base runs first, so the frame is counted and logged before the comparison. The
        // request then falls between this frame and the next.
        RecordingDriver::advance(seconds);
        if (frames == stopAt) requestStop(signal);
    }
    // Zero means never, because the count is at least 1 by the time it is compared.
    int stopAt = 0;
    int signal = SIGTERM;
};

// The stop request is shared by the whole process. One left behind would end the next tour before
// its first frame, so it is cleared on both sides of each test.
class TourStop : public ::testing::Test {
protected:
    void SetUp() override { clearStopRequest(); }
    void TearDown() override { clearStopRequest(); }
};

TEST_F(TourStop, AStopRequestEndsTheTourBeforeTheNextFrameWithTheFingerLifted) {
    struct Case {
        const char* script;
        int stopAt;
        int signal;
        std::vector<std::string> tail;  // the driver's last calls
    };
    // In the drag, 60 pixels over 60 frames is one pixel a frame. Stopped at frame 2, it still
    // sends that frame's move to 2,0, then lifts the finger at the drag's end point, 60,0. The
    // first script runs 3 frames and 2 of its 10, so the second shot is missing.
    const Case cases[] = {
        {"frames 3\nshot a\nframes 10\nshot b\n", 5, SIGTERM, {"shot 01-a.png", "frame", "frame"}},
        {"tap 1 1 1\nshot a\n", 3, SIGINT, {"frame", "frame", "up 1,1"}},
        {"drag 0 0 60 0 1\nshot a\n", 2, SIGINT, {"frame", "move 2,0", "up 60,0"}},
        {"back\nwait 1\nshot a\n", 1, SIGTERM, {"frame", "back up"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        // The case before left its request standing.
        clearStopRequest();
        testsupport::TempDir dir;
        StoppingDriver driver;
        driver.stopAt = c.stopAt;
        driver.signal = c.signal;
        TourResult r = playTour(parsed(c.script), driver, dir.path, 1.f / 60.f);
        EXPECT_TRUE(r.ok) << r.error;
        EXPECT_EQ(r.stopSignal, c.signal);
        EXPECT_EQ(r.frames, c.stopAt);
        EXPECT_FALSE(r.endedEarly);
        // Guards the subtraction below, which would step before the log's start if it were shorter
        // than the tail.
        ASSERT_GE(driver.log.size(), c.tail.size());
        EXPECT_EQ(std::vector<std::string>(driver.log.end() - static_cast<long>(c.tail.size()), driver.log.end()),
                  c.tail);
    }
    // Asked before the first frame: nothing runs at all.
    requestStop(SIGINT);
    RecordingDriver idle;
    TourResult r = playTour(parsed("frames 5\n"), idle, "", 1.f / 60.f);
    EXPECT_EQ(r.stopSignal, SIGINT);
    EXPECT_TRUE(idle.log.empty());
}

TEST(TourProgressTest, IsToldAtTheFirstFrameAndEachQuarter) {
    Tour tour = parsed("frames 40\nshot a\nframes 40\nshot b\ntap 1 1 0.25\nback\nwait 0.25\n");
    // The shots add nothing, back takes one frame, and 0.25 s is 15 frames: 111 in all.
    EXPECT_EQ(plannedFrames(tour, 1.f / 60.f), 40 + 40 + 15 + 1 + 15);
    std::vector<TourProgress> told;
    tour.onProgress = [&](const TourProgress& p) { told.push_back(p); };
    testsupport::TempDir dir;
    RecordingDriver driver;
    ASSERT_TRUE(playTour(tour, driver, dir.path, 1.f / 60.f).ok);
    std::vector<long> frames;
    std::vector<std::size_t> shots;
    for (const TourProgress& p : told) {
        frames.push_back(p.frames);
        shots.push_back(p.shots);
        EXPECT_EQ(p.plannedFrames, 111);
        EXPECT_EQ(p.plannedShots, 2u);
    }
    // Quarters of 111 are 27.75, 55.5 and 83.25, so the first frames past them are 28, 56 and 84.
    // The end itself is not reported. Shot a comes after frame 40 and shot b after frame 80, which
    // gives the counts 0, 0, 1 and 2.
    EXPECT_EQ(frames, (std::vector<long>{1, 28, 56, 84}));
    EXPECT_EQ(shots, (std::vector<std::size_t>{0, 0, 1, 2}));
}

}  // namespace
