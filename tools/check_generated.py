#!/usr/bin/env python3
"""Checks that a generator script reproduces the committed files exactly.

    python3 tools/check_generated.py tools/make_cars.py models/cars models/wheels scenes/ModelViewer.json

runs the generator with a fresh temporary folder as its only argument (its asset folder), then
compares every listed path (a file, or a folder compared file by file both ways) between that
folder and the repository's assets/. Exits 1 listing what differs, is missing or is stale.
"""

import filecmp
import os
import subprocess
import sys
import tempfile


def files_under(root, relative):
    path = os.path.join(root, relative)
    if os.path.isfile(path):
        return {relative}
    found = set()
    for folder, _, names in os.walk(path):
        for name in names:
            found.add(os.path.relpath(os.path.join(folder, name), root))
    return found


def main():
    if len(sys.argv) < 3:
        print(__doc__.strip())
        return 2
    here = os.path.dirname(os.path.abspath(__file__))
    assets = os.path.normpath(os.path.join(here, "..", "assets"))
    generator, paths = sys.argv[1], sys.argv[2:]
    problems = []
    with tempfile.TemporaryDirectory(prefix="cd-generated-") as out:
        subprocess.run([sys.executable, generator, out], check=True)
        for relative in paths:
            made = files_under(out, relative)
            committed = files_under(assets, relative)
            if not made:
                problems.append("%s: the generator wrote nothing there" % relative)
            for name in sorted(made - committed):
                problems.append("%s: generated but not committed" % name)
            for name in sorted(committed - made):
                problems.append("%s: committed but no longer generated" % name)
            for name in sorted(made & committed):
                if not filecmp.cmp(os.path.join(out, name), os.path.join(assets, name), shallow=False):
                    problems.append("%s: differs from what %s makes" % (name, generator))
    for p in problems:
        print(p)
    if problems:
        print("run python3 %s and commit its output" % generator)
        return 1
    print("%s reproduces %d committed path(s)" % (generator, len(paths)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
