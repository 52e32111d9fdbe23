// Decoding a picture's pixels, on the main thread or a decoder thread: a damaged file
// gives no pixels, one log line with the reason, and leaves nothing behind.

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "base/Log.h"
#include "sprites/Texture2D.h"
#include "support/FixturePack.h"
#include "support/LogCapture.h"

using namespace engine;

namespace {

// Writes PNGs to a temporary directory, decodes them with Texture2D::decodeFile and checks the
// pixels, the result and the captured log together. Truncated files must fail alike on the main
// thread and on another one, while whole files must decode without logging. For the range of PNG
// kinds, SDL_image's reading of the same file is the expected answer. The log is shared between
// decodes, so a test that counts lines empties it before each one.
constexpr int kSide = 64;

// The reason at the end of "...: reason", or "" when there is none.
std::string reasonOf(const std::string& line) {
    // Searching from the end skips any ": " earlier in the line. A reason that holds one itself
    // loses its front: "x.png: IDAT: CRC error" yields "CRC error".
    const std::size_t colon = line.rfind(": ");
    return colon == std::string::npos ? std::string() : line.substr(colon + 2);
}

// GoogleTest builds a new fixture for each test, so no test sees another's files.
class Texture2DDecode : public ::testing::Test {
protected:
    testsupport::LogCapture capture;
    // A good PNG cut to `keep` of its bytes (its header and size stay readable).
    std::string truncatedPng(double keep) {
        const std::string path = dir.path + "cut.png";
        // EXPECT rather than ASSERT, since ASSERT returns void and cannot be used in a function
        // with a result. The file is written whole on each call, so the second fraction is not
        // taken of an already cut file.
        EXPECT_TRUE(testsupport::writeFixturePng(path, kSide, kSide));
        const auto size = std::filesystem::file_size(path);
        std::filesystem::resize_file(path, static_cast<std::uintmax_t>(static_cast<double>(size) * keep));
        return path;
    }
    testsupport::TempDir dir;
};

TEST_F(Texture2DDecode, ATruncatedPngGivesNoPixelsAndSaysWhyOnAnyThread) {
    for (const double keep : {0.9, 0.6}) {
        SCOPED_TRACE(keep);
        const std::string path = truncatedPng(keep);
        for (const bool onThread : {false, true}) {
            SCOPED_TRACE(onThread ? "decoder thread" : "main thread");
            log::clearCaptured();
            // Both results start out wrong for a failed decode, so decodeFile has to empty the
            // vector and return false itself; leaving them alone would fail the test.
            std::vector<unsigned char> pixels{1, 2, 3};
            bool ok = true;
            auto decode = [&] { ok = Texture2D::decodeFile(path, kSide, kSide, pixels); };
            if (onThread) {
                // The thread gets a copy of the lambda, but that copy still refers to ok and
                // pixels here. Joining at once makes them readable without a race.
                std::thread(decode).join();
            } else {
                decode();
            }
            EXPECT_FALSE(ok);
            EXPECT_TRUE(pixels.empty());
            const auto lines = log::captured();
            // Fatal, because the checks below index lines[0].
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_NE(lines[0].text.find("cut.png"), std::string::npos) << lines[0].text;
            // Cut in the pixels, or in a chunk's checksum.
            const std::string reason = reasonOf(lines[0].text);
            EXPECT_TRUE(reason == "the file ends before its pixels do" || reason.find("CRC error") != std::string::npos)
                << lines[0].text;
        }
    }
}

TEST_F(Texture2DDecode, AWholePngDecodesOnADecoderThread) {
    const std::string path = dir.path + "whole.png";
    ASSERT_TRUE(testsupport::writeFixturePng(path, kSide, kSide));
    std::vector<unsigned char> pixels;
    bool ok = false;
    std::thread([&] { ok = Texture2D::decodeFile(path, kSide, kSide, pixels); }).join();
    EXPECT_TRUE(ok);
    // 64 * 64 * 4 = 16384 bytes, rows packed without padding.
    EXPECT_EQ(pixels.size(), static_cast<std::size_t>(kSide) * kSide * 4);
    EXPECT_TRUE(log::captured().empty());
}

// What SDL_image makes of the file, in the same byte order: the pixels the game drew
// before PNGs were decoded with libpng.
std::vector<unsigned char> sdlImagePixels(const std::string& path) {
    std::vector<unsigned char> out;
    // A failed load or conversion gives an empty vector, which the caller's size check catches.
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) return out;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) return out;
    for (int y = 0; y < rgba->h; ++y) {
        // Rows are copied one by one so that padding within the pitch stays out of the result.
        const auto* row = static_cast<const unsigned char*>(rgba->pixels) + static_cast<std::ptrdiff_t>(y) * rgba->pitch;
        out.insert(out.end(), row, row + rgba->w * 4);
    }
    SDL_FreeSurface(rgba);
    return out;
}

TEST_F(Texture2DDecode, EveryKindOfPngDecodesAsSdlImageDecodedIt) {
    constexpr int w = 13, h = 7;  // odd, so rows don't line up on any word
    struct Case {
        const char* name;
        png_uint_32 format;
    };
    const Case cases[] = {
        {"grey", PNG_FORMAT_GRAY},
        {"grey-alpha", PNG_FORMAT_GA},
        {"rgb", PNG_FORMAT_RGB},
        {"rgba", PNG_FORMAT_RGBA},
        {"rgba-16bit", PNG_FORMAT_LINEAR_RGB_ALPHA},
        {"palette", PNG_FORMAT_RGBA_COLORMAP},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        image.width = w;
        image.height = h;
        image.format = c.format;
        const bool mapped = (c.format & PNG_FORMAT_FLAG_COLORMAP) != 0;
        std::vector<unsigned char> colormap;
        if (mapped) {
            image.colormap_entries = 16;
            // Sixteen RGBA entries, from clear to opaque: entry 0 is 0, 255, 0, 0 and entry 15 is
            // 240, 120, 75, 255.
            for (unsigned i = 0; i < 16; ++i)
                colormap.insert(colormap.end(), {static_cast<unsigned char>(i * 16), static_cast<unsigned char>(255 - i * 9),
                                                 static_cast<unsigned char>(i * 5), static_cast<unsigned char>(i * 17)});
        }
        // The macro reads the width, height and format, so they must be set first. Grey takes 13 *
        // 7 = 91 bytes, 16-bit RGBA 728. Palette bytes are indices and stay below the 16 entries;
        // the other data steps by 37, which is odd, so 256 bytes pass before a value repeats.
        std::vector<unsigned char> data(PNG_IMAGE_SIZE(image));
        for (std::size_t i = 0; i < data.size(); ++i)
            data[i] = static_cast<unsigned char>(mapped ? i % 16 : (i * 37 + 11) % 256);
        const std::string path = dir.path + c.name + ".png";
        // The first 0 keeps 16-bit data at 16 bits instead of reducing it to 8; the second means
        // tightly packed rows.
        ASSERT_TRUE(png_image_write_to_file(&image, path.c_str(), 0, data.data(), 0, mapped ? colormap.data() : nullptr))
            << image.message;

        std::vector<unsigned char> pixels;
        ASSERT_TRUE(Texture2D::decodeFile(path, w, h, pixels));
        const std::vector<unsigned char> expected = sdlImagePixels(path);
        // Makes sure SDL_image gave a full 364-byte picture before the two are compared byte for
        // byte.
        ASSERT_EQ(expected.size(), static_cast<std::size_t>(w) * h * 4);
        EXPECT_EQ(pixels, expected);
    }
    EXPECT_TRUE(log::captured().empty());
}

}  // namespace
