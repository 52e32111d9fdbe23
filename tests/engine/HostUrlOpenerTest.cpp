// Links to the desktop's opener: which are opened, with what argument vector, and what
// is refused.

#include <gtest/gtest.h>

#include <mutex>

#include "app/Application.h"
#include "base/Log.h"
#include "base/UrlOpener.h"

using namespace engine;
using engine::platform::UrlOpener;

namespace {

class TestApp : public Application {
public:
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

class HostUrlOpenerTest : public ::testing::Test {
protected:
    void SetUp() override {
        log::setEchoToStderr(false);
        log::clearCaptured();
        log::startCapture();
        UrlOpener::setLauncher([this](const std::vector<std::string>& argv) {
            launches.push_back(argv);
            return true;
        });
    }
    void TearDown() override {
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
        log::clearCaptured();
        EXPECT_EQ(UrlOpener::open(c.url), c.opened);
        if (c.opened) {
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
    EXPECT_EQ(launches, (std::vector<std::vector<std::string>>{{"xdg-open", "https://apps.example/"}}));
}

}  // namespace
