#!/usr/bin/env python3
"""Verifies a generated asset root against assets/manifest.json.

    check.py --root build/release/Resources [--manifest assets/manifest.json] [--no-decode]

Checks, and reports every failure (exit status 1; 2 when the manifest itself is invalid):
- every texture pack: the plist parses, is format 2, names its sheet, its size is at most
  4096 x 4096 and equals the sheet PNG's; it lists exactly the manifest's frames of that
  pack, each at the manifest's size, inside the sheet, not overlapping another, unrotated;
- every plain-file picture is a PNG of the manifest's size;
- every sound is an Ogg Vorbis stream (pages with valid checksums, the three Vorbis
  headers, some audio), and sox decodes it unless --no-decode is given;
- every font is a TrueType file;
- every skeleton: the JSON parses, holds every animation the manifest lists, its slots,
  skins and timelines refer to bones and regions that exist, no two animations are the
  same; the atlas names its page, the page PNG has the atlas size and every region lies
  inside it.
Pixels are not decoded (only PNG headers are read), so the check takes a few seconds.
"""
import argparse
import concurrent.futures as cf
import json
import os
import plistlib
import re
import shutil
import struct
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import manifest as mf      # noqa: E402
import packing             # noqa: E402

DEFAULT_MANIFEST = os.path.normpath(os.path.join(HERE, "..", "..", "assets", "manifest.json"))
PNG_MAGIC = b"\x89PNG\r\n\x1a\n"
_RECT = re.compile(r"^\{\{(-?\d+),(-?\d+)\},\{(\d+),(\d+)\}\}$")
_PAIR = re.compile(r"^\{(-?\d+),(-?\d+)\}$")


def png_size(path):
    """(width, height) from the PNG header, or raises ValueError."""
    with open(path, "rb") as f:
        head = f.read(33)
        if len(head) < 33 or head[:8] != PNG_MAGIC or head[12:16] != b"IHDR":
            raise ValueError("not a PNG")
        f.seek(-12, os.SEEK_END)
        if f.read(12)[4:8] != b"IEND":
            raise ValueError("the PNG is cut short (no IEND)")
    return struct.unpack(">II", head[16:24])


# ---------------------------------------------------------------- Ogg Vorbis
def ogg_vorbis_problem(path):
    """None when the file is a well-formed Ogg Vorbis stream, else what is wrong with it."""
    try:
        with open(path, "rb") as f:
            data = f.read()
    except OSError as e:
        return str(e)
    pos, packets, cur, last_granule, pages = 0, [], b"", 0, 0
    while pos < len(data):
        if data[pos:pos + 4] != b"OggS" or len(data) < pos + 27:
            return "no Ogg page at byte %d" % pos
        nseg = data[pos + 26]
        seg_table = data[pos + 27:pos + 27 + nseg]
        body_len = sum(seg_table)
        end = pos + 27 + nseg + body_len
        if end > len(data):
            return "the last Ogg page is cut short"
        page = bytearray(data[pos:end])
        crc = struct.unpack("<I", bytes(page[22:26]))[0]
        page[22:26] = b"\0\0\0\0"
        if _ogg_crc(bytes(page)) != crc:
            return "Ogg page %d has a wrong checksum" % pages
        granule = struct.unpack("<q", data[pos + 6:pos + 14])[0]
        if granule > 0:
            last_granule = granule
        body = data[pos + 27 + nseg:end]
        off = 0
        for s in seg_table:
            if len(packets) >= 3:
                break
            cur += body[off:off + s]
            off += s
            if s < 255:
                packets.append(cur)
                cur = b""
        pages += 1
        pos = end
    if len(packets) < 3:
        return "fewer than three Vorbis header packets"
    if packets[0][:7] != b"\x01vorbis" or packets[1][:7] != b"\x03vorbis" or packets[2][:7] != b"\x05vorbis":
        return "not a Vorbis stream"
    channels, rate = packets[0][11], struct.unpack("<I", packets[0][12:16])[0]
    if channels < 1 or rate < 8000:
        return "implausible Vorbis format: %d channels at %d Hz" % (channels, rate)
    if last_granule <= 0:
        return "no audio samples"
    return None


def _crc_table():
    table = []
    for i in range(256):
        r = i << 24
        for _ in range(8):
            r = ((r << 1) ^ 0x04C11DB7) & 0xFFFFFFFF if r & 0x80000000 else (r << 1) & 0xFFFFFFFF
        table.append(r)
    return table


