#!/usr/bin/env python3
"""The failed tests of one ctest run, a line each: "<name>\t<where>", from the run's JUnit file
(ctest --output-junit) and, for what ctest said of a test, its console output.

The name is GoogleTest's ("Suite.Case") wherever the test's output says which case failed, so a
shard of many cases names the case; <where> is then the case's first failure, file:line. A test
that crashed or ran out of time before GoogleTest told anything keeps ctest's name, and <where>
is ctest's word for it ("Timeout", "Exception: SegFault", "Failed").

    scripts/flake-census-failures.py run/junit.xml [run/ctest.log]
"""
import os
import re
import sys
import xml.etree.ElementTree as ElementTree

# "[  FAILED  ] Suite.Case (12 ms)": the case's own end, printed with and without --gtest_brief.
CASE_FAILED = re.compile(r"^\[  FAILED  \] ([A-Za-z_][\w/]*\.[\w/]+)(?:, where \S.*)? \(\d+ ms\)$", re.M)
# A case's start (only without --gtest_brief) or another case's end: where a case's output begins.
CASE_BOUNDARY = re.compile(r"^\[(?: RUN      |       OK |  FAILED  |  SKIPPED )\] ", re.M)
FAILURE_AT = re.compile(r"^(\S+?):(\d+): Failure$", re.M)


def failed_cases(output):
    """Each failed case with its first failure's file:line, read back from its end line to the
    boundary before it."""
    found = {}
    for end in CASE_FAILED.finditer(output):
        name = end.group(1)
        if name in found:
            continue
        boundaries = [b.end() for b in CASE_BOUNDARY.finditer(output, 0, end.start())]
        start = boundaries[-1] if boundaries else 0
        at = FAILURE_AT.search(output, start, end.start())
        found[name] = f"{os.path.basename(at.group(1))}:{at.group(2)}" if at else "no failure line"
    return found


def ctest_statuses(log):
    """What ctest's console said of each test that did not pass: "Timeout", "Exception: …", …"""
    line = re.compile(r"Test\s+#\d+: (\S+) \.+\s*(?:\*\*\*)?(Failed|Timeout|Exception: [^\d]+?|Not Run)\s+[\d.]+ sec")
    return {m.group(1): m.group(2).strip() for m in line.finditer(log)}


def failures(junit, log):
    statuses = ctest_statuses(log)
    for case in ElementTree.parse(junit).getroot().iter("testcase"):
        if case.get("status") != "fail" and case.find("failure") is None:
            continue
        cases = failed_cases(case.findtext("system-out") or "")
        if cases:
            yield from cases.items()
        else:
            yield case.get("name"), statuses.get(case.get("name"), "failed")


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    log = ""
    if len(sys.argv) == 3 and os.path.exists(sys.argv[2]):
        with open(sys.argv[2], encoding="utf-8", errors="replace") as f:
            log = f.read()
    for name, where in failures(sys.argv[1], log):
        print(f"{name}\t{where}")


if __name__ == "__main__":
    main()
