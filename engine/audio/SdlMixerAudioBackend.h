#pragma once
// The audio backend of the desktop build: SDL2_mixer plays the effects (Ogg Vorbis,
// each on a channel of its own) and the one music track. It keeps the same books as
// the recording backend (ids never 0 or kInvalidSoundId, only a paused track resumes,
// a stop keeps the track unless its data is released, volume clamped to 0..1), and
// reads the mixer to notice a sound that has ended by itself.
//
// The device opens on first use, or ahead on a thread of its own (openAhead(), so a
// slow sound system keeps no frame waiting), and closes in end() (SDL's wait for its
// audio thread is left to a thread of its own, joined before a reopening); a device that
// fails to open is logged in one line and the backend stays silent until end(). Opened
// ahead, the device is taken over by settle() or by the first sound or track played,
// which waits for it, so none is lost; preloads asked for before that wait in a list and
// are loaded then. SDL2_mixer has one device per
// process, so only one of these backends should exist at a time.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "audio/AudioEngine.h"

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace engine {

struct MixerOptions {
    // Everything plays at volume 0; the books are kept as ever.
    bool mute = false;
    // The SDL audio driver ("dummy" plays nowhere); empty: SDL's own choice.
    std::string driver;
    int frequency = 44100;
    int chunkSize = 1024;
    // Run first on the thread that opens the device ahead (tests hold the opening with it).
    std::function<void()> beforeOpeningAhead;
};

class SdlMixerAudioBackend : public AudioBackend {
public:
    enum class MusicState { Stopped, Playing, Paused };
    enum class EffectState { Unknown, Playing, Paused, Stopped };

    explicit SdlMixerAudioBackend(MixerOptions options = {});
    ~SdlMixerAudioBackend() override;
    SdlMixerAudioBackend(const SdlMixerAudioBackend&) = delete;
    SdlMixerAudioBackend& operator=(const SdlMixerAudioBackend&) = delete;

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
    bool isBackgroundMusicPlaying() override;
    float getBackgroundMusicVolume() override { return _musicVolume; }
    void setBackgroundMusicVolume(float volume) override;
    void end() override;

    // Starts opening the device on a thread of its own; nothing when it is open or
    // opening already. SDL's video, where used, must be up first.
    void openAhead();
    // Main thread, once a frame: takes over a device opened ahead, once it is open (or
    // has failed), and loads the preloads that waited for it. Never waits for it.
    void settle();
    // The device is being opened ahead and has not been taken over yet.
    bool isOpeningAhead() const { return _opener.joinable(); }
    void setMuted(bool muted);
    bool isMuted() const { return _options.mute; }
    bool isDeviceOpen() const { return _open; }
    const MixerOptions& options() const { return _options; }

    // Unknown for ids never handed out.
    EffectState effectState(unsigned id);
    MusicState musicState();
    // The current track as asked for; kept after a stop unless its data was released.
    const std::string& musicPath() const { return _musicPath; }
    bool musicLoops() const { return _musicLoop; }
    bool isPreloaded(const std::string& path) const { return _preloaded.count(path) != 0; }
    // Decoded sounds held in memory, and their bytes.
    std::size_t loadedEffectCount() const { return _chunks.size(); }
    std::size_t loadedEffectBytes() const { return _chunkBytes; }
    // Sounds played but not preloaded stay decoded up to this many bytes; past it the
    // least recently played that no channel plays are freed.
    static constexpr std::size_t kEffectCacheBytes = 16u << 20;
    // The mixer channel a playing or paused effect is on; -1 otherwise.
    int channelOf(unsigned id);

private:
    struct Effect {
        int channel = -1;
        EffectState state = EffectState::Playing;
        float gain = 1.f;
    };

    bool ensureOpen();
    // The opening itself, on either thread: SDL's audio and the mixer; false on failure.
    bool openDevice();
    // What follows a successful opening, on the main thread.
    void afterOpen();
    // Waits for an opening ahead, if any, and takes it over.
    void joinOpener();
    Mix_Chunk* chunkFor(const std::string& path);
    void trimChunks();
    void freeChunk(const std::string& path);
    // Marks effects whose channel fell silent (or went to another sound) as stopped.
    void refreshEffects();
    void refreshMusic();
    void forgetChannel(int channel);
    void applyChannelVolume(int channel, float gain) const;
    void applyMusicVolume() const;
    void freeMusic();
    // Waits for a device closed by end() to be closed, then lets go of the mixer and
    // SDL's audio.
    void finishClosing();

    MixerOptions _options;
    bool _open = false;
    bool _openFailed = false;
    bool _sdlAudioStarted = false;
    // Closes the device end() left; joined before anything opens it again.
    std::thread _closer;
    bool _quitPending = false;
    std::thread _opener;
    std::atomic<bool> _openerDone{false};
    bool _openerSucceeded = false;  // written by the opener before _openerDone
    // Preloads asked for while the device opened ahead, in the order asked.
    std::vector<std::string> _waitingPreloads;

    unsigned _nextId = 1;
    std::map<unsigned, Effect> _effects;
    // The id of the effect each channel plays, 0 for none.
    std::vector<unsigned> _channelOwner;
    std::unordered_map<std::string, Mix_Chunk*> _chunks;
    // When each chunk was last asked for, and the bytes of all of them.
    std::unordered_map<std::string, std::uint64_t> _chunkUse;
    std::uint64_t _useClock = 0;
    std::size_t _chunkBytes = 0;
    std::set<std::string> _preloaded;
    std::set<std::string> _reportedMissing;

    Mix_Music* _music = nullptr;
    std::string _musicPath;
    std::string _loadedMusicPath;
    bool _musicLoop = false;
    MusicState _musicState = MusicState::Stopped;
    float _musicVolume = 1.f;
};

}  // namespace engine
