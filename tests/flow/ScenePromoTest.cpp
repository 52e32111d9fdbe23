/*
 * Checks a promotion page: which pictures and texts it shows for the stored language, where they
 * stand, how they move, and what its shop and back buttons do. The fixture sets the screen size,
 * the offsets and the host's answers first, because the page reads them as it is built. Tests of
 * looks examine a page that is built but never run, while tests of movement and input run it and
 * step the time by hand. Results are read from the node tree, the recorded sounds and the calls
 * noted by the host.
 */
#include "flow/ScenePromo.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "app/Application.h"
#include "app/Director.h"
#include "app/GLView.h"
#include "core/GameFixture.h"
#include "flow/SceneMenu.h"
#include "scene/EventDispatcher.h"
#include "scene/LayerColor.h"
#include "scene/Scene.h"
#include "scene/Transition.h"
#include "sprites/Sprite.h"
#include "support/TestHost.h"
#include "text/Label.h"
#include "ui/Menu.h"
#include "ui/MenuItem.h"

using namespace engine;
using testsupport::TestHost;

namespace {

constexpr const char* kFolder = "internal/data/ScenePromo/";
constexpr double kFrame = testsupport::Harness::kFrame;

// A bare application whose start succeeds and whose background hooks do nothing, so each test
// decides for itself when a page is built or run.
class TestApp : public Application {
public:
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

// Width and height are what a test picture is registered with. Expected scales and centres further
// down are worked out from them, so changing a size in the table changes those numbers too.
struct PictureFile {
    const char* name;
    int width;
    int height;
};

// Every picture of the page and its English version, each of its own size.
const PictureFile kFiles[] = {
    {"FGPromoSetColor.png", 500, 700}, {"OrnamenPromo.png", 300, 300},    {"PanelGarisHarga.png", 360, 80},
    {"PanelKode.png", 320, 70},        {"TextPromoA.png", 400, 60},       {"EN_TextPromoA.png", 410, 60},
    {"TextPromoB.png", 400, 40},       {"EN_TextPromoB.png", 420, 40},    {"TextPromoWeb.png", 300, 30},
    {"TitleGame.png", 800, 200},       {"EN_TitleGame.png", 500, 150},    {"TitlePromo.png", 360, 120},
    {"EN_TitlePromo.png", 380, 120},   {"ButtonBelanja.png", 260, 90},    {"EN_ButtonBelanja.png", 270, 90},
    {"ButtonKembali.png", 120, 60},    {"EN_ButtonKembali.png", 130, 60},
};

std::string path(const std::string& name) { return std::string(kFolder) + name; }

// Shared ground for the page tests. Its helpers find nodes by picture path, by type or by place in
// the menu, so they depend on file names and on the order in which the page adds its children.
class ScenePromoTest : public GameTest {
protected:
    // The base fixture and the app member already exist when this body runs. It has to finish
    // before a page is built, since the globals set here decide where the page puts its nodes.
    explicit ScenePromoTest(bool assets = true) {
        h->view()->setDesignResolutionSize(1366.f, 768.f, ResolutionPolicy::FIXED_HEIGHT);
        GlobalVar::winSize = Vec2(1366.f, 768.f);
        GlobalVar::relativeSize = Vec2(171.f, 0.f);
        // The answer to the page's question for the package name; it comes back as the last part
        // of the shop link.
        host.answer("com/razuroverez/wrapper/CreativeWrapper", "getPackageName", "()Ljava/lang/String;",
                    std::string("com.example.promo"));
        h->addSound("sfx/touch");
        // Leaving here, after the sound but before the pictures, gives a page without pictures
        // that can still play its touch sound.
        if (!assets) return;
        for (const PictureFile& f : kFiles) h->addPicture(path(f.name), f.width, f.height);
        h->addPicture("internal/data/AdColor.png", 100, 30);
    }

    // Builds the page without running it.
    static ScenePromo* build() {
        Scene* scene = ScenePromo::scene();
        return dynamic_cast<ScenePromo*>(scene->getChildByTag(1));
    }
    ScenePromo* run() {
        Director::getInstance()->runWithScene(ScenePromo::scene());
        // The director takes up a new scene with the next frame, so one frame has to pass before
        // the page can be fetched.
        h->frames(1);
        return h->layerAs<ScenePromo>();
    }

