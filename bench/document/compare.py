#!/usr/bin/python3
"""Times Save As and reopen of a compound document holding a 262,144-row, 9-column table (bench_zdata) beside
numpy writing the same float32 array with the same care (a new file beside the old one, flushed to disk, then
renamed into place) and reading it back, alternately in one run, 7 rounds each; prints the medians and the
ratios. Both sides run in a fresh process each round (this script starts itself with --peer-round for numpy),
so both pay the page faults of fresh memory alike; the medians of those faults are printed beside the times.

    bench/document/compare.py [path/to/bench_zdata]

Builds nothing: build the benchmark first (see bench/document/README.md). Uses Debian's python3-numpy.
"""
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

import numpy

ROUNDS = 7
ROWS, COLUMNS = 262144, 9


def numpy_round(folder, array):
    path = os.path.join(folder, "peer.npy")
    temp = path + ".~saving"
    start, cpu = time.perf_counter(), time.process_time()
    with open(temp, "wb") as f:
        numpy.save(f, array)
        f.flush()
        os.fsync(f.fileno())
    os.replace(temp, path)
    fd = os.open(folder, os.O_RDONLY)
    os.fsync(fd)
    os.close(fd)
    saved, saved_cpu = time.perf_counter() - start, time.process_time() - cpu
    start, cpu = time.perf_counter(), time.process_time()
    back = numpy.load(path)
    opened, opened_cpu = time.perf_counter() - start, time.process_time() - cpu
    assert back.shape == (ROWS, COLUMNS)
    return saved * 1000, opened * 1000, saved_cpu * 1000, opened_cpu * 1000


def make_array():
    return (numpy.arange(ROWS, dtype=numpy.float32)[:, None] * 0.001
            + numpy.arange(COLUMNS, dtype=numpy.float32)[None, :]).astype(numpy.float32)


def peer_round(folder):
    """One round of the peer in this (fresh) process: prints its times and page faults as one JSON line."""
    import resource
    array = make_array()

    def faults():
        return resource.getrusage(resource.RUSAGE_SELF).ru_minflt

    before = faults()
    s, o, s_cpu, o_cpu = numpy_round(folder, array)
    total = faults() - before
    print(json.dumps({"save_ms": s, "open_ms": o, "save_cpu_ms": s_cpu, "open_cpu_ms": o_cpu, "faults": total}))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    program = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "build-bench", "bin", "bench_zdata")
    ours_save, ours_open, peer_save, peer_open = [], [], [], []
    ours_save_cpu, ours_open_cpu, peer_save_cpu, peer_open_cpu = [], [], [], []
    ours_faults, peer_faults = [], []
    size = 0
    with tempfile.TemporaryDirectory() as folder:
        for _ in range(ROUNDS):
            out = json.loads(subprocess.run([program, folder], check=True, capture_output=True, text=True).stdout)
            ours_save.append(out["save_ms"])
            ours_open.append(out["open_ms"])
            ours_save_cpu.append(out["save_cpu_ms"])
            ours_open_cpu.append(out["open_cpu_ms"])
            size = out["bytes"]
            ours_faults.append(out["save_faults"] + out["open_faults"])
            peer = json.loads(subprocess.run([sys.executable, os.path.abspath(__file__), "--peer-round", folder],
                                             check=True, capture_output=True, text=True).stdout)
            s, o, s_cpu, o_cpu = peer["save_ms"], peer["open_ms"], peer["save_cpu_ms"], peer["open_cpu_ms"]
            peer_faults.append(peer["faults"])
            peer_save.append(s)
            peer_open.append(o)
            peer_save_cpu.append(s_cpu)
            peer_open_cpu.append(o_cpu)
    med = statistics.median
    print(f"document: 262,144 rows x 9 columns, {size / 1e6:.1f} MB on disk; {ROUNDS} rounds, alternating")
    print(f"{'':<26}{'Orvalis (ms)':>14}{'numpy (ms)':>12}{'ratio':>8}")
    for name, ours, peer in (("Save As (new file, rename)", ours_save, peer_save), ("reopen", ours_open, peer_open),
                             ("Save As, CPU time", ours_save_cpu, peer_save_cpu),
                             ("reopen, CPU time", ours_open_cpu, peer_open_cpu)):
        print(f"{name:<26}{med(ours):>14.1f}{med(peer):>12.1f}{med(ours) / max(med(peer), 0.01):>7.1f}x")
    print(f"page faults of a save and reopen (median): Orvalis {med(ours_faults):.0f}, numpy {med(peer_faults):.0f}")
    print(f"numpy {numpy.__version__}; load average {os.getloadavg()[0]:.1f} on {os.cpu_count()} CPUs")


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "--peer-round":
        peer_round(sys.argv[2])
    else:
        main()
