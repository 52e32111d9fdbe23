#pragma once
// The cross-promotion pictures come from the network, so their size is checked before
// anything is decoded and what they may cost is bounded:
// - inspect() reads the size from the file's PNG header, refuses a picture over
//   the cap before decoding it, then decodes it once to prove it whole. It runs on the
//   network thread, on the downloaded file before it is moved into place.
// - The verdict is remembered by path with the file's size and modification time, so the
//   main thread answers "is it usable" from a lookup; a file no download vouched for
//   (left on disk, placed by hand) is inspected once on the main thread, its decode bounded
//   by the cap.
// - Each use has its own cap on the picture's sides; a larger picture counts as not loaded
//   for that use.
// - Textures of these pictures are made only through texture(), which keeps the pixels held
//   at once within kBudgetPixels: textures nothing shows any more are let go first, and a
//   picture that still does not fit gets none. PromoPictureDecoder moves the decode of a
//   shown picture off the main thread.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Texture2D;
}  // namespace engine

class PromoPicture {
public:
    enum class Use { Icon, ExitAd, MapAd };

    // Largest side per use: the side bar's icons sit in 110-point panels, the map's ad is
    // scaled to 100 points wide, the exit ad covers much of the screen.
    static constexpr int kIconMaxSide = 512;
    static constexpr int kMapAdMaxSide = 1024;
    static constexpr int kExitAdMaxSide = 2048;
    static constexpr int kLargestSide = kExitAdMaxSide;
    // Pixels of cross-promotion textures held at once (4 bytes each once decoded): 32 MiB.
    static constexpr std::int64_t kBudgetPixels = std::int64_t{8} << 20;

    struct Info {
        int width = 0;
        int height = 0;
        std::int64_t pixels() const { return std::int64_t{width} * height; }
    };

    static int maxSide(Use use);
    static bool fits(const Info& info, Use use) {
        return info.width <= maxSide(use) && info.height <= maxSide(use);
    }

    // Any thread, no engine state (libpng, never SDL): the size a PNG's header claims.
    static std::optional<Info> readHeader(const std::string& path);
    // Any thread: the header within `maxSide` on both sides, then a whole decode of that
    // size. The size when the picture is usable.
    static std::optional<Info> inspect(const std::string& path, int maxSide);
    // Any thread: the picture's pixels, rows top to bottom in R, G, B, A order, when it is
    // still a whole picture of this size.
    static bool decode(const std::string& path, const Info& info, std::vector<unsigned char>& out);

    // ---- verdicts, main thread ----
    // What inspect() found for the file now at `path`.
    static void remember(const std::string& path, const std::optional<Info>& info);
    // The size of the picture at `path` when it is usable (under kLargestSide).
    static std::optional<Info> usable(const std::string& path);
    static void forgetAll();

    // ---- textures, main thread ----
    // The picture's texture when the budget has room for it (after letting go of textures
    // nothing uses); null otherwise. `info` is what usable() said.
    static engine::Texture2D* texture(const std::string& path, const Info& info);
    // Pixels of the textures made here and still held.
    static std::int64_t heldPixels();
    // Lets go of the textures nothing uses any more.
    static void releaseUnused();
};
