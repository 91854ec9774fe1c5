#!/usr/bin/python3
"""Every family command and the circuit fits of two commits, side by side on one machine.

    /usr/bin/python3 bench/families/side_by_side.py --old=COMMIT [--new=HEAD] [--rounds=3]
        [--sizes=5000,20000,262144] [--cpu=7] [--timeout=900] [--skip=FAMILY:K:SIZE,...] [--families=A,B]
        [--work=/tmp/orvalis-side-by-side] [--jobs=3] [--circuit-rounds=11] [--no-circuits] [--quick]
        [--short-rounds=15]
    /usr/bin/python3 bench/families/side_by_side.py --table=<work>/side-by-side-OLD-NEW-cpuN.json

Each commit gets a clean worktree of its own under the work folder (`git worktree add --detach`, kept for the
next run, whose build then only checks that it is current). The newer commit is built as `./run` builds it
(its own `tools/build.sh build`, the standard options); the older one by its own tools/build.sh with the
compiler, build type and flags that build got (read from its CMakeCache.txt), so that both sides have the same
compiler whatever the older commit's standard was. `circuit_fit_bench` is built beside each, in build-bench,
with the same compiler and flags and -DORVALIS_BENCH=ON (only that target); the compiler cache is the one
tools/build.sh uses.

The records (bench/families/records.py) are written once into the work folder and both programs read the same
files: every family at each size (rows per table; voltammetry and cycling 3 tables of that many rows), the
impedance example and the measured spectrum data/tests/data/EIS_CHI660E.DTA. For each record the program runs
headless in QC mode as `./run` starts it, `orvalis "/QC <file>||K"`, K = 0 (open, lay out, save and print: the
baseline) and every command K of the family's menu, each run on a fresh copy of the file in a folder of its own
(the run writes its document and report beside it), both builds' runs alternately, the order swapped every
round, pinned to the given CPUs, in a fresh process each (the C library's defaults for memory: both sides pay
the faults of fresh pages alike), with a timeout (a run past it is killed and reported "timeout"; the side is
not run again at that size). --skip leaves a command out at a size on both sides (K 0 leaves out the record).
A command whose runs took under 2 s on both sides (the median of the rounds) is then run again until it has
--short-rounds rounds: a run of a second moves most with the machine's state, and more rounds cost little.

Prints a Markdown table: per family, command and size the median time of a whole run on each side and new ÷ old,
that ratio paired (the median of each round's ratio: the two runs of a round follow one another), the command's
own time (a run's median less the baseline's) on each side and its ratio, the exit statuses and the peak memory;
a paired ratio above 1.10, a command's own time that grew by 10 % and more than 0.1 s and any difference in exit
status are flagged. Then the circuit fits (bench/circuits/side_by_side.py): old against new
and new against the same program with the C library's AVX-512 routines off. The machine (lscpu), the load
(uptime) at the start and the end, the commits and the compiler head the output; the table is also written to
<work>/side-by-side-<old>-<new>-cpu<CPUs>.md and every run's figures to a .json beside it; --table prints the
report of such a .json again.

--quick: one round, 5,000 rows, 3 rounds of the circuit fits: a check that everything works.
"""
import json
import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent.parent
sys.dont_write_bytecode = True
sys.path.insert(0, str(Path(__file__).resolve().parent))
import records  # noqa: E402

FAMILIES = ("Polarization", "CyclicVoltammetry", "Chronoamperometry", "BatteryCycling", "Impedance")
SIDES = ("old", "new")
# The compiler cache as tools/build.sh sets it (the same cache for every checkout, paths relative to the tree).
CCACHE = {"CCACHE_DIR": str(Path.home() / ".cache/orvalis-ccache"), "CCACHE_DEPEND": "true",
          "CCACHE_SLOPPINESS": "pch_defines,time_macros,include_file_mtime,include_file_ctime",
          "CCACHE_NOHASHDIR": "true", "CCACHE_PCH_EXTSUM": "true"}
# What the older side takes over from the newer side's build folder, besides the compilers.
CARRIED = ("CMAKE_BUILD_TYPE", "CMAKE_C_FLAGS", "CMAKE_CXX_FLAGS", "CMAKE_C_FLAGS_%s", "CMAKE_CXX_FLAGS_%s",
           "ORVALIS_WERROR", "ORVALIS_LINKER")


