/*
 * Turns skeleton JSON into bones, slots with their default-skin attachments, and animations, and
 * samples bone timelines from the result. SkeletonData::parse builds the JSON document and passes
 * it to SkeletonJsonReader, which fills the data section by section and turns bone and slot names
 * into indexes as it goes. Positions and lengths are multiplied by the scale during the read, so
 * users of the data see scaled values. The first failure ends the read and the half-filled data is
 * discarded; success returns it as const.
 */
#include "skeleton/SkeletonData.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

using Value = rapidjson::Value;

// The explicit length keeps any zero characters inside a JSON string, and the copy outlives the
// document.
std::string str(const Value& v) { return std::string(v.GetString(), v.GetStringLength()); }

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "RRGGBBAA" or "RRGGBB".
bool parseHexColor(const std::string& s, Color4F& out) {
    if (s.size() != 8 && s.size() != 6) return false;
    // Alpha keeps the value 1 when only six digits are given.
    float c[4] = {1.f, 1.f, 1.f, 1.f};
    for (std::size_t i = 0; i < s.size(); i += 2) {
        int hi = hexDigit(s[i]), lo = hexDigit(s[i + 1]);
        if (hi < 0 || lo < 0) return false;
        // Two digits make one channel: "80" is 8 * 16 + 0 = 128, or about 0.502 after the
        // division.
        c[i / 2] = static_cast<float>(hi * 16 + lo) / 255.f;
    }
    // Written only once all digits have passed, so a bad string leaves the caller's colour as it
    // was.
    out = Color4F(c[0], c[1], c[2], c[3]);
    return true;
}

float wrapDegrees(float d) {
    // fmod keeps the sign and leaves a value between -360 and 360, so a single turn is enough to
    // reach the range above -180 and up to 180: 350 becomes -10, and -190 becomes 170.
    d = std::fmod(d, 360.f);
    if (d > 180.f) d -= 360.f;
    if (d <= -180.f) d += 360.f;
    return d;
}

}  // namespace

int SkeletonSlotData::findAttachment(const std::string& attachmentName) const {
    // The reader does not reject repeated attachment names, so the first one read wins; -1 means
    // there is none.
    for (std::size_t i = 0; i < attachments.size(); ++i)
        if (attachments[i].name == attachmentName) return static_cast<int>(i);
    return -1;
}

void SkeletonBoneTimeline::sample(float time, float& x, float& y) const {
    // Needs at least one key, in time order, as front and back of an empty list are undefined.
    // readKeys does the sorting and readAnimations drops timelines without keys.
    const SkeletonKey& first = keys.front();
    const SkeletonKey& last = keys.back();
    if (time <= first.time) {
        x = first.x;
        y = first.y;
        return;
    }
    if (time >= last.time) {
        x = last.x;
        y = last.y;
        return;
    }
    // The last key at or before `time`; keys are few, so a binary search over them is enough.
    auto next = std::upper_bound(keys.begin(), keys.end(), time,
                                 [](float t, const SkeletonKey& k) { return t < k.time; });
    // The early returns leave a time strictly between the first and last key, so upper_bound can
    // give neither begin nor end and both neighbours exist.
    const SkeletonKey& b = *next;
    const SkeletonKey& a = *(next - 1);
    float span = b.time - a.time;
    // A stepped key holds its value until the next key's time and then jumps.
    if (a.stepped || span <= 0.f) {
        x = a.x;
        y = a.y;
        return;
    }
    // Fraction of the way from a to b: keys at 1.0 and 3.0 sampled at 1.5 give 0.25, so x moves
    // from 10 to 12.5 when the next key holds 20.
    float t = (time - a.time) / span;
    float dx = b.x - a.x;
    // From 350 to 10 the plain difference is -340, nearly a full turn backwards. Wrapped it is 20,
    // so the halfway value is 360.
    if (kind == Kind::Rotate && shortestRotation) dx = wrapDegrees(dx);
    x = a.x + dx * t;
    y = a.y + (b.y - a.y) * t;
}

