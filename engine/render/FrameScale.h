#pragma once
// A finished frame, drawn at its design size, laid onto the output once: scaled with
// bilinear filtering into where the design area lands, the rest of the output (the
// bars) filled with a colour. Drawing every quad at the output's size instead costs
// many times more in software than the pixels it adds.

#include <SDL.h>

#include "base/Types.h"
#include "base/WorkerPool.h"

namespace engine {

// The surface layouts the scale takes, for source and output alike: 8 bits per channel
// in 4 bytes per pixel, with or without alpha (an output's alpha becomes opaque).
bool canScaleFrame(const SDL_Surface* surface);

// Lays the top-left `from` x `fromHigh` pixels of `frame` over `to` (output pixels,
// y down; fractions allowed, parts outside the output cut off) of `output`, and fills
// the output outside the rectangle's pixels with `bars`. False, changing nothing, when
// either surface's layout is not one `canScaleFrame` takes or the sizes are empty.
// With a pool, the output's rows are scaled in `bands` runs (0: as many as pays for the
// pool's threads), shared with the pool's threads; the pixels are the same either way.
bool scaleFrame(SDL_Surface* frame, int fromWide, int fromHigh, SDL_Surface* output, const Rect& to, SDL_Color bars,
                WorkerPool* pool = nullptr, int bands = 0);

}  // namespace engine
