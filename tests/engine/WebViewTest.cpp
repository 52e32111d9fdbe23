/*
 * Checks the web view node against a scripted backend, and the rules for page navigation on their
 * own. In the first part the node pushes its rectangle, visibility and loads down to the backend,
 * whose record the tests read; the tests then play the page's side through the same backend, and
 * the answers come back as callbacks gathered in one list. Changes that depend on other nodes or
 * on the scene are checked after a few frames have run. The second part drives a NavigationGate
 * directly: an expected or allowed load is remembered by the gate, and decides what the next
 * action or response gets.
 */
#include <gtest/gtest.h>

#include "support/RunningScene.h"

#include <string>
#include <vector>

#include "app/Director.h"
#include "app/GtkWebViewNavigation.h"
#include "scene/Scene.h"
#include "ui/MessageBoxOverlay.h"
#include "ui/ScriptedWebView.h"
#include "ui/WebView.h"

using namespace engine;

namespace {

class WebViewTest : public testsupport::RunningSceneTest {
protected:
    // The backend has to be installed before a test makes its view; a view made without one has no
    // backend and its loads fail.
    void SetUp() override {
        RunningSceneTest::SetUp();
        ScriptedWebView::install();
    }
    void TearDown() override {
        // One test has already uninstalled the backend by this point, so a second call must do no
        // harm.
        ScriptedWebView::uninstall();
        RunningSceneTest::TearDown();
    }

    // A view of 400 x 300 centred at (500, 200), with recording callbacks.
    WebView* makeView(Node* parent) {
        WebView* v = WebView::create();
        v->setPosition(500.f, 200.f);
        v->setContentSize(Size(400.f, 300.f));
        // The callback reads allow when it is asked, not when it is set, so a test can change the
        // answer after making the view.
        v->setOnShouldStartLoading([this](WebView*, const std::string& url) {
            events.push_back("start " + url);
            return allow;
        });
        v->setOnDidFinishLoading([this](WebView*, const std::string& url) { events.push_back("finish " + url); });
        v->setOnDidFailLoading([this](WebView*, const std::string& url) { events.push_back("fail " + url); });
        parent->addChild(v);
        return v;
    }

