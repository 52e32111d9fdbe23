#include "flow/SceneSplash.h"

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "ads/RuvelAds.h"
#include "app/Application.h"
#include "app/Director.h"
#include "base/Random.h"
#include "core/GameFixture.h"
#include "flow/SceneLoadingNew.h"
#include "scene/ClippingNode.h"
#include "scene/LayerColor.h"
#include "scene/Transition.h"
#include "sprites/Sprite.h"
#include "sprites/SpriteFrameCache.h"
#include "storage/UserDefault.h"
#include "text/Label.h"
#include "ui/ProgressTimer.h"

using namespace engine;
using testsupport::Harness;

namespace {

constexpr double kFrame = Harness::kFrame;
// An event due at time t of the splash's timeline is seen on the first frame at or after t.
constexpr double kSlack = kFrame + 1e-4;

const char* const kDejaVuBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

struct Picture {
    const char* name;
    int width, height;
};
const Picture kPictures[] = {
    {"GarisRuvel.png", 6, 300},      {"LogoRuvel.png", 260, 260},       {"TextRuvel.png", 280, 90},
    {"TextStudio.png", 280, 90},     {"TextSlogan.png", 420, 28},       {"TextWeb.png", 420, 28},
    {"LoadingBarPanel.png", 520, 40}, {"LoadingBar.png", 500, 24},
};

// The line picture is 300 high; scaled by 2 along it, the lines start 600 left of the edge.
constexpr float kLineLength = 600.f;

void expectNear(const Vec2& actual, const Vec2& expected, const std::string& label) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3) << label;
    EXPECT_NEAR(actual.y, expected.y, 1e-3) << label;
}

// The error lines the splash wrote about what it left out.
std::vector<std::string> splashErrors(const Harness& h) {
    std::vector<std::string> out;
    for (const auto& entry : h.logs())
        if (entry.priority == log::Priority::Error && entry.tag == "SceneSplash") out.push_back(entry.text);
    return out;
}

std::string probeFrame(int pack) { return "Probe" + std::to_string(pack) + ".png"; }

class SceneSplashTest : public GameTest {
protected:
    SceneSplashTest() { prepare(); }
    ~SceneSplashTest() override { Application::setVersion("1.0.0"); }

    // What every case needs; `skip` leaves one asset out (a picture name or the font).
    void prepare(const std::string& skip = "", bool withAssets = true) {
        GlobalVar::winSize = {1366.f, 768.f};
        GlobalVar::relativeSize = {171.f, 0.f};
        Application::setVersion("1.0.0");
        if (!withAssets) return;
        for (const Picture& p : kPictures)
            if (skip != p.name) h->addPicture(std::string(SceneSplash::kPictureFolder) + p.name, p.width, p.height);
        if (skip != "font") {
            std::filesystem::create_directories(h->assetRoot() + "splash/fonts");
            std::filesystem::copy_file(kDejaVuBold, h->assetRoot() + SceneSplash::kFont);
        }
        h->addSound(SceneSplash::kBrandSound);
        for (int i = 0; i < SceneSplash::kTexturePacks; ++i)
            h->addPack("ZorvanPelkaro-" + std::to_string(i), {{probeFrame(i), 4, 4}});
    }

    // A new engine for the next case of a table.
    void fresh(const std::string& skip = "", bool withAssets = true) {
        h.reset();
        h = std::make_unique<Harness>();
        resetGameState();
        prepare(skip, withAssets);
    }

    // Fixed line heights and spacings: e = 1.5 + the seven spacings.
    float scriptLines(const std::vector<int>& ys, const std::vector<float>& us) {
        Random::shared().scriptInts(ys);
        Random::shared().scriptFloats(us);
        float e = 1.5f;
        for (float u : us) e += 0.2f + 0.2f * u;
        return e;
    }

    SceneSplash* start() {
        Director::getInstance()->runWithScene(SceneSplash::scene());
        h->frames(1);
        t0 = h->now();
        return h->layerAs<SceneSplash>();
    }