def option(name, default):
    prefix = "--%s=" % name
    return next((a[len(prefix):] for a in sys.argv[1:] if a.startswith(prefix)), default)


def flag(name):
    return ("--" + name) in sys.argv[1:]


def git(*args, cwd=ROOT):
    return subprocess.run(["git", "-C", str(cwd), *args], check=True, capture_output=True, text=True).stdout.strip()


def say(text):
    print(text, file=sys.stderr, flush=True)


# ---------------------------------------------------------------- builds

def worktree(work, commit):
    """A clean worktree of the commit under the work folder (made once, then reused)."""
    tree = work / commit[:12]
    if not (tree / ".git").exists():
        say("worktree %s" % tree)
        git("worktree", "add", "--detach", str(tree), commit)
    elif git("rev-parse", "HEAD", cwd=tree) != commit or git("status", "--porcelain", "--untracked-files=no", cwd=tree):
        sys.exit("%s is not a clean checkout of %s: remove it (git worktree remove --force %s)" % (tree, commit, tree))
    return tree


def cache_entries(build):
    """The CMake cache of a build folder: {name: (type, value)}."""
    entries = {}
    for line in (build / "CMakeCache.txt").read_text().splitlines():
        m = re.match(r"^([A-Za-z_0-9]+):([A-Z]+)=(.*)$", line)
        if m:
            entries[m.group(1)] = (m.group(2), m.group(3))
    return entries


def build_side(tree, jobs, compilers=None, options=()):
    """Builds tree/build with the tree's own tools/build.sh: its standard options when compilers is None, else
    with those compilers and options. Logs to tree/build.log."""
    env = dict(os.environ, ORVALIS_JOBS=str(jobs))
    command = ["tools/build.sh", "build"]
    if compilers:
        env.update(CC=compilers[0], CXX=compilers[1])
        command += list(options)
    say("building %s: %s" % (tree.name, " ".join(command)))
    with open(tree / "build.log", "w") as log:
        done = subprocess.run(command, cwd=tree, env=env, stdout=log, stderr=subprocess.STDOUT)
    if done.returncode != 0:
        sys.exit("the build of %s failed: see %s" % (tree.name, tree / "build.log"))


def build_bench(tree, jobs, compilers, options):
    """circuit_fit_bench in tree/build-bench, with the compilers and options of the product build."""
    env = dict(os.environ, CC=compilers[0], CXX=compilers[1], CCACHE_BASEDIR=str(tree), **CCACHE)
    folder = tree / "build-bench"
    with open(tree / "build-bench.log", "w") as log:
        for command in (["cmake", "-S", ".", "-B", str(folder), "-G", "Ninja", *options, "-DORVALIS_BENCH=ON"],
                        ["cmake", "--build", str(folder), "-j", str(jobs), "--target", "circuit_fit_bench"]):
            if subprocess.run(command, cwd=tree, env=env, stdout=log, stderr=subprocess.STDOUT).returncode != 0:
                sys.exit("the benchmark build of %s failed: see %s" % (tree.name, tree / "build-bench.log"))
    return folder / "bin/circuit_fit_bench"


def build_both(work, commits, jobs):
    """Builds both sides; returns ({side: tree}, {side: circuit_fit_bench}, a line naming compiler and options)."""
    trees = {side: worktree(work, commits[side]) for side in SIDES}
    build_side(trees["new"], jobs)
    cache = cache_entries(trees["new"] / "build")
    compilers = (cache["CMAKE_C_COMPILER"][1], cache["CMAKE_CXX_COMPILER"][1])
    carried = [name.replace("%s", cache["CMAKE_BUILD_TYPE"][1].upper()) for name in CARRIED]
    options = ["-D%s:%s=%s" % (name, cache[name][0], cache[name][1]) for name in carried if name in cache]
    build_side(trees["old"], jobs, compilers, options)
    old_compiler = cache_entries(trees["old"] / "build")["CMAKE_CXX_COMPILER"][1]
    if old_compiler != compilers[1]:
        sys.exit("%s was configured before with %s, not %s: remove its build folder" % (trees["old"], old_compiler,
                                                                                     compilers[1]))
    benches = {side: build_bench(trees[side], jobs, compilers, options) for side in SIDES}
    version = subprocess.run([compilers[1], "--version"], capture_output=True, text=True).stdout.splitlines()[0]
    return trees, benches, "%s (%s); %s" % (compilers[1], version, " ".join(options))


