#pragma once
// An audio backend that plays nothing and remembers every call in order, with the state a
// real mixer would have (ids handed out, music playing / paused / stopped, volume). It is
// the default backend, so headless runs are silent and tests can assert on sound.

#include "audio/AudioEngine.h"

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace engine {

struct AudioEvent {
    enum class Kind {
        PlayEffect, Preload, Unload, PauseEffect, ResumeEffect, StopEffect, PauseAll, ResumeAll, StopAll,
        PlayMusic, StopMusic, PauseMusic, ResumeMusic, SetMusicVolume, End
    } kind;
    std::string path;   // PlayEffect, Preload, Unload, PlayMusic
    bool loop = false;  // PlayEffect, PlayMusic; StopMusic: releaseData
    unsigned id = 0;    // PlayEffect (the id returned), Pause/Resume/StopEffect
    float value = 0.f;  // PlayEffect: gain; SetMusicVolume: the volume after clamping
    double time = 0.0;  // from the clock set with setClock
    float pitch = 1.f;  // PlayEffect
    float pan = 0.f;    // PlayEffect
};

class RecordingAudioBackend : public AudioBackend {
public:
    enum class MusicState { Stopped, Playing, Paused };
    enum class EffectState { Unknown, Playing, Paused, Stopped };

    unsigned playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) override;
    void preloadEffect(const std::string& path) override;
    void unloadEffect(const std::string& path) override;
    void pauseEffect(unsigned id) override;
    void resumeEffect(unsigned id) override;
    void stopEffect(unsigned id) override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;
    void stopAllEffects() override;

    void playBackgroundMusic(const std::string& path, bool loop) override;
    void stopBackgroundMusic(bool releaseData) override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    bool isBackgroundMusicPlaying() override { return _musicState == MusicState::Playing; }
    float getBackgroundMusicVolume() override { return _musicVolume; }
    void setBackgroundMusicVolume(float volume) override;
    void end() override;

    const std::vector<AudioEvent>& events() const { return _events; }
    // Forgets the recorded events; the playing state stays.
    void clear() { _events.clear(); }
    std::vector<std::string> playedEffects() const;
    // Events of one kind, in order.
    std::vector<AudioEvent> eventsOfKind(AudioEvent::Kind kind) const;
    // Stamps each event; default: every event at time 0.
    void setClock(std::function<double()> clock) { _clock = std::move(clock); }

    // The current track; kept after a stop unless its data was released.
    std::string musicPath() const { return _musicPath; }
    bool musicLoops() const { return _musicLoop; }
    MusicState musicState() const { return _musicState; }

    // Unknown for ids never handed out.
    EffectState effectState(unsigned id) const;
    bool isPreloaded(const std::string& path) const { return _preloaded.count(path) != 0; }

private:
    AudioEvent& record(AudioEvent::Kind kind);

    std::vector<AudioEvent> _events;
    std::function<double()> _clock;
    unsigned _nextId = 1;
    std::map<unsigned, EffectState> _effects;
    std::set<std::string> _preloaded;
    std::string _musicPath;
    bool _musicLoop = false;
    MusicState _musicState = MusicState::Stopped;
    float _musicVolume = 1.f;
};

}  // namespace engine
