/*
 * These tests drive the store page through a scripted web view: a test plays the engine's part by
 * starting, finishing or failing loads, then checks what the page shows, opens or records. They
 * cover the link filter and host setting behind the page, its set-up, links, back key, refresh and
 * failures. The view is reached through view(), which gives the latest one made, so a test that
 * needs an earlier view after a refresh must keep its own pointer. Sound, load and box records
 * accumulate, so the order of steps and the points where they are cleared matter.
 */
#include "flow/SceneTokoRuvel.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "core/AppSettings.h"
#include "flow/MakerLink.h"
#include "flow/SceneMenu.h"
#include "flow/WebPageFixture.h"
#include "scene/Transition.h"
#include "sprites/Sprite.h"
#include "ui/Menu.h"
#include "ui/WebView.h"

using namespace engine;

namespace {

// The package part must match the fixture's kPackage, and the host is the one used when no
// environment variable overrides it.
const std::string kStore = "https://store.razuroverez.com/com.example.zp/android";

class TokoTest : public WebPageTest {
protected:
    // Opening runs one frame but leaves the load pending; starting and finishing it by hand brings
    // the page to the state where the web view is visible.
    SceneTokoRuvel* loaded() {
        SceneTokoRuvel* p = open<SceneTokoRuvel>();
        view()->startLastLoad();
        view()->finish();
        return p;
    }
};

TEST(MakerLinkTest, OnlyHttpsAddressesOnTheMakersDomainStay) {
    struct Case {
        const char* url;
        bool stays;
    };
    // Each refused address defeats a simpler check. A substring search would accept the domain in
    // a query or path, a bare suffix test would accept "notrazuroverez.com", and reading up to the
    // "@" would mistake user info for the host. Browsers treat a backslash as a slash, so in that
    // row the host ends before it.
    const Case cases[] = {
        {"https://razuroverez.com/", true},
        {"https://store.razuroverez.com/com.x/android", true},
        {"https://a.b.razuroverez.com:443/path?q=1#top", true},
        {"HTTPS://Store.RazuroVerez.COM/x", true},
        {"https://razuroverez.com./x", true},
        {"http://store.razuroverez.com/", false},
        {"https://evil.example/?r=razuroverez.com", false},
        {"https://evil.example/razuroverez.com", false},
        {"https://razuroverez.com.evil.example/", false},
        {"https://notrazuroverez.com/", false},
        {"https://razuroverez.com@evil.example/", false},
        {"https://user:pw@store.razuroverez.com/", false},
        {"https://evil.example\\@razuroverez.com/", false},
        {"https://evil.example#.razuroverez.com", false},
        // Decoded, as a browser does, this is a name under the domain; an encoded slash is not.
        {"https://evil%2eexample.razuroverez.com/", true},
        {"https://evil.example%2frazuroverez.com/", false},
        {"javascript:alert('razuroverez.com')", false},
        {"file:///etc/razuroverez.com", false},
        {"intent://razuroverez.com#Intent;end", false},
        {"https://razuroverez.com /x", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(MakerLink::isMakerPage(c.url, "razuroverez.com"), c.stays) << c.url;
    // Every host name ends with an empty suffix, so an empty domain has to be refused explicitly.
    EXPECT_FALSE(MakerLink::isMakerPage("https://razuroverez.com/", ""));
}

TEST_F(TokoTest, TheStoreHostMustLieUnderTheMakersDomain) {
    EXPECT_EQ(AppSettings::makerStoreHost(), "store.razuroverez.com");
    ::setenv("ZORVANPELKARO_MAKER_DOMAIN", "example.org", 1);
    ::setenv("ZORVANPELKARO_MAKER_STORE_HOST", "Shop.Example.org", 1);
    EXPECT_EQ(AppSettings::makerStoreHost(), "shop.example.org");
    // A rejected host falls back to the configured domain itself, not to the default store host.
    // The fixture's destructor unsets both variables, so later tests start from the defaults.
    for (const char* bad : {"example.org.evil.net", "evil.net", "shop.example.org/x", ""}) {
        ::setenv("ZORVANPELKARO_MAKER_STORE_HOST", bad, 1);
        EXPECT_EQ(AppSettings::makerStoreHost(), "example.org") << bad;
    }
}

TEST_F(TokoTest, TheSetUpLoadsThisAppsStorePage) {
    for (int language : {0, 1}) {
        SCOPED_TRACE(language);
        // The language is set before the page opens because the header picture is chosen during
        // set-up.
        GlobalVar::language = language;
        SceneTokoRuvel* p = open<SceneTokoRuvel>();
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->pageUrl, kStore);
        // Comparing the whole list also proves that the address was loaded exactly once.
        EXPECT_EQ(view()->record().loads, std::vector<std::string>{kStore});
        EXPECT_EQ(p->header->getPictureName(),
                  language == 1 ? "internal/store/EN_HeaderStore.png" : "internal/store/HeaderStore.png");
        EXPECT_EQ(p->loadingSpinner->getPictureName(), "internal/store/LoadingSpin.png");
        EXPECT_EQ(p->loadingSpinner->getColor(), Color3B(128, 128, 128));
        EXPECT_FLOAT_EQ(p->loadingSpinner->getScale(), 1.f);
        // Its own address passes its link test.
        EXPECT_TRUE(view()->startLastLoad());
    }
}

TEST_F(TokoTest, OutsideLinksGoToTheBrowserEachTimeAndThePageStays) {
    SceneTokoRuvel* p = loaded();
    // A false result means the view was told not to load the address. Two taps must give two
    // browser openings, so a repeated address is not dropped.
    for (int tap = 0; tap < 2; ++tap) EXPECT_FALSE(view()->navigate("https://razuroverez.com.evil.example/"));
    EXPECT_EQ(host.openedUrls(), (std::vector<std::string>{"https://razuroverez.com.evil.example/",
                                                            "https://razuroverez.com.evil.example/"}));
    EXPECT_TRUE(p->webView->isVisible());
    EXPECT_EQ(view()->current(), kStore);
    // Not even the browser gets what is not a web address.
    EXPECT_FALSE(view()->navigate("javascript:alert(1)"));
    EXPECT_EQ(host.openedUrls().size(), 2u);
    // An in-domain link loads in the view, behind the spinner.
    EXPECT_TRUE(view()->navigate("https://razuroverez.com/more"));
    EXPECT_FALSE(p->webView->isVisible());
    EXPECT_TRUE(p->loadingSpinner->isVisible());
    // A scene change would take effect within these frames; the same pointer afterwards shows that
    // the page was not replaced.
    h->frames(2);
    EXPECT_EQ(page<SceneTokoRuvel>(), p);
}

TEST_F(TokoTest, TheBackKeyWalksTheHistoryThenCloses) {
    SceneTokoRuvel* p = loaded();
    // The pointer is kept so that the view's record can still be read after the page has closed.
    auto v = view();
    v->navigate("https://store.razuroverez.com/a");
    v->finish();
    v->navigate("https://store.razuroverez.com/b");
    v->finish();
    // The history is store, a, b, so two presses lead to a and then to the store page, raising
    // goBacks to 1 and 2.
    h->back();
    EXPECT_EQ(v->record().goBacks, 1);
    EXPECT_EQ(v->current(), "https://store.razuroverez.com/a");
    h->back();
    EXPECT_EQ(v->record().goBacks, 2);
    EXPECT_EQ(v->current(), kStore);
    EXPECT_TRUE(p->buttonMenu->isEnabled());
    h->audio().clear();
    // On the first page the back key is Close.
    h->back();
    EXPECT_EQ(v->record().goBacks, 2);
    EXPECT_FALSE(p->buttonMenu->isEnabled());
    EXPECT_FALSE(v->alive());
    // Taken after closing: if any later input still consulted the view, this count would rise.
    const int asked = v->record().canGoBackAsked;
    h->back();
    tapItem(p->closeItem);
    p->buttonCloseCallback(p->closeItem);
    p->buttonRefreshCallback(p->reloadItem);
    EXPECT_EQ(v->record().canGoBackAsked, asked);
    // Four further inputs follow the closing key press, yet only that press may sound.
    EXPECT_EQ(h->played(), std::vector<std::string>{"sfx/touch.ogg"});
    h->seconds(0.4);
    EXPECT_NE(h->layerAs<SceneMenu>(), nullptr);
}

TEST_F(TokoTest, RefreshMakesThePageAfreshAndLetsGoOfTheOldOne) {
    SceneTokoRuvel* p = loaded();
    auto old = view();
    h->audio().clear();
    p->reloadItem->activate();
    EXPECT_FALSE(old->alive());
    EXPECT_EQ(p->webView, nullptr);
    // Nothing more reaches the old page before it goes (the scene changes at the frame's end).
    p->onKeyPressed(EventKeyboard::KeyCode::KEY_BACK, nullptr);
    p->buttonCloseCallback(p->closeItem);
    p->buttonRefreshCallback(p->reloadItem);
    EXPECT_EQ(h->played(), std::vector<std::string>{"sfx/touch.ogg"});
    h->frames(1);
    SceneTokoRuvel* fresh = page<SceneTokoRuvel>();
    ASSERT_NE(fresh, nullptr);
    // After the frame p is only compared, not dereferenced, since the scene change may have
    // destroyed the old page.
    EXPECT_NE(fresh, p);
    EXPECT_EQ(dynamic_cast<TransitionScene*>(h->scene()), nullptr);
    // One view came from opening and one from the first refresh; the repeated calls made none.
    EXPECT_EQ(ScriptedWebView::made().size(), 2u);
    EXPECT_EQ(view()->record().loads, std::vector<std::string>{kStore});
}

TEST_F(TokoTest, EachFailureShowsOneMessageBox) {
    SceneTokoRuvel* p = loaded();
    view()->navigate("https://store.razuroverez.com/a");
    view()->fail();
    view()->fail();
    // This counts every box requested, while waiting() below counts only those queued behind the
    // one showing, hence 2 here and 1 there.
    EXPECT_EQ(boxes().size(), 2u);
    EXPECT_TRUE(p->loadingSpinner->isVisible());
    EXPECT_FALSE(p->webView->isVisible());
    // In the game one box shows at a time, the second after the first.
    h->frames(1);
    EXPECT_EQ(MessageBoxOverlay::title(), WebPage::kFailTitle);
    EXPECT_EQ(MessageBoxOverlay::message(), WebPage::kFailMessage);
    EXPECT_EQ(MessageBoxOverlay::waiting(), 1u);
    closeBox();
    EXPECT_TRUE(MessageBoxOverlay::showing());
    closeBox();
    // The back key is the page's again: back one page in the view.
    EXPECT_EQ(view()->record().goBacks, 0);
    // The failed navigation left an entry to go back from, so the key steps back in the view
    // instead of closing the page.
    h->back();
    EXPECT_EQ(view()->record().goBacks, 1);
}

}  // namespace
