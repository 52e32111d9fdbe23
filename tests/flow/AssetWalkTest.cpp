// Plays the repository's tour headless on the generated placeholder pack and checks that
// every picture, frame, font, sound and skeleton the screens asked for was there: a name
// that the code uses and the manifest lacks fails here.

#include <filesystem>

#include "app/Director.h"
#include "app/MessageBox.h"
#include "app/Tour.h"
#include "base/FileUtils.h"
#include "base/MissingAssets.h"
#include "core/AppDelegate.h"
#include "core/GameFixture.h"
#include "host/HostValue.h"

using namespace engine;

namespace {

// Drives the tour through the harness; screenshots are not drawn.
class HarnessDriver : public platform::TourDriver {
public:
    explicit HarnessDriver(testsupport::Harness& harness) : _h(harness) {}
    void advance(float seconds) override { Director::getInstance()->mainLoop(seconds); }
    void touchDown(const Vec2& p) override { _h.touchDown(p); }
    void touchMove(const Vec2& p) override { _h.touchMove(p); }
    void touchUp(const Vec2& p) override { _h.touchUp(p); }
    void backDown() override { _h.backPressed(); }
    void backUp() override { _h.backReleased(); }
    bool screenshot(const std::string&) override { return true; }
    bool ended() const override { return Director::getInstance()->hasEnded(); }

private:
    testsupport::Harness& _h;
};

// The screens the tour must reach, one a line.
const char* const kScreensReached[] = {
    "SceneSplash",
    "SceneLoadingNew",
    "SceneMenu",
    "ScenePromo",
    "SceneMap",
    "Scene1RukunIslam1",
    "Scene1RukunIslam2",
    "Scene2RukunIman1",
    "Scene2RukunIman2",
    "Scene3MalaikatdanTugasnya1",
    "Scene3MalaikatdanTugasnya2",
    "Scene4HurufArab1",
    "Scene4HurufArab2",
    "Scene5AngkaArab1",
    "Scene5AngkaArab2",
    "Scene6Nabi1",
    "Scene6Nabi2",
    "Scene7NabiUlulAzmi",
    "Scene8KhulafaurRasyidin1",
    "Scene8KhulafaurRasyidin2",
    "Scene9AsmaulHusna1",
    "Scene9AsmaulHusna2",
    "Scene10BulandalamIslam1",
    "Scene10BulandalamIslam2",
    "Scene11HaridalamIslam1",
    "Scene11HaridalamIslam2",
    "Scene12TataCaraWudhu0",
    "Scene12TataCaraWudhu1",
    "Scene12TataCaraWudhu2a",
    "Scene12TataCaraWudhu2b",
    "Scene12TataCaraWudhu3",
    "Scene13TataCaraShalat0",
    "Scene13TataCaraShalat1",
    "Scene13TataCaraShalat2",
    "Scene14Dzikir",
    "ScenePilihBermain",
    "Tebak Hari dalam Islam",
    "DialogResultBintang",
    "ScenePersetujuan",
    "SceneSetting",
    "SceneMore",
    "SceneExit",
    "SceneBye",
};

class AssetWalkTest : public GameTest {};

TEST_F(AssetWalkTest, EveryAssetTheTourReachesIsInThePack) {
    ASSERT_TRUE(std::filesystem::is_regular_file(std::string(ZP_ASSET_ROOT) + ".assetgen-stamp"))
        << "the asset pack is not generated; build the `assets` target";
    FileUtils::getInstance().setAssetRoot(ZP_ASSET_ROOT);
    MissingAssets::clear();
    platform::clearMessageBoxes();

    platform::Tour tour;
    std::string error;
    ASSERT_TRUE(platform::loadTour(ZP_TOUR_FILE, tour, error)) << error;
    AppDelegate app;
    app.initGLContextAttrs();
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    HarnessDriver driver(*h);
    platform::TourResult result = platform::playTour(tour, driver, h->writablePath() + "shots", 1.f / 60.f);
    ASSERT_TRUE(result.ok) << result.error;

    for (const auto& e : MissingAssets::entries())
        ADD_FAILURE() << "missing " << MissingAssets::kindName(e.kind) << ": " << e.name;
    // The walk went where the tour says.
    std::vector<std::string> screens;
    for (const auto& call : host.calls())
        if (call.method == "logScreen" && !call.args.empty()) screens.push_back(host::describe(call.args[0]));
    // Joined by hand: gtest's printer shortens long lists.
    std::string all;
    for (const std::string& s : screens) all += s + " ";
    for (const char* screen : kScreensReached)
        EXPECT_NE(all.find(screen), std::string::npos) << screen << " not reached: " << all;
    // Headless, the catalogue cannot load: one message box.
    EXPECT_EQ(platform::shownMessageBoxes().size(), 1u);
    // The tour ends on the way out: the goodbye ends the game.
    EXPECT_TRUE(Director::getInstance()->hasEnded());
    EXPECT_EQ(screens.back(), "\"SceneBye\"");
}

}  // namespace
