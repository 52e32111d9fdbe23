#!/usr/bin/env python3
"""Checks the engine's layering: a file in engine/ includes only from its own folder
and the folders below it, in the order that LAYERS lists from the ground up."""
import pathlib
import re
import sys

# Bottom to top; each folder may include any folder listed before it.
LAYERS = ["base", "audio", "storage", "host", "scene", "net", "sprites", "text", "render",
          "skeleton", "particles", "ui", "app"]

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"/]+)/[^"]+"', re.M)


def main() -> int:
    engine = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parent.parent / "engine")
    rank = {name: i for i, name in enumerate(LAYERS)}
    problems = []
    for path in sorted(engine.rglob("*")):
        if path.suffix not in (".h", ".cpp"):
            continue
        folder = path.relative_to(engine).parts[0]
        if folder not in rank:
            problems.append(f"{path}: folder '{folder}' is not in the layer list")
            continue
        for target in INCLUDE.findall(path.read_text(encoding="utf-8")):
            if target not in rank:
                problems.append(f"{path}: includes from unknown folder '{target}'")
            elif rank[target] > rank[folder]:
                problems.append(f"{path}: '{folder}' includes from '{target}', a layer above it")
    for line in problems:
        print(line)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
