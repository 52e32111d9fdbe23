/*
 * Drives the topic map screen through a test harness and checks its layout, bobbing, ways out,
 * title voices, interstitial requests and cross-promotion button. One table holds what is expected
 * of every topic; tests walk it with targets counted from 1, so topic t is row t - 1. The fixture
 * sets the screen metrics and the global ad state first, then puts a new map on and runs its first
 * frame. Tests act by taps, keys or direct callbacks and read the outcome from the map's fields,
 * the audio events and the host's call trace. Order matters: an ad picture must be on disk before
 * the map opens, and logs are cleared just before the action under test.
 */
#include "flow/SceneMap.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "ads/RuvelAds.h"
#include "ads/RuvelInternalAds.h"
#include "app/Application.h"
#include "app/Director.h"
#include "app/GLView.h"
#include "audio/AudioEngine.h"
#include "core/GameFixture.h"
#include "flow/SceneMenu.h"
#include "flow/ScreenScene.h"
#include "scene/EventDispatcher.h"
#include "scene/Scene.h"
#include "scene/Transition.h"
#include "sprites/Sprite.h"
#include "storage/UserDefault.h"
#include "support/FixturePack.h"
#include "support/TestHost.h"
#include "ui/Menu.h"
#include "ui/MenuItem.h"

using namespace engine;

namespace {

// Length of one harness frame in seconds. Waits for a new screen are written as the fade time plus
// three of these, which allows for the frames spent on the scene swaps.
constexpr double kFrame = testsupport::Harness::kFrame;
// Trace lines are compared whole, so the Java signature and the argument are part of what is
// expected, not just the method's name.
constexpr const char* kInterstitial = "AdMobInterstitialAdsWrapper.showInterstitialAds(Z)V boolean 0";
constexpr const char* kAdClickLog =
    "FirebaseWrapper.logEvent(Ljava/lang/String;Ljava/lang/String;)V \"Button\", \"Native Ads Pilih Belajar\"";
// Goes into the environment in the fixture and again into the expected click link, so both must
// come from this one constant.
constexpr const char* kPromoOrigin = "https://promo.example.test";
constexpr const char* kPackage = "com.example.map";

// The hooks do nothing because the tests put their scenes on the director themselves.
class TestApp : public Application {
public:
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

// What the map must do for each topic, in the order of closingTarget.
struct TopicRow {
    // Stem of the frame names: "ButtonHariDalamIslam" gives ButtonHariDalamIslam1.png for the
    // normal look and ButtonHariDalamIslam2.png for the pressed one.
    const char* picture;
    const char* callback;
    // The layout frame is 1024 wide and centred. At 1366 it starts at 171, so a topic with x = 119
    // stands at 290 on the screen; y needs no shift.
    float x, y;  // x inside the layout frame
    // Phase of the bobbing: true rises from its place first, false sinks first by the same amount.
    bool upFirst;
    const char* voice;
    const char* lesson;  // the class of the topic's first lesson scene
};

// Rows must stay in target order, since every test looks a topic up by its position here. Voices
// and lessons skip number 7: target 6 has title6 and target 7 has title8, so from there on the
// number is the target plus one.
const TopicRow kTopics[SceneMap::kTopicCount] = {
    {"ButtonRukunIslam", "ButtonRukunIslamCallback", 119, 524, true, "title1", "Scene1RukunIslam1"},
    {"ButtonRukunIman", "ButtonRukunImanCallback", 159, 386, false, "title2", "Scene2RukunIman1"},
    {"ButtonMalaikatDanTugasnya", "ButtonMalaikatDanTugasnyaCallback", 253, 538, true, "title3",
     "Scene3MalaikatdanTugasnya1"},
    {"ButtonHurufArab", "ButtonHurufArabCallback", 343, 414, false, "title4", "Scene4HurufArab1"},
    {"ButtonAngkaArab", "ButtonAngkaArabCallback", 237, 244, true, "title5", "Scene5AngkaArab1"},
    {"ButtonNabidanRasul", "ButtonNabidanRasulCallback", 438, 298, false, "title6", "Scene6Nabi1"},
    {"ButtonKhulafaurRasyidin", "ButtonKhulafaurRasyidinCallback", 571, 416, false, "title8",
     "Scene8KhulafaurRasyidin1"},
    {"ButtonAsmaulHusna", "ButtonAsmaulHusnaCallback", 781, 502, false, "title9", "Scene9AsmaulHusna1"},
    {"BulanDalamIslam", "BulanDalamIslamCallback", 921, 537, false, "title10", "Scene10BulandalamIslam1"},
    {"ButtonHariDalamIslam", "ButtonHariDalamIslamCallback", 744, 362, true, "title11", "Scene11HaridalamIslam1"},
    {"ButtonTataCaraWudhu", "ButtonTataCaraWudhuCallback", 651, 223, true, "title12", "Scene12TataCaraWudhu0"},
    {"ButtonTataCaraShalat", "ButtonTataCaraShalatCallback", 815, 215, false, "title13", "Scene13TataCaraShalat0"},
    {"ButtonDzikir", "ButtonDzikirCallback", 955, 297, false, "title14", "Scene14Dzikir"},
};

// The menu's order of the topic buttons: alphabetical by picture, as targets.
const int kCreationOrder[SceneMap::kTopicCount] = {9, 5, 8, 13, 10, 4, 7, 3, 6, 2, 1, 12, 11};

// Used both as the frame's name in the fixture pack and as the picture name expected on the
// button, for its normal and its pressed look.
const char* const kAdFrame = "ScenePilihBelajar/ButtonGameAd1.png";
constexpr int kTopicW = 120, kTopicH = 110;
// The resting place of the ad button and the position of the picture on it are worked out from
// this size, so changing it moves both expectations.
constexpr int kAdW = 140, kAdH = 160;

// Five fixed frames plus a normal and a pressed one for each of the 13 topics, 31 in all. A topic
// added to the table gets its frames without a change here.
std::vector<testsupport::FixtureFrame> mapFrames() {
    std::vector<testsupport::FixtureFrame> frames = {
        {"BackgroundMap.png", 200, 120}, {"TextPilihBelajar.png", 300, 60}, {"ButtonHome1.png", 80, 80},
        {"ButtonHome2.png", 80, 80},     {kAdFrame, kAdW, kAdH},
    };
    for (const TopicRow& t : kTopics)
        for (const char* n : {"1.png", "2.png"}) frames.push_back({std::string(t.picture) + n, kTopicW, kTopicH});
    return frames;
}

std::string voicePath(const std::string& voice) { return "sfx/voices_id/" + voice + ".ogg"; }

// Reads in binary so that picture bytes come back unchanged. A file that can't be opened gives an
// empty string, not an error.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// An output stream does not create folders, so the parent path is made first. The stream is a
// temporary: it is flushed and closed at the end of its statement, so the map can read the whole
// content right after. An existing file is overwritten.
void writeFile(const std::string& path, const std::string& content) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

class MapFixture : public GameTest {
protected:
    // The screen metrics are those of `visibleWidth`, a whole number or not (1228.8 for
    // 16:10); the window is the nearest whole size above.
    explicit MapFixture(float visibleWidth = 1366.f, bool assets = true)
        : GameTest(std::ceil(visibleWidth), 768.f) {
        // Fixed height keeps 768 and lets the width follow the window. For 1228.8 the window is
        // 1229 wide, so the exact fraction has to be put into the globals by hand below.
        h->view()->setDesignResolutionSize(1366.f, 768.f, ResolutionPolicy::FIXED_HEIGHT);
        GlobalVar::winSize = Vec2(visibleWidth, 768.f);
        // Left margin of the centred 1024 frame: 0 at 1024, 102.4 at 1228.8 and 171 at 1366.
        GlobalVar::relativeSize = Vec2((visibleWidth - 1024.f) / 2.f, 0.f);
        RuvelAds::_AdServiceID = 0;
        RuvelAds::_allowBanner = true;
        // As after any other screen's request: this map's own request reaches the network.
        RuvelAds::_isFirstAd = false;
        RuvelInternalAds::_packageName = kPackage;
        ::setenv("ZORVANPELKARO_CROSS_PROMO_URL", kPromoOrigin, 1);
        RuvelInternalAds::viewLogSender = [this](const std::string& url) { views.push_back(url); };
        // A launch count at which the menu opens without a dialog.
        h->store().setIntegerForKey("USAGE", 2);
        // The bare variant stops here: it has the same metrics and ad state but no texture pack
        // and no sounds.
        if (!assets) return;
        // The pack has to exist before it is loaded on the next line, and both must happen before
        // a map looks its frames up.
        h->addPack("Map", mapFrames());
        RuvelRes::loadTexturePack("Map");
        // Sounds are registered without an extension, while the played paths the tests compare
        // with end in .ogg.
        h->addSound("sfx/touch");
        // Every title voice, the one no topic may play included, so that a wrong one shows.
        for (int n = 1; n <= 14; ++n) h->addSound("sfx/voices_id/title" + std::to_string(n));
    }
    // These values belong to static members and to the director, so they outlive the fixture. A
    // test that closes a map leaves the depth test on, which the next test would otherwise start
    // with.
    ~MapFixture() override {
        RuvelAds::_isFirstAd = true;
        RuvelAds::_allowBanner = true;
        Director::getInstance()->setDepthTest(false);
    }

