#include "support/Harness.h"

#include <cmath>
#include <filesystem>
#include <fstream>

#include "app/Director.h"
#include "app/GLView.h"
#include "audio/AudioEngine.h"
#include "base/FileUtils.h"
#include "base/Random.h"
#include "scene/EventDispatcher.h"
#include "scene/Scene.h"
#include "sprites/Sprite.h"
#include "sprites/SpriteFrameCache.h"
#include "sprites/TextureCache.h"
#include "storage/UserDefault.h"

using namespace engine;

namespace testsupport {

namespace {
constexpr std::uint32_t kSeed = 20261227u;

void resetEngine() {
    Director::destroyInstance();
    SpriteFrameCache::destroyInstance();
    TextureCache::destroyInstance();
    UserDefault::destroyInstance();
    AutoreleasePool::instance().drain();
}

void walk(Node* node, const std::function<bool(Node*)>& match, std::vector<Node*>& out) {
    if (match(node)) out.push_back(node);
    for (Node* child : node->getChildren()) walk(child, match, out);
}
}  // namespace

Harness::Harness(float frameWidth, float frameHeight) {
    resetEngine();
    FileUtils::getInstance().setAssetRoot(_assets.path);
    FileUtils::getInstance().setWritablePath(_writable.path);
    log::setEchoToStderr(false);
    log::clearCaptured();
    log::startCapture();
    Random::shared().clearScript();
    Random::shared().seed(kSeed);
    auto backend = std::make_unique<RecordingAudioBackend>();
    _audio = backend.get();
    _audio->setClock([] { return Director::getInstance()->getTotalTime(); });
    AudioEngine::getInstance()->setBackend(std::move(backend));
    Director::getInstance()->setOpenGLView(GLView::create("test", frameWidth, frameHeight));
}

Harness::~Harness() {
    resetEngine();
    AudioEngine::getInstance()->setBackend(std::make_unique<RecordingAudioBackend>());
    Random::shared().clearScript();
    log::stopCapture();
    log::clearCaptured();
    log::setEchoToStderr(true);
}

void Harness::addAsset(const std::string& relativePath, const std::string& content) {
    std::filesystem::path full = std::filesystem::path(_assets.path) / relativePath;
    std::filesystem::create_directories(full.parent_path());
    std::ofstream(full, std::ios::binary) << content;
}

std::string Harness::addPack(const std::string& name, const std::vector<FixtureFrame>& frames) {
    return writeFixturePack(_assets.path, name, frames);
}

void Harness::addPicture(const std::string& relativePath, int width, int height) {
    std::filesystem::path full = std::filesystem::path(_assets.path) / relativePath;
    std::filesystem::create_directories(full.parent_path());
    writeFixturePng(full.string(), width, height);
}

void Harness::frames(int count) {
    for (int i = 0; i < count; ++i) Director::getInstance()->mainLoop(kFrame);
}

void Harness::seconds(double s) { frames(static_cast<int>(std::lround(s / kFrame))); }

double Harness::now() const { return Director::getInstance()->getTotalTime(); }

bool Harness::runUntil(const std::function<bool()>& done, double maxSeconds) {
    long limit = std::lround(maxSeconds / kFrame);
    for (long i = 0; i < limit; ++i) {
        if (done()) return true;
        frames(1);
    }
    return done();
}

namespace {
EventDispatcher* dispatcher() { return Director::getInstance()->getEventDispatcher(); }
}  // namespace

void Harness::touchDown(const Vec2& p, int finger) { dispatcher()->dispatchTouchBegan(finger, p); }
void Harness::touchMove(const Vec2& p, int finger) { dispatcher()->dispatchTouchMoved(finger, p); }
void Harness::touchUp(const Vec2& p, int finger) { dispatcher()->dispatchTouchEnded(finger, p); }
void Harness::touchCancel(const Vec2& p, int finger) { dispatcher()->dispatchTouchCancelled(finger, p); }

void Harness::tap(const Vec2& p) {
    touchDown(p);
    frames(1);
    touchUp(p);
}

void Harness::backPressed() {
    Director::getInstance()->getEventDispatcher()->dispatchKeyPressed(EventKeyboard::KeyCode::KEY_BACK);
}

void Harness::backReleased() {
    Director::getInstance()->getEventDispatcher()->dispatchKeyReleased(EventKeyboard::KeyCode::KEY_BACK);
}

void Harness::back() {
    backPressed();
    frames(1);
    backReleased();
}

Scene* Harness::scene() const { return Director::getInstance()->getRunningScene(); }

Node* Harness::layer() const {
    Scene* s = scene();
    return s ? s->getChildByTag(1) : nullptr;
}

std::vector<Node*> Harness::findAll(const std::function<bool(Node*)>& match, Node* root) const {
    std::vector<Node*> out;
    if (!root) root = scene();
    if (root) walk(root, match, out);
    return out;
}

namespace {
Node* first(const std::vector<Node*>& v) { return v.empty() ? nullptr : v.front(); }
}  // namespace

Node* Harness::findByTag(int tag, Node* root) const {
    return first(findAll([tag](Node* n) { return n->getTag() == tag; }, root));
}

Node* Harness::findByName(const std::string& name, Node* root) const {
    return first(findAll([&name](Node* n) { return n->getName() == name; }, root));
}

Node* Harness::findByDescription(const std::string& description, Node* root) const {
    return first(findAll([&description](Node* n) { return n->getDescription() == description; }, root));
}

Node* Harness::findBySprite(const std::string& pictureName, Node* root) const {
    return first(findAll(
        [&pictureName](Node* n) {
            auto* s = dynamic_cast<Sprite*>(n);
            return s && s->getPictureName() == pictureName;
        },
        root));
}

bool Harness::logged(const std::string& text) const {
    for (const auto& e : log::captured())
        if (e.text.find(text) != std::string::npos) return true;
    return false;
}

UserDefault& Harness::store() const { return *UserDefault::getInstance(); }
GLView* Harness::view() const { return Director::getInstance()->getOpenGLView(); }

}  // namespace testsupport
