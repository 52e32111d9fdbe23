#pragma once
// Headless driver of the whole engine for tests: a fresh director with a view of the
// chosen frame size, a temporary asset root and writable path (so a fresh key-value
// store), recorded audio, captured logs and a seeded random generator. It advances
// the clock by frames, injects touches at design points and the back key, finds
// nodes, and reads back what was played, logged and stored.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "audio/RecordingAudioBackend.h"
#include "base/Log.h"
#include "base/Types.h"
#include "support/FixturePack.h"

namespace engine {
class GLView;
class Node;
class Scene;
class UserDefault;
}  // namespace engine

namespace testsupport {

class Harness {
public:
    static constexpr float kFrame = 1.f / 60.f;

    explicit Harness(float frameWidth = 1366.f, float frameHeight = 768.f);
    ~Harness();
    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;

    // --- files ---
    const std::string& assetRoot() const { return _assets.path; }
    const std::string& writablePath() const { return _writable.path; }
    // A file under the asset root (folders are made as needed).
    void addAsset(const std::string& relativePath, const std::string& content = "data");
    // A sound file: `name` without extension, as the game names sounds ("sfx/touch").
    void addSound(const std::string& name) { addAsset(name + ".ogg", "OggS"); }
    // A texture pack "tpack/<name>.plist/.png" under the asset root.
    std::string addPack(const std::string& name, const std::vector<FixtureFrame>& frames);
    // A loose PNG picture under the asset root.
    void addPicture(const std::string& relativePath, int width, int height);

    // --- clock ---
    void frames(int count);
    // Whole frames covering `seconds` (rounded to the nearest frame).
    void seconds(double seconds);
    double now() const;
    // Runs frames until `done` holds or `maxSeconds` pass; true when it held.
    bool runUntil(const std::function<bool()>& done, double maxSeconds);

    // --- input, in design coordinates ---
    // Everything sent between two frames is handled in the same frame, as the window
    // hands over all it gathered before a frame; `finger` tells touches apart.
    void touchDown(const engine::Vec2& p, int finger = 0);
    void touchMove(const engine::Vec2& p, int finger = 0);
    void touchUp(const engine::Vec2& p, int finger = 0);
    // The system takes the touch away (the game went to the background mid-touch).
    void touchCancel(const engine::Vec2& p, int finger = 0);
    // Down and up at one point with a frame between, as a finger does.
    void tap(const engine::Vec2& p);
    void backPressed();
    void backReleased();
    // Pressed and released with a frame between.
    void back();

    // --- scene ---
    engine::Scene* scene() const;
    // The running scene's layer under tag 1 (the screen), or null.
    engine::Node* layer() const;
    template <class T>
    T* layerAs() const {
        return dynamic_cast<T*>(layer());
    }

    // --- finding nodes (in the running scene unless a root is given) ---
    std::vector<engine::Node*> findAll(const std::function<bool(engine::Node*)>& match,
                                       engine::Node* root = nullptr) const;
    engine::Node* findByTag(int tag, engine::Node* root = nullptr) const;
    engine::Node* findByName(const std::string& name, engine::Node* root = nullptr) const;
    engine::Node* findByDescription(const std::string& description, engine::Node* root = nullptr) const;
    // A sprite made from this frame name or file path.
    engine::Node* findBySprite(const std::string& pictureName, engine::Node* root = nullptr) const;

    // --- records ---
    engine::RecordingAudioBackend& audio() const { return *_audio; }
    std::vector<std::string> played() const { return _audio->playedEffects(); }
    std::vector<engine::log::Entry> logs() const { return engine::log::captured(); }
    // Some captured line contains `text`.
    bool logged(const std::string& text) const;
    engine::UserDefault& store() const;
    engine::GLView* view() const;

private:
    TempDir _assets;
    TempDir _writable;
    engine::RecordingAudioBackend* _audio = nullptr;
};

}  // namespace testsupport
