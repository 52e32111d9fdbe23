"""Placeholder skeletons in the common skeleton JSON format, and their atlas regions.

Every skeleton is the same small figure centred on its origin: a body, a head and two
arms, each a region attachment on its own bone. Only this subset of the format is used:

- "skeleton": {"hash", "width", "height"}
- "bones": [{name, parent, x, y, rotation, scaleX, scaleY}], parents before children
- "slots": [{name, bone, attachment}] in drawing order
- "skins": {"default": {slot: {attachment: {x, y, width, height, rotation, scaleX, scaleY}}}}
  (region attachments; the attachment name is also the atlas region name)
- "animations": {name: {"bones": {bone: {"rotate": [{time, angle}],
  "translate": [{time, x, y}], "scale": [{time, x, y}]}}}}, linear between keys, each
  timeline ending on its first key so that the animation loops without a jump.

Each animation name gets its own movement, so one can see which animation plays.
"""
import hashlib
import json

PARTS = ("body", "armL", "armR", "head")   # drawing order

# Key lists: rotate [(t, angle)], translate [(t, x, y)] and scale [(t, x, y)]; x and y of a
# translation are fractions of the figure's width and height.
MOVES = {
    "AdsBintang": {"root": {"translate": [(0, 0, 0), (0.6, 0, 0.12), (1.2, 0, 0)],
                            "rotate": [(0, 0), (0.6, -6), (1.2, 0)]}},
    "Idle_ID": {"body": {"scale": [(0, 1, 1), (0.8, 1.06, 0.94), (1.6, 1, 1)]},
                "head": {"rotate": [(0, 0), (0.4, 12), (1.2, -12), (1.6, 0)]}},
    "Idle_EN": {"root": {"translate": [(0, 0, 0), (0.5, -0.08, 0), (1.5, 0.08, 0), (2.0, 0, 0)]},
                "armL": {"rotate": [(0, 0), (1.0, -35), (2.0, 0)]},
                "armR": {"rotate": [(0, 0), (1.0, 35), (2.0, 0)]}},
    "Klik": {"head": {"scale": [(0, 1, 1), (0.15, 1.3, 1.3), (0.4, 1, 1)]},
             "armR": {"rotate": [(0, 0), (0.2, 120), (0.4, 0)]}},
    "Bye": {"armR": {"rotate": [(0, 150), (0.25, 110), (0.5, 150), (0.75, 110), (1.0, 150)]},
            "body": {"rotate": [(0, 0), (0.5, 4), (1.0, 0)]}},
    "ResultCobaLagi": {"head": {"rotate": [(0, 0), (0.15, -15), (0.45, 15), (0.6, 0), (1.2, 0)]},
                       "root": {"translate": [(0, 0, 0), (0.6, 0, -0.06), (1.2, 0, 0)]}},
    "ResultBagus": {"root": {"translate": [(0, 0, 0), (0.3, 0, 0.15), (0.6, 0, 0), (1.0, 0, 0)]},
                    "armL": {"rotate": [(0, 0), (0.3, -150), (0.6, 0), (1.0, 0)]},
                    "armR": {"rotate": [(0, 0), (0.3, 150), (0.6, 0), (1.0, 0)]}},
    "ResultHebat": {"root": {"rotate": [(0, 0), (0.5, 180), (1.0, 360), (1.5, 360)]}},
    "ResultLuarBiasa": {"root": {"scale": [(0, 1, 1), (0.25, 1.25, 1.25), (0.5, 1, 1), (0.75, 1.25, 1.25),
                                           (1.0, 1, 1)]},
                        "armL": {"rotate": [(0, 0), (0.5, -90), (1.0, 0)]},
                        "armR": {"rotate": [(0, 0), (0.5, 90), (1.0, 0)]}},
    "ResultPintar": {"head": {"translate": [(0, 0, 0), (0.3, 0, -0.05), (0.6, 0, 0), (1.2, 0, 0)]},
                     "armL": {"rotate": [(0, 0), (0.4, -170), (0.8, -170), (1.2, 0)]}},
}


def _generic_move(name, index):
    """A movement for an animation name without its own entry: a swing whose size follows the index."""
    return {"root": {"rotate": [(0, 0), (0.5, 8 + 6 * index), (1.0, -(8 + 6 * index)), (1.5, 0)]}}


