#!/usr/bin/env python3
"""Runs every asset generator (each tools/make_*.py, given the assets folder to write into).

    python3 tools/make_all.py            write the repository's assets/ again
    python3 tools/make_all.py --check    write them into a temporary copy and compare: exit 1
                                         when a committed file differs from what its generator
                                         writes, or when no generator writes it

A generator joins by being named tools/make_NAME.py and taking the assets folder as its first
argument. The check runs on a copy of tools/ and assets/, so a generator reads the committed
files it builds on (a scene copying another's controls) exactly as a fresh run would.
"""
import filecmp
import os
import shutil
import subprocess
import sys
import tempfile

TOOLS = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(TOOLS)
ASSETS = os.path.join(REPO, "assets")

# Files in assets/ that people write by hand: the build's settings and the cross-promotion
# package's (a release puts its real ids there).
HAND_WRITTEN = {os.path.join("resources", "BuildSettings.json"),
                os.path.join("resources", "QuorvantAppSettings.json")}


def generators(tools):
    return sorted(name for name in os.listdir(tools)
                  if name.startswith("make_") and name.endswith(".py") and name != "make_all.py")


def run_all(tools, assets):
    for name in generators(tools):
        print("== " + name, flush=True)
        result = subprocess.run([sys.executable, os.path.join(tools, name), assets],
                                stdout=subprocess.DEVNULL)
        if result.returncode != 0:
            print("%s failed (exit %d)" % (name, result.returncode))
            return False
    return True


def files_under(root):
    out = set()
    for folder, _, names in os.walk(root):
        for name in names:
            out.add(os.path.relpath(os.path.join(folder, name), root))
    return out


def check():
    with tempfile.TemporaryDirectory(prefix="citydrive-assets-") as temp:
        tools = os.path.join(temp, "tools")
        assets = os.path.join(temp, "assets")
        shutil.copytree(TOOLS, tools, ignore=shutil.ignore_patterns("__pycache__"))
        shutil.copytree(ASSETS, assets)
        # Every committed file starts out dated 1970: whatever a generator writes is newer.
        committed = files_under(assets)
        for rel in committed:
            os.utime(os.path.join(assets, rel), (0, 0))
        if not run_all(tools, assets):
            return 1
        problems = []
        for rel in sorted(files_under(assets) | committed):
            made = os.path.join(assets, rel)
            if rel not in committed:
                problems.append("%s: written by a generator but not committed" % rel)
            elif os.stat(made).st_mtime == 0 and rel not in HAND_WRITTEN:
                problems.append("%s: committed but no generator writes it" % rel)
            elif not filecmp.cmp(made, os.path.join(ASSETS, rel), shallow=False):
                problems.append("%s: differs from what its generator writes" % rel)
        for line in problems:
            print(line)
        if problems:
            print("run python3 tools/make_all.py and commit the result, or fix the generator")
            return 1
        print("all %d generated files match" % (len(committed) - len(HAND_WRITTEN)))
        return 0


def main(argv):
    if argv[1:] == ["--check"]:
        return check()
    if len(argv) > 1:
        print(__doc__)
        return 2
    return 0 if run_all(TOOLS, ASSETS) else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
