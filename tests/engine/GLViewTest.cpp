/*
 * Checks how a view fits a fixed design size into frames of different shapes, and how a frame
 * pixel maps back to a design point. Each case builds its own view from a frame size and a policy,
 * then reads the visible size, the viewport or a mapped point. The fixed-height policy fills the
 * frame and lets the visible width vary, while the show-all policy keeps the whole design and
 * leaves bars. The director is a shared instance, so the test that uses it destroys it before and
 * after.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Director.h"
#include "app/GLView.h"
#include "base/Ref.h"

using namespace engine;

namespace {

constexpr float kDesignW = 1366.f;
constexpr float kDesignH = 768.f;

// The frame size goes in at creation and the design size with its policy afterwards; both are
// needed before the visible size and viewport can be read.
RefPtr<GLView> makeView(float w, float h, ResolutionPolicy policy) {
    RefPtr<GLView> view(GLView::create("test", w, h));
    view->setDesignResolutionSize(kDesignW, kDesignH, policy);
    return view;
}

// Any policy other than FIXED_HEIGHT is labelled as show all, so a case with a third policy would
// need its own text here.
std::string label(float w, float h, ResolutionPolicy p) {
    return std::to_string(static_cast<int>(w)) + "x" + std::to_string(static_cast<int>(h)) +
           (p == ResolutionPolicy::FIXED_HEIGHT ? " fixed height" : " show all");
}

TEST(GLViewTest, VisibleSizeAndViewportForCommonFrames) {
    struct Case {
        float frameW, frameH;
        ResolutionPolicy policy;
        Size visible;
        Rect viewport;  // frame pixels
    };
    // Fixed height scales by frame height / 768 and divides the frame width by that: 2160x1080
    // gives 1080 / 768 = 1.40625 and 2160 / 1.40625 = 1536. For 1920 the quotient is 1365.33,
    // which rounds up to 1366.
    const std::vector<Case> cases = {
        {1024.f, 768.f, ResolutionPolicy::FIXED_HEIGHT, {1024.f, 768.f}, {0.f, 0.f, 1024.f, 768.f}},
        {1366.f, 768.f, ResolutionPolicy::FIXED_HEIGHT, {1366.f, 768.f}, {0.f, 0.f, 1366.f, 768.f}},
        {1920.f, 1080.f, ResolutionPolicy::FIXED_HEIGHT, {1366.f, 768.f}, {0.f, 0.f, 1920.f, 1080.f}},
        {2160.f, 1080.f, ResolutionPolicy::FIXED_HEIGHT, {1536.f, 768.f}, {0.f, 0.f, 2160.f, 1080.f}},
        {1280.f, 1024.f, ResolutionPolicy::FIXED_HEIGHT, {960.f, 768.f}, {0.f, 0.f, 1280.f, 1024.f}},
        // 16:10: 1228.8 design units across, rounded up.
        {2560.f, 1600.f, ResolutionPolicy::FIXED_HEIGHT, {1229.f, 768.f}, {0.f, 0.f, 2560.f, 1600.f}},
        // The design fits the height; bars of (2160 - 1366 * 1.40625) / 2 px at each side.
        {2160.f, 1080.f, ResolutionPolicy::SHOW_ALL, {1366.f, 768.f}, {119.53125f, 0.f, 1920.9375f, 1080.f}},
        // Too narrow: the design fits the width, bars above and below.
        {1366.f, 1024.f, ResolutionPolicy::SHOW_ALL, {1366.f, 768.f}, {0.f, 128.f, 1366.f, 768.f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(label(c.frameW, c.frameH, c.policy));
        RefPtr<GLView> view = makeView(c.frameW, c.frameH, c.policy);
        EXPECT_EQ(view->getVisibleSize(), c.visible);
        // Bars show up in the viewport's origin alone; the visible origin stays at zero under both
        // policies.
        EXPECT_EQ(view->getVisibleOrigin(), Vec2::ZERO);
        const Rect vp = view->getViewportRect();
        EXPECT_NEAR(vp.origin.x, c.viewport.origin.x, 1e-3f);
        EXPECT_NEAR(vp.origin.y, c.viewport.origin.y, 1e-3f);
        EXPECT_NEAR(vp.size.width, c.viewport.size.width, 1e-3f);
        EXPECT_NEAR(vp.size.height, c.viewport.size.height, 1e-3f);
    }
}

TEST(GLViewTest, ResizingTheFrameRecomputesTheVisibleSize) {
    RefPtr<GLView> view = makeView(1024.f, 768.f, ResolutionPolicy::FIXED_HEIGHT);
    // Only the frame changes here, so the view has to apply the design size and policy it was
    // given earlier.
    view->setFrameSize(1920.f, 1080.f);
    EXPECT_EQ(view->getVisibleSize(), Size(1366.f, 768.f));
    view->setFrameSize(2160.f, 1080.f);
    EXPECT_EQ(view->getVisibleSize(), Size(1536.f, 768.f));

    // The director reports the view's visible size once it has one.
    Director::destroyInstance();
    // The view is set on a newly made director, and the instance is destroyed afterwards so that
    // later tests don't meet one tied to this view.
    Director::getInstance()->setOpenGLView(view.get());
    EXPECT_EQ(Director::getInstance()->getVisibleSize(), Size(1536.f, 768.f));
    Director::destroyInstance();
}

TEST(GLViewTest, FrameToDesignMapsCornersWithYFlipped) {
    struct Case {
        float frameW, frameH;
        ResolutionPolicy policy;
        Vec2 pixel;
        bool inside;
        Vec2 design;
    };
    // This is 1365.33, not the rounded 1366 of the visible size: points are mapped by the
    // unrounded scale.
    constexpr float k1080 = 1920.f / 1.40625f;  // design width the 1920 px frame spans
    // Pixels count down from the top and design units up from the bottom, so pixel y 192 in a 768
    // frame becomes 768 - 192 = 576. A viewport edge counts as inside: 119.53125 + 1920.9375 =
    // 2040.46875 still maps to 1366.
    const std::vector<Case> cases = {
        {1024.f, 768.f, ResolutionPolicy::FIXED_HEIGHT, {0.f, 0.f}, true, {0.f, 768.f}},
        {1024.f, 768.f, ResolutionPolicy::FIXED_HEIGHT, {0.f, 768.f}, true, {0.f, 0.f}},
        {1024.f, 768.f, ResolutionPolicy::FIXED_HEIGHT, {1024.f, 0.f}, true, {1024.f, 768.f}},
        {1024.f, 768.f, ResolutionPolicy::FIXED_HEIGHT, {1024.f, 768.f}, true, {1024.f, 0.f}},
        {1024.f, 768.f, ResolutionPolicy::FIXED_HEIGHT, {512.f, 192.f}, true, {512.f, 576.f}},
        {1920.f, 1080.f, ResolutionPolicy::FIXED_HEIGHT, {0.f, 1080.f}, true, {0.f, 0.f}},
        {1920.f, 1080.f, ResolutionPolicy::FIXED_HEIGHT, {1920.f, 0.f}, true, {k1080, 768.f}},
        {1920.f, 1080.f, ResolutionPolicy::FIXED_HEIGHT, {960.f, 540.f}, true, {k1080 / 2.f, 384.f}},
        // Show-all with side bars: the viewport's corners are the design's; the bars are outside.
        {2160.f, 1080.f, ResolutionPolicy::SHOW_ALL, {119.53125f, 0.f}, true, {0.f, 768.f}},
        {2160.f, 1080.f, ResolutionPolicy::SHOW_ALL, {2040.46875f, 1080.f}, true, {1366.f, 0.f}},
        {2160.f, 1080.f, ResolutionPolicy::SHOW_ALL, {60.f, 540.f}, false, {}},
        {2160.f, 1080.f, ResolutionPolicy::SHOW_ALL, {2100.f, 540.f}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(label(c.frameW, c.frameH, c.policy) + " at " + std::to_string(c.pixel.x) + "," +
                     std::to_string(c.pixel.y));
        RefPtr<GLView> view = makeView(c.frameW, c.frameH, c.policy);
        Vec2 design;
        ASSERT_EQ(view->frameToDesign(c.pixel, design), c.inside);
        // For a pixel in a bar only the false result is checked, not what the output point holds.
        if (!c.inside) continue;
        // The tolerance is well below the 0.67 between 1365.33 and 1366, so a mapping by the
        // rounded width would fail.
        EXPECT_NEAR(design.x, c.design.x, 1e-2f);
        EXPECT_NEAR(design.y, c.design.y, 1e-2f);
    }
}

}  // namespace
