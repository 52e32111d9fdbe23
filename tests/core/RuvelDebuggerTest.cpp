/*
 * Tests the debug log and the command that turns it on. Output appears only while debug mode is
 * on, which TCPVerification controls, so most tests set that flag directly and read the harness's
 * captured log. The command tests go through handleShowLog, which compares its argument with a
 * password from the environment. The remaining tests fix the exact text of messages and points.
 */
#include <limits>
#include "core/RuvelDebugger.h"

#include <cstdlib>
#include <string>

#include "core/GameFixture.h"

namespace {

const char* const kPassword = "Abc123xyz789QWer";

class RuvelDebuggerTest : public GameTest {
protected:
    // The base fixture has already switched debug mode off, so each test starts silent with a
    // valid password in place.
    RuvelDebuggerTest() { setenv("ZORVANPELKARO_CONSOLE_PASSWORD", kPassword, 1); }
    ~RuvelDebuggerTest() override { unsetenv("ZORVANPELKARO_CONSOLE_PASSWORD"); }

    std::vector<std::string> debugLines() const {
        // Filters by tag, since a header line is logged separately from the message itself.
        std::vector<std::string> out;
        for (const auto& e : h->logs())
            if (e.tag == "RuvelDebug :") out.push_back(e.text);
        return out;
    }
};

TEST_F(RuvelDebuggerTest, ModesOffWriteNothingAndFormatNothing) {
    ASSERT_FALSE(RuvelDebugger::isDebugMode());
    ASSERT_FALSE(RuvelDebugger::isTestMode());
    // A %s with no argument would crash if the message were formatted.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat"
#pragma GCC diagnostic ignored "-Wformat-security"
    RuvelLog("%s %s %s");
    RuvelLogWithFileLine("%s %s");
#pragma GCC diagnostic pop
    RuvelLogVec2({1.f, 2.f}, true, true);
    EXPECT_TRUE(h->logs().empty());
}

TEST_F(RuvelDebuggerTest, ShowLogCommandSwitchesDebugMode) {
    struct Case {
        std::string args;
        bool startOn;
        bool endOn;
    };
    const std::string pw = kPassword;
    // The word must be wholly upper or lower case, followed by exactly one space and the password,
    // with nothing after it. Switching off takes no password, and adding one makes the command
    // unknown.
    const Case cases[] = {
        {"ON " + pw, false, true},       {"on " + pw, false, true},      {"On " + pw, false, false},
        {"ON  " + pw, false, false},     {"ON x", false, false},         {"ON " + pw + " ", false, false},
        {"ON", false, false},            {"", false, false},             {"off", true, false},
        {"OFF", true, false},            {"Off", true, true},            {"OFF " + pw, true, true},
    };
    for (const Case& c : cases) {
        RuvelDebugger::TCPVerification = c.startOn;
        RuvelDebugger::handleShowLog(-1, c.args);
        EXPECT_EQ(RuvelDebugger::isDebugMode(), c.endOn) << '"' << c.args << '"';
    }
}

TEST_F(RuvelDebuggerTest, NoValidPasswordSettingMeansItNeverSwitchesOn) {
    // The command repeats the setting exactly, so a plain comparison would accept it. An empty
    // value, a short one, a symbol in the last place and a 17th character must each be refused as
    // settings.
    for (const char* setting : {"", "short", "Abc123xyz789QWe!", "Abc123xyz789QWer5"}) {
        setenv("ZORVANPELKARO_CONSOLE_PASSWORD", setting, 1);
        RuvelDebugger::handleShowLog(-1, std::string("ON ") + setting);
        EXPECT_FALSE(RuvelDebugger::isDebugMode()) << setting;
    }
    // An unset variable is a different case from an empty one and must not match an empty password
    // either.
    unsetenv("ZORVANPELKARO_CONSOLE_PASSWORD");
    RuvelDebugger::handleShowLog(-1, "ON ");
    EXPECT_FALSE(RuvelDebugger::isDebugMode());
}

TEST_F(RuvelDebuggerTest, MessagesAreCutToTheBufferAndEndWithANewline) {
    RuvelDebugger::TCPVerification = true;
    RuvelLog("%s", std::string(32768, 'a').c_str());
    RuvelLog("already ends\n");
    RuvelLog("n=%d", 42);
    auto lines = debugLines();
    ASSERT_EQ(lines.size(), 3u);
    // The text is cut to 16380 characters, and the newline is added after the cut so that it is
    // never lost.
    EXPECT_EQ(lines[0], std::string(16380, 'a') + "\n");
    // The newline is added even if the message already ends with one.
    EXPECT_EQ(lines[1], "already ends\n\n");
    EXPECT_EQ(lines[2], "n=42\n");
}

TEST_F(RuvelDebuggerTest, PointFormsReadAsLayoutPositions) {
    RuvelDebugger::TCPVerification = true;
    GlobalVar::relativeSize = {171.4f, 0.f};
    // The first flag drops the fractions and the second writes the point relative to relativeSize:
    // 700 - 171 = 529.
    RuvelLogVec2({700.6f, 300.2f}, true, true);
    RuvelLogVec2({700.6f, 300.2f}, true, false);
    RuvelLogVec2({700.5f, 300.25f}, false, false);
    GlobalVar::relativeSize = {171.f, 0.f};
    // Without rounding, the subtraction keeps the fraction: 700.5 - 171 = 529.5.
    RuvelLogVec2({700.5f, 300.25f}, false, true);
    auto lines = debugLines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "Vec2(529 + GlobalVar::relativeSize.x, 300 + GlobalVar::relativeSize.y)\n");
    EXPECT_EQ(lines[1], "Vec2(700, 300)\n");
    EXPECT_EQ(lines[2], "Vec2(700.500000f, 300.250000f)\n");
    EXPECT_EQ(lines[3], "Vec2(529.500000f + GlobalVar::relativeSize.x, 300.250000f + GlobalVar::relativeSize.y)\n");
}

