#pragma once
// The drawing surface: its frame size in pixels, the design resolution and the policy
// that maps one to the other, and the context attributes asked for when it is made.

#include <string>

#include "base/Ref.h"
#include "base/Types.h"

namespace engine {

enum class ResolutionPolicy {
    // The design height fills the frame; the visible width follows the frame's aspect,
    // rounded up to a whole number of design units.
    FIXED_HEIGHT,
    // The whole design size is visible, scaled to fit; the rest of the frame is bars.
    SHOW_ALL,
};

struct GLContextAttrs {
    int redBits = 8, greenBits = 8, blueBits = 8, alphaBits = 8, depthBits = 24, stencilBits = 8;
    bool operator==(const GLContextAttrs&) const = default;
};

class GLView : public Ref {
public:
    static GLView* create(const std::string& viewName, float frameWidth = 1366.f, float frameHeight = 768.f);

    static void setGLContextAttrs(const GLContextAttrs& attrs);
    static GLContextAttrs getGLContextAttrs();

    const std::string& getViewName() const { return _viewName; }
    void setFrameSize(float width, float height);
    const Size& getFrameSize() const { return _frameSize; }

    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    const Size& getDesignResolutionSize() const { return _designSize; }
    ResolutionPolicy getResolutionPolicy() const { return _policy; }
    // In design units. Under FIXED_HEIGHT the visible width is the rounded-up width.
    Size getVisibleSize() const { return _designSize; }
    Vec2 getVisibleOrigin() const { return Vec2::ZERO; }
    // Where the design area lands on the frame, in pixels (y down from the top).
    Rect getViewportRect() const { return _viewport; }
    float getScaleX() const { return _scaleX; }
    float getScaleY() const { return _scaleY; }
    // Frame pixel (y down) to design point (y up); false outside the viewport.
    bool frameToDesign(const Vec2& framePixel, Vec2& designPoint) const;

private:
    GLView() = default;
    void updateDesignResolution();

    std::string _viewName;
    Size _frameSize;
    Size _requestedDesign{1366.f, 768.f};
    Size _designSize{1366.f, 768.f};
    ResolutionPolicy _policy = ResolutionPolicy::SHOW_ALL;
    Rect _viewport;
    float _scaleX = 1.f;
    float _scaleY = 1.f;
};

}  // namespace engine
