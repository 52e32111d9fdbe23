"""Sheet layout and the two text formats that describe sheets.

- `shelf_pack` places rectangles in rows ("shelves"), tallest first, trying several sheet
  widths and keeping the smallest sheet; no rotation, no trimming.
- `texture_plist` writes the XML property list of a texture pack (format 2: a "frames"
  dict keyed by frame name and a "metadata" dict).
- `atlas_text` writes the text atlas of a skeleton (one page, then its regions).
"""
import plistlib

MAX_SIDE = 4096
PADDING = 2


class PackOverflow(Exception):
    pass


def _shelves(items, width, pad):
    """Positions for items [(key, w, h)] already sorted, in sheet `width`; (positions, used w, used h)."""
    x = y = shelf_h = 0
    used_w = 0
    pos = {}
    for key, w, h in items:
        if x > 0 and x + w > width:
            y += shelf_h + pad
            x = shelf_h = 0
        pos[key] = (x, y)
        used_w = max(used_w, x + w)
        shelf_h = max(shelf_h, h)
        x += w + pad
    return pos, used_w, y + shelf_h


def shelf_pack(sizes, max_side=MAX_SIDE, pad=PADDING):
    """sizes: {key: (w, h)}. Returns (sheet_w, sheet_h, {key: (x, y)}); PackOverflow when nothing fits."""
    if not sizes:
        return 1, 1, {}
    items = sorted(((k, w, h) for k, (w, h) in sizes.items()), key=lambda t: (-t[2], -t[1], t[0]))
    widest = max(w for _, w, _ in items)
    if widest > max_side or max(h for _, _, h in items) > max_side:
        raise PackOverflow("a picture is larger than %d" % max_side)
    best = None
    widths = sorted({widest} | set(range(256, max_side + 1, 64)))
    for width in widths:
        if width < widest:
            continue
        pos, used_w, used_h = _shelves(items, width, pad)
        if used_h > max_side:
            continue
        score = (used_w * used_h, max(used_w, used_h))
        if best is None or score < best[0]:
            best = (score, used_w, used_h, pos)
    if best is None:
        area = sum(w * h for _, w, h in items)
        raise PackOverflow("%d pictures (%.1f Mpx) do not fit one %dx%d sheet" % (len(items), area / 1e6,
                                                                                    max_side, max_side))
    _, used_w, used_h, pos = best
    return used_w, used_h, pos


def texture_plist(frames, sheet_name, sheet_w, sheet_h):
    """frames: {frame name: (x, y, w, h)}. The property list as bytes."""
    fd = {}
    for name in sorted(frames):
        x, y, w, h = frames[name]
        fd[name] = {
            "frame": "{{%d,%d},{%d,%d}}" % (x, y, w, h),
            "offset": "{0,0}",
            "rotated": False,
            "sourceColorRect": "{{0,0},{%d,%d}}" % (w, h),
            "sourceSize": "{%d,%d}" % (w, h),
        }
    doc = {
        "frames": fd,
        "metadata": {
            "format": 2,
            "realTextureFileName": sheet_name,
            "size": "{%d,%d}" % (sheet_w, sheet_h),
            "textureFileName": sheet_name,
        },
    }
    return plistlib.dumps(doc, fmt=plistlib.FMT_XML, sort_keys=True)


def atlas_text(page_name, page_w, page_h, regions):
    """regions: {region name: (x, y, w, h)}. One page in the common text atlas format."""
    lines = [page_name,
             "size: %d,%d" % (page_w, page_h),
             "format: RGBA8888",
             "filter: Linear,Linear",
             "repeat: none"]
    for name in sorted(regions):
        x, y, w, h = regions[name]
        lines += [name,
                  "  rotate: false",
                  "  xy: %d, %d" % (x, y),
                  "  size: %d, %d" % (w, h),
                  "  orig: %d, %d" % (w, h),
                  "  offset: 0, 0",
                  "  index: -1"]
    return "\n".join(lines) + "\n"


def parse_atlas(text):
    """The inverse of atlas_text for one or more pages: [(page, {key: value}, {region: {key: value}})]."""
    pages = []
    current = None
    region = None
    for raw in text.splitlines():
        if not raw.strip():
            current = None
            region = None
            continue
        line = raw.strip()
        if current is None:
            current = (line, {}, {})
            pages.append(current)
            region = None
        elif ":" in line:
            k, v = line.split(":", 1)
            target = current[1] if region is None else current[2][region]
            target[k.strip()] = v.strip()
        else:
            region = line
            current[2][region] = {}
    return pages


def sheet_command(convert, sheet_w, sheet_h, placements, out_path):
    """placements: [(png path, x, y)]. One command that composes the sheet."""
    cmd = [convert, "-size", "%dx%d" % (sheet_w, sheet_h), "xc:none", "-gravity", "NorthWest"]
    for path, x, y in placements:
        cmd += [path, "-geometry", "+%d+%d" % (x, y), "-composite"]
    cmd += ["-depth", "8", "-define", "png:compression-level=6", "-define", "png:exclude-chunks=date,time",
            "PNG32:" + out_path]
    return cmd
