#!/usr/bin/python3
"""Times the voltammetry commands (QC 1 Subtract Background, 2 Smooth, 3 Find Peaks) in the program itself: `orvalis`
headless in QC mode (as `./run` starts it), on a voltammogram of ROWS rows a cycle (CYCLES cycles: two peaks of
8e-5 A, a charging current of 3e-6 A, 2e-8 A of noise), with the voltammetry script and Layout module of each
commit named (or "worktree"), packed by the build's own packer, so that the one program runs them all. Each round
runs every side, the order turned every round. Prints per command and side the median CPU time (user + system) of
the whole process, its ratio to the first side, and the exit status and last status line of the last run.

    /usr/bin/python3 bench/families/voltammetry_sides.py BUILD_DIR ROWS CYCLES COMMANDS ROUNDS SIDE...
    e.g. ... build 20000 3 1,2,3 5 9966f4d worktree
"""
import math
import os
import random
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent.parent


def voltammogram(rows, cycles, path):
    """Triangles from -0.1 to 0.5 V and back at 100 mV/s, rows a cycle."""
    low, high, half = -0.1, 0.5, rows // 2
    step = (high - low) / half
    rng = random.Random(7)

    def faradaic(e, d):
        x = d * (e - (0.2 if d > 0 else 0.14)) / 0.03
        return d * 8e-5 * (1 / math.cosh(x) ** 2 + 0.5 / (1 + math.exp(-2 * x)) / math.sqrt(1 + max(0, x)))

    lines = ["QUILLET", "TAG\tCV", "TITLE\tLABEL\tTimed voltammogram\tTest &Identifier", "SCANRATE\tQUANT\t100\tScan Rate",
             "AREA\tQUANT\t1\tArea"]
    t = 0.0
    for c in range(cycles):
        lines += ["CURVE%d\tTABLE" % (c + 1), "\tPt\tT\tVf\tIm", "\t#\ts\tV vs. Ref.\tA"]
        for k in range(rows):
            d = 1 if k < half else -1
            e = low + step * k if k < half else high - step * (k - half)
            lines.append("\t%d\t%.6f\t%.7f\t%.6E" % (k, t, e, faradaic(e, d) + 3e-6 * d + 2e-8 * rng.gauss(0, 1)))
            t += step / 0.1
    path.write_text("\r\n".join(lines) + "\r\n")


def text(side, path):
    if side == "worktree":
        return (ROOT / path).read_text()
    return subprocess.run(["git", "-C", str(ROOT), "show", "%s:%s" % (side, path)], check=True, capture_output=True,
                          text=True).stdout


def main():
    build, rows, cycles = Path(sys.argv[1]).resolve(), int(sys.argv[2]), int(sys.argv[3])
    commands, rounds, sides = [int(c) for c in sys.argv[4].split(",")], int(sys.argv[5]), sys.argv[6:]
    with tempfile.TemporaryDirectory() as tmp:
        folder = Path(tmp)
        (folder / "run").mkdir(mode=0o700)
        scripts = {}
        for side in sides:
            own = folder / side
            own.mkdir()
            (own / "Main.js").write_text(text(side, "data/scripts/CyclicVoltammetry/Main.js"))
            (own / "Layout.js").write_text(text(side, "data/scripts/Shared/Layout.js"))
            scripts[side] = own / "CyclicVoltammetry.ZScript"
            subprocess.run([str(build / "bin/orvalis_pack_script"), str(scripts[side]), "ZScript",
                            "Main=%s" % (own / "Main.js"), "Layout=%s" % (own / "Layout.js")], check=True)
        data = folder / "Record.DTA"
        voltammogram(rows, cycles, data)
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", XDG_RUNTIME_DIR=str(folder / "run"),
                   XDG_CONFIG_HOME=str(folder / "config"), ORVALIS_APPDATA=str(build / "stage/appdata"),
                   ORVALIS_DOCUMENTS=str(folder / "documents"),
                   DBUS_SESSION_BUS_ADDRESS="unix:path=" + str(folder / "no-bus"))

        def run(side, k):
            for stale in folder.glob("Record.*"):
                if stale != data:
                    stale.unlink()
            child = subprocess.Popen([str(build / "bin/orvalis"), "/QC %s|%s|%d" % (data, scripts[side], k)], env=env,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
            _, status, usage = os.wait4(child.pid, 0)
            said = [line for line in child.stderr.read().decode(errors="replace").splitlines() if "Notify" in line]
            child.stderr.close()
            return usage.ru_utime + usage.ru_stime, os.waitstatus_to_exitcode(status), said[-1:] or [""]

        print("%d rows a cycle, %d cycles, %d rounds; load average %.1f at the start"
              % (rows, cycles, rounds, os.getloadavg()[0]), flush=True)
        for k in commands:
            times, last = {s: [] for s in sides}, {}
            for r in range(rounds):
                for side in (sides if r % 2 == 0 else sides[::-1]):
                    cpu, status, said = run(side, k)
                    times[side].append(cpu)
                    last[side] = (status, said[0][:160])
            base = statistics.median(times[sides[0]])
            print("QC %d: " % k + "  ".join("%s %.2f s (x%.2f)" % (s, statistics.median(times[s]),
                                                                    statistics.median(times[s]) / base) for s in sides))
            for side in sides:
                print("    %s: exit %d, %s" % (side, last[side][0], last[side][1]))
        print("load average %.1f at the end" % os.getloadavg()[0])


if __name__ == "__main__":
    main()