    // Time on the splash's timeline of the frame just run: its actions take their first
    // step (time 0) on the frame after the scene starts.
    double elapsed() const { return h->now() - t0 - kFrame; }
    void runTo(double t) {
        while (elapsed() + 1e-9 < t) h->frames(1);
    }

    // The fade to the brand intro, once it has begun.
    TransitionFade* fadeToIntro() const {
        auto* fade = dynamic_cast<TransitionFade*>(h->scene());
        if (!fade || !fade->getInScene()) return nullptr;
        auto* in = fade->getInScene()->getChildByTag(1);
        return in && in->getDescription() == "SceneLoadingNew" ? fade : nullptr;
    }

    // Runs until the fade to the intro begins; its time on the timeline, or -1.
    double runToFade() {
        while (!fadeToIntro()) {
            if (elapsed() > 10.0) return -1.0;
            h->frames(1);
        }
        return elapsed();
    }

    // The seven sweeping lines: the line pictures that lie turned across the screen.
    std::vector<Sprite*> lines() const {
        std::vector<Sprite*> out;
        for (Node* n : h->findAll([](Node* n) {
                 auto* s = dynamic_cast<Sprite*>(n);
                 return s && s->getPictureName() == "splash/hd_gfx/GarisRuvel.png" && s->getRotation() == 90.f;
             }))
            out.push_back(static_cast<Sprite*>(n));
        return out;
    }

    Sprite* picture(const std::string& name) const {
        return static_cast<Sprite*>(h->findBySprite(std::string(SceneSplash::kPictureFolder) + name));
    }

    double t0 = 0.0;
};

TEST_F(SceneSplashTest, VersionBookkeepingWritesOnlyWhenTheVersionChanges) {
    struct Case {
        const char* stored;  // null: no version stored yet
        const char* app;
        bool writes;
    };
    const Case cases[] = {
        {nullptr, "1.0.0", false},  // first start of the first version: the default matches
        {nullptr, "2.3", true},     {"2.3", "2.3", false},  {"2.3", "2.3.1", true},
        {"2.3.1", "2.3", true},     {"2.4", "2.3", true},   {"2.3", "2.3 ", true},
        {"1.0.0", "1.0.0", false},
    };
    for (const Case& c : cases) {
        fresh();
        UserDefault& store = h->store();
        if (c.stored) store.setStringForKey("APP_VERSION", c.stored);
        // Nothing in the game stores true; it is here to show whether false was written.
        store.setBoolForKey("assetLoaded", true);
        Application::setVersion(c.app);
        SceneSplash::scene();
        const std::string label = std::string(c.stored ? c.stored : "(none)") + " -> " + c.app;
        EXPECT_EQ(store.getBoolForKey("assetLoaded", true), !c.writes) << label;
        const std::string expected = c.writes ? c.app : c.stored ? c.stored : "(absent)";
        EXPECT_EQ(store.getStringForKey("APP_VERSION", "(absent)"), expected) << label;
    }

    // A second start of the same new version leaves everything as the first one wrote it.
    fresh();
    Application::setVersion("2.3");
    SceneSplash::scene();
    h->store().setBoolForKey("assetLoaded", true);
    SceneSplash::scene();
    EXPECT_TRUE(h->store().getBoolForKey("assetLoaded", false));
    EXPECT_EQ(h->store().getStringForKey("APP_VERSION", "?"), "2.3");
}

TEST_F(SceneSplashTest, SetUpLogsTheScreenHidesTheBannerAndPreloadsTheBrandSound) {
    RuvelAds::_allowBanner = true;
    start();
    EXPECT_FALSE(RuvelAds::_allowBanner.load());
    bool logged = false;
    for (const std::string& line : host.trace())
        if (line.find("logScreen") != std::string::npos && line.find("\"SceneSplash\"") != std::string::npos)
            logged = true;
    EXPECT_TRUE(logged);
    EXPECT_TRUE(h->audio().isPreloaded("splash/sfx/razuroverez.ogg"));
    EXPECT_TRUE(h->played().empty());

    // The brand sound follows 1.5 s into the timeline.
    double playedAt = -1.0;
    while (playedAt < 0.0 && elapsed() < 3.0) {
        h->frames(1);
        if (!h->played().empty()) playedAt = elapsed();
    }
    EXPECT_NEAR(playedAt, 1.5, kSlack);
    EXPECT_EQ(h->played(), std::vector<std::string>{"splash/sfx/razuroverez.ogg"});
}

