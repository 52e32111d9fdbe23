/*
 * Maps between the window's frame and the design area that the game is laid out in. Changing the
 * frame size or the requested design size recomputes the design size, scale and viewport together,
 * and frameToDesign() then uses all three to convert points.
 */
#include "app/GLView.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// One copy shared by the whole process, not held per view.
GLContextAttrs g_contextAttrs;

// Rounds up, treating values within float noise of a whole number as that number:
// 1024 x 768 must give exactly 1024, 1920 x 1080 gives 1366.
float ceilWhole(double v) {
    double nearest = std::round(v);
    if (std::fabs(v - nearest) < 1e-4) return static_cast<float>(nearest);
    return static_cast<float>(std::ceil(v));
}
}  // namespace

GLView* GLView::create(const std::string& viewName, float frameWidth, float frameHeight) {
    auto* v = new GLView();
    v->_viewName = viewName;
    v->_frameSize = Size(frameWidth, frameHeight);
    v->_designSize = v->_frameSize;
    v->_viewport = Rect(0.f, 0.f, frameWidth, frameHeight);
    // The caller must retain the view to keep it beyond the next drain of the pool.
    v->autorelease();
    return v;
}

void GLView::setGLContextAttrs(const GLContextAttrs& attrs) { g_contextAttrs = attrs; }
GLContextAttrs GLView::getGLContextAttrs() { return g_contextAttrs; }

void GLView::setFrameSize(float width, float height) {
    _frameSize = Size(width, height);
    updateDesignResolution();
}

void GLView::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    _requestedDesign = Size(width, height);
    _policy = policy;
    updateDesignResolution();
}

void GLView::updateDesignResolution() {
    // Without positive sizes the divisions below have no meaning, so the earlier results stay in
    // force.
    if (_frameSize.width <= 0.f || _frameSize.height <= 0.f || _requestedDesign.height <= 0.f ||
        _requestedDesign.width <= 0.f)
        return;
    // The height is fixed and the width follows the frame: 2400 x 1080 with height 768 gives scale
    // 1.40625 and width 1706.67, rounded up to 1707, so the design area is never short of the
    // frame's right edge.
    if (_policy == ResolutionPolicy::FIXED_HEIGHT) {
        double scale = static_cast<double>(_frameSize.height) / _requestedDesign.height;
        _designSize = Size(ceilWhole(_frameSize.width / scale), _requestedDesign.height);
        _scaleX = _scaleY = static_cast<float>(scale);
        _viewport = Rect(0.f, 0.f, _frameSize.width, _frameSize.height);
    } else {
        // The smaller ratio lets the whole design fit, centred between bars: 1366 x 768 in a 1366
        // x 1024 frame has scale 1 and 128 pixels free above and below.
        float scale = std::min(_frameSize.width / _requestedDesign.width, _frameSize.height / _requestedDesign.height);
        _designSize = _requestedDesign;
        _scaleX = _scaleY = scale;
        float w = _designSize.width * scale, h = _designSize.height * scale;
        _viewport = Rect((_frameSize.width - w) / 2.f, (_frameSize.height - h) / 2.f, w, h);
    }
}

bool GLView::frameToDesign(const Vec2& p, Vec2& out) const {
    if (_scaleX <= 0.f || _scaleY <= 0.f) return false;
    float x = (p.x - _viewport.origin.x) / _scaleX;
    // Frame y runs down and design y runs up, so the viewport's top edge maps to the full design
    // height.
    float y = _designSize.height - (p.y - _viewport.origin.y) / _scaleY;
    // Written even for a point outside the area; only the result tells the two apart. Points on
    // the edges count as inside.
    out = Vec2(x, y);
    return x >= 0.f && x <= _designSize.width && y >= 0.f && y <= _designSize.height;
}

}  // namespace engine
