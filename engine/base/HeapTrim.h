#pragma once
// Gives the allocator's free pages back to the system. By itself the heap returns only
// its top: what a screen frees below a block still in use (its sprites, labels, parsed
// lists) and what later frames free (labels dropped by the renderer, scratch buffers)
// would otherwise stay resident for the rest of the run.

namespace engine {

// A walk of the free lists: a fraction of a millisecond for the game's heap.
void releaseFreeHeapPages();

// Main thread, once a frame: releases when a screen has just been replaced and every
// kHeapTrimEveryFrames frames besides.
constexpr unsigned kHeapTrimEveryFrames = 600;
void trimHeapAtFrameEnd(bool screenReplaced);

}  // namespace engine
