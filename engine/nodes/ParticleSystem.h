#pragma once
// A particle emitter node. For now it holds what its particles are drawn with: the
// texture (or a rect of it) and the blend mode. Emission comes later.

#include "base/Ref.h"
#include "nodes/Node.h"

namespace engine {

class Texture2D;

class ParticleSystem : public Node {
public:
    static ParticleSystem* create();

    // The whole texture; null clears it.
    void setTexture(Texture2D* texture);
    void setTextureWithRect(Texture2D* texture, const Rect& rect);
    Texture2D* getTexture() const { return _texture.get(); }
    const Rect& getTextureRect() const { return _textureRect; }

    void setBlendAdditive(bool additive) { _blendAdditive = additive; }
    bool isBlendAdditive() const { return _blendAdditive; }

    std::string getDescription() const override { return "ParticleSystem"; }

protected:
    ParticleSystem();
    ~ParticleSystem() override;

private:
    RefPtr<Texture2D> _texture;
    Rect _textureRect;
    bool _blendAdditive = false;
};

}  // namespace engine