_CRC = _crc_table()


def _ogg_crc(data):
    crc = 0
    for b in data:
        crc = ((crc << 8) & 0xFFFFFFFF) ^ _CRC[((crc >> 24) & 0xFF) ^ b]
    return crc


def sox_decodes(sox, path):
    p = subprocess.run([sox, path, "-t", "null", "-"], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if p.returncode != 0:
        return "sox cannot decode it: " + p.stderr.decode("utf-8", "replace").strip()[:200]
    return None


# ---------------------------------------------------------------- checks
class Report:
    def __init__(self):
        self.failures = []
        self.checked = {}

    def count(self, what, n=1):
        self.checked[what] = self.checked.get(what, 0) + n

    def fail(self, what, why):
        self.failures.append("%s: %s" % (what, why))


def check_packs(m, root, r):
    owner = {}
    for pack in m.packs:
        r.count("packs")
        plist_path = os.path.join(root, "tpack", pack + ".plist")
        sheet_path = os.path.join(root, "tpack", pack + ".png")
        where = "tpack/%s" % pack
        try:
            with open(plist_path, "rb") as f:
                doc = plistlib.load(f)
        except (OSError, plistlib.InvalidFileException, ValueError) as e:
            r.fail(where + ".plist", "cannot read: %s" % e)
            continue
        meta = doc.get("metadata", {})
        frames = doc.get("frames")
        if not isinstance(frames, dict):
            r.fail(where + ".plist", "no frames dict")
            continue
        if meta.get("format") != 2:
            r.fail(where + ".plist", "metadata format is %r, not 2" % meta.get("format"))
        if meta.get("textureFileName") != pack + ".png":
            r.fail(where + ".plist", "textureFileName is %r" % meta.get("textureFileName"))
        size = _PAIR.match(str(meta.get("size", "")))
        if not size:
            r.fail(where + ".plist", "metadata size %r unreadable" % meta.get("size"))
            continue
        sw, sh = int(size.group(1)), int(size.group(2))
        if sw > mf.MAX_SHEET or sh > mf.MAX_SHEET:
            r.fail(where, "sheet %dx%d is larger than %dx%d" % (sw, sh, mf.MAX_SHEET, mf.MAX_SHEET))
        try:
            pw, ph = png_size(sheet_path)
            if (pw, ph) != (sw, sh):
                r.fail(where + ".png", "is %dx%d but the plist says %dx%d" % (pw, ph, sw, sh))
        except (OSError, ValueError) as e:
            r.fail(where + ".png", str(e))
        expected = {a["name"]: a for a in m.frames_of(pack)}
        for extra in sorted(set(frames) - set(expected)):
            r.fail(where + ".plist", "frame %r is not in the manifest for this pack" % extra)
        rects = []
        for name, a in expected.items():
            if name not in frames:
                r.fail(name, "missing from %s.plist" % where)
                continue
            f = frames[name]
            rect = _RECT.match(str(f.get("frame", "")))
            if not rect:
                r.fail(name, "unreadable frame rect %r" % f.get("frame"))
                continue
            x, y, w, h = map(int, rect.groups())
            if (w, h) != (a["width"], a["height"]):
                r.fail(name, "is %dx%d in the sheet, the manifest says %dx%d" % (w, h, a["width"], a["height"]))
            if f.get("sourceSize") != "{%d,%d}" % (a["width"], a["height"]):
                r.fail(name, "sourceSize %r differs from the manifest's %dx%d"
                       % (f.get("sourceSize"), a["width"], a["height"]))
            if f.get("rotated") not in (False, None):
                r.fail(name, "is rotated")
            if x < 0 or y < 0 or x + w > sw or y + h > sh:
                r.fail(name, "lies outside its %dx%d sheet" % (sw, sh))
            rects.append((x, y, w, h, name))
            r.count("frames")
            if name in owner:
                r.fail(name, "is in both %s and %s" % (owner[name], pack))
            owner[name] = pack
        rects.sort()
        for i, (x, y, w, h, n) in enumerate(rects):
            for x2, y2, w2, h2, n2 in rects[i + 1:]:
                if x2 >= x + w:
                    break
                if y2 < y + h and y < y2 + h2:
                    r.fail(n, "overlaps %s in %s" % (n2, where))
    for a in m.of_kind("frame"):
        if a["name"] not in owner and a["pack"] not in m.packs:
            r.fail(a["name"], "its pack %r does not exist" % a["pack"])


def check_files(m, root, r):
    for a in m.of_kind("file"):
        r.count("pictures")
        path = os.path.join(root, a["name"])
        try:
            w, h = png_size(path)
        except (OSError, ValueError) as e:
            r.fail(a["name"], str(e))
            continue
        if (w, h) != (a["width"], a["height"]):
            r.fail(a["name"], "is %dx%d, the manifest says %dx%d" % (w, h, a["width"], a["height"]))


def check_fonts(m, root, r):
    for a in m.of_kind("font"):
        r.count("fonts")
        try:
            with open(os.path.join(root, a["name"]), "rb") as f:
                head = f.read(4)
                size = os.fstat(f.fileno()).st_size
        except OSError as e:
            r.fail(a["name"], str(e))
            continue
        if head not in (b"\x00\x01\x00\x00", b"true", b"OTTO") or size < 1024:
            r.fail(a["name"], "is not a TrueType font")


def check_sounds(m, root, r, decode, jobs):
    entries = m.of_kind(*mf.SOUND_KINDS)
    sox = shutil.which("sox") if decode else None
    if decode and not sox:
        r.fail("sox", "missing, so the sounds cannot be decoded (install sox and libsox-fmt-all, or pass --no-decode)")

    def one(a):
        path = os.path.join(root, a["name"])
        if not os.path.isfile(path):
            return a["name"], "missing"
        problem = ogg_vorbis_problem(path)
        if problem is None and sox:
            problem = sox_decodes(sox, path)
        return a["name"], problem

    with cf.ThreadPoolExecutor(max_workers=jobs) as pool:
        for name, problem in pool.map(one, entries):
            r.count("sounds")
            if problem:
                r.fail(name, problem)


def _num(v):
    return isinstance(v, (int, float)) and not isinstance(v, bool)


def check_skeleton(a, root, r):
    base = os.path.join(root, a["name"])
    name = a["name"]
    try:
        with open(base + ".json", encoding="utf-8") as f:
            doc = json.load(f)
    except (OSError, ValueError) as e:
        r.fail(name + ".json", "cannot read: %s" % e)
        return
    try:
        with open(base + ".atlas", encoding="utf-8") as f:
            pages = packing.parse_atlas(f.read())
    except (OSError, ValueError) as e:
        r.fail(name + ".atlas", "cannot read: %s" % e)
        return
    bones = doc.get("bones")
    if not isinstance(bones, list) or not bones:
        r.fail(name + ".json", "no bones")
        return
    bone_names = []
    for b in bones:
        if not isinstance(b, dict) or not isinstance(b.get("name"), str):
            r.fail(name + ".json", "a bone without a name")
            return
        parent = b.get("parent")
        if parent is not None and parent not in bone_names:
            r.fail(name + ".json", "bone %r comes before its parent %r" % (b["name"], parent))
        for k in ("x", "y", "rotation", "scaleX", "scaleY"):
            if k in b and not _num(b[k]):
                r.fail(name + ".json", "bone %r: %s is not a number" % (b["name"], k))
        bone_names.append(b["name"])
    if len(set(bone_names)) != len(bone_names):
        r.fail(name + ".json", "bone names repeat")
    slots = doc.get("slots") or []
    slot_names = []
    for s in slots:
        if s.get("bone") not in bone_names:
            r.fail(name + ".json", "slot %r refers to the unknown bone %r" % (s.get("name"), s.get("bone")))
        slot_names.append(s.get("name"))
    regions = {}
    if len(pages) != 1:
        r.fail(name + ".atlas", "has %d pages, one expected" % len(pages))
    for page, props, regs in pages:
        page_path = os.path.join(os.path.dirname(base), page)
        size = [int(v) for v in re.findall(r"\d+", props.get("size", ""))]
        try:
            pw, ph = png_size(page_path)
            if size != [pw, ph]:
                r.fail(name + ".atlas", "size %s differs from its page %s (%dx%d)" % (props.get("size"), page, pw, ph))
        except (OSError, ValueError) as e:
            r.fail(name + ".atlas", "page %s: %s" % (page, e))
            pw = ph = 0
        for rn, rp in regs.items():
            try:
                x, y = [int(v) for v in rp["xy"].split(",")]
                w, h = [int(v) for v in rp["size"].split(",")]
            except (KeyError, ValueError):
                r.fail(name + ".atlas", "region %r lacks xy or size" % rn)
                continue
            if x < 0 or y < 0 or x + w > pw or y + h > ph:
                r.fail(name + ".atlas", "region %r lies outside its page" % rn)
            regions[rn] = (w, h)
    skin = (doc.get("skins") or {}).get("default")
    if not isinstance(skin, dict):
        r.fail(name + ".json", "no default skin")
        skin = {}
    for slot, atts in skin.items():
        if slot not in slot_names:
            r.fail(name + ".json", "the skin names the unknown slot %r" % slot)
        for att, region in atts.items():
            if att not in regions:
                r.fail(name + ".json", "attachment %r has no atlas region" % att)
            elif (region.get("width"), region.get("height")) != regions[att]:
                r.fail(name + ".json", "attachment %r is %sx%s, its region %dx%d" % (
                    att, region.get("width"), region.get("height"), regions[att][0], regions[att][1]))
    for s in slots:
        att = s.get("attachment")
        if att is not None and att not in skin.get(s.get("name"), {}):
            r.fail(name + ".json", "slot %r shows %r, which its skin lacks" % (s.get("name"), att))
    anims = doc.get("animations")
    if not isinstance(anims, dict):
        r.fail(name + ".json", "no animations")
        return
    for wanted in a["animations"]:
        if wanted not in anims:
            r.fail(name + ".json", "lacks the animation %r" % wanted)
    seen = {}
    for an, body in anims.items():
        tls = (body or {}).get("bones") or {}
        if not tls:
            r.fail(name + ".json", "animation %r moves nothing" % an)
        for bn, tl in tls.items():
            if bn not in bone_names:
                r.fail(name + ".json", "animation %r moves the unknown bone %r" % (an, bn))
            for kind, keys in tl.items():
                fields = {"rotate": ("angle",), "translate": ("x", "y"), "scale": ("x", "y")}.get(kind)
                if fields is None:
                    r.fail(name + ".json", "animation %r: unknown timeline %r" % (an, kind))
                    continue
                times = [k.get("time") for k in keys]
                if not keys or not all(_num(t) for t in times) or times != sorted(times):
                    r.fail(name + ".json", "animation %r: %s keys of %r are not in time order" % (an, kind, bn))
                if not all(all(_num(k.get(fl)) for fl in fields) for k in keys):
                    r.fail(name + ".json", "animation %r: %s keys of %r lack %s" % (an, kind, bn, "/".join(fields)))
        sig = json.dumps(tls, sort_keys=True)
        if sig in seen:
            r.fail(name + ".json", "animations %r and %r are the same" % (seen[sig], an))
        seen[sig] = an


def check(m, root, decode=True, jobs=None):
    r = Report()
    if not os.path.isdir(root):
        r.fail(root, "no such folder")
        return r
    check_packs(m, root, r)
    check_files(m, root, r)
    check_fonts(m, root, r)
    for a in m.of_kind("skeleton"):
        r.count("skeletons")
        check_skeleton(a, root, r)
    check_sounds(m, root, r, decode, jobs or os.cpu_count() or 4)
    return r


def main(argv=None):
    ap = argparse.ArgumentParser(description="Verify a generated asset root against the manifest.")
    ap.add_argument("--root", required=True)
    ap.add_argument("--manifest", default=DEFAULT_MANIFEST)
    ap.add_argument("--no-decode", action="store_true", help="check the Ogg structure only, without sox")
    args = ap.parse_args(argv)
    try:
        m = mf.load(args.manifest)
    except (OSError, mf.ManifestError) as e:
        print("check: " + str(e))
        return 2
    r = check(m, args.root, decode=not args.no_decode)
    for f in r.failures[:200]:
        print("check: FAIL " + f)
    if len(r.failures) > 200:
        print("check: ... and %d more" % (len(r.failures) - 200))
    done = ", ".join("%d %s" % (n, what) for what, n in r.checked.items())
    print("check: %s: %s checked, %d problem(s)" % (args.root, done or "nothing", len(r.failures)))
    return 1 if r.failures else 0


if __name__ == "__main__":
    sys.exit(main())
