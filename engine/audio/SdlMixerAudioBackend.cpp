#include "audio/SdlMixerAudioBackend.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <alsa/asoundlib.h>

#include <algorithm>
#include <cmath>

#include "base/FileUtils.h"
#include "base/Log.h"
#include "base/StartupMarks.h"

namespace engine {

namespace {
constexpr int kInitialChannels = 16;
// Stopped effects are forgotten past this many remembered ones; their ids still read
// as stopped.
constexpr std::size_t kRememberedEffects = 4096;

int mixVolume(float gain) { return static_cast<int>(std::lround(std::clamp(gain, 0.f, 1.f) * MIX_MAX_VOLUME)); }

std::string fullPath(const std::string& path) { return FileUtils::getInstance().fullPathForFilename(path); }

// alsa-lib writes each step of a failed probe to stderr itself (eight lines on a machine
// without a sound card); SDL's error says the same in one line, which we log.
void ignoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

void noDevice(const char* why) { log::engine("audio: no sound device (%s); playing silently", why); }
}  // namespace

SdlMixerAudioBackend::SdlMixerAudioBackend(MixerOptions options) : _options(std::move(options)) {}

SdlMixerAudioBackend::~SdlMixerAudioBackend() {
    end();
    finishClosing();
}

bool SdlMixerAudioBackend::openDevice() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        noDevice(SDL_GetError());
        return false;
    }
    if ((Mix_Init(MIX_INIT_OGG) & MIX_INIT_OGG) == 0)
        log::engine("SdlMixerAudioBackend: Ogg Vorbis support missing: %s", Mix_GetError());
    if (Mix_OpenAudio(_options.frequency, MIX_DEFAULT_FORMAT, 2, _options.chunkSize) != 0) {
        noDevice(Mix_GetError());
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    return true;
}

void SdlMixerAudioBackend::afterOpen() {
    _sdlAudioStarted = true;
    _open = true;
    startup::mark("sound device open");
    _channelOwner.assign(static_cast<std::size_t>(Mix_AllocateChannels(kInitialChannels)), 0);
    applyMusicVolume();
}

bool SdlMixerAudioBackend::ensureOpen() {
    joinOpener();
    if (_open) return true;
    if (_openFailed) return false;
    finishClosing();
    // The hint and the handler are set here, never on the opener: SDL's hints are not
    // guarded against a reader on another thread.
    if (!_options.driver.empty())
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, _options.driver.c_str(), SDL_HINT_OVERRIDE);
    snd_lib_error_set_handler(ignoreAlsaError);
    if (!openDevice()) {
        _openFailed = true;
        return false;
    }
    afterOpen();
    return true;
}

void SdlMixerAudioBackend::openAhead() {
    if (_open || _openFailed || _opener.joinable()) return;
    finishClosing();
    if (!_options.driver.empty())
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, _options.driver.c_str(), SDL_HINT_OVERRIDE);
    snd_lib_error_set_handler(ignoreAlsaError);
    _openerDone = false;
    _opener = std::thread([this] {
        if (_options.beforeOpeningAhead) _options.beforeOpeningAhead();
        _openerSucceeded = openDevice();
        // SDL keeps an error text per thread, freed by itself only on its own threads.
        SDL_TLSCleanup();
        _openerDone = true;
    });
}

void SdlMixerAudioBackend::joinOpener() {
    if (!_opener.joinable()) return;
    _opener.join();
    if (_openerSucceeded) {
        afterOpen();
    } else {
        _openFailed = true;
        startup::mark("no sound device");
    }
    std::vector<std::string> waiting;
    waiting.swap(_waitingPreloads);
    for (const std::string& path : waiting) preloadEffect(path);
}

void SdlMixerAudioBackend::settle() {
    if (_opener.joinable() && _openerDone) joinOpener();
}

Mix_Chunk* SdlMixerAudioBackend::chunkFor(const std::string& path) {
    auto it = _chunks.find(path);
    if (it != _chunks.end()) {
        _chunkUse[path] = ++_useClock;
        return it->second;
    }
    Mix_Chunk* chunk = Mix_LoadWAV(fullPath(path).c_str());
    if (!chunk) {
        // Not cached: the file may appear later (a download).
        if (_reportedMissing.insert(path).second)
            log::engine("SdlMixerAudioBackend: cannot load '%s': %s", path.c_str(), Mix_GetError());
        return nullptr;
    }
    _reportedMissing.erase(path);
    trimChunks();
    _chunks.emplace(path, chunk);
    _chunkUse[path] = ++_useClock;
    _chunkBytes += chunk->alen;
    return chunk;
}