int SkeletonData::findBone(const std::string& name) const {
    for (std::size_t i = 0; i < _bones.size(); ++i)
        if (_bones[i].name == name) return static_cast<int>(i);
    return -1;
}

int SkeletonData::findSlot(const std::string& name) const {
    for (std::size_t i = 0; i < _slots.size(); ++i)
        if (_slots[i].name == name) return static_cast<int>(i);
    return -1;
}

const SkeletonAnimationData* SkeletonData::findAnimation(const std::string& name) const {
    // The returned pointer refers into _animations and must not outlive this data.
    for (const auto& a : _animations)
        if (a.name == name) return &a;
    return nullptr;
}

// Walks the document, checking every value it uses has the expected type. The first
// problem is kept as the reason and stops the walk.
class SkeletonJsonReader {
public:
    SkeletonJsonReader(SkeletonData& data, float scale, std::string& error)
        : _data(data), _scale(scale), _error(error) {}

    bool read(const Value& root) {
        if (!root.IsObject()) return fail("the top level is not an object");
        if (const Value* skeleton = member(root, "skeleton")) {
            if (!skeleton->IsObject()) return fail("\"skeleton\" is not an object");
            if (!number(*skeleton, "width", _data._size.width, "skeleton") ||
                !number(*skeleton, "height", _data._size.height, "skeleton"))
                return false;
            _data._size = _data._size * _scale;
        }
        // The order matters: slots and timelines look up bones by name, and skins look up slots.
        // The chain stops at the first section that fails.
        return readBones(root) && readSlots(root) && readSkins(root) && readAnimations(root);
    }

private:
    bool fail(const std::string& why) {
        if (_error.empty()) _error = why;
        return false;
    }

    static const Value* member(const Value& object, const char* key) {
        auto it = object.FindMember(key);
        // Null here means the key is absent; a key holding JSON null still yields a value, which
        // string treats as absent and number rejects.
        return it == object.MemberEnd() ? nullptr : &it->value;
    }

    // An optional number: absent leaves `out` as it is.
    bool number(const Value& object, const char* key, float& out, const std::string& where) {
        const Value* v = member(object, key);
        if (!v) return true;
        if (!v->IsNumber()) return fail(where + "." + key + " is not a number");
        double d = v->GetDouble();
        if (!std::isfinite(d)) return fail(where + "." + key + " is not finite");
        out = static_cast<float>(d);
        return true;
    }

    // An optional string; null counts as absent, as files write "attachment": null.
    bool string(const Value& object, const char* key, std::string& out, const std::string& where) {
        const Value* v = member(object, key);
        if (!v || v->IsNull()) return true;
        if (!v->IsString()) return fail(where + "." + key + " is not a string");
        out = str(*v);
        return true;
    }

    bool color(const Value& object, Color4F& out, const std::string& where) {
        std::string hex;
        if (!string(object, "color", hex, where)) return false;
        // An absent or empty colour leaves `out` with the value it came in with.
        if (!hex.empty() && !parseHexColor(hex, out)) return fail(where + ".color is not RRGGBBAA");
        return true;
    }

    bool readBones(const Value& root) {
        const Value* bones = member(root, "bones");
        // Bones are the one section a file must have; the others may be absent.
        if (!bones || !bones->IsArray() || bones->Empty()) return fail("no \"bones\" array");
        for (const Value& b : bones->GetArray()) {
            // Messages give the bone's position until its name is known.
            std::string where = "bone " + std::to_string(_data._bones.size());
            if (!b.IsObject()) return fail(where + " is not an object");
            SkeletonBoneData bone;
            std::string parent;
            if (!string(b, "name", bone.name, where) || !string(b, "parent", parent, where)) return false;
            if (bone.name.empty()) return fail(where + " has no name");
            where = "bone " + bone.name;
            if (_data.findBone(bone.name) >= 0) return fail(where + " is defined twice");
            if (!parent.empty()) {
                // The search covers the bones read so far, so a parent has a lower index than its
                // child and no cycle can form. Code that walks the bones in order meets parents
                // first.
                bone.parent = _data.findBone(parent);
                if (bone.parent < 0) return fail(where + ": parent " + parent + " is not an earlier bone");
            }
            if (!number(b, "x", bone.x, where) || !number(b, "y", bone.y, where) ||
                !number(b, "rotation", bone.rotation, where) || !number(b, "scaleX", bone.scaleX, where) ||
                !number(b, "scaleY", bone.scaleY, where) || !number(b, "length", bone.length, where))
                return false;
            // At a scale of 0.5 an x of 40 becomes 20. Rotation and the scale factors are not
            // lengths, so they stay as written.
            bone.x *= _scale;
            bone.y *= _scale;
            bone.length *= _scale;
            _data._bones.push_back(std::move(bone));
        }
        return true;
    }

