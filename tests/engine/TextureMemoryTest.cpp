// Surface memory faulted in ahead: which of SDL's allocations gets the offered block, that
// a software texture made in it is that memory and draws as any other, and that the
// uploader makes its large textures that way.

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "RenderTestPictures.h"
#include "render/SdlRenderer.h"
#include "render/TextureMemory.h"
#include "render/TextureUploader.h"
#include "sprites/Texture2D.h"
#include "support/Harness.h"
#include "support/WaitFor.h"

using namespace engine;
namespace texmem = engine::texture_memory;

namespace {

// Checks the path of one prefaulted block from its owner into an SDL allocation, first with bare
// SDL_malloc calls, then through textures. A PrefaultedBlock owns the memory, a BlockOffer puts it
// up for the current scope, and a matching request on that thread takes it over, leaving the block
// empty. The texture tests then draw or read back the result to show that the origin of the memory
// doesn't change the picture. The allocation hook has to be installed before anything else, and
// blocksTaken() is a running count, so tests compare differences.
class TextureMemoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        texmem::install();
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without
        // the hook.
        ASSERT_TRUE(texmem::installed());
    }
};

constexpr std::size_t kPixelBytes = 64 * 1024;

TEST_F(TextureMemoryTest, TheOfferedRequestGetsTheBlockAndNoOtherDoes) {
    struct Case {
        const char* what;
        std::ptrdiff_t beyondPixels;
        bool getsBlock;
    };
    // The accepted sizes run from kPixelBytes to kPixelBytes + kAllocationSlack, both ends
    // included. With 65536 bytes of pixels, 65608 is taken and 65535 is not; the last case asks
    // for just 40 bytes, as a small structure might.
    const Case cases[] = {
        {"the pixels alone", 0, true},
        {"with SDL_SIMDAlloc's alignment and pointer", 64 + 8, true},
        {"the whole slack", static_cast<std::ptrdiff_t>(texmem::kAllocationSlack), true},
        {"a byte short of the pixels", -1, false},
        {"a byte past the slack", static_cast<std::ptrdiff_t>(texmem::kAllocationSlack) + 1, false},
        {"a small allocation", -static_cast<std::ptrdiff_t>(kPixelBytes) + 40, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs a block of its own, as a taken one is empty afterwards.
        texmem::PrefaultedBlock block = texmem::PrefaultedBlock::forPixels(kPixelBytes);
        ASSERT_TRUE(block);
        // Noted while the block still owns its memory, for comparison after the request may have
        // taken it.
        const unsigned char* start = block.begin();
        const std::size_t takenBefore = texmem::blocksTaken();
        {
            texmem::BlockOffer offer(block);
            // The sum is done in signed arithmetic because beyondPixels can be negative; it stays
            // above zero in each case.
            void* p = SDL_malloc(static_cast<std::size_t>(static_cast<std::ptrdiff_t>(kPixelBytes) + c.beyondPixels));
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(p == start, c.getsBlock);
            EXPECT_EQ(offer.taken(), c.getsBlock);
            // Ownership moves with the memory: a taken block turns false, while a refused one
            // still holds its memory and remains its owner's to free.
            EXPECT_EQ(static_cast<bool>(block), !c.getsBlock);
            // The block is SDL's now, or the request had memory of its own: either way
            // SDL's free frees it.
            SDL_free(p);
        }
        EXPECT_EQ(texmem::blocksTaken() - takenBefore, c.getsBlock ? 1u : 0u);
    }
}

TEST_F(TextureMemoryTest, TheBlockGoesOnceToTheOfferingThreadWhileTheOfferLasts) {
    texmem::PrefaultedBlock block = texmem::PrefaultedBlock::forPixels(kPixelBytes);
    ASSERT_TRUE(block);
    const unsigned char* start = block.begin();

    // The block is alive throughout, so the heap cannot hand out its address by chance; equal
    // pointers would mean the block itself was given away.
    void* before = SDL_malloc(kPixelBytes);  // no offer yet
    EXPECT_NE(before, start);
    SDL_free(before);
    {
        texmem::BlockOffer offer(block);
        void* elsewhere = nullptr;
        // The same size as the offer, so only the calling thread can be the reason for refusing
        // it. The join comes before the checks, so elsewhere is settled and the offer is known to
        // have outlived the request.
        std::thread other([&] { elsewhere = SDL_malloc(kPixelBytes); });
        other.join();
        EXPECT_NE(elsewhere, start);
        EXPECT_FALSE(offer.taken());
        SDL_free(elsewhere);

        void* first = SDL_malloc(kPixelBytes);
        // Asked for while first is still held: if first were freed before this, the same address
        // could come back from the heap and prove nothing.
        void* second = SDL_malloc(kPixelBytes);
        EXPECT_EQ(first, start);
        EXPECT_NE(second, start);
        SDL_free(second);
        SDL_free(first);
    }

    texmem::PrefaultedBlock unused = texmem::PrefaultedBlock::forPixels(kPixelBytes);
    { texmem::BlockOffer ended(unused); }
    void* after = SDL_malloc(kPixelBytes);
    EXPECT_NE(after, unused.begin());
    EXPECT_TRUE(unused);  // still the block's owner's, who frees it
    SDL_free(after);
}

// A texture of `w` x `h` whose texel (x, y) comes from a pattern that every byte shows.
std::vector<unsigned char> pattern(int w, int h) {
    // Texel (3, 2) is 23, 10, 1, 133. Alpha stays between 128 and 255, so every texel leaves a
    // mark when blended, and most let some of the background through. Rows are packed, matching
    // the pitch of w * 4 given to SDL_UpdateTexture.
    std::vector<unsigned char> px(static_cast<std::size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            unsigned char* p = &px[(static_cast<std::size_t>(y) * w + x) * 4];
            p[0] = static_cast<unsigned char>(x * 7 + y);
            p[1] = static_cast<unsigned char>(y * 5);
            p[2] = static_cast<unsigned char>(x ^ y);
            p[3] = static_cast<unsigned char>(128 + (x + y) % 128);
        }
    return px;
}

// The canvas's bytes after drawing `texture` turned, scaled and blended over grey.
std::vector<unsigned char> drawn(SoftwareCanvas& canvas, SDL_Texture* texture) {
    // Clearing first makes two calls comparable, whatever the canvas held. The first copy
    // exercises rotation and scaling of the whole texture, the second a scaled part of it.
    SDL_SetRenderDrawColor(canvas.renderer(), 90, 90, 90, 255);
    SDL_RenderClear(canvas.renderer());
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    const SDL_Rect whole{10, 5, 230, 170};
    SDL_RenderCopyEx(canvas.renderer(), texture, nullptr, &whole, 23.0, nullptr, SDL_FLIP_NONE);
    const SDL_Rect part{3, 7, 40, 30};
    const SDL_Rect small{150, 120, 90, 50};
    SDL_RenderCopy(canvas.renderer(), texture, &part, &small);
    // SDL queues render commands, so they must be flushed before the surface's bytes are read
    // directly.
    SDL_RenderFlush(canvas.renderer());
    SDL_Surface* s = canvas.surface();
    const auto* bytes = static_cast<const unsigned char*>(s->pixels);
    // A copy is returned, since the next drawing overwrites the canvas.
    return std::vector<unsigned char>(bytes, bytes + static_cast<std::size_t>(s->pitch) * s->h);
}

TEST_F(TextureMemoryTest, ATextureMadeInTheBlockIsThatMemoryAndDrawsAsAnyOther) {
    SoftwareCanvas canvas(256, 192);
    ASSERT_TRUE(canvas.ok());
    constexpr int w = 173, h = 121;
    // 173 * 121 * 4 = 83732 bytes, the amount the block is made for.
    const std::size_t pixelBytes = static_cast<std::size_t>(w) * h * 4;
    const std::vector<unsigned char> texels = pattern(w, h);

    std::vector<unsigned char> pictures[2];
    for (SDL_TextureAccess access : {SDL_TEXTUREACCESS_STATIC, SDL_TEXTUREACCESS_STREAMING}) {
        SCOPED_TRACE(access == SDL_TEXTUREACCESS_STATIC ? "static" : "streaming");
        texmem::PrefaultedBlock block = texmem::PrefaultedBlock::forPixels(pixelBytes);
        ASSERT_TRUE(block);
        // Both ends are noted before the texture takes the block, because the range check below
        // needs them afterwards.
        const unsigned char* start = block.begin();
        const unsigned char* end = block.end();
        SDL_Texture* inBlock = nullptr;
        {
            // The offer ends with this scope, before the plain texture is created, so that one
            // gets ordinary memory and can serve as the reference.
            texmem::BlockOffer offer(block);
            inBlock = SDL_CreateTexture(canvas.renderer(), SDL_PIXELFORMAT_RGBA32, access, w, h);
            ASSERT_NE(inBlock, nullptr) << SDL_GetError();
            EXPECT_TRUE(offer.taken());
        }
        // SDL locks only streaming textures, so the static one is judged by the taken offer and by
        // its drawing.
        if (access == SDL_TEXTUREACCESS_STREAMING) {
            // A streaming texture shows its surface: the block, cleared by SDL.
            void* pixels = nullptr;
            int pitch = 0;
            ASSERT_EQ(SDL_LockTexture(inBlock, nullptr, &pixels, &pitch), 0) << SDL_GetError();
            auto* p = static_cast<const unsigned char*>(pixels);
            // The pixels may start a little after the block does, as SDL can put alignment and a
            // pointer in front of them; what matters is that all rows lie within it.
            EXPECT_TRUE(p >= start && p + static_cast<std::size_t>(pitch) * h <= end);
            // A pitch of 692, without padding, is also what lets the comparison below treat the
            // pixels as one run of pixelBytes.
            EXPECT_EQ(pitch, w * 4);
            const std::vector<unsigned char> zeros(pixelBytes, 0);
            EXPECT_EQ(std::memcmp(p, zeros.data(), pixelBytes), 0);
            SDL_UnlockTexture(inBlock);
        }
        SDL_Texture* plain = SDL_CreateTexture(canvas.renderer(), SDL_PIXELFORMAT_RGBA32, access, w, h);
        ASSERT_NE(plain, nullptr) << SDL_GetError();
        // The same texels go into both textures, so a difference in the drawings could only come
        // from the textures themselves.
        ASSERT_EQ(SDL_UpdateTexture(inBlock, nullptr, texels.data(), w * 4), 0);
        ASSERT_EQ(SDL_UpdateTexture(plain, nullptr, texels.data(), w * 4), 0);

        const std::vector<unsigned char> fromBlock = drawn(canvas, inBlock);
        const std::vector<unsigned char> fromPlain = drawn(canvas, plain);
        EXPECT_TRUE(fromBlock == fromPlain);
        pictures[access == SDL_TEXTUREACCESS_STATIC ? 0 : 1] = fromBlock;
        SDL_DestroyTexture(inBlock);  // frees the block
        SDL_DestroyTexture(plain);
    }
    // Something was drawn: the canvas is not the grey it was cleared to.
    EXPECT_TRUE(pictures[0] == pictures[1]);
    // Cleared and read exactly as drawn() does it, but without the copies. Were nothing drawn, the
    // earlier comparisons would hold between two empty canvases.
    const std::vector<unsigned char> grey = [&] {
        SDL_SetRenderDrawColor(canvas.renderer(), 90, 90, 90, 255);
        SDL_RenderClear(canvas.renderer());
        SDL_RenderFlush(canvas.renderer());
        const auto* b = static_cast<const unsigned char*>(canvas.surface()->pixels);
        return std::vector<unsigned char>(b, b + pictures[0].size());
    }();
    EXPECT_FALSE(pictures[0] == grey);
}

// Reads back `texture` of `w` x `h`, drawn unblended, one texel a pixel, on `canvas`.
std::vector<Color4B> readBack(SoftwareCanvas& canvas, SDL_Texture* texture, int w, int h) {
    const SDL_Rect where{0, 0, w, h};
    // Without blending the texel replaces what the canvas held, and a target of w x h avoids
    // scaling. The canvas must be at least that large.
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    SDL_RenderCopy(canvas.renderer(), texture, nullptr, &where);
    SDL_RenderFlush(canvas.renderer());
    std::vector<Color4B> out;
    SDL_Surface* s = canvas.surface();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Uint8 r, g, b;
            SDL_GetRGB(*reinterpret_cast<const Uint32*>(static_cast<const unsigned char*>(s->pixels) + y * s->pitch + x * 4),
                       s->format, &r, &g, &b);
            // Alpha is not read back but set to 255. Colours are stored row by row, so (x, y) is
            // at y * w + x.
            out.emplace_back(r, g, b, 255);
        }
    return out;
}

