// The runner's command line: what it accepts, and the one line it gives for what it
// refuses.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Runner.h"

using namespace engine::platform;

namespace {

TEST(LaunchArgs, TakesEveryOption) {
    LaunchArgs a;
    std::string error;
    ASSERT_TRUE(parseLaunchArgs({"--size", "1920x1080", "--fullscreen", "--mute", "--tour", "t.tour", "--shots",
                                 "out", "--frames", "120", "--stats", "--renderer", "software"},
                                a, error))
        << error;
    EXPECT_EQ(a.width, 1920);
    EXPECT_EQ(a.height, 1080);
    EXPECT_TRUE(a.fullscreen);
    EXPECT_TRUE(a.mute);
    EXPECT_TRUE(a.stats);
    EXPECT_EQ(a.tourFile, "t.tour");
    EXPECT_EQ(a.shotsDir, "out");
    EXPECT_EQ(a.frames, 120);
    EXPECT_EQ(a.renderer, RendererOption::Software);
    EXPECT_FALSE(a.help);

    // The same struct is parsed into again, still holding 1920 and 120 from above. An empty
    // command line must put the defaults back, so results never carry over from an earlier parse.
    ASSERT_TRUE(parseLaunchArgs({}, a, error));
    EXPECT_EQ(a.width, 1366);
    EXPECT_EQ(a.frames, -1);
    EXPECT_EQ(a.renderer, RendererOption::Auto);
    ASSERT_TRUE(parseLaunchArgs({"--renderer", "opengl"}, a, error)) << error;
    EXPECT_EQ(a.renderer, RendererOption::OpenGL);
    ASSERT_TRUE(parseLaunchArgs({"--help"}, a, error));
    EXPECT_TRUE(a.help);
    // 16384 and 1 are accepted as sizes, while the refusals below include 16385 and 0. Zero frames
    // is a valid request, distinct from the default of -1.
    ASSERT_TRUE(parseLaunchArgs({"--size", "16384x1", "--frames", "0"}, a, error)) << error;
    EXPECT_EQ(a.width, 16384);
    EXPECT_EQ(a.frames, 0);
}

TEST(LaunchArgs, RefusesWithOneLineNamingTheFault) {
    struct Case {
        std::vector<std::string> args;
        // Looked for as a substring, so the rest of the message may change freely.
        const char* named;  // what the line must name
    };
    // The cases cover unknown options, missing values, empty values, signs, spaces, trailing text
    // and numbers out of range. Those with \x1b hold a real escape byte, which the message must
    // spell out as the four visible characters \x1b, so that an argument can't drive the terminal
    // it is printed on.
    const Case cases[] = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"--size", "10"}, "--size '10'"},
        {{"--size", "1366x768junk"}, "--size '1366x768junk'"},
        {{"--size", "0x768"}, "--size '0x768'"},
        {{"--size", "16385x768"}, "--size '16385x768'"},
        {{"--size", "-5x768"}, "--size '-5x768'"},
        {{"--size", " 5x768"}, "--size ' 5x768'"},
        {{"--size", "5x+768"}, "--size '5x+768'"},
        {{"--size"}, "--size needs a value"},
        {{"--frames"}, "--frames needs a value"},
        {{"--frames", "99999999999999999999"}, "--frames '99999999999999999999'"},
        {{"--frames", "100000001"}, "--frames '100000001'"},
        {{"--frames", "-1"}, "--frames '-1'"},
        {{"--frames", "12abc"}, "--frames '12abc'"},
        {{"--frames", ""}, "--frames ''"},
        {{"--tour", ""}, "--tour needs a file name"},
        {{"--shots", ""}, "--shots needs a folder name"},
        {{"--tour"}, "--tour needs a value"},
        {{"--mute", "--shots"}, "--shots needs a value"},
        {{"--\x1b[2J"}, "unknown option '--\\x1b[2J'"},
        {{"--renderer"}, "--renderer needs a value"},
        {{"--renderer", "vulkan"}, "--renderer 'vulkan' is not software or opengl"},
        {{"--renderer", ""}, "--renderer ''"},
        {{"--renderer", "software\x1b[2J"}, "--renderer 'software\\x1b[2J'"},
    };
    for (const Case& c : cases) {
        // Fresh for each case, so a message left by an earlier refusal can't satisfy the search.
        LaunchArgs a;
        std::string error;
        EXPECT_FALSE(parseLaunchArgs(c.args, a, error)) << c.named;
        EXPECT_NE(error.find(c.named), std::string::npos) << error;
        // The message is a single line without its own line end, whatever the argument held.
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
        EXPECT_EQ(error.find('\x1b'), std::string::npos) << error;
    }
}

}  // namespace
