/*
 * Turns a view's viewport from frame units into output pixels, with one fitted scale and offset.
 */
#include "app/ViewFrame.h"

#include "app/GLView.h"
#include "render/RenderPass.h"

namespace engine {

FrameSetup frameSetupFor(const GLView& view, int outputWidth, int outputHeight) {
    const FrameFit fit = fitFrame(view.getFrameSize(), outputWidth, outputHeight);
    const Rect vp = view.getViewportRect();
    FrameSetup setup;
    setup.designSize = view.getVisibleSize();
    // Scaling comes before the offset: with scale 2 and offset 10, x 5 becomes 20.
    setup.viewport = Rect(fit.offset.x + vp.origin.x * fit.scale, fit.offset.y + vp.origin.y * fit.scale,
                          vp.size.width * fit.scale, vp.size.height * fit.scale);
    return setup;
}

}  // namespace engine
