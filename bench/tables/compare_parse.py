#!/usr/bin/python3
"""Times ZelvanTable.Parse (through the benchmark program) beside numpy.loadtxt and pandas.read_csv on the
same generated file of 262,144 Tab-led rows and 8 columns, in one run.

    bench/tables/compare_parse.py [path/to/bench_table_parse]

Builds nothing: build the benchmark first (see bench/tables/README.md). Uses Debian's python3-numpy and
python3-pandas.
"""
import json
import os
import subprocess
import sys
import tempfile
import time

import numpy
import pandas

REPEATS = 5


def best_of(read):
    times = []
    for _ in range(REPEATS):
        start = time.perf_counter()
        result = read()
        times.append(time.perf_counter() - start)
    return min(times), result


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    program = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "build-bench", "bin", "bench_table_parse")
    with tempfile.TemporaryDirectory() as folder:
        data = os.path.join(folder, "table.dta")
        out = subprocess.run([program, "--data-file=" + data, "--benchmark_format=json",
                              f"--benchmark_repetitions={REPEATS}", "--benchmark_min_time=0.5"],
                             check=True, capture_output=True, text=True).stdout
        # The best repetition, as the Python readers are given their best of REPEATS runs.
        runs = [b for b in json.loads(out)["benchmarks"] if b.get("run_type") == "iteration"]
        parse = min(runs, key=lambda b: b["real_time"])
        parse_s = parse["real_time"] / 1000.0  # the benchmark reports milliseconds

        columns = list(range(1, 9))  # the leading Tab makes an empty first field
        numpy_s, array = best_of(lambda: numpy.loadtxt(data, delimiter="\t", usecols=columns, dtype=numpy.float32))
        pandas_s, frame = best_of(lambda: pandas.read_csv(data, sep="\t", header=None, usecols=columns,
                                                          dtype=numpy.float32, engine="c"))
        assert array.shape == (262144, 8) and frame.shape == (262144, 8)
        size = os.path.getsize(data)

    print(f"file: 262,144 rows x 8 columns, {size / 1e6:.1f} MB")
    print(f"{'reader':<22}{'time (ms)':>12}{'MB/s':>10}{'vs Parse':>10}")
    for name, seconds in (("ZelvanTable.Parse", parse_s), ("pandas.read_csv", pandas_s), ("numpy.loadtxt", numpy_s)):
        print(f"{name:<22}{seconds * 1000:>12.1f}{size / 1e6 / seconds:>10.1f}{seconds / parse_s:>9.1f}x")
    print(f"best of {REPEATS} each; numpy {numpy.__version__}, pandas {pandas.__version__}; "
          f"load average {os.getloadavg()[0]:.1f} on {os.cpu_count()} CPUs")


if __name__ == "__main__":
    main()
