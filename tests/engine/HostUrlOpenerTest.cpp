// Links to the desktop's opener: which are opened, with what argument vector, and what
// is refused.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>

#include "app/Application.h"
#include "base/Log.h"
#include "base/UrlOpener.h"
#include "support/FixturePack.h"

using namespace engine;
using engine::platform::UrlOpener;

namespace {

// The smallest application that can be constructed; its callbacks do nothing, as only openURL is
// of interest.
class TestApp : public Application {
public:
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

// Swaps the launcher for one that records argument vectors, so the tests see what would be run
// without starting a program.
class HostUrlOpenerTest : public ::testing::Test {
protected:
    void SetUp() override {
        log::setEchoToStderr(false);
        log::clearCaptured();
        log::startCapture();
        // Answers true each time, so a false result from the opener means that it refused the link
        // itself.
        UrlOpener::setLauncher([this](const std::vector<std::string>& argv) {
            launches.push_back(argv);
            return true;
        });
    }
    void TearDown() override {
        // The recorder holds a pointer to this fixture and must be gone before the fixture is;
        // null puts the real launcher back.
        UrlOpener::setLauncher(nullptr);
        log::stopCapture();
        log::clearCaptured();
        log::setEchoToStderr(true);
    }
    std::vector<std::vector<std::string>> launches;
};

TEST_F(HostUrlOpenerTest, OnlyWebLinksAreOpened) {
    struct Case {
        const char* url;
        bool opened;
        const char* refusal;  // the log line when refused
    };
    // A refusal names the scheme even for http and https when the rest is unfit, as with no host,
    // one slash, a space or a line break. Text without a readable scheme, such as one broken by a
    // line break, gets the general message. Capitals in the scheme are accepted.
    const Case cases[] = {
        {"https://apps.example/page?id=1", true, nullptr},
        {"http://apps.example", true, nullptr},
        {"HTTPS://Apps.Example/Path#top", true, nullptr},
        {"https://user@apps.example:8080/x", true, nullptr},
        {"javascript:alert(1)", false, "openURL: refused a \"javascript\" link: only http and https URLs are opened"},
        {"file:///etc/passwd", false, "openURL: refused a \"file\" link: only http and https URLs are opened"},
        {"intent://scan/#Intent;scheme=zxing;end", false,
         "openURL: refused a \"intent\" link: only http and https URLs are opened"},
        {"market://details?id=x", false, "openURL: refused a \"market\" link: only http and https URLs are opened"},
        {"mailto:someone@example.com", false,
         "openURL: refused a \"mailto\" link: only http and https URLs are opened"},
        {"ftp://files.example/", false, "openURL: refused a \"ftp\" link: only http and https URLs are opened"},
        {"https://", false, "openURL: refused a \"https\" link: only http and https URLs are opened"},
        {"http:/apps.example", false, "openURL: refused a \"http\" link: only http and https URLs are opened"},
        {"https://apps.example/a b", false, "openURL: refused a \"https\" link: only http and https URLs are opened"},
        {"https://apps.example/\n--new-window", false,
         "openURL: refused a \"https\" link: only http and https URLs are opened"},
        {"--help", false, "openURL: refused a link that is not an http or https URL"},
        {"", false, "openURL: refused a link that is not an http or https URL"},
        {"java\nscript:x", false, "openURL: refused a link that is not an http or https URL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        launches.clear();
        // Cleared for each case, so that exactly one entry can be expected on refusal.
        log::clearCaptured();
        EXPECT_EQ(UrlOpener::open(c.url), c.opened);
        if (c.opened) {
            // The link is one argument of its own and reaches the command unchanged, capitals
            // included.
            EXPECT_EQ(launches, (std::vector<std::vector<std::string>>{{"xdg-open", c.url}}));
            EXPECT_TRUE(log::captured().empty());
        } else {
            EXPECT_TRUE(launches.empty());
            auto entries = log::captured();
            ASSERT_EQ(entries.size(), 1u);
            EXPECT_EQ(entries[0].text, c.refusal);
        }
    }
}

TEST_F(HostUrlOpenerTest, MailGoesToAMailtoLinkOfAPlainAddress) {
    struct Case {
        const char* address;
        bool opened;
    };
    // Accepted is one @ with text on both sides, no empty part between dots in the domain, no
    // query and no space. A leading hyphen is allowed, since the argument then begins with mailto:
    // and can't be read as an option.
    const Case cases[] = {
        {"support@maker.example", true},   {"first.last+kids@mail.maker.example", true},
        {"no-at-sign.example", false},     {"a@b@c.example", false},
        {"@maker.example", false},         {"support@", false},
        {"support@maker..example", false}, {"support@maker.example?cc=x@y.example", false},
        {"sup port@maker.example", false}, {"-x@maker.example", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        launches.clear();
        EXPECT_EQ(UrlOpener::openMail(c.address), c.opened);
        if (c.opened)
            EXPECT_EQ(launches,
                      (std::vector<std::vector<std::string>>{{"xdg-open", std::string("mailto:") + c.address}}));
        else
            EXPECT_TRUE(launches.empty());
    }
}

TEST_F(HostUrlOpenerTest, TheApplicationOpensThroughItByDefault) {
    TestApp app;
    EXPECT_TRUE(app.openURL("https://apps.example/"));
    EXPECT_FALSE(app.openURL("javascript:void(0)"));
    // One launch after two calls: the refused link did not reach the launcher.
    EXPECT_EQ(launches, (std::vector<std::vector<std::string>>{{"xdg-open", "https://apps.example/"}}));
}

// The real opener, stood in for by a script on PATH that writes down the environment it
// was given: the application's hidden variables are not in it, everything else is.
TEST_F(HostUrlOpenerTest, ChildrenGetNoneOfTheHiddenVariables) {
    // The path is joined to file names without a separator, so it has to end in one.
    testsupport::TempDir dir;
    const std::string seen = dir.path + "seen-env";
    {
        std::ofstream script(dir.path + "xdg-open");
        // Writes to a temporary name and renames it at the end, so the loop below can't read a
        // half-written list.
        script << "#!/bin/sh\nenv > '" << seen << ".tmp' && mv '" << seen << ".tmp' '" << seen << "'\n";
    }
    // Without the execute bit the script would not be run as a command.
    ASSERT_EQ(::chmod((dir.path + "xdg-open").c_str(), 0755), 0);
    // PATH may be unset, and a string can't be built from null. The script's directory goes in
    // front of the old value, so its xdg-open is found first while env and mv still resolve.
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", (dir.path + ":" + oldPath).c_str(), 1);
    ::setenv("ZPTEST_SECRET_CONSOLE_PASSWORD", "s3cretS3cretS3cr", 1);
    ::setenv("ZPTEST_PLAIN", "kept", 1);
    UrlOpener::hideFromChildren("ZPTEST_SECRET_");
    // Drops the recorder from SetUp, because this test needs a real child process.
    UrlOpener::setLauncher(nullptr);

    const bool started = UrlOpener::open("https://example.invalid/page");
    // Generous: the script runs on a loaded machine.
    std::string env;
    // Waits in steps of 10 ms for up to 10 seconds, and stops at the first content or at once if
    // nothing was started.
    for (int i = 0; started && i < 1000 && env.empty(); ++i) {
        std::ifstream in(seen);
        if (in) env.assign(std::istreambuf_iterator<char>(in), {});
        if (env.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::setenv("PATH", oldPath.c_str(), 1);
    ::unsetenv("ZPTEST_SECRET_CONSOLE_PASSWORD");
    ::unsetenv("ZPTEST_PLAIN");
    // Asserted only after the variables are put back, so a failed start doesn't leave them changed
    // for later tests.
    ASSERT_TRUE(started);
    // Shows that the child received an environment at all; without it, the two checks for absence
    // would also pass on an unrelated list.
    EXPECT_NE(env.find("ZPTEST_PLAIN=kept"), std::string::npos) << env;
    EXPECT_EQ(env.find("s3cretS3cretS3cr"), std::string::npos);
    EXPECT_EQ(env.find("ZPTEST_SECRET_"), std::string::npos);

    const std::vector<std::string> child = UrlOpener::childEnvironment();
    EXPECT_TRUE(std::none_of(child.begin(), child.end(),
                             [](const std::string& e) { return e.rfind("ZPTEST_SECRET_", 0) == 0; }));
}

}  // namespace
