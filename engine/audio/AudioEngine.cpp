#include "audio/AudioEngine.h"

#include "audio/RecordingAudioBackend.h"

namespace engine {
namespace {
// Created on first use; lives until exit so late callers at shutdown still find it.
std::unique_ptr<AudioEngine> g_audio;
}  // namespace

AudioEngine::AudioEngine() : _backend(std::make_unique<RecordingAudioBackend>()) {}

AudioEngine::~AudioEngine() = default;

AudioEngine* AudioEngine::getInstance() {
    if (!g_audio) g_audio.reset(new AudioEngine());
    return g_audio.get();
}

void AudioEngine::end() {
    // Nothing to stop if no sound was ever set up; don't create an engine just to end it.
    if (g_audio) g_audio->_backend->end();
}

void AudioEngine::setBackend(std::unique_ptr<AudioBackend> backend) {
    // The old backend is destroyed after the swap, so its destructor sees a consistent engine.
    std::unique_ptr<AudioBackend> old = std::move(_backend);
    _backend = backend ? std::move(backend) : std::make_unique<RecordingAudioBackend>();
    old.reset();
}

RecordingAudioBackend* AudioEngine::recordingBackend() { return dynamic_cast<RecordingAudioBackend*>(_backend.get()); }

}  // namespace engine
