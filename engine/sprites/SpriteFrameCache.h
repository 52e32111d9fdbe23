#pragma once
// Sprite frames by name, loaded from texture-pack property lists (XML plists: a "frames"
// dictionary of frame name -> geometry, and "metadata" naming the sheet). Frame names
// keep any folder prefix the packer wrote ("SceneMenu/ButtonBelajar.png").
//
// Frames and textures are reference counted: removing frames from the cache never pulls
// a picture from under a sprite that shows it.

#include <string>
#include <unordered_map>
#include <vector>

#include "base/Ref.h"

namespace engine {

class SpriteFrame;
class Texture2D;

class SpriteFrameCache {
public:
    static SpriteFrameCache* getInstance();
    static void destroyInstance();

    SpriteFrameCache(const SpriteFrameCache&) = delete;
    SpriteFrameCache& operator=(const SpriteFrameCache&) = delete;

    // The sheet named by the list's metadata, looked for beside the list.
    void addSpriteFramesWithFile(const std::string& plist);
    // An explicit sheet, relative to the asset root or absolute.
    void addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile);
    // Adds nothing (and logs why) unless the whole list is readable. Loading a list again
    // while its frames are all still here does nothing.
    bool isSpriteFramesWithFileLoaded(const std::string& plist) const;
    // Removes the frames this list added (not ones since replaced under the same name),
    // and its sheet from the texture cache unless another loaded list uses it.
    void removeSpriteFramesFromFile(const std::string& plist);

    // Registers under `name` (replacing a frame of that name); an unnamed frame takes it.
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    void removeSpriteFrameByName(const std::string& name);
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;
    std::size_t frameCount() const { return _frames.size(); }
    void removeSpriteFrames();

private:
    SpriteFrameCache() = default;
    ~SpriteFrameCache();

    struct ParsedFrame {
        std::string name;
        RefPtr<SpriteFrame> frame;
    };
    // Reads the list at `plistPath`; the texture is `textureFile` if given, else the
    // metadata's. False (having logged) when anything is wrong.
    bool parseList(const std::string& plistPath, const std::string& textureFile, std::vector<ParsedFrame>& out);
    void addParsed(const std::string& plistPath, std::vector<ParsedFrame>&& parsed);
    bool isLoadedAndIntact(const std::string& plistPath) const;
    // Some loaded list has frames on `sheet`.
    bool sheetInUse(const Texture2D* sheet) const;

    std::unordered_map<std::string, RefPtr<SpriteFrame>> _frames;
    // Full list path -> the frames it registered, for removal by list.
    std::unordered_map<std::string, std::vector<ParsedFrame>> _lists;
};

}  // namespace engine
