#include "app/WindowFrame.h"

#include <algorithm>
#include <cmath>

#include "base/Types.h"
#include "render/RenderPass.h"

namespace engine::platform {

namespace {

// Where `frame` lands in `out`, fitted and centred, clipped to it.
SDL_Rect fittedRect(const SDL_Surface* frame, const SDL_Surface* out) {
    const FrameFit fit = fitFrame(Size(static_cast<float>(frame->w), static_cast<float>(frame->h)), out->w, out->h);
    SDL_Rect r;
    r.x = std::clamp(static_cast<int>(std::lround(fit.offset.x)), 0, out->w);
    r.y = std::clamp(static_cast<int>(std::lround(fit.offset.y)), 0, out->h);
    r.w = std::clamp(static_cast<int>(std::lround(static_cast<float>(frame->w) * fit.scale)), 0, out->w - r.x);
    r.h = std::clamp(static_cast<int>(std::lround(static_cast<float>(frame->h) * fit.scale)), 0, out->h - r.y);
    return r;
}

// Black around `inside`: the bars, redrawn each frame (a new surface after a resize holds
// anything).
void fillBars(SDL_Surface* out, const SDL_Rect& inside) {
    const Uint32 black = SDL_MapRGB(out->format, 0, 0, 0);
    const SDL_Rect bars[] = {
        {0, 0, out->w, inside.y},
        {0, inside.y + inside.h, out->w, out->h - inside.y - inside.h},
        {0, inside.y, inside.x, inside.h},
        {inside.x + inside.w, inside.y, out->w - inside.x - inside.w, inside.h},
    };
    for (const SDL_Rect& bar : bars)
        if (bar.w > 0 && bar.h > 0) SDL_FillRect(out, &bar, black);
}

}  // namespace

bool useWindowSurface(SDL_Window* window) {
    // Read when the window's first surface is made; SDL would otherwise show the surface
    // through an OpenGL texture, the very start this path is for avoiding.
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_OVERRIDE);
    return SDL_GetWindowSurface(window) != nullptr;
}

bool showWindowFrame(SDL_Window* window, SDL_Surface* frame) {
    // After a resize SDL makes the surface anew at the window's size.
    SDL_Surface* out = SDL_GetWindowSurface(window);
    if (!out || !frame) return false;
    if (out->w == frame->w && out->h == frame->h) {
        if (SDL_BlitSurface(frame, nullptr, out, nullptr) != 0) return false;
    } else {
        SDL_Rect to = fittedRect(frame, out);
        fillBars(out, to);
        if (to.w > 0 && to.h > 0) {
            // The smooth stretch takes only like pixels; another window format is converted
            // on the way, to the nearest pixel.
            const bool same = out->format->format == frame->format->format && out->format->BytesPerPixel == 4;
            const int rc =
                same ? SDL_SoftStretchLinear(frame, nullptr, out, &to) : SDL_BlitScaled(frame, nullptr, out, &to);
            if (rc != 0) return false;
        }
    }
    return SDL_UpdateWindowSurface(window) == 0;
}

}  // namespace engine::platform
