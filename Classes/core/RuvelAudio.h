#pragma once
// The one way scenes play sound. Names carry no extension (".ogg" is added), voices
// live in a folder per language, two stored switches turn effects and music off, and
// an effect without a file is tried again as a voice.

#include <string>
#include <vector>

namespace engine {
class Layer;
}

class RuvelAudio {
public:
    // Returned when nothing was played (all bits set).
    static constexpr unsigned int kNoSound = 0xFFFFFFFFu;

    static bool _autoLanguage;
    static float targetVolume;
    static float volumeNow;
    static float difPerUpdate;
    static int totalUpdate;
    static std::vector<int> _EffectsID;

    static bool isEffectEnabled();
    static void setEffectEnabled(bool enabled);
    static bool isMusicEnabled();
    static void setMusicEnabled(bool enabled);
    static void setAutoLanguage(bool enabled);

    static unsigned int playEffect(const std::string& name, bool loop = false);
    static unsigned int playEffectLoop(const std::string& name);
    static unsigned int playVoice(const std::string& name);
    static void preloadEffect(const std::string& name);
    static void unloadEffect(const std::string& name);
    static void stopAllEffects();
    static void stop(int id);
    static void pause(int id);
    static void resume(int id);
    static void pauseAllEffects();
    static void resumeAllEffects();
    static void removeEffect(int id);

    static void playBackgroundMusic(const std::string& name, bool loop);
    static void playMainTheme();
    static void playGameTheme();
    static void playGameTheme(int n);
    static void playGameTheme(int low, int high);
    static void stopBackgroundMusic();
    static bool isBackgroundMusicPlaying();
    static void pauseBackgroundMusic();
    static void resumeBackgroundMusic();
    // Ramps the music volume to `target` over `duration` seconds in steps of 0.06 s
    // run as actions on `layer`.
    static void setVolume(engine::Layer* layer, float duration, float target);

private:
    static void volumeStep();
    static void restartGameTheme(const std::string& name);
};
