#pragma once
// Shared fixture of the lesson tests: a visible width chosen per test (the screen metrics
// are set directly, so a width that is not a whole number works too), a pack with the
// pictures of the pillar lessons at their real sizes, their sounds, and helpers to drive
// the scenes by time and read back what was heard and which scene comes next.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ads/RuvelAds.h"
#include "app/Director.h"
#include "audio/RecordingAudioBackend.h"
#include "core/GameFixture.h"
#include "scene/Scene.h"
#include "scene/Transition.h"
#include "sprites/Sprite.h"

namespace lessontest {

constexpr double kFrame = testsupport::Harness::kFrame;
// A step started in one frame takes its first step in the next: one frame either way.
constexpr double kSlack = 1.5 * kFrame;

// Sizes as the game's pictures have them; the backdrop's do not matter and stay small.
inline std::vector<testsupport::FixtureFrame> pillarFrames(int itemWidth = 110) {
    std::vector<testsupport::FixtureFrame> f = {
        {"Background.png", 64, 48},      {"Awan.png", 64, 32},           {"Pulau1.png", 64, 32},
        {"Pulau2.png", 64, 32},          {"Pulau3.png", 64, 32},         {"Laut.png", 64, 20},
        {"PanelTitle.png", 620, 110},    {"PanelDialog.png", 880, 520},  {"TitleRukunIslam.png", 560, 80},
        {"ButtonBack1.png", 90, 90},     {"ButtonBack2.png", 90, 90},    {"ButtonMode1.png", 90, 90},
        {"ButtonMode2.png", 90, 90},     {"ButtonNext1.png", 90, 110},   {"ButtonNext2.png", 90, 110},
        {"ButtonPrevious1.png", 90, 110}, {"ButtonPrevious2.png", 90, 110},
    };
    for (int k = 1; k <= 5; ++k) {
        f.push_back({"RukunIslamNomor" + std::to_string(k) + ".png", itemWidth, 300});
        f.push_back({"RukunIslam" + std::to_string(k) + ".png", 360, 400});
    }
    return f;
}

// What was heard, in order: "stop" for a stop of all effects, else the sound's base name
// ("touch", "rukun2", "rukun1_add").
struct Heard {
    double time;
    std::string what;
};

class LessonFixture : public GameTest {
protected:
    explicit LessonFixture(float width = 1366.f, bool pictures = true, int itemWidth = 110) {
        GlobalVar::winSize = engine::Vec2(width, 768.f);
        GlobalVar::relativeSize = engine::Vec2((width - 1024.f) / 2.f, 0.f);
        RuvelAds::_AdServiceID = 0;
        RuvelAds::_isFirstAd = false;
        if (pictures) {
            h->addPack("Lessons", pillarFrames(itemWidth));
            RuvelRes::loadTexturePack("Lessons");
        }
        h->addSound("sfx/touch");
        h->addSound("sfx/rukun1_add");
        h->addSound("sfx/voices_id/rukun_quest");
        for (int k = 1; k <= 5; ++k) h->addSound("sfx/voices_id/rukun" + std::to_string(k));
    }
    ~LessonFixture() override { RuvelAds::_isFirstAd = true; }

    float rel() const { return GlobalVar::relativeSize.x; }
    float width() const { return GlobalVar::winSize.x; }
    float centre() const { return rel() + 512.f; }

    // Runs a fresh scene of T. Its clock starts when the actions it started while being
    // built take their first step: the scene runs from the frame after it was built and
    // its actions step from the frame after that, so sounds it started while being built
    // lie two frames before. A scene already running (idle) is replaced without a
    // transition.
    template <class T>
    T* run() {
        engine::Scene* scene = T::scene();
        if (h->scene())
            engine::Director::getInstance()->replaceScene(scene);
        else
            engine::Director::getInstance()->runWithScene(scene);
        h->frames(1);
        start = h->now() + kFrame;
        return h->layerAs<T>();
    }
    // Seconds on the scene's clock.
    double elapsed() const { return h->now() - start; }
    // Frames until `t` on the scene's clock.
    void runTo(double t) {
        while (elapsed() + 1e-9 < t) h->frames(1);
    }

    static engine::Vec2 centreOf(const engine::Node* n) {
        const engine::Rect box = n->getBoundingBox();
        return {box.getMidX(), box.getMidY()};
    }
    // A finger on the node's centre, released a frame later (buttons act on release).
    void tapOn(const engine::Node* n) { h->tap(centreOf(n)); }
    // A tap whose release falls at `t` seconds after the scene was built.
    void tapAt(double t, const engine::Node* n) {
        runTo(t - kFrame);
        tapOn(n);
    }

    std::vector<Heard> heard(double from = -1.0) const {
        std::vector<Heard> out;
        for (const engine::AudioEvent& e : h->audio().events()) {
            if (e.time - start < from - 1e-9) continue;
            if (e.kind == engine::AudioEvent::Kind::StopAll) out.push_back({e.time - start, "stop"});
            if (e.kind != engine::AudioEvent::Kind::PlayEffect) continue;
            std::string name = e.path.substr(e.path.rfind('/') + 1);
            out.push_back({e.time - start, name.substr(0, name.rfind('.'))});
        }
        return out;
    }
    std::vector<std::string> heardNames(double from = -1.0) const {
        std::vector<std::string> out;
        for (const Heard& x : heard(from)) out.push_back(x.what);
        return out;
    }
    // Start times of one sound.
    std::vector<double> timesOf(const std::string& what) const {
        std::vector<double> out;
        for (const Heard& x : heard())
            if (x.what == what) out.push_back(x.time);
        return out;
    }
    int count(const std::string& what) const { return static_cast<int>(timesOf(what).size()); }

    // The transition under way, if any, and the screen it brings in.
    engine::TransitionScene* transition() const { return dynamic_cast<engine::TransitionScene*>(h->scene()); }
    std::string incoming() const {
        engine::TransitionScene* t = transition();
        if (!t || !t->getInScene()) return "";
        engine::Node* in = t->getInScene()->getChildByTag(1);
        return in ? in->getDescription() : "";
    }
    template <class T>
    T* incomingAs() const {
        engine::TransitionScene* t = transition();
        return t && t->getInScene() ? dynamic_cast<T*>(t->getInScene()->getChildByTag(1)) : nullptr;
    }
    // Frames until no transition runs any more.
    void finishTransition() {
        h->runUntil([this] { return transition() == nullptr; }, 2.0);
        start = h->now();
    }

    int interstitialRequests() const {
        int n = 0;
        for (const auto& c : host.calls()) n += c.method == "showInterstitialAds";
        return n;
    }
    bool logged(const std::string& screen) const {
        for (const std::string& line : host.trace())
            if (line.find("logScreen") != std::string::npos && line.find('"' + screen + '"') != std::string::npos)
                return true;
        return false;
    }

    double start = 0.0;
};

inline const float kWidths[] = {1024.f, 1228.8f, 1366.f};

inline std::string widthName(const ::testing::TestParamInfo<float>& info) {
    std::string s = std::to_string(static_cast<int>(std::lround(info.param * 10.f)));
    return "W" + s.substr(0, s.size() - 1) + "_" + s.substr(s.size() - 1);
}

}  // namespace lessontest
