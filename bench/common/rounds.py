"""Runs Orvalis and its peer alternately in one run and prints the medians and the ratio.

A benchmark program built on bench/common/BenchRounds.h is started once with --serve; each round asks it for
one run of each work and times the peer's Python call in between, the order of the two swapped every round,
so that both see the same state of a shared machine. The ratio is the peer's median time divided by
Orvalis's: above 1, Orvalis is faster.

Both sides run with warm memory. The first touch of a fresh page costs a page fault (20-40 us a page on the
shared virtual machines these figures come from), and glibc hands large blocks back to the system on free and
maps them afresh on the next allocation, so a side that happens to reuse its blocks while the other maps new
ones wins by the faults alone (it made numpy, scipy and pandas look 5-30 times slower than they are). Importing
this module restarts the script once with GLIBC_TUNABLES that keep freed blocks of up to 32 MiB in each
process (the benchmark program inherits them), every work runs once untimed before the rounds, and the table
shows the median page faults of a run on each side, so a difference in memory conditions shows.
"""
import os
import resource
import statistics
import subprocess
import sys
import time

ROUNDS = 7

# glibc takes mmap_threshold up to 32 MiB (larger values are ignored); trim_threshold keeps freed memory.
WARM_MEMORY = "glibc.malloc.mmap_threshold=33554432:glibc.malloc.trim_threshold=4294967296"


def _restart_with_warm_memory():
    tunables = os.environ.get("GLIBC_TUNABLES", "")
    if WARM_MEMORY in tunables or os.environ.get("ORVALIS_BENCH_COLD_MEMORY"):
        return
    # Tunables set by the caller (glibc.cpu.hwcaps, say) stay.
    env = dict(os.environ, GLIBC_TUNABLES=tunables + ":" + WARM_MEMORY if tunables else WARM_MEMORY)
    sys.stdout.flush()
    os.execve(sys.executable, [sys.executable] + sys.argv, env)


_restart_with_warm_memory()


def minor_faults():
    return resource.getrusage(resource.RUSAGE_SELF).ru_minflt


class Served:
    """A benchmark program in --serve mode."""

    def __init__(self, program, *args, env=None):
        self.process = subprocess.Popen([program, "--serve", *args], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        text=True, bufsize=1, env=env)
        self.last_faults = 0

    def run(self, name):
        """Runs the work once; its time in seconds and the peak of memory above its start in bytes. The page
        faults of the run are kept in last_faults."""
        self.process.stdin.write(name + "\n")
        self.process.stdin.flush()
        answer = self.process.stdout.readline().split()
        if not answer or answer[0] == "error":
            raise RuntimeError("%s: %s" % (name, " ".join(answer[1:]) or "no answer"))
        self.last_faults = int(answer[2]) if len(answer) > 2 else 0
        return float(answer[0]) / 1000.0, int(answer[1]) * 1024

    def close(self):
        self.process.stdin.close()
        self.process.wait()


class ServedPeer:
    """A peer that runs inside the benchmark program itself: timed and counted there, like Orvalis's work."""

    def __init__(self, served, name):
        self.served, self.name = served, name
        self.seconds = self.faults = 0

    def __call__(self):
        self.seconds = self.served.run(self.name)[0]
        self.faults = self.served.last_faults


def timed(call):
    """The call's time in seconds and its page faults."""
    faults = minor_faults()
    start = time.perf_counter()
    call()
    seconds = time.perf_counter() - start
    faults = minor_faults() - faults
    if isinstance(call, ServedPeer):
        return call.seconds, call.faults
    return seconds, faults


def compare(served, pairs, rounds=ROUNDS):
    """pairs: (label, Orvalis work name, peer label, peer call). Prints a Markdown table; returns the rows."""
    for _, name, _, call in pairs:  # one untimed run each: preparation, caches, imports, memory
        served.run(name)
        call()
    times = {name: ([], [], [], []) for _, name, _, _ in pairs}

    def ours_once(name):
        seconds = served.run(name)[0]
        times[name][0].append(seconds)
        times[name][2].append(served.last_faults)

    def theirs_once(name, call):
        seconds, faults = timed(call)
        times[name][1].append(seconds)
        times[name][3].append(faults)

    for r in range(rounds):
        for _, name, _, call in pairs:
            if r % 2 == 0:
                ours_once(name)
                theirs_once(name, call)
            else:
                theirs_once(name, call)
                ours_once(name)
    rows = []
    print("| work | Orvalis median (ms) | faults | peer | peer median (ms) | faults | ratio (peer ÷ Orvalis) |")
    print("|---|---:|---:|---|---:|---:|---:|")
    for label, name, peer, _ in pairs:
        ours, theirs, our_faults, their_faults = (statistics.median(t) for t in times[name])
        rows.append((label, ours, peer, theirs, theirs / ours))
        print("| %s | %.2f | %d | %s | %.2f | %d | %.2f |" % (label, ours * 1e3, our_faults, peer, theirs * 1e3,
                                                            their_faults, theirs / ours))
    print("%d rounds, alternating; load average %.1f on %d CPUs; OPENBLAS_CORETYPE %s; GLIBC_TUNABLES %s" % (
        rounds, os.getloadavg()[0], os.cpu_count(), os.environ.get("OPENBLAS_CORETYPE", "unset"),
        os.environ.get("GLIBC_TUNABLES", "unset")))
    print("faults: median minor page faults of one run")
    sys.stdout.flush()
    return rows