TEST_F(SceneSplashTest, LogoAndWordsSlideOutOfTheSplitIntoPlace) {
    struct Case {
        float width, rel;
        float split, logoEnd, word1End, word2End;
    };
    const Case cases[] = {{1366.f, 171.f, 518.f, 358.f, 688.f, 988.f}, {1024.f, 0.f, 347.f, 187.f, 517.f, 817.f}};
    for (const Case& c : cases) {
        fresh();
        GlobalVar::winSize = {c.width, 768.f};
        GlobalVar::relativeSize = {c.rel, 0.f};
        SceneSplash* splash = start();
        ASSERT_NE(splash, nullptr);
        const float centre = c.width / 2.f;
        const std::string at = "width " + std::to_string(static_cast<int>(c.width));

        // The two regions split the screen at the divider.
        std::vector<Node*> regions = h->findAll([](Node* n) { return n->getDescription() == "ClippingNode"; });
        ASSERT_EQ(regions.size(), 2u) << at;
        auto* right = static_cast<ClippingNode*>(regions[0]);
        auto* left = static_cast<ClippingNode*>(regions[1]);
        EXPECT_EQ(right->getStencilRect(), Rect(c.split, 0.f, c.width - c.split, 768.f)) << at;
        EXPECT_EQ(left->getStencilRect(), Rect(0.f, 0.f, c.split, 768.f)) << at;

        Sprite* divider = nullptr;
        for (Node* n : splash->getChildren()) {
            auto* s = dynamic_cast<Sprite*>(n);
            if (s && s->getPictureName() == "splash/hd_gfx/GarisRuvel.png" && s->getRotation() == 0.f) divider = s;
        }
        Sprite* logo = picture("LogoRuvel.png");
        Sprite* word1 = picture("TextRuvel.png");
        Sprite* word2 = picture("TextStudio.png");
        Sprite* web = picture("TextWeb.png");
        Sprite* slogan = picture("TextSlogan.png");
        ASSERT_TRUE(divider && logo && word1 && word2 && web && slogan) << at;
        EXPECT_EQ(logo->getParent(), left) << at;
        EXPECT_EQ(word1->getParent(), right) << at;
        EXPECT_EQ(word2->getParent(), right) << at;

        // Where everything starts.
        EXPECT_EQ(divider->getPosition(), Vec2(c.split, 684.f)) << at;
        EXPECT_EQ(divider->getScaleY(), 1.2f) << at;
        EXPECT_EQ(divider->getOpacity(), 0) << at;
        EXPECT_EQ(logo->getPosition(), Vec2(centre - 25.f, 384.f)) << at;
        EXPECT_EQ(word1->getPosition(), Vec2(centre - 645.f, 384.f)) << at;
        EXPECT_EQ(word2->getPosition(), Vec2(centre - 345.f, 384.f)) << at;
        EXPECT_EQ(web->getAnchorPoint(), Vec2::ANCHOR_MIDDLE_TOP) << at;
        EXPECT_EQ(web->getPosition(), Vec2(centre + 160.f, 124.f)) << at;
        EXPECT_EQ(slogan->getPosition(), Vec2(centre + 165.f, 94.f)) << at;
        EXPECT_EQ(web->getOpacity(), 0) << at;

        // Half-way: the words have not begun, the logo is on its way left.
        runTo(0.6);
        EXPECT_EQ(word1->getPosition(), Vec2(centre - 645.f, 384.f)) << at;
        EXPECT_LT(logo->getPositionX(), centre - 25.f) << at;
        EXPECT_GT(logo->getPositionX(), c.logoEnd) << at;

        // Where everything ends.
        runTo(3.0);
        expectNear(divider->getPosition(), Vec2(c.split, 384.f), at);
        EXPECT_EQ(divider->getOpacity(), 255) << at;
        expectNear(logo->getPosition(), Vec2(c.logoEnd, 384.f), at);
        expectNear(word1->getPosition(), Vec2(c.word1End, 384.f), at);
        expectNear(word2->getPosition(), Vec2(c.word2End, 384.f), at);
        EXPECT_NEAR(web->getPositionY(), 324.f, 1e-3) << at;
        EXPECT_NEAR(slogan->getPositionY(), 294.f, 1e-3) << at;
        for (Sprite* s : {web, slogan}) {
            EXPECT_EQ(s->getOpacity(), 255) << at;
            EXPECT_FLOAT_EQ(s->getScaleX(), 1.f) << at;
            EXPECT_FLOAT_EQ(s->getScaleY(), 1.f) << at;
        }

        // Panel and bar wait flat under the status label at the bottom of the frame.
        ASSERT_TRUE(splash->loadingBarPanel && splash->loadingBar && splash->labelStatus) << at;
        const Vec2 barAt(c.rel + 512.f, 180.f);
        EXPECT_EQ(splash->loadingBarPanel->getPosition(), barAt) << at;
        EXPECT_EQ(splash->loadingBar->getPosition(), barAt) << at;
        EXPECT_EQ(splash->labelStatus->getPosition(), barAt) << at;
        EXPECT_EQ(splash->loadingBar->getScaleY(), 0.f) << at;
        EXPECT_EQ(splash->loadingBar->getMidpoint(), Vec2(0.f, 0.f)) << at;
        EXPECT_EQ(splash->loadingBar->getBarChangeRate(), Vec2(1.f, 0.f)) << at;
        EXPECT_EQ(splash->loadingBar->getPercentage(), 0.f) << at;
    }
}

