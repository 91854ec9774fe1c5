#!/usr/bin/python3
"""The impedance script's default circuit fit beside Levenberg-Marquardt alone, through the real program, on
the measured spectrum data/tests/data/EIS_CHI660E.DTA with the shipped model RandlesCpeWarburg.MDL:
`orvalis "/QC <file>||2"` (simplex, then Levenberg-Marquardt from its result, then Levenberg-Marquardt from
the model's start values) and `orvalis "/QC <file>||4"` (Levenberg-Marquardt alone), alternately (the order
reversed every round), 7 rounds, after one untimed run of each. Each run is timed whole and, within it, the
command itself: from the program's status "Ready" (the file open, laid out) to the fit's status, as the lines
arrive on its standard error (the program flushes each), which leaves out the start, the report and the save.
Prints the medians and the ratios default ÷ Levenberg-Marquardt alone, with the load average and the CPU.
With --beside, the same runs of a second build (an older commit's, or another compiler's) take turns with
them in every round, and the ratios this build ÷ that one are printed too.

    /usr/bin/python3 bench/circuits/measured_fit.py <build> [--beside=<other build>]
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..", "..")
ROUNDS = 7
SPECTRUM = os.path.join(ROOT, "data", "tests", "data", "EIS_CHI660E.DTA")


def run(build, command):
    """Seconds of the whole run and of the command within it, in a folder of its own."""
    with tempfile.TemporaryDirectory() as folder:
        data = os.path.join(folder, "data")
        runtime = os.path.join(folder, "run")
        os.makedirs(data)
        os.makedirs(runtime, mode=0o700)
        shutil.copy(SPECTRUM, data)
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", XDG_RUNTIME_DIR=runtime,
                   XDG_CONFIG_HOME=os.path.join(folder, "config"),
                   ORVALIS_APPDATA=os.path.join(build, "stage", "appdata"),
                   ORVALIS_DOCUMENTS=os.path.join(folder, "documents"),
                   DBUS_SESSION_BUS_ADDRESS="unix:path=" + os.path.join(folder, "no-bus"))
        start = time.perf_counter()
        program = subprocess.Popen([os.path.join(build, "bin", "orvalis"),
                                    "/QC %s||%d" % (os.path.join(data, os.path.basename(SPECTRUM)), command)],
                                   env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        ready = done = None
        for line in program.stderr:
            if b"Notify: Ready" in line:
                ready = time.perf_counter()
            elif b"Notify: " in line and ready is not None and done is None:
                done = time.perf_counter()
        status = program.wait(timeout=120)
        seconds = time.perf_counter() - start
        if status != 0 or ready is None or done is None:
            raise RuntimeError("orvalis ended with %d, or without the fit's status" % status)
        return seconds, done - ready


def cpu_model():
    with open("/proc/cpuinfo") as info:
        for line in info:
            if line.startswith("model name"):
                return line.split(":", 1)[1].strip()
    return "unknown"


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    build = os.path.abspath(args[0] if args else os.path.join(ROOT, "build"))
    other = next((a.split("=", 1)[1] for a in sys.argv[1:] if a.startswith("--beside=")), None)
    commands = [("default fit (||2)", 2), ("Levenberg-Marquardt alone (||4)", 4)]
    cases = [(label, command, build) for label, command in commands]
    if other:
        other = os.path.abspath(other)
        cases += [(label + ", beside", command, other) for label, command in commands]
    load = os.getloadavg()[0]
    whole = {label: [] for label, _, _ in cases}
    fit = {label: [] for label, _, _ in cases}
    for _, command, folder in cases:  # one untimed run each
        run(folder, command)
    for r in range(ROUNDS):
        for label, command, folder in (cases if r % 2 == 0 else list(reversed(cases))):
            seconds, command_seconds = run(folder, command)
            whole[label].append(seconds)
            fit[label].append(command_seconds)

    def ratio(a, b):
        return "| %s ÷ %s | %.2f | %.2f |" % (a, b, statistics.median(fit[a]) / statistics.median(fit[b]),
                                               statistics.median(whole[a]) / statistics.median(whole[b]))

    print("| orvalis on EIS_CHI660E.DTA | command, Ready to its status (median ms) | whole run (median ms) |")
    print("|---|---:|---:|")
    for label, _, _ in cases:
        print("| %s | %.1f | %.1f |" % (label, statistics.median(fit[label]) * 1e3, statistics.median(whole[label]) * 1e3))
    print(ratio(commands[0][0], commands[1][0]))
    if other:
        for label, _ in commands:
            print(ratio(label, label + ", beside"))
        print("beside: " + other)
    print("%d rounds, alternating; load average %.1f before, %.1f after, on %d CPUs (%s)"
          % (ROUNDS, load, os.getloadavg()[0], os.cpu_count(), cpu_model()))


if __name__ == "__main__":
    main()