# ---------------------------------------------------------------- the runs

def menu(tree, family):
    """The captions of the family script's menu commands, in QC order."""
    text = (tree / "data/scripts" / family / "Main.js").read_text()
    block = re.search(r"const Commands = \[(.*?)\n\];", text, re.S).group(1)
    return [c.replace("&", "") for c in re.findall(r"caption: '([^']*)'", block)]


class Runner:
    """Runs one build's program headless in QC mode, as ./run starts it, pinned and with a timeout."""

    def __init__(self, build, cpus, timeout, scratch):
        self.program = build / "bin/orvalis"
        self.build, self.cpus, self.timeout, self.scratch = build, cpus, timeout, scratch
        self.last_errors = ""

    def run(self, record, k):
        """(wall s, CPU s, peak resident MB, status): status the exit status, or "timeout"."""
        folder = Path(tempfile.mkdtemp(dir=self.scratch))
        try:
            (folder / "run").mkdir(mode=0o700)
            data = folder / record.name
            shutil.copyfile(record, data)
            env = {k: v for k, v in os.environ.items() if k != "GLIBC_TUNABLES"}
            env.update(QT_QPA_PLATFORM="offscreen", XDG_RUNTIME_DIR=str(folder / "run"),
                       XDG_CONFIG_HOME=str(folder / "config"),
                       ORVALIS_APPDATA=str(self.build / "stage/appdata"),
                       ORVALIS_DOCUMENTS=str(self.build / "stage/documents"),
                       DBUS_SESSION_BUS_ADDRESS="unix:path=" + str(folder / "no-bus"))
            with open(folder / "stderr.txt", "wb") as errors:
                start = time.perf_counter()
                # Through GNU time for the peak memory: Linux carries the peak of the forking process into its
                # child's, and this script's is larger than a small run's.
                child = subprocess.Popen(["/usr/bin/time", "-f", "%M", "-o", str(folder / "peak.txt"), "taskset",
                                          "-c", self.cpus, str(self.program), "/QC %s||%d" % (data, k)],
                                         env=env, cwd=folder, stdout=subprocess.DEVNULL, stderr=errors,
                                         start_new_session=True)
                expired = threading.Event()

                def stop():
                    expired.set()
                    os.killpg(child.pid, signal.SIGKILL)

                timer = threading.Timer(self.timeout, stop)
                timer.start()
                _, status, usage = os.wait4(child.pid, 0)
                wall = time.perf_counter() - start
                timer.cancel()
                child.returncode = os.waitstatus_to_exitcode(status)
            code = "timeout" if expired.is_set() else child.returncode
            if code != 0:
                self.last_errors = (folder / "stderr.txt").read_text(errors="replace")[-1500:]
            peak = (folder / "peak.txt").read_text().split() if (folder / "peak.txt").exists() else []
            peak_mb = int(peak[-1]) / 1024.0 if peak and peak[-1].isdigit() else float("nan")
            return wall, usage.ru_utime + usage.ru_stime, peak_mb, code
        finally:
            shutil.rmtree(folder, ignore_errors=True)


def parse_skips(text):
    """--skip=Polarization:1:262144,... -> {(family, k, size)}; size may be a spectrum's name."""
    skips = set()
    for item in filter(None, text.split(",")):
        family, k, size = item.split(":")
        skips.add((family, int(k), int(size) if size.isdigit() else size))
    return skips


