#pragma once
// A skeleton as its JSON file describes it: the bones' setup pose, the slots in draw
// order, the default skin's region attachments and the bone animations. Read-only once
// parsed; one SkeletonNode poses it.
//
// Read: "bones", "slots", "skins" (the default skin, in the older object form or the
// newer array form), "animations" (per bone "rotate", "translate" and "scale" keys).
// Other attachment types and timelines are skipped. Angles are degrees, counter-clockwise
// with y up; lengths are multiplied by the scale given to parse.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "base/Types.h"

namespace engine {

struct SkeletonBoneData {
    std::string name;
    int parent = -1;  // index of an earlier bone, -1 for a root
    float x = 0.f, y = 0.f;
    float rotation = 0.f;
    float scaleX = 1.f, scaleY = 1.f;
    float length = 0.f;
};

struct SkeletonRegionAttachment {
    std::string name;        // the key slots refer to it by
    std::string regionName;  // the atlas region: "path", else "name", else the key
    float x = 0.f, y = 0.f;
    float rotation = 0.f;
    float scaleX = 1.f, scaleY = 1.f;
    // Negative when the file gives none: the region's untrimmed size is used.
    float width = -1.f, height = -1.f;
    Color4F color;
};

struct SkeletonSlotData {
    std::string name;
    int bone = 0;
    std::string attachment;  // shown in the setup pose; empty for none
    Color4F color;
    // The default skin's region attachments for this slot.
    std::vector<SkeletonRegionAttachment> attachments;

    // Index into `attachments`, -1 when the slot has no attachment of that name.
    int findAttachment(const std::string& attachmentName) const;
};

struct SkeletonKey {
    float time = 0.f;
    float x = 0.f, y = 0.f;  // a rotate key keeps its angle in x
    bool stepped = false;    // holds its value until the next key
};

struct SkeletonBoneTimeline {
    enum class Kind { Rotate, Translate, Scale };
    Kind kind = Kind::Rotate;
    int bone = 0;
    std::vector<SkeletonKey> keys;  // sorted by time, at least one
    // Older files give angles normalised to a turn and mean the short way between keys.
    bool shortestRotation = false;

    // The timeline's value at `time`: the first key's before it, the last key's after it.
    void sample(float time, float& x, float& y) const;
};

struct SkeletonAnimationData {
    std::string name;
    float duration = 0.f;  // the last key's time
    std::vector<SkeletonBoneTimeline> timelines;
};

class SkeletonData {
public:
    // nullptr with a reason in `error` when the text is not valid JSON or does not have the
    // shape of a skeleton (a skeleton has at least one bone).
    static std::shared_ptr<const SkeletonData> parse(const std::string& json, float scale, std::string& error);

    const std::vector<SkeletonBoneData>& bones() const { return _bones; }
    const std::vector<SkeletonSlotData>& slots() const { return _slots; }
    const std::vector<SkeletonAnimationData>& animations() const { return _animations; }
    int findBone(const std::string& name) const;
    int findSlot(const std::string& name) const;
    const SkeletonAnimationData* findAnimation(const std::string& name) const;
    // The "skeleton" section's size, zero when absent.
    const Size& getSize() const { return _size; }

private:
    friend class SkeletonJsonReader;

    std::vector<SkeletonBoneData> _bones;
    std::vector<SkeletonSlotData> _slots;
    std::vector<SkeletonAnimationData> _animations;
    Size _size;
};

}  // namespace engine