void SdlMixerAudioBackend::trimChunks() {
    std::size_t loose = 0;
    for (const auto& [path, chunk] : _chunks)
        if (!_preloaded.count(path)) loose += chunk->alen;
    while (loose > kEffectCacheBytes) {
        const std::string* oldest = nullptr;
        for (const auto& [path, chunk] : _chunks) {
            if (_preloaded.count(path)) continue;
            bool playing = false;
            for (std::size_t ch = 0; ch < _channelOwner.size() && !playing; ++ch)
                playing = Mix_GetChunk(static_cast<int>(ch)) == chunk && Mix_Playing(static_cast<int>(ch));
            if (!playing && (!oldest || _chunkUse[path] < _chunkUse[*oldest])) oldest = &path;
        }
        if (!oldest) return;
        loose -= _chunks[*oldest]->alen;
        freeChunk(std::string(*oldest));
    }
}

void SdlMixerAudioBackend::freeChunk(const std::string& path) {
    auto it = _chunks.find(path);
    if (it == _chunks.end()) return;
    _chunkBytes -= std::min<std::size_t>(_chunkBytes, it->second->alen);
    Mix_FreeChunk(it->second);
    _chunks.erase(it);
    _chunkUse.erase(path);
}

void SdlMixerAudioBackend::applyChannelVolume(int channel, float gain) const {
    Mix_Volume(channel, _options.mute ? 0 : mixVolume(gain));
}

void SdlMixerAudioBackend::applyMusicVolume() const {
    if (_open) Mix_VolumeMusic(_options.mute ? 0 : mixVolume(_musicVolume));
}

void SdlMixerAudioBackend::forgetChannel(int channel) {
    if (channel >= 0 && static_cast<std::size_t>(channel) < _channelOwner.size())
        _channelOwner[static_cast<std::size_t>(channel)] = 0;
}

void SdlMixerAudioBackend::refreshEffects() {
    if (!_open) return;
    for (auto& [id, effect] : _effects) {
        if (effect.state != EffectState::Playing && effect.state != EffectState::Paused) continue;
        const auto ch = static_cast<std::size_t>(effect.channel);
        // A paused channel still counts as playing to the mixer.
        if (effect.channel < 0 || ch >= _channelOwner.size() || _channelOwner[ch] != id ||
            Mix_Playing(effect.channel) == 0) {
            effect.state = EffectState::Stopped;
            if (ch < _channelOwner.size() && _channelOwner[ch] == id) _channelOwner[ch] = 0;
        }
    }
}

unsigned SdlMixerAudioBackend::playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) {
    // The mixer cannot change pitch; the sound plays at its own.
    (void)pitch;
    if (!ensureOpen()) return kInvalidSoundId;
    Mix_Chunk* chunk = chunkFor(path);
    if (!chunk) return kInvalidSoundId;
    int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (channel < 0) {
        // Every channel busy: make room rather than drop the sound.
        _channelOwner.resize(static_cast<std::size_t>(Mix_AllocateChannels(static_cast<int>(_channelOwner.size()) * 2)),
                             0);
        channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    }
    if (channel < 0) {
        log::engine("SdlMixerAudioBackend: cannot play '%s': %s", path.c_str(), Mix_GetError());
        return kInvalidSoundId;
    }
    refreshEffects();
    // Wrapping skips 0 and the invalid id: callers take both for "no sound".
    if (_nextId == 0 || _nextId == kInvalidSoundId) _nextId = 1;
    const unsigned id = _nextId++;
    const auto ch = static_cast<std::size_t>(channel);
    if (ch >= _channelOwner.size()) _channelOwner.resize(ch + 1, 0);
    if (unsigned previous = _channelOwner[ch]; previous != 0) {
        auto it = _effects.find(previous);
        if (it != _effects.end()) it->second.state = EffectState::Stopped;
    }
    _channelOwner[ch] = id;
    const float clampedGain = std::isnan(gain) ? 1.f : std::clamp(gain, 0.f, 1.f);
    applyChannelVolume(channel, clampedGain);
    const float p = std::isnan(pan) ? 0.f : std::clamp(pan, -1.f, 1.f);
    const auto left = static_cast<Uint8>(std::lround(255.f * (p > 0.f ? 1.f - p : 1.f)));
    const auto right = static_cast<Uint8>(std::lround(255.f * (p < 0.f ? 1.f + p : 1.f)));
    Mix_SetPanning(channel, left, right);
    _effects[id] = Effect{channel, EffectState::Playing, clampedGain};

    if (_effects.size() > kRememberedEffects) {
        for (auto it = _effects.begin(); it != _effects.end();)
            it = it->second.state == EffectState::Stopped ? _effects.erase(it) : std::next(it);
    }
    return id;
}