TEST_F(SceneSplashTest, DrawingOrderPutsTheWhiteAndTheLinesBehindAndTheStatusOnTop) {
    SceneSplash* splash = start();
    ASSERT_NE(splash, nullptr);
    const auto& children = splash->getChildren();
    ASSERT_EQ(children.size(), 1u + 7u + 2u + 3u + 2u + 1u);
    EXPECT_EQ(children[0]->getDescription(), "LayerColor");
    EXPECT_EQ(static_cast<LayerColor*>(children[0])->getColor(), Color3B::WHITE);
    for (std::size_t i = 1; i <= 7; ++i) EXPECT_EQ(children[i]->getLocalZOrder(), -1) << i;
    const std::vector<std::string> rest = {"ClippingNode", "ClippingNode", "splash/hd_gfx/GarisRuvel.png",
                                           "splash/hd_gfx/TextSlogan.png", "splash/hd_gfx/TextWeb.png",
                                           "splash/hd_gfx/LoadingBarPanel.png", "ProgressTimer", "Label"};
    for (std::size_t i = 0; i < rest.size(); ++i) {
        Node* n = children[8 + i];
        auto* s = dynamic_cast<Sprite*>(n);
        EXPECT_EQ(s ? s->getPictureName() : n->getDescription(), rest[i]) << i;
    }
    EXPECT_EQ(children.back()->getLocalZOrder(), 25);
    Label* label = splash->labelStatus;
    EXPECT_EQ(label->getFontFile(), "splash/fonts/glenbold.ttf");
    EXPECT_EQ(label->getFontSize(), 20.f);
    EXPECT_EQ(label->getTextColor(), Color4B(127, 127, 127, 255));
    EXPECT_EQ(label->getHorizontalAlignment(), TextHAlignment::CENTER);
    EXPECT_EQ(label->getVerticalAlignment(), TextVAlignment::CENTER);
    EXPECT_EQ(label->getString(), "");
}

