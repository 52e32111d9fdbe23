/*
 * Drives the settings page with taps, the back key and simulated frames, then checks what reached
 * the host, the sound log and the running scene. Tests that compare records empty them after the
 * page is open, so that only their own actions count. The width given to the fixture sets the
 * frame the page is laid out in, and the parameterised suite repeats the layout check at two
 * widths. The last test reaches the page through the menu and the gate's question instead of
 * opening it directly.
 */
#include "flow/SceneSetting.h"

#include <string>
#include <vector>

#include "app/Application.h"
#include "core/AppSettings.h"
#include "flow/ParentPagesFixture.h"
#include "flow/SceneMenu.h"
#include "flow/ScenePersetujuan.h"
#include "scene/Transition.h"
#include "text/Label.h"
#include "ui/Menu.h"

using namespace engine;

namespace {

class TestApp : public Application {
public:
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

class SettingTest : public ParentPagesTest {
protected:
    explicit SettingTest(float width = 1366.f) : ParentPagesTest(width) {}
    // The version is static state shared by the whole process, so a value set by one test would
    // leak into the next. Restoring it in the destructor also covers a test that stops early at a
    // failed ASSERT.
    ~SettingTest() override { Application::setVersion(savedVersion); }

    // The host methods called since the last clear, without the screen log.
    std::vector<std::string> methods() const {
        std::vector<std::string> out;
        for (const auto& c : host.calls())
            if (c.method != "logScreen") out.push_back(c.method);
        return out;
    }

