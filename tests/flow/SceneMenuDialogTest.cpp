// The menu's dialogs at start: which one the launch count and the review and share flags
// call for, what its buttons count, log and open, and that each dialog answers once.

#include <algorithm>
#include <string>
#include <vector>

#include "core/AppSettings.h"
#include "flow/MenuFixture.h"
#include "scene/LayerColor.h"
#include "storage/UserDefault.h"
#include "support/TestHost.h"
#include "ui/Menu.h"

using namespace engine;
using testsupport::MenuFixture;

namespace {

// Waits for an animation add two frames to its nominal length, because time advances in whole
// frames and the end state may be reached slightly after the exact second.
constexpr double kFrame = testsupport::Harness::kFrame;
constexpr const char* kWrapper = "com/razuroverez/wrapper/CreativeWrapper";

// Builds the trace text of one analytics call with its JNI signature and its two arguments, the
// event name and the label. traceCount() compares whole lines, so every quote, comma and space
// matters here.
std::string logLine(const std::string& label) {
    return "FirebaseWrapper.logEvent(Ljava/lang/String;Ljava/lang/String;)V \"Button\", \"" + label + "\"";
}

// The tests work in a fixed order: store() sets the count and flags, restart() brings up a menu
// that chooses its dialog from them, and settle() waits until the buttons can be tapped.
class SceneMenuDialogTest : public MenuFixture {
protected:
    // Writes all three keys each time, since a loop's earlier case may have changed any of them by
    // tapping a button.
    void store(int usage, bool review, bool share) {
        UserDefault& s = h->store();
        s.setIntegerForKey("USAGE", usage);
        s.setBoolForKey("review", review);
        s.setBoolForKey("share", share);
    }
    // The default of -1 keeps an absent count apart from a stored 0.
    int usage() const { return h->store().getIntegerForKey("USAGE", -1); }

