#pragma once
// Shared set-up of the quiz tests: the screen metrics of a 1366 x 768 window, one texture
// pack with every picture of the chooser, the quizzes and the star dialog, the sounds they
// play (so the recording shows them), a mascot figure, and helpers to open the screens,
// read the sound record with its times, and find what runs.

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "ads/RuvelAds.h"
#include "ads/RuvelInternalAds.h"
#include "app/Director.h"
#include "app/GLView.h"
#include "audio/AudioEngine.h"
#include "base/Random.h"
#include "core/GameFixture.h"
#include "core/RuvelDB.h"
#include "games/DialogResultBintang.h"
#include "games/QuizContent.h"
#include "games/SceneGameCepatTepat.h"
#include "games/ScenePilihBermain.h"
#include "scene/Scene.h"
#include "scene/Transition.h"
#include "sprites/Sprite.h"
#include "support/FixturePack.h"

namespace quiztest {

constexpr double kFrame = testsupport::Harness::kFrame;
// A delay started in a frame takes its first step in the next one: a frame or so either way.
constexpr double kSlack = 2.5 * kFrame;
constexpr int kItemSide = 120;
constexpr int kGameButtonW = 240, kGameButtonH = 220;
constexpr int kAdW = 130, kAdH = 140;
constexpr const char* kPackage = "com.example.quiz";
constexpr const char* kPromoOrigin = "https://promo.example.test";

inline std::vector<testsupport::FixtureFrame> quizFrames() {
    std::vector<testsupport::FixtureFrame> f = {
        {"SceneBermain/BGSceneBermain.png", 64, 48},
        {"SceneBermain/PanelWaktu.png", 240, 100},
        {"SceneBermain/PanelSkor.png", 240, 100},
        {"SceneBermain/PanelSoal.png", 960, 96},
        {"SceneBermain/ButtonRepeatVoice1.png", 90, 90},
        {"ButtonBack1.png", 100, 100},
        {"PanelBintang.png", 200, 80},
        {"Bintang.png", 100, 95},
        {"ButtonHome.png", 100, 100},
        {"ButtonReplay.png", 100, 100},
        {"ButtonHome1.png", 80, 80},
        {"ButtonHome2.png", 80, 80},
        {"ScenePilihBermain/BGScenePilihBermain.png", 64, 48},
        {"ScenePilihBermain/TextPilihBermain.png", 560, 80},
        {"ScenePilihBermain/ButtonGameAd2.png", kAdW, kAdH},
    };
    for (int k = 1; k <= 6; ++k)
        f.push_back({"ScenePilihBermain/ButtonBermain" + std::to_string(k) + ".png", kGameButtonW, kGameButtonH});
    return f;
}

// The item pictures, one small pack per category so no sheet grows too wide.
inline std::vector<testsupport::FixtureFrame> itemFrames(int category) {
    std::vector<testsupport::FixtureFrame> f;
    for (const std::string& name : QuizContent::itemPictures(category))
        f.push_back({"SceneBermain/" + name + ".png", kItemSide, kItemSide});
    return f;
}

// Every sound the chooser, the quiz and the dialog may play.
inline std::vector<std::string> quizSounds() {
    std::vector<std::string> s = {"sfx/touch",     "sfx/pop",          "sfx/right",   "sfx/wrong",
                                  "sfx/timetick",  "sfx/timesover",    "sfx/whoof",   "sfx/title_pilih_bermain",
                                  "sfx/cheers",    "sfx/stage_complete", "sfx/cring3"};
    for (int i = 1; i <= 3; ++i) s.push_back("sfx/starhit" + std::to_string(i));
    for (int i = 0; i <= 4; ++i) s.push_back("sfx/voices_id/result_" + std::to_string(i));
    for (int k = 1; k <= 6; ++k) {
        s.push_back("sfx/voices_id/title_bermain_" + std::to_string(k));
        s.push_back(QuizContent::introVoice(k));
        for (const std::string& item : QuizContent::itemSounds(k)) s.push_back(item);
    }
    for (int i = 1; i <= 10; ++i) {
        s.push_back("sfx/voices_id/malaikat_tugas_" + std::to_string(i));
        s.push_back("sfx/malaikat_nama_" + std::to_string(i));
    }
    for (int i = 1; i <= 7; ++i) s.push_back("sfx/voices_id/hari_" + std::to_string(i));
    return s;
}

// A one-bone figure with the five result animations, each holding its pose.
inline std::string mascotJson() {
    std::string json = R"({"bones": [{"name": "root"}], "slots": [{"name": "body", "bone": "root", "attachment": "box"}],)"
                       R"("skins": {"default": {"body": {"box": {"width": 200, "height": 200}}}}, "animations": {)";
    const char* names[] = {"ResultCobaLagi", "ResultBagus", "ResultHebat", "ResultLuarBiasa", "ResultPintar"};
    for (std::size_t i = 0; i < 5; ++i) {
        if (i) json += ", ";
        json += std::string("\"") + names[i] +
                R"(": {"bones": {"root": {"rotate": [{"time": 0, "angle": 0}, {"time": 1, "angle": 0}]}}})";
    }
    return json + "}}";
}

inline std::string mascotAtlas() {
    return "TupoResult.png\nsize: 200,200\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\nbox\n"
           "  rotate: false\n  xy: 0, 0\n  size: 200, 200\n  orig: 200, 200\n  offset: 0, 0\n  index: -1\n";
}