    bool readSlots(const Value& root) {
        const Value* slots = member(root, "slots");
        if (!slots) return true;
        if (!slots->IsArray()) return fail("\"slots\" is not an array");
        for (const Value& s : slots->GetArray()) {
            std::string where = "slot " + std::to_string(_data._slots.size());
            if (!s.IsObject()) return fail(where + " is not an object");
            SkeletonSlotData slot;
            std::string bone;
            if (!string(s, "name", slot.name, where) || !string(s, "bone", bone, where)) return false;
            if (slot.name.empty()) return fail(where + " has no name");
            where = "slot " + slot.name;
            if (_data.findSlot(slot.name) >= 0) return fail(where + " is defined twice");
            // A slot that gives no bone looks up the empty name, which readBones never stores, so
            // it is rejected as well.
            slot.bone = _data.findBone(bone);
            if (slot.bone < 0) return fail(where + ": no bone " + bone);
            // The attachment name is stored as text without a check against the skin, which is
            // read later.
            if (!string(s, "attachment", slot.attachment, where) || !color(s, slot.color, where)) return false;
            _data._slots.push_back(std::move(slot));
        }
        return true;
    }

    bool readSkins(const Value& root) {
        const Value* skins = member(root, "skins");
        if (!skins) return true;
        if (skins->IsObject()) {
            // Older form: skin name -> slots.
            const Value* def = member(*skins, "default");
            // Other skins are ignored, and a file without a default one is accepted with no
            // attachments on its slots.
            return !def || readSkin(*def);
        }
        if (!skins->IsArray()) return fail("\"skins\" is neither an object nor an array");
        for (const Value& skin : skins->GetArray()) {
            if (!skin.IsObject()) return fail("a skin is not an object");
            std::string name;
            if (!string(skin, "name", name, "skin")) return false;
            // In the array form the first skin named "default" ends the search; a skin without a
            // name is passed over like the others.
            if (name != "default") continue;
            const Value* attachments = member(skin, "attachments");
            return !attachments || readSkin(*attachments);
        }
        return true;
    }

    // slot name -> attachment name -> attachment.
    bool readSkin(const Value& slots) {
        if (!slots.IsObject()) return fail("the default skin is not an object");
        for (const auto& s : slots.GetObject()) {
            std::string slotName = str(s.name);
            int slotIndex = _data.findSlot(slotName);
            if (slotIndex < 0) return fail("the default skin names an unknown slot " + slotName);
            if (!s.value.IsObject()) return fail("skin slot " + slotName + " is not an object");
            // Attachments are stored on the slot itself. The reference stays valid because no slot
            // is added while skins are read.
            SkeletonSlotData& slot = _data._slots[static_cast<std::size_t>(slotIndex)];
            for (const auto& a : s.value.GetObject()) {
                std::string where = "attachment " + slotName + "/" + str(a.name);
                if (!a.value.IsObject()) return fail(where + " is not an object");
                // Preset because files may leave the type out, which then means a region.
                std::string type = "region";
                if (!string(a.value, "type", type, where)) return false;
                if (type != "region") continue;  // meshes, bounding boxes...: not drawn here
                SkeletonRegionAttachment att;
                att.name = str(a.name);
                std::string regionName, path;
                if (!string(a.value, "name", regionName, where) || !string(a.value, "path", path, where)) return false;
                // The path wins over the name, and the name over the key: key "hand" with name
                // "hand-2" and no path gives "hand-2".
                att.regionName = !path.empty() ? path : !regionName.empty() ? regionName : att.name;
                if (!number(a.value, "x", att.x, where) || !number(a.value, "y", att.y, where) ||
                    !number(a.value, "rotation", att.rotation, where) ||
                    !number(a.value, "scaleX", att.scaleX, where) || !number(a.value, "scaleY", att.scaleY, where) ||
                    !number(a.value, "width", att.width, where) || !number(a.value, "height", att.height, where) ||
                    !color(a.value, att.color, where))
                    return false;
                // A size given in the file may not be negative, so a negative value that gets past
                // these checks can only be the field's own default.
                if (member(a.value, "width") && att.width < 0.f) return fail(where + " has a negative width");
                if (member(a.value, "height") && att.height < 0.f) return fail(where + " has a negative height");
                att.x *= _scale;
                att.y *= _scale;
                // A negative default is left unscaled, so it keeps its exact value for whoever
                // reads it.
                if (att.width >= 0.f) att.width *= _scale;
                if (att.height >= 0.f) att.height *= _scale;
                slot.attachments.push_back(std::move(att));
            }
        }
        return true;
    }