    // 0 without a dialog, else the type that shows, told by its title.
    int shownDialog() const {
        if (menu->dialogLayer->getChildrenCount() == 0) return 0;
        Node* d = menu->dialogLayer;
        if (h->findBySprite("DialogInfoAwal/TitleHaloAyahBunda.png", d)) return 1;
        if (h->findBySprite("DialogReviewdanShare/TitleReview.png", d)) return 2;
        if (h->findBySprite("DialogReviewdanShare/TitleBagikan.png", d)) return 3;
        // A dialog is up but has none of the known titles; -1 matches no expected value, so the
        // comparison fails instead of passing as "no dialog".
        return -1;
    }
    Menu* dialogMenu() const {
        for (Node* n : menu->dialogLayer->getChildren())
            if (auto* m = dynamic_cast<Menu*>(n)) return m;
        return nullptr;
    }
    // The dialog's buttons, left first.
    std::vector<MenuItem*> dialogButtons() const {
        // The order is that of the menu's children, which the slide test confirms as left to right
        // by position. Without a dialog the result is empty, so check the size before calling
        // front() or back().
        std::vector<MenuItem*> out;
        if (Menu* m = dialogMenu())
            for (Node* n : m->getChildren()) out.push_back(static_cast<MenuItem*>(n));
        return out;
    }
    // Finds the dim layer by its z-order of 9 together with its type. Null means there is no
    // dimming, either because no dialog came or because the layer has already faded and removed
    // itself.
    LayerColor* dim() const {
        for (Node* n : menu->getChildren())
            if (n->getLocalZOrder() == 9)
                if (auto* layer = dynamic_cast<LayerColor*>(n)) return layer;
        return nullptr;
    }
    int traceCount(const std::string& line) const {
        const auto t = host.trace();
        return static_cast<int>(std::count(t.begin(), t.end(), line));
    }
    // The dialog has come down: its buttons are where a finger finds them.
    void settle() { h->seconds(0.65 + 2 * kFrame); }
};

TEST_F(SceneMenuDialogTest, LaunchCountAndFlagsChooseTheDialog) {
    struct Case {
        int usage;
        bool review, share;
        int dialog;
    };
    // A count of 1 gives dialog 1 whatever the flags. Otherwise only multiples of 5 bring one: 2
    // while review is unset, even if share is set (10, false, true), then 3 while share is unset,
    // and 1 again once both are set. 0 and -5 count as multiples, -3 does not.
    const Case cases[] = {
        {1, false, false, 1}, {1, true, true, 1},   {2, false, false, 0}, {3, false, false, 0},
        {4, false, false, 0}, {6, true, true, 0},   {5, false, false, 2}, {10, false, true, 2},
        {5, true, false, 3},  {15, true, false, 3}, {5, true, true, 1},   {20, true, true, 1},
        {0, false, false, 2}, {-5, false, false, 2}, {-3, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.usage << " review " << c.review << " share " << c.share);
        store(c.usage, c.review, c.share);
        restart();
        EXPECT_EQ(shownDialog(), c.dialog);
        // A dialog holds the menu frozen with the side bar hidden; without one it opens.
        EXPECT_EQ(menu->frozen, c.dialog != 0);
        EXPECT_EQ(menu->getChildByName("LAYER_MORE")->isVisible(), c.dialog == 0);
        EXPECT_EQ(dim() != nullptr, c.dialog != 0);
    }
}

TEST_F(SceneMenuDialogTest, LaunchAfterLaunchTheDialogsComeInTurn) {
    // Each launch adds one to the count, as the brand intro does; at a dialog the child
    // taps the right-hand button (review, share) on the second time it is offered and
    // "later" the first time, and the only button of the first-use information.
    store(1, false, false);
    std::vector<std::pair<int, int>> seen;  // (count at the menu, dialog)
    int offeredReview = 0, offeredShare = 0;
    // Answering a dialog also adds one, so the counts run 1, then 3, 4, 5, then 7, 8, 9, 10 and so
    // on. The 22 launches end at a count of 28, just past the dialog at 25 and short of the next
    // multiple.
    for (int launch = 0; launch < 22; ++launch) {
        // The first launch uses the stored 1 as it is; adding here would skip the first-use
        // dialog.
        if (launch > 0) h->store().setIntegerForKey("USAGE", usage() + 1);
        const int n = usage();
        restart();
        const int dialog = shownDialog();
        if (dialog == 0) continue;
        seen.emplace_back(n, dialog);
        settle();
        std::vector<MenuItem*> buttons = dialogButtons();
        ASSERT_FALSE(buttons.empty());
        MenuItem* choice = buttons.front();
        // The dialog type is tested first, so the offer counter moves only when this dialog really
        // shows. The second offers come at counts 10 and 20.
        if (dialog == 2 && ++offeredReview == 2) choice = buttons.back();
        if (dialog == 3 && ++offeredShare == 2) choice = buttons.back();
        tapItem(choice);
        // The count rises with the tap itself, before the dialog has slid away.
        EXPECT_EQ(usage(), n + 1);
        // One second outlasts the slide away, after which the menu must have thawed.
        h->seconds(1.0);
        EXPECT_FALSE(menu->frozen);
    }
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{
                        {1, 1}, {5, 2}, {10, 2}, {15, 3}, {20, 3}, {25, 1}}));
    EXPECT_TRUE(h->store().getBoolForKey("review", false));
    EXPECT_TRUE(h->store().getBoolForKey("share", false));
}