class QuizFixture : public GameTest {
protected:
    explicit QuizFixture(bool assets = true) : GameTest(1366.f, 768.f) {
        h->view()->setDesignResolutionSize(1366.f, 768.f, engine::ResolutionPolicy::FIXED_HEIGHT);
        GlobalVar::winSize = engine::Vec2(1366.f, 768.f);
        GlobalVar::relativeSize = engine::Vec2((1366.f - 1024.f) / 2.f, 0.f);
        SceneGameCepatTepat::kategori = 1;
        RuvelAds::_AdServiceID = 0;
        RuvelAds::_allowBanner = true;
        RuvelAds::_isFirstAd = false;
        RuvelInternalAds::_packageName = kPackage;
        ::setenv("ZORVANPELKARO_CROSS_PROMO_URL", kPromoOrigin, 1);
        RuvelInternalAds::viewLogSender = [this](const std::string& url) { views.push_back(url); };
        if (!assets) return;
        h->addPack("Quiz", quizFrames());
        RuvelRes::loadTexturePack("Quiz");
        for (int k = 1; k <= 6; ++k) {
            const std::string pack = "QuizItems" + std::to_string(k);
            h->addPack(pack, itemFrames(k));
            RuvelRes::loadTexturePack(pack);
        }
        for (const std::string& s : quizSounds()) h->addSound(s);
        h->addAsset("spine/TupoResult.json", mascotJson());
        h->addAsset("spine/TupoResult.atlas", mascotAtlas());
        h->addPicture("spine/TupoResult.png", 200, 200);
        h->addPicture("particles/Partikel1.png", 32, 32);
    }
    ~QuizFixture() override {
        engine::Random::shared().clearScript();
        SceneGameCepatTepat::kategori = 1;
        RuvelAds::_isFirstAd = true;
        RuvelAds::_allowBanner = true;
        engine::Director::getInstance()->setDepthTest(false);
    }

    float rel() const { return GlobalVar::relativeSize.x; }

    // A fresh screen of class T as the running scene, its first frame run.
    template <class T>
    T* open(engine::Scene* (*make)()) {
        engine::Scene* next = make();
        engine::Director* d = engine::Director::getInstance();
        if (h->scene())
            d->replaceScene(next);
        else
            d->runWithScene(next);
        h->frames(1);
        return h->layerAs<T>();
    }
    SceneGameCepatTepat* openQuiz(int category) {
        SceneGameCepatTepat::kategori = category;
        opened = h->now();
        quiz = open<SceneGameCepatTepat>(&SceneGameCepatTepat::scene);
        return quiz;
    }
    ScenePilihBermain* openChooser() {
        opened = h->now();
        chooser = open<ScenePilihBermain>(&ScenePilihBermain::scene);
        return chooser;
    }

    // Runs until the running screen is of this class; true when it came in time.
    bool reaches(const std::string& description, double seconds) {
        return h->runUntil(
            [&] {
                engine::Node* l = h->layer();
                return l && l->getDescription() == description;
            },
            seconds);
    }
    void runUntilTime(double t) {
        if (t > h->now()) h->seconds(t - h->now());
    }
    // Runs until the quiz takes answers (or `seconds` pass); true when it does.
    bool untilAnswering(double seconds = 12.0) {
        return h->runUntil([&] { return !quiz->frozen; }, seconds);
    }

    static engine::Vec2 centreOf(const engine::Node* n) {
        return n->convertToWorldSpace(engine::Vec2(n->getContentSize().width / 2.f, n->getContentSize().height / 2.f));
    }
    // A tap whose press and release fall in one frame.
    void tapNow(const engine::Node* n) {
        h->touchDown(centreOf(n));
        h->touchUp(centreOf(n));
    }
    // The choice (0-based) showing the answer, or one that does not.
    int rightChoice() const {
        for (int j = 0; j < 3; ++j)
            if (quiz->choiceSprites[static_cast<std::size_t>(j)]->getTag() == quiz->answer) return j;
        return -1;
    }
    int wrongChoice() const { return (rightChoice() + 1) % 3; }
    void tapChoice(int j) { tapNow(quiz->choiceSprites[static_cast<std::size_t>(j)]); }

    std::vector<double> startTimes(const std::string& sound) const {
        std::vector<double> out;
        for (const engine::AudioEvent& e : h->audio().events())
            if (e.kind == engine::AudioEvent::Kind::PlayEffect && e.path == sound + ".ogg") out.push_back(e.time);
        return out;
    }
    int playedCount(const std::string& sound) const { return static_cast<int>(startTimes(sound).size()); }
    int hostCalls(const std::string& brief) const {
        const auto t = host.trace();
        return static_cast<int>(std::count(t.begin(), t.end(), brief));
    }
    int methodCalls(const std::string& method) const {
        int n = 0;
        for (const auto& c : host.calls()) n += c.method == method;
        return n;
    }

    SceneGameCepatTepat* quiz = nullptr;
    ScenePilihBermain* chooser = nullptr;
    double opened = 0.0;
    std::vector<std::string> views;
};

constexpr const char* kInterstitialOff = "AdMobInterstitialAdsWrapper.showInterstitialAds(Z)V boolean 0";
constexpr const char* kInterstitialOn = "AdMobInterstitialAdsWrapper.showInterstitialAds(Z)V boolean 1";

}  // namespace quiztest
