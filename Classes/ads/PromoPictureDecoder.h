#pragma once
// Decodes the pixels of shown cross-promotion pictures on a worker thread, so that their
// first draw costs the main thread no decode. The worker sees only paths and sizes; the
// textures and sprites stay on the main thread, and the pixels come back through the
// main-thread mailbox in a later frame. Main thread only.

#include <cstddef>

namespace engine {
class Sprite;
}  // namespace engine

class PromoPictureDecoder {
public:
    // Keeps the sprite hidden while its texture's pixels are decoded, and shows it once they
    // are in. A sprite whose texture is decoded already is left as it is; sprites of one
    // texture share one decode.
    static void showWhenDecoded(engine::Sprite* sprite);
    // Decodes asked for and not yet back.
    static std::size_t inFlight();
    // Drops the decodes still out (their sprites show at once).
    static void forgetAll();
};
