/*
 * Plays the web view's side by hand: a test opens the catalogue page, tells the scripted view to
 * start, navigate, finish or fail, and reads the outcome from the page's fields, the view's
 * record, the opened URLs and the message boxes. The state to follow is pageLoaded: 0 while a load
 * is pending, 1 after a finish, and 0 again once a link is handed on or a reload begins. Tests
 * that need a shown page start from loaded(), because navigation before the first finish counts as
 * a redirect. Replacement, fade and spinner steps appear only after frames have been run through
 * h.
 */
#include "flow/SceneMore.h"

#include <algorithm>
#include <string>
#include <vector>

#include "ads/RuvelAds.h"
#include "flow/SceneMenu.h"
#include "flow/WebPageFixture.h"
#include "scene/Transition.h"
#include "sprites/Sprite.h"
#include "sprites/SpriteFrameCache.h"
#include "ui/Menu.h"
#include "ui/WebView.h"

using namespace engine;

namespace {

// Expected for languages 0 and 2; language 1 has its own address in the table below.
constexpr const char* kCatalogue = "https://apps.razuroverez.com/brand/zorvan";
const platform::MessageBoxRecord kFailBox{"Connection Failed",
                                          "Could not connect to server.\nCheck your internet connection"};

class MoreTest : public WebPageTest {
protected:
    // A catalogue whose first page has loaded and shows.
    SceneMore* loaded() {
        SceneMore* p = open<SceneMore>();
        // Opening only requests the load, so the start and the finish have to be given here.
        view()->startLastLoad();
        view()->finish();
        return p;
    }
};

TEST_F(MoreTest, TheSetUpLaysOutTheLoadingPage) {
    SceneMore* p = open<SceneMore>();
    ASSERT_NE(p, nullptr);
    const auto trace = host.trace();
    // The trace entry includes the call's signature and its quoted argument, so a change to either
    // makes this search fail.
    EXPECT_NE(std::find(trace.begin(), trace.end(), "FirebaseWrapper.logScreen(Ljava/lang/String;)V \"SceneMore\""),
              trace.end());
    EXPECT_FALSE(RuvelAds::_allowBanner);
    EXPECT_TRUE(SpriteFrameCache::getInstance()->isSpriteFramesWithFileLoaded("tpack/SceneMore.plist"));
    EXPECT_EQ(p->pageUrl, kCatalogue);
    EXPECT_EQ(view()->record().loads, std::vector<std::string>{kCatalogue});
    EXPECT_TRUE(view()->record().scalesPageToFit);
    EXPECT_FALSE(view()->record().shown);
    // The view fills the width below the header: W x 643 from the bottom edge.
    EXPECT_EQ(view()->record().rect, Rect(0.f, 0.f, 1366.f, 643.f));
    // The view's own record and the node's visibility are separate states; both stay hidden until
    // a finish.
    EXPECT_FALSE(p->webView->isVisible());
    EXPECT_TRUE(p->loadingSpinner->isVisible());
    EXPECT_FLOAT_EQ(p->loadingSpinner->getScale(), 0.5f);
    // 171 is the margin on each side of a 1024-wide middle in a 1366-wide window: (1366 - 1024) /
    // 2. So 171 + 512 = 683 is the centre.
    EXPECT_EQ(p->loadingSpinner->getPosition(), Vec2(171.f + 512.f, 324.f));
    EXPECT_EQ(p->header->getPictureName(), "SceneMore/IDHeader.png");
    EXPECT_EQ(p->header->getPosition(), Vec2(171.f + 512.f, 698.f));
    EXPECT_EQ(p->closeItem->getPosition(), Vec2(44.f, 726.f));
    // Mirrors the close button: 342 + 980 = 1322, which is 44 from the right edge of 1366.
    EXPECT_EQ(p->reloadItem->getPosition(), Vec2(2.f * 171.f + 980.f, 726.f));
    EXPECT_EQ(p->pageLoaded, 0);
    EXPECT_EQ(h->scene()->getChildByTag(1), nullptr);
}

TEST_F(MoreTest, TheLanguageChoosesTheHeaderAndThePath) {
    struct Case {
        int language;
        const char* header;
        const char* url;
    };
    const Case cases[] = {
        {0, "SceneMore/IDHeader.png", kCatalogue},
        {1, "SceneMore/ENHeader.png", "https://apps.razuroverez.com/brand/zorvanandfriends?lang=en"},
        {2, "SceneMore/IDHeader.png", kCatalogue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        // Set before opening, because the header and the address are already fixed when open
        // returns.
        GlobalVar::language = c.language;
        SceneMore* p = open<SceneMore>();
        EXPECT_EQ(p->header->getPictureName(), c.header);
        EXPECT_EQ(view()->record().loads.back(), c.url);
    }
}

TEST_F(MoreTest, RedirectsBeforeTheFirstFinishStayAndTheFirstLinkAfterItGoesToTheBrowser) {
    SceneMore* p = open<SceneMore>();
    // Kept in a variable because view() gives the newer view once the page has been replaced.
    auto first = view();
    EXPECT_TRUE(first->startLastLoad());
    EXPECT_TRUE(first->navigate("https://apps.razuroverez.com/brand/zorvan/", true));
    // A different host is still accepted here: before the first finish the address plays no part
    // in the decision.
    EXPECT_TRUE(first->navigate("https://cdn.example.org/landing"));
    EXPECT_TRUE(host.openedUrls().empty());
    EXPECT_FALSE(p->webView->isVisible());
    first->finish();
    EXPECT_EQ(p->pageLoaded, 1);
    EXPECT_TRUE(p->webView->isVisible());
    EXPECT_FALSE(p->loadingSpinner->isVisible());
    EXPECT_TRUE(first->record().shown);

    // A link tapped now goes to the browser; the view does not fetch it.
    EXPECT_FALSE(first->navigate("https://play.example.com/app?id=1"));
    EXPECT_EQ(host.openedUrls(), std::vector<std::string>{"https://play.example.com/app?id=1"});
    EXPECT_EQ(p->pageLoaded, 0);
    // Until the page is made afresh, further requests are refused and go nowhere.
    EXPECT_FALSE(first->navigate("https://play.example.com/other"));
    EXPECT_EQ(host.openedUrls().size(), 1u);
    // The replacement is not made inside the navigate call; the old page is still current until
    // frames run.
    EXPECT_EQ(page<SceneMore>(), p);
    // A bare replacement on the next frames: a new catalogue loading in a new view.
    ASSERT_TRUE(h->runUntil([&] { return page<SceneMore>() && page<SceneMore>() != p; }, 1.0));
    EXPECT_EQ(dynamic_cast<TransitionScene*>(h->scene()), nullptr);
    EXPECT_FALSE(first->alive());
    ASSERT_EQ(ScriptedWebView::made().size(), 2u);
    EXPECT_EQ(view()->record().loads, std::vector<std::string>{kCatalogue});
    EXPECT_EQ(page<SceneMore>()->pageLoaded, 0);
}

TEST_F(MoreTest, CloseRightAfterAHandedOnLinkStillLeadsToTheMenu) {
    SceneMore* p = loaded();
    EXPECT_FALSE(view()->navigate("https://play.example.com/app?id=1"));
    // Called directly, with no frame in between, so the close arrives while the catalogue's
    // replacement is still pending.
    p->buttonSkipCallback(p->closeItem);
    h->seconds(1.0);
    EXPECT_NE(h->layerAs<SceneMenu>(), nullptr);
    // Still one view, so the pending replacement never built a second catalogue.
    EXPECT_EQ(ScriptedWebView::made().size(), 1u);
}

TEST_F(MoreTest, ReloadAfterAFinishKeepsItsOwnLoadInTheView) {
    SceneMore* p = loaded();
    // The second round reloads a page that was itself reloaded, so pageLoaded has to be reset on
    // each tap and not just the first.
    for (int tap = 1; tap <= 2; ++tap) {
        SCOPED_TRACE(tap);
        h->audio().clear();
        tapItem(p->reloadItem);
        EXPECT_EQ(p->pageLoaded, 0);
        EXPECT_EQ(h->played(), std::vector<std::string>{"sfx/touch.ogg"});
        // One load comes from opening and one from each tap: 2 after the first tap, 3 after the
        // second.
        EXPECT_EQ(view()->record().loads.size(), static_cast<std::size_t>(tap + 1));
        EXPECT_EQ(view()->record().loads.back(), kCatalogue);
        // Accepted because the tap put pageLoaded back to 0; left at 1, the reload's own request
        // would be taken for a tapped link and sent to the browser.
        EXPECT_TRUE(view()->startLastLoad());
        EXPECT_FALSE(p->webView->isVisible());
        EXPECT_TRUE(p->loadingSpinner->isVisible());
        view()->finish();
        EXPECT_TRUE(p->webView->isVisible());
    }
    EXPECT_TRUE(host.openedUrls().empty());
    EXPECT_EQ(ScriptedWebView::made().size(), 1u);
}

TEST_F(MoreTest, EachFailureShowsOneMessageBoxAndReloadStartsOver) {
    SceneMore* p = loaded();
    view()->fail();
    EXPECT_EQ(boxes(), std::vector<platform::MessageBoxRecord>{kFailBox});
    EXPECT_TRUE(p->loadingSpinner->isVisible());
    EXPECT_FALSE(p->webView->isVisible());
    // No retry of its own.
    h->seconds(2.0);
    EXPECT_EQ(view()->record().loads.size(), 1u);
    EXPECT_EQ(boxes().size(), 1u);
    // The box over the page takes the taps until it is closed; the page stays as it was.
    EXPECT_TRUE(MessageBoxOverlay::showing());
    tapItem(p->reloadItem);
    EXPECT_EQ(view()->record().loads.size(), 1u);
    closeBox();
    tapItem(p->reloadItem);
    EXPECT_EQ(view()->record().loads.size(), 2u);
    view()->startLastLoad();
    view()->fail();
    EXPECT_EQ(boxes().size(), 2u);
    // No reload this time: the same load starts again with the second box still open, and its
    // finish shows the page all the same.
    view()->startLastLoad();
    view()->finish();
    EXPECT_TRUE(p->webView->isVisible());
}

TEST_F(MoreTest, CloseActsOnceAndTheBackKeyAfterItDoesNothing) {
    for (bool key : {false, true}) {
        SCOPED_TRACE(key ? "back key" : "close");
        SceneMore* p = loaded();
        // Holding the view here lets the test question it after the page has dropped it.
        auto v = view();
        h->audio().clear();
        if (key)
            h->back();
        else
            tapItem(p->closeItem);
        EXPECT_FALSE(p->buttonMenu->isEnabled());
        EXPECT_EQ(p->webView, nullptr);
        EXPECT_FALSE(v->alive());
        // Direct calls bypass the disabled menu, so they test the callbacks' own handling of a
        // page that is already closing.
        p->buttonSkipCallback(p->closeItem);
        h->back();
        p->buttonHomeCallback(p->reloadItem);
        // Counts everything since the clear, direct calls included, and the total is the same for
        // both ways of closing.
        EXPECT_EQ(h->played(), (std::vector<std::string>{"sfx/touch.ogg", "sfx/touch.ogg"}));
        // The removed view is never reached again.
        EXPECT_FALSE(v->navigate("https://play.example.com/x"));
        v->finish();
        EXPECT_EQ(v->record().loads.size(), 1u);
        h->frames(1);
        EXPECT_NE(dynamic_cast<TransitionFade*>(h->scene()), nullptr);
        h->seconds(0.4);
        EXPECT_NE(h->layerAs<SceneMenu>(), nullptr);
    }
}

TEST_F(MoreTest, WithoutAnyWebViewThePageFailsOnceAndClosesAsUsual) {
    // Has to come before open, so that the page is built without a backend.
    ScriptedWebView::uninstall();
    SceneMore* p = open<SceneMore>();
    EXPECT_FALSE(p->webView->hasBackend());
    ASSERT_TRUE(h->runUntil([&] { return !boxes().empty(); }, 1.0));
    // Extra time in which a repeated failure would show up as a second box.
    h->seconds(1.0);
    EXPECT_EQ(boxes(), std::vector<platform::MessageBoxRecord>{kFailBox});
    EXPECT_TRUE(p->loadingSpinner->isVisible());
    EXPECT_FALSE(p->webView->isVisible());
    // The back key closes the box first, then the page.
    h->back();
    EXPECT_FALSE(MessageBoxOverlay::showing());
    EXPECT_TRUE(p->buttonMenu->isEnabled());
    h->back();
    h->seconds(0.4);
    EXPECT_NE(h->layerAs<SceneMenu>(), nullptr);
    EXPECT_EQ(boxes().size(), 1u);
}

TEST_F(MoreTest, TheSpinnerTurnsThirtyDegreesAStepAndWrapsAtAFullTurn) {
    SceneMore* p = open<SceneMore>();
    std::vector<float> seen;
    // Thirteen steps go one past the full turn: the twelfth gives 360 % 360 = 0 and the thirteenth
    // 30.
    for (int step = 0; step < 13; ++step) {
        const float before = p->loadingSpinner->getRotation();
        // Waiting for a change, not for a fixed time, records each angle once; a step that takes
        // longer than 0.2 s fails.
        ASSERT_TRUE(h->runUntil([&] { return p->loadingSpinner->getRotation() != before; }, 0.2));
        seen.push_back(p->loadingSpinner->getRotation());
    }
    std::vector<float> expected;
    for (int step = 1; step <= 13; ++step) expected.push_back(static_cast<float>((step * 30) % 360));
    EXPECT_EQ(seen, expected);
    // It keeps turning while hidden.
    view()->startLastLoad();
    view()->finish();
    const float before = p->loadingSpinner->getRotation();
    EXPECT_TRUE(h->runUntil([&] { return p->loadingSpinner->getRotation() != before; }, 0.2));
}

}  // namespace
