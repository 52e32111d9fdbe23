/*
 * Creates the node autoreleased, or null when init fails, and keeps its texture and rect, with
 * both setters ending in setTextureWithRect.
 */
#include "nodes/ParticleSystem.h"

#include "sprites/Texture2D.h"

namespace engine {

ParticleSystem::ParticleSystem() = default;
ParticleSystem::~ParticleSystem() = default;

ParticleSystem* ParticleSystem::create() {
    auto* system = new ParticleSystem();
    if (!system->init()) {
        delete system;
        return nullptr;
    }
    system->autorelease();
    return system;
}

void ParticleSystem::setTexture(Texture2D* texture) {
    setTextureWithRect(texture, texture ? Rect(Vec2::ZERO, texture->getContentSize()) : Rect::ZERO);
}

void ParticleSystem::setTextureWithRect(Texture2D* texture, const Rect& rect) {
    _texture = texture;
    // A rect passed with a null texture is dropped, so no area outlives its texture.
    _textureRect = texture ? rect : Rect::ZERO;
}

}  // namespace engine
