#!/usr/bin/env python3
"""Writes the placeholder asset root of ZorvanPelkaro from assets/manifest.json.

    assetgen.py --out build/release/Resources [--manifest assets/manifest.json]
                [--jobs N] [--cache DIR] [--force] [--convert PATH]

What it writes under --out:
- tpack/<pack>.plist and tpack/<pack>.png for every texture pack of the manifest: the
  sheet (at most 4096 x 4096) and its frame list;
- every plain-file picture at its path;
- every sound as Ogg Vorbis at its path (speech with espeak-ng, tones and loops with sox);
- the fonts, copied from DejaVu under the game's file names;
- every skeleton as <name>.json, <name>.atlas and the atlas page <name>.png.

The output is built in <out>.partial and moved into place when complete. <out>/.assetgen-stamp
holds the hash of the manifest and of this generator; when it matches, nothing is done.
With --cache, a complete output is kept there under its hash and linked from it next time,
so several build folders share one generation.

Exit status: 0 done or up to date, 1 a generation step failed, 2 a tool is missing or the
manifest is invalid.
"""
import argparse
import concurrent.futures as cf
import glob
import hashlib
import json
import os
import shutil
import subprocess
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import manifest as mf      # noqa: E402
import packing             # noqa: E402
import pictures            # noqa: E402
import skeletons           # noqa: E402
import sounds              # noqa: E402
import toolcheck           # noqa: E402

STAMP = ".assetgen-stamp"
FORMAT = "assetgen-1"
DEFAULT_MANIFEST = os.path.normpath(os.path.join(HERE, "..", "..", "assets", "manifest.json"))


class JobError(Exception):
    pass


def log(msg):
    print("assetgen: " + msg, flush=True)


def generator_sources():
    """The files whose content decides the output (the check and the tests do not)."""
    files = sorted(glob.glob(os.path.join(HERE, "*.py")))
    return [f for f in files if not os.path.basename(f).startswith(("test_", "check"))]


def digest(manifest_raw):
    h = hashlib.sha256(FORMAT.encode() + b"\0" + manifest_raw)
    for f in generator_sources():
        with open(f, "rb") as fh:
            h.update(b"\0" + os.path.basename(f).encode() + b"\0" + fh.read())
    return h.hexdigest()


def read_stamp(folder):
    try:
        with open(os.path.join(folder, STAMP), encoding="utf-8") as f:
            return f.read().strip()
    except OSError:
        return None


# ImageMagick's pango reader can leave a font-loading thread behind that crashes the
# process as it exits (SIGABRT after the picture is written); such a run is repeated.
SIGNAL_RETRIES = 4


# The jobs run side by side; each tool keeps to one thread.
CHILD_ENV = dict(os.environ, MAGICK_THREAD_LIMIT="1", OMP_NUM_THREADS="1")


def run(cmd, label, expect=None):
    for _ in range(SIGNAL_RETRIES):
        p = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=CHILD_ENV)
        if p.returncode >= 0:
            break
    if p.returncode != 0:
        raise JobError("%s: %s exited with %d: %s" % (label, os.path.basename(cmd[0]), p.returncode,
                                                     p.stderr.decode("utf-8", "replace").strip()[:600]))
    if expect and not (os.path.isfile(expect) and os.path.getsize(expect) > 0):
        raise JobError("%s: %s wrote nothing to %s" % (label, os.path.basename(cmd[0]), expect))


def run_pipe(first, second, label, expect):
    a = subprocess.Popen(first, stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=CHILD_ENV)
    b = subprocess.Popen(second, stdin=a.stdout, stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=CHILD_ENV)
    a.stdout.close()
    _, err_b = b.communicate()
    err_a = a.stderr.read()
    a.wait()
    a.stderr.close()
    if a.returncode != 0 or b.returncode != 0:
        raise JobError("%s: %s|%s exited with %d|%d: %s" % (
            label, os.path.basename(first[0]), os.path.basename(second[0]), a.returncode, b.returncode,
            (err_a + err_b).decode("utf-8", "replace").strip()[:600]))
    if not (os.path.isfile(expect) and os.path.getsize(expect) > 0):
        raise JobError("%s: nothing written to %s" % (label, expect))


