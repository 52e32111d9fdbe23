#pragma once
// A skeleton-animated figure: bones posed by up to kTrackCount animation tracks, with
// the default skin's region attachments drawn from an atlas.
//
// Tracks are applied in order over the setup pose: a timeline on a later track replaces
// what earlier tracks set for that bone's rotation, translation or scale. The node
// advances its tracks through its own per-frame update, scheduled when it enters the
// scene, so unscheduleAllCallbacks() freezes it in its current pose.
//
// The skeleton's origin is the node's origin (its content size stays zero). The node does
// not draw itself: a render pass asks collectQuads() for the attachments and draws them,
// in order, through the node-to-world transform.

#include <memory>
#include <string>
#include <vector>

#include "base/Types.h"
#include "scene/Node.h"

namespace engine {

class Atlas;
class SkeletonData;
class Texture2D;
struct SkeletonAnimationData;

struct SkeletonQuad {
    Texture2D* texture = nullptr;  // the atlas page; the node keeps it alive
    Rect textureRect;              // page pixels from the top-left, the picture's own size
    bool rotatedInAtlas = false;   // stored a quarter turn clockwise, as a rotated SpriteFrame
    // Node space, in the renderer's Quad order: bottom-left, bottom-right, top-left,
    // top-right of the picture.
    Vec2 corners[4];
    // Normalised texture coordinates (0..1 from the page's top-left) for each corner,
    // with the atlas rotation already undone.
    Vec2 uv[4];
    // The slot's and attachment's colours times the node's displayed colour and opacity.
    Color4B color;
};

// A bone's current local values and its transform from bone space to node space.
struct SkeletonBonePose {
    float x = 0.f, y = 0.f;
    float rotation = 0.f;  // degrees, counter-clockwise
    float scaleX = 1.f, scaleY = 1.f;
    AffineTransform world;
};

class SkeletonNode : public Node {
public:
    static constexpr int kTrackCount = 4;

    // Both files relative to the asset root (absolute paths pass through); the atlas's
    // page images relative to the atlas. `scale` multiplies the skeleton's lengths.
    // nullptr, with one log line, when a file is missing or malformed, the atlas lacks a
    // region an attachment needs, or a page image does not load.
    static SkeletonNode* createWithFile(const std::string& jsonFile, const std::string& atlasFile,
                                        float scale = 1.f);

    // Starts `name` on `track` from its beginning, replacing what the track played. A
    // non-looping animation holds its last pose when it ends. False (and the track left
    // as it was) for an unknown animation or track.
    bool setAnimation(int track, const std::string& name, bool loop);
    void clearTrack(int track);
    void clearTracks();
    // Empty when the track plays nothing.
    std::string getCurrentAnimationName(int track) const;
    bool isLooping(int track) const;
    // Seconds into the track's animation (within one loop for a looping one).
    float getTrackTime(int track) const;
    // True once a non-looping track has reached its animation's end.
    bool isTrackComplete(int track) const;

    bool hasAnimation(const std::string& name) const;
    std::vector<std::string> getAnimationNames() const;

    // Shows another of the slot's attachments (empty: none). False for an unknown slot or
    // attachment.
    bool setAttachment(const std::string& slot, const std::string& attachment);
    // The bone's pose; nullptr for an unknown bone.
    const SkeletonBonePose* findBone(const std::string& name) const;

    // Advances every track by dt seconds and poses the skeleton.
    void update(float dt) override;
    void onEnter() override;

    // The union of the shown attachments in the parent's space; with none shown, an empty
    // rectangle at the node's position.
    Rect getBoundingBox() const override;
    // Replaces `out` with the shown attachments, in slot draw order.
    void collectQuads(std::vector<SkeletonQuad>& out) const;
    // Draws the attachments in slot order.
    void draw(Renderer& renderer, const AffineTransform& worldTransform) const override;

    std::string getDescription() const override { return "SkeletonNode"; }

protected:
    SkeletonNode();
    ~SkeletonNode() override;

private:
    // An attachment ready to draw: its corners in bone space and what it shows.
    struct Resolved {
        Vec2 corners[4];
        Vec2 uv[4];
        Texture2D* texture = nullptr;
        Rect textureRect;
        bool rotated = false;
        Color4F color;
    };
    struct Track {
        const SkeletonAnimationData* animation = nullptr;
        float time = 0.f;
        bool loop = false;
    };

    bool initWithData(std::shared_ptr<const SkeletonData> data, std::shared_ptr<Atlas> atlas, float scale,
                      std::string& error);
    void applyPose();
    bool validTrack(int track) const { return track >= 0 && track < kTrackCount; }
    const Resolved* shownAttachment(std::size_t slot) const;

    std::shared_ptr<const SkeletonData> _data;
    std::shared_ptr<Atlas> _atlas;
    std::vector<std::vector<Resolved>> _resolved;  // per slot, parallel to its attachments
    std::vector<int> _shown;                       // per slot: attachment index or -1
    std::vector<SkeletonBonePose> _pose;
    Track _tracks[kTrackCount];
};

}  // namespace engine