TEST_F(SceneSplashTest, LinesSweepAcrossOneAfterAnother) {
    const std::vector<int> ys = {184, 584, 300, 421, 250, 500, 350};
    const std::vector<float> us = {0.f, 0.999f, 0.5f, 0.25f, 0.75f, 0.1f, 0.6f};
    scriptLines(ys, us);
    start();
    std::vector<Sprite*> sweep = lines();
    ASSERT_EQ(sweep.size(), 7u);
    std::vector<double> starts;
    float e = 1.5f;
    for (float u : us) {
        starts.push_back(e);
        e += 0.2f + 0.2f * u;
    }
    for (std::size_t i = 0; i < 7; ++i) {
        Sprite* line = sweep[i];
        EXPECT_EQ(line->getPosition(), Vec2(-kLineLength, static_cast<float>(ys[i]))) << i;
        EXPECT_EQ(line->getScaleX(), 1.f) << i;
        EXPECT_EQ(line->getScaleY(), 2.f) << i;
        EXPECT_EQ(line->getOpacity(), 155) << i;
        EXPECT_EQ(line->getColor(), Color3B(166, 166, 166)) << i;
        // Wholly left of the screen while it waits.
        EXPECT_LT(line->getBoundingBox().getMaxX(), 0.f) << i;
    }

    // Each line leaves on its own start, crosses in 0.5 s and has faded out by the end.
    std::vector<double> moved(7, -1.0), arrived(7, -1.0);
    while (elapsed() < e + 0.6) {
        h->frames(1);
        for (std::size_t i = 0; i < 7; ++i) {
            if (moved[i] < 0 && sweep[i]->getPositionX() > -kLineLength) moved[i] = elapsed();
            if (arrived[i] < 0 && sweep[i]->getPositionX() == 1500.f) {
                arrived[i] = elapsed();
                EXPECT_EQ(sweep[i]->getOpacity(), 0) << i;
                EXPECT_EQ(sweep[i]->getPositionY(), static_cast<float>(ys[i])) << i;
            }
            // Still fully there until the fade starts 0.35 s into the crossing.
            if (moved[i] >= 0 && elapsed() < starts[i] + 0.35 - kSlack) {
                EXPECT_EQ(sweep[i]->getOpacity(), 155) << i;
            }
        }
    }
    for (std::size_t i = 0; i < 7; ++i) {
        // The first moving frame is one step after the start (its first step is time 0).
        EXPECT_NEAR(moved[i], starts[i] + kFrame, kSlack) << i;
        EXPECT_NEAR(arrived[i], starts[i] + 0.5, kSlack) << i;
    }
}

TEST_F(SceneSplashTest, UnscriptedLinesKeepToTheirRanges) {
    start();
    std::vector<Sprite*> sweep = lines();
    ASSERT_EQ(sweep.size(), 7u);
    for (Sprite* line : sweep) {
        EXPECT_GE(line->getPositionY(), 184.f);
        EXPECT_LE(line->getPositionY(), 584.f);
        EXPECT_EQ(line->getPositionY(), std::floor(line->getPositionY()));
    }
    // Start times 0.2 to 0.4 s apart.
    std::vector<double> moved(7, -1.0);
    while (elapsed() < 5.0) {
        h->frames(1);
        for (std::size_t i = 0; i < 7; ++i)
            if (moved[i] < 0 && sweep[i]->getPositionX() > -kLineLength) moved[i] = elapsed();
    }
    EXPECT_NEAR(moved[0], 1.5 + kFrame, kSlack);
    for (std::size_t i = 1; i < 7; ++i) {
        EXPECT_GE(moved[i] - moved[i - 1], 0.2 - kSlack) << i;
        EXPECT_LE(moved[i] - moved[i - 1], 0.4 + kSlack) << i;
    }
}

