#!/usr/bin/python3
"""Times every command of the chronoamperometry script on files of 32,768, 65,536 and 262,144 rows in the
program itself: `orvalis` headless in QC mode (as `./run` starts it), once with QC number 0 (open and lay out,
save, print) and once per command k; the command's own time is the difference. A command linear in the rows
takes the same time per row at every size.

    /usr/bin/python3 bench/families/rows.py [BUILD_DIR] [--rounds=N]
"""
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent.parent
SIZES = (32768, 65536, 262144)
SCRIPT = "Chronoamperometry.ZScript"


def commands():
    """The number of commands of the script's menu (its Commands list)."""
    text = (ROOT / "data/scripts/Chronoamperometry/Main.js").read_text()
    block = re.search(r"const Commands = \[(.*?)\n\];", text, re.S).group(1)
    return len(re.findall(r"\brun:", block))


def run(program, folder, data, k):
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", XDG_RUNTIME_DIR=str(folder / "run"),
               XDG_CONFIG_HOME=str(folder / "config"), ORVALIS_APPDATA=str(folder / "appdata"),
               ORVALIS_DOCUMENTS=str(folder / "documents"),
               DBUS_SESSION_BUS_ADDRESS="unix:path=" + str(folder / "no-bus"))
    start = time.perf_counter()
    done = subprocess.run([str(program), "/QC %s|%s/Scripts/%s|%d" % (data, folder / "appdata", SCRIPT, k)],
                          env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=1800)
    elapsed = time.perf_counter() - start
    if done.returncode != 0:
        sys.exit("orvalis failed on %s (QC %d): %s" % (data, k, done.stderr.decode(errors="replace")[-2000:]))
    return elapsed


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--rounds=")]
    rounds = int(next((a.split("=")[1] for a in sys.argv[1:] if a.startswith("--rounds=")), "3"))
    program = Path(args[0] if args else ROOT / "build") / "bin/orvalis"
    count = commands()
    with tempfile.TemporaryDirectory() as tmp:
        folder = Path(tmp)
        (folder / "run").mkdir(mode=0o700)
        print("load average %.1f; medians of %d rounds (s)" % (os.getloadavg()[0], rounds))
        print("%8s  %4s  %9s  %9s  %12s" % ("rows", "k", "run", "command", "us per row"))
        per_row = {}
        for rows in SIZES:
            data = folder / ("Chrono%d.DTA" % rows)
            subprocess.run(["/usr/bin/python3", str(ROOT / "tools/make_examples.py"), "--chrono-rows", str(rows),
                            str(data)], check=True, stdout=subprocess.DEVNULL)
            times = {k: statistics.median(run(program, folder, data, k) for _ in range(rounds))
                     for k in range(count + 1)}
            for k in range(1, count + 1):
                own = times[k] - times[0]
                per_row.setdefault(k, []).append(own / rows * 1e6)
                print("%8d  %4d  %9.3f  %9.3f  %12.3f" % (rows, k, times[k], own, own / rows * 1e6))
            print("%8d  %4d  %9.3f  (open, layout, save and print)" % (rows, 0, times[0]))
        for k, figures in per_row.items():
            print("command %d: time per row at 262,144 rows / at 32,768 rows = %.2f" % (k, figures[-1] / figures[0]))


if __name__ == "__main__":
    main()