TEST_F(RuvelDebuggerTest, PointsBeyondTheIntRangeAreHeldAtItsEnds) {
    RuvelDebugger::TCPVerification = true;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Converting such floats straight to int is undefined in C++, so they are held at the ends of
    // the range first, and NaN reads as 0.
    GlobalVar::relativeSize = {-1e30f, 0.f};
    RuvelLogVec2({3e9f, -inf}, true, false);
    RuvelLogVec2({nan, 5.9f}, true, false);
    RuvelLogVec2({inf, nan}, true, true);
    GlobalVar::relativeSize = {0.f, 0.f};
    auto lines = debugLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Vec2(2147483647, -2147483648)\n");
    EXPECT_EQ(lines[1], "Vec2(0, 5)\n");
    // Both values are limited before subtracting: 2147483647 - (-2147483648) = 4294967295, which
    // needs a type wider than int.
    EXPECT_EQ(lines[2], "Vec2(4294967295 + GlobalVar::relativeSize.x, 0 + GlobalVar::relativeSize.y)\n");
}

TEST_F(RuvelDebuggerTest, FileLineVariantWritesItsHeaderFirst) {
    RuvelDebugger::TCPVerification = true;
    RuvelLogWithFileLine("hello %d", 1);
    auto logs = h->logs();
    ASSERT_GE(logs.size(), 2u);
    EXPECT_NE(logs[0].text.find("RuvelLog : "), std::string::npos);
    // The header gives a place in RuvelDebugger.cpp, not the line of this call.
    EXPECT_NE(logs[0].text.find("RuvelDebugger.cpp : 205"), std::string::npos);
    EXPECT_EQ(debugLines().back(), "hello 1\n");
}

TEST_F(RuvelDebuggerTest, PasswordIsNeverLogged) {
    // The accepted command switches the log on, so the next message is really written and the
    // search has lines to look through.
    RuvelDebugger::handleShowLog(-1, std::string("ON ") + kPassword);
    RuvelLog("x");
    for (const auto& e : h->logs()) EXPECT_EQ(e.text.find(kPassword), std::string::npos);
}

}  // namespace