TEST_F(SceneSplashTest, StatusLineShowsOnlyUntilThePreloadWhileAssetsAreNotLoaded) {
    struct Case {
        const char* stored;  // the "assetLoaded" value before the start; null for none
        const char* shown;
    };
    const Case cases[] = {{nullptr, "Initializing..."}, {"false", "Initializing..."}, {"true", ""}};
    for (const Case& c : cases) {
        fresh();
        if (c.stored) h->store().setBoolForKey("assetLoaded", std::string(c.stored) == "true");
        const float e = scriptLines({300, 300, 300, 300, 300, 300, 300}, {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f});
        SceneSplash* splash = start();
        ASSERT_NE(splash, nullptr);
        Label* label = splash->labelStatus;
        ASSERT_NE(label, nullptr);
        const std::string at = c.stored ? c.stored : "(none)";

        runTo(e + 1.75 - 2 * kFrame);
        EXPECT_EQ(label->getString(), "") << at;
        runTo(e + 1.75 + kFrame);
        EXPECT_EQ(label->getString(), c.shown) << at;
        EXPECT_TRUE(label->isVisible()) << at;
        runTo(e + 2.0 - 2 * kFrame);
        EXPECT_TRUE(label->isVisible()) << at;
        EXPECT_EQ(splash->loadingBarPanel->getScaleY(), 0.f) << at;
        // The preload starts: the label goes, panel and bar unfold from flat in 0.15 s.
        runTo(e + 2.0 + kFrame);
        EXPECT_FALSE(label->isVisible()) << at;
        runTo(e + 2.15 + kFrame);
        EXPECT_EQ(splash->loadingBarPanel->getScaleY(), 1.f) << at;
        EXPECT_EQ(splash->loadingBar->getScaleY(), 1.f) << at;
        EXPECT_EQ(splash->loadingBar->getScaleX(), 1.f) << at;
    }
}

TEST_F(SceneSplashTest, PreloadLoadsPacksThenSoundsAdvancingTheBarAndFadesToTheIntro) {
    const float e = scriptLines({200, 250, 300, 350, 400, 450, 500}, {0.9f, 0.1f, 0.3f, 0.7f, 0.2f, 0.8f, 0.4f});
    SceneSplash* splash = start();
    ASSERT_NE(splash, nullptr);
    ProgressTimer* bar = splash->loadingBar;
    ASSERT_NE(bar, nullptr);

    auto packsLoaded = [] {
        int n = 0;
        while (n < SceneSplash::kTexturePacks &&
               SpriteFrameCache::getInstance()->getSpriteFrameByName(probeFrame(n)))
            ++n;
        return n;
    };
    // Sounds preloaded by the steps: every preload after the brand sound's at set-up.
    auto soundsPreloaded = [this] {
        std::vector<std::string> out;
        for (const AudioEvent& ev : h->audio().eventsOfKind(AudioEvent::Kind::Preload))
            if (ev.path != "splash/sfx/razuroverez.ogg") out.push_back(ev.path);
        return out;
    };
    const std::vector<std::string> sounds = {"sfx/zorvan.ogg", "sfx/crash.ogg", "sfx/cringLong.ogg"};

    // Every frame: the bar stands at 6.25 % per step done, packs load in number order and
    // the sounds only after the last pack.
    double preloadAt = -1.0, fadeAt = -1.0;
    std::vector<double> stepSeen(16, -1.0);
    while (elapsed() < e + 4.0) {
        h->frames(1);
        if (fadeToIntro()) {
            fadeAt = elapsed();
            break;
        }
        if (preloadAt < 0.0 && !splash->labelStatus->isVisible()) preloadAt = elapsed();
        const int packs = packsLoaded();
        const std::vector<std::string> preloaded = soundsPreloaded();
        ASSERT_LE(preloaded.size(), sounds.size());
        if (!preloaded.empty()) {
            ASSERT_EQ(packs, SceneSplash::kTexturePacks) << elapsed();
        }
        for (std::size_t i = 0; i < preloaded.size(); ++i) EXPECT_EQ(preloaded[i], sounds[i]);
        const int done = packs + static_cast<int>(preloaded.size());
        if (done > 0) {
            ASSERT_GE(preloadAt, 0.0) << "a step before the preload began";
        }
        ASSERT_EQ(bar->getPercentage(), 6.25f * static_cast<float>(done)) << elapsed();
        for (int i = 0; i < done; ++i)
            if (stepSeen[static_cast<std::size_t>(i)] < 0) stepSeen[static_cast<std::size_t>(i)] = elapsed();
    }
    EXPECT_EQ(bar->getPercentage(), 100.f);

    // The steps are actions started by the preload, and an action started during a frame
    // takes its first step on the next one: they fire 0.16 s + 10 ms per step after that.
    EXPECT_NEAR(preloadAt, e + 2.0, kSlack);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(stepSeen[static_cast<std::size_t>(i)], preloadAt + kFrame + 0.16 + 0.01 * i, kSlack)
            << "step " << i;

    // 0.2 s after the full bar (again one frame to start): the brand sound is let go and a
    // 0.25 s fade starts.
    EXPECT_NEAR(fadeAt, stepSeen[15] + kFrame + 0.2, kSlack);
    TransitionFade* fade = fadeToIntro();
    ASSERT_NE(fade, nullptr);
    EXPECT_FLOAT_EQ(fade->getDuration(), 0.25f);
    const auto unloads = h->audio().eventsOfKind(AudioEvent::Kind::Unload);
    ASSERT_EQ(unloads.size(), 1u);
    EXPECT_EQ(unloads[0].path, "splash/sfx/razuroverez.ogg");
    EXPECT_NEAR(unloads[0].time - t0 - kFrame, fadeAt, 1e-6);
    h->seconds(0.3);
    EXPECT_NE(h->layerAs<SceneLoadingNew>(), nullptr);
}

