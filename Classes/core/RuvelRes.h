#pragma once
// Turns picture names into sprites and buttons. The resource mode decides where a name
// is looked up: 1 a frame of the loaded texture packs, 0 a file under "gfx/", 2 one
// fixed picture in the writable path.

#include <string>

#include "base/Types.h"
#include "ui/MenuItem.h"

namespace engine {
class ParticleSystem;
class Sprite;
}  // namespace engine

class RuvelRes {
public:
    static int mode;

    // No sprite (null) when the picture is missing.
    static engine::Sprite* createSprite(const std::string& name);
    // Leaves the sprite as it was when the picture is missing.
    static void initSprite(engine::Sprite* sprite, const std::string& name);

    // Buttons: a normal picture and a pressed copy at 90 % tinted grey, pinned at the
    // point `posType` names. With `plainFile` nonzero the name is a file path.
    static engine::MenuItemSprite* createButton(const std::string& name,
                                                const engine::MenuItem::Callback& callback, int posType = 0,
                                                int plainFile = 0);
    static engine::MenuItemSprite* createButton(const std::string& name, int posType, int plainFile);
    static engine::MenuItemSprite* createButton(const std::string& name, const std::string& disabledName,
                                                const engine::MenuItem::Callback& callback, int posType = 0,
                                                int plainFile = 0);
    static void initButton(engine::MenuItemSprite* item, const std::string& name,
                           const engine::MenuItem::Callback& callback, int posType = 0, int plainFile = 0);
    static void initButton(engine::MenuItemSprite* item, const std::string& name, const std::string& disabledName,
                           const engine::MenuItem::Callback& callback, int posType = 0, int plainFile = 0);
    static engine::Vec2 getButtonPosition(engine::Sprite* sprite, int posType);

    static void loadTexturePack(const std::string& name);
    static void unloadTexturePack(const std::string& name);
    static void setParticleTexture(engine::ParticleSystem* particle, int kind, const std::string& name);
};
