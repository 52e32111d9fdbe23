// The game's executable as a person runs it: stopped by Ctrl-C or SIGTERM in every mode,
// the same screenshots from two runs of one tour, and a quiet console.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/ChildProcess.h"
#include "support/FixturePack.h"

namespace fs = std::filesystem;
using testsupport::ChildProcess;

namespace {

std::string fileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFile(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A run's own folders: a home for the player's store, a temporary folder for the tour's
// throwaway store, and the screenshots.
class GameRun : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(home());
        fs::create_directories(tmp());
    }
    fs::path home() const { return fs::path(dir.path) / "home"; }
    fs::path tmp() const { return fs::path(dir.path) / "tmp"; }
    fs::path shots(const std::string& name = "shots") const { return fs::path(dir.path) / name; }
    fs::path store() const { return home() / ".local" / "share" / "zorvanpelkaro" / "UserDefault.sqlite"; }

    // No display unless one is given; no cross-promotion service is reached.
    std::vector<std::string> environment(const std::string& display = "") const {
        std::vector<std::string> env = {"PATH=/usr/bin:/bin", "HOME=" + home().string(), "TMPDIR=" + tmp().string(),
                                        "ZORVANPELKARO_CROSS_PROMO_URL="};
        if (!display.empty()) env.push_back("DISPLAY=" + display);
        return env;
    }
    fs::path tour(const std::string& script) const {
        const fs::path path = fs::path(dir.path) / "test.tour";
        writeFile(path, script);
        return path;
    }
    bool tmpIsEmpty() const { return fs::is_empty(tmp()); }

    testsupport::TempDir dir;
};

std::string described(const ChildProcess& game) { return "stdout:\n" + game.out() + "\nstderr:\n" + game.err(); }

TEST_F(GameRun, AHeadlessTourStopsOnASignalSaysWhenAndLeavesNoThrowawayStore) {
    struct Case {
        int signal;
        bool stats;
        const char* name;
    };
    for (const Case& c : {Case{SIGINT, false, "SIGINT"}, Case{SIGTERM, true, "SIGTERM"}}) {
        SCOPED_TRACE(c.name);
        // Longer than any test waits (undrawn, a day of game time passes in seconds): only
        // the signal ends it.
        std::string days;
        for (int i = 0; i < 300; ++i) days += "wait 86400\n";
        std::vector<std::string> argv = {ZP_GAME, "--tour", tour(days).string(), "--shots", shots().string()};
        if (c.stats) argv.push_back("--stats");
        ChildProcess game(argv, environment());
        ASSERT_TRUE(game.started());
        ASSERT_TRUE(game.waitForLine("the tour has started")) << described(game);
        EXPECT_FALSE(tmpIsEmpty());  // the throwaway store, while the tour plays
        ASSERT_TRUE(game.signal(c.signal));
        const int status = game.finish();
        ASSERT_TRUE(WIFEXITED(status)) << status << described(game);
        EXPECT_EQ(WEXITSTATUS(status), 128 + c.signal) << described(game);
        EXPECT_NE(game.out().find(std::string("tour stopped by ") + c.name + " after "), std::string::npos)
            << described(game);
        if (c.stats) {
            EXPECT_NE(game.out().find("frames: "), std::string::npos) << described(game);
        }
        EXPECT_TRUE(tmpIsEmpty());
        EXPECT_TRUE(fs::exists(shots() / "tour.log"));
    }
}

TEST_F(GameRun, AFramesRunStopsOnASignalWithTheStoreClosed) {
    ChildProcess game({ZP_GAME, "--frames", "100000000"}, environment());
    ASSERT_TRUE(game.started());
    // The store is open once its write-ahead log exists.
    const fs::path wal = store().string() + "-wal";
    ASSERT_TRUE(testsupport::waitFor([&] { return fs::exists(wal); })) << described(game);
    ASSERT_TRUE(game.signal(SIGTERM));
    const int status = game.finish();
    ASSERT_TRUE(WIFEXITED(status)) << status << described(game);
    EXPECT_EQ(WEXITSTATUS(status), 143) << described(game);
    EXPECT_NE(game.out().find("headless run stopped by SIGTERM after "), std::string::npos) << described(game);
    // Closed, the store folds its log back into the file and removes it.
    EXPECT_FALSE(fs::exists(wal));
    EXPECT_TRUE(fs::exists(store()));
}

TEST_F(GameRun, TheWindowClosesOnASignalAndExitsZero) {
    // An X server of the test's own, which writes its display number once it serves.
    ChildProcess xserver({"Xvfb", "-displayfd", "1", "-screen", "0", "1366x768x24", "-nolisten", "tcp"},
                         {"PATH=/usr/bin:/bin"});
    if (!xserver.started() || !xserver.waitForLine(""))
        GTEST_SKIP() << "no Xvfb (the xvfb package): " << xserver.err();
    const std::string display = ":" + linesOf(xserver.out()).front();
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        // The window's system libraries (D-Bus, the GL driver SDL loads and unloads) leave
        // blocks at exit that the leak checker cannot tell by name; the address checks stay.
        std::vector<std::string> env = environment(display);
        for (std::string& e : testsupport::passedOn({"ASAN_OPTIONS"})) env.push_back(e + ":detect_leaks=0");
        ChildProcess game({ZP_GAME, "--mute"}, env);
        ASSERT_TRUE(game.started());
        const fs::path wal = store().string() + "-wal";
        ASSERT_TRUE(testsupport::waitFor([&] { return fs::exists(wal); })) << described(game);
        ASSERT_TRUE(game.signal(signal));
        const int status = game.finish();
        ASSERT_TRUE(WIFEXITED(status)) << status << described(game);
        EXPECT_EQ(WEXITSTATUS(status), 0) << described(game);
        EXPECT_FALSE(fs::exists(wal));
    }
}

TEST_F(GameRun, TwoRunsOfATourTakeTheSameScreenshotsAndTheConsoleStaysQuiet) {
    // The splash's lines are spaced at random; the intro starts when the splash ends.
    const fs::path script = tour("wait 3\nshot splash\nwait 9\nshot intro\n");
    for (const char* run : {"first", "second"}) {
        ChildProcess game({ZP_GAME, "--tour", script.string(), "--shots", shots(run).string()}, environment());
        ASSERT_TRUE(game.started());
        const int status = game.finish();
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << described(game);
        // Info lines (analytics screens, calls no ad network takes) are in the log file;
        // stderr has only warnings, and stdout a few lines.
        EXPECT_LE(linesOf(game.out()).size(), 8u) << described(game);
        for (const std::string& line : linesOf(game.err()))
            EXPECT_TRUE(line.rfind("I/", 0) != 0 && line.rfind("D/", 0) != 0) << line;
        EXPECT_NE(fileText(shots(run) / "tour.log").find("analytics screen: SceneSplash"), std::string::npos);
    }
    for (const char* name : {"01-splash.png", "02-intro.png"}) {
        const std::string first = fileText(shots("first") / name);
        ASSERT_FALSE(first.empty()) << name;
        EXPECT_TRUE(first == fileText(shots("second") / name)) << name << " differs between the runs";
    }
}

}  // namespace