void SdlMixerAudioBackend::preloadEffect(const std::string& path) {
    if (_opener.joinable()) {
        // Loaded when the device is taken over (decoding needs its format), which the
        // runner does after a frame: a preload never holds up the frame asking for it.
        if (std::find(_waitingPreloads.begin(), _waitingPreloads.end(), path) == _waitingPreloads.end())
            _waitingPreloads.push_back(path);
        return;
    }
    if (ensureOpen() && chunkFor(path)) _preloaded.insert(path);
}

void SdlMixerAudioBackend::unloadEffect(const std::string& path) {
    _waitingPreloads.erase(std::remove(_waitingPreloads.begin(), _waitingPreloads.end(), path),
                           _waitingPreloads.end());
    _preloaded.erase(path);
    auto it = _chunks.find(path);
    if (it == _chunks.end()) return;
    // A chunk must not be freed while a channel still plays it.
    for (std::size_t ch = 0; ch < _channelOwner.size(); ++ch)
        if (Mix_GetChunk(static_cast<int>(ch)) == it->second) Mix_HaltChannel(static_cast<int>(ch));
    refreshEffects();
    freeChunk(path);
}

void SdlMixerAudioBackend::pauseEffect(unsigned id) {
    refreshEffects();
    auto it = _effects.find(id);
    if (it == _effects.end() || it->second.state != EffectState::Playing) return;
    Mix_Pause(it->second.channel);
    it->second.state = EffectState::Paused;
}

void SdlMixerAudioBackend::resumeEffect(unsigned id) {
    refreshEffects();
    auto it = _effects.find(id);
    if (it == _effects.end() || it->second.state != EffectState::Paused) return;
    Mix_Resume(it->second.channel);
    it->second.state = EffectState::Playing;
}

void SdlMixerAudioBackend::stopEffect(unsigned id) {
    refreshEffects();
    auto it = _effects.find(id);
    if (it == _effects.end() || it->second.state == EffectState::Stopped) return;
    Mix_HaltChannel(it->second.channel);
    forgetChannel(it->second.channel);
    it->second.state = EffectState::Stopped;
}

void SdlMixerAudioBackend::pauseAllEffects() {
    refreshEffects();
    for (auto& [id, effect] : _effects)
        if (effect.state == EffectState::Playing) {
            Mix_Pause(effect.channel);
            effect.state = EffectState::Paused;
        }
}

void SdlMixerAudioBackend::resumeAllEffects() {
    refreshEffects();
    for (auto& [id, effect] : _effects)
        if (effect.state == EffectState::Paused) {
            Mix_Resume(effect.channel);
            effect.state = EffectState::Playing;
        }
}

void SdlMixerAudioBackend::stopAllEffects() {
    if (_open) Mix_HaltChannel(-1);
    std::fill(_channelOwner.begin(), _channelOwner.end(), 0u);
    for (auto& [id, effect] : _effects) effect.state = EffectState::Stopped;
}

SdlMixerAudioBackend::EffectState SdlMixerAudioBackend::effectState(unsigned id) {
    refreshEffects();
    auto it = _effects.find(id);
    if (it != _effects.end()) return it->second.state;
    // Forgotten ids were stopped ones.
    return id != 0 && id != kInvalidSoundId && id < _nextId ? EffectState::Stopped : EffectState::Unknown;
}

int SdlMixerAudioBackend::channelOf(unsigned id) {
    const EffectState state = effectState(id);
    if (state != EffectState::Playing && state != EffectState::Paused) return -1;
    return _effects.at(id).channel;
}

void SdlMixerAudioBackend::freeMusic() {
    if (!_music) return;
    Mix_HaltMusic();
    Mix_FreeMusic(_music);
    _music = nullptr;
    _loadedMusicPath.clear();
}

