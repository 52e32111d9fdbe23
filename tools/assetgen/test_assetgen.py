#!/usr/bin/env python3
"""Tests of the asset generator and of its check.

    python3 tools/assetgen/test_assetgen.py        (or: python3 -m unittest discover tools/assetgen)

The layout, format and manifest tests need nothing but Python. The generation tests run the
real tools (ImageMagick, espeak-ng, sox) on a small manifest and then break the output in
known ways to see that the check notices.
"""
import copy
import json
import os
import plistlib
import shutil
import stat
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import assetgen            # noqa: E402
import check               # noqa: E402
import manifest as mf      # noqa: E402
import packing             # noqa: E402
import pictures            # noqa: E402
import skeletons           # noqa: E402
import sounds              # noqa: E402
import toolcheck           # noqa: E402

REPO_MANIFEST = os.path.normpath(os.path.join(HERE, "..", "..", "assets", "manifest.json"))


def overlaps(a, b):
    ax, ay, aw, ah = a
    bx, by, bw, bh = b
    return ax < bx + bw and bx < ax + aw and ay < by + bh and by < ay + ah


class ShelfPacking(unittest.TestCase):
    def test_places_every_rectangle_inside_the_sheet_without_overlap(self):
        sizes = {"r%d" % i: (30 + (i * 37) % 200, 20 + (i * 53) % 150) for i in range(120)}
        w, h, pos = packing.shelf_pack(sizes, max_side=2048)
        self.assertEqual(set(pos), set(sizes))
        rects = [(pos[k][0], pos[k][1]) + sizes[k] for k in sizes]
        for x, y, rw, rh in rects:
            self.assertTrue(x >= 0 and y >= 0 and x + rw <= w and y + rh <= h)
        for i, a in enumerate(rects):
            for b in rects[i + 1:]:
                self.assertFalse(overlaps(a, b), (a, b))
        self.assertLessEqual(max(w, h), 2048)

    def test_overflow_is_an_error_not_a_larger_sheet(self):
        with self.assertRaises(packing.PackOverflow):
            packing.shelf_pack({"a%d" % i: (1000, 1000) for i in range(17)}, max_side=4096)
        with self.assertRaises(packing.PackOverflow):
            packing.shelf_pack({"big": (4097, 10)})

    def test_every_pack_of_the_manifest_fits_one_sheet(self):
        m = mf.load(REPO_MANIFEST)
        for pack in m.packs:
            frames = {a["name"]: (a["width"], a["height"]) for a in m.frames_of(pack)}
            w, h, _ = packing.shelf_pack(frames)
            self.assertLessEqual(max(w, h), 4096, pack)


class SheetFormats(unittest.TestCase):
    def test_plist_is_format_2_with_the_frame_geometry(self):
        data = packing.texture_plist({"SceneMenu/ButtonBelajar.png": (4, 6, 200, 100)}, "P.png", 512, 256)
        doc = plistlib.loads(data)
        self.assertEqual(doc["metadata"]["format"], 2)
        self.assertEqual(doc["metadata"]["size"], "{512,256}")
        self.assertEqual(doc["metadata"]["textureFileName"], "P.png")
        f = doc["frames"]["SceneMenu/ButtonBelajar.png"]
        self.assertEqual(f, {"frame": "{{4,6},{200,100}}", "offset": "{0,0}", "rotated": False,
                             "sourceColorRect": "{{0,0},{200,100}}", "sourceSize": "{200,100}"})
        self.assertIn(b"<!DOCTYPE plist", data)

    def test_atlas_text_reads_back(self):
        text = packing.atlas_text("bye.png", 300, 200, {"body": (0, 0, 100, 120), "head": (102, 0, 60, 50)})
        self.assertTrue(text.startswith("bye.png\nsize: 300,200\nformat: RGBA8888\n"))
        pages = packing.parse_atlas(text)
        self.assertEqual(len(pages), 1)
        page, props, regions = pages[0]
        self.assertEqual((page, props["size"], props["repeat"]), ("bye.png", "300,200", "none"))
        self.assertEqual(regions["head"]["xy"], "102, 0")
        self.assertEqual(regions["head"]["size"], "60, 50")
        self.assertEqual(regions["body"]["rotate"], "false")