    TestApp app;
    // Read while the fixture is being built, before a test body can change the version.
    std::string savedVersion = Application::getVersion();
};

TEST_F(SettingTest, EachLinkCallsTheHostOnEveryTapAndThePageStays) {
    SceneSetting* page = open<SceneSetting>();
    ASSERT_NE(page, nullptr);
    struct Case {
        const char* name;
        // A pointer to member lets the table name a button without a page; page->*c.item picks the
        // real one at the tap.
        MenuItemSprite* SceneSetting::*item;
        std::vector<std::string> calls;
        std::vector<std::string> urls;
    };
    const Case cases[] = {
        {"rate", &SceneSetting::buttonRate, {"showRate"}, {}},
        {"more", &SceneSetting::buttonMore, {"showMore"}, {}},
        {"mail", &SceneSetting::buttonMail, {"showMail"}, {}},
        {"facebook", &SceneSetting::buttonFacebook, {"logEvent"}, {AppSettings::facebookUrl()}},
        {"twitter", &SceneSetting::buttonTwitter, {"logEvent"}, {AppSettings::twitterUrl()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.clearCalls();
        h->audio().clear();
        // Only addresses past this length are compared, so those opened by earlier rows do not
        // count.
        const std::size_t opened = host.openedUrls().size();
        for (int tap = 0; tap < 2; ++tap) tapItem(page->*c.item);
        // Two taps must give the row's calls twice in order: the facebook row expects logEvent,
        // logEvent. A link that locked itself after the first tap would fail here.
        std::vector<std::string> twice = c.calls;
        twice.insert(twice.end(), c.calls.begin(), c.calls.end());
        EXPECT_EQ(methods(), twice);
        const std::vector<std::string> all = host.openedUrls();
        std::vector<std::string> urls(all.begin() + static_cast<long>(opened), all.end());
        std::vector<std::string> urlsTwice = c.urls;
        urlsTwice.insert(urlsTwice.end(), c.urls.begin(), c.urls.end());
        EXPECT_EQ(urls, urlsTwice);
        EXPECT_EQ(h->played(), (std::vector<std::string>{"sfx/touch.ogg", "sfx/touch.ogg"}));
        EXPECT_FALSE(page->frozen);
        // A scene change would need a frame to show, so frames run before the same page pointer is
        // expected.
        h->frames(2);
        EXPECT_EQ(h->layerAs<SceneSetting>(), page);
    }
    // The social links are counted under their names.
    host.clearCalls();
    tapItem(page->buttonFacebook);
    tapItem(page->buttonTwitter);
    std::vector<std::string> labels;
    for (const auto& c : host.calls())
        if (c.method == "logEvent") labels.push_back(c.brief());
    // Stops the test here if an event is missing, since the lines below index both entries.
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_NE(labels[0].find("\"Button\""), std::string::npos);
    EXPECT_NE(labels[0].find("\"Facebook\""), std::string::npos);
    EXPECT_NE(labels[1].find("\"Twitter\""), std::string::npos);
}

TEST_F(SettingTest, HomeAndTheBackKeyLeaveOnceForTheMenu) {
    for (bool key : {false, true}) {
        SCOPED_TRACE(key ? "back key" : "home");
        // Switched off first, so that the true value read below can only come from leaving the
        // page.
        Director::getInstance()->setDepthTest(false);
        SceneSetting* page = open<SceneSetting>();
        h->audio().clear();
        host.clearCalls();
        if (key)
            h->back();
        else
            tapItem(page->buttonHome);
        EXPECT_TRUE(page->frozen);
        EXPECT_TRUE(Director::getInstance()->isDepthTest());
        // During the fade nothing more acts: no second effect, no link.
        page->ButtonHomeCallback(page->buttonHome);
        // Calling the callback directly tests the page's own guard, whether or not the menu still
        // takes taps.
        page->ButtonRateCallback(page->buttonRate);
        h->back();
        // One sound in total: the first leave plays it, and the second home call, the rate call
        // and the back key add none.
        EXPECT_EQ(h->played(), std::vector<std::string>{"sfx/touch.ogg"});
        EXPECT_EQ(hostCalls("showRate"), 0);
        h->frames(1);
        EXPECT_NE(dynamic_cast<TransitionFade*>(Director::getInstance()->getRunningScene()), nullptr);
        // Long enough for the fade to finish, after which the menu is the running layer.
        h->seconds(0.6);
        EXPECT_NE(h->layerAs<SceneMenu>(), nullptr);
    }
}

TEST_F(SettingTest, TheVersionLabelReadsVAndThePlatformsVersion) {
    for (const char* version : {"1.2.3", ""}) {
        SCOPED_TRACE(version);
        // Must come before the page opens, because the label is checked without any later refresh;
        // "1.2.3" has to read "v1.2.3".
        Application::setVersion(version);
        SceneSetting* page = open<SceneSetting>();
        ASSERT_NE(page->versionLabel, nullptr);
        EXPECT_EQ(page->versionLabel->getString(), std::string("v") + version);
        EXPECT_EQ(page->versionLabel->getParent(), page->panel);
        EXPECT_EQ(page->versionLabel->getAnchorPoint(), Vec2(1.f, 0.5f));
        // In the panel's coordinates this is (750, 530). With the anchor at the right middle, a
        // longer version grows to the left and its right end stays put.
        EXPECT_EQ(page->versionLabel->getPosition(), Vec2(800.f - 50.f, 600.f - 70.f));
    }
}

TEST_F(SettingTest, TheMusicPicturesNeverShow) {
    SceneSetting* page = open<SceneSetting>();
    // Taps on other buttons and a two-second wait give the pictures a chance to appear before they
    // are checked.
    for (MenuItemSprite* b : {page->buttonRate, page->buttonMore, page->buttonMail}) tapItem(b);
    h->seconds(2.0);
    EXPECT_FALSE(page->musicOn->isVisible());
    EXPECT_FALSE(page->musicOff->isVisible());
    EXPECT_EQ(page->musicOn->getPictureName(), "ButtonMusic1.png");
    EXPECT_EQ(page->musicOff->getPictureName(), "ButtonMusic2.png");
}

class SettingWidthTest : public SettingTest, public ::testing::WithParamInterface<float> {
protected:
    // GetParam() can be used this early because GoogleTest sets the parameter before it constructs
    // the fixture.
    SettingWidthTest() : SettingTest(GetParam()) {}
};

TEST_P(SettingWidthTest, ThePanelAndLinksFollowTheFrameWhileHomeStays) {
    // Half of the width beyond 1024: 1366 gives 171 and 1024 gives 0.
    const float rel = (GetParam() - 1024.f) / 2.f;
    SceneSetting* page = open<SceneSetting>();
    EXPECT_EQ(page->rel, rel);
    // At width 1366 the panel's x is 171 + 512 = 683, the middle of the frame, while home keeps x
    // = 50 at both widths.
    EXPECT_EQ(page->panel->getPosition(), Vec2(rel + 512.f, 381.f));
    EXPECT_EQ(page->buttonHome->getPosition(), Vec2(50.f, 720.f));
    const std::vector<MenuItemSprite*> links = {page->buttonRate, page->buttonMore, page->buttonMail,
                                                page->buttonFacebook, page->buttonTwitter};
    // The links go down in steps of 100, from y = 575 to y = 175, so the order of this list
    // matters.
    for (std::size_t i = 0; i < links.size(); ++i)
        EXPECT_EQ(links[i]->getPosition(), Vec2(rel + 135.f, 575.f - 100.f * static_cast<float>(i)));
    std::vector<Node*> items(page->buttonMenu->getChildren().begin(), page->buttonMenu->getChildren().end());
    std::vector<Node*> expected = {page->buttonHome};
    expected.insert(expected.end(), links.begin(), links.end());
    EXPECT_EQ(items, expected);
}

INSTANTIATE_TEST_SUITE_P(Widths, SettingWidthTest, ::testing::Values(1024.f, 1366.f));

TEST_F(SettingTest, OnlyTheGatesOpenReachesTheSettingsPage) {
    // From the menu, the settings button leads to the gate, not to the page.
    SceneMenu* menu = open<SceneMenu>();
    ASSERT_NE(menu, nullptr);
    h->seconds(1.0);
    tapItem(menu->buttonSetting);
    h->seconds(0.7);
    auto* gate = h->layerAs<ScenePersetujuan>();
    ASSERT_NE(gate, nullptr);
    // A wrong answer keeps Open shut; the right one opens the page.
    h->seconds(1.2);
    const auto q = gate->question;
    // Picks a digit that differs from the first one asked for: 5, or 4 when that digit is 5. The
    // attempt is therefore wrong from its first digit. Buttons are indexed by digit minus one.
    const int wrong = q[0] == 5 ? 4 : 5;
    tapItem(gate->letterButtons[wrong - 1]);
    tapItem(gate->buttonOpen);
    h->seconds(0.7);
    EXPECT_EQ(h->layerAs<ScenePersetujuan>(), gate);
    // Takes back the single wrong digit, so that the right answer is entered from the start and in
    // order.
    tapItem(gate->buttonUndo);
    for (int v : q) tapItem(gate->letterButtons[v - 1]);
    tapItem(gate->buttonOpen);
    h->seconds(0.7);
    EXPECT_NE(h->layerAs<SceneSetting>(), nullptr);
}

}  // namespace
