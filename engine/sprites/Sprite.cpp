/*
 * Makes sprites and changes the picture they show. The factories that take a picture create an
 * empty sprite and run one init call on it; the init calls find or build a SpriteFrame and pass it
 * to show, which stores the frame, the picture name and the content size together. The texture
 * getters read through that frame and fall back to null, a zero rect or false without one.
 */
#include "sprites/Sprite.h"

#include "base/Log.h"
#include "base/MissingAssets.h"
#include "sprites/SpriteFrame.h"
#include "sprites/SpriteFrameCache.h"
#include "sprites/Texture2D.h"
#include "sprites/TextureCache.h"

namespace engine {

namespace {
template <class F>
Sprite* make(F initialise) {
    // create() has already autoreleased the sprite, so deleting it after a failed initialise would
    // free it twice.
    Sprite* sprite = Sprite::create();
    if (!sprite || !initialise(sprite)) return nullptr;  // the pool frees the failed one
    return sprite;
}
}  // namespace

Sprite::Sprite() = default;
Sprite::~Sprite() = default;

Sprite* Sprite::create() {
    auto* sprite = new Sprite();
    if (!sprite->init()) {
        // The sprite is not in the autorelease pool yet, so it is deleted directly.
        delete sprite;
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

Sprite* Sprite::create(const std::string& file) {
    return make([&](Sprite* s) { return s->initWithFile(file); });
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& frameName) {
    return make([&](Sprite* s) { return s->initWithSpriteFrameName(frameName); });
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    return make([&](Sprite* s) { return s->initWithSpriteFrame(frame); });
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
    return make([&](Sprite* s) { return s->initWithTexture(texture); });
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect) {
    return make([&](Sprite* s) { return s->initWithTexture(texture, rect); });
}

bool Sprite::init() {
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    return true;
}

bool Sprite::initWithFile(const std::string& file) {
    if (file.empty()) return false;
    Texture2D* texture = TextureCache::getInstance()->addImage(file);
    if (!texture) return false;
    // show comes after the checks, so a failed load leaves the present picture in place.
    show(SpriteFrame::createWithTexture(texture, Rect(Vec2::ZERO, texture->getContentSize())), file);
    return true;
}

bool Sprite::initWithSpriteFrameName(const std::string& frameName) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
    if (!frame) {
        log::engine("Sprite: no sprite frame named '%s'", frameName.c_str());
        MissingAssets::note(MissingAssets::Kind::Frame, frameName);
        return false;
    }
    show(frame, frameName);
    return true;
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    if (!frame) return false;
    show(frame, nameOf(frame));
    return true;
}

bool Sprite::initWithTexture(Texture2D* texture) {
    if (!texture) return false;
    return initWithTexture(texture, Rect(Vec2::ZERO, texture->getContentSize()));
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect) {
    SpriteFrame* frame = SpriteFrame::createWithTexture(texture, rect);
    // Passing this check also means the texture is not null, which the getPath call below relies
    // on.
    if (!frame) return false;
    show(frame, texture->getPath());
    return true;
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (frame) show(frame, nameOf(frame));
}

void Sprite::setSpriteFrame(const std::string& frameName) { initWithSpriteFrameName(frameName); }

// `frame` must not be null; the callers check it first. A loose frame takes its texture's path as
// its name.
std::string Sprite::nameOf(const SpriteFrame* frame) {
    if (!frame->getName().empty()) return frame->getName();
    return frame->getTexture() ? frame->getTexture()->getPath() : std::string();
}

void Sprite::show(SpriteFrame* frame, const std::string& pictureName) {
    // The name first: it may live in the frame being let go.
    _pictureName = pictureName;
    _frame = frame;
    // A 100x80 picture trimmed to 60x50 still gives the node a size of 100x80.
    setContentSize(frame->getOriginalSize());
}

Texture2D* Sprite::getTexture() const { return _frame ? _frame->getTexture() : nullptr; }

Rect Sprite::getTextureRect() const { return _frame ? _frame->getRect() : Rect::ZERO; }

bool Sprite::isTextureRectRotated() const { return _frame && _frame->isRotated(); }

}  // namespace engine
