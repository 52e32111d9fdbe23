#include "sprites/Texture2D.h"

#include "base/MissingAssets.h"
#include <SDL.h>
#include <SDL_image.h>
#include <png.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "base/Log.h"

namespace engine {

namespace {

// Width and height from the IHDR chunk, which a valid PNG always puts first.
bool readPngSize(const std::string& path, int& width, int& height) {
    static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // 24 bytes reach exactly to the end of the height: signature at 0, chunk length at 8, chunk
    // name at 12, width at 16, height at 20. A shorter file fails the read.
    unsigned char header[24];
    std::ifstream in(path, std::ios::binary);
    if (!in.read(reinterpret_cast<char*>(header), sizeof header)) return false;
    if (std::memcmp(header, kSignature, sizeof kSignature) != 0) return false;
    if (std::memcmp(header + 12, "IHDR", 4) != 0) return false;
    // PNG numbers are big-endian: 00 00 02 00 gives 512. Widening before the shift keeps a first
    // byte of 0x80 or more out of an int's sign bit.
    auto be32 = [](const unsigned char* p) {
        return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
               std::uint32_t{p[3]};
    };
    std::uint32_t w = be32(header + 16);
    std::uint32_t h = be32(header + 20);
    // Zero or over 2^31 is not a valid PNG; let the decoder have the last word on it.
    if (w == 0 || h == 0 || w > 0x7fffffffu || h > 0x7fffffffu) return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

// What a JPEG, BMP or GIF header claims, read before anything is decoded. False when the
// file is none of these or its header can't be read.
bool readOtherSize(const std::string& path, int& width, int& height) {
    std::ifstream in(path, std::ios::binary);
    // Sized for the longest fixed header read here, BMP, whose height ends at byte 25. The first
    // two bytes choose the format and the branches read on from there.
    unsigned char head[26] = {};
    if (!in.read(reinterpret_cast<char*>(head), 2)) return false;
    // Low byte first, as BMP and GIF store numbers: 0x40 0x01 gives 64 + 256 = 320.
    auto le16 = [](const unsigned char* p) { return int{p[0]} | (int{p[1]} << 8); };
    auto le32 = [](const unsigned char* p) {
        return static_cast<std::int32_t>(std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) |
                                         (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[3]} << 24));
    };
    if (head[0] == 'B' && head[1] == 'M') {
        if (!in.read(reinterpret_cast<char*>(head + 2), 24)) return false;
        // Held in 64 bits because the magnitude of the lowest 32-bit value, 2147483648, does not
        // fit in an int; the min below then brings it down to 2147483647.
        const std::int64_t w = le32(head + 18), h = le32(head + 22);
        // Negative height is a top-down bitmap; either way its size is the magnitude.
        width = static_cast<int>(std::min<std::int64_t>(std::llabs(w), 0x7fffffff));
        height = static_cast<int>(std::min<std::int64_t>(std::llabs(h), 0x7fffffff));
        return true;
    }
    if (head[0] == 'G' && head[1] == 'I') {
        if (!in.read(reinterpret_cast<char*>(head + 2), 8) || std::memcmp(head, "GIF8", 4) != 0) return false;
        // The screen size follows the six-byte signature and version, so ten bytes of the file are
        // enough.
        width = le16(head + 6);
        height = le16(head + 8);
        return true;
    }
    if (head[0] == 0xff && head[1] == 0xd8) {
        // Segments up to the first start-of-frame, which holds the size.
        for (int segments = 0; segments < 1000; ++segments) {
            unsigned char marker[4];
            if (!in.read(reinterpret_cast<char*>(marker), 2) || marker[0] != 0xff) return false;
            const unsigned char type = marker[1];
            // Markers may be padded with extra 0xff bytes. Stepping back one lets the second 0xff
            // be read again as the possible start of the real marker; each such step uses up one
            // of the 1000 rounds.
            if (type == 0xff) {  // fill byte
                in.seekg(-1, std::ios::cur);
                continue;
            }
            // These markers stand alone with no length field, so reading one would swallow the
            // start of the next marker.
            if (type == 0xd8 || (type >= 0xd0 && type <= 0xd7) || type == 0x01) continue;
            if (!in.read(reinterpret_cast<char*>(marker + 2), 2)) return false;
            // The length is big-endian and counts its own two bytes, hence the minimum of 2 here
            // and the length - 2 in the seek below: a length of 16 skips 14 more bytes.
            const int length = (int{marker[2]} << 8) | marker[3];
            if (length < 2) return false;
            // 0xc4, 0xc8 and 0xcc lie inside the start-of-frame range but mark other segments,
            // whose bytes would be misread as a size.
            const bool frame = type >= 0xc0 && type <= 0xcf && type != 0xc4 && type != 0xc8 && type != 0xcc;
            if (frame) {
                // One byte of sample precision, then height before width, both big-endian: 0x01
                // 0xe0 gives 480.
                unsigned char sof[5];
                if (!in.read(reinterpret_cast<char*>(sof), 5)) return false;
                height = (int{sof[1]} << 8) | sof[2];
                width = (int{sof[3]} << 8) | sof[4];
                return true;
            }
            in.seekg(length - 2, std::ios::cur);
        }
    }
    return false;
}

constexpr std::size_t kReasonBytes = 160;

void onPngError(png_structp png, png_const_charp message) {
    std::snprintf(static_cast<char*>(png_get_error_ptr(png)), kReasonBytes, "%s", message);
    png_longjmp(png, 1);
}

// libpng's own reader says only "Read Error"; a cut file is the usual case, so say so.
void readFromFile(png_structp png, png_bytep data, std::size_t length) {
    auto* file = static_cast<std::FILE*>(png_get_io_ptr(png));
    if (std::fread(data, 1, length, file) == length) return;
    png_error(png, std::ferror(file) ? std::strerror(errno) : "the file ends before its pixels do");
}

// A warning leaves a picture that decodes; the log would only fill with them.
void onPngWarning(png_structp, png_const_charp) {}

// The PNG's pixels into `out` (`width` x `height`, four bytes a pixel, rows from `rows`),
// as SDL_image gives them: 16-bit channels cut to 8, palettes and grey expanded,
// transparency as alpha, no gamma applied. False with the reason in `reason`.
//
// libpng itself rather than SDL_image, which on a decoder thread leaves SDL's per-thread
// error buffer behind (SDL frees it only for threads it started) and reads that error
// back on whichever thread asks. Errors come back through longjmp: nothing in this frame
// may need a destructor.
bool readPngRgba(std::FILE* file, int width, int height, png_bytep* rows, char* reason) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, reason, onPngError, onPngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        std::snprintf(reason, kReasonBytes, "out of memory");
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, file, readFromFile);
    png_read_info(png, info);
    const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    if (w != static_cast<png_uint_32>(width) || h != static_cast<png_uint_32>(height))
        png_error(png, "the picture is not the size it was when it was sized");
    png_set_strip_16(png);
    png_set_expand(png);
    png_set_gray_to_rgb(png);
    png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != static_cast<std::size_t>(width) * 4) png_error(png, "unexpected pixel layout");
    // No png_read_end: what follows the pixels (text, times) is not needed, and some
    // writers get it wrong.
    png_read_image(png, rows);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

