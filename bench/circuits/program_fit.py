#!/usr/bin/python3
"""The Levenberg-Marquardt fit of the impedance example through the real program: `orvalis "/QC <file>||4"`
(the fourth command of the impedance script) on data/examples/Impedance.DTA, headless, as built and with the C
library's AVX-512 routines turned off (GLIBC_TUNABLES=glibc.cpu.hwcaps=-AVX512F,-AVX512VL,-AVX512BW), the two
alternately, 7 rounds. The same with no command ("||0": open, report, save) is timed beside them: the fit is
a small part of a run, most of which is the program's start, the report and the save. Prints the medians and
the ratio as built ÷ without AVX-512.

    /usr/bin/python3 bench/circuits/program_fit.py <build>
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
NO_AVX512 = "glibc.cpu.hwcaps=-AVX512F,-AVX512VL,-AVX512BW"


def run(build, command, tunables):
    """Seconds of one run of the program, in a folder of its own."""
    with tempfile.TemporaryDirectory() as folder:
        data = os.path.join(folder, "data")
        runtime = os.path.join(folder, "run")
        os.makedirs(data)
        os.makedirs(runtime, mode=0o700)
        shutil.copy(os.path.join(ROOT, "data", "examples", "Impedance.DTA"), data)
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", XDG_RUNTIME_DIR=runtime,
                   XDG_CONFIG_HOME=os.path.join(folder, "config"),
                   ORVALIS_APPDATA=os.path.join(build, "stage", "appdata"),
                   ORVALIS_DOCUMENTS=os.path.join(folder, "documents"),
                   DBUS_SESSION_BUS_ADDRESS="unix:path=" + os.path.join(folder, "no-bus"))
        env.pop("GLIBC_TUNABLES", None)
        if tunables:
            env["GLIBC_TUNABLES"] = tunables
        start = time.perf_counter()
        done = subprocess.run([os.path.join(build, "bin", "orvalis"),
                               "/QC %s||%d" % (os.path.join(data, "Impedance.DTA"), command)],
                              env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=120)
        seconds = time.perf_counter() - start
        if done.returncode != 0:
            raise RuntimeError("orvalis ended with %d: %s" % (done.returncode, done.stderr.decode()[-400:]))
        return seconds


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build"))
    cases = [("fit (||4), as built", 4, None), ("fit (||4), no AVX-512", 4, NO_AVX512),
             ("no command (||0), as built", 0, None), ("no command (||0), no AVX-512", 0, NO_AVX512)]
    times = {label: [] for label, _, _ in cases}
    for _, command, tunables in cases:  # one untimed run each
        run(build, command, tunables)
    for r in range(ROUNDS):
        for label, command, tunables in (cases if r % 2 == 0 else list(reversed(cases))):
            times[label].append(run(build, command, tunables))
    med = {label: statistics.median(t) * 1e3 for label, t in times.items()}
    print("| run of orvalis on Impedance.DTA | median (ms) |")
    print("|---|---:|")
    for label, _, _ in cases:
        print("| %s | %.1f |" % (label, med[label]))
    print("| whole run ||4, as built ÷ no AVX-512 | %.2f |" % (med["fit (||4), as built"] / med["fit (||4), no AVX-512"]))
    print("%d rounds, alternating; load average %.1f on %d CPUs" % (ROUNDS, os.getloadavg()[0], os.cpu_count()))


if __name__ == "__main__":
    main()
