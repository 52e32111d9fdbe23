/*
 * Turns parsed skeleton data and an atlas into textured quads. Loading does the work that stays
 * the same from frame to frame: attachment corners are placed in bone space and texture
 * coordinates normalised, so a frame only has to move bones. An update advances the track clocks
 * and rebuilds the whole pose from the setup pose; the bounding box and the quads are computed
 * from that pose and the per-slot shown index when asked for. Changing a track re-poses at once,
 * while switching an attachment only changes an index. Tracks hold raw pointers into the skeleton
 * data, so the node must keep that data as long as they are set.
 */
#include "skeleton/SkeletonNode.h"

#include "base/MissingAssets.h"
#include <algorithm>
#include <cmath>

#include "base/FileUtils.h"
#include "base/Log.h"
#include "skeleton/Atlas.h"
#include "skeleton/SkeletonData.h"
#include "sprites/Texture2D.h"

namespace engine {

namespace {

constexpr float kDegToRad = 3.14159265358979323846f / 180.f;
// Indexes both the corner and the uv arrays. The loops that copy or draw corners 0 to 3 rely on
// the two sharing this order.
enum Corner { BL = 0, BR = 1, TL = 2, TR = 3 };

// translate(x, y) * rotate(degrees, counter-clockwise) * scale(sx, sy)
AffineTransform localTransform(float x, float y, float degrees, float sx, float sy) {
    float rad = degrees * kDegToRad;
    float c = std::cos(rad), s = std::sin(rad);
    AffineTransform t;
    // (a, b) is where the local x axis lands and (c, d) where the y axis does. With 90 degrees, sx
    // 2 and sy 1 they are (0, 2) and (-1, 0): x points up at double length, y points left.
    t.a = c * sx;
    t.b = s * sx;
    t.c = -s * sy;
    t.d = c * sy;
    t.tx = x;
    t.ty = y;
    return t;
}

// Clamping comes first because a product of colours outside 0..1 would not fit the byte. Rounds to
// nearest, so 0.5 gives 128.
uint8_t toByte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); }

