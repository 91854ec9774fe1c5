#!/usr/bin/python3
"""What the record-kind checks of the analysis scripts cost a large run: `orvalis` headless in QC mode (as
`./run` starts it) runs QC command 1 of the chronoamperometry script (the Cottrell analysis) on a transient of
262,144 rows, alternately with the scripts as they are and with the scripts of an earlier commit (by default
the one before the kind checks came: the first parent of the merge of the branch "recordkind"), packed by the
build's own packer, so that the one program runs both. Each round runs both, the order swapped every round,
pinned to one CPU. Prints per side the median wall time, CPU time (user + system) and system time, and the
ratios now / before.

    /usr/bin/python3 bench/families/kind_check.py [BUILD_DIR] [--rounds=N] [--cpu=K] [--rows=N] [--before=COMMIT]
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent.parent
FAMILY = "Chronoamperometry"


def option(name, default):
    prefix = "--%s=" % name
    return next((a[len(prefix):] for a in sys.argv[1:] if a.startswith(prefix)), default)


def before_commit():
    """The first parent of the merge of the branch that brought the kind checks."""
    merge = subprocess.run(["git", "-C", str(ROOT), "log", "--merges", "--format=%H", "--grep",
                            "^Merge branch 'recordkind'$"], check=True, capture_output=True, text=True).stdout.split()
    if not merge:
        sys.exit("no merge of the branch 'recordkind' in this history: name a commit with --before=")
    return merge[-1] + "^1"


def pack(build, folder, name, main, layout):
    """Packs the two modules into <folder>/<name>.ZScript with the build's packer."""
    (folder / "Main.js").write_text(main)
    (folder / "Layout.js").write_text(layout)
    out = folder / (name + ".ZScript")
    subprocess.run([str(build / "bin/orvalis_pack_script"), str(out), "ZScript", "Main=%s" % (folder / "Main.js"),
                    "Layout=%s" % (folder / "Layout.js")], check=True)
    return out


def git_text(commit, path):
    return subprocess.run(["git", "-C", str(ROOT), "show", "%s:%s" % (commit, path)], check=True,
                          capture_output=True, text=True).stdout


def run(program, cpu, folder, data, script):
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", XDG_RUNTIME_DIR=str(folder / "run"),
               XDG_CONFIG_HOME=str(folder / "config"), ORVALIS_APPDATA=str(folder / "appdata"),
               ORVALIS_DOCUMENTS=str(folder / "documents"),
               DBUS_SESSION_BUS_ADDRESS="unix:path=" + str(folder / "no-bus"))
    for stale in folder.glob(data.stem + ".*"):
        if stale != data:
            stale.unlink()
    start = time.perf_counter()
    child = subprocess.Popen(["taskset", "-c", str(cpu), str(program), "/QC %s|%s|1" % (data, script)], env=env,
                             stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    _, status, usage = os.wait4(child.pid, 0)
    wall = time.perf_counter() - start
    errors = child.stderr.read().decode(errors="replace")
    child.stderr.close()
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit("orvalis failed with %s: %s" % (script.name, errors[-2000:]))
    return wall, usage.ru_utime + usage.ru_stime, usage.ru_stime


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    build = Path(args[0] if args else ROOT / "build").resolve()
    rounds = int(option("rounds", "5"))
    cpu = int(option("cpu", "7"))
    rows = int(option("rows", "262144"))
    before = option("before", "") or before_commit()
    with tempfile.TemporaryDirectory() as tmp:
        folder = Path(tmp)
        (folder / "run").mkdir(mode=0o700)
        scripts = folder / "scripts"
        scripts.mkdir()
        now = pack(build, folder, FAMILY, (ROOT / "data/scripts" / FAMILY / "Main.js").read_text(),
                   (ROOT / "data/scripts/Shared/Layout.js").read_text())
        old = pack(build, folder, FAMILY + "Before", git_text(before, "data/scripts/%s/Main.js" % FAMILY),
                   git_text(before, "data/scripts/Shared/Layout.js"))
        sides = {"now": scripts / now.name, "before": scripts / old.name}
        now.rename(sides["now"])
        old.rename(sides["before"])
        data = folder / ("Chrono%d.DTA" % rows)
        subprocess.run(["/usr/bin/python3", str(ROOT / "tools/make_examples.py"), "--chrono-rows", str(rows),
                        str(data)], check=True, stdout=subprocess.DEVNULL)
        commit = subprocess.run(["git", "-C", str(ROOT), "rev-parse", "--short", "HEAD"], capture_output=True,
                                text=True).stdout.strip()
        model = next((line.split(":", 1)[1].strip() for line in open("/proc/cpuinfo") if line.startswith("model name")),
                     "?")
        print("commit %s, scripts before: %s; CPU %s, pinned to CPU %d; load average %.2f at the start"
              % (commit, before, model, cpu, os.getloadavg()[0]))
        program = build / "bin/orvalis"
        run(program, cpu, folder, data, sides["now"])  # untimed: the file and the program in the page cache
        times = {"now": [], "before": []}
        for r in range(rounds):
            order = ("now", "before") if r % 2 == 0 else ("before", "now")
            for side in order:
                times[side].append(run(program, cpu, folder, data, sides[side]))
        print("load average %.2f at the end; %d rounds, QC 1 of %d rows, medians:" % (os.getloadavg()[0], rounds, rows))
        medians = {}
        for side in ("before", "now"):
            wall, cpu_time, system = (statistics.median(t[i] for t in times[side]) for i in range(3))
            medians[side] = (wall, cpu_time, system)
            print("  %-6s wall %.3f s  CPU %.3f s  system %.3f s" % (side, wall, cpu_time, system))
        print("ratio now / before: wall %.3f, CPU %.3f" % (medians["now"][0] / medians["before"][0],
                                                           medians["now"][1] / medians["before"][1]))


if __name__ == "__main__":
    main()
