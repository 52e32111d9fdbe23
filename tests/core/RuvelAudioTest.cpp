/*
 * Drives RuvelAudio against a recording backend that notes each sound, music and volume request
 * instead of playing it. Effects are looked up among the registered sounds and then in the voice
 * folder of the current language, so tests add their sounds before playing them. Music tests read
 * the start and stop events in order. Volume ramps run as actions on a layer, which is why those
 * tests start a scene and advance the clock by frames or seconds.
 */
#include "core/RuvelAudio.h"

#include "app/Director.h"
#include "audio/AudioEngine.h"
#include "base/Random.h"
#include "core/GameFixture.h"
#include "scene/Layer.h"
#include "scene/Scene.h"
#include "storage/UserDefault.h"

#include <limits>

using engine::AudioEvent;
using engine::RecordingAudioBackend;

namespace {

class RuvelAudioTest : public GameTest {
protected:
    // Keeps only music starts and stops, so effects and volume changes don't disturb the counts.
    std::vector<AudioEvent> musicEvents() const {
        std::vector<AudioEvent> out;
        for (const auto& e : h->audio().events())
            if (e.kind == AudioEvent::Kind::PlayMusic || e.kind == AudioEvent::Kind::StopMusic) out.push_back(e);
        return out;
    }
    // The ramp advances only while its layer belongs to the running scene. The first frame brings
    // the scene up before the test starts timing.
    engine::Layer* runLayer() {
        auto* scene = engine::Scene::create();
        auto* layer = engine::Layer::create();
        scene->addChild(layer, 0, 1);
        engine::Director::getInstance()->runWithScene(scene);
        h->frames(1);
        return layer;
    }
};

TEST_F(RuvelAudioTest, EffectsFallBackToVoicesAndMissingOnesAreSkipped) {
    h->addSound("sfx/touch");
    h->addSound("sfx/voices_id/title1");
    h->addSound("sfx/voices_id/ulul_azmi1");
    h->addSound("sfx/voices_id/a.b");
    struct Case {
        const char* call;
        std::string name;
        std::string played;  // empty: nothing played
    };
    // A name not found as given is retried in the voice folder: "sfx/title1" becomes
    // "sfx/voices_id/title1.ogg", as the fixture sets language 0. The dot in "a.b" must not be
    // taken for an extension. "ab" and the empty name are shorter than the "sfx/" prefix and must
    // be refused without reading past their end.
    const Case cases[] = {
        {"effect", "sfx/touch", "sfx/touch.ogg"},
        {"effect", "sfx/title1", "sfx/voices_id/title1.ogg"},
        {"voice", "sfx/ulul_azmi1", "sfx/voices_id/ulul_azmi1.ogg"},
        {"effect", "sfx/ulul_azmi1", "sfx/voices_id/ulul_azmi1.ogg"},
        {"voice", "sfx/a.b", "sfx/voices_id/a.b.ogg"},
        {"voice", "sfx/nothing", ""},
        {"effect", "sfx/nothing", ""},
        {"voice", "ab", ""},
        {"voice", "", ""},
    };
    for (const Case& c : cases) {
        // Both recordings are cleared for each case, so a sound or a log line from the previous
        // case can't satisfy the checks.
        h->audio().clear();
        engine::log::clearCaptured();
        unsigned id = std::string(c.call) == "effect" ? RuvelAudio::playEffect(c.name, false)
                                                      : RuvelAudio::playVoice(c.name);
        auto played = h->played();
        if (c.played.empty()) {
            EXPECT_EQ(id, RuvelAudio::kNoSound) << c.name;
            EXPECT_TRUE(played.empty()) << c.name;
            EXPECT_TRUE(h->logged("path/format salah")) << c.name;
        } else {
            EXPECT_NE(id, RuvelAudio::kNoSound) << c.name;
            ASSERT_EQ(played.size(), 1u) << c.name;
            EXPECT_EQ(played[0], c.played) << c.name;
            EXPECT_FALSE(h->audio().events().back().loop);
        }
    }
}

TEST_F(RuvelAudioTest, EnglishVoicesComeFromTheirOwnFolder) {
    h->addSound("sfx/voices_en/title2");
    // Language 1 switches the fallback folder from voices_id to voices_en.
    GlobalVar::language = 1;
    RuvelAudio::playEffect("sfx/title2");
    EXPECT_EQ(h->played(), std::vector<std::string>{"sfx/voices_en/title2.ogg"});
}

TEST_F(RuvelAudioTest, EffectSwitchOffSilencesEffectsAndVoices) {
    h->addSound("sfx/touch");
    h->addSound("sfx/voices_id/title1");
    // One switch covers both kinds of sound. The sounds are registered here, so silence can only
    // come from the switch, and reading the key with a default of true proves that false was
    // really stored.
    RuvelAudio::setEffectEnabled(false);
    EXPECT_EQ(RuvelAudio::playEffect("sfx/touch"), RuvelAudio::kNoSound);
    EXPECT_EQ(RuvelAudio::playEffect("sfx/title1"), RuvelAudio::kNoSound);
    EXPECT_EQ(RuvelAudio::playVoice("sfx/title1"), RuvelAudio::kNoSound);
    EXPECT_TRUE(h->played().empty());
    EXPECT_FALSE(h->store().getBoolForKey("EFFECT", true));
}

TEST_F(RuvelAudioTest, WithoutAutoLanguageEffectsAreHandedOverUnchecked) {
    // With the language lookup off, the existence check goes too: the missing sound is passed on
    // with its extension, and its loop flag is kept.
    RuvelAudio::setAutoLanguage(false);
    RuvelAudio::playEffect("sfx/absent", true);
    ASSERT_EQ(h->played(), std::vector<std::string>{"sfx/absent.ogg"});
    EXPECT_TRUE(h->audio().events().back().loop);
}

TEST_F(RuvelAudioTest, PathsLongerThanAnyFixedBufferWork) {
    std::string longName = "sfx";
    // Ten parts of 151 characters after "sfx" give a path of 1513 characters.
    for (int i = 0; i < 10; ++i) longName += "/" + std::string(150, static_cast<char>('a' + i));
    h->addSound(longName);
    RuvelAudio::playEffect(longName);
    EXPECT_EQ(h->played(), std::vector<std::string>{longName + ".ogg"});
}

TEST_F(RuvelAudioTest, MainThemeStartsOnlyWhenNothingPlaysAndMusicIsOn) {
    RuvelAudio::playMainTheme();
    ASSERT_EQ(musicEvents().size(), 1u);
    EXPECT_EQ(musicEvents()[0].path, "sfx/theme.ogg");
    EXPECT_TRUE(musicEvents()[0].loop);
    RuvelAudio::playMainTheme();  // already playing: untouched
    EXPECT_EQ(musicEvents().size(), 1u);

    // Music is stopped first so that the switch alone explains why the theme doesn't start again.
    RuvelAudio::stopBackgroundMusic();
    RuvelAudio::setMusicEnabled(false);
    h->audio().clear();
    RuvelAudio::playMainTheme();
    EXPECT_TRUE(musicEvents().empty());
    EXPECT_FALSE(RuvelAudio::isBackgroundMusicPlaying());
}

TEST_F(RuvelAudioTest, GameThemeRestartsWithARandomTrack) {
    RuvelAudio::playMainTheme();
    h->audio().clear();
    // Fixes the next draw at 3, so the range 1 to 4 must choose gameplay3.
    engine::Random::shared().scriptInts({3});
    RuvelAudio::playGameTheme(1, 4);
    auto events = musicEvents();
    // Unlike the main theme, the game theme doesn't leave running music alone: it stops it and
    // then starts the new track.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, AudioEvent::Kind::StopMusic);
    EXPECT_EQ(events[1].path, "sfx/gameplay3.ogg");
    EXPECT_TRUE(events[1].loop);

    for (int i = 0; i < 50; ++i) {
        RuvelAudio::playGameTheme(1, 4);
        const std::string& path = h->audio().musicPath();
        // Comparing as text works because the track numbers have a single digit.
        ASSERT_TRUE(path >= "sfx/gameplay1.ogg" && path <= "sfx/gameplay4.ogg") << path;
    }
    // A single number names the track directly, and no number selects the file without one.
    RuvelAudio::playGameTheme(2);
    EXPECT_EQ(h->audio().musicPath(), "sfx/gameplay2.ogg");
    RuvelAudio::playGameTheme();
    EXPECT_EQ(h->audio().musicPath(), "sfx/gameplay.ogg");

    RuvelAudio::setMusicEnabled(false);
    h->audio().clear();
    RuvelAudio::playGameTheme(1, 4);
    EXPECT_TRUE(musicEvents().empty());
}

TEST_F(RuvelAudioTest, VolumeRampStepsEverySixHundredthsOfASecond) {
    engine::Layer* layer = runLayer();
    struct Case {
        float duration, target;
        std::vector<float> steps;
    };
    // Steps are 0.06 s apart: 0.3 s makes 5 steps, each changing the volume by (1 - 0.5) / 5 =
    // 0.1. Durations below one step, or negative, still make a single step that goes straight to
    // the target.
    const Case cases[] = {
        {0.3f, 0.5f, {0.9f, 0.8f, 0.7f, 0.6f, 0.5f}},
        {0.05f, 0.f, {0.f}},
        {-1.f, 0.25f, {0.25f}},
    };
    for (const Case& c : cases) {
        // The start volume is set before the recording is cleared, otherwise it would count as a
        // ramp step.
        engine::AudioEngine::getInstance()->setBackgroundMusicVolume(1.f);
        h->audio().clear();
        double start = h->now();
        RuvelAudio::setVolume(layer, c.duration, c.target);
        EXPECT_EQ(RuvelAudio::totalUpdate, static_cast<int>(c.steps.size()));
        // The additional 0.2 s would reveal a step too many.
        h->seconds(0.06 * c.steps.size() + 0.2);
        std::vector<AudioEvent> sets;
        for (const auto& e : h->audio().events())
            if (e.kind == AudioEvent::Kind::SetMusicVolume) sets.push_back(e);
        ASSERT_EQ(sets.size(), c.steps.size()) << c.duration;
        for (std::size_t i = 0; i < sets.size(); ++i) {
            EXPECT_NEAR(sets[i].value, c.steps[i], 1e-4) << c.duration << " step " << i;
            // Each step lands on the first frame at or after its time, counted from the
            // ramp's first frame.
            double due = 0.06 * static_cast<double>(i + 1);
            EXPECT_GE(sets[i].time - start, due) << c.duration << " step " << i;
            EXPECT_LE(sets[i].time - start, due + 2.0 / 60) << c.duration << " step " << i;
        }
    }
    EXPECT_TRUE(h->logged("Diff = 0.100000"));
    EXPECT_TRUE(h->logged("Volume = "));
}

TEST_F(RuvelAudioTest, AHugeRampDurationIsCappedAtTenMinutesOfSteps) {
    engine::Layer* layer = runLayer();
    // The cap is 10000 steps of 0.06 s, which is 600 s. Even 1000 s would need more than 16000
    // steps, and the larger values would not fit an int.
    for (float duration : {1e12f, 3.0e38f, 1000.f}) {
        engine::AudioEngine::getInstance()->setBackgroundMusicVolume(1.f);
        RuvelAudio::setVolume(layer, duration, 0.f);
        EXPECT_EQ(RuvelAudio::totalUpdate, 10000) << duration;
        // Ends this ramp before the next case, so that two ramps never work on the volume
        // together.
        layer->stopAllActions();
    }
    // An infinite duration is not capped but treated as a single step.
    RuvelAudio::setVolume(layer, std::numeric_limits<float>::infinity(), 0.f);
    EXPECT_EQ(RuvelAudio::totalUpdate, 1);
}

TEST_F(RuvelAudioTest, VolumeRampEndsWithItsLayersActions) {
    engine::Layer* layer = runLayer();
    engine::AudioEngine::getInstance()->setBackgroundMusicVolume(1.f);
    // Ten steps of 0.1 are planned. Two of them have run when the layer is cleaned up, so the
    // volume must stay at 0.8 during the following second.
    RuvelAudio::setVolume(layer, 0.6f, 0.f);
    h->frames(10);  // two steps: at 0.06 s and 0.12 s after the ramp's first frame
    GlobalVar::layerCleanup(layer);
    h->seconds(1.0);
    EXPECT_NEAR(engine::AudioEngine::getInstance()->getBackgroundMusicVolume(), 0.8f, 1e-4);
}

TEST_F(RuvelAudioTest, EffectIdListRemovesFirstMatchOnly) {
    // The repeated 4 shows that one call removes one entry, and removing an unknown id changes
    // nothing.
    RuvelAudio::_EffectsID = {4, 7, 4};
    RuvelAudio::removeEffect(4);
    EXPECT_EQ(RuvelAudio::_EffectsID, (std::vector<int>{7, 4}));
    RuvelAudio::removeEffect(9);
    EXPECT_EQ(RuvelAudio::_EffectsID.size(), 2u);
}

TEST_F(RuvelAudioTest, PreloadAndUnloadAddTheExtension) {
    RuvelAudio::preloadEffect("sfx/zorvan");
    // Unloading must use the same path as preloading, or the sound would stay loaded.
    RuvelAudio::unloadEffect("sfx/zorvan");
    auto events = h->audio().events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, AudioEvent::Kind::Preload);
    EXPECT_EQ(events[0].path, "sfx/zorvan.ogg");
    EXPECT_EQ(events[1].kind, AudioEvent::Kind::Unload);
}

}  // namespace
