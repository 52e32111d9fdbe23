#pragma once
// Sound for the game: short effects and one background music track. AudioEngine is the
// facade the game calls; the work is done by a swappable AudioBackend, so tests and
// headless runs use a recording backend and the desktop build a real mixer.

#include <memory>
#include <string>

namespace engine {

// All bits set: the id a play call returns when nothing was played.
constexpr unsigned kInvalidSoundId = 0xFFFFFFFFu;

class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    // Returns the new sound's id, or kInvalidSoundId.
    virtual unsigned playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) = 0;
    virtual void preloadEffect(const std::string& path) = 0;
    virtual void unloadEffect(const std::string& path) = 0;
    virtual void pauseEffect(unsigned id) = 0;
    virtual void resumeEffect(unsigned id) = 0;
    virtual void stopEffect(unsigned id) = 0;
    virtual void pauseAllEffects() = 0;
    virtual void resumeAllEffects() = 0;
    virtual void stopAllEffects() = 0;

    virtual void playBackgroundMusic(const std::string& path, bool loop) = 0;
    virtual void stopBackgroundMusic(bool releaseData) = 0;
    virtual void pauseBackgroundMusic() = 0;
    virtual void resumeBackgroundMusic() = 0;
    virtual bool isBackgroundMusicPlaying() = 0;
    virtual float getBackgroundMusicVolume() = 0;
    virtual void setBackgroundMusicVolume(float volume) = 0;

    // Stops everything and releases the device; the backend may be used again afterwards.
    virtual void end() = 0;
};

class RecordingAudioBackend;

class AudioEngine {
public:
    static AudioEngine* getInstance();
    // Ends the backend's work (stops all sound). The engine and its backend stay usable.
    static void end();

    AudioEngine(const AudioEngine&) = delete;
    AudioEngine& operator=(const AudioEngine&) = delete;

    // A null backend puts a fresh recording backend back, so backend() is never null.
    void setBackend(std::unique_ptr<AudioBackend> backend);
    AudioBackend& backend() { return *_backend; }
    // The current backend if it is a recording one, else null.
    RecordingAudioBackend* recordingBackend();

    unsigned playEffect(const std::string& path, bool loop = false, float pitch = 1.f, float pan = 0.f,
                        float gain = 1.f) {
        return _backend->playEffect(path, loop, pitch, pan, gain);
    }
    void preloadEffect(const std::string& path) { _backend->preloadEffect(path); }
    void unloadEffect(const std::string& path) { _backend->unloadEffect(path); }
    void pauseEffect(unsigned id) { _backend->pauseEffect(id); }
    void resumeEffect(unsigned id) { _backend->resumeEffect(id); }
    void stopEffect(unsigned id) { _backend->stopEffect(id); }
    void pauseAllEffects() { _backend->pauseAllEffects(); }
    void resumeAllEffects() { _backend->resumeAllEffects(); }
    void stopAllEffects() { _backend->stopAllEffects(); }

    void playBackgroundMusic(const std::string& path, bool loop = false) { _backend->playBackgroundMusic(path, loop); }
    void stopBackgroundMusic(bool releaseData = false) { _backend->stopBackgroundMusic(releaseData); }
    void pauseBackgroundMusic() { _backend->pauseBackgroundMusic(); }
    void resumeBackgroundMusic() { _backend->resumeBackgroundMusic(); }
    bool isBackgroundMusicPlaying() { return _backend->isBackgroundMusicPlaying(); }
    float getBackgroundMusicVolume() { return _backend->getBackgroundMusicVolume(); }
    void setBackgroundMusicVolume(float volume) { _backend->setBackgroundMusicVolume(volume); }

private:
    AudioEngine();
    ~AudioEngine();
    friend struct std::default_delete<AudioEngine>;

    std::unique_ptr<AudioBackend> _backend;
};

}  // namespace engine