def measure(items, runners, rounds, skips, short_rounds=0, short=2.0):
    """items: [(family, size, k, record)]. Runs them alternately; returns {(family, size, k): {side: [runs]}}.
    Then a command whose runs took under `short` seconds on both sides is run again, round by round, until it
    has short_rounds rounds: its figures move most with the machine's state, and more rounds cost little."""
    results = {(f, s, k): {side: [] for side in SIDES} for f, s, k, _ in items}
    timed_out = set()

    def run_round(r, chosen):
        order = SIDES if r % 2 == 0 else SIDES[::-1]
        for family, size, k, record in chosen:
            for side in order:
                if (family, size, k, side) in timed_out:
                    continue
                outcome = runners[side].run(record, k)
                results[(family, size, k)][side].append(outcome)
                if outcome[3] == "timeout":
                    timed_out.add((family, size, k, side))
                if outcome[3] != 0:
                    say("  %s %s %s QC %d: exit %s: %s" % (side, family, size, k, outcome[3],
                                                            runners[side].last_errors.strip()[-300:]))
            say("  %s %s QC %d: %s" % (family, size, k, ", ".join(
                "%s %.2f s" % (side, results[(family, size, k)][side][-1][0]) for side in SIDES
                if len(results[(family, size, k)][side]) > r)))

    chosen = [item for item in items if (item[0], item[2], item[1]) not in skips and (item[0], 0, item[1]) not in skips]
    for r in range(rounds):
        started = time.time()
        run_round(r, chosen)
        say("round %d of %d done in %.0f s, load average %.1f" % (r + 1, rounds, time.time() - started,
                                                                 os.getloadavg()[0]))

    def short_run(item):
        sides = results[(item[0], item[1], item[2])]
        return all(sides[side] and all(run[3] == 0 for run in sides[side]) and
                   statistics.median(run[0] for run in sides[side]) < short for side in SIDES)

    again = [item for item in chosen if short_run(item)]
    for r in range(rounds, short_rounds):
        started = time.time()
        run_round(r, again)
        say("round %d of %d of the %d commands under %.0f s done in %.0f s" % (r + 1, short_rounds, len(again), short,
                                                                            time.time() - started))
    return results


# ---------------------------------------------------------------- the report

def summary(runs):
    """(median wall, median peak MB, statuses text, timed out) of one side's runs of one command."""
    if not runs:
        return None
    statuses = sorted({str(run[3]) for run in runs})
    timed_out = "timeout" in statuses
    finished = [run for run in runs if run[3] != "timeout"]
    wall = statistics.median(run[0] for run in finished) if finished else None
    peak = statistics.median(run[2] for run in finished) if finished else float("nan")
    return wall, peak, "/".join(statuses), timed_out


def paired(old_runs, new_runs):
    """The median over the rounds of new ÷ old, each round's two runs taken one after the other (a round where
    either side timed out or did not run left out), or None. The machine's state (other guests of the host, its
    clock) moves a run of a second by 10-25 % from minute to minute; the two runs of a round see the same state."""
    ratios = [n[0] / o[0] for o, n in zip(old_runs, new_runs)
              if o[3] != "timeout" and n[3] != "timeout" and o[0] > 0]
    return statistics.median(ratios) if ratios else None


def seconds(summary_, timeout):
    if summary_ is None:
        return "skipped"
    wall, _, _, timed_out = summary_
    if timed_out:
        return "> %d (timeout)" % timeout
    return "%.3f" % wall