TEST_F(SceneMenuDialogTest, EachButtonCountsLogsAndOpensWhatItSays) {
    struct Case {
        const char* what;
        int usage;
        bool review, share;
        bool right;  // the right-hand button, else the left one
        const char* label;
        const char* hostMethod;  // null: no host call beyond analytics
        const char* flag;        // stored true; null: none
    };
    const Case cases[] = {
        {"understood", 1, false, false, false, "Mengerti - Dialog Awal", nullptr, nullptr},
        {"later (review)", 5, false, false, false, "Nanti Saja - Dialog Review", nullptr, nullptr},
        {"review", 5, false, false, true, "Review - Dialog Review", "showRate", "review"},
        {"later (share)", 5, true, false, false, "Nanti Saja - Dialog Share", nullptr, nullptr},
        {"share", 5, true, false, true, "Share - Dialog Share", "shareText", "share"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        store(c.usage, c.review, c.share);
        restart();
        settle();
        // Cleared after the start and the slide, so that the calls and sounds checked below come
        // from the tap alone.
        host.clearCalls();
        h->audio().clear();
        const std::vector<MenuItem*> buttons = dialogButtons();
        ASSERT_EQ(buttons.size(), c.usage == 1 ? 1u : 2u);
        tapItem(c.right ? buttons.back() : buttons.front());
        EXPECT_EQ(usage(), c.usage + 1);
        EXPECT_EQ(traceCount(logLine(c.label)), 1);
        // Both methods are counted in every case, so a button that makes the other one's call
        // fails as well as one that makes none.
        for (const char* method : {"showRate", "shareText"}) {
            int calls = 0;
            for (const auto& call : host.calls()) calls += call.method == method;
            // The null test comes first because a std::string must not be built from a null
            // pointer.
            EXPECT_EQ(calls, c.hostMethod && std::string(c.hostMethod) == method ? 1 : 0) << method;
        }
        if (c.hostMethod) {
            // A named copy, so that begin, end and the iterator found all belong to the same
            // container and stay valid for the checks below.
            const auto all = host.calls();
            auto it = std::find_if(all.begin(), all.end(), [&](const auto& call) { return call.method == c.hostMethod; });
            ASSERT_NE(it, all.end());
            if (std::string(c.hostMethod) == "shareText") {
                EXPECT_EQ(it->brief(), "CreativeWrapper.shareText(Ljava/lang/String;)V \"" +
                                           AppSettings::storeDetailsPrefix() + "\"");
            }
        }
        EXPECT_EQ(h->played(), std::vector<std::string>{"sfx/touch.ogg"});
        // A flag is expected true if it was stored so before or if this button sets it; the other
        // flag must keep its value.
        EXPECT_EQ(h->store().getBoolForKey("review", false), c.review || (c.flag && std::string(c.flag) == "review"));
        EXPECT_EQ(h->store().getBoolForKey("share", false), c.share || (c.flag && std::string(c.flag) == "share"));
    }
}

TEST_F(SceneMenuDialogTest, DialogSlidesDownOverTheDimmedMenuAndAwayAgain) {
    struct Case {
        int usage;
        bool review;
        bool icon;
        // Distance of the buttons below the panel's centre at 384: 130 puts them at y 254, 160 at
        // y 224. The buttonDx values are offsets from the centre in x.
        float d;
        std::vector<float> buttonDx;
    };
    for (const Case& c : {Case{1, false, false, 130.f, {-150.f}}, Case{5, false, true, 160.f, {-150.f, 150.f}},
                          Case{5, true, true, 160.f, {-150.f, 150.f}}}) {
        // Gives each case its own number: 10, 50 and 51.
        SCOPED_TRACE(c.usage * 10 + c.review);
        store(c.usage, c.review, false);
        // Taken before the restart, because the slide's 0.65 s are measured from there and
        // restarting may itself use up frames.
        const double start = h->now();
        restart();
        Node* panel = h->findBySprite("PanelDialog.png", menu->dialogLayer);
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->getLocalZOrder(), 10);
        EXPECT_EQ(dialogMenu()->getLocalZOrder(), 10);
        EXPECT_EQ(dim()->getOpacity(), 0);
        // The panel starts one screen height above its place, at 1152; the tolerance of 40 allows
        // for movement in frames already run.
        EXPECT_NEAR(panel->getPositionY(), 384.f + 768.f, 40.f);  // still above the screen
        runUntilTime(start + 0.65 + 2 * kFrame);
        EXPECT_EQ(panel->getPosition(), Vec2(rel() + 512.f, 384.f));
        EXPECT_EQ(dim()->getOpacity(), 130);
        // The icon exists in the first-use dialog too, only hidden, so it must be found in every
        // case before its visibility is compared.
        Node* icon = h->findBySprite("DialogReviewdanShare/IconTupo.png", panel);
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->isVisible(), c.icon);
        const Size ps = panel->getContentSize();
        EXPECT_EQ(icon->getPosition(), Vec2(ps.width / 2.f - 180.f, ps.height / 2.f));
        const auto buttons = dialogButtons();
        ASSERT_EQ(buttons.size(), c.buttonDx.size());
        for (std::size_t i = 0; i < buttons.size(); ++i)
            EXPECT_EQ(buttons[i]->getPosition(), Vec2(rel() + 512.f + c.buttonDx[i], 384.f - c.d)) << i;

        // While it shows nothing else acts: the back key, the menu's buttons, the scenery.
        h->audio().clear();
        h->back();
        tapItem(menu->buttonPlay);
        h->tap(menu->sun->getPosition());
        h->tap(Vec2(width() - 95.f, 95.f));  // the promotion figure
        EXPECT_TRUE(h->played().empty());
        // On an open menu the back key would have set kToExit, so an unchanged target shows that
        // it was ignored.
        EXPECT_EQ(menu->closingTarget, SceneMenu::kToGate);
        EXPECT_EQ(h->layerAs<SceneMenu>(), menu);

        // In the two-button dialogs this is "later", so closing is tested without a host call.
        tapItem(buttons.front());
        const double tapped = h->now();
        runUntilTime(tapped + 0.3 + 2 * kFrame);
        EXPECT_EQ(dim(), nullptr);  // faded and gone
        // The dim layer goes well before the dialog does; the menu must stay frozen until the
        // slide away has ended too.
        EXPECT_TRUE(menu->frozen);
        runUntilTime(tapped + 0.75 + 2 * kFrame);
        EXPECT_EQ(menu->dialogLayer->getChildrenCount(), 0u);
        EXPECT_FALSE(menu->frozen);
        EXPECT_TRUE(menu->getChildByName("LAYER_MORE")->isVisible());
        // On the way in the panel's own position is checked, but after leaving it is the whole
        // layer that rests one screen height up.
        EXPECT_EQ(menu->dialogLayer->getPositionY(), 768.f);
    }
}