    // A new map as the running scene (a fresh one on every call), its first frame run.
    SceneMap* open() {
        // The first call of a test has no running scene to replace and must start one; later calls
        // swap the old map out. The layer is fetched after the frame has run, when the new scene
        // is in place, and overwrites the pointer to the former map.
        Scene* next = SceneMap::scene();
        Director* d = Director::getInstance();
        if (h->scene())
            d->replaceScene(next);
        else
            d->runWithScene(next);
        h->frames(1);
        map = h->layerAs<SceneMap>();
        return map;
    }

    // A usable picture of ad 1 in the cross-promotion cache.
    void writeAdPicture(int w, int hgt) {
        // A failed assertion here returns from this helper but not from the test that called it.
        // Such a test goes on and then stops at its own check of the ad button.
        ASSERT_TRUE(testsupport::writeFixturePng(RuvelInternalAds::getAdImagePath(1), w, hgt));
    }

    float rel() const { return GlobalVar::relativeSize.x; }
    float width() const { return GlobalVar::winSize.x; }
    // Takes a target from 1 to 13. A target of 0 turns into a huge index, which the checked access
    // rejects instead of reading outside the list.
    MenuItemSprite* button(int target) const { return map->topicButtons.at(static_cast<std::size_t>(target - 1)); }
    // Goes through world space, so the result is where the item stands at this moment, with its
    // bobbing or sliding included. It has to be worked out anew for every tap.
    static Vec2 centreOf(const Node* item) {
        return item->convertToWorldSpace(Vec2(item->getContentSize().width / 2.f, item->getContentSize().height / 2.f));
    }
    void tapItem(const Node* item) { h->tap(centreOf(item)); }
    // A tap whose press and release fall in one frame, so nothing else runs between.
    void tapNow(const Node* item) {
        h->touchDown(centreOf(item));
        h->touchUp(centreOf(item));
    }
    int traceCount(const std::string& line) const {
        // The trace is held in one variable so that both iterators given to the count belong to
        // the same sequence.
        const auto t = host.trace();
        return static_cast<int>(std::count(t.begin(), t.end(), line));
    }
    // Keeps the order of the events and drops their paths, so a test can check that the stop came
    // before the sound.
    std::vector<AudioEvent::Kind> audioKinds() const {
        std::vector<AudioEvent::Kind> kinds;
        for (const AudioEvent& e : h->audio().events()) kinds.push_back(e.kind);
        return kinds;
    }
    // Runs until the running scene's screen is of this class; true when it came in time.
    bool reaches(const std::string& description, double seconds = 1.0) {
        return h->runUntil(
            [&] {
                // There may be no screen layer at the moment of a poll, so the pointer is tested
                // before its description is read.
                Node* l = h->layer();
                return l && l->getDescription() == description;
            },
            seconds);
    }
    // Turns a time on the harness clock into a span from now. The time must not lie in the past.
    // Frames already run are taken into account, so sampling times do not drift.
    void runUntilTime(double t) { h->seconds(t - h->now()); }

