/*
 * Turns sound names into engine audio calls and reads the stored switches before an effect or a
 * theme starts. When an effect has no file, its name goes on to the voice lookup, which rebuilds
 * the path for the current language. The gameplay themes share one restart path that first stops
 * what is playing. Volume fades keep their state in class statics: setVolume fills them, then a
 * repeated action on the caller's layer applies one step at a time.
 */
#include "core/RuvelAudio.h"

#include "base/MissingAssets.h"
#include <algorithm>
#include <cmath>

#include "audio/AudioEngine.h"
#include "base/FileUtils.h"
#include "base/Log.h"
#include "core/GlobalVar.h"
#include "scene/ActionInstant.h"
#include "scene/ActionInterval.h"
#include "scene/Layer.h"
#include "storage/UserDefault.h"

using namespace engine;

bool RuvelAudio::_autoLanguage = true;
float RuvelAudio::targetVolume = 1.f;
float RuvelAudio::volumeNow = 1.f;
float RuvelAudio::difPerUpdate = 0.f;
int RuvelAudio::totalUpdate = 0;
std::vector<int> RuvelAudio::_EffectsID;

namespace {
const char* const kEffectKey = "EFFECT";
const char* const kMusicKey = "MUSIC";
constexpr float kRampStep = 0.06f;
// Ten minutes of steps: a longer fade is a caller's mistake, and an unbounded count
// would not fit the step counter.
constexpr int kMaxRampSteps = 10000;

AudioEngine& audio() { return *AudioEngine::getInstance(); }
bool fileExists(const std::string& path) { return FileUtils::getInstance().isFileExist(path); }
}  // namespace

bool RuvelAudio::isEffectEnabled() { return UserDefault::getInstance()->getBoolForKey(kEffectKey, true); }
void RuvelAudio::setEffectEnabled(bool enabled) { UserDefault::getInstance()->setBoolForKey(kEffectKey, enabled); }
bool RuvelAudio::isMusicEnabled() { return UserDefault::getInstance()->getBoolForKey(kMusicKey, true); }
// Only the stored value changes: music already playing goes on until a caller stops or pauses it.
void RuvelAudio::setMusicEnabled(bool enabled) { UserDefault::getInstance()->setBoolForKey(kMusicKey, enabled); }
void RuvelAudio::setAutoLanguage(bool enabled) { _autoLanguage = enabled; }

// The file check comes before the switch, so a name without a file takes the voice route even with
// effects off. The loop flag is not passed on there: a voice plays once.
unsigned int RuvelAudio::playEffect(const std::string& name, bool loop) {
    std::string path = name + ".ogg";
    if (_autoLanguage && !fileExists(path)) return playVoice(path);
    if (!isEffectEnabled()) return kNoSound;
    return audio().playEffect(path, loop, 1.f, 0.f, 1.f);
}

unsigned int RuvelAudio::playEffectLoop(const std::string& name) { return playEffect(name, true); }

unsigned int RuvelAudio::playVoice(const std::string& name) {
    const char* folder = GlobalVar::language == 0 ? "sfx/voices_id" : GlobalVar::language == 1 ? "sfx/voices_en" : "";
    // Every voice name starts with the three-letter folder "sfx"; a shorter one cannot be a voice.
    if (name.size() < 3) {
        log::engine("path/format salah");
        return kNoSound;
    }
    std::string rest = name.substr(3);
    // A name coming from playEffect already ends in ".ogg" and would get it twice. With language
    // 0, "sfx/cat.ogg" becomes "/cat.ogg", then "/cat", and at last "sfx/voices_id/cat.ogg".
    if (_autoLanguage && rest.size() > 4 && rest[rest.size() - 4] == '.') rest.resize(rest.size() - 4);
    std::string path = std::string(folder) + rest + ".ogg";
    if (!fileExists(path)) {
        MissingAssets::note(MissingAssets::Kind::Sound, path);
        log::engine("path/format salah");
        return kNoSound;
    }
    if (!isEffectEnabled()) return kNoSound;
    return audio().playEffect(path, false, 1.f, 0.f, 1.f);
}