TEST_F(SceneMenuDialogTest, DialogOpensTheMainTheme) {
    store(1, false, false);
    // With the music stopped and the record emptied, the single PlayMusic event below can only
    // come from the restart.
    AudioEngine::getInstance()->stopBackgroundMusic();
    h->audio().clear();
    restart();
    EXPECT_EQ(h->audio().eventsOfKind(AudioEvent::Kind::PlayMusic).size(), 1u);
    EXPECT_EQ(h->audio().musicPath(), "sfx/theme.ogg");
}

TEST_F(SceneMenuDialogTest, SecondTapWhileTheDialogSlidesAwayDoesNothing) {
    // The dim layer is gone about 0.3 s after the tap and the dialog about 0.75 s after it, so
    // both second taps fall within the slide away.
    for (double later : {0.1, 0.5}) {  // before and after the dim layer has removed itself
        SCOPED_TRACE(later);
        store(5, false, false);
        restart();
        settle();
        host.clearCalls();
        h->audio().clear();
        MenuItem* review = dialogButtons().back();
        // The dialog drops its children when it closes; this reference keeps the button valid
        // until the matching release below.
        review->retain();
        const Vec2 at = review->convertToWorldSpace(Vec2(review->getContentSize().width / 2.f,
                                                         review->getContentSize().height / 2.f));
        h->tap(at);
        h->seconds(later);
        // The position is worked out anew because the button has moved with the dialog since the
        // first tap.
        h->tap(review->convertToWorldSpace(Vec2(review->getContentSize().width / 2.f,
                                                review->getContentSize().height / 2.f)));
        // Calls the button directly, past the touch handling, so the callback itself has to refuse
        // a second answer. A repeat would show as a count of 7 or a second log line.
        review->activate();  // as if a finger got through all the same
        h->seconds(1.0);
        review->release();
        EXPECT_EQ(usage(), 6);
        EXPECT_EQ(traceCount(logLine("Review - Dialog Review")), 1);
        int rates = 0;
        for (const auto& call : host.calls()) rates += call.method == "showRate";
        EXPECT_EQ(rates, 1);
        EXPECT_EQ(count("sfx/touch.ogg"), 1);
        EXPECT_FALSE(menu->frozen);
    }
}

TEST_F(SceneMenuDialogTest, FlagIsStoredAndTheDialogClosesWhenTheHostCannotOpenThePage) {
    // The signatures must match those the buttons call: showRate takes nothing, shareText one
    // string, and both return void.
    host.missingMethod(kWrapper, "showRate", "()V");
    host.missingMethod(kWrapper, "shareText", "(Ljava/lang/String;)V");
    // The value is the stored review flag: false brings the review dialog, true the share dialog,
    // and the right-hand button then sets the flag of the dialog shown.
    for (bool review : {false, true}) {
        SCOPED_TRACE(review);
        store(5, review, false);
        restart();
        settle();
        tapItem(dialogButtons().back());
        h->seconds(1.0);
        EXPECT_TRUE(h->store().getBoolForKey(review ? "share" : "review", false));
        EXPECT_EQ(menu->dialogLayer->getChildrenCount(), 0u);
        EXPECT_FALSE(menu->frozen);
    }
}

}  // namespace
