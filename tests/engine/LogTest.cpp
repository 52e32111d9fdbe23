/*
 * Checks the log's three channels (engine, platform and console) by writing lines and comparing
 * what three outlets received: the captured entries, stderr and an optional log file. The fixture
 * holds a capture for the length of each test, so the entries can be read back at any point.
 * Stderr is taken over by gtest around the calls under test. The cases also cover text that is too
 * long, formatting that fails, writers on several threads and a log file that can't be opened.
 */
#include <gtest/gtest.h>

#include "base/Log.h"
#include "support/FixturePack.h"
#include "support/LogCapture.h"

#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace engine;
using log::Entry;
using log::Priority;

namespace {

// Gtest builds a new fixture for every test, and with it a new capture. EchoOffKeepsStderrQuiet
// sets no echo itself, so it relies on echo being off at the start even after a test that turned
// it on.
class LogTest : public ::testing::Test {
protected:
    testsupport::LogCapture capture;
};

TEST_F(LogTest, PlatformLineCarriesThePriorityLetter) {
    struct Case {
        Priority priority;
        const char* line;  // as echoed to stderr
    };
    const Case cases[] = {
        {Priority::Verbose, "V/Game: score 7 of ten\n"}, {Priority::Debug, "D/Game: score 7 of ten\n"},
        {Priority::Info, "I/Game: score 7 of ten\n"},    {Priority::Warn, "W/Game: score 7 of ten\n"},
        {Priority::Error, "E/Game: score 7 of ten\n"},
    };
    log::setEchoToStderr(true);
    for (const Case& c : cases) {
        // Entries add up over the loop, so without this the count of 1 below would hold only for
        // the first priority.
        log::clearCaptured();
        ::testing::internal::CaptureStderr();
        log::android(c.priority, "Game", "score %d of %s", 7, "ten");
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.line);

        auto entries = log::captured();
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].channel, Entry::Channel::Platform);
        EXPECT_EQ(entries[0].priority, c.priority);
        EXPECT_EQ(entries[0].tag, "Game");
        // The stored text has neither the letter and tag nor the line end; those belong to the
        // echoed form.
        EXPECT_EQ(entries[0].text, "score 7 of ten");
    }
}

TEST_F(LogTest, ChannelsAreKeptApartInOrder) {
    log::engine("loaded %u textures", 3u);
    log::androidWrite(Priority::Warn, "Ads", "100% literal %s");  // no formatting on this path
    log::console("console says hi");

    auto entries = log::captured();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].channel, Entry::Channel::Engine);
    EXPECT_EQ(entries[0].text, "loaded 3 textures");
    EXPECT_EQ(entries[1].channel, Entry::Channel::Platform);
    EXPECT_EQ(entries[1].tag, "Ads");
    EXPECT_EQ(entries[1].text, "100% literal %s");
    EXPECT_EQ(entries[2].channel, Entry::Channel::Console);
    EXPECT_EQ(entries[2].text, "console says hi");
}

TEST_F(LogTest, EchoOffKeepsStderrQuiet) {
    ::testing::internal::CaptureStderr();
    log::engine("quiet");
    log::android(Priority::Error, "T", "quiet");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(log::captured().size(), 2u);
}

TEST_F(LogTest, NothingIsCapturedOutsideACapture) {
    // Stopping by hand leaves the fixture's capture idle. The line written in between must not
    // turn up once capturing resumes.
    log::stopCapture();
    log::engine("dropped");
    log::startCapture();
    log::engine("kept");
    auto entries = log::captured();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].text, "kept");

    log::clearCaptured();
    EXPECT_TRUE(log::captured().empty());
}

TEST_F(LogTest, LongTextIsCutAtTheBufferSize) {
    // 500 bytes over the limit, so the cut falls inside the run of x and the "!" added below is
    // lost with the rest. The unformatted path must cut at the same length.
    const std::string big(log::kMaxLineBytes + 500, 'x');
    log::engine("%s", big.c_str());
    log::android(Priority::Info, "T", "%s!", big.c_str());
    log::androidWrite(Priority::Info, "T", big);

    auto entries = log::captured();
    ASSERT_EQ(entries.size(), 3u);
    for (const Entry& e : entries) EXPECT_EQ(e.text, std::string(log::kMaxLineBytes, 'x'));
}

TEST_F(LogTest, FormatErrorWritesTheFixedLine) {
    // A lone surrogate can't be converted to a multibyte string in any locale.
    const wchar_t bad[] = {static_cast<wchar_t>(0xD800), 0};
    // When the conversion fails the whole line is replaced: not even the "name " before the bad
    // argument is kept.
    log::engine("name %ls", bad);
    log::android(Priority::Error, "T", "name %ls", bad);

    auto entries = log::captured();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].text, "log: format error");
    EXPECT_EQ(entries[1].text, "log: format error");
}

