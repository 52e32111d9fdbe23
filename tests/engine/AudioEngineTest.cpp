/*
 * Tests the audio layer without producing sound, using a backend that logs each call as an event
 * and tracks the state of music and effects. The first group drives that backend directly: ids,
 * event details, timestamps, music and effect states, and volume limits. The second group goes
 * through the AudioEngine singleton, with a fresh recording backend installed for each test, and
 * checks what reaches it. Because the engine outlives each test, the fixture swaps the backend
 * back out afterwards.
 */
#include <gtest/gtest.h>

#include "audio/AudioEngine.h"
#include "audio/RecordingAudioBackend.h"

#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace engine;
using Kind = AudioEvent::Kind;
using MusicState = RecordingAudioBackend::MusicState;
using EffectState = RecordingAudioBackend::EffectState;

namespace {

// Reduces the log to its kinds, so a whole call sequence can be compared in one expectation.
std::vector<Kind> kinds(const RecordingAudioBackend& b) {
    std::vector<Kind> out;
    for (const AudioEvent& e : b.events()) out.push_back(e.kind);
    return out;
}

TEST(RecordingAudioBackend, EffectIdsCountUpAndAreNeverInvalid) {
    // Ids are counted per backend: a new one starts at 1, which is why the loop can expect id to
    // equal i.
    RecordingAudioBackend b;
    std::set<unsigned> ids;
    for (unsigned i = 1; i <= 50; ++i) {
        unsigned id = b.playEffect("pop.wav", false, 1.f, 0.f, 1.f);
        EXPECT_EQ(id, i);
        ids.insert(id);
    }
    EXPECT_EQ(ids.size(), 50u);
    EXPECT_EQ(ids.count(kInvalidSoundId), 0u);
    // The invalid id is the largest unsigned value, far from the low numbers a counter starting at
    // 1 hands out.
    EXPECT_EQ(kInvalidSoundId, ~0u);
}

TEST(RecordingAudioBackend, RecordsEveryCallInOrderWithItsDetails) {
    RecordingAudioBackend b;
    double now = 0.0;
    // The clock moves on by 0.5 whenever it is read, so the timestamps also show that each
    // recorded call reads it exactly once. The first event gets 0.5 and the fifteenth 7.5; an
    // extra read would shift all later times.
    b.setClock([&now] { return now += 0.5; });

    b.preloadEffect("a.wav");
    unsigned id = b.playEffect("a.wav", true, 1.5f, -0.25f, 0.75f);
    b.pauseEffect(id);
    b.resumeEffect(id);
    b.stopEffect(id);
    b.pauseAllEffects();
    b.resumeAllEffects();
    b.stopAllEffects();
    b.unloadEffect("a.wav");
    b.playBackgroundMusic("theme.ogg", true);
    b.pauseBackgroundMusic();
    b.resumeBackgroundMusic();
    b.setBackgroundMusicVolume(0.3f);
    b.stopBackgroundMusic(true);
    b.end();

    EXPECT_EQ(kinds(b), (std::vector<Kind>{Kind::Preload, Kind::PlayEffect, Kind::PauseEffect, Kind::ResumeEffect,
                                           Kind::StopEffect, Kind::PauseAll, Kind::ResumeAll, Kind::StopAll,
                                           Kind::Unload, Kind::PlayMusic, Kind::PauseMusic, Kind::ResumeMusic,
                                           Kind::SetMusicVolume, Kind::StopMusic, Kind::End}));
    const auto& ev = b.events();
    for (std::size_t i = 0; i < ev.size(); ++i) EXPECT_DOUBLE_EQ(ev[i].time, 0.5 * double(i + 1)) << i;

    EXPECT_EQ(ev[0].path, "a.wav");
    EXPECT_EQ(ev[1].path, "a.wav");
    EXPECT_TRUE(ev[1].loop);
    EXPECT_EQ(ev[1].id, id);
    // The last argument of playEffect lands in value, while pitch and pan have fields of their
    // own. Three different numbers are passed so that a mix-up between them would show.
    EXPECT_FLOAT_EQ(ev[1].value, 0.75f);
    EXPECT_FLOAT_EQ(ev[1].pitch, 1.5f);
    EXPECT_FLOAT_EQ(ev[1].pan, -0.25f);
    // Pause, resume and stop must carry the id that playEffect returned.
    for (int i : {2, 3, 4}) EXPECT_EQ(ev[i].id, id);
    EXPECT_EQ(ev[8].path, "a.wav");
    EXPECT_EQ(ev[9].path, "theme.ogg");
    EXPECT_TRUE(ev[9].loop);
    EXPECT_FLOAT_EQ(ev[12].value, 0.3f);
    // A StopMusic event reuses the loop field for the flag passed to stopBackgroundMusic, so here
    // true means the data was released, not that anything loops.
    EXPECT_TRUE(ev[13].loop);  // releaseData

    b.clear();
    EXPECT_TRUE(b.events().empty());
}

TEST(RecordingAudioBackend, TimeIsZeroWithoutAClock) {
    RecordingAudioBackend b;
    b.playEffect("x.wav", false, 1.f, 0.f, 1.f);
    ASSERT_EQ(b.events().size(), 1u);
    EXPECT_EQ(b.events()[0].time, 0.0);
}

TEST(RecordingAudioBackend, PlayedEffectsListsPathsInOrder) {
    RecordingAudioBackend b;
    b.playEffect("one.wav", false, 1.f, 0.f, 1.f);
    b.playBackgroundMusic("music.ogg", false);
    b.preloadEffect("preloaded.wav");
    b.playEffect("two.wav", false, 1.f, 0.f, 1.f);
    b.playEffect("one.wav", false, 1.f, 0.f, 1.f);
    // Music and preloads are left out, and a repeated path is listed each time it was played.
    EXPECT_EQ(b.playedEffects(), (std::vector<std::string>{"one.wav", "two.wav", "one.wav"}));
    EXPECT_EQ(b.eventsOfKind(Kind::PlayMusic).size(), 1u);
    EXPECT_TRUE(b.isPreloaded("preloaded.wav"));
    b.unloadEffect("preloaded.wav");
    EXPECT_FALSE(b.isPreloaded("preloaded.wav"));
}

TEST(RecordingAudioBackend, MusicStateMachine) {
    using Op = std::function<void(RecordingAudioBackend&)>;
    // The operations are stored as functions so that each row of the table can spell out its own
    // call sequence. The two tracks have different paths, which lets a row tell whether the track
    // was replaced.
    const Op play = [](RecordingAudioBackend& b) { b.playBackgroundMusic("a.ogg", true); };
    const Op playB = [](RecordingAudioBackend& b) { b.playBackgroundMusic("b.ogg", false); };
    const Op pause = [](RecordingAudioBackend& b) { b.pauseBackgroundMusic(); };
    const Op resume = [](RecordingAudioBackend& b) { b.resumeBackgroundMusic(); };
    const Op stop = [](RecordingAudioBackend& b) { b.stopBackgroundMusic(false); };
    const Op release = [](RecordingAudioBackend& b) { b.stopBackgroundMusic(true); };
    const Op end = [](RecordingAudioBackend& b) { b.end(); };
    struct Case {
        const char* name;
        std::vector<Op> ops;
        MusicState state;
        std::string path;
    };
    // Rules held by the table: resume acts only on paused music, pause only on playing music, and
    // a new play takes over from either state. A plain stop keeps the path, while a releasing stop
    // or end() clears it. For example, play, pause, stop, resume ends Stopped with a.ogg still
    // named.
    const Case cases[] = {
        {"nothing", {}, MusicState::Stopped, ""},
        {"resume before any play", {resume}, MusicState::Stopped, ""},
        {"pause before any play", {pause}, MusicState::Stopped, ""},
        {"play", {play}, MusicState::Playing, "a.ogg"},
        {"play pause", {play, pause}, MusicState::Paused, "a.ogg"},
        {"play pause resume", {play, pause, resume}, MusicState::Playing, "a.ogg"},
        {"resume while playing", {play, resume}, MusicState::Playing, "a.ogg"},
        {"pause twice then resume", {play, pause, pause, resume}, MusicState::Playing, "a.ogg"},
        {"stop keeps the track", {play, stop}, MusicState::Stopped, "a.ogg"},
        {"stopped never restarts", {play, stop, resume}, MusicState::Stopped, "a.ogg"},
        {"paused then stopped never restarts", {play, pause, stop, resume}, MusicState::Stopped, "a.ogg"},
        {"pause after stop", {play, stop, pause}, MusicState::Stopped, "a.ogg"},
        {"release drops the track", {play, release}, MusicState::Stopped, ""},
        {"new track replaces", {play, playB}, MusicState::Playing, "b.ogg"},
        {"play over a paused track", {play, pause, playB}, MusicState::Playing, "b.ogg"},
        {"end stops", {play, end, resume}, MusicState::Stopped, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new backend per row keeps state from leaking between rows and makes the event count
        // equal the number of operations.
        RecordingAudioBackend b;
        for (const Op& op : c.ops) op(b);
        EXPECT_EQ(b.musicState(), c.state);
        EXPECT_EQ(b.isBackgroundMusicPlaying(), c.state == MusicState::Playing);
        EXPECT_EQ(b.musicPath(), c.path);
        // Every call is recorded, including the ones that changed nothing.
        EXPECT_EQ(b.events().size(), c.ops.size());
    }
}

TEST(RecordingAudioBackend, MusicVolumeIsClamped) {
    struct Case {
        float set, expected;
    };
    // Values outside 0 to 1 go to the nearer limit, infinity included: -1 becomes 0 and 2 becomes
    // 1.
    const Case cases[] = {{0.5f, 0.5f}, {-1.f, 0.f}, {2.f, 1.f}, {0.f, 0.f}, {1.f, 1.f}, {INFINITY, 1.f}};
    for (const Case& c : cases) {
        RecordingAudioBackend b;
        EXPECT_EQ(b.getBackgroundMusicVolume(), 1.f);
        b.setBackgroundMusicVolume(c.set);
        EXPECT_EQ(b.getBackgroundMusicVolume(), c.expected) << c.set;
        ASSERT_EQ(b.events().size(), 1u);
        // The event holds the volume after clamping, not the number that was passed in.
        EXPECT_EQ(b.events()[0].value, c.expected);
    }
    RecordingAudioBackend b;
    b.setBackgroundMusicVolume(0.25f);
    // NaN has no nearer limit, as it compares false with every number, so the earlier 0.25 must
    // stay.
    b.setBackgroundMusicVolume(NAN);  // ignored
    EXPECT_EQ(b.getBackgroundMusicVolume(), 0.25f);
}

TEST(RecordingAudioBackend, EffectStatesFollowPauseResumeStop) {
    RecordingAudioBackend b;
    unsigned a = b.playEffect("a.wav", true, 1.f, 0.f, 1.f);
    unsigned c = b.playEffect("c.wav", true, 1.f, 0.f, 1.f);
    EXPECT_EQ(b.effectState(a), EffectState::Playing);
    // Just two effects have been played, so 999 was never handed out as an id.
    EXPECT_EQ(b.effectState(999), EffectState::Unknown);

    b.pauseEffect(a);
    EXPECT_EQ(b.effectState(a), EffectState::Paused);
    EXPECT_EQ(b.effectState(c), EffectState::Playing);
    // At this point both effects are paused. Stopping c before the resume shows that resuming
    // everything wakes a but leaves c alone.
    b.pauseAllEffects();
    b.stopEffect(c);
    b.resumeAllEffects();  // the stopped one stays stopped
    EXPECT_EQ(b.effectState(a), EffectState::Playing);
    EXPECT_EQ(b.effectState(c), EffectState::Stopped);
    // Stopped is final for an id: resuming it singly has no more effect than resuming all.
    b.resumeEffect(c);
    EXPECT_EQ(b.effectState(c), EffectState::Stopped);

    b.stopAllEffects();
    EXPECT_EQ(b.effectState(a), EffectState::Stopped);

    // The earlier effects are already stopped, so a new one is needed to show that end() itself
    // stops effects. Music and a preload are added to check that it clears those too.
    unsigned d = b.playEffect("d.wav", false, 1.f, 0.f, 1.f);
    b.playBackgroundMusic("m.ogg", true);
    b.preloadEffect("p.wav");
    b.end();
    EXPECT_EQ(b.effectState(d), EffectState::Stopped);
    EXPECT_FALSE(b.isPreloaded("p.wav"));
    EXPECT_FALSE(b.isBackgroundMusicPlaying());
    EXPECT_EQ(b.events().back().kind, Kind::End);
}

// Installs a recording backend in the shared engine and keeps a plain pointer for reading its log.
// The engine owns the backend, so rec is valid only while that backend stays installed.
class AudioEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto backend = std::make_unique<RecordingAudioBackend>();
        // Taken before the move, since the unique_ptr is empty afterwards.
        rec = backend.get();
        AudioEngine::getInstance()->setBackend(std::move(backend));
    }
    // Passing null puts the default backend in place, so later tests don't see this one's log.
    void TearDown() override { AudioEngine::getInstance()->setBackend(nullptr); }
    RecordingAudioBackend* rec = nullptr;
};