class Skeletons(unittest.TestCase):
    ENTRY = {"name": "spine/TupoResult", "kind": "skeleton", "width": 360, "height": 360, "group": "mascot",
             "label": "Tupo", "animations": ["ResultCobaLagi", "ResultBagus", "ResultHebat", "ResultLuarBiasa",
                                             "ResultPintar", "SomethingNew"]}

    def test_every_animation_exists_and_moves_differently(self):
        doc = skeletons.skeleton_json(self.ENTRY)
        self.assertEqual(list(doc["animations"]), self.ENTRY["animations"])
        sigs = {json.dumps(a, sort_keys=True) for a in doc["animations"].values()}
        self.assertEqual(len(sigs), len(self.ENTRY["animations"]))

    def test_timelines_loop_without_a_jump_and_name_real_bones(self):
        doc = skeletons.skeleton_json(self.ENTRY)
        bones = {b["name"] for b in doc["bones"]}
        for name, anim in doc["animations"].items():
            for bone, tls in anim["bones"].items():
                self.assertIn(bone, bones)
                for kind, keys in tls.items():
                    first = {k: v for k, v in keys[0].items() if k != "time"}
                    last = {k: v for k, v in keys[-1].items() if k != "time"}
                    if kind == "rotate":   # a whole turn ends where it began
                        first["angle"] %= 360
                        last["angle"] %= 360
                    self.assertEqual(first, last, (name, bone, kind))
                    self.assertEqual(keys[0]["time"], 0)

    def test_skin_regions_match_the_drawn_parts(self):
        doc = skeletons.skeleton_json(self.ENTRY)
        parts = skeletons.part_entries(self.ENTRY, "#e07a5f")
        for slot in doc["slots"]:
            att = doc["skins"]["default"][slot["name"]][slot["attachment"]]
            e, _ = parts[slot["attachment"]]
            self.assertEqual((att["width"], att["height"]), (e["width"], e["height"]))


class Sounds(unittest.TestCase):
    def test_every_effect_of_the_manifest_has_its_own_recipe(self):
        m = mf.load(REPO_MANIFEST)
        tones = m.of_kind("tone")
        recipes = [json.dumps(sounds.tone_recipe(a["name"]), sort_keys=True) for a in tones]
        self.assertEqual(len(set(recipes)), len(tones))
        for a in tones:
            self.assertIn(sounds.tone_key(a["name"]), sounds.TONES, a["name"])

    def test_music_loops_differ(self):
        m = mf.load(REPO_MANIFEST)
        melodies = {tuple(sounds.theme_notes(a["name"])[0]) for a in m.of_kind("music")}
        self.assertEqual(len(melodies), len(m.of_kind("music")))


