#pragma once
// Frames drawn in software shown in a window through the window's own surface: on X11 a
// shared-memory image the server copies from, with no OpenGL anywhere. A window of
// another size than the frame shows it scaled to fit (smoothly), centred between black
// bars, as the OpenGL renderer letterboxes.

#include <SDL.h>

namespace engine::platform {

// Readies `window` for showWindowFrame: its surface is SDL's plain one, not a texture
// SDL would show through OpenGL. False with SDL's error when the window has no surface.
bool useWindowSurface(SDL_Window* window);

// Copies `frame` to the window's surface, fitted, and shows it. False with SDL's error.
bool showWindowFrame(SDL_Window* window, SDL_Surface* frame);

}  // namespace engine::platform