def default_jobs(environ=os.environ):
    """The build's job limit when the build sets one, else every core: the generator runs
    inside the build and keeps to what the user allowed it."""
    try:
        level = int(environ.get("CMAKE_BUILD_PARALLEL_LEVEL", ""))
    except ValueError:
        level = 0
    return level if level > 0 else (os.cpu_count() or 4)


def ensure_parent(path):
    os.makedirs(os.path.dirname(path), exist_ok=True)


class Generator:
    def __init__(self, m, tools, out, jobs):
        self.m = m
        self.t = tools
        self.out = out
        self.work = os.path.join(out, ".work")
        self.jobs = jobs
        self.errors = []
        self.lock = threading.Lock()

    # -- single jobs
    def draw(self, entry, colour, path, display_name=None):
        ensure_parent(path)
        run(pictures.picture_command(self.t.convert, entry, colour, path, display_name), entry["name"], path)

    def sound(self, a):
        path = os.path.join(self.out, a["name"])
        ensure_parent(path)
        if a["kind"] == "speech":
            first, second = sounds.speech_commands(self.t.espeak, self.t.sox, a["speech"], path)
            run_pipe(first, second, a["name"], path)
        elif a["kind"] == "tone":
            run(sounds.tone_command(self.t.sox, a["name"], path), a["name"], path)
        else:
            tmp = os.path.join(self.work, "music", a["name"].replace("/", "_"))
            ensure_parent(tmp)
            for cmd in sounds.music_commands(self.t.sox, a["name"], path, tmp):
                run(cmd, a["name"])
            if not os.path.isfile(path):
                raise JobError("%s: nothing written" % a["name"])

    def font(self, a):
        src = os.path.join(self.t.dejavu_dir, a["source"])
        if not os.path.isfile(src):
            raise JobError("%s: the font %s is not in %s" % (a["name"], a["source"], self.t.dejavu_dir))
        path = os.path.join(self.out, a["name"])
        ensure_parent(path)
        shutil.copyfile(src, path)

    def sheet(self, pack, layout):
        w, h, frames = layout
        placements = [(self.frame_file(name), x, y) for name, (x, y, _, _) in sorted(frames.items())]
        path = os.path.join(self.out, "tpack", pack + ".png")
        ensure_parent(path)
        run(packing.sheet_command(self.t.convert, w, h, placements, path), "pack " + pack, path)

    def skeleton_page(self, a, page):
        w, h, regions = page
        base = os.path.join(self.out, a["name"])
        placements = [(os.path.join(self.work, "skel", a["name"], p + ".png"), x, y)
                      for p, (x, y, _, _) in sorted(regions.items())]
        ensure_parent(base)
        run(packing.sheet_command(self.t.convert, w, h, placements, base + ".png"), a["name"], base + ".png")

    # -- plan
    def frame_file(self, name):
        return os.path.join(self.work, "frames", "%04d.png" % self.frame_index[name])

    def layouts(self):
        """{pack: (sheet w, sheet h, {frame: (x, y, w, h)})} for every pack of the manifest."""
        out = {}
        for pack in self.m.packs:
            frames = self.m.frames_of(pack)
            try:
                w, h, pos = packing.shelf_pack({a["name"]: (a["width"], a["height"]) for a in frames})
            except packing.PackOverflow as e:
                raise JobError("pack %s: %s; move frames to another pack in the manifest" % (pack, e))
            out[pack] = (w, h, {a["name"]: pos[a["name"]] + (a["width"], a["height"]) for a in frames})
        return out

    def generate(self):
        m = self.m
        self.frame_index = {a["name"]: i for i, a in enumerate(m.of_kind("frame"))}
        layouts = self.layouts()
        skel_pages = {}
        skel_parts = {}
        for a in m.of_kind("skeleton"):
            parts = skeletons.part_entries(a, m.groups[a["group"]])
            skel_parts[a["name"]] = parts
            w, h, pos = packing.shelf_pack({p: (e["width"], e["height"]) for p, (e, _) in parts.items()})
            skel_pages[a["name"]] = (w, h, {p: pos[p] + (e["width"], e["height"]) for p, (e, _) in parts.items()})

        with cf.ThreadPoolExecutor(max_workers=self.jobs) as pool:
            def submit(fn, *args):
                fut = pool.submit(fn, *args)
                fut.add_done_callback(self._collect)
                return fut

            # Frames and skeleton parts first; each sheet as soon as its pictures are drawn;
            # then the plain pictures, the sounds (the loops first) and the fonts.
            waiting = {}          # future -> sheet it belongs to
            remaining = {}        # sheet -> pictures not yet drawn
            for a in m.of_kind("frame"):
                fut = submit(self.draw, a, m.groups[a["group"]], self.frame_file(a["name"]))
                waiting[fut] = ("pack", a["pack"])
            for name, parts in skel_parts.items():
                for p, (e, colour) in parts.items():
                    fut = submit(self.draw, e, colour, os.path.join(self.work, "skel", name, p + ".png"), e["name"])
                    waiting[fut] = ("skeleton", name)
            for key in waiting.values():
                remaining[key] = remaining.get(key, 0) + 1
            for pack in layouts:
                remaining.setdefault(("pack", pack), 0)
            later = []

            def start_sheet(key):
                kind, name = key
                if kind == "pack":
                    later.append(submit(self.sheet, name, layouts[name]))
                else:
                    later.append(submit(self.skeleton_page, m.by_name[name], skel_pages[name]))

            for key, left in remaining.items():
                if left == 0:
                    start_sheet(key)         # a pack without frames is an empty sheet
            for fut in cf.as_completed(list(waiting)):
                key = waiting[fut]
                remaining[key] -= 1
                if remaining[key] == 0 and not self.errors:
                    start_sheet(key)
            if self.errors:
                return False
            for a in m.of_kind("file"):
                later.append(submit(self.draw, a, m.groups[a["group"]], os.path.join(self.out, a["name"])))
            for a in sorted(m.of_kind(*mf.SOUND_KINDS), key=lambda a: a["kind"] != "music"):
                later.append(submit(self.sound, a))
            for a in m.of_kind("font"):
                later.append(submit(self.font, a))
            cf.wait(later)
        if self.errors:
            return False

        for pack, (w, h, frames) in layouts.items():
            with open(os.path.join(self.out, "tpack", pack + ".plist"), "wb") as f:
                f.write(packing.texture_plist(frames, pack + ".png", w, h))
        for a in m.of_kind("skeleton"):
            base = os.path.join(self.out, a["name"])
            w, h, regions = skel_pages[a["name"]]
            with open(base + ".atlas", "w", encoding="utf-8") as f:
                f.write(packing.atlas_text(os.path.basename(base) + ".png", w, h, regions))
            with open(base + ".json", "w", encoding="utf-8") as f:
                json.dump(skeletons.skeleton_json(a), f, indent=1)
                f.write("\n")
        return True

    def _collect(self, fut):
        e = fut.exception() if not fut.cancelled() else None
        if e is not None:
            with self.lock:
                self.errors.append(str(e) if isinstance(e, JobError) else "%s: %s" % (type(e).__name__, e))


