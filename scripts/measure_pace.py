#!/usr/bin/env python3
"""Measures the pace of the real game window against the virtual clock.

Runs a replay of a default stage twice: on the headless backend, whose virtual clock gives the
nominal times, and in the real window under an X server (its own Xvfb unless DISPLAY is given),
once per present path. From each trace it takes the length of the title sequence (from the
opening's "cursor 2" to the title loop's post, with the title's line cascade at its end), of every
walk step (mode 4 to the step's score line) and of every explosion (the BOMB sound to the next
mode 3), and prints the real lengths beside the nominal ones.

usage: scripts/measure_pace.py BUILD_DIR [--stage content/stages/stage003.txt] [--scale N]
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time


def trace_of(path):
    lines = []
    with open(path) as f:
        for raw in f:
            parts = raw.split(" ", 2)
            if len(parts) < 2 or not parts[0].isdigit():
                continue
            lines.append((int(parts[0]), parts[1].strip(), parts[2].strip() if len(parts) > 2 else ""))
    return lines


def spans(trace):
    """Lengths by kind: title, walk, explosion."""
    out = {"title": [], "walk": [], "explosion": []}
    opening = next((t for t, e, a in trace if e == "cursor" and a == "2"), None)
    title = next((t for t, e, a in trace if e == "post" and a.startswith("3024 ")), None)
    if opening is not None and title is not None:
        out["title"].append(title - opening)
    for i, (t, e, a) in enumerate(trace):
        if e == "mode" and a == "4":
            # A step: the next line of the move is its score; a push or a bomb in between is
            # still the step.
            for t2, e2, a2 in trace[i + 1:i + 4]:
                if e2 == "score":
                    out["walk"].append(t2 - t)
                    break
                if e2 == "mode":
                    break
        if e == "sound" and a == "BOMB":
            for t2, e2, a2 in trace[i + 1:]:
                if e2 == "mode" and a2 == "3":
                    out["explosion"].append(t2 - t)
                    break
    return out


def run(cmd, env, cwd, seconds):
    proc = subprocess.Popen(cmd, env=env, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        proc.wait(timeout=seconds)
    except subprocess.TimeoutExpired:
        proc.terminate()  # the window's close request: the game ends through its shutdown
        proc.wait(timeout=20)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build")
    ap.add_argument("--stage", default=os.path.join(os.path.dirname(__file__), "..", "content", "stages", "stage003.txt"))
    ap.add_argument("--scale", default="")
    args = ap.parse_args()
    build = os.path.abspath(args.build)
    work = tempfile.mkdtemp(prefix="kibbo-pace-")
    xvfb = None
    try:
        for name in ("KIBBO.QAF", "MDAT.DLL", "kibbo"):
            shutil.copy(os.path.join(build, name), work)
        subprocess.run([os.path.join(build, "kibbo-map"), "to-binary", args.stage, os.path.join(work, "S.map")], check=True)
        subprocess.run([os.path.join(build, "kibbo-solve"), args.stage, "--out", os.path.join(work, "S.DID")],
                       check=True, stdout=subprocess.DEVNULL)
        env = dict(os.environ)
        env["SDL_AUDIODRIVER"] = "dummy"
        if args.scale:
            env["KIBBO_SCALE"] = args.scale
        # Nominal: the headless runner, whole, on its virtual clock.
        subprocess.run([os.path.join(build, "kibbo-headless"), "--dir", ".", "--until", "60000", "--trace",
                        "nominal.txt", "--", "S.map", "S.DID"], cwd=work, check=True)
        nominal_trace = trace_of(os.path.join(work, "nominal.txt"))
        seconds = nominal_trace[-1][0] / 1000.0 + 4
        if not env.get("DISPLAY"):
            display = ":%d" % (90 + os.getpid() % 50)
            xvfb = subprocess.Popen(["Xvfb", display, "-screen", "0", "1920x1080x24", "-noreset", "-nolisten", "tcp"],
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            time.sleep(1.0)
            env["DISPLAY"] = display
        results = {"nominal": spans(nominal_trace)}
        for path in ("renderer", "surface", ""):
            env_path = dict(env)
            env_path["KIBBO_PRESENT"] = path
            env_path["KIBBO_TRACE"] = os.path.join(work, "real-%s.txt" % (path or "chosen"))
            run(["./kibbo", "S.map", "S.DID"], env_path, work, seconds)
            trace = trace_of(env_path["KIBBO_TRACE"])
            chosen = next((a for t, e, a in trace if e == "present"), "?")
            results["%s (%s)" % (path or "chosen", chosen)] = spans(trace)
            # The title: the game with no command line, for its opening and title.
            env_path["KIBBO_TRACE"] = os.path.join(work, "title-%s.txt" % (path or "chosen"))
            run(["./kibbo"], env_path, work, 7)
            results["%s (%s)" % (path or "chosen", chosen)]["title"] = spans(trace_of(env_path["KIBBO_TRACE"]))["title"]
        headless_title = os.path.join(work, "title-nominal.txt")
        subprocess.run([os.path.join(build, "kibbo-headless"), "--dir", ".", "--until", "6000", "--trace",
                        headless_title], cwd=work, check=True)
        results["nominal"]["title"] = spans(trace_of(headless_title))["title"]

        def mean(values):
            return sum(values) / len(values) if values else float("nan")

        base = results["nominal"]
        print("%-22s %12s %12s %12s" % ("run", "title ms", "walk ms", "explosion ms"))
        for name, s in results.items():
            cells = []
            for kind in ("title", "walk", "explosion"):
                m = mean(s[kind])
                b = mean(base[kind])
                cells.append("%7.1f %+5.1f%%" % (m, 100.0 * (m - b) / b) if b == b and b else "%7.1f" % m)
            print("%-22s %s" % (name, " ".join("%12s" % c for c in cells)))
        print("(walk: %d steps, explosions: %d, each the mean)" % (len(base["walk"]), len(base["explosion"])))
    finally:
        if xvfb:
            xvfb.terminate()
            xvfb.wait()
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