def table(results, captions, timeout):
    lines = ["| family | command | rows | old (s) | new (s) | new ÷ old | new ÷ old, paired | command old (s) | "
             "command new (s) | command new ÷ old | exit old / new | peak MB old / new | flag |",
             "|---|---|---:|---:|---:|---:|---:|---:|---:|---:|---|---|---|"]
    flagged = 0
    for (family, size, k), sides in results.items():
        if k == 0:
            continue
        s = {side: summary(sides[side]) for side in SIDES}
        base = {side: summary(results[(family, size, 0)][side]) for side in SIDES}
        rows = ("{:,}".format(size) + (" × 3" if family in ("CyclicVoltammetry", "BatteryCycling") else "")
                if isinstance(size, int) else size)
        cells = [family, captions[family][k - 1] if k <= len(captions[family]) else "QC %d" % k, rows,
                 seconds(s["old"], timeout), seconds(s["new"], timeout)]
        notes = []
        both = all(s[side] and s[side][0] is not None for side in SIDES)
        pair = paired(sides["old"], sides["new"])
        if both:
            ratio = s["new"][0] / s["old"][0]
            cells += ["%.2f" % ratio, "%.2f" % pair if pair is not None else "—"]
            if (pair if pair is not None else ratio) > 1.10:
                notes.append("**slower**")
        elif s["new"] and s["new"][3] and s["old"] and s["old"][0] is not None:
            cells += ["> %.1f" % (timeout / s["old"][0]), "—"]
            notes.append("**timeout**")
        else:
            cells += ["—", "—"]
        own = {}
        for side in SIDES:
            if s[side] and s[side][0] is not None and base[side] and base[side][0] is not None:
                own[side] = s[side][0] - base[side][0]
        cells += ["%.3f" % own[side] if side in own else "—" for side in SIDES]
        if len(own) == 2 and min(own.values()) > 0:
            own_ratio = own["new"] / own["old"]
            cells.append("%.2f" % own_ratio)
            if own_ratio > 1.10 and own["new"] - own["old"] > 0.1 and "**slower**" not in notes:
                notes.append("**command slower**")
        else:
            cells.append("—")
        statuses = [s[side][2] if s[side] else "—" for side in SIDES]
        cells.append(" / ".join(statuses))
        if s["old"] and s["new"] and statuses[0] != statuses[1]:
            notes.append("**exit differs**")
        cells.append(" / ".join("%.0f" % s[side][1] if s[side] and s[side][1] == s[side][1] else "—"
                                for side in SIDES))
        cells.append(" ".join(notes))
        flagged += bool(notes)
        lines.append("| " + " | ".join(cells) + " |")
    return lines, flagged


def machine():
    fields = {}
    for line in subprocess.run(["lscpu"], capture_output=True, text=True).stdout.splitlines():
        name, _, value = line.partition(":")
        fields[name.strip()] = value.strip()
    return "%s, %s CPUs (%s threads per core, %s cores per socket, %s sockets)" % (
        fields.get("Model name", "?"), fields.get("CPU(s)", "?"), fields.get("Thread(s) per core", "?"),
        fields.get("Core(s) per socket", "?"), fields.get("Socket(s)", "?"))


def uptime():
    return subprocess.run(["uptime"], capture_output=True, text=True).stdout.strip()