def link_tree(src, dst):
    """Copy a folder, hard-linking files where the file system allows."""
    def link_or_copy(s, d):
        try:
            os.link(s, d)
        except OSError:
            shutil.copy2(s, d)
    shutil.copytree(src, dst, copy_function=link_or_copy)


def replace_folder(staging, out):
    old = out + ".old"
    if os.path.exists(old):
        shutil.rmtree(old)
    if os.path.exists(out):
        os.rename(out, old)
    os.rename(staging, out)
    if os.path.exists(old):
        shutil.rmtree(old, ignore_errors=True)


def store_in_cache(cache, key, out):
    try:
        os.makedirs(cache, exist_ok=True)
        target = os.path.join(cache, key)
        if read_stamp(target) == key:
            return
        tmp = target + ".partial-%d" % os.getpid()
        if os.path.exists(tmp):
            shutil.rmtree(tmp)
        link_tree(out, tmp)
        if os.path.exists(target):
            shutil.rmtree(target)
        os.rename(tmp, target)
        entries = sorted((e for e in glob.glob(os.path.join(cache, "*")) if os.path.isdir(e) and "partial" not in e),
                         key=os.path.getmtime)
        for old in entries[:-3]:      # keep the three newest generations
            shutil.rmtree(old, ignore_errors=True)
    except OSError as e:
        log("warning: could not store the output in the cache %s: %s" % (cache, e))


