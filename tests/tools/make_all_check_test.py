#!/usr/bin/env python3
"""The generators' check on a repository of one toy generator: it passes on what the generator
writes and names each kind of drift."""
import os
import shutil
import subprocess
import sys
import tempfile

MAKE_ALL = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools",
                        "make_all.py")

TOY = '''import os, sys
root = sys.argv[1]
os.makedirs(os.path.join(root, "toys"), exist_ok=True)
open(os.path.join(root, "toys", "Ball.json"), "w").write('{"round": true}')
'''


def run_check(repo):
    result = subprocess.run([sys.executable, os.path.join(repo, "tools", "make_all.py"),
                             "--check"], capture_output=True, text=True)
    return result.returncode, result.stdout


def main():
    failures = []
    # (what is done to the committed assets, expected exit, what the report names)
    cases = [
        (lambda a: None, 0, "match"),
        (lambda a: open(os.path.join(a, "toys", "Ball.json"), "a").write(" "), 1,
         "toys/Ball.json: differs"),
        (lambda a: open(os.path.join(a, "toys", "Cube.json"), "w").write("{}"), 1,
         "toys/Cube.json: committed but no generator writes it"),
        (lambda a: os.remove(os.path.join(a, "toys", "Ball.json")), 1,
         "toys/Ball.json: written by a generator but not committed"),
    ]
    for change, code, mention in cases:
        with tempfile.TemporaryDirectory() as repo:
            os.makedirs(os.path.join(repo, "tools"))
            shutil.copy(MAKE_ALL, os.path.join(repo, "tools"))
            open(os.path.join(repo, "tools", "make_toys.py"), "w").write(TOY)
            assets = os.path.join(repo, "assets")
            os.makedirs(os.path.join(assets, "toys"))
            open(os.path.join(assets, "toys", "Ball.json"), "w").write('{"round": true}')
            change(assets)
            before = open(os.path.join(assets, "toys", "Ball.json")).read() \
                if os.path.exists(os.path.join(assets, "toys", "Ball.json")) else None
            got, out = run_check(repo)
            after = open(os.path.join(assets, "toys", "Ball.json")).read() \
                if os.path.exists(os.path.join(assets, "toys", "Ball.json")) else None
            if got != code or mention not in out:
                failures.append("%s: exit %d, expected %d\n%s" % (mention, got, code, out))
            if before != after:
                failures.append("%s: the check changed the committed file" % mention)
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