TEST_F(LogTest, LinesFromManyThreadsArriveWhole) {
    constexpr int kThreads = 8;
    constexpr int kLines = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < kLines; ++i) log::android(Priority::Debug, "T", "thread %d line %d", t, i);
        });
    // All writers must be finished before the entries are read, or the count of 8 * 200 = 1600
    // could come up short.
    for (auto& th : threads) th.join();

    auto entries = log::captured();
    ASSERT_EQ(entries.size(), static_cast<std::size_t>(kThreads * kLines));
    // Each thread's lines are whole and in that thread's order.
    std::vector<int> next(kThreads, 0);
    for (const Entry& e : entries) {
        int t = -1, i = -1;
        ASSERT_EQ(std::sscanf(e.text.c_str(), "thread %d line %d", &t, &i), 2) << e.text;
        // These bounds come before t is used as an index into next.
        ASSERT_GE(t, 0);
        ASSERT_LT(t, kThreads);
        // Threads may interleave in any way, but each one's numbers must run 0, 1, 2 and on. A
        // lost, doubled or swapped line breaks the run for its thread.
        EXPECT_EQ(i, next[t]++);
    }
}

// Read in binary so that line ends are compared as written. A file that can't be opened gives an
// empty string.
std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST_F(LogTest, WithALogFileOnlyWarningsAndErrorsReachStderr) {
    testsupport::TempDir dir;
    const std::string path = dir.path + "run.log";
    std::string error;
    log::setEchoToStderr(true);
    ASSERT_TRUE(log::setLogFile(path, error)) << error;
    ::testing::internal::CaptureStderr();
    log::engine("Texture2D: cannot decode 'a.png': CRC error");  // a failure: a warning
    log::engine(Priority::Info, "desktop: software renderer");
    log::engine(Priority::Debug, "totalPenggunaan = %d", 2);
    log::android(Priority::Debug, "Host", "no ad network: showBanner");
    log::android(Priority::Info, "Host", "analytics screen: SceneMenu");
    log::android(Priority::Warn, "Host", "slow");
    log::android(Priority::Error, "Host", "broken");
    log::console("console says hi");
    const std::string onStderr = ::testing::internal::GetCapturedStderr();
    // Closed before the file is read, so the comparison sees everything that was written.
    log::closeLogFile();

    // Engine lines carry no prefix, while platform lines start with letter and tag. The console
    // line goes to the file alone, under "console: ".
    EXPECT_EQ(onStderr, "Texture2D: cannot decode 'a.png': CRC error\nW/Host: slow\nE/Host: broken\n");
    EXPECT_EQ(fileText(path),
              "Texture2D: cannot decode 'a.png': CRC error\ndesktop: software renderer\ntotalPenggunaan = 2\n"
              "D/Host: no ad network: showBanner\nI/Host: analytics screen: SceneMenu\nW/Host: slow\nE/Host: broken\n"
              "console: console says hi\n");
    // Capturing ignores the routing: all eight lines are kept, including the five that stayed off
    // stderr.
    const auto entries = log::captured();
    ASSERT_EQ(entries.size(), 8u);
    EXPECT_EQ(entries[0].priority, Priority::Warn);
    EXPECT_EQ(entries[1].priority, Priority::Info);
    EXPECT_EQ(entries[2].priority, Priority::Debug);
    EXPECT_EQ(entries[2].channel, Entry::Channel::Engine);

    // Closed, everything shows on stderr again and the file takes no more.
    ::testing::internal::CaptureStderr();
    log::engine(Priority::Info, "after");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "after\n");
    EXPECT_EQ(fileText(path).find("after"), std::string::npos);
}

TEST_F(LogTest, ALogFileThatCannotBeMadeSaysWhyAndChangesNothing) {
    testsupport::TempDir dir;
    std::string error;
    // The parent folders don't exist and aren't created, so opening fails. The message gives the
    // path followed by the system's reason.
    EXPECT_FALSE(log::setLogFile(dir.path + "no/such/folder/run.log", error));
    EXPECT_NE(error.find("no/such/folder/run.log: No such file or directory"), std::string::npos) << error;
    log::setEchoToStderr(true);
    ::testing::internal::CaptureStderr();
    // An Info line would be held back from stderr if a log file were in use, so seeing it here
    // shows that the failed call left the routing alone.
    log::android(Priority::Info, "Host", "still here");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "I/Host: still here\n");
}

}  // namespace