def main(argv=None):
    ap = argparse.ArgumentParser(description="Write the placeholder asset root from the manifest.")
    ap.add_argument("--out", required=True, help="the asset root to write (replaced as a whole)")
    ap.add_argument("--manifest", default=DEFAULT_MANIFEST)
    ap.add_argument("--jobs", type=int, default=default_jobs(),
                    help="jobs side by side (default: CMAKE_BUILD_PARALLEL_LEVEL if set, else every core)")
    ap.add_argument("--cache", help="a folder that keeps complete outputs by hash, shared by build folders")
    ap.add_argument("--force", action="store_true", help="generate even when the stamp matches")
    ap.add_argument("--convert", help="the ImageMagick convert to use (default: the first on PATH that is one)")
    args = ap.parse_args(argv)

    out = os.path.abspath(args.out)
    try:
        m = mf.load(args.manifest)
    except (OSError, mf.ManifestError) as e:
        log(str(e))
        return 2
    key = digest(m.raw)
    if not args.force and read_stamp(out) == key:
        os.utime(os.path.join(out, STAMP))   # newer than its inputs, for the build tool
        log("%s is up to date" % out)
        return 0
    os.makedirs(os.path.dirname(out), exist_ok=True)
    staging = out + ".partial"
    if os.path.exists(staging):
        shutil.rmtree(staging)

    if args.cache and not args.force:
        cached = os.path.join(os.path.abspath(args.cache), key)
        if read_stamp(cached) == key:
            link_tree(cached, staging)
            replace_folder(staging, out)
            log("%s linked from the cache %s" % (out, cached))
            return 0

    try:
        tools = toolcheck.find_all(args.convert)
    except toolcheck.ToolError as e:
        log(str(e))
        return 2

    start = time.monotonic()
    os.makedirs(staging)
    gen = Generator(m, tools, staging, max(1, args.jobs))
    try:
        ok = gen.generate()
    except JobError as e:
        gen.errors.append(str(e))
        ok = False
    if not ok:
        for e in gen.errors[:20]:
            log("error: " + e)
        if len(gen.errors) > 20:
            log("... and %d more errors" % (len(gen.errors) - 20))
        log("failed; the previous output (if any) is left as it was")
        shutil.rmtree(staging, ignore_errors=True)
        return 1
    shutil.rmtree(gen.work, ignore_errors=True)
    with open(os.path.join(staging, STAMP), "w", encoding="utf-8") as f:
        f.write(key + "\n")
    replace_folder(staging, out)
    counts = {k: len(m.of_kind(k)) for k in mf.KINDS}
    log("wrote %s in %.1f s: %d frames in %d packs, %d pictures, %d sounds, %d fonts, %d skeletons"
        % (out, time.monotonic() - start, counts["frame"], len(m.packs), counts["file"],
           counts["speech"] + counts["tone"] + counts["music"], counts["font"], counts["skeleton"]))
    if args.cache:
        store_in_cache(os.path.abspath(args.cache), key, out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
