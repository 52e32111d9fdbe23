"""Finding the external programs and fonts the generator needs, and refusing stand-ins.

Some machines put a `convert` on PATH that is not ImageMagick (it only serves screenshots).
Every candidate is asked for `-version`; only one whose answer starts with ImageMagick's
version line is used, a compiled program before a script.
"""
import os
import re
import shutil
import subprocess

DEPS_FILE = "scripts/assets-deps.txt"

DEJAVU_DIRS = ["/usr/share/fonts/truetype/dejavu"]
AMIRI_DIRS = ["/usr/share/fonts/opentype/fonts-hosny-amiri", "/usr/share/fonts/truetype/fonts-hosny-amiri"]
DEJAVU_FILES = ["DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSansMono.ttf", "DejaVuSerif-Bold.ttf"]


class ToolError(Exception):
    pass


class Tools:
    convert = None
    espeak = None
    sox = None
    dejavu_dir = None
    amiri = None


def _run(cmd, timeout=20):
    try:
        p = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=timeout)
    except (OSError, subprocess.TimeoutExpired) as e:
        return None, str(e)
    return p.returncode, p.stdout.decode("utf-8", "replace")


def _is_binary(path):
    try:
        with open(os.path.realpath(path), "rb") as f:
            return f.read(4) == b"\x7fELF"
    except OSError:
        return False


def _candidates(program):
    """Executables of that name on PATH (and in /usr/bin), compiled programs before scripts."""
    seen, out = set(), []
    for d in os.environ.get("PATH", "").split(os.pathsep) + ["/usr/bin", "/bin"]:
        p = os.path.join(d, program)
        if os.path.isfile(p) and os.access(p, os.X_OK):
            real = os.path.realpath(p)
            if real not in seen:
                seen.add(real)
                out.append(p)
    return sorted(out, key=lambda p: not _is_binary(p))


def _hint(packages):
    return "install the Debian packages listed in %s (apt-get install %s)" % (DEPS_FILE, " ".join(packages))


def find_convert(explicit=None):
    """The path of ImageMagick's convert with the pango reader; ToolError otherwise."""
    rejected = []
    for path in ([explicit] if explicit else _candidates("convert")):
        rc, out = _run([path, "-version"])
        if rc == 0 and re.match(r"Version: ImageMagick \d", out or ""):
            rc, formats = _run([path, "-list", "format"])
            if rc != 0 or not any(line.strip().upper().startswith("PANGO") for line in formats.splitlines()):
                raise ToolError("%s is ImageMagick but cannot read pango: text (needed for Arabic script); %s"
                                % (path, _hint(["libmagickcore-6.q16-6-extra"])))
            return path
        first = (out or "").strip().splitlines()[:1]
        rejected.append("%s (its -version says: %s)" % (path, first[0][:120] if first else "nothing"))
    if rejected:
        raise ToolError("no ImageMagick convert: %s is not ImageMagick; %s"
                        % (", ".join(rejected), _hint(["imagemagick", "libmagickcore-6.q16-6-extra"])))
    raise ToolError("ImageMagick's convert is missing; %s" % _hint(["imagemagick", "libmagickcore-6.q16-6-extra"]))


def find_espeak():
    path = shutil.which("espeak-ng")
    if not path:
        raise ToolError("espeak-ng is missing; %s" % _hint(["espeak-ng"]))
    rc, out = _run([path, "--voices=id"])
    if rc != 0 or not any(len(l.split()) > 1 and l.split()[1] == "id" for l in out.splitlines()):
        raise ToolError("espeak-ng has no Indonesian voice 'id'; %s" % _hint(["espeak-ng", "espeak-ng-data"]))
    return path


def find_sox():
    path = shutil.which("sox")
    if not path:
        raise ToolError("sox is missing; %s" % _hint(["sox", "libsox-fmt-all"]))
    rc, out = _run([path, "-h"])
    formats = ""
    for line in (out or "").splitlines():
        if line.startswith("AUDIO FILE FORMATS:"):
            formats = line
    if "vorbis" not in formats.split() and "ogg" not in formats.split():
        raise ToolError("sox cannot write Ogg Vorbis; %s" % _hint(["sox", "libsox-fmt-all"]))
    return path


def find_fonts(tools):
    for d in DEJAVU_DIRS:
        if all(os.path.isfile(os.path.join(d, f)) for f in DEJAVU_FILES):
            tools.dejavu_dir = d
            break
    else:
        raise ToolError("the DejaVu fonts (%s) are missing; %s" % (", ".join(DEJAVU_FILES),
                                                                  _hint(["fonts-dejavu-core"])))
    for d in AMIRI_DIRS:
        p = os.path.join(d, "Amiri-Bold.ttf")
        if os.path.isfile(p):
            tools.amiri = p
            break
    else:
        raise ToolError("the Arabic font Amiri is missing; %s" % _hint(["fonts-hosny-amiri"]))


def find_all(convert=None):
    """Every tool, or a ToolError naming all that are missing."""
    t = Tools()
    problems = []
    for attr, fn in (("convert", lambda: find_convert(convert)), ("espeak", find_espeak), ("sox", find_sox)):
        try:
            setattr(t, attr, fn())
        except ToolError as e:
            problems.append(str(e))
    try:
        find_fonts(t)
    except ToolError as e:
        problems.append(str(e))
    if problems:
        raise ToolError("\n  ".join(["missing tools:"] + problems))
    return t