// The file's pixels if it is a PNG of that size; false with the reason.
bool decodePng(const std::string& path, int width, int height, std::vector<unsigned char>& pixels,
               std::string& reason) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        reason = std::strerror(errno);
        return false;
    }
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    pixels.assign(rowBytes * static_cast<std::size_t>(height), 0);
    std::vector<png_bytep> rows(static_cast<std::size_t>(height));
    for (std::size_t y = 0; y < rows.size(); ++y) rows[y] = pixels.data() + rowBytes * y;
    char why[kReasonBytes] = {};
    const bool ok = readPngRgba(file, width, height, rows.data(), why);
    std::fclose(file);
    if (!ok) {
        std::vector<unsigned char>().swap(pixels);
        reason = why[0] ? why : "not a readable PNG";
    }
    return ok;
}

// Decoded copy of the file in R, G, B, A byte order, or null.
SDL_Surface* decodeRGBA(const std::string& path) {
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) return nullptr;
    // The RGBA32 name follows the machine's byte order, so memory holds R, G, B, A on either kind.
    // The conversion makes a new surface, so the loaded one is freed whether or not it worked, and
    // the caller frees the result.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    return rgba;
}

// Main thread only, like the textures themselves.
std::size_t g_pixelCopyBytes = 0;

}  // namespace

// Both limits matter: 8192 x 4096 just fits, while 8192 x 8192 passes the side check but has twice
// the pixels allowed. The product is taken in long long so that large ints cannot overflow it.
bool Texture2D::withinCaps(int width, int height) {
    return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide &&
           static_cast<long long>(width) * height <= kMaxPixels;
}

Texture2D::~Texture2D() { releasePixels(); }

std::size_t Texture2D::pixelCopyBytes() { return g_pixelCopyBytes; }

// Swapping with an empty vector gives the memory back, which clear() would not. The size is
// subtracted before the swap, while it is still known, and the min keeps the unsigned total from
// wrapping below zero. Pointers into the old pixels dangle afterwards. Resetting _decoded also
// allows another try after a failed decode.
void Texture2D::releasePixels() const {
    g_pixelCopyBytes -= std::min(g_pixelCopyBytes, _pixels.size());
    std::vector<unsigned char>().swap(_pixels);
    _decoded = false;
}

