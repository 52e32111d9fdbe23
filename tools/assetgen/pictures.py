"""Placeholder pictures: one ImageMagick command per picture.

A picture is a rounded panel in its group's colour (or one of a few simple shapes) with
the item's text in the middle, Arabic script above it where the entry has some, and the
picture's own name in small type at the bottom. Text goes through ImageMagick's pango
reader, which shapes Arabic script (joined letters, right to left); plain text drawing
would not. Pressed pictures are a shade darker, disabled ones grey.
"""
import html
import math

LATIN_FONT = "DejaVu Sans Bold"
ARABIC_FONT = "Amiri Bold"
CAPTION_FONT = "DejaVu Sans Mono"


def hex_rgb(c):
    return tuple(int(c[i:i + 2], 16) for i in (1, 3, 5))


def rgb_hex(rgb):
    return "#%02x%02x%02x" % tuple(max(0, min(255, int(round(v)))) for v in rgb)


def scale(rgb, f):
    return tuple(v * f for v in rgb)


def mix(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def luminance(rgb):
    r, g, b = (v / 255.0 for v in rgb)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def colours(group_hex, state):
    """(fill, stroke, text) colours as #rrggbb for a group colour and a state."""
    base = hex_rgb(group_hex)
    if state == "pressed":
        base = scale(base, 0.72)
    elif state == "disabled":
        grey = luminance(base) * 255
        base = mix((grey, grey, grey), (200, 200, 200), 0.5)
    elif state == "off":
        base = mix(base, (128, 128, 128), 0.55)
    stroke = scale(base, 0.6)
    text = (255, 255, 255) if luminance(base) < 0.6 else (40, 40, 40)
    return rgb_hex(base), rgb_hex(stroke), rgb_hex(text)


def _esc(s):
    return html.escape(s, quote=False)


# Average advance of a character in em, for laying text out before it is rendered.
LATIN_EM = 0.66
ARABIC_EM = 0.42


def _text_width(text, pt, arabic=False):
    """A rough width of one line at a point size."""
    return len(text) * pt * (ARABIC_EM if arabic else LATIN_EM)


def wrap_line(text, pt, box_w, arabic=False):
    """Greedy word wrap of one line by the rough widths; a word is never split."""
    out, cur = [], ""
    for word in text.split():
        cand = (cur + " " + word) if cur else word
        if cur and _text_width(cand, pt, arabic) > box_w:
            out.append(cur)
            cur = word
        else:
            cur = cand
    if cur:
        out.append(cur)
    return out or [""]


def layout_text(label_lines, arabic, box_w, box_h, max_pt=64):
    """(latin pt, arabic pt, wrapped latin lines, wrapped arabic lines) that should fill the box.

    The lines are broken here, not by the renderer, so that a word wider than the box is
    never clipped: the rendered block is scaled down to the box afterwards."""
    pt = max_pt
    while True:
        ar_pt = pt * 1.8
        ar_lines = wrap_line(arabic, ar_pt, box_w, True) if arabic else []
        lines = [w for line in label_lines for w in wrap_line(line, pt, box_w)]
        height = len(ar_lines) * ar_pt * 1.45 + len(lines) * pt * 1.3
        widest = max([_text_width(l, pt) for l in lines] + [_text_width(l, ar_pt, True) for l in ar_lines] + [0])
        if pt <= 6 or (height <= box_h and widest <= box_w):
            return pt, ar_pt, lines, ar_lines
        pt -= 1


def markup(label, arabic, colour, box_w, box_h, max_pt=64):
    """Pango markup of the Arabic script (above) and the label, broken into lines."""
    label_lines = [l for l in label.split("\n") if l.strip()] if label else []
    pt, ar_pt, lines, ar_lines = layout_text(label_lines, arabic, box_w, box_h, max_pt)
    parts = ['<span font_desc="%s %d" foreground="%s">%s</span>' % (ARABIC_FONT, ar_pt, colour, _esc(l))
             for l in ar_lines]
    parts += ['<span font_desc="%s %d" foreground="%s">%s</span>' % (LATIN_FONT, pt, colour, _esc(l))
              for l in lines]
    return "\n".join(parts)


def _text_block(text_markup, box_w, box_h, gravity, dx, dy):
    """Arguments that render pango markup (lines already broken), shrink it into the box and place it."""
    return ["(", "-background", "none", "-density", "72", "+size", "-define", "pango:align=center",
            "pango:" + text_markup, "-trim", "+repage", "-resize", "%dx%d>" % (box_w, box_h), ")",
            "-gravity", gravity, "-geometry", "%+d%+d" % (dx, dy), "-composite"]


def _star_points(cx, cy, r_out, r_in, n, rot=-90.0):
    pts = []
    for i in range(2 * n):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(rot + i * 180.0 / n)
        pts.append("%.1f,%.1f" % (cx + r * math.cos(a), cy + r * math.sin(a)))
    return " ".join(pts)


def sea_wave(x, w, h, periods, amp, level):
    return level + amp * math.sin(2 * math.pi * periods * x / w)


def shape_args(shape, w, h, fill, stroke):
    """ImageMagick arguments that draw the picture's body onto a transparent canvas."""
    sw = max(1, min(4, min(w, h) // 30))
    if shape == "fill":
        light = rgb_hex(mix(hex_rgb(fill), (255, 255, 255), 0.45))
        return ["-size", "%dx%d" % (w, h), "gradient:%s-%s" % (light, fill)]
    canvas = ["-size", "%dx%d" % (w, h), "xc:none"]
    if shape == "sea":
        # Whole numbers of wave periods over the width, so the strip joins its copy seamlessly.
        amp, level = h * 0.08, h * 0.22
        top = ["%d,%.2f" % (x, sea_wave(x, w, h, 5, amp, level)) for x in range(0, w + 1, 5)]
        if not top[-1].startswith("%d," % w):
            top.append("%d,%.2f" % (w, sea_wave(w, w, h, 5, amp, level)))
        body = " ".join(top + ["%d,%d" % (w, h), "0,%d" % h])
        foam = " ".join("%d,%.2f" % (x, sea_wave(x, w, h, 7, amp * 0.6, h * 0.5)) for x in range(0, w + 1, 5))
        light = rgb_hex(mix(hex_rgb(fill), (255, 255, 255), 0.45))
        return canvas + ["-fill", fill, "-stroke", "none", "-draw", "polygon " + body,
                         "-fill", "none", "-stroke", light, "-strokewidth", "3", "-draw", "polyline " + foam]
    if shape == "circle":
        r = min(w, h) / 2.0 - sw
        return canvas + ["-fill", fill, "-stroke", stroke, "-strokewidth", str(sw),
                         "-draw", "circle %.1f,%.1f %.1f,%.1f" % (w / 2.0, h / 2.0, w / 2.0 + r, h / 2.0)]
    if shape in ("star", "rays"):
        n, inner = (5, 0.45) if shape == "star" else (12, 0.62)
        r = min(w, h) / 2.0 - sw
        return canvas + ["-fill", fill, "-stroke", stroke, "-strokewidth", str(sw),
                         "-draw", "polygon " + _star_points(w / 2.0, h / 2.0 + (r * 0.06 if shape == "star" else 0),
                                                            r, r * inner, n)]
    if shape == "ring":
        t = max(3, min(w, h) // 8)
        r = min(w, h) / 2.0 - t
        return canvas + ["-fill", "none", "-stroke", fill, "-strokewidth", str(t),
                         "-draw", "arc %.1f,%.1f %.1f,%.1f 0,300" % (w / 2.0 - r, h / 2.0 - r, w / 2.0 + r, h / 2.0 + r),
                         "-stroke", stroke, "-strokewidth", str(max(1, t // 3)),
                         "-draw", "arc %.1f,%.1f %.1f,%.1f 300,330" % (w / 2.0 - r, h / 2.0 - r, w / 2.0 + r, h / 2.0 + r)]
    if shape == "line":
        return canvas + ["-fill", fill, "-stroke", "none", "-draw", "rectangle 0,0 %d,%d" % (w - 1, h - 1)]
    if shape == "blob":
        return ["-size", "%dx%d" % (w, h), "radial-gradient:%s-none" % fill]
    # panel
    if w < 8 or h < 8:
        return canvas + ["-fill", fill, "-stroke", "none", "-draw", "rectangle 0,0 %d,%d" % (w - 1, h - 1)]
    r = max(2, min(28, int(min(w, h) * 0.18)))
    o = sw / 2.0
    return canvas + ["-fill", fill, "-stroke", stroke, "-strokewidth", str(sw),
                     "-draw", "roundrectangle %.1f,%.1f %.1f,%.1f %d,%d" % (o, o, w - 1 - o, h - 1 - o, r, r)]


def caption_markup(text, colour, pt):
    return '<span font_desc="%s %d" foreground="%s">%s</span>' % (CAPTION_FONT, pt, colour, _esc(text))


def text_args(a, w, h, text_colour, display_name):
    """Arguments that draw the label, the Arabic script and the name onto the picture."""
    layout = a.get("layout", "center")
    label, arabic = a.get("label", ""), a.get("arabic")
    if layout == "none" or w < 24 or h < 14:
        return []
    out = []
    if layout == "corner":
        text = "%s · %s · placeholder" % (label, display_name) if label else "%s · placeholder" % display_name
        pt = max(7, min(16, int(h * 0.3), int(w / (0.62 * len(text)))))
        gravity = "SouthWest" if a.get("shape") == "sea" else "NorthWest"
        pad = max(2, min(12, h // 10))
        out += _text_block(caption_markup(text, text_colour, pt), w - 2 * pad, max(8, h - 2 * pad),
                           gravity, pad, pad)
        return out
    pad = max(2, min(14, int(min(w, h) * 0.07)))
    cap_pt = max(7, min(13, int(h * 0.07), int((w - 2 * pad) / (0.62 * max(1, len(display_name))))))
    with_caption = h >= 40 and w >= 60
    with_mark = with_caption and w >= 160 and h >= 100
    cap_h = (cap_pt * 1.4 * (2 if with_mark else 1)) if with_caption else 0
    box_w = w - 2 * pad
    box_h = int(h - 2 * pad - cap_h)
    if layout == "arabic-only" and arabic:
        label = ""
    if box_h >= 8 and (label or arabic):
        body = markup(label, arabic, text_colour, box_w, box_h)
        out += _text_block(body, box_w, box_h, "Center", 0, -int(cap_h / 2))
    if with_caption:
        cap = caption_markup(display_name, text_colour, cap_pt)
        if with_mark:
            cap += "\n" + caption_markup("placeholder", text_colour, max(7, cap_pt - 2))
        out += _text_block(cap, box_w, int(cap_h) + 2, "South", 0, max(1, pad // 2))
    return out


def picture_command(convert, a, group_hex, out_path, display_name=None):
    """The full command that writes the picture of entry `a` (or a part drawn like one) to out_path."""
    w, h = a["width"], a["height"]
    fill, stroke, text = colours(group_hex, a.get("state"))
    if a.get("shape") == "ring":
        text = stroke   # the ring is hollow: its text stands on whatever lies behind
    name = display_name or a["name"]
    cmd = [convert] + shape_args(a.get("shape", "panel"), w, h, fill, stroke)
    cmd += text_args(a, w, h, text, name)
    cmd += ["-gravity", "NorthWest", "-extent", "%dx%d" % (w, h), "-depth", "8",
            "-define", "png:exclude-chunks=date,time", "PNG32:" + out_path]
    return cmd
