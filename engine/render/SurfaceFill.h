#pragma once
// A translucent colour laid over a rectangle of a 32-bit surface, straight-alpha "over"
// as SDL blends a filled rectangle, at a fraction of the software renderer's cost (the
// fades and dim layers that cover the whole screen).

#include <SDL.h>

namespace engine {

// Blends `colour` over `rect` (clipped to the surface) of `surface`, which must have 8
// bits per channel in 4 bytes per pixel; false, changing nothing, for any other.
bool blendFill(SDL_Surface* surface, const SDL_Rect& rect, SDL_Color colour);

// Sets `rect` (clipped to the surface) of `surface` to `colour`, opaque: an opaque
// solid quad, without the software renderer's triangle fill. False where SDL cannot.
bool solidFill(SDL_Surface* surface, const SDL_Rect& rect, SDL_Color colour);

}  // namespace engine
