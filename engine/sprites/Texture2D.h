#pragma once
// A picture file known by its path and pixel size. The size comes from the PNG header
// when possible, so loading a screen's worth of sprites reads a few bytes per file; the
// pixels are decoded only when something asks for them.

#include <cstddef>
#include <string>
#include <vector>

#include "base/Ref.h"
#include "base/Types.h"

namespace engine {

class Texture2D : public Ref {
public:
    // The most a picture may claim: beyond it the file is refused before anything is
    // decoded (a header can claim 60000 x 60000 pixels in a few bytes).
    static constexpr int kMaxSide = 8192;
    static constexpr long long kMaxPixels = 8192LL * 4096LL;

    // `path` is used as it is (callers resolve it first). Autoreleased; nullptr, with one
    // log line, when the file is missing, empty, not a decodable image or over the caps.
    static Texture2D* create(const std::string& path);
    static bool withinCaps(int width, int height);

    const std::string& getPath() const { return _path; }
    int getPixelsWide() const { return _width; }
    int getPixelsHigh() const { return _height; }
    // One pixel is one design unit.
    Size getContentSize() const { return Size(static_cast<float>(_width), static_cast<float>(_height)); }

    // Rows top to bottom, four bytes per pixel in R, G, B, A order. Decoded on first use;
    // empty when the file can no longer be decoded.
    const std::vector<unsigned char>& getPixelsRGBA() const;
    // Frees the decoded pixels (a renderer that has uploaded them keeps its own copy); a
    // later getPixelsRGBA decodes the file again.
    void releasePixels() const;

    // The file's pixels as getPixelsRGBA gives them, if it still has that size; safe on
    // any thread (it touches no texture).
    static bool decodeFile(const std::string& path, int width, int height, std::vector<unsigned char>& pixels);

    // Bytes of decoded pixels that all textures hold now.
    static std::size_t pixelCopyBytes();
    // The pixels were decoded (or handed over) already: drawing costs no decode.
    bool isDecoded() const { return _decoded; }
    // Pixels decoded elsewhere (on another thread) for this texture, rows top to bottom in
    // R, G, B, A order. Refused (false) when already decoded or of another size.
    bool adoptPixelsRGBA(std::vector<unsigned char>&& pixels);

private:
    Texture2D() = default;
    ~Texture2D() override;

    std::string _path;
    int _width = 0;
    int _height = 0;
    mutable bool _decoded = false;
    mutable std::vector<unsigned char> _pixels;
};

}  // namespace engine
