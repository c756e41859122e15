#!/usr/bin/env python3
"""Checks that every source file includes only its own layer and the layers below it.

The layers, bottom to top, are the folders listed in LAYERS; a platform layer may use no
other platform layer, and only platform/ may include X11, GLX, SDL or libsndfile headers.
Prints each include that runs against the order and exits 1 when there is one.
Usage: check_layers.py SOURCE_ROOT [FILE...]  (the files default to the whole tree)
"""
import os
import re
import sys

LAYERS = ["platform", "core", "render", "sound", "script", "world", "engine", "natives",
          "editor", "shell"]
PLATFORM_ONLY = re.compile(r"#\s*include\s*<(X11/|GL/glx|SDL|sndfile)")
PROJECT_INCLUDE = re.compile(r'#\s*include\s*"([^"]+)"')


def layer_of(path):
    """(rank, platform sub-folder) of a path relative to the root, or None outside layers."""
    parts = path.split("/")
    if parts[0] not in LAYERS:
        return None
    sub = parts[1] if parts[0] == "platform" and len(parts) > 2 else ""
    return LAYERS.index(parts[0]), sub


def problems_in(root, path):
    own = layer_of(path)
    if own is None:
        return []
    found = []
    with open(os.path.join(root, path), encoding="utf-8", errors="replace") as source:
        for number, line in enumerate(source, 1):
            where = f"{path}:{number}: "
            if own[0] != 0 and PLATFORM_ONLY.search(line):
                found.append(where + "platform header outside platform/: " + line.strip())
            match = PROJECT_INCLUDE.search(line)
            if not match:
                continue
            target = layer_of(match.group(1))
            if target is None:
                continue
            if target[0] > own[0]:
                found.append(where + f"{LAYERS[own[0]]}/ includes the higher layer "
                             f"{match.group(1)}")
            elif own[0] == 0 and target[0] == 0 and target[1] != own[1]:
                found.append(where + f"platform/{own[1]}/ includes another platform layer "
                             f"{match.group(1)}")
    return found


def main():
    root = sys.argv[1]
    files = sys.argv[2:]
    if not files:
        for layer in LAYERS:
            for folder, _, names in os.walk(os.path.join(root, layer)):
                for name in names:
                    if name.endswith((".h", ".cpp")):
                        files.append(os.path.relpath(os.path.join(folder, name), root))
    problems = [p for f in sorted(files) for p in problems_in(root, f)]
    for problem in problems:
        print(problem)
    print(f"{len(files)} files checked, {len(problems)} includes against the layer order")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