TEST_F(SceneSplashTest, TapsAndTheBackKeyChangeNothing) {
    const std::vector<int> ys(7, 300);
    const std::vector<float> us(7, 0.f);
    scriptLines(ys, us);
    start();
    const double undisturbed = runToFade();

    fresh();
    scriptLines(ys, us);
    start();
    while (!fadeToIntro() && elapsed() < 10.0) {
        h->backPressed();
        h->touchDown({683.f, 384.f});
        h->frames(1);
        h->touchUp({683.f, 384.f});
        h->backReleased();
    }
    EXPECT_EQ(elapsed(), undisturbed);
    EXPECT_EQ(h->played(), std::vector<std::string>{"splash/sfx/razuroverez.ogg"});
}

TEST_F(SceneSplashTest, MissingPicturesOrFontAreLeftOutAndTheIntroStillFollows) {
    const std::vector<int> ys(7, 300);
    const std::vector<float> us(7, 0.5f);
    scriptLines(ys, us);
    start();
    const double undisturbed = runToFade();

    std::vector<std::string> missing = {"font"};
    for (const Picture& p : kPictures) missing.push_back(p.name);
    for (const std::string& name : missing) {
        fresh(name);
        scriptLines(ys, us);
        ASSERT_NE(start(), nullptr) << name;
        const std::string path = name == "font" ? SceneSplash::kFont : SceneSplash::kPictureFolder + name;
        const std::vector<std::string> errors = splashErrors(*h);
        ASSERT_FALSE(errors.empty()) << name;
        for (const std::string& line : errors) EXPECT_NE(line.find(path), std::string::npos) << line;
        EXPECT_EQ(runToFade(), undisturbed) << name;
    }

    // Nothing at all: no pictures, font, packs or sounds.
    fresh("", false);
    scriptLines(ys, us);
    ASSERT_NE(start(), nullptr);
    // Seven lines and the divider, seven more pictures, the font.
    EXPECT_EQ(splashErrors(*h).size(), 8u + 7u + 1u);
    EXPECT_EQ(runToFade(), undisturbed);
    h->seconds(0.3);
    EXPECT_NE(h->layerAs<SceneLoadingNew>(), nullptr);
}

}  // namespace
