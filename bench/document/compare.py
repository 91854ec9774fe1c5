#!/usr/bin/python3
"""Times Save As and reopen of a compound document holding a 262,144-row, 9-column table (bench_zdata) beside
numpy writing the same float32 array with the same care (a new file beside the old one, flushed to disk, then
renamed into place) and reading it back, alternately in one run, 7 rounds each; prints the medians and the
ratios.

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


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    program = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "build-bench", "bin", "bench_zdata")
    array = (numpy.arange(ROWS, dtype=numpy.float32)[:, None] * 0.001
             + numpy.arange(COLUMNS, dtype=numpy.float32)[None, :]).astype(numpy.float32)
    ours_save, ours_open, peer_save, peer_open = [], [], [], []
    ours_save_cpu, ours_open_cpu, peer_save_cpu, peer_open_cpu = [], [], [], []
    size = 0
    with tempfile.TemporaryDirectory() as folder:
        for _ in range(ROUNDS):
            out = json.loads(subprocess.run([program, folder], check=True, capture_output=True, text=True).stdout)
            ours_save.append(out["save_ms"])
            ours_open.append(out["open_ms"])
            ours_save_cpu.append(out["save_cpu_ms"])
            ours_open_cpu.append(out["open_cpu_ms"])
            size = out["bytes"]
            s, o, s_cpu, o_cpu = numpy_round(folder, array)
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
    print(f"numpy {numpy.__version__}; load average {os.getloadavg()[0]:.1f} on {os.cpu_count()} CPUs")


if __name__ == "__main__":
    main()
