"""Runs Orvalis and its peer alternately in one run and prints the medians and the ratio.

A benchmark program built on bench/common/BenchRounds.h is started once with --serve; each round asks it for
one run of each work and times the peer's Python call in between, the order of the two swapped every round,
so that both see the same state of a shared machine. The ratio is the peer's median time divided by
Orvalis's: above 1, Orvalis is faster.
"""
import os
import statistics
import subprocess
import sys
import time

ROUNDS = 7


class Served:
    """A benchmark program in --serve mode."""

    def __init__(self, program, *args):
        self.process = subprocess.Popen([program, "--serve", *args], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        text=True, bufsize=1)

    def run(self, name):
        """Runs the work once; its time in seconds and the peak of memory above its start in bytes."""
        self.process.stdin.write(name + "\n")
        self.process.stdin.flush()
        answer = self.process.stdout.readline().split()
        if not answer or answer[0] == "error":
            raise RuntimeError("%s: %s" % (name, " ".join(answer[1:]) or "no answer"))
        return float(answer[0]) / 1000.0, int(answer[1]) * 1024

    def close(self):
        self.process.stdin.close()
        self.process.wait()


def timed(call):
    start = time.perf_counter()
    call()
    return time.perf_counter() - start


def compare(served, pairs, rounds=ROUNDS):
    """pairs: (label, Orvalis work name, peer label, peer call). Prints a Markdown table; returns the rows."""
    for _, name, _, call in pairs:  # one untimed run each: preparation, caches, imports
        served.run(name)
        call()
    times = {name: ([], []) for _, name, _, _ in pairs}
    for r in range(rounds):
        for _, name, _, call in pairs:
            ours, theirs = times[name]
            if r % 2 == 0:
                ours.append(served.run(name)[0])
                theirs.append(timed(call))
            else:
                theirs.append(timed(call))
                ours.append(served.run(name)[0])
    rows = []
    print("| work | Orvalis median (ms) | peer | peer median (ms) | ratio (peer ÷ Orvalis) |")
    print("|---|---:|---|---:|---:|")
    for label, name, peer, _ in pairs:
        ours, theirs = (statistics.median(t) for t in times[name])
        rows.append((label, ours, peer, theirs, theirs / ours))
        print("| %s | %.2f | %s | %.2f | %.2f |" % (label, ours * 1e3, peer, theirs * 1e3, theirs / ours))
    print("%d rounds, alternating; load average %.1f on %d CPUs; OPENBLAS_CORETYPE %s" % (
        rounds, os.getloadavg()[0], os.cpu_count(), os.environ.get("OPENBLAS_CORETYPE", "unset")))
    sys.stdout.flush()
    return rows