void RuvelAudio::preloadEffect(const std::string& name) { audio().preloadEffect(name + ".ogg"); }
void RuvelAudio::unloadEffect(const std::string& name) { audio().unloadEffect(name + ".ogg"); }
void RuvelAudio::stopAllEffects() { audio().stopAllEffects(); }
// Callers hold ids as int: kNoSound stored that way is -1, and the cast gives back the same
// all-ones value.
void RuvelAudio::stop(int id) { audio().stopEffect(static_cast<unsigned>(id)); }
void RuvelAudio::pause(int id) { audio().pauseEffect(static_cast<unsigned>(id)); }
void RuvelAudio::resume(int id) { audio().resumeEffect(static_cast<unsigned>(id)); }
void RuvelAudio::pauseAllEffects() { audio().pauseAllEffects(); }
void RuvelAudio::resumeAllEffects() { audio().resumeAllEffects(); }

// An unknown id changes nothing; of a duplicated id only the first entry goes.
void RuvelAudio::removeEffect(int id) {
    auto it = std::find(_EffectsID.begin(), _EffectsID.end(), id);
    if (it != _EffectsID.end()) _EffectsID.erase(it);
}

// Does not read the music switch; the theme methods check it before they come here.
void RuvelAudio::playBackgroundMusic(const std::string& name, bool loop) {
    audio().playBackgroundMusic(name + ".ogg", loop);
}

// Music that is already playing, whatever the track, is left to run, so repeated calls do not
// start the theme over.
void RuvelAudio::playMainTheme() {
    if (audio().isBackgroundMusicPlaying()) return;
    if (isMusicEnabled()) playBackgroundMusic("sfx/theme", true);
}

void RuvelAudio::restartGameTheme(const std::string& name) {
    if (audio().isBackgroundMusicPlaying()) audio().stopBackgroundMusic(false);
    playBackgroundMusic(name, true);
}

void RuvelAudio::playGameTheme() {
    if (isMusicEnabled()) restartGameTheme("sfx/gameplay");
}

void RuvelAudio::playGameTheme(int n) {
    if (isMusicEnabled()) restartGameTheme("sfx/gameplay" + std::to_string(n));
}

void RuvelAudio::playGameTheme(int low, int high) {
    if (isMusicEnabled()) restartGameTheme("sfx/gameplay" + std::to_string(GlobalVar::getRandom(low, high)));
}

void RuvelAudio::stopBackgroundMusic() { audio().stopBackgroundMusic(false); }
bool RuvelAudio::isBackgroundMusicPlaying() { return audio().isBackgroundMusicPlaying(); }
void RuvelAudio::pauseBackgroundMusic() { audio().pauseBackgroundMusic(); }
void RuvelAudio::resumeBackgroundMusic() { audio().resumeBackgroundMusic(); }

void RuvelAudio::setVolume(Layer* layer, float duration, float target) {
    if (!layer) return;
    targetVolume = target;
    // Float arithmetic on purpose: 0.3 s gives five steps, as 0.3f / 0.06f is just above 5.
    float steps = duration / kRampStep;
    // A finite duration too long for a float count (inf steps) is still capped, not one step.
    totalUpdate = !std::isfinite(duration) || !(steps >= 1.f)        ? 1
                  : steps >= static_cast<float>(kMaxRampSteps) ? kMaxRampSteps
                                                                 : static_cast<int>(steps);
    volumeNow = audio().getBackgroundMusicVolume();
    // The size of one step, without a sign; volumeStep picks the direction. Fading from 1 to 0.4
    // over 0.3 s gives 0.6 / 5 = 0.12. totalUpdate is at least 1 here, so the division is defined.
    difPerUpdate = std::fabs(volumeNow - target) / static_cast<float>(totalUpdate);
    log::engine(log::Priority::Debug, "Diff = %f", difPerUpdate);
    // The delay comes first, so the volume first changes 0.06 s after the call.
    auto* one = Sequence::create(DelayTime::create(kRampStep), CallFunc::create([] { volumeStep(); }));
    // The steps run as the layer's actions, so stopping those ends the fade at the volume reached
    // so far.
    layer->runAction(Repeat::create(one, static_cast<unsigned>(totalUpdate)));
}

void RuvelAudio::volumeStep() {
    if (targetVolume < volumeNow)
        volumeNow -= difPerUpdate;
    else if (targetVolume > volumeNow)
        volumeNow += difPerUpdate;
    // Repeated float additions can land slightly past 0 or 1; the engine is handed a value inside
    // that range.
    volumeNow = std::clamp(volumeNow, 0.f, 1.f);
    audio().setBackgroundMusicVolume(volumeNow);
    log::engine(log::Priority::Debug, "Volume = %f", audio().getBackgroundMusicVolume());
}
