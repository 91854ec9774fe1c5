#!/usr/bin/python3
"""Runs every comparison of bench/ three times and prints, for each, its output with every figure as the
range of the runs (min–max), each figure that moves more than 30 % between runs marked "(moves)"; with the
machine's CPU model, the commit, and the load average before each run. The runs are separate: every
comparison runs once, then all of them again, and again, so that each sees the machine at three moments.

    /usr/bin/python3 bench/run_all.py [--build=DIR] [--runs=3] [--cpu=N | --no-pin] [--only=NAME,...]

DIR is a build with -DORVALIS_BENCH=ON (default: build). Each command is pinned to one CPU (default the last)
with taskset; the served comparisons run both sides in turn, so one CPU serves both. OPENBLAS_CORETYPE and
OPENBLAS_L2_SIZE are unset for the comparisons (bench/README.md).
"""
import argparse
import os
import re
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
PYTHON = "/usr/bin/python3"
CHRONO_FILE = "/tmp/orvalis-bench-Chrono262144.DTA"


def comparisons(build):
    b = os.path.join(build, "bin")
    return [
        ("tables", [PYTHON, "bench/tables/compare_parse.py", b + "/bench_table_parse"]),
        ("analysis", [PYTHON, "bench/analysis/compare.py", b + "/analysis_bench"]),
        ("circuits", [PYTHON, "bench/circuits/compare.py", b + "/circuit_fit_bench"]),
        ("program-fit", [PYTHON, "bench/circuits/program_fit.py", build]),
        ("measured-fit", [PYTHON, "bench/circuits/measured_fit.py", build]),
        ("open", [PYTHON, "bench/open/compare.py", b + "/bench_chrono_open", CHRONO_FILE]),
        ("chartcontrol", [b + "/bench_chart_replot"]),
        ("grid-open", [b + "/bench_grid_open", "--rounds=7"]),
        ("document", [PYTHON, "bench/document/compare.py", b + "/bench_zdata"]),
        # Each of the three runs is one round of every command on every file size.
        ("families", [PYTHON, "bench/families/rows.py", build, "--rounds=1"]),
        ("chart-peaks", [b + "/bench_chart_peaks", "1"]),
        ("chart-record", [b + "/bench_chart_record", "1"]),
    ]


# Digits grouped by commas ("262,144") are one number; a comma after a number is not part of it.
NUMBER = re.compile(r"(?:\d{1,3}(?:,\d{3})+|\d+)(?:\.\d+)?(?:[eE][-+]?\d+)?")


def split(line):
    """The line's text with its numbers taken out, and the numbers as written."""
    return NUMBER.sub("#", line), NUMBER.findall(line)


def value(text):
    return float(text.replace(",", ""))


def merged_number(texts):
    values = [value(t) for t in texts]
    low, high = min(values), max(values)
    if low == high:
        return texts[0], False
    decimals = max(len(t.split(".")[1]) if "." in t and "e" not in t.lower() else 0 for t in texts)
    moves = low > 0 and high / low > 1.3
    return "%.*f–%.*f" % (decimals, low, decimals, high), moves


def merge(outputs):
    """The lines of the runs with each number as its range; None when the runs' lines do not line up."""
    runs = [o.rstrip("\n").split("\n") for o in outputs]
    if len({len(r) for r in runs}) != 1:
        return None
    lines = []
    for parts in zip(*runs):
        shapes = [split(p) for p in parts]
        # Numbers printed to a width move the spaces before them: the runs' shapes are compared without them.
        if len({" ".join(s[0].split()) for s in shapes}) != 1:
            return None
        shape, numbers = shapes[0][0], [s[1] for s in shapes]
        pieces = shape.split("#")
        out, moving = pieces[0], False
        for i, texts in enumerate(zip(*numbers)):
            text, moves = merged_number(list(texts))
            moving = moving or moves
            out += text + pieces[i + 1]
        lines.append(out + ("   (moves)" if moving else ""))
    return "\n".join(lines)


def cpu_model():
    with open("/proc/cpuinfo") as f:
        for line in f:
            if line.startswith("model name"):
                return line.split(":", 1)[1].strip()
    return "unknown"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default="build")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--cpu", type=int, default=os.cpu_count() - 1)
    parser.add_argument("--no-pin", action="store_true")
    parser.add_argument("--only", default="")
    args = parser.parse_args()
    os.chdir(ROOT)
    build = os.path.abspath(args.build)
    # A comparison whose script this checkout does not have is left out.
    chosen = [c for c in comparisons(build) if (not args.only or c[0] in args.only.split(","))
              and (len(c[1]) < 2 or not c[1][1].startswith("bench/") or os.path.exists(c[1][1]))]
    if any(name == "open" for name, _ in chosen) and not os.path.exists(CHRONO_FILE):
        subprocess.run([PYTHON, "tools/make_examples.py", "--chrono-rows", "262144", CHRONO_FILE], check=True,
                       stdout=subprocess.DEVNULL)
    env = {k: v for k, v in os.environ.items() if k not in ("OPENBLAS_CORETYPE", "OPENBLAS_L2_SIZE")}
    env.setdefault("QT_QPA_PLATFORM", "offscreen")
    pin = [] if args.no_pin else ["taskset", "-c", str(args.cpu)]
    commit = subprocess.run(["git", "rev-parse", "--short", "HEAD"], capture_output=True, text=True).stdout.strip()
    print("CPU: %s, %d CPUs; commit %s; build %s; %s" % (cpu_model(), os.cpu_count(), commit, build,
                                                       "pinned to CPU %d" % args.cpu if pin else "not pinned"))
    outputs = {name: [] for name, _ in chosen}
    loads = {name: [] for name, _ in chosen}
    for run in range(args.runs):
        for name, command in chosen:
            loads[name].append(os.getloadavg()[0])
            started = time.strftime("%H:%M:%S")
            done = subprocess.run(pin + command, env=env, capture_output=True, text=True)
            if done.returncode != 0:
                print("%s (run %d) failed: %s" % (name, run + 1, done.stderr[-600:]), file=sys.stderr)
            outputs[name].append(done.stdout)
            print("run %d of %s, started %s (load %.1f), done" % (run + 1, name, started, loads[name][-1]),
                  file=sys.stderr, flush=True)
    for name, command in chosen:
        print()
        print("## %s: `%s`" % (name, " ".join(pin + [os.path.relpath(c, ROOT) if c.startswith(ROOT) else c
                                                     for c in command])))
        print("%d runs; load average (1 min) before each: %s" % (args.runs, ", ".join("%.1f" % l for l in loads[name])))
        print()
        merged = merge(outputs[name])
        if merged is None:
            for run, output in enumerate(outputs[name]):
                print("run %d:\n%s" % (run + 1, output.rstrip()))
        else:
            print(merged)


if __name__ == "__main__":
    main()
