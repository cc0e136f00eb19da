#!/usr/bin/env python3
"""Checks that every source folder includes only the folders below it.

Each folder's allowed includes are listed in LAYERS; a folder always includes itself. A
quoted include whose first path parts name another folder of the table must be allowed, or
the check fails and names the file, the line and the include. The table itself must have no
cycle, so no two folders can include each other.

A test under tests/ui/ or tests/services/ belongs to the room it mirrors (tests/ui/tray/ to
ui/tray/): it may not include a room of its layer beside or above its own, so each room's tests
build against that room alone. Its other includes (test support, app/) are not checked.

Usage: check-layers.py [ROOT]   (ROOT defaults to the repository holding this script)
"""
import os
import re
import sys

# folder: the folders it may include (transitively closed below, so list only the direct ones)
LAYERS = {
    "text": [],
    # rules/: a room per rule family over the shared pieces; a stray file in rules/ itself sees all
    "rules/common": ["text"],
    "rules/punctuation": ["rules/common"],
    "rules/literals": ["rules/common"],
    "rules/fillers": ["rules/common"],
    "rules/corrections": ["rules/literals"],
    "rules/repair": ["rules/punctuation", "rules/fillers"],
    "rules": ["rules/corrections", "rules/repair"],
    # format/: the Tidy pass and the layout passes over shared pieces; the Format level on top
    "format/common": ["rules"],
    "format/tidy": ["format/common"],
    "format/lists": ["format/common"],
    "format/email": ["format/common"],
    "format/breaks": ["format/common"],
    "format": ["format/tidy", "format/lists", "format/email", "format/breaks"],
    "platform/base": [],
    "platform": ["platform/base"],
    "platform/x11": ["platform"],
    "platform/pulse": ["platform"],
    "platform/sphinx": ["platform"],
    "platform/atspi": ["platform", "platform/x11"],
    "platform/logind": ["platform"],
    "platform/packagekit": ["platform"],
    "platform/desktop": ["platform/x11", "platform/atspi"],
    "speech": ["platform", "rules"],
    # services/: a room per concern over the common room (the settings file's key table, the
    # version, shared values); rooms never include each other, except where said
    "services/common": ["platform", "rules"],
    "services/words": ["services/common"],
    "services/accuracy": ["services/common"],
    "services/support": ["services/common"],
    "services/updates": ["services/common"],
    # the reset notice counts the My Words a set-aside settings file still holds
    "services/settings": ["services/words"],
    "services": ["services/settings", "services/accuracy", "services/support", "services/updates"],
    "audio": ["services"],
    "feedback": ["audio"],
    "pipeline": ["feedback", "format"],
    # ui/: a room per window over the common room; rooms never include each other (one window
    # opens another through a hook app/ passes down). My Words shows in two windows.
    "ui/common": ["pipeline"],
    "ui/mywords": ["ui/common"],
    "ui/tray": ["ui/mywords"],
    "ui/settings": ["ui/mywords"],
    "ui/indicator": ["ui/common"],
    "ui/setup": ["ui/common"],
    "ui/accuracylab": ["ui/common"],
    "ui/review": ["ui/common"],
    "ui": ["ui/tray", "ui/settings", "ui/indicator", "ui/setup", "ui/accuracylab", "ui/review"],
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
    return faults + check_tests(root, layers, allowed)


# Layers whose rooms the tests mirror and must keep apart.
TESTED_ROOMS = ("ui", "services")


def check_tests(root, layers, allowed):
    """Faults for test includes that run up or sideways between two rooms of one layer."""
    folders = set(layers)
    faults = []
    for top in TESTED_ROOMS:
        for dirpath, _, files in os.walk(os.path.join(root, "tests", top)):
            for name in sorted(files):
                if not name.endswith((".h", ".cpp")):
                    continue
                full = os.path.join(dirpath, name)
                rel = os.path.relpath(full, root)
                mirrored = owner(os.path.relpath(full, os.path.join(root, "tests")), folders)
                if mirrored is None:
                    continue
                with open(full, encoding="utf-8") as fh:
                    for number, line in enumerate(fh, 1):
                        match = INCLUDE.match(line)
                        if not match:
                            continue
                        target = owner(match.group(1), folders)
                        if (target is not None and target.split("/")[0] == top
                                and target not in allowed[mirrored]):
                            faults.append(f"{rel}:{number}: a test of {mirrored}/ may not include "
                                          f"\"{match.group(1)}\" ({target}/ is beside or above it)")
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