Texture2D* Texture2D::create(const std::string& path) {
    int width = 0, height = 0;
    const bool sized = readPngSize(path, width, height);
    if (sized && !withinCaps(width, height)) {
        log::engine("Texture2D: '%s' claims %d x %d pixels, over the limit of %d a side and %lld in all", path.c_str(),
                    width, height, kMaxSide, kMaxPixels);
        return nullptr;
    }
    if (!sized) {
        int claimedW = 0, claimedH = 0;
        // The claim can only refuse a file. A claim within the caps, or of zero, still goes to the
        // decoder, whose size is the one kept.
        if (readOtherSize(path, claimedW, claimedH) && claimedW > 0 && claimedH > 0 && !withinCaps(claimedW, claimedH)) {
            log::engine("Texture2D: '%s' claims %d x %d pixels, over the limit of %d a side and %lld in all",
                        path.c_str(), claimedW, claimedH, kMaxSide, kMaxPixels);
            return nullptr;
        }
        // Not a PNG we can size from its header (or no file at all): decode to find out.
        SDL_Surface* surface = path.empty() ? nullptr : IMG_Load(path.c_str());
        if (!surface || surface->w <= 0 || surface->h <= 0) {
            MissingAssets::note(MissingAssets::Kind::Picture, path);
            log::engine("Texture2D: cannot load image '%s': %s", path.c_str(),
                        surface ? "empty image" : IMG_GetError());
            if (surface) SDL_FreeSurface(surface);
            return nullptr;
        }
        width = surface->w;
        height = surface->h;
        // Just the size is kept; the pixels are decoded again when getPixelsRGBA needs them.
        SDL_FreeSurface(surface);
        // Checked again on the decoded size, since the header may have been unreadable or may have
        // claimed something else.
        if (!withinCaps(width, height)) {
            log::engine("Texture2D: '%s' is %d x %d pixels, over the limit of %d a side and %lld in all",
                        path.c_str(), width, height, kMaxSide, kMaxPixels);
            return nullptr;
        }
    }
    auto* texture = new Texture2D();
    texture->_path = path;
    texture->_width = width;
    texture->_height = height;
    texture->autorelease();
    return texture;
}

bool Texture2D::decodeFile(const std::string& path, int width, int height, std::vector<unsigned char>& pixels) {
    pixels.clear();
    // The file may have been replaced since it was sized: check what it claims now.
    int claimedW = 0, claimedH = 0;
    const bool png = readPngSize(path, claimedW, claimedH);
    if (png && (claimedW != width || claimedH != height)) {
        log::engine("Texture2D: '%s' is now %dx%d, expected %dx%d", path.c_str(), claimedW, claimedH, width, height);
        return false;
    }
    if (png) {
        std::string reason;
        if (decodePng(path, width, height, pixels, reason)) return true;
        log::engine("Texture2D: cannot decode '%s': %s", path.c_str(), reason.c_str());
        return false;
    }
    SDL_Surface* surface = decodeRGBA(path);
    if (!surface) {
        log::engine("Texture2D: cannot decode '%s': %s", path.c_str(), IMG_GetError());
        return false;
    }
    if (surface->w != width || surface->h != height) {
        // The file changed under us; pixels of another size would not match our frames.
        log::engine("Texture2D: '%s' is now %dx%d, expected %dx%d", path.c_str(), surface->w, surface->h, width,
                    height);
        SDL_FreeSurface(surface);
        return false;
    }
    const auto rowBytes = static_cast<std::size_t>(surface->w) * 4;
    bool ok = false;
    if (SDL_LockSurface(surface) == 0) {
        pixels.resize(rowBytes * static_cast<std::size_t>(surface->h));
        const auto* src = static_cast<const unsigned char*>(surface->pixels);
        for (int y = 0; y < surface->h; ++y)
            std::memcpy(pixels.data() + rowBytes * static_cast<std::size_t>(y),
                        src + static_cast<std::ptrdiff_t>(y) * surface->pitch, rowBytes);
        SDL_UnlockSurface(surface);
        ok = true;
    }
    SDL_FreeSurface(surface);
    return ok;
}

const std::vector<unsigned char>& Texture2D::getPixelsRGBA() const {
    if (_decoded) return _pixels;
    // Set before the attempt so that a file that fails is not decoded again on each call: the
    // vector stays empty, and isDecoded stays true, until releasePixels.
    _decoded = true;
    if (decodeFile(_path, _width, _height, _pixels)) g_pixelCopyBytes += _pixels.size();
    return _pixels;
}

// A 2 x 3 texture takes exactly 24 bytes. On refusal nothing has been moved, so the caller's
// vector keeps its contents. An earlier failed decode also counts as decoded and refuses the
// pixels until releasePixels.
bool Texture2D::adoptPixelsRGBA(std::vector<unsigned char>&& pixels) {
    if (_decoded || pixels.size() != static_cast<std::size_t>(_width) * static_cast<std::size_t>(_height) * 4)
        return false;
    _pixels = std::move(pixels);
    _decoded = true;
    g_pixelCopyBytes += _pixels.size();
    return true;
}

}  // namespace engine
