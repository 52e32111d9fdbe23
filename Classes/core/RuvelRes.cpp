/*
 * Looks up pictures by the current mode and builds sprites, menu buttons and particle textures
 * from them. The mode is shared and read on each call, so a change affects later lookups but not
 * sprites already made. All button functions go through makePictures, which prepares the pictures
 * for each state before the menu item receives them. In mode 1 a texture pack has to be loaded
 * before its frames are asked for.
 */
#include "core/RuvelRes.h"

#include <set>

#include "base/FileUtils.h"
#include "base/Log.h"
#include "particles/ParticleSystem.h"
#include "sprites/Sprite.h"
#include "sprites/SpriteFrameCache.h"
#include "sprites/TextureCache.h"

using namespace engine;

// Starts with frames from texture packs.
int RuvelRes::mode = 1;

namespace {

const Color3B kPressedTint(166, 166, 166);
constexpr float kPressedScale = 0.9f;

// "menu" becomes "tpack/menu"; loading and unloading add the extensions, so both must be given the
// same name.
std::string packBase(const std::string& name) { return "tpack/" + name; }

std::string writablePicture() { return FileUtils::getInstance().getWritablePath() + "/SceneRead/BGScene.png"; }

// A button picture that is missing becomes an empty sprite, so the button is safe to use;
// each missing name is reported once.
Sprite* buttonPicture(const std::string& name, int plainFile) {
    // A plain file bypasses the mode: the name is used as the path, without the "gfx/" prefix.
    Sprite* s = plainFile ? Sprite::create(name) : RuvelRes::createSprite(name);
    if (s) return s;
    static std::set<std::string> reported;
    // insert() reports true only for a new name. The set outlives the call, which matters because
    // one button asks for the same picture two or three times.
    if (reported.insert(name).second) log::engine("missing button picture: %s", name.c_str());
    return Sprite::create();
}

// The pictures of one button; `disabled` stays null when neither a name nor a third copy is
// requested.
struct ButtonPictures {
    Sprite* normal;
    Sprite* pressed;
    Sprite* disabled;
};

ButtonPictures makePictures(const std::string& name, const std::string* disabledName, bool thirdCopy, int posType,
                            int plainFile) {
    // Each state gets a sprite of its own, so scaling and tinting the pressed one leaves the
    // normal one as it was.
    ButtonPictures p{buttonPicture(name, plainFile), buttonPicture(name, plainFile), nullptr};
    // A disabled name takes precedence over the third copy. The copy is neither shrunk nor tinted,
    // so it looks like the normal picture.
    if (disabledName)
        p.disabled = buttonPicture(*disabledName, plainFile);
    else if (thirdCopy)
        p.disabled = buttonPicture(name, plainFile);
    p.pressed->setScale(kPressedScale);
    p.pressed->setColor(kPressedTint);
    p.pressed->setPosition(RuvelRes::getButtonPosition(p.pressed, posType));
    return p;
}

}  // namespace

// Mode 2 ignores the name, so every request yields the same picture. A mode outside 0 to 2 yields
// null.
Sprite* RuvelRes::createSprite(const std::string& name) {
    switch (mode) {
        case 1: return Sprite::createWithSpriteFrameName(name);
        case 0: return Sprite::create("gfx/" + name);
        case 2: return Sprite::create(writablePicture());
        default: return nullptr;
    }
}

void RuvelRes::initSprite(Sprite* sprite, const std::string& name) {
    // Follows the same mode table as createSprite; an unknown mode leaves the sprite untouched.
    if (!sprite) return;
    switch (mode) {
        case 1: sprite->initWithSpriteFrameName(name); break;
        case 0: sprite->initWithFile("gfx/" + name); break;
        case 2: sprite->initWithFile(writablePicture()); break;
        default: break;
    }
}

MenuItemSprite* RuvelRes::createButton(const std::string& name, const MenuItem::Callback& callback, int posType,
                                       int plainFile) {
    ButtonPictures p = makePictures(name, nullptr, false, posType, plainFile);
    return MenuItemSprite::create(p.normal, p.pressed, callback);
}