    bool readAnimations(const Value& root) {
        const Value* animations = member(root, "animations");
        if (!animations) return true;
        if (!animations->IsObject()) return fail("\"animations\" is not an object");
        for (const auto& a : animations->GetObject()) {
            SkeletonAnimationData anim;
            anim.name = str(a.name);
            std::string where = "animation " + anim.name;
            if (!a.value.IsObject()) return fail(where + " is not an object");
            if (const Value* bones = member(a.value, "bones")) {
                if (!bones->IsObject()) return fail(where + ".bones is not an object");
                for (const auto& b : bones->GetObject()) {
                    std::string boneName = str(b.name);
                    int bone = _data.findBone(boneName);
                    if (bone < 0) return fail(where + " animates an unknown bone " + boneName);
                    if (!b.value.IsObject()) return fail(where + "/" + boneName + " is not an object");
                    for (const auto& t : b.value.GetObject()) {
                        std::string kind = str(t.name);
                        SkeletonBoneTimeline timeline;
                        // The index is stored in place of the name, so sampling needs no lookup.
                        timeline.bone = bone;
                        if (kind == "rotate") {
                            timeline.kind = SkeletonBoneTimeline::Kind::Rotate;
                        } else if (kind == "translate") {
                            timeline.kind = SkeletonBoneTimeline::Kind::Translate;
                        } else if (kind == "scale") {
                            timeline.kind = SkeletonBoneTimeline::Kind::Scale;
                        } else {
                            continue;  // shear and the like
                        }
                        if (!readKeys(t.value, timeline, where + "/" + boneName + "/" + kind)) return false;
                        // Dropped because sample reads the first and last key without checking
                        // that they exist.
                        if (timeline.keys.empty()) continue;
                        // readKeys has sorted the keys, so the last one has the latest time.
                        anim.duration = std::max(anim.duration, timeline.keys.back().time);
                        anim.timelines.push_back(std::move(timeline));
                    }
                }
            }
            // Timelines not played here still set how long the animation lasts, so a loop
            // is as long as the animator made it.
            anim.duration = std::max(anim.duration, otherKeysEnd(a.value));
            // findAnimation would return the first of two equal names, leaving the second
            // unreachable.
            if (_data.findAnimation(anim.name)) return fail(where + " is defined twice");
            _data._animations.push_back(std::move(anim));
        }
        return true;
    }