def _r(v):
    return round(v, 3)


def rig(w, h):
    """(bones, regions): bone dicts and {part: (width, height, x, y)} of the attachments."""
    bones = [
        {"name": "root", "x": 0, "y": 0, "rotation": 0, "scaleX": 1, "scaleY": 1},
        {"name": "body", "parent": "root", "x": 0, "y": _r(-0.1 * h), "rotation": 0, "scaleX": 1, "scaleY": 1},
        {"name": "head", "parent": "body", "x": 0, "y": _r(0.42 * h), "rotation": 0, "scaleX": 1, "scaleY": 1},
        {"name": "armL", "parent": "body", "x": _r(-0.36 * w), "y": _r(0.1 * h), "rotation": 0, "scaleX": 1,
         "scaleY": 1},
        {"name": "armR", "parent": "body", "x": _r(0.36 * w), "y": _r(0.1 * h), "rotation": 0, "scaleX": 1,
         "scaleY": 1},
    ]
    regions = {
        "body": (max(8, int(0.6 * w)), max(8, int(0.55 * h)), 0, 0),
        "head": (max(8, int(0.42 * w)), max(8, int(0.36 * h)), 0, 0),
        # the arms hang from their shoulder bone
        "armL": (max(4, int(0.14 * w)), max(8, int(0.36 * h)), 0, _r(-0.15 * h)),
        "armR": (max(4, int(0.14 * w)), max(8, int(0.36 * h)), 0, _r(-0.15 * h)),
    }
    return bones, regions


def _timelines(move, w, h):
    out = {}
    for bone, tl in move.items():
        b = {}
        if "rotate" in tl:
            b["rotate"] = [{"time": _r(t), "angle": _r(a)} for t, a in tl["rotate"]]
        if "translate" in tl:
            b["translate"] = [{"time": _r(t), "x": _r(x * w), "y": _r(y * h)} for t, x, y in tl["translate"]]
        if "scale" in tl:
            b["scale"] = [{"time": _r(t), "x": _r(x), "y": _r(y)} for t, x, y in tl["scale"]]
        out[bone] = b
    return out


def skeleton_json(entry):
    """The skeleton document for a manifest entry."""
    w, h = entry["width"], entry["height"]
    bones, regions = rig(w, h)
    slots = [{"name": p, "bone": p, "attachment": p} for p in PARTS]
    skin = {}
    for p in PARTS:
        rw, rh, x, y = regions[p]
        skin[p] = {p: {"x": x, "y": y, "width": rw, "height": rh, "rotation": 0, "scaleX": 1, "scaleY": 1}}
    anims = {}
    for i, name in enumerate(entry["animations"]):
        move = MOVES.get(name) or _generic_move(name, i)
        anims[name] = {"bones": _timelines(move, w, h)}
    doc = {"skeleton": {"width": w, "height": h}, "bones": bones, "slots": slots,
           "skins": {"default": skin}, "animations": anims}
    doc["skeleton"]["hash"] = hashlib.sha1(json.dumps(doc, sort_keys=True).encode()).hexdigest()[:16]
    return doc


def part_entries(entry, group_hex):
    """{part: (picture entry, colour)}: the attachments of a skeleton, drawn like manifest pictures."""
    _, regions = rig(entry["width"], entry["height"])
    base = entry["name"].rsplit("/", 1)[-1]
    r, g, b = (int(group_hex[i:i + 2], 16) for i in (1, 3, 5))
    lighter = "#%02x%02x%02x" % tuple(int(v + (255 - v) * 0.4) for v in (r, g, b))
    darker = "#%02x%02x%02x" % tuple(int(v * 0.75) for v in (r, g, b))
    out = {}
    for p in PARTS:
        rw, rh, _, _ = regions[p]
        e = {"name": "%s/%s" % (base, p), "kind": "file", "width": rw, "height": rh, "group": entry["group"]}
        colour = group_hex
        if p == "body":
            e["label"] = entry["label"]
        elif p == "head":
            e["label"], e["shape"], colour = "^_^", "circle", lighter
        else:
            e["label"], e["layout"], colour = "", "none", darker
        out[p] = (e, colour)
    return out