// Keeps the trailing slash so that a file name can be appended directly: "a/b.atlas" gives "a/",
// and a path without a slash gives an empty string.
std::string folderOf(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

SkeletonNode::SkeletonNode() = default;
SkeletonNode::~SkeletonNode() = default;

SkeletonNode* SkeletonNode::createWithFile(const std::string& jsonFile, const std::string& atlasFile, float scale) {
    FileUtils& files = FileUtils::getInstance();
    // Fails only when the name does not resolve or the file is not there. An empty file counts as
    // read and is left to the parser to judge.
    auto readFile = [&files](const std::string& name, std::string& text) {
        std::string full = files.fullPathForFilename(name);
        if (full.empty() || !files.isFileExist(full)) return false;
        text = files.getStringFromFile(full);
        return true;
    };
    std::string jsonText, atlasText, error;
    if (!readFile(jsonFile, jsonText)) {
        log::engine("SkeletonNode: no skeleton file \"%s\"", jsonFile.c_str());
        MissingAssets::note(MissingAssets::Kind::Skeleton, jsonFile);
        return nullptr;
    }
    if (!readFile(atlasFile, atlasText)) {
        log::engine("SkeletonNode: no atlas file \"%s\"", atlasFile.c_str());
        MissingAssets::note(MissingAssets::Kind::Skeleton, atlasFile);
        return nullptr;
    }
    // Written as a negated comparison so that NaN is refused too; infinity passes the comparison
    // and needs the second test.
    if (!(scale > 0.f) || !std::isfinite(scale)) {
        log::engine("SkeletonNode: %s: scale %g is not positive", jsonFile.c_str(), static_cast<double>(scale));
        return nullptr;
    }
    std::shared_ptr<const SkeletonData> data = SkeletonData::parse(jsonText, scale, error);
    if (!data) {
        log::engine("SkeletonNode: %s: %s", jsonFile.c_str(), error.c_str());
        return nullptr;
    }
    auto atlas = std::make_shared<Atlas>();
    // Page images are looked up beside the resolved atlas path, not the name passed in. Textures
    // load only after the text has parsed, and either step leaves its reason in `error`.
    if (!atlas->parse(atlasText, error) ||
        !atlas->loadTextures(folderOf(files.fullPathForFilename(atlasFile)), error)) {
        log::engine("SkeletonNode: %s: %s", atlasFile.c_str(), error.c_str());
        return nullptr;
    }
    auto* node = new SkeletonNode();
    // Until autorelease() the node belongs to this function, so a failed set-up deletes it
    // directly.
    if (!node->init() || !node->initWithData(std::move(data), std::move(atlas), scale, error)) {
        log::engine("SkeletonNode: %s with %s: %s", jsonFile.c_str(), atlasFile.c_str(), error.c_str());
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

// Fills _resolved in the order of each slot's attachments, so one index from findAttachment() fits
// both lists. Attachments hidden in the setup pose must find their region as well, because
// setAttachment() can show them later without looking at the atlas again.
bool SkeletonNode::initWithData(std::shared_ptr<const SkeletonData> data, std::shared_ptr<Atlas> atlas, float scale,
                                std::string& error) {
    _data = std::move(data);
    _atlas = std::move(atlas);
    const auto& slots = _data->slots();
    _resolved.assign(slots.size(), {});
    _shown.assign(slots.size(), -1);
    for (std::size_t s = 0; s < slots.size(); ++s) {
        const SkeletonSlotData& slot = slots[s];
        for (const SkeletonRegionAttachment& att : slot.attachments) {
            const AtlasRegion* region = _atlas->findRegion(att.regionName);
            if (!region) {
                error = "attachment " + slot.name + "/" + att.name + " needs atlas region \"" + att.regionName +
                        "\", which the atlas lacks";
                return false;
            }
            Resolved r;
            r.texture = _atlas->textureOf(*region);
            r.textureRect = region->rect;
            r.rotated = region->rotated;
            r.color = att.color;

            // The attachment's size covers the untrimmed picture; the packed (trimmed) picture
            // keeps its place in it.
            const Size orig = region->originalSize.width > 0.f && region->originalSize.height > 0.f
                                  ? region->originalSize
                                  : region->rect.size;
            // A size from the file was already scaled by the parser, while the atlas size is in
            // plain pixels and still needs `scale`.
            const float w = att.width >= 0.f ? att.width : orig.width * scale;
            const float h = att.height >= 0.f ? att.height : orig.height * scale;
            // Units per atlas pixel, zero for an empty picture to avoid dividing by zero. For an
            // original width of 100 shown 50 wide, sx is 0.5; a trimmed picture 60 wide at offset
            // 20 then spans x from -25 + 10 = -15 to -15 + 30 = 15.
            const float sx = orig.width > 0.f ? w / orig.width : 0.f;
            const float sy = orig.height > 0.f ? h / orig.height : 0.f;
            const float x0 = -w / 2.f + region->offset.x * sx, x1 = x0 + region->rect.size.width * sx;
            const float y0 = -h / 2.f + region->offset.y * sy, y1 = y0 + region->rect.size.height * sy;
            const AffineTransform place = localTransform(att.x, att.y, att.rotation, att.scaleX, att.scaleY);
            // The attachment's own offset, rotation and scale are baked in here, which leaves only
            // the bone's transform to apply per frame.
            r.corners[BL] = place.apply({x0, y0});
            r.corners[BR] = place.apply({x1, y0});
            r.corners[TL] = place.apply({x0, y1});
            r.corners[TR] = place.apply({x1, y1});

            const float tx = region->rect.origin.x, ty = region->rect.origin.y;
            const float pw = region->rect.size.width, ph = region->rect.size.height;
            if (region->rotated) {
                // Quarter turn clockwise: the picture's left edge runs along the top of its
                // ph x pw area in the page, its bottom edge down the area's left side.
                r.uv[BL] = {tx, ty};
                // The rect keeps the upright size, so width and height swap on the page. For a 60
                // x 30 picture at (10, 20) the area is 30 wide and 60 high: BL (10, 20), BR (10,
                // 80), TL (40, 20), TR (40, 80).
                r.uv[BR] = {tx, ty + pw};
                r.uv[TL] = {tx + ph, ty};
                r.uv[TR] = {tx + ph, ty + pw};
            } else {
                // Page y grows downwards while skeleton y grows upwards, so the bottom corners
                // take the larger v.
                r.uv[BL] = {tx, ty + ph};
                r.uv[BR] = {tx + pw, ty + ph};
                r.uv[TL] = {tx, ty};
                r.uv[TR] = {tx + pw, ty};
            }
            // The atlas's stated page size is the fallback; a texture that has pixels supplies its
            // own size. A size of zero is replaced by 1 below to keep the division defined.
            Size pageSize = _atlas->pages()[region->page].size;
            if (r.texture && r.texture->getPixelsWide() > 0 && r.texture->getPixelsHigh() > 0)
                pageSize = r.texture->getContentSize();
            const float texW = pageSize.width > 0.f ? pageSize.width : 1.f;
            const float texH = pageSize.height > 0.f ? pageSize.height : 1.f;
            for (Vec2& uv : r.uv) uv = {uv.x / texW, uv.y / texH};
            _resolved[s].push_back(r);
        }
        // A setup attachment that is not among the slot's region attachments yields -1, so the
        // slot starts out empty and loading goes on.
        if (!slot.attachment.empty()) _shown[s] = slot.findAttachment(slot.attachment);
    }
    // The pose must have one entry per bone before applyPose(), which writes by bone index and
    // never resizes it.
    _pose.assign(_data->bones().size(), {});
    applyPose();
    return true;
}

// ---------------------------------------------------------------- tracks

bool SkeletonNode::setAnimation(int track, const std::string& name, bool loop) {
    if (!validTrack(track)) {
        log::engine("SkeletonNode: no track %d (0 to %d)", track, kTrackCount - 1);
        return false;
    }
    const SkeletonAnimationData* animation = _data ? _data->findAnimation(name) : nullptr;
    if (!animation) {
        log::engine("SkeletonNode: no animation \"%s\"", name.c_str());
        return false;
    }
    // Both checks come before this assignment, which is what leaves the track untouched on
    // failure. Posing at once makes the first frame visible to findBone() and the quads without
    // waiting for an update.
    _tracks[track] = Track{animation, 0.f, loop};
    applyPose();
    return true;
}

void SkeletonNode::clearTrack(int track) {
    if (!validTrack(track)) return;
    _tracks[track] = Track{};
    // Re-posing starts from the setup pose, so properties that only this track keyed return to it,
    // and ones it had overridden show the earlier track again.
    applyPose();
}

void SkeletonNode::clearTracks() {
    for (Track& t : _tracks) t = Track{};
    applyPose();
}

std::string SkeletonNode::getCurrentAnimationName(int track) const {
    return validTrack(track) && _tracks[track].animation ? _tracks[track].animation->name : std::string();
}

bool SkeletonNode::isLooping(int track) const {
    return validTrack(track) && _tracks[track].animation && _tracks[track].loop;
}

float SkeletonNode::getTrackTime(int track) const { return validTrack(track) ? _tracks[track].time : 0.f; }

bool SkeletonNode::isTrackComplete(int track) const {
    if (!validTrack(track)) return false;
    const Track& t = _tracks[track];
    // update() stops the clock exactly at the duration, so this comparison does become true. A
    // non-looping animation of zero duration is complete as soon as it is set.
    return t.animation && !t.loop && t.time >= t.animation->duration;
}

bool SkeletonNode::hasAnimation(const std::string& name) const { return _data && _data->findAnimation(name); }

std::vector<std::string> SkeletonNode::getAnimationNames() const {
    std::vector<std::string> names;
    if (_data)
        for (const auto& a : _data->animations()) names.push_back(a.name);
    return names;
}

// No re-posing is needed, since attachments do not influence bones. Tracks never touch the shown
// index, so the choice outlives setAnimation() and clearTracks().
bool SkeletonNode::setAttachment(const std::string& slot, const std::string& attachment) {
    int s = _data ? _data->findSlot(slot) : -1;
    if (s < 0) return false;
    const auto index = static_cast<std::size_t>(s);
    if (attachment.empty()) {
        _shown[index] = -1;
        return true;
    }
    int a = _data->slots()[index].findAttachment(attachment);
    if (a < 0) return false;
    _shown[index] = a;
    return true;
}

// The pointer refers to the live pose: later updates change the values behind it, and it stays
// usable as long as the node does.
const SkeletonBonePose* SkeletonNode::findBone(const std::string& name) const {
    int b = _data ? _data->findBone(name) : -1;
    return b < 0 ? nullptr : &_pose[static_cast<std::size_t>(b)];
}

void SkeletonNode::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

void SkeletonNode::update(float dt) {
    if (!_data) return;
    for (Track& t : _tracks) {
        if (!t.animation) continue;
        const float duration = t.animation->duration;
        t.time += dt;
        if (t.loop) {
            // The overshoot carries into the next round: with a duration of 2, a time of 2.15
            // becomes 0.15. A zero duration is handled apart because fmod by zero gives NaN.
            t.time = duration > 0.f ? std::fmod(t.time, duration) : 0.f;
        } else {
            t.time = std::min(t.time, duration);
        }
    }
    applyPose();
}

// Works in two passes: local values first, from the setup pose and then the tracks, and world
// transforms after that. The second pass has to wait because a timeline can still change a parent
// bone after its child's timelines were applied.
void SkeletonNode::applyPose() {
    if (!_data) return;
    const auto& bones = _data->bones();
    for (std::size_t i = 0; i < bones.size(); ++i) {
        const SkeletonBoneData& b = bones[i];
        _pose[i].x = b.x;
        _pose[i].y = b.y;
        _pose[i].rotation = b.rotation;
        _pose[i].scaleX = b.scaleX;
        _pose[i].scaleY = b.scaleY;
    }
    // Each timeline sets its property from the setup pose, so a later track replaces
    // rather than adds to what an earlier one keyed.
    for (const Track& track : _tracks) {
        if (!track.animation) continue;
        for (const SkeletonBoneTimeline& timeline : track.animation->timelines) {
            const auto bi = static_cast<std::size_t>(timeline.bone);
            const SkeletonBoneData& setup = bones[bi];
            SkeletonBonePose& pose = _pose[bi];
            float x = 0.f, y = 0.f;
            timeline.sample(track.time, x, y);
            switch (timeline.kind) {
                case SkeletonBoneTimeline::Kind::Rotate:
                    // Keys are offsets from the setup pose: a setup rotation of 30 with a key of
                    // 15 gives 45, whatever an earlier track had set.
                    pose.rotation = setup.rotation + x;
                    break;
                case SkeletonBoneTimeline::Kind::Translate:
                    pose.x = setup.x + x;
                    pose.y = setup.y + y;
                    break;
                case SkeletonBoneTimeline::Kind::Scale:
                    // Scale keys are factors, so 1 keeps the setup scale and 2 turns a setup scale
                    // of 0.5 into 1.
                    pose.scaleX = setup.scaleX * x;
                    pose.scaleY = setup.scaleY * y;
                    break;
            }
        }
    }
    // Parents come before their children in the file, so one pass poses the tree.
    for (std::size_t i = 0; i < bones.size(); ++i) {
        SkeletonBonePose& pose = _pose[i];
        AffineTransform local = localTransform(pose.x, pose.y, pose.rotation, pose.scaleX, pose.scaleY);
        // The local transform applies first, then the parent's, whose world transform this pass
        // has already renewed.
        pose.world = bones[i].parent < 0 ? local : _pose[static_cast<std::size_t>(bones[i].parent)].world.concat(local);
    }
}

// ---------------------------------------------------------------- drawing data

const SkeletonNode::Resolved* SkeletonNode::shownAttachment(std::size_t slot) const {
    // The slot index is not checked; callers loop over the skeleton's slots, for which _shown and
    // _resolved each have an entry.
    int a = _shown[slot];
    return a < 0 ? nullptr : &_resolved[slot][static_cast<std::size_t>(a)];
}

// Transforms the corners one by one, so the box stays tight around rotated bones and a rotated
// node. Colour plays no part: a fully transparent attachment still counts.
Rect SkeletonNode::getBoundingBox() const {
    const AffineTransform toParent = getNodeToParentTransform();
    bool any = false;
    float minX = 0.f, minY = 0.f, maxX = 0.f, maxY = 0.f;
    if (_data) {
        const auto& slots = _data->slots();
        for (std::size_t s = 0; s < slots.size(); ++s) {
            const Resolved* r = shownAttachment(s);
            if (!r) continue;
            const AffineTransform& bone = _pose[static_cast<std::size_t>(slots[s].bone)].world;
            for (const Vec2& corner : r->corners) {
                Vec2 p = toParent.apply(bone.apply(corner));
                // The first corner seeds the limits. Starting from zero would stretch the box to
                // the origin: corners from 40 to 60 must give 40 as the minimum.
                if (!any) {
                    minX = maxX = p.x;
                    minY = maxY = p.y;
                    any = true;
                }
                minX = std::min(minX, p.x);
                maxX = std::max(maxX, p.x);
                minY = std::min(minY, p.y);
                maxY = std::max(maxY, p.y);
            }
        }
    }
    if (!any) return Rect(toParent.apply(Vec2::ZERO), Size::ZERO);
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

void SkeletonNode::collectQuads(std::vector<SkeletonQuad>& out) const {
    // Cleared before the data check, so a node without data hands back an empty list, not the
    // caller's old quads.
    out.clear();
    if (!_data) return;
    const Color3B& tint = getDisplayedColor();
    const float opacity = static_cast<float>(getDisplayedOpacity()) / 255.f;
    const auto& slots = _data->slots();
    for (std::size_t s = 0; s < slots.size(); ++s) {
        const Resolved* r = shownAttachment(s);
        if (!r) continue;
        const AffineTransform& bone = _pose[static_cast<std::size_t>(slots[s].bone)].world;
        const Color4F& sc = slots[s].color;
        SkeletonQuad q;
        q.texture = r->texture;
        q.textureRect = r->textureRect;
        q.rotatedInAtlas = r->rotated;
        for (int i = 0; i < 4; ++i) {
            q.corners[i] = bone.apply(r->corners[i]);
            q.uv[i] = r->uv[i];
        }
        // The tint is a byte and is brought to 0..1 first: slot 0.5, attachment 1 and tint 128
        // give about 0.251, stored as 64. Opacity scales alpha only; the colour channels are not
        // multiplied by it.
        q.color = Color4B(toByte(sc.r * r->color.r * static_cast<float>(tint.r) / 255.f),
                          toByte(sc.g * r->color.g * static_cast<float>(tint.g) / 255.f),
                          toByte(sc.b * r->color.b * static_cast<float>(tint.b) / 255.f),
                          toByte(sc.a * r->color.a * opacity));
        out.push_back(q);
    }
}

}  // namespace engine

#include "scene/Renderer.h"

namespace engine {

// Corners go through two stages: collectQuads() takes them from bone to node space with the
// current pose, and worldTransform carries them on from there. The quads are submitted one at a
// time in slot order, which must be kept because it decides how attachments overlap.
void SkeletonNode::draw(Renderer& renderer, const AffineTransform& worldTransform) const {
    std::vector<SkeletonQuad> quads;
    collectQuads(quads);
    for (const SkeletonQuad& q : quads) {
        Quad out;
        for (int i = 0; i < 4; ++i)
            out.v[static_cast<std::size_t>(i)] = Vertex{worldTransform.apply(q.corners[i]), q.color, q.uv[i]};
        renderer.drawQuad(q.texture, out, Blend::Alpha);
    }
}

}  // namespace engine
