#!/usr/bin/env python3
"""Checks that every source folder includes only the folders below it.

Each folder's allowed includes are listed in LAYERS; a folder always includes itself. A
quoted include whose first path parts name another folder of the table must be allowed, or
the check fails and names the file, the line and the include. The table itself must have no
cycle, so no two folders can include each other.

Usage: check-layers.py [ROOT]   (ROOT defaults to the repository holding this script)
"""
import os
import re
import sys

# folder: the folders it may include (transitively closed below, so list only the direct ones)
LAYERS = {
    "text": [],
    "rules": ["text"],
    "format": ["rules"],
    "platform/base": [],
    "platform": ["platform/base"],
    "platform/x11": ["platform"],
    "platform/pulse": ["platform"],
    "platform/sphinx": ["platform"],
    "platform/atspi": ["platform"],
    "platform/logind": ["platform"],
    "platform/packagekit": ["platform"],
    "platform/desktop": ["platform/x11", "platform/atspi"],
    "speech": ["platform", "rules"],
    "services": ["platform", "rules"],
    "audio": ["services"],
    "feedback": ["audio"],
    "pipeline": ["feedback", "format"],
    "ui": ["pipeline"],
    "app": ["ui", "speech", "platform/x11", "platform/pulse", "platform/sphinx", "platform/atspi",
            "platform/logind", "platform/desktop", "platform/packagekit"],
}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def closure(layers):
    """Every folder's allowed set, or raises ValueError naming a cycle."""
    done, visiting, result = set(), [], {}

    def visit(folder):
        if folder in done:
            return result[folder]
        if folder in visiting:
            raise ValueError("cycle in the layer table: " + " -> ".join(visiting + [folder]))
        if folder not in layers:
            raise ValueError(f"layer table names an unknown folder: {folder}")
        visiting.append(folder)
        allowed = {folder}
        for below in layers[folder]:
            allowed |= visit(below)
        visiting.pop()
        done.add(folder)
        result[folder] = allowed
        return allowed

    for folder in layers:
        visit(folder)
    return result


def owner(path, folders):
    """The deepest table folder that holds `path` (a path relative to the root), or None."""
    parts = path.split("/")
    for depth in range(len(parts) - 1, 0, -1):
        candidate = "/".join(parts[:depth])
        if candidate in folders:
            return candidate
    return None


def check(root, layers):
    allowed = closure(layers)
    folders = set(layers)
    faults = []
    for top in sorted({f.split("/")[0] for f in folders}):
        for dirpath, _, files in os.walk(os.path.join(root, top)):
            for name in sorted(files):
                if not name.endswith((".h", ".cpp")):
                    continue
                full = os.path.join(dirpath, name)
                rel = os.path.relpath(full, root)
                source_folder = owner(rel, folders)
                with open(full, encoding="utf-8") as fh:
                    for number, line in enumerate(fh, 1):
                        match = INCLUDE.match(line)
                        if not match:
                            continue
                        target = owner(match.group(1), folders)
                        if target is not None and target not in allowed[source_folder]:
                            faults.append(f"{rel}:{number}: {source_folder}/ may not include "
                                          f"\"{match.group(1)}\" ({target}/ is not below it)")
    return faults


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(
        os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    try:
        faults = check(root, LAYERS)
    except ValueError as error:
        print(error)
        return 1
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} include(s) break the layers")
        return 1
    print("layers hold")
    return 0


if __name__ == "__main__":
    sys.exit(main())
