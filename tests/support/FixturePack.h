#pragma once
// Picture fixtures written at test time: loose PNG files and small texture packs (a
// sheet plus its property list), so tests need no binary assets in the tree.

#include <cstddef>
#include <string>
#include <vector>

namespace testsupport {

struct FixtureFrame {
    std::string name;  // may carry a folder prefix, "SceneMenu/Button.png"
    int width;
    int height;
};

// Lays the frames out left to right in one sheet, each a distinct solid colour, and
// writes assetRoot + "tpack/" + packName + ".png" and ".plist" (texture-pack format 2,
// untrimmed, unrotated). Returns the plist's path, or "" when writing failed.
std::string writeFixturePack(const std::string& assetRoot, const std::string& packName,
                             const std::vector<FixtureFrame>& frames);

// The solid colour writeFixturePack gives the frame at `index`, as 0xRRGGBB.
unsigned fixtureFrameColor(std::size_t index);

// A solid-colour PNG; missing folders are created.
bool writeFixturePng(const std::string& path, int width, int height);

// A fresh folder under the system temp folder, removed with everything in it on
// destruction. `path` ends with '/'.
struct TempDir {
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string path;
};

// One test's picture assets: points the asset root at a fresh temp folder and resets the
// director and the texture and frame caches, on entry and again on exit, where the
// previous asset root is put back.
struct ScopedAssets {
    ScopedAssets();
    ~ScopedAssets();
    ScopedAssets(const ScopedAssets&) = delete;
    ScopedAssets& operator=(const ScopedAssets&) = delete;
    const std::string& root() const { return dir.path; }

    TempDir dir;
    std::string previousRoot;
};

}  // namespace testsupport