TEST_F(AudioEngineTest, DefaultBackendRecords) {
    // This replaces the backend that rec points to, so rec must not be used in the rest of this
    // test.
    AudioEngine::getInstance()->setBackend(nullptr);
    ASSERT_NE(AudioEngine::getInstance()->recordingBackend(), nullptr);
    EXPECT_EQ(&AudioEngine::getInstance()->backend(), AudioEngine::getInstance()->recordingBackend());
    EXPECT_EQ(AudioEngine::getInstance(), AudioEngine::getInstance());
}

TEST_F(AudioEngineTest, ForwardsWithDefaults) {
    AudioEngine* audio = AudioEngine::getInstance();
    EXPECT_EQ(&audio->backend(), rec);
    // Only the path is given; the first event below shows what the engine fills in: no loop, pitch
    // 1, pan 0 and value 1.
    unsigned id = audio->playEffect("tap.wav");
    EXPECT_NE(id, kInvalidSoundId);
    audio->playEffect("tap.wav", true, 2.f, 0.5f, 0.1f);
    audio->playBackgroundMusic("theme.ogg");
    audio->setBackgroundMusicVolume(0.4f);
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    EXPECT_FLOAT_EQ(audio->getBackgroundMusicVolume(), 0.4f);
    audio->stopBackgroundMusic();

    const auto& ev = rec->events();
    // Two effects, the music start, the volume change and the stop make five. The two getter calls
    // in between add no events.
    ASSERT_EQ(ev.size(), 5u);
    EXPECT_EQ(ev[0].id, id);
    EXPECT_FALSE(ev[0].loop);
    EXPECT_EQ(ev[0].pitch, 1.f);
    EXPECT_EQ(ev[0].pan, 0.f);
    EXPECT_EQ(ev[0].value, 1.f);
    EXPECT_TRUE(ev[1].loop);
    EXPECT_EQ(ev[1].pitch, 2.f);
    EXPECT_EQ(ev[1].pan, 0.5f);
    EXPECT_EQ(ev[1].value, 0.1f);
    EXPECT_FALSE(ev[2].loop);
    EXPECT_EQ(ev[4].kind, Kind::StopMusic);
    EXPECT_FALSE(ev[4].loop);  // data kept by default
    EXPECT_EQ(rec->musicPath(), "theme.ogg");
}

TEST_F(AudioEngineTest, EndStopsSoundButKeepsTheEngineUsable) {
    AudioEngine* audio = AudioEngine::getInstance();
    audio->playBackgroundMusic("theme.ogg", true);
    unsigned id = audio->playEffect("loop.wav", true);
    // Called on the class, yet it acts on the backend installed in the singleton. The instance and
    // its backend both survive, which the checks below rely on when they play again.
    AudioEngine::end();
    EXPECT_EQ(rec->events().back().kind, Kind::End);
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    EXPECT_EQ(rec->effectState(id), EffectState::Stopped);

    EXPECT_EQ(AudioEngine::getInstance(), audio);
    EXPECT_EQ(&audio->backend(), rec);
    unsigned next = audio->playEffect("after.wav");
    EXPECT_NE(next, kInvalidSoundId);
    audio->playBackgroundMusic("again.ogg");
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
}

}  // namespace