void SdlMixerAudioBackend::refreshMusic() {
    // A track played once ends by itself.
    if (_musicState == MusicState::Playing && _open && Mix_PlayingMusic() == 0) _musicState = MusicState::Stopped;
}

void SdlMixerAudioBackend::playBackgroundMusic(const std::string& path, bool loop) {
    _musicPath = path;
    _musicLoop = loop;
    _musicState = MusicState::Stopped;
    if (!ensureOpen()) return;
    if (!_music || _loadedMusicPath != path) {
        freeMusic();
        _music = Mix_LoadMUS(fullPath(path).c_str());
        if (!_music) {
            log::engine("SdlMixerAudioBackend: cannot load music '%s': %s", path.c_str(), Mix_GetError());
            return;
        }
        _loadedMusicPath = path;
    }
    applyMusicVolume();
    if (Mix_PlayMusic(_music, loop ? -1 : 1) != 0) {
        log::engine("SdlMixerAudioBackend: cannot play music '%s': %s", path.c_str(), Mix_GetError());
        return;
    }
    _musicState = MusicState::Playing;
}

void SdlMixerAudioBackend::stopBackgroundMusic(bool releaseData) {
    if (_open) Mix_HaltMusic();
    _musicState = MusicState::Stopped;
    if (releaseData) {
        freeMusic();
        _musicPath.clear();
        _musicLoop = false;
    }
}

void SdlMixerAudioBackend::pauseBackgroundMusic() {
    refreshMusic();
    if (_musicState != MusicState::Playing) return;
    Mix_PauseMusic();
    _musicState = MusicState::Paused;
}

void SdlMixerAudioBackend::resumeBackgroundMusic() {
    // Only a paused track resumes; a stopped one must be played again.
    if (_musicState != MusicState::Paused) return;
    Mix_ResumeMusic();
    _musicState = MusicState::Playing;
}

bool SdlMixerAudioBackend::isBackgroundMusicPlaying() { return musicState() == MusicState::Playing; }

SdlMixerAudioBackend::MusicState SdlMixerAudioBackend::musicState() {
    refreshMusic();
    return _musicState;
}

void SdlMixerAudioBackend::setBackgroundMusicVolume(float volume) {
    if (std::isnan(volume)) return;
    _musicVolume = std::clamp(volume, 0.f, 1.f);
    applyMusicVolume();
}

void SdlMixerAudioBackend::setMuted(bool muted) {
    _options.mute = muted;
    if (!_open) return;
    applyMusicVolume();
    for (const auto& [id, effect] : _effects)
        if (effect.state == EffectState::Playing || effect.state == EffectState::Paused)
            applyChannelVolume(effect.channel, effect.gain);
}

void SdlMixerAudioBackend::end() {
    // An opening under way is finished first, so that it is closed below.
    if (_opener.joinable()) {
        _waitingPreloads.clear();
        joinOpener();
    }
    // Like the recording backend: all sound stops and loaded data is released.
    for (auto& [id, effect] : _effects) effect.state = EffectState::Stopped;
    _musicState = MusicState::Stopped;
    _musicPath.clear();
    _musicLoop = false;
    _preloaded.clear();
    const bool wasOpen = _open;
    if (_open) {
        Mix_HaltChannel(-1);
        freeMusic();
        for (auto& [path, chunk] : _chunks) Mix_FreeChunk(chunk);
    }
    _chunks.clear();
    _chunkUse.clear();
    _chunkBytes = 0;
    _channelOwner.clear();
    _open = false;
    _openFailed = false;
    if (wasOpen && !_closer.joinable()) {
        // Closing waits for SDL's audio thread to finish the buffer it is on, often longer
        // than a frame (the game's last one ends it): a thread of its own does that, and
        // the rest is done when the device is opened again or the backend goes. All sound
        // has stopped and every sound's data is freed already.
        _closer = std::thread([] { Mix_CloseAudio(); });
        _quitPending = true;
    } else {
        finishClosing();
    }
}

void SdlMixerAudioBackend::finishClosing() {
    if (_closer.joinable()) _closer.join();
    if (_quitPending) Mix_Quit();
    _quitPending = false;
    if (_sdlAudioStarted) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    _sdlAudioStarted = false;
}

}  // namespace engine
