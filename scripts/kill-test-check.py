#!/usr/bin/env python3
"""Checks the stored files after a kill: each parses, and each holds round n (the last the
writer confirmed) or n + 1 (the one it was writing).   kill-test-check.py <home> <n>"""
import base64
import json
import os
import re
import sys

home, confirmed = sys.argv[1], int(sys.argv[2])
allowed = {confirmed, confirmed + 1}
problems = []


def check(what, value):
    if value not in allowed and not (confirmed == 0 and value is None):
        problems.append(f"{what} holds {value}, expected one of {sorted(allowed)}")


defaults_path = os.path.join(home, "config", "sayloft", "defaults.json")
try:
    with open(defaults_path, encoding="utf-8") as f:
        defaults = json.load(f)
except FileNotFoundError:
    defaults = {} if confirmed == 0 else None
    if defaults is None:
        problems.append("defaults.json is missing")
except ValueError as e:
    problems.append(f"defaults.json does not parse: {e}")
    defaults = None

if defaults is not None:
    check("killTestRound", defaults.get("killTestRound"))
    for key in ("recentHistory", "correctionsDictionary"):
        if key + ".unreadable" in defaults:
            problems.append(f"{key} was set aside as unreadable")
        stored = defaults.get(key)
        if stored is None:
            check(key, None)
            continue
        try:
            items = json.loads(base64.b64decode(stored["$data"], validate=True))
        except (ValueError, KeyError, TypeError) as e:
            problems.append(f"{key} does not decode: {e}")
            continue
        rounds = re.findall(r"round (\d+)", json.dumps(items))
        check(key, int(rounds[0]) if len(rounds) == 1 else rounds)

log_dir = os.path.join(home, "data", "Sayloft", "SupportDiagnostics")
values = []
if os.path.isdir(log_dir):
    for name in sorted(os.listdir(log_dir)):
        path = os.path.join(log_dir, name)
        if name.startswith(".") or not os.path.isfile(path):
            continue
        with open(path, encoding="utf-8") as f:
            data = f.read()
        if data and not data.endswith("\n"):
            problems.append(f"{name} ends in a cut line")
        for line in data.splitlines():
            try:
                entry = json.loads(line)
            except ValueError:
                problems.append(f"{name} holds a line that does not parse: {line[:80]!r}")
                continue
            if entry.get("event") == "wordAdded" and "value" in entry:
                values.append(entry["value"])
check("the support log's last round", max(values) if values else None)

for p in problems:
    print("kill-test-check: " + p, file=sys.stderr)
sys.exit(1 if problems else 0)