TEST_F(TextureMemoryTest, TheUploaderMakesLargeSoftwareTexturesInMemoryFaultedInAhead) {
    testsupport::Harness harness;
    SoftwareCanvas canvas(640, 480);
    ASSERT_TRUE(canvas.ok());
    // The casts wrap at 256, so the pattern repeats across wide pictures: (100, 50) gives 300 -
    // 256 = 44, then 100 and 150.
    auto colour = [](int x, int y) {
        return Color4B(static_cast<std::uint8_t>(x * 3), static_cast<std::uint8_t>(y * 2),
                       static_cast<std::uint8_t>(x + y), 255);
    };
    struct Case {
        const char* name;
        int w, h;
        bool faultedAhead;
    };
    // 1.2 MB and 0.2 MB of pixels, on either side of the uploader's threshold.
    const Case cases[] = {{"large.png", 640, 480, true}, {"small.png", 240, 200, false}};
    // 1228800 and 192000 bytes. Moving the threshold past either picture stops the build, rather
    // than leaving a case that no longer tests its side.
    static_assert(640 * 480 * 4 >= TextureUploader::kPrefaultFromBytes);
    static_assert(240 * 200 * 4 < TextureUploader::kPrefaultFromBytes);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = harness.assetRoot() + c.name;
        ASSERT_TRUE(rendertest::writePicture(path, c.w, c.h, colour));
        RefPtr<Texture2D> texture(Texture2D::create(path));
        ASSERT_NE(texture.get(), nullptr);
        // Read before the uploader exists, so that a block taken at any point in its work is
        // counted.
        const std::size_t takenBefore = texmem::blocksTaken();

        TextureUploader uploader(canvas.renderer());
        uploader.request(texture.get());
        SDL_Texture* made = nullptr;
        ASSERT_TRUE(testsupport::waitFor([&] { return made != nullptr; }, [&] {
            // The texture arrives only through this callback, so pumping has to go on until made
            // is set. The test keeps the pointer and destroys the texture itself.
            uploader.pump(64u << 20, [&](const Texture2D*, TextureUploader::Uploaded&& u) { made = u.texture; });
        }));
        EXPECT_EQ(texmem::blocksTaken() - takenBefore, c.faultedAhead ? 1u : 0u);
        const std::vector<Color4B> got = readBack(canvas, made, c.w, c.h);
        // Both loops stop at the first wrong texel, so a bad picture gives one message instead of
        // up to 307200.
        bool same = true;
        for (int y = 0; y < c.h && same; ++y)
            for (int x = 0; x < c.w && same; ++x) {
                const Color4B want = colour(x, y), was = got[static_cast<std::size_t>(y) * c.w + x];
                same = want.r == was.r && want.g == was.g && want.b == was.b;
                EXPECT_TRUE(same) << "at " << x << ", " << y;
            }
        SDL_DestroyTexture(made);
    }
}

}  // namespace