    // One list for all three callbacks, so a comparison checks their order as well as their
    // content.
    std::vector<std::string> events;
    bool allow = true;
};

TEST_F(WebViewTest, TheBackendFollowsTheNodesRectangleAndVisibility) {
    WebView* v = makeView(node);
    auto s = ScriptedWebView::latest();
    ASSERT_NE(s, nullptr);
    // The backend gets a corner, not the centre: 500 - 400 / 2 = 300 and 200 - 300 / 2 = 50.
    EXPECT_EQ(s->record().rect, Rect(300.f, 50.f, 400.f, 300.f));
    EXPECT_TRUE(s->record().shown);
    // The view's own flag reaches the backend at once, with no frame run in between.
    v->setVisible(false);
    EXPECT_FALSE(s->record().shown);
    v->setVisible(true);
    node->setVisible(false);  // an ancestor hides it too
    frames(2);
    EXPECT_FALSE(s->record().shown);
    node->setVisible(true);
    // Only the parent moves, yet the view's rectangle must follow: 300 + 10 = 310 and 50 + 20 =
    // 70.
    node->setPosition(10.f, 20.f);
    frames(2);
    EXPECT_TRUE(s->record().shown);
    EXPECT_EQ(s->record().rect, Rect(310.f, 70.f, 400.f, 300.f));
}

TEST_F(WebViewTest, CallsReachTheBackendAndItsAnswersTheCallbacks) {
    WebView* v = makeView(node);
    auto s = ScriptedWebView::latest();
    v->setScalesPageToFit(true);
    v->loadURL("https://a.example/");
    EXPECT_EQ(s->record().loads, std::vector<std::string>{"https://a.example/"});
    EXPECT_TRUE(s->record().scalesPageToFit);
    // Asking for a load does not itself call the start callback; the backend does so here, which
    // is why "start" for this address is listed once.
    EXPECT_TRUE(s->startLastLoad());
    s->finish();
    allow = false;
    EXPECT_FALSE(s->navigate("https://b.example/"));
    // The refused address never became the current load, so the failure names the first one.
    s->fail();
    EXPECT_EQ(events, (std::vector<std::string>{"start https://a.example/", "finish https://a.example/",
                                                "start https://b.example/", "fail https://a.example/"}));
    EXPECT_FALSE(v->canGoBack());
}

TEST_F(WebViewTest, APageMakesWayForAMessageBox) {
    makeView(node);
    auto s = ScriptedWebView::latest();
    ASSERT_TRUE(s->record().shown);
    MessageBoxOverlay::show("Title", "text");
    frames(2);
    EXPECT_FALSE(s->record().shown);
    // The view's own visible flag was not touched, so closing the box is enough to bring the page
    // back.
    MessageBoxOverlay::close();
    frames(2);
    EXPECT_TRUE(s->record().shown);
}

// The handle s outlives the view, so the test can play late page events at a backend whose node
// has gone. navigate is refused although allow is still true, and no callback runs.
TEST_F(WebViewTest, ARemovedViewIsGoneAndHearsNothingMore) {
    WebView* v = makeView(node);
    auto s = ScriptedWebView::latest();
    v->removeFromParent();
    EXPECT_FALSE(s->alive());
    EXPECT_FALSE(s->navigate("https://a.example/"));
    s->finish();
    s->fail();
    EXPECT_TRUE(events.empty());

    // So is one whose scene is replaced.
    WebView* w = makeView(node);
    auto t = ScriptedWebView::latest();
    // The scene changes as frames run, and nothing removes the view by hand: leaving with its
    // scene must end the backend too.
    Director::getInstance()->replaceScene(Scene::create());
    frames(2);
    EXPECT_FALSE(t->alive());
    (void)w;
}

TEST_F(WebViewTest, TheViewMayBeRemovedFromInsideItsOwnCallback) {
    WebView* v = makeView(node);
    // Takes the place of the recording callback. It does not touch self after the removal, which
    // may free the view.
    v->setOnShouldStartLoading([](WebView* self, const std::string&) {
        self->removeFromParent();
        return true;
    });
    auto s = ScriptedWebView::latest();
    // The callback said yes, but the view is gone when the backend hears the answer, so the result
    // is no.
    EXPECT_FALSE(s->navigate("https://a.example/"));
    EXPECT_FALSE(s->alive());
}

TEST_F(WebViewTest, WithoutABackendEachLoadFailsOnALaterFrame) {
    // Uninstalled before the view is made, so that the view finds no backend.
    ScriptedWebView::uninstall();
    WebView* v = makeView(node);
    EXPECT_FALSE(v->hasBackend());
    v->loadURL("https://a.example/");
    v->loadURL("https://b.example/");
    // Failures are not reported from inside loadURL, so a caller is not called back in the middle
    // of its own call. Both are kept and told in the order asked.
    EXPECT_TRUE(events.empty());
    frames(2);
    EXPECT_EQ(events, (std::vector<std::string>{"fail https://a.example/", "fail https://b.example/"}));
    // A removed view hears of no load it had asked for.
    v->loadURL("https://c.example/");
    v->removeFromParent();
    frames(2);
    EXPECT_EQ(events.size(), 2u);
}

}  // namespace