    // Gives null when no sprite below root shows that file. The language test uses this to prove
    // that a picture is absent as well as present.
    Sprite* picture(Node* root, const std::string& name) const {
        return dynamic_cast<Sprite*>(h->findBySprite(path(name), root));
    }
    // Returns the first menu among the layer's direct children, or null. The helpers below use the
    // result unchecked, so they need a page that has its menu.
    static Menu* menuOf(Node* layer) {
        for (Node* n : layer->getChildren())
            if (auto* m = dynamic_cast<Menu*>(n)) return m;
        return nullptr;
    }
    // The index follows the order of the menu's children: 0 is the shop button and 1 the back
    // button.
    static MenuItemSprite* item(Node* layer, std::size_t i) {
        return dynamic_cast<MenuItemSprite*>(menuOf(layer)->getChildren().at(i));
    }
    static MenuItemSprite* shop(Node* layer) { return item(layer, 0); }
    static MenuItemSprite* back(Node* layer) { return item(layer, 1); }
    static std::string pictureOf(MenuItemSprite* button) {
        return static_cast<Sprite*>(button->getNormalImage())->getPictureName();
    }
    // Keeps the order of the children, which callers rely on: the code comes first and the price
    // second.
    static std::vector<Label*> labels(Node* layer) {
        std::vector<Label*> out;
        for (Node* n : layer->getChildren())
            if (auto* l = dynamic_cast<Label*>(n)) out.push_back(l);
        return out;
    }
    // Taps the middle of the item's content, converted to world space, so the page's offsets and
    // the button's current scale are taken into account. For a button of 270 by 90 the local point
    // is (135, 45).
    void tapItem(MenuItem* i) {
        h->tap(i->convertToWorldSpace(Vec2(i->getContentSize().width / 2.f, i->getContentSize().height / 2.f)));
    }
    // Counts calls that match in full, closing quote included, so a screen whose name merely
    // starts with the same text is not counted.
    int screenLogs(const std::string& name) const {
        const std::string call = "FirebaseWrapper.logScreen(Ljava/lang/String;)V \"" + name + "\"";
        const auto trace = host.trace();
        return static_cast<int>(std::count(trace.begin(), trace.end(), call));
    }