class ManifestContent(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.m = mf.load(REPO_MANIFEST)

    def test_counts_of_every_kind(self):
        count = {k: len(self.m.of_kind(k)) for k in mf.KINDS}
        self.assertEqual(count["frame"], 742)
        self.assertEqual(count["file"], 39)
        self.assertEqual(count["font"], 5)
        self.assertEqual(count["skeleton"], 4)
        self.assertEqual(count["speech"] + count["tone"] + count["music"], 342)
        self.assertEqual(self.m.packs, ["ZorvanPelkaro-%d" % i for i in range(13)] + ["SceneMore"])

    def test_names_the_game_asks_for_exactly(self):
        for name in ["Bulan01.png", "Bulan010.png", "Bulan012.png", "BulanDalamIslam1.png", "TextUtsmanbinAffan.png",
                     "UtsmanBinAffan.png", "SceneMore/loading.png", "SceneBermain/ButtonJawabanD99.png",
                     "SceneBermain/ButtonJawabanE7.png", "ButtonOpen0.png", "Text5.png", "Quest5.png",
                     "splash/hd_gfx/GarisRuvel.png", "internal/data/ScenePromo/EN_ButtonKembali.png",
                     "fonts/Zo Vazuvo.ttf", "fonts/Curse Casual.ttf", "internal/data/ScenePromo/DEBUSSY.TTF",
                     "splash/fonts/glenbold.ttf", "sfx/wudhu_doa_sebeluim.ogg", "sfx/cringLong.ogg",
                     "splash/sfx/razuroverez.ogg", "sfx/razuroverez.ogg", "sfx/voices_id/title14.ogg",
                     "sfx/voices_id/quest_bermain_6.ogg", "sfx/voices_id/result_4.ogg", "sfx/ah99.ogg",
                     "sfx/malaikat_nama_10.ogg", "sfx/voices_id/malaikat10.ogg", "sfx/theme.ogg",
                     "spine/bye", "spine/TupoResult", "spine/AdsBintang", "internal/data/ScenePromo/ButtonPromo"]:
            self.assertIn(name, self.m.by_name)
        for absent in ["sfx/voices_id/title7.ogg", "sfx/title1.ogg", "Bulan10.png", "sfx/gameplay.ogg"]:
            self.assertNotIn(absent, self.m.by_name)
        for n in range(1, 13):
            self.assertEqual(self.m.by_name["Bulan0%d.png" % n]["pack"], "ZorvanPelkaro-7")

    def test_voices_sit_where_the_audio_service_looks(self):
        # voices are played from sfx/voices_id; content effects from sfx/
        for stem in ["title", "title_sub3", "rukun_quest", "iman6", "nabi25", "ulul_azmi3", "wudhu10",
                     "sholat12", "wudhu_setelah", "sholat_tata_cara"]:
            self.assertIn("sfx/voices_id/%s.ogg" % stem, self.m.by_name)
            self.assertNotIn("sfx/%s.ogg" % stem, self.m.by_name)
        for stem in ["hijaiyah28", "angka20", "khulafaur4", "bulan12", "hari7", "dzikir3", "rukun1_add", "pop"]:
            self.assertIn("sfx/%s.ogg" % stem, self.m.by_name)

    def test_given_texts_stand_as_written(self):
        b = self.m.by_name
        self.assertEqual(b["sfx/ah49.ogg"]["speech"], "Al Baa'its, Yang Maha Menbangkitkan")
        self.assertEqual(b["sfx/ah58.ogg"]["speech"], "Al Mubdi'u, Yang Mahah Memulai Segala Sesuatu")
        self.assertIn("Al BaaQii", b["AsmaulHusna96.png"]["label"])
        self.assertEqual(b["sfx/voices_id/malaikat_tugas_7.ogg"]["speech"],
                         "Menanyakan amal perbuatan manusia di alam kubur")
        self.assertEqual(b["sfx/voices_id/title_bermain_2.ogg"]["speech"], "Deder Idade Raru")
        self.assertEqual([b["Button%s1.png" % n]["label"] for n in ("Alif", "Ba", "Ta", "Tsa", "Jim")],
                         ["Alif", "Ba", "Ta", "Tsa", "Jim"])
        for i in range(1, 6):   # the gate's question, answer and button show the same letter
            self.assertEqual(b["Quest%d.png" % i]["arabic"], b["Text%d.png" % i]["arabic"])
        self.assertEqual([b["Nabi%d.png" % i]["label"] for i in (3, 6, 14, 24, 25)],
                         ["Nabi Nuh", "Nabi Ibrahim", "Nabi Musa", "Nabi Isa", "Nabi Muhammad"])

    def test_liturgical_texts_carry_neutral_labels_and_no_arabic(self):
        for name in ["TextArabNiat.png", "TextArabSetelah.png", "Dzikir1Arab.png", "Dzikir3Arab.png",
                     "TextLatinSetelah.png", "TextArtiNiat.png"]:
            a = self.m.by_name[name]
            self.assertNotIn("arabic", a)
            self.assertLessEqual(len(a["label"]), 40)
        for name in ["sfx/wudhu_doa_sebeluim.ogg", "sfx/wudhu_doa_sesudah.ogg", "sfx/dzikir1.ogg",
                     "sfx/voices_id/wudhu_niat.ogg", "sfx/rukun1_add.ogg"]:
            self.assertLessEqual(len(self.m.by_name[name]["speech"]), 40)

    def test_layout_sizes(self):
        b = self.m.by_name
        self.assertEqual((b["Laut.png"]["width"], b["Laut.png"]["shape"]), (1295, "sea"))
        for bg in ["Background.png", "BackgroundMap.png", "SceneLoading/BGSceneLoading.png",
                   "SceneBermain/BGSceneBermain.png", "ScenePilihBermain/BGScenePilihBermain.png"]:
            self.assertGreaterEqual((b[bg]["width"], b[bg]["height"]), (1366, 768))
        # the caliph portraits stand 88 apart; the list rows 75 apart
        self.assertLessEqual(b["AbuBakarAshShiddiq.png"]["height"], 88)
        self.assertLessEqual(b["PanelAsmaulHusna1.png"]["height"], 75)
        self.assertLessEqual(b["ArabAsmaulHusna1.png"]["width"], 130)
        # the back button keeps 49 points to the right edge
        self.assertLessEqual(b["ButtonBack1.png"]["width"], 98)


class ManifestValidation(unittest.TestCase):
    BASE = {"groups": {"g": "#123456"}, "packs": [{"name": "P"}, {"name": "SceneMore"}], "assets": [
        {"name": "A.png", "kind": "frame", "pack": "P", "width": 10, "height": 10, "group": "g", "label": "a"},
        {"name": "sfx/a.ogg", "kind": "speech", "group": "voice", "label": "a", "speech": "a"}]}

    def problems(self, change):
        d = copy.deepcopy(self.BASE)
        change(d)
        return mf.validate(d)

    def test_a_sound_manifest_passes(self):
        self.assertEqual(mf.validate(copy.deepcopy(self.BASE)), [])

    def test_faults_are_reported(self):
        def dup(d):
            d["assets"].append(dict(d["assets"][0]))

        def unknown_pack(d):
            d["assets"][0]["pack"] = "Q"

        def more_elsewhere(d):
            d["assets"][0]["name"] = "SceneMore/x.png"

        def sea(d):
            d["assets"][0]["shape"] = "sea"

        def ext(d):
            d["assets"][1]["name"] = "sfx/a"

        def silent(d):
            d["assets"][1]["speech"] = " "

        def colour(d):
            d["groups"]["g"] = "blue"

        def oversize(d):
            d["assets"][0]["width"] = 5000

        def pack_collision(d):
            d["assets"].append({"name": "tpack/P.png", "kind": "file", "width": 1, "height": 1, "group": "g",
                                "label": ""})

        for fault in (dup, unknown_pack, more_elsewhere, sea, ext, silent, colour, oversize, pack_collision):
            self.assertTrue(self.problems(fault), fault.__name__)


class Pictures(unittest.TestCase):
    def test_pressed_is_darker_and_disabled_is_grey(self):
        normal = pictures.hex_rgb(pictures.colours("#f08a24", None)[0])
        pressed = pictures.hex_rgb(pictures.colours("#f08a24", "pressed")[0])
        grey = pictures.hex_rgb(pictures.colours("#f08a24", "disabled")[0])
        self.assertLess(sum(pressed), sum(normal))
        self.assertLessEqual(max(grey) - min(grey), 2)

    def test_arabic_goes_through_pango_markup(self):
        a = {"name": "HurufArab2.png", "kind": "frame", "width": 280, "height": 280, "group": "g", "label": "Ba",
             "arabic": "ب"}
        cmd = pictures.picture_command("convert", a, "#2f9e44", "/tmp/x.png")
        texts = [c for c in cmd if c.startswith("pango:")]
        self.assertTrue(any("Amiri" in t and "ب" in t for t in texts))
        self.assertTrue(any("HurufArab2.png" in t for t in texts))

    def test_markup_escapes_text(self):
        body = pictures.markup("A & <b>", None, "#ffffff", 200, 100)
        self.assertIn("A &amp; &lt;b&gt;", body)


# ---------------------------------------------------------------- with the real tools
MINI = {
    "groups": {"g": "#2f7fc1", "h": "#f6c90e"},
    "packs": [{"name": "ZorvanPelkaro-0"}, {"name": "SceneMore"}],
    "assets": [
        {"name": "Laut.png", "kind": "frame", "pack": "ZorvanPelkaro-0", "width": 1295, "height": 60, "group": "g",
         "label": "Laut", "shape": "sea", "layout": "corner"},
        {"name": "ButtonBack1.png", "kind": "frame", "pack": "ZorvanPelkaro-0", "width": 90, "height": 90,
         "group": "h", "label": "Kembali"},
        {"name": "ButtonBack2.png", "kind": "frame", "pack": "ZorvanPelkaro-0", "width": 90, "height": 90,
         "group": "h", "label": "Kembali", "state": "pressed"},
        {"name": "HurufArab2.png", "kind": "frame", "pack": "ZorvanPelkaro-0", "width": 140, "height": 140,
         "group": "g", "label": "Ba", "arabic": "ب"},
        {"name": "SceneMore/loading.png", "kind": "frame", "pack": "SceneMore", "width": 64, "height": 64,
         "group": "g", "label": "Memuat", "shape": "ring"},
        {"name": "internal/ButtonExit.png", "kind": "file", "width": 120, "height": 50, "group": "h",
         "label": "Keluar"},
        {"name": "fonts/Zo Vazuvo.ttf", "kind": "font", "group": "font", "label": "xp",
         "source": "DejaVuSans-Bold.ttf"},
        {"name": "spine/bye", "kind": "skeleton", "width": 120, "height": 120, "group": "h", "label": "Dah",
         "animations": ["Bye", "Other"]},
        {"name": "sfx/voices_id/title.ogg", "kind": "speech", "group": "voice", "label": "judul",
         "speech": "Zorvan Pelkaro"},
        {"name": "sfx/touch.ogg", "kind": "tone", "group": "effect", "label": "sentuh"},
        {"name": "sfx/theme.ogg", "kind": "music", "group": "music", "label": "lagu"},
    ]}


class JobLimit(unittest.TestCase):
    def test_the_builds_job_limit_sets_the_default(self):
        cores = os.cpu_count() or 4
        for environ, jobs in [({}, cores), ({"CMAKE_BUILD_PARALLEL_LEVEL": "3"}, 3),
                              ({"CMAKE_BUILD_PARALLEL_LEVEL": ""}, cores),
                              ({"CMAKE_BUILD_PARALLEL_LEVEL": "0"}, cores),
                              ({"CMAKE_BUILD_PARALLEL_LEVEL": "many"}, cores)]:
            with self.subTest(environ=environ):
                self.assertEqual(assetgen.default_jobs(environ), jobs)


class Generation(unittest.TestCase):
    """Runs the generator on MINI once, then breaks copies of the output."""

    @classmethod
    def setUpClass(cls):
        try:
            toolcheck.find_all()
        except toolcheck.ToolError as e:
            raise AssertionError("the generation tests need the tools of scripts/assets-deps.txt: %s" % e)
        cls.tmp = tempfile.mkdtemp(prefix="assetgen-test-")
        cls.manifest_path = os.path.join(cls.tmp, "manifest.json")
        with open(cls.manifest_path, "w", encoding="utf-8") as f:
            json.dump(MINI, f, ensure_ascii=False)
        cls.root = os.path.join(cls.tmp, "Resources")
        rc = assetgen.main(["--manifest", cls.manifest_path, "--out", cls.root, "--jobs", "4"])
        assert rc == 0, "generation failed"
        cls.m = mf.load(cls.manifest_path)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def broken_copy(self):
        d = tempfile.mkdtemp(prefix="broken-", dir=self.tmp)
        root = os.path.join(d, "R")
        shutil.copytree(self.root, root)
        return root

    def failures(self, root):
        return check.check(self.m, root).failures

    def test_generated_root_passes_the_check(self):
        self.assertEqual(self.failures(self.root), [])
        for path in ["tpack/ZorvanPelkaro-0.plist", "tpack/ZorvanPelkaro-0.png", "tpack/SceneMore.plist",
                     "tpack/SceneMore.png", "internal/ButtonExit.png", "fonts/Zo Vazuvo.ttf", "spine/bye.json",
                     "spine/bye.atlas", "spine/bye.png", "sfx/voices_id/title.ogg", "sfx/touch.ogg",
                     "sfx/theme.ogg"]:
            self.assertTrue(os.path.isfile(os.path.join(self.root, path)), path)
        self.assertFalse(os.path.exists(os.path.join(self.root, ".work")))

    def test_sea_strip_joins_its_copy(self):
        # the strip's right edge continues into its own left edge: compare the opaque height of
        # the first and the last column of the frame
        with open(os.path.join(self.root, "tpack", "ZorvanPelkaro-0.plist"), "rb") as f:
            x, y, w, h = map(int, check._RECT.match(plistlib.load(f)["frames"]["Laut.png"]["frame"]).groups())
        convert = toolcheck.find_convert()
        sheet = os.path.join(self.root, "tpack", "ZorvanPelkaro-0.png")

        def opaque_rows(col):
            out = subprocess.run([convert, sheet, "-crop", "1x%d+%d+%d" % (h, x + col, y), "+repage",
                                  "-alpha", "extract", "-threshold", "50%", "-format", "%[fx:mean*h]", "info:"],
                                 stdout=subprocess.PIPE, check=True).stdout
            return float(out)
        first, last = opaque_rows(0), opaque_rows(w - 1)
        self.assertGreater(first, 0)
        self.assertLessEqual(abs(first - last), 1.0)

    def test_second_run_is_skipped_by_the_stamp(self):
        before = os.stat(os.path.join(self.root, "tpack", "ZorvanPelkaro-0.png")).st_mtime_ns
        self.assertEqual(assetgen.main(["--manifest", self.manifest_path, "--out", self.root]), 0)
        after = os.stat(os.path.join(self.root, "tpack", "ZorvanPelkaro-0.png")).st_mtime_ns
        self.assertEqual(before, after)

    def test_cache_serves_a_second_build_folder(self):
        cache = os.path.join(self.tmp, "cache")
        other = os.path.join(self.tmp, "other", "Resources")
        self.assertEqual(assetgen.main(["--manifest", self.manifest_path, "--out", self.root, "--force",
                                        "--cache", cache]), 0)
        self.assertEqual(assetgen.main(["--manifest", self.manifest_path, "--out", other, "--cache", cache,
                                        "--convert", "/nonexistent/convert"]), 0)   # no tool was needed
        self.assertEqual(self.failures(other), [])

    def test_a_stand_in_convert_is_refused(self):
        fake = os.path.join(self.tmp, "convert")
        with open(fake, "w") as f:
            f.write("#!/bin/sh\necho 'this stand-in only prints a PNG'\n")
        os.chmod(fake, os.stat(fake).st_mode | stat.S_IXUSR)
        with self.assertRaises(toolcheck.ToolError) as cm:
            toolcheck.find_convert(fake)
        self.assertIn("not ImageMagick", str(cm.exception))
        out = os.path.join(self.tmp, "fake-out")
        self.assertEqual(assetgen.main(["--manifest", self.manifest_path, "--out", out, "--convert", fake]), 2)
        self.assertFalse(os.path.exists(out))

    def test_check_finds_a_frame_missing_from_its_plist(self):
        root = self.broken_copy()
        path = os.path.join(root, "tpack", "ZorvanPelkaro-0.plist")
        with open(path, "rb") as f:
            doc = plistlib.load(f)
        del doc["frames"]["ButtonBack2.png"]
        with open(path, "wb") as f:
            plistlib.dump(doc, f)
        self.assertTrue(any("ButtonBack2.png" in x and "missing" in x for x in self.failures(root)))

    def test_check_finds_a_frame_of_the_wrong_size_and_a_sheet_too_large(self):
        root = self.broken_copy()
        path = os.path.join(root, "tpack", "ZorvanPelkaro-0.plist")
        with open(path, "rb") as f:
            doc = plistlib.load(f)
        doc["frames"]["HurufArab2.png"]["frame"] = "{{0,0},{141,140}}"
        doc["metadata"]["size"] = "{5000,100}"
        with open(path, "wb") as f:
            plistlib.dump(doc, f)
        problems = self.failures(root)
        self.assertTrue(any("HurufArab2.png" in x and "141x140" in x for x in problems))
        self.assertTrue(any("larger than 4096" in x for x in problems))

    def test_check_finds_a_picture_of_the_wrong_size(self):
        root = self.broken_copy()
        subprocess.run([toolcheck.find_convert(), "-size", "121x50", "xc:red",
                        os.path.join(root, "internal", "ButtonExit.png")], check=True)
        self.assertTrue(any("ButtonExit.png" in x and "121x50" in x for x in self.failures(root)))

    def test_check_finds_a_broken_or_missing_sound(self):
        root = self.broken_copy()
        path = os.path.join(root, "sfx", "touch.ogg")
        with open(path, "rb") as f:
            data = bytearray(f.read())
        data[len(data) // 2] ^= 0xFF
        with open(path, "wb") as f:
            f.write(data)
        os.remove(os.path.join(root, "sfx", "theme.ogg"))
        problems = self.failures(root)
        self.assertTrue(any("sfx/touch.ogg" in x for x in problems))
        self.assertTrue(any("sfx/theme.ogg" in x and "missing" in x for x in problems))

    def test_check_finds_a_missing_or_duplicated_animation(self):
        root = self.broken_copy()
        path = os.path.join(root, "spine", "bye.json")
        with open(path, encoding="utf-8") as f:
            doc = json.load(f)
        doc["animations"]["Copy"] = doc["animations"]["Bye"]
        del doc["animations"]["Other"]
        with open(path, "w", encoding="utf-8") as f:
            json.dump(doc, f)
        problems = self.failures(root)
        self.assertTrue(any("Other" in x for x in problems))
        self.assertTrue(any("are the same" in x for x in problems))

    def test_check_finds_an_atlas_page_of_the_wrong_size(self):
        root = self.broken_copy()
        subprocess.run([toolcheck.find_convert(), "-size", "7x7", "xc:none", "PNG32:" +
                        os.path.join(root, "spine", "bye.png")], check=True)
        self.assertTrue(any("bye.atlas" in x and "differs" in x for x in self.failures(root)))


if __name__ == "__main__":
    unittest.main(verbosity=2)
