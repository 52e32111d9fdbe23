#pragma once
// SDL's software renderer rasterises triangles in 32-bit fixed point: it multiplies a
// texel coordinate by the triangle's doubled area (in half pixels), so a large textured
// triangle from far down an atlas overflows and shows, or reads, the wrong texels. The
// software path therefore hands it quads cut into cells small enough to stay exact,
// and only the cells that can show.

#include <vector>

#include <SDL.h>

namespace engine {

enum class SplitResult {
    Whole,    // small enough: draw the quad as it is
    Pieces,   // draw `vertices` / `indices` instead
    Nothing,  // degenerate, or nothing of it can show
};

// Largest cell area (pixels) a textured triangle pair may cover with a texture whose
// larger side is `texelSpan` texels; half of what the rasteriser's arithmetic allows.
double maxSoftwareCellArea(int texelSpan);

// `corners` in pixels, in quad order (bottom-left, bottom-right, top-left, top-right
// of the quad's own space: a parallelogram). `texelSpan` is the texture's larger side,
// 0 without a texture. `visible` is the pixel rectangle drawing is clipped to. Pieces
// are triangles (a, b, c), (c, b, d) per cell, sharing their grid points exactly so
// no seam opens between them.
SplitResult splitForSoftware(const SDL_Vertex (&corners)[4], int texelSpan, const SDL_Rect& visible,
                             std::vector<SDL_Vertex>& vertices, std::vector<int>& indices);

// The part of the parallelogram `corners` inside `rect`, as a parallelogram with the
// texture coordinates and colours of its new corners; false when nothing is inside.
// The software renderer scales a rectangle that runs past its output through a
// temporary surface of the whole rectangle: a picture far larger than the screen is
// cropped first.
bool cropToRect(const SDL_Vertex (&corners)[4], const SDL_Rect& rect, SDL_Vertex (&out)[4]);

}  // namespace engine
