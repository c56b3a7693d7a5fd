#!/usr/bin/env python3
"""Checks that the source folders depend on each other one way only.

Run from anywhere: scripts/check_layers.py. Prints each breach as FILE:LINE: rule, and exits 1
when there is one. The test command runs it.
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
GAME = ("core", "gameplay", "missions", "world", "garage", "menu", "ads", "crosspromo")
BACKEND = ("platform/desktop/", "SDL", "GL/", "imgui", "bullet", "Bullet", "bt")
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^">]+)[">]')


def rules():
    """(applies to file, breaks the rule with this include or line, message)."""

    def under(*folders):
        return lambda path: path.parts[0] in folders or "/".join(path.parts[:2]) in folders

    runtime = under("platform/runtime")
    game = under(*GAME)
    outside_physics = lambda path: not under("platform/physics", "bench", "tests")(path)
    outside_store = lambda path: not under("platform/store", "bench", "tests")(path)
    platform = under("platform")
    return [
        (platform, lambda inc, _: inc.startswith("app/"),
         "the platform stands below the executable: app/ hands the backend its game"),
        (runtime,
         lambda inc, _: inc.startswith("platform/") and not inc.startswith("platform/runtime/"),
         "the runtime stands on no platform service (the store installs its commit hook)"),
        (game, lambda inc, _: inc.startswith(BACKEND),
         "game code sees the platform interfaces only, never the backend or its libraries"),
        (outside_physics, lambda inc, _: inc == "platform/physics/BulletScene.h",
         "BulletScene is physics' own; packages on Bullet go through PhysicsWorld"),
        (game, lambda _, line: 'TypeRegistry::Find("' in line,
         "game code reaches another component through a hook or a reference, not by its name"),
        (outside_store, lambda _, line: "CommitPending(" in line,
         "stored writes commit when the outermost CommitScope closes, never by hand"),
    ]


def main():
    checks = rules()
    breaches = []
    for source in sorted(ROOT.rglob("*")):
        if source.suffix not in (".h", ".cpp") or not source.is_file():
            continue
        path = source.relative_to(ROOT)
        if path.parts[0].startswith("build"):
            continue
        applying = [c for c in checks if c[0](path)]
        if not applying:
            continue
        for number, line in enumerate(source.read_text(errors="replace").splitlines(), 1):
            match = INCLUDE.match(line)
            include = match.group(1) if match else ""
            for _, breaks, message in applying:
                if breaks(include, line if not match else ""):
                    breaches.append(f"{path}:{number}: {message}")
    for breach in breaches:
        print(breach)
    return 1 if breaches else 0


if __name__ == "__main__":
    sys.exit(main())