// The form for a button without a callback. It has no default arguments, so both numbers must be
// given.
MenuItemSprite* RuvelRes::createButton(const std::string& name, int posType, int plainFile) {
    ButtonPictures p = makePictures(name, nullptr, false, posType, plainFile);
    return MenuItemSprite::create(p.normal, p.pressed);
}

MenuItemSprite* RuvelRes::createButton(const std::string& name, const std::string& disabledName,
                                       const MenuItem::Callback& callback, int posType, int plainFile) {
    ButtonPictures p = makePictures(name, &disabledName, false, posType, plainFile);
    return MenuItemSprite::create(p.normal, p.pressed, p.disabled, callback);
}

void RuvelRes::initButton(MenuItemSprite* item, const std::string& name, const MenuItem::Callback& callback,
                          int posType, int plainFile) {
    // Tested before the pictures are made, so a null item costs no lookups and reports no missing
    // names.
    if (!item) return;
    // Asks for the third copy, because the initialiser used here takes a disabled picture too and
    // no name was given for one.
    ButtonPictures p = makePictures(name, nullptr, true, posType, plainFile);
    item->initWithNormalSprite(p.normal, p.pressed, p.disabled, callback);
}

void RuvelRes::initButton(MenuItemSprite* item, const std::string& name, const std::string& disabledName,
                          const MenuItem::Callback& callback, int posType, int plainFile) {
    if (!item) return;
    ButtonPictures p = makePictures(name, &disabledName, false, posType, plainFile);
    item->initWithNormalSprite(p.normal, p.pressed, p.disabled, callback);
}

Vec2 RuvelRes::getButtonPosition(Sprite* sprite, int posType) {
    if (!sprite) return Vec2::ZERO;
    float w = sprite->getContentSize().width;
    float h = sprite->getContentSize().height;
    // The room that the smaller pressed copy leaves inside the full size. A 200 x 100 picture
    // leaves about 20 across and 10 up, so type 0 gives (10, 5), the centre, and type 2 gives (20,
    // 10), the upper right.
    float mx = w - w * kPressedScale;
    float my = h - h * kPressedScale;
    // From 1 to 7 the point walks clockwise from the middle of the top edge to the middle of the
    // left edge. Any other value gives the upper left corner.
    switch (posType) {
        case 0: return {mx / 2.f, my / 2.f};
        case 1: return {mx / 2.f, my};
        case 2: return {mx, my};
        case 3: return {mx, my / 2.f};
        case 4: return {mx, 0.f};
        case 5: return {mx / 2.f, 0.f};
        case 6: return {0.f, 0.f};
        case 7: return {0.f, my / 2.f};
        default: return {0.f, my};
    }
}

void RuvelRes::loadTexturePack(const std::string& name) {
    // The other modes read single files, so they need no pack.
    if (mode != 1) return;
    std::string base = packBase(name);
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile(base + ".plist", base + ".png");
}

void RuvelRes::unloadTexturePack(const std::string& name) {
    // Unload in the mode the pack was loaded in: in any other mode this returns at once and the
    // frames stay cached.
    if (mode != 1) return;
    SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(packBase(name) + ".plist");
}

void RuvelRes::setParticleTexture(ParticleSystem* particle, int kind, const std::string& name) {
    if (!particle) return;
    std::string path = mode == 0 ? "gfx/" + name : name;
    // Kinds 0 to 10 are all handled alike; any other kind leaves the particle unchanged.
    if (kind < 0 || kind > 10) return;
    if (mode == 0) {
        if (Texture2D* texture = TextureCache::getInstance()->addImage(path)) particle->setTexture(texture);
    } else if (mode == 1) {
        // A frame is one part of a larger texture, so its rectangle has to go along with it. The
        // sprite serves only to find both. Mode 2 reaches neither branch and changes nothing.
        if (Sprite* sprite = createSprite(path)) particle->setTextureWithRect(sprite->getTexture(), sprite->getTextureRect());
    }
}