    // Not owned. It is valid while that map's scene lives, so after leading away and back a test
    // has to fetch the new map itself.
    SceneMap* map = nullptr;
    // View links in the order the map sent them; a test that opens several maps clears this before
    // each one.
    std::vector<std::string> views;
    TestApp app;
};

class SceneMapTest : public MapFixture {};

// ---------------------------------------------------------------- layout, at every width

class SceneMapLayoutTest : public MapFixture, public ::testing::WithParamInterface<float> {
protected:
    // GetParam() is static and its value is set before the fixture is built, so it can already
    // feed the base class constructor.
    SceneMapLayoutTest() : MapFixture(GetParam()) {}
};

TEST_P(SceneMapLayoutTest, PicturesStandInTheFrameAndHomeAtTheLeftEdge) {
    open();
    ASSERT_NE(map, nullptr);
    // Makes sure opening the map has not replaced the fractional width with the whole window
    // width; the positions below depend on it.
    ASSERT_FLOAT_EQ(width(), GetParam());
    const float r = rel();
    struct Row {
        std::string what;
        const Node* node;
        Vec2 at;
    };
    // Adding the margin to 512 gives the middle of the screen: 102.4 + 512 = 614.4, half of
    // 1228.8. Home takes no margin and so keeps its distance of 50 from the left edge at any
    // width.
    std::vector<Row> rows = {
        {"background", map->background, {r + 512.f, 384.f}},
        {"title", map->title, {r + 512.f, 718.f}},
        {"home", map->buttonHome, {50.f, 720.f}},
    };
    for (int t = 1; t <= SceneMap::kTopicCount; ++t) {
        const TopicRow& row = kTopics[t - 1];
        rows.push_back({row.picture, button(t), {r + row.x, row.y}});
    }
    // The bobbing has not moved anything yet in the first frame.
    for (const Row& row : rows) {
        ASSERT_NE(row.node, nullptr) << row.what;
        EXPECT_FLOAT_EQ(row.node->getPositionX(), row.at.x) << row.what;
        EXPECT_FLOAT_EQ(row.node->getPositionY(), row.at.y) << row.what;
    }
    EXPECT_EQ(map->background->getPictureName(), "BackgroundMap.png");
    EXPECT_EQ(map->title->getPictureName(), "TextPilihBelajar.png");
    // The map keeps its own copy of the margin, which must agree with the global one.
    EXPECT_FLOAT_EQ(map->rel, r);
}

TEST_P(SceneMapLayoutTest, AdButtonSlidesInToTheTopRightCorner) {
    writeAdPicture(200, 80);
    open();
    ASSERT_NE(map->buttonAd, nullptr);
    // The button's centre rests half its size plus 15 in from the corner. At 1366 that is 1366 -
    // 70 - 15 = 1281 across and 768 - 80 - 15 = 673 up.
    const Vec2 rest(width() - kAdW / 2.f - 15.f, 768.f - kAdH / 2.f - 15.f);
    // Built 250 further right; the first frame has barely started the slide.
    EXPECT_NEAR(map->buttonAd->getPositionX(), rest.x + 250.f, 25.f);
    EXPECT_GT(map->buttonAd->getPositionX(), rest.x + 200.f);
    EXPECT_FLOAT_EQ(map->buttonAd->getPositionY(), rest.y);
    // Back-out easing overshoots to the left on its way in.
    bool overshot = false;
    // The overshoot shows in just some of these frames, so the flag stays set once it was seen.
    // The margin of one point keeps rounding at the resting place from counting as an overshoot.
    for (int i = 0; i < 44; ++i) {
        h->frames(1);
        overshot = overshot || map->buttonAd->getPositionX() < rest.x - 1.f;
    }
    EXPECT_TRUE(overshot);
    h->frames(2);
    EXPECT_NEAR(map->buttonAd->getPositionX(), rest.x, 0.01f);
    EXPECT_FLOAT_EQ(map->buttonAd->getPositionY(), rest.y);
    // Two more seconds show that the slide runs once and that the button then stays put, unlike
    // the topics.
    h->seconds(2.0);
    EXPECT_NEAR(map->buttonAd->getPositionX(), rest.x, 0.01f);
}

// 1228.8 names its test W1228_8.
std::string widthName(const ::testing::TestParamInfo<float>& info) {
    // Test names may not hold a dot, so the last digit of the tenfold width is split off: 12288
    // gives W1228_8 and 10240 gives W1024. Rounding is needed because 1228.8 has no exact float
    // value.
    std::string s = std::to_string(static_cast<int>(std::lround(info.param * 10.f)));
    return "W" + s.substr(0, s.size() - 1) + (s.back() == '0' ? "" : "_" + s.substr(s.size() - 1));
}

// The widths cover no margin at all, a fractional one and the widest layout.
INSTANTIATE_TEST_SUITE_P(VisibleWidths, SceneMapLayoutTest, ::testing::Values(1024.f, 1228.8f, 1366.f), widthName);

TEST_F(SceneMapTest, ButtonsHaveTheirTwoPicturesAndTheMenuItsOrder) {
    // With a usable ad picture the menu has its ad button too, so the full order can be compared.
    writeAdPicture(50, 50);
    open();
    ASSERT_NE(map, nullptr);
    auto pictureOf = [](Node* n) { return static_cast<Sprite*>(n)->getPictureName(); };
    EXPECT_EQ(pictureOf(map->buttonHome->getNormalImage()), "ButtonHome1.png");
    EXPECT_EQ(pictureOf(map->buttonHome->getSelectedImage()), "ButtonHome2.png");
    for (int t = 1; t <= SceneMap::kTopicCount; ++t) {
        SCOPED_TRACE(kTopics[t - 1].picture);
        EXPECT_EQ(pictureOf(button(t)->getNormalImage()), std::string(kTopics[t - 1].picture) + "1.png");
        EXPECT_EQ(pictureOf(button(t)->getSelectedImage()), std::string(kTopics[t - 1].picture) + "2.png");
    }
    // Home, the topics in alphabetical order of their pictures, the ad button last.
    std::vector<Node*> expected = {map->buttonHome};
    for (int t : kCreationOrder) expected.push_back(button(t));
    expected.push_back(map->buttonAd);
    // The pointers themselves are compared, so a button that is missing, doubled or out of place
    // fails.
    const std::vector<Node*> items(map->buttonMenu->getChildren().begin(), map->buttonMenu->getChildren().end());
    EXPECT_EQ(items, expected);
    std::vector<std::string> pictures;
    for (int t : kCreationOrder) pictures.push_back(kTopics[t - 1].picture);
    // Checks the test's own order table, not the map. BulanDalamIslam comes first because "Bul"
    // sorts before "But".
    EXPECT_TRUE(std::is_sorted(pictures.begin(), pictures.end()));
    // Drawing order: the background, the title, then the menu above both.
    const std::vector<Node*> children(map->getChildren().begin(), map->getChildren().end());
    EXPECT_EQ(children, (std::vector<Node*>{map->background, map->title, map->buttonMenu}));
    // Background and title share order 0, so the order in which they were added decides that the
    // title is drawn on top.
    EXPECT_EQ(map->background->getLocalZOrder(), 0);
    EXPECT_EQ(map->title->getLocalZOrder(), 0);
    EXPECT_EQ(map->buttonMenu->getLocalZOrder(), 1);
    // With the menu at the origin, button positions are also positions on the map, which the
    // layout tests rely on.
    EXPECT_EQ(map->buttonMenu->getPosition(), Vec2::ZERO);
}

TEST_F(SceneMapTest, SetUpLogsTheScreenAndOpensUnfrozen) {
    open();
    EXPECT_EQ(traceCount("FirebaseWrapper.logScreen(Ljava/lang/String;)V \"SceneMap\""), 1);
    EXPECT_EQ(map->getDescription(), "SceneMap");
    EXPECT_FALSE(map->frozen);
    // A new map already points to the menu, so this value alone does not show that a way out was
    // taken; other tests read it together with the frozen flag.
    EXPECT_EQ(map->closingTarget, SceneMap::kToMenu);
    EXPECT_TRUE(h->played().empty());
    // The banner is left as it was.
    EXPECT_EQ(traceCount("AdMobBannerWrapper.hideBanner()V"), 0);
    EXPECT_EQ(traceCount("AdMobBannerWrapper.showBanner()V"), 0);
}

// ---------------------------------------------------------------- bobbing

TEST_F(SceneMapTest, ButtonsBobTenPointsInTwoOpposedPhases) {
    // Taken before the map opens, so that its first frame is counted in the sampling times below.
    const double start = h->now();
    open();
    auto offset = [this](int t) { return button(t)->getPositionY() - kTopics[t - 1].y; };
    // Every frame, all buttons of a phase share one offset and the two phases mirror it.
    double peak = 0.0;
    for (int f = 0; f < 150; ++f) {
        // The first topic rises first, so its offset serves as the reference: when it stands at
        // +4, ButtonRukunIman must stand at -4.
        const float up = offset(1);
        peak = std::max(peak, static_cast<double>(std::fabs(up)));
        for (int t = 1; t <= SceneMap::kTopicCount; ++t) {
            ASSERT_NEAR(offset(t), kTopics[t - 1].upFirst ? up : -up, 1e-3) << kTopics[t - 1].picture << " frame " << f;
            // The bobbing must not touch the sideways position.
            ASSERT_FLOAT_EQ(button(t)->getPositionX(), rel() + kTopics[t - 1].x);
        }
        ASSERT_GE(up, -1e-3);  // up first: never below its place in the first cycle
        h->frames(1);
    }
    EXPECT_NEAR(peak, 10.0, 0.01);
    // Up by 10 at 1.2 s, back at 2.4 s, up again at 3.6 s; sine-out is flat at each end,
    // so a frame either way changes little.
    struct At {
        double t;
        float up;
    };
    // One cycle takes 2.4 s, so 4.8 and 7.2 are the ends of the second and third cycles. The
    // samples at 6.0, 7.2 and 8.4 s show a peak, a return and the next peak, so repeats neither
    // drift nor shrink. They must ascend, as the clock cannot go back.
    for (const At& at : {At{4.8 + 1.2, 10.f}, At{4.8 + 2.4, 0.f}, At{7.2 + 1.2, 10.f}}) {
        runUntilTime(start + at.t);
        for (int t = 1; t <= SceneMap::kTopicCount; ++t)
            EXPECT_NEAR(offset(t), kTopics[t - 1].upFirst ? at.up : -at.up, 0.05) << kTopics[t - 1].picture << " at "
                                                                                  << at.t;
    }
}

// ---------------------------------------------------------------- topics

// Records which virtual callback each button reaches.
class RecordingMap : public SceneMap {
public:
    // None of the overrides calls the base class, so no tap freezes or closes the map and all
    // buttons can be tried on one instance.
    std::vector<std::string> calls;
    void ButtonBackCallback(Ref*) override { calls.push_back("ButtonBackCallback"); }
    void BulanDalamIslamCallback(Ref*) override { calls.push_back("BulanDalamIslamCallback"); }
    void ButtonAngkaArabCallback(Ref*) override { calls.push_back("ButtonAngkaArabCallback"); }
    void ButtonAsmaulHusnaCallback(Ref*) override { calls.push_back("ButtonAsmaulHusnaCallback"); }
    void ButtonDzikirCallback(Ref*) override { calls.push_back("ButtonDzikirCallback"); }
    void ButtonHariDalamIslamCallback(Ref*) override { calls.push_back("ButtonHariDalamIslamCallback"); }
    void ButtonHurufArabCallback(Ref*) override { calls.push_back("ButtonHurufArabCallback"); }
    void ButtonKhulafaurRasyidinCallback(Ref*) override { calls.push_back("ButtonKhulafaurRasyidinCallback"); }
    void ButtonMalaikatDanTugasnyaCallback(Ref*) override { calls.push_back("ButtonMalaikatDanTugasnyaCallback"); }
    void ButtonNabidanRasulCallback(Ref*) override { calls.push_back("ButtonNabidanRasulCallback"); }
    void ButtonRukunImanCallback(Ref*) override { calls.push_back("ButtonRukunImanCallback"); }
    void ButtonRukunIslamCallback(Ref*) override { calls.push_back("ButtonRukunIslamCallback"); }
    void ButtonTataCaraShalatCallback(Ref*) override { calls.push_back("ButtonTataCaraShalatCallback"); }
    void ButtonTataCaraWudhuCallback(Ref*) override { calls.push_back("ButtonTataCaraWudhuCallback"); }
};

TEST_F(SceneMapTest, EveryButtonReachesItsOwnVirtualCallback) {
    // The usual opening helper would build a plain SceneMap, so this scene is put together here
    // and the map pointer set by hand for the button lookup.
    Director::getInstance()->runWithScene(ScreenScene::create<RecordingMap>());
    h->frames(1);
    auto* m = h->layerAs<RecordingMap>();
    ASSERT_NE(m, nullptr);
    map = m;
    h->frames(2);
    std::vector<std::string> expected;
    tapItem(m->buttonHome);
    expected.push_back("ButtonBackCallback");
    for (int t = 1; t <= SceneMap::kTopicCount; ++t) {
        tapItem(button(t));
        expected.push_back(kTopics[t - 1].callback);
    }
    // In a frame of its own: with the last release, only the first input would act.
    h->frames(1);
    // The back key must end in the same callback as the home button, which makes 15 calls for 14
    // buttons.
    h->back();
    expected.push_back("ButtonBackCallback");
    EXPECT_EQ(m->calls, expected);
}

// Pins one wired topic. Without it the next test would also pass if no topic opened a lesson,
// since each would then take the inert branch.
TEST_F(SceneMapTest, TopicOneOpensThePillarsOfIslam) { EXPECT_TRUE(SceneMap::opensLesson(1)); }

TEST_F(SceneMapTest, WiredTopicsAnnounceThemselvesAndFadeToTheirLessonOthersStayInert) {
    for (int t = 1; t <= SceneMap::kTopicCount; ++t) {
        const TopicRow& row = kTopics[t - 1];
        SCOPED_TRACE(row.picture);
        open();
        ASSERT_NE(map, nullptr);
        h->frames(3);
        // Closing a map turns the depth test on, so what the previous topic left is undone here;
        // otherwise the check further down would prove nothing.
        Director::getInstance()->setDepthTest(false);
        h->audio().clear();
        tapItem(button(t));
        if (!SceneMap::opensLesson(t)) {
            EXPECT_FALSE(map->frozen);
            EXPECT_EQ(map->closingTarget, SceneMap::kToMenu);
            EXPECT_TRUE(h->audio().events().empty());
            h->frames(3);
            // The same pointer means that the scene was not replaced, not even by another map.
            EXPECT_EQ(h->layerAs<SceneMap>(), map);
            continue;
        }
        EXPECT_TRUE(map->frozen);
        EXPECT_EQ(map->closingTarget, t);
        EXPECT_TRUE(Director::getInstance()->isDepthTest());
        // The title voice after the stop of all sounds, and no touch sound.
        EXPECT_EQ(audioKinds(), (std::vector<AudioEvent::Kind>{AudioEvent::Kind::StopAll,
                                                               AudioEvent::Kind::PlayEffect}));
        EXPECT_EQ(h->played(), std::vector<std::string>{voicePath(row.voice)});
        // The tap merely asks for the new scene; it takes over in the next frame, and until the
        // fade ends the transition is the running scene.
        h->frames(1);
        auto* fade = dynamic_cast<TransitionFade*>(h->scene());
        ASSERT_NE(fade, nullptr);
        EXPECT_FLOAT_EQ(fade->getDuration(), 0.5f);
        EXPECT_TRUE(reaches(row.lesson, 0.5 + 3 * kFrame));
    }
}

TEST_F(SceneMapTest, TitleVoicesFollowTheLessonNumberingWithoutASeventh) {
    for (int t = 1; t <= SceneMap::kTopicCount; ++t) {
        SCOPED_TRACE(kTopics[t - 1].picture);
        open();
        h->audio().clear();
        // Sets the target and closes directly, past the buttons, so the voices of topics that open
        // no lesson are covered as well.
        map->closingTarget = t;
        map->playClosing();
        EXPECT_EQ(h->played(), std::vector<std::string>{voicePath(kTopics[t - 1].voice)});
        // Lets a fade that was started come to its end before the next pass opens another map.
        h->seconds(1.0);
    }
    for (const AudioEvent& e : h->audio().events()) EXPECT_NE(e.path, voicePath("title7"));
}

TEST_F(SceneMapTest, ClosingTargetOutsideTheTableDoesNothing) {
    // One value below the range, 14 as the first one past the 13 topics, and one far beyond.
    for (int target : {-1, 14, 99}) {
        SCOPED_TRACE(target);
        open();
        Director::getInstance()->setDepthTest(false);
        h->audio().clear();
        map->closingTarget = target;
        map->playClosing();
        // The stop of all sounds comes before the target is looked up, so it happens for an
        // unknown target too; the voice, the depth test and the scene change do not.
        EXPECT_EQ(audioKinds(), std::vector<AudioEvent::Kind>{AudioEvent::Kind::StopAll});
        EXPECT_FALSE(Director::getInstance()->isDepthTest());
        h->frames(3);
        EXPECT_EQ(h->layerAs<SceneMap>(), map);
    }
}

// ---------------------------------------------------------------- home and the back key

TEST_F(SceneMapTest, HomeAndTheBackKeyFadeToTheMenuWithTheTouchSoundAfterTheStop) {
    struct Case {
        const char* name;
        bool key;
    };
    for (const Case& c : {Case{"home", false}, Case{"back key", true}}) {
        SCOPED_TRACE(c.name);
        open();
        h->frames(3);
        Director::getInstance()->setDepthTest(false);
        h->audio().clear();
        // Both ways must give the same result in everything checked below, including the touch
        // sound, which a topic does not play.
        if (c.key)
            h->back();
        else
            tapItem(map->buttonHome);
        EXPECT_TRUE(map->frozen);
        EXPECT_EQ(map->closingTarget, SceneMap::kToMenu);
        EXPECT_TRUE(Director::getInstance()->isDepthTest());
        EXPECT_EQ(audioKinds(), (std::vector<AudioEvent::Kind>{AudioEvent::Kind::StopAll,
                                                               AudioEvent::Kind::PlayEffect}));
        EXPECT_EQ(h->played(), std::vector<std::string>{"sfx/touch.ogg"});
        h->frames(1);
        auto* fade = dynamic_cast<TransitionFade*>(h->scene());
        ASSERT_NE(fade, nullptr);
        EXPECT_FLOAT_EQ(fade->getDuration(), 0.5f);
        // The leaving map's buttons keep bobbing through the fade.
        MenuItemSprite* first = button(1);
        // Holds the button past the life of its scene, so the checks below never read a freed
        // object; the release further down pairs with this.
        first->retain();
        const float y = first->getPositionY();
        h->seconds(0.2);
        EXPECT_EQ(first->getNumberOfRunningActions(), 1u);
        EXPECT_NE(first->getPositionY(), y);
        first->release();
        // 0.2 s of the half-second fade have gone by, which leaves 0.3 s plus the slack.
        EXPECT_TRUE(reaches("SceneMenu", 0.3 + 3 * kFrame));
    }
}

TEST_F(SceneMapTest, OnceClosingEveryOtherWayOutIsShut) {
    // The first way out, then all of them again in the same frame.
    enum First { kTopic, kHome, kKey };
    for (First first : {kTopic, kHome, kKey}) {
        SCOPED_TRACE(first);
        open();
        h->frames(3);
        h->audio().clear();
        switch (first) {
            // The tap must not let a frame pass: the fade would take over the screen and the later
            // attempts would no longer reach this map.
            case kTopic: tapNow(button(1)); break;
            case kHome: tapNow(map->buttonHome); break;
            case kKey: h->backPressed(); break;
        }
        // What the first way out chose is kept, and none of the later attempts may change it.
        const int target = map->closingTarget;
        const auto played = h->played();
        ASSERT_EQ(played.size(), 1u);
        tapNow(button(1));
        tapNow(map->buttonHome);
        h->backPressed();
        // Calling the callbacks directly goes past the menu and the touch handling, so they have
        // to heed the freeze themselves.
        map->ButtonRukunIslamCallback(nullptr);
        map->ButtonBackCallback(nullptr);
        EXPECT_EQ(map->closingTarget, target);
        EXPECT_EQ(h->played(), played);
        EXPECT_TRUE(map->frozen);
        h->frames(1);
        EXPECT_NE(dynamic_cast<TransitionFade*>(h->scene()), nullptr);
        // The fade has to end before the next pass replaces the scene.
        h->seconds(1.0);
    }
}

TEST_F(SceneMapTest, OtherKeysReleasesAndTouchesDoNothing) {
    open();
    h->frames(3);
    h->audio().clear();
    auto* d = Director::getInstance()->getEventDispatcher();
    // Neither another key nor the release of the back key may close the map; it is the press of
    // the back key that does.
    d->dispatchKeyPressed(EventKeyboard::KeyCode::KEY_ENTER);
    d->dispatchKeyReleased(EventKeyboard::KeyCode::KEY_BACK);
    // A touch on empty sky, moved and ended over a button, presses nothing.
    h->touchDown(Vec2(rel() + 512.f, 650.f));
    // The menu picks its item where the touch begins, so sliding onto the home button and letting
    // go there must not press it.
    h->touchMove(centreOf(map->buttonHome));
    h->touchUp(centreOf(map->buttonHome));
    h->frames(3);
    EXPECT_FALSE(map->frozen);
    EXPECT_EQ(map->closingTarget, SceneMap::kToMenu);
    EXPECT_TRUE(h->audio().events().empty());
    EXPECT_EQ(h->layerAs<SceneMap>(), map);
}

TEST_F(SceneMapTest, TouchesAreClaimedUnlessFrozen) {
    open();
    // The handler is called directly with null arguments, so its answer can depend on nothing but
    // the frozen flag.
    EXPECT_TRUE(map->onTouchBegan(nullptr, nullptr));
    map->frozen = true;
    EXPECT_FALSE(map->onTouchBegan(nullptr, nullptr));
    map->unfreeze();
    EXPECT_TRUE(map->onTouchBegan(nullptr, nullptr));
}

// ---------------------------------------------------------------- interstitials

TEST_F(SceneMapTest, EveryEntryAsksForAnInterstitialTheRunsFirstIsSwallowed) {
    // Undoes the fixture's setting and puts the run back to the state before its first request.
    RuvelAds::_isFirstAd = true;
    for (int entry = 1; entry <= 3; ++entry) {
        open();
        // The count runs over all entries so far: 0 after the first, which is swallowed, then 1
        // and 2.
        EXPECT_EQ(traceCount(kInterstitial), entry - 1) << entry;
    }
}

TEST_F(SceneMapTest, MenuLearnButtonOpensTheMapWithoutAnInterstitialOnTheRunsFirstEntry) {
    RuvelAds::_isFirstAd = true;
    Director::getInstance()->runWithScene(SceneMenu::scene());
    h->frames(2);
    auto* menu = h->layerAs<SceneMenu>();
    ASSERT_NE(menu, nullptr);
    // Drops the calls made while the menu was built, so the counts below start at the tap on the
    // learn button.
    host.clearCalls();
    menu->buttonLearn->activate();
    h->frames(1);
    auto* fade = dynamic_cast<TransitionFade*>(h->scene());
    ASSERT_NE(fade, nullptr);
    EXPECT_FLOAT_EQ(fade->getDuration(), 0.5f);
    ASSERT_TRUE(reaches("SceneMap", 0.5 + 3 * kFrame));
    EXPECT_EQ(traceCount(kInterstitial), 0);
    // The swallowed request uses the flag up, so the next entry can no longer count as the first.
    EXPECT_FALSE(RuvelAds::_isFirstAd);
    // Home leads back; the next entry asks.
    h->back();
    ASSERT_TRUE(reaches("SceneMenu", 0.5 + 3 * kFrame));
    h->frames(2);
    h->layerAs<SceneMenu>()->buttonLearn->activate();
    ASSERT_TRUE(reaches("SceneMap", 0.5 + 3 * kFrame));
    // The trace was not cleared in between, so a total of 1 also shows that going home to the menu
    // asked for nothing.
    EXPECT_EQ(traceCount(kInterstitial), 1);
}

TEST_F(SceneMapTest, ReturnFromTheLessonAsksTwiceInARow) {
    open();
    h->frames(3);
    tapItem(button(1));
    ASSERT_TRUE(reaches("Scene1RukunIslam1", 0.5 + 3 * kFrame));
    h->seconds(1.0);
    // Removes the request made when the map was first opened and leaves those made on the way
    // back.
    host.clearCalls();
    h->back();
    ASSERT_TRUE(reaches("SceneMap", 0.5 + 3 * kFrame));
    std::vector<std::string> requests;
    // Searches for the bare word, so an interstitial call with another method or argument would
    // show up as well.
    for (const std::string& line : host.trace())
        if (line.find("Interstitial") != std::string::npos) requests.push_back(line);
    // The map's own entry accounts for one request, the way back out of the lesson for the other.
    // None is swallowed, because the fixture has cleared the first-ad flag.
    EXPECT_EQ(requests, (std::vector<std::string>{kInterstitial, kInterstitial}));
}

// ---------------------------------------------------------------- the ad button

TEST_F(SceneMapTest, AdButtonOnlyWhileAdOnesPictureIsUsable) {
    const std::string path = RuvelInternalAds::getAdImagePath(1);
    // A valid picture is written to get its bytes, then removed so that the first case really
    // starts without a file.
    ASSERT_TRUE(testsupport::writeFixturePng(path, 64, 64));
    const std::string png = readFile(path);
    std::filesystem::remove(path);
    struct Case {
        const char* what;
        bool file;
        std::string content;
        bool shown;
    };
    // The cut-off case keeps 40 real bytes, enough for the PNG signature of 8 and the header chunk
    // of 25, and then adds 60 bytes of filler. A check that looks just at the beginning of the
    // file would accept it.
    const Case cases[] = {
        {"no file", false, "", false},
        {"empty file", true, "", false},
        {"an error page", true, "<html>404</html>", false},
        {"cut-off picture", true, png.substr(0, 40) + std::string(60, '\x5a'), false},
        {"picture", true, png, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Otherwise the file of the previous case would still be there for one that needs none.
        std::filesystem::remove(path);
        if (c.file) writeFile(path, c.content);
        views.clear();
        open();
        ASSERT_NE(map, nullptr);
        EXPECT_EQ(map->buttonAd != nullptr, c.shown);
        // Home and the 13 topics make 14 items; the ad button is the fifteenth.
        EXPECT_EQ(map->buttonMenu->getChildrenCount(), c.shown ? 15u : 14u);
        // A shown ad is a viewed ad, once per entry.
        EXPECT_EQ(views, c.shown ? std::vector<std::string>{RuvelInternalAds::getAdViewURL(1)}
                                 : std::vector<std::string>{});
        // Everything else is the same either way.
        EXPECT_EQ(map->getChildrenCount(), 3u);
        EXPECT_FALSE(map->frozen);
    }
}

TEST_F(SceneMapTest, AdPictureIsScaledToAHundredWideAndRaisedOnTheButton) {
    struct Case {
        int w, hgt;
        float scale;
    };
    // The scale is 100 divided by the picture's width, so 200 gives 0.5 and 50 gives 2. The height
    // has no say: the 50 by 120 picture ends up 240 tall.
    for (const Case& c : {Case{200, 80, 0.5f}, Case{50, 120, 2.f}, Case{100, 100, 1.f}}) {
        SCOPED_TRACE(c.w);
        writeAdPicture(c.w, c.hgt);
        open();
        ASSERT_NE(map->buttonAd, nullptr);
        EXPECT_EQ(map->buttonAd->getContentSize(), Size(kAdW, kAdH));
        auto* normal = static_cast<Sprite*>(map->buttonAd->getNormalImage());
        EXPECT_EQ(normal->getPictureName(), kAdFrame);
        ASSERT_EQ(map->buttonAd->getChildrenCount(), 3u);  // normal, pressed, the ad
        Sprite* ad = nullptr;
        // The ad has no accessor of its own, so it is found as the one child that is neither of
        // the two button images.
        for (Node* n : map->buttonAd->getChildren())
            if (n != map->buttonAd->getNormalImage() && n != map->buttonAd->getSelectedImage())
                ad = dynamic_cast<Sprite*>(n);
        ASSERT_NE(ad, nullptr);
        EXPECT_EQ(ad->getPictureName(), RuvelInternalAds::getAdImagePath(1));
        EXPECT_FLOAT_EQ(ad->getScale(), c.scale);
        EXPECT_FLOAT_EQ(ad->getBoundingBox().size.width, 100.f);
        // The middle of the 140 by 160 button is (70, 80); raised by 15, the picture stands at
        // (70, 95).
        EXPECT_EQ(ad->getPosition(), Vec2(kAdW / 2.f, kAdH / 2.f + 15.f));
        // The pressed look: the same frame at 90 %, grey.
        auto* pressed = static_cast<Sprite*>(map->buttonAd->getSelectedImage());
        EXPECT_EQ(pressed->getPictureName(), kAdFrame);
        EXPECT_FLOAT_EQ(pressed->getScale(), 0.9f);
    }
}

TEST_F(SceneMapTest, AdButtonOpensTheClickLinkAndLeavesTheMapAsItIs) {
    writeAdPicture(100, 100);
    open();
    ASSERT_NE(map->buttonAd, nullptr);
    // Waits for the slide to end, so that the tap lands on a button at rest.
    h->seconds(1.0);
    // The view was logged when the map opened; from here on the trace holds just what the tap
    // causes.
    host.clearCalls();
    h->audio().clear();
    tapItem(map->buttonAd);
    // The link is made of the origin, the number of the ad, the package name and the platform.
    const std::string click = std::string(kPromoOrigin) + "/cross/v1/ads_click/1/" + kPackage + "/android";
    EXPECT_EQ(RuvelInternalAds::getAdClickURL(1), click);
    EXPECT_EQ(traceCount(kAdClickLog), 1);
    EXPECT_EQ(host.openedUrls(), std::vector<std::string>{click});
    EXPECT_TRUE(h->audio().events().empty());
    EXPECT_FALSE(map->frozen);
    EXPECT_EQ(map->closingTarget, SceneMap::kToMenu);
    // It does not look at the freeze: it still acts once the map is closing.
    map->ButtonBackCallback(nullptr);
    ASSERT_TRUE(map->frozen);
    // Activated directly, so the result does not depend on whether a frozen map still lets touches
    // through.
    map->buttonAd->activate();
    EXPECT_EQ(traceCount(kAdClickLog), 2);
    EXPECT_EQ(host.openedUrls(), (std::vector<std::string>{click, click}));
    EXPECT_EQ(map->closingTarget, SceneMap::kToMenu);
}

// ---------------------------------------------------------------- without assets

class SceneMapBareTest : public MapFixture {
protected:
    // Same width as the default, so missing pictures and sounds are the one difference from the
    // other tests.
    SceneMapBareTest() : MapFixture(1366.f, false) {}
};

TEST_F(SceneMapBareTest, BuildsBobsAndLeadsOnWithoutPicturesOrSounds) {
    // The ad's own picture is there but its button frame is not.
    ASSERT_TRUE(testsupport::writeFixturePng(RuvelInternalAds::getAdImagePath(1), 40, 40));
    const double start = h->now();
    open();
    ASSERT_NE(map, nullptr);
    ASSERT_NE(map->buttonAd, nullptr);
    // The first topic reaches its peak of 10 after 1.2 s, which shows that the bobbing does not
    // need the pictures.
    runUntilTime(start + 1.2);
    EXPECT_NEAR(button(1)->getPositionY(), kTopics[0].y + 10.f, 0.1f);
    map->buttonAd->activate();
    // A missing title voice is skipped; the lesson opens all the same.
    map->ButtonRukunIslamCallback(nullptr);
    EXPECT_EQ(map->closingTarget, 1);
    ASSERT_TRUE(reaches(kTopics[0].lesson, 0.5 + 3 * kFrame));
    h->seconds(1.0);
    h->back();
    ASSERT_TRUE(reaches("SceneMap", 0.5 + 3 * kFrame));
    // This is a new map; the fixture's pointer still refers to the one left for the lesson and
    // must not be used here.
    h->layerAs<SceneMap>()->ButtonBackCallback(nullptr);
    EXPECT_TRUE(reaches("SceneMenu", 0.5 + 3 * kFrame));
}

}  // namespace