namespace {

using platform::NavigationGate;
using Verdict = NavigationGate::Verdict;

// backForward keeps its default here; a test that needs it sets it on the result.
NavigationGate::Action action(const std::string& url, bool linkClicked, bool gesture, bool newWindow = false,
                              bool redirect = false) {
    NavigationGate::Action a;
    a.url = url;
    a.linkClicked = linkClicked;
    a.userGesture = gesture;
    a.newWindow = newWindow;
    a.redirect = redirect;
    return a;
}

// Stands for the page now shown. An address that differs from it only after the '#' stays on the
// page.
constexpr const char* kPage = "https://apps.example.com/brand";

TEST(NavigationGateTest, OnlyTheViewsOwnLoadsAndClickedLinksReachTheRule) {
    struct Case {
        const char* what;
        NavigationGate::Action action;
        Verdict verdict;
    };
    // AskPage means the rule must be asked, and Defer lets the action pass to be judged at its
    // response. A click counts only with a user gesture: the same link gives AskPage with one and
    // Defer without.
    const Case cases[] = {
        {"a link clicked", action("https://other.example.org/x", true, true), Verdict::AskPage},
        {"a new window from a click", action("https://other.example.org/x", true, true, true), Verdict::AskPage},
        {"a new window from a script", action("https://other.example.org/x", false, false, true), Verdict::Refuse},
        {"a link 'clicked' by a script", action("https://other.example.org/x", true, false), Verdict::Defer},
        {"a sub-frame or a script's move", action("https://ads.example.net/frame", false, false), Verdict::Defer},
        {"a redirect", action("https://other.example.org/y", false, false, false, true), Verdict::Defer},
        {"an in-page anchor", action(std::string(kPage) + "#games", false, false), Verdict::Allow},
        {"an in-page anchor clicked", action(std::string(kPage) + "#games", true, true), Verdict::Allow},
    };
    for (const Case& c : cases) {
        // A fresh gate for each case, so no load expected or allowed earlier can change the
        // verdict.
        NavigationGate gate;
        EXPECT_EQ(gate.onAction(c.action, kPage), c.verdict) << c.what;
    }
}

TEST(NavigationGateTest, TheMainFramesResponseIsTakenOnlyForWhatTheRuleAllowed) {
    NavigationGate gate;
    // The view's own load (WebKit adds the bare host's slash) is asked about once.
    gate.expectLoad("https://apps.example.com");
    EXPECT_EQ(gate.onAction(action("https://apps.example.com/", false, false), ""), Verdict::AskPage);
    // The first action used up the expectation, so the same address now counts as the page's own
    // move.
    EXPECT_EQ(gate.onAction(action("https://apps.example.com/", false, false), ""), Verdict::Defer);
    gate.allowed("https://apps.example.com/");
    // The response uses up the allowance, so the next one, from elsewhere, finds nothing allowed
    // and is refused.
    EXPECT_EQ(gate.onMainResponse("https://apps.example.com/"), Verdict::Allow);
    // A script's move afterwards was let through as a possible sub-frame: refused at its response.
    EXPECT_EQ(gate.onMainResponse("https://elsewhere.example.org/"), Verdict::Refuse);

    // Allowed, then redirected: the rule is asked where it ended.
    gate.allowed("https://apps.example.com/go");
    // Here the allowance is still unused when another address answers, which marks a redirect: a
    // question, not a refusal.
    EXPECT_EQ(gate.onMainResponse("https://store.example.org/landing"), Verdict::AskPage);

    // An allowed load that ended leaves nothing allowed behind.
    gate.allowed("https://apps.example.com/next");
    // Without this the allowance would outlive its load, and the response below would be accepted.
    gate.loadEnded();
    EXPECT_EQ(gate.onMainResponse("https://apps.example.com/next"), Verdict::Refuse);

    // goBack is the view's own; a page's history.back() is not.
    NavigationGate::Action back = action("https://apps.example.com/", false, false);
    back.backForward = true;
    EXPECT_EQ(gate.onAction(back, kPage), Verdict::Defer);
    // The same action as above, but announced by the view first, so it goes from Defer to AskPage.
    gate.expectBack();
    EXPECT_EQ(gate.onAction(back, kPage), Verdict::AskPage);

    // A new window's link the rule allowed loads in the view without a second question.
    gate.expectLoad("https://apps.example.com/b", true);
    // The true given to expectLoad says the rule has already agreed. The gate then records the
    // allowance itself, so the response passes with no call to allowed().
    EXPECT_EQ(gate.onAction(action("https://apps.example.com/b", false, false), kPage), Verdict::Allow);
    EXPECT_EQ(gate.onMainResponse("https://apps.example.com/b"), Verdict::Allow);
}

}  // namespace
