#!/usr/bin/env python3
"""Sums up a desktop frame log (CD_FRAME_LOG=file citydrive ...), as docs/performance-desktop.md
reports it:
    python3 tools/frame_log_summary.py frames.csv [--wait 2.0] [--scene MainMenu]

- first frame: when the first frame was on screen, in milliseconds after launch;
- scene load: from the first frame whose game time is past the splash's wait (when the
  background load starts) to the first frame drawn in the next scene;
- frame times of that scene (wall time between presented frames), leaving out its first
  second (loading, first uploads).
"""
import argparse
import csv
import statistics


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("log")
    parser.add_argument("--wait", type=float, default=2.0, help="the splash's wait, seconds")
    parser.add_argument("--scene", default="MainMenu")
    args = parser.parse_args()

    with open(args.log, newline="") as f:
        frames = list(csv.DictReader(f))
    if not frames:
        raise SystemExit("the log has no frames")
    first = frames[0]
    print(f"first frame shown: {float(first['presented_ms']):.0f} ms after launch "
          f"(scene {first['scene']})")

    waited = next((r for r in frames if float(r["game_time"]) >= args.wait), None)
    arrived = next((r for r in frames if r["scene"] == args.scene), None)
    if waited and arrived and arrived is not first:
        load = float(arrived["presented_ms"]) - float(waited["presented_ms"])
        print(f"{args.scene} on screen {load:.0f} ms after the {args.wait:g} s wait ended "
              f"({int(arrived['frame']) - int(waited['frame'])} frames)")

    if arrived:
        start = float(arrived["presented_ms"]) + 1000
        settled = [r for r in frames if r["scene"] == args.scene and float(r["presented_ms"]) > start]
        if len(settled) > 2:
            # Wall time between presented frames: a scenario's frames carry its fixed delta.
            shown = [float(r["presented_ms"]) for r in settled]
            deltas = [b - a for a, b in zip(shown, shown[1:])]
            draws = [float(r["draw_ms"]) for r in settled]
            updates = [float(r["update_ms"]) for r in settled]
            deltas.sort()
            p95 = deltas[int(len(deltas) * 0.95) - 1]
            print(f"{args.scene} frame time over {len(deltas)} frames: median "
                  f"{statistics.median(deltas):.2f} ms, 95th percentile {p95:.2f} ms; "
                  f"drawing {statistics.median(draws):.2f} ms, game update "
                  f"{statistics.median(updates):.2f} ms (medians)")


if __name__ == "__main__":
    main()
