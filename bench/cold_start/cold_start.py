#!/usr/bin/env python3
"""Cold start of tessarine-studio to its first frame, against the anchor of a bare Qt window.

Both sides are whole processes timed the same way, from the moment they are started to the first
paint of their window (the sign-in screen for the studio, a label for the anchor): the anchor is
the floor of any Qt widgets program on this machine, so the difference is the studio's own cost.

Starts a local tessarine-server on a temporary folder, writes a configuration pointing at it and
starts the studio RUNS times with TESSARINE_REPORT_FIRST_FRAME=1: a run lasts from the moment the
process is started to the "first frame <ms>" line on its stderr, after which the studio is killed.
The anchor program is measured the same way. Runs under xvfb-run when there is no display (the
offscreen platform when Xvfb is missing). Every run gets fresh configuration, data and cache
folders, as on a first start; the system's file cache stays warm.

usage: cold_start.py [--build DIR] [--runs N] [--goal MS]
"""

import argparse
import json
import os
import selectors
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
MARKER = "TESSARINE_COLD_START_UNDER_XVFB"
FIRST_FRAME_TIMEOUT = 30.0


class DisplayLost(RuntimeError):
    pass


def ensure_display():
    if os.environ.get("DISPLAY") or os.environ.get("QT_QPA_PLATFORM") or os.environ.get(MARKER):
        return
    xvfb_run = shutil.which("xvfb-run")
    if xvfb_run:
        env = dict(os.environ, **{MARKER: "1"})
        os.execve(xvfb_run, [xvfb_run, "-a", "-s", "-screen 0 1920x1080x24", sys.executable] + sys.argv, env)
    os.environ["QT_QPA_PLATFORM"] = "offscreen"


def start_server(server, data):
    process = subprocess.Popen([server, "--data", data, "--port", "0"], stdout=subprocess.PIPE,
                               stderr=subprocess.DEVNULL, text=True)
    line = process.stdout.readline().strip()
    if not line.startswith("port "):
        process.kill()
        process.wait()
        raise SystemExit(f"cold_start: the server did not report its port: {line!r}")
    return process, int(line.split()[1])


def stop(process):
    if process.poll() is None:
        process.kill()
    process.wait()


def one_run(argv, env):
    """Milliseconds from process start to the first-frame line, and the program's own figure."""
    start = time.perf_counter()
    process = subprocess.Popen(argv, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               stderr=subprocess.PIPE)
    selector = selectors.DefaultSelector()
    selector.register(process.stderr, selectors.EVENT_READ)
    buffered = b""
    output = []
    try:
        while True:
            remaining = FIRST_FRAME_TIMEOUT - (time.perf_counter() - start)
            if remaining <= 0 or not selector.select(remaining):
                raise RuntimeError("no first frame within %.0f s" % FIRST_FRAME_TIMEOUT)
            chunk = os.read(process.stderr.fileno(), 65536)
            if not chunk:
                text = "".join(output)
                error = DisplayLost if "could not connect to display" in text else RuntimeError
                raise error("the program ended before its first frame:\n" + text)
            buffered += chunk
            *lines, buffered = buffered.split(b"\n")
            for raw in lines:
                line = raw.decode(errors="replace")
                if line.startswith("first frame "):
                    wall = (time.perf_counter() - start) * 1000.0
                    return wall, float(line.split()[2])
                output.append(line + "\n")
    finally:
        selector.close()
        stop(process)


def measure(name, argv, runs, base_env, scratch):
    walls, inside = [], []
    for i in range(runs):
        home = tempfile.mkdtemp(prefix=f"{name}-{i}-", dir=scratch)
        env = dict(base_env, TESSARINE_REPORT_FIRST_FRAME="1", HOME=home,
                   XDG_CONFIG_HOME=os.path.join(home, "config"), XDG_DATA_HOME=os.path.join(home, "data"),
                   XDG_CACHE_HOME=os.path.join(home, "cache"))
        for attempt in range(3):
            try:
                wall, own = one_run(argv, env)
                break
            except DisplayLost:
                # A shared machine's X server now and then refuses a connection; that run says
                # nothing about the program, so it is made again.
                if attempt == 2:
                    raise
        walls.append(wall)
        inside.append(own)
    return walls, inside


def summary(values):
    return min(values), statistics.median(values), max(values)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(REPO, "build", "release"))
    parser.add_argument("--runs", type=int, default=10)
    parser.add_argument("--goal", type=float, default=50.0,
                        help="goal for the studio's median over the anchor's median, ms")
    args = parser.parse_args()
    ensure_display()

    build = os.path.abspath(args.build)
    studio = os.path.join(build, "host", "tessarine-studio")
    anchor = os.path.join(build, "bench", "cold_start", "bench_cold_start_anchor")
    server = os.path.join(build, "server", "tessarine-server")
    for program in (studio, anchor, server):
        if not os.access(program, os.X_OK):
            raise SystemExit(f"cold_start: {program} is not built")

    scratch = tempfile.mkdtemp(prefix="tessarine-cold-start-")
    server_process = None
    try:
        server_process, port = start_server(server, os.path.join(scratch, "server"))
        config = os.path.join(scratch, "config.json")
        with open(config, "w") as f:
            json.dump({"apiUrl": f"http://127.0.0.1:{port}/"}, f)
        env = dict(os.environ)
        platform = env.get("QT_QPA_PLATFORM") or ("xcb under Xvfb" if env.get(MARKER) else "xcb")
        print(f"cold start to first frame, {args.runs} runs each, platform {platform}")
        print(f"{'program':<10} {'min':>8} {'median':>8} {'max':>8}   (ms from process start; in main())")
        medians = {}
        for name, argv in (("anchor", [anchor]), ("studio", [studio, "--config", config])):
            walls, inside = measure(name, argv, args.runs, env, scratch)
            low, mid, high = summary(walls)
            in_low, in_mid, in_high = summary(inside)
            medians[name] = mid
            print(f"{name:<10} {low:8.1f} {mid:8.1f} {high:8.1f}   (in main: {in_low:.0f} / {in_mid:.0f} / {in_high:.0f})")
        own = medians["studio"] - medians["anchor"]
        print(f"BENCH-ROW\tcold start to first frame, median (process)\t{medians['studio']:.1f}"
              f"\t{medians['anchor']:.1f}\tyes")
        verdict = "met" if own <= args.goal else "missed"
        print(f"studio's own cost (median minus anchor median): {own:.1f} ms")
        print(f"goal: at most {args.goal:.0f} ms over the anchor: {verdict}")
    finally:
        if server_process:
            stop(server_process)
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    main()