    TestApp app;
};

TEST_F(ScenePromoTest, PicturesButtonsAndPriceFollowTheStoredLanguage) {
    struct Case {
        int stored;  // -1: nothing stored
        bool english;
    };
    const char* const translated[] = {"TextPromoA.png", "TextPromoB.png", "TitleGame.png", "TitlePromo.png"};
    const char* const untranslated[] = {"FGPromoSetColor.png", "OrnamenPromo.png", "PanelGarisHarga.png",
                                        "PanelKode.png", "TextPromoWeb.png"};
    // The round with nothing stored must come first, because setLanguage leaves its value behind
    // for the rounds after it. Only 1 and a missing value give English; 0 and 2 both give the
    // other texts.
    for (const Case& c : {Case{-1, true}, Case{0, false}, Case{1, true}, Case{2, false}}) {
        SCOPED_TRACE(c.stored);
        if (c.stored >= 0) CustomVar::setLanguage(c.stored);
        ScenePromo* page = build();
        ASSERT_NE(page, nullptr);
        const std::string prefix = c.english ? "EN_" : "";
        for (const char* name : translated) {
            EXPECT_NE(picture(page, prefix + name), nullptr) << name;
            // The other language's file must be missing too, otherwise a page that drew both
            // versions on top of each other would pass.
            EXPECT_EQ(picture(page, (c.english ? "" : "EN_") + std::string(name)), nullptr) << name;
        }
        for (const char* name : untranslated) EXPECT_NE(picture(page, name), nullptr) << name;
        EXPECT_EQ(pictureOf(shop(page)), path(prefix + "ButtonBelanja.png"));
        EXPECT_EQ(pictureOf(back(page)), path(prefix + "ButtonKembali.png"));
        const auto texts = labels(page);
        ASSERT_EQ(texts.size(), 2u);
        EXPECT_EQ(texts[0]->getString(), "GGAXIPUYGS");
        EXPECT_EQ(texts[1]->getString(), c.english ? "IDR 100,000" : "Rp 100.000");
        // The game title is 400 points wide in either language.
        Sprite* titleGame = picture(page, prefix + "TitleGame.png");
        ASSERT_NE(titleGame, nullptr);
        // The scale depends on the file: 800 points wide needs 0.5 and the English 500 needs 0.8,
        // and both come to 400.
        EXPECT_FLOAT_EQ(titleGame->getContentSize().width * titleGame->getScale(), 400.f);
        EXPECT_EQ(titleGame->getScaleX(), titleGame->getScaleY());
    }
}

TEST_F(ScenePromoTest, EverythingButTheBackButtonShiftsByBothOffsets) {
    struct Where {
        const char* name;
        Vec2 at;
    };
    // The rows stand in drawing order, because the loop below compares row i with the node drawn
    // at i + 1. Names carry EN_ since no language is stored in this test.
    const Where pictures[] = {
        {"FGPromoSetColor.png", {760, 384}}, {"OrnamenPromo.png", {211, 251}},  {"PanelGarisHarga.png", {321, 383}},
        {"PanelKode.png", {759, 235}},       {"EN_TextPromoA.png", {759, 295}}, {"EN_TextPromoB.png", {759, 117}},
        {"TextPromoWeb.png", {759, 134}},    {"EN_TitleGame.png", {775, 548}},  {"EN_TitlePromo.png", {284, 571}},
    };
    // The third offset has a height as well, so a node that adds only the horizontal part is
    // caught. With (171, 12) the shop button moves from (236, 66) to (407, 78).
    for (const Vec2 offset : {Vec2(0.f, 0.f), Vec2(171.f, 0.f), Vec2(171.f, 12.f)}) {
        SCOPED_TRACE(testing::Message() << offset.x << "," << offset.y);
        GlobalVar::relativeSize = offset;
        ScenePromo* page = build();
        std::vector<Node*> drawn;  // the nodes at z 0, in drawing order
        for (Node* n : page->getChildren())
            if (n->getLocalZOrder() == 0) drawn.push_back(n);
        // One white background, nine pictures and two labels make 12. The menu has z order 1 and
        // is left out of the count.
        ASSERT_EQ(drawn.size(), 12u);
        EXPECT_NE(dynamic_cast<LayerColor*>(drawn[0]), nullptr);
        EXPECT_EQ(static_cast<LayerColor*>(drawn[0])->getColor(), Color3B(255, 255, 255));
        for (std::size_t i = 0; i < std::size(pictures); ++i) {
            EXPECT_EQ(drawn[i + 1], picture(page, pictures[i].name)) << pictures[i].name;
            EXPECT_EQ(drawn[i + 1]->getPosition(), pictures[i].at + offset) << pictures[i].name;
        }
        const auto texts = labels(page);
        EXPECT_EQ(texts[0]->getPosition(), Vec2(758, 234) + offset);
        EXPECT_EQ(texts[1]->getPosition(), Vec2(330, 420) + offset);
        EXPECT_EQ(shop(page)->getPosition(), Vec2(236, 66) + offset);
        // The expected place has no offset added: the back button stays at (80, 727) in all three
        // rounds.
        EXPECT_EQ(back(page)->getPosition(), Vec2(80, 727));
        EXPECT_EQ(menuOf(page)->getLocalZOrder(), 1);
        EXPECT_EQ(menuOf(page)->getPosition(), Vec2::ZERO);
    }
}

TEST_F(ScenePromoTest, TintsLabelsAndTheShopOverlay) {
    // Language 0 selects the file names without prefix, and with them the shop picture of 260 by
    // 90 on which the numbers below rest.
    CustomVar::setLanguage(0);
    ScenePromo* page = build();
    EXPECT_EQ(picture(page, "FGPromoSetColor.png")->getColor(), Color3B(0, 173, 249));
    EXPECT_EQ(picture(page, "TextPromoWeb.png")->getColor(), Color3B(255, 232, 0));
    EXPECT_EQ(picture(page, "OrnamenPromo.png")->getColor(), Color3B(255, 255, 255));
    struct LabelCase {
        std::size_t index;
        float size;
        Size box;
        TextHAlignment align;
        Color4B colour;
    };
    const auto texts = labels(page);
    for (const LabelCase& c : {LabelCase{0, 28.f, Size(300, 50), TextHAlignment::CENTER, Color4B(63, 33, 33, 255)},
                               LabelCase{1, 38.f, Size(310, 50), TextHAlignment::LEFT, Color4B(0, 173, 249, 255)}}) {
        SCOPED_TRACE(c.index);
        Label* l = texts.at(c.index);
        EXPECT_EQ(l->getFontFile(), path("DEBUSSY.TTF"));
        EXPECT_EQ(l->getFontSize(), c.size);
        EXPECT_EQ(l->getDimensions(), c.box);
        EXPECT_EQ(l->getHorizontalAlignment(), c.align);
        EXPECT_EQ(l->getVerticalAlignment(), TextVAlignment::CENTER);
        EXPECT_EQ(l->getTextColor(), c.colour);
    }
    // The overlay sits 53 points above the centre of both pictures of the shop button.
    MenuItemSprite* button = shop(page);
    for (Node* image : {button->getNormalImage(), button->getSelectedImage()}) {
        // The copy on the pressed picture is named by its texture's full path.
        const auto found = h->findAll(
            [](Node* n) {
                auto* s = dynamic_cast<Sprite*>(n);
                const std::string name = s ? s->getPictureName() : "";
                const std::string tail = "internal/data/AdColor.png";
                // The length is compared first because the subtraction is unsigned: for a name
                // shorter than the tail it would wrap round to a huge start position.
                return name.size() >= tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
            },
            image);
        Node* overlay = found.empty() ? nullptr : found.front();
        ASSERT_NE(overlay, nullptr);
        // The centre of a picture of 260 by 90 is (130, 45), and 45 + 53 gives a height of 98.
        EXPECT_EQ(overlay->getPosition(), Vec2(130.f, 45.f + 53.f));
    }
    // The pressed picture is the same file, smaller and grey, centred where the normal one is.
    auto* pressed = static_cast<Sprite*>(button->getSelectedImage());
    EXPECT_EQ(pressed->getPictureName(), path("ButtonBelanja.png"));
    EXPECT_FLOAT_EQ(pressed->getScale(), 0.9f);
    EXPECT_EQ(pressed->getColor(), Color3B(166, 166, 166));
    // At scale 0.9 the picture loses 26 of its 260 points in width and 9 of its 90 in height.
    // Moving it by half of each, 13 and 4.5, keeps its centre on that of the normal picture.
    EXPECT_NEAR(pressed->getPositionX(), 13.f, 0.001f);
    EXPECT_NEAR(pressed->getPositionY(), 4.5f, 0.001f);
}

TEST_F(ScenePromoTest, TitleBobsAndTheShopButtonPulses) {
    ScenePromo* page = run();
    Sprite* titleGame = picture(page, "EN_TitleGame.png");
    const float y = titleGame->getPositionY();
    // The waits add up, one extra frame aside. The shop button is smallest at 0.75 seconds and
    // full again at 1.5; the title is 40 points down at 1.75 and back at 3.5. The two movements
    // thus have different periods and are checked in between each other.
    h->seconds(0.75 + kFrame);
    EXPECT_NEAR(shop(page)->getScale(), 0.9f, 0.005f);
    h->seconds(0.75);
    EXPECT_NEAR(shop(page)->getScale(), 1.f, 0.005f);
    h->seconds(0.25);
    EXPECT_NEAR(titleGame->getPositionY(), y - 40.f, 0.5f);
    h->seconds(1.75);
    EXPECT_NEAR(titleGame->getPositionY(), y, 0.5f);
}

TEST_F(ScenePromoTest, EachShopTapSoundsAndOpensTheShopLinkAgain) {
    ::setenv("ZORVANPELKARO_REDIRECT_HOST", "go.example", 1);
    ScenePromo* page = run();
    for (int i = 0; i < 2; ++i) {
        h->seconds(0.8);  // the pulsing button at full size
        tapItem(shop(page));
    }
    ::unsetenv("ZORVANPELKARO_REDIRECT_HOST");
    const std::string url = "https://go.example/v1/redirect/qx/com.example.promo";
    EXPECT_EQ(host.openedUrls(), (std::vector<std::string>{url, url}));
    EXPECT_EQ(h->played(), (std::vector<std::string>{"sfx/touch.ogg", "sfx/touch.ogg"}));
    h->seconds(1.0);
    // Opening the link does not leave the page, which is why the second tap could open it again.
    EXPECT_EQ(h->layerAs<ScenePromo>(), page);
}

TEST_F(ScenePromoTest, BackKeyOrBackButtonLeadsToTheMenuOnce) {
    enum class Way { Key, Button };
    struct Case {
        const char* name;
        Way first;
        bool secondInSameFrame;
        bool secondDuringFade;
    };
    const Case cases[] = {
        {"key", Way::Key, false, false},
        {"button", Way::Button, false, false},
        {"key twice in one frame", Way::Key, true, false},
        {"button then key in one frame", Way::Button, true, false},
        {"key again during the fade", Way::Key, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the first round starts without a scene. Later rounds begin on the menu the previous
        // one ended on, so the page has to replace it.
        if (h->scene())
            Director::getInstance()->replaceScene(ScenePromo::scene());
        else
            Director::getInstance()->runWithScene(ScenePromo::scene());
        h->frames(1);
        ScenePromo* page = h->layerAs<ScenePromo>();
        ASSERT_NE(page, nullptr);
        // Cleared once the page is up, so the sounds and screen logs counted at the end come from
        // leaving it and not from its start or an earlier round.
        h->audio().clear();
        host.clearCalls();
        // Neither way lets a frame pass, so a second press can arrive before the director has
        // begun to change scenes.
        auto press = [&](Way way) {
            if (way == Way::Key)
                h->backPressed();
            else
                back(page)->activate();  // the button's own press, without the frame a tap takes
        };
        press(c.first);
        if (c.secondInSameFrame) h->backPressed();
        h->frames(1);
        auto* fade = dynamic_cast<TransitionFade*>(h->scene());
        ASSERT_NE(fade, nullptr);
        EXPECT_FLOAT_EQ(fade->getDuration(), 0.25f);
        if (c.secondDuringFade) h->back();
        // The length of the fade plus two frames, enough for the menu to replace the transition.
        h->seconds(0.25 + 2 * kFrame);
        EXPECT_NE(h->layerAs<SceneMenu>(), nullptr);
        // One sound and one log of the menu show that a second press was ignored, whether it came
        // in the same frame or during the fade.
        EXPECT_EQ(h->played(), std::vector<std::string>{"sfx/touch.ogg"});
        EXPECT_EQ(screenLogs("SceneMenu"), 1);
    }
}

TEST_F(ScenePromoTest, OtherKeysAndReleasesDoNothing) {
    ScenePromo* page = run();
    auto* dispatcher = Director::getInstance()->getEventDispatcher();
    dispatcher->dispatchKeyPressed(EventKeyboard::KeyCode::KEY_ENTER);
    // The back key counts when it is pressed; its release alone must not leave the page.
    dispatcher->dispatchKeyReleased(EventKeyboard::KeyCode::KEY_BACK);
    // Twice the length of the fade, so a page that had wrongly started to leave would be gone by
    // now.
    h->seconds(0.5);
    EXPECT_EQ(h->layerAs<ScenePromo>(), page);
    EXPECT_TRUE(h->played().empty());
    EXPECT_EQ(screenLogs("ScenePromo"), 1);
    EXPECT_EQ(page->getDescription(), "ScenePromo");
}

// The same fixture with no pictures registered, for the page's behaviour when its files cannot be
// found.
class ScenePromoBareTest : public ScenePromoTest {
protected:
    ScenePromoBareTest() : ScenePromoTest(false) {}
};

TEST_F(ScenePromoBareTest, BuildsWithoutItsPicturesAndStillLeaves) {
    ScenePromo* page = run();
    ASSERT_NE(page, nullptr);
    // Long enough for the title to pass its lowest point at 1.75 seconds, so the movements also
    // run on sprites whose pictures are missing.
    h->seconds(2.0);
    h->back();
    h->seconds(0.5);
    EXPECT_NE(h->layerAs<SceneMenu>(), nullptr);
}

}  // namespace