def main():
    if option("table", ""):
        return table_of(option("table", ""))
    quick = flag("quick")
    old = option("old", "")
    if not old:
        sys.exit(__doc__)
    commits = {"old": git("rev-parse", "--verify", old + "^{commit}"),
               "new": git("rev-parse", "--verify", option("new", "HEAD") + "^{commit}")}
    rounds = 1 if quick else int(option("rounds", "3"))
    sizes = (5000,) if quick else tuple(int(s) for s in option("sizes", "5000,20000,262144").split(","))
    cpus = option("cpu", "7")
    timeout = int(option("timeout", "900"))
    skips = parse_skips(option("skip", ""))
    families = tuple(option("families", ",".join(FAMILIES)).split(","))
    jobs = int(option("jobs", "3"))
    work = Path(option("work", "/tmp/orvalis-side-by-side")).resolve()
    work.mkdir(parents=True, exist_ok=True)
    began = time.time()
    load_start = uptime()

    trees, benches, compiler = build_both(work, commits, jobs)
    say("writing the records")
    written = records.write_records(work / ("records-" + "-".join(map(str, sizes))), sizes)
    captions = {f: menu(trees["new"], f) for f in families}
    old_captions = {f: menu(trees["old"], f) for f in families}
    items = []
    for family in families:
        labels = [label for (f, label) in written if f == family]
        for label in labels:
            for k in range(len(captions[family]) + 1):
                items.append((family, label, k, written[(family, label)]))
    scratch = work / "runs"
    scratch.mkdir(exist_ok=True)
    runners = {side: Runner(trees[side] / "build", cpus, timeout, scratch) for side in SIDES}
    for side in SIDES:  # untimed: the programs and their libraries into the page cache
        runners[side].run(written[("Impedance", "Impedance")], 0)
    measure_start = time.time()
    short_rounds = 0 if quick else int(option("short-rounds", "15"))
    results = measure(items, runners, rounds, skips, short_rounds)
    measured = time.time() - measure_start
    circuits = []
    if not flag("no-circuits"):
        say("circuit fits")
        done = subprocess.run(["taskset", "-c", cpus, "/usr/bin/python3", str(ROOT / "bench/circuits/side_by_side.py"),
                               str(benches["old"]), str(benches["new"]),
                               "--rounds=%s" % ("3" if quick else option("circuit-rounds", "11"))],
                              capture_output=True, text=True)
        circuits = done.stdout.strip().splitlines() or ["circuit fits failed: " + done.stderr.strip()[-1000:]]
    load_end = uptime()

    short = {side: commits[side][:7] for side in SIDES}
    head = ["Side by side: old %s, new %s (%s)." % (short["old"], short["new"], git("log", "-1", "--format=%s",
                                                                                   commits["new"])[:80]),
            "Machine: %s; runs pinned to CPU %s." % (machine(), cpus),
            "Load at the start: %s" % load_start,
            "Load at the end:   %s" % load_end,
            "Build: %s." % compiler,
            "Family commands: %d round%s (%s), old and new alternately (order swapped every round), a fresh process "
            "and a fresh copy of the record each run, timeout %d s; medians of whole runs of "
            "`orvalis \"/QC <file>||K\"`; \"command\": the run less the run with K = 0 (open, lay out, save, print). "
            "%.0f min of runs." % (rounds, "" if rounds == 1 else "s",
                                   "%d for a command whose runs took under 2 s" % short_rounds
                                   if short_rounds > rounds else "every command", timeout, measured / 60)]
    for family in families:
        if old_captions[family] != captions[family]:
            head.append("The menu of %s differs: old %s, new %s." % (family, old_captions[family], captions[family]))
    if skips:
        head.append("Skipped: %s." % ", ".join("%s QC %d at %s" % s for s in sorted(skips, key=str)))
    saved = {"commits": commits, "rounds": rounds, "timeout": timeout, "cpus": cpus, "head": head,
             "captions": captions, "circuits": circuits,
             "runs": [{"family": f, "size": s, "k": k, **{side: runs[side] for side in SIDES}}
                      for (f, s, k), runs in results.items()]}
    text = report(saved) + "\nWhole run: %.0f min.\n" % ((time.time() - began) / 60)
    print(text)
    # one pair of files per CPU list, so that runs pinned to other CPUs at the same time keep theirs
    name = work / ("side-by-side-%s-%s-cpu%s" % (short["old"], short["new"], cpus.replace(",", "_")))
    name.with_suffix(".md").write_text(text)
    name.with_suffix(".json").write_text(json.dumps(saved, indent=1))
    say("written: %s.md and .json" % name)


def report(saved):
    """The Markdown report of a run as saved (main; a .json of an earlier run: --table)."""
    results = {(r["family"], r["size"], r["k"]): {side: [tuple(run) for run in r[side]] for side in SIDES}
               for r in saved["runs"]}
    lines, flagged = table(results, saved["captions"], saved["timeout"])
    out = saved.get("head", []) + [""] + lines + [
        "", "%d line%s flagged (new ÷ old, paired, above 1.10, the command's own time by 10 %% and 0.1 s, or a "
        "different exit status). \"paired\": the median of each round's ratio of its two runs, one after the other."
        % (flagged, "" if flagged == 1 else "s")]
    if saved.get("circuits"):
        out += ["", "Circuit fits (`circuit_fit_bench`, both builds and the new one with AVX-512 routines off, "
                "alternately):", ""] + saved["circuits"]
    return "\n".join(out) + "\n"


def table_of(path):
    """--table=FILE.json: the report of a saved run again (a run saved without its captions or head reads the
    captions from the worktree of its newer commit under the work folder)."""
    saved = json.loads(Path(path).read_text())
    if "captions" not in saved:
        work = Path(option("work", "/tmp/orvalis-side-by-side")).resolve()
        tree = work / saved["commits"]["new"][:12]
        saved["captions"] = {f: menu(tree, f) for f in {r["family"] for r in saved["runs"]}}
        saved["head"] = ["Saved run %s: %d rounds, runs pinned to CPU %s." % (path, saved["rounds"], saved["cpus"])]
    print(report(saved))


if __name__ == "__main__":
    main()
