/*
 * Models a mixer's state in memory without making sound. Each playback call first updates that
 * state, then logs an event through record(), so the log also holds calls that changed nothing,
 * such as pausing an unknown id. Effect and music state is kept apart from the log: effectState
 * reads the map, while playedEffects and eventsOfKind scan the events.
 */
#include "audio/RecordingAudioBackend.h"

#include <algorithm>
#include <cmath>

namespace engine {

// The reference points into _events, so callers fill it in at once: the next record() or clear()
// can invalidate it.
AudioEvent& RecordingAudioBackend::record(AudioEvent::Kind kind) {
    AudioEvent event{};
    event.kind = kind;
    event.time = _clock ? _clock() : 0.0;
    _events.push_back(std::move(event));
    return _events.back();
}

unsigned RecordingAudioBackend::playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) {
    // After a wrap, 0 and the invalid id are skipped: callers treat both as "no sound".
    if (_nextId == 0 || _nextId == kInvalidSoundId) _nextId = 1;
    const unsigned id = _nextId++;
    // Nothing ends by itself here: even a non-looping effect stays Playing until a pause, stop or
    // end() call.
    _effects[id] = EffectState::Playing;
    AudioEvent& e = record(AudioEvent::Kind::PlayEffect);
    e.path = path;
    e.loop = loop;
    e.id = id;
    // Gain, pitch and pan are logged as passed, without the clamping that music volume gets.
    e.value = gain;
    e.pitch = pitch;
    e.pan = pan;
    return id;
}

void RecordingAudioBackend::preloadEffect(const std::string& path) {
    _preloaded.insert(path);
    record(AudioEvent::Kind::Preload).path = path;
}

void RecordingAudioBackend::unloadEffect(const std::string& path) {
    _preloaded.erase(path);
    record(AudioEvent::Kind::Unload).path = path;
}

void RecordingAudioBackend::pauseEffect(unsigned id) {
    auto it = _effects.find(id);
    // A stopped effect must not become Paused, or a later resume would revive it.
    if (it != _effects.end() && it->second == EffectState::Playing) it->second = EffectState::Paused;
    record(AudioEvent::Kind::PauseEffect).id = id;
}

void RecordingAudioBackend::resumeEffect(unsigned id) {
    auto it = _effects.find(id);
    if (it != _effects.end() && it->second == EffectState::Paused) it->second = EffectState::Playing;
    record(AudioEvent::Kind::ResumeEffect).id = id;
}

void RecordingAudioBackend::stopEffect(unsigned id) {
    auto it = _effects.find(id);
    // Looking the id up with find adds no entry, so an unknown id still reads as Unknown
    // afterwards.
    if (it != _effects.end()) it->second = EffectState::Stopped;
    record(AudioEvent::Kind::StopEffect).id = id;
}

void RecordingAudioBackend::pauseAllEffects() {
    for (auto& [id, state] : _effects)
        if (state == EffectState::Playing) state = EffectState::Paused;
    record(AudioEvent::Kind::PauseAll);
}

// Effects paused singly resume too, as the state doesn't tell which call paused them.
void RecordingAudioBackend::resumeAllEffects() {
    for (auto& [id, state] : _effects)
        if (state == EffectState::Paused) state = EffectState::Playing;
    record(AudioEvent::Kind::ResumeAll);
}

void RecordingAudioBackend::stopAllEffects() {
    for (auto& [id, state] : _effects) state = EffectState::Stopped;
    record(AudioEvent::Kind::StopAll);
}

void RecordingAudioBackend::playBackgroundMusic(const std::string& path, bool loop) {
    _musicPath = path;
    _musicLoop = loop;
    _musicState = MusicState::Playing;
    AudioEvent& e = record(AudioEvent::Kind::PlayMusic);
    e.path = path;
    e.loop = loop;
}

void RecordingAudioBackend::stopBackgroundMusic(bool releaseData) {
    _musicState = MusicState::Stopped;
    if (releaseData) {
        _musicPath.clear();
        _musicLoop = false;
    }
    record(AudioEvent::Kind::StopMusic).loop = releaseData;
}

void RecordingAudioBackend::pauseBackgroundMusic() {
    if (_musicState == MusicState::Playing) _musicState = MusicState::Paused;
    record(AudioEvent::Kind::PauseMusic);
}

void RecordingAudioBackend::resumeBackgroundMusic() {
    // Only a paused track resumes; a stopped one must be played again.
    if (_musicState == MusicState::Paused) _musicState = MusicState::Playing;
    record(AudioEvent::Kind::ResumeMusic);
}

void RecordingAudioBackend::setBackgroundMusicVolume(float volume) {
    // NaN would pass through clamp, so the old volume stays and is what gets logged; 1.5 is stored
    // as 1.
    if (!std::isnan(volume)) _musicVolume = std::clamp(volume, 0.f, 1.f);
    record(AudioEvent::Kind::SetMusicVolume).value = _musicVolume;
}

void RecordingAudioBackend::end() {
    // Like a real mixer closing its device: all sound stops and loaded data is released.
    for (auto& [id, state] : _effects) state = EffectState::Stopped;
    _musicState = MusicState::Stopped;
    _musicPath.clear();
    _musicLoop = false;
    _preloaded.clear();
    // The volume, id counter and earlier events survive, so old ids read as Stopped and new ones
    // continue the count.
    record(AudioEvent::Kind::End);
}

// Paths come in call order with repeats kept, counting only plays since the last clear().
std::vector<std::string> RecordingAudioBackend::playedEffects() const {
    std::vector<std::string> paths;
    for (const AudioEvent& e : _events)
        if (e.kind == AudioEvent::Kind::PlayEffect) paths.push_back(e.path);
    return paths;
}

std::vector<AudioEvent> RecordingAudioBackend::eventsOfKind(AudioEvent::Kind kind) const {
    std::vector<AudioEvent> out;
    for (const AudioEvent& e : _events)
        if (e.kind == kind) out.push_back(e);
    return out;
}

// Still answers after clear(), which empties the log but not this map.
RecordingAudioBackend::EffectState RecordingAudioBackend::effectState(unsigned id) const {
    auto it = _effects.find(id);
    return it == _effects.end() ? EffectState::Unknown : it->second;
}

}  // namespace engine