    bool readKeys(const Value& keys, SkeletonBoneTimeline& timeline, const std::string& where) {
        if (!keys.IsArray()) return fail(where + " is not an array");
        const bool rotate = timeline.kind == SkeletonBoneTimeline::Kind::Rotate;
        // A value missing from a key means no change: 1 for a scale factor, 0 for an angle or a
        // shift.
        const float base = timeline.kind == SkeletonBoneTimeline::Kind::Scale ? 1.f : 0.f;
        for (const Value& k : keys.GetArray()) {
            std::string at = where + " key " + std::to_string(timeline.keys.size());
            if (!k.IsObject()) return fail(at + " is not an object");
            SkeletonKey key;
            key.x = key.y = base;
            if (!number(k, "time", key.time, at)) return false;
            if (key.time < 0.f) return fail(at + " has a negative time");
            if (rotate) {
                if (member(k, "angle")) {
                    // One key with "angle" switches the whole timeline to the shorter way round.
                    // Without the flag the difference is used as written, so going from 0 to 720
                    // makes two full turns.
                    timeline.shortestRotation = true;
                    if (!number(k, "angle", key.x, at)) return false;
                } else if (!number(k, "value", key.x, at)) {
                    return false;
                }
            } else if (!number(k, "x", key.x, at) || !number(k, "y", key.y, at)) {
                return false;
            }
            // Translation is the one kind measured in lengths, so angles and scale factors skip
            // this.
            if (timeline.kind == SkeletonBoneTimeline::Kind::Translate) {
                key.x *= _scale;
                key.y *= _scale;
            }
            if (const Value* curve = member(k, "curve")) {
                // Only "stepped" changes anything: other curves play linearly.
                if (curve->IsString()) {
                    key.stepped = str(*curve) == "stepped";
                } else if (!curve->IsNumber() && !curve->IsArray()) {
                    return fail(at + ".curve is not a curve");
                }
            }
            timeline.keys.push_back(key);
        }
        // sample relies on this order for its binary search. Being stable, the sort keeps keys of
        // equal time in file order, so just after that time the later one applies.
        std::stable_sort(timeline.keys.begin(), timeline.keys.end(),
                         [](const SkeletonKey& a, const SkeletonKey& b) { return a.time < b.time; });
        return true;
    }

    // The latest "time" of the keys in the sections not played here, read leniently.
    static float otherKeysEnd(const Value& animation) {
        // Starting from 0 means an animation without such keys does not alter the duration already
        // found.
        float end = 0.f;
        auto scanKeys = [&end](const Value& keys) {
            if (!keys.IsArray()) return;
            for (const Value& k : keys.GetArray()) {
                // Entries without a usable time are skipped and do not fail the read, as these
                // keys serve for nothing but the length.
                const Value* t = k.IsObject() ? member(k, "time") : nullptr;
                if (t && t->IsNumber() && std::isfinite(t->GetDouble()))
                    end = std::max(end, static_cast<float>(t->GetDouble()));
            }
        };
        if (const Value* slots = member(animation, "slots"); slots && slots->IsObject()) {
            for (const auto& s : slots->GetObject()) {
                if (!s.value.IsObject()) continue;
                // Slot timelines sit one level deeper, as slot name, then timeline name, then the
                // array of keys.
                for (const auto& t : s.value.GetObject()) scanKeys(t.value);
            }
        }
        // These two sections are plain arrays of keys, so they are scanned directly.
        for (const char* section : {"events", "drawOrder"})
            if (const Value* keys = member(animation, section)) scanKeys(*keys);
        return end;
    }

    SkeletonData& _data;
    float _scale;
    std::string& _error;
};

std::shared_ptr<const SkeletonData> SkeletonData::parse(const std::string& json, float scale, std::string& error) {
    // Needed because fail keeps an existing reason: text left from an earlier call would hide the
    // new one.
    error.clear();
    rapidjson::Document doc;
    // The iterative parser keeps its state on the heap, so deeply nested input does not use up the
    // call stack.
    doc.Parse<rapidjson::kParseIterativeFlag>(json.data(), json.size());
    if (doc.HasParseError()) {
        error = std::string("JSON error at offset ") + std::to_string(doc.GetErrorOffset()) + ": " +
                rapidjson::GetParseError_En(doc.GetParseError());
        return nullptr;
    }
    // The reader fills this object in place. On failure the shared pointer frees it, and the
    // caller gets null with a reason in `error`.
    auto data = std::make_shared<SkeletonData>();
    SkeletonJsonReader reader(*data, scale, error);
    if (!reader.read(doc)) {
        if (error.empty()) error = "not a skeleton";
        return nullptr;
    }
    return data;
}

}  // namespace engine
