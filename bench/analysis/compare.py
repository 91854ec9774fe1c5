#!/usr/bin/python3
"""Runs the analysis benchmarks and the same work in numpy/scipy, and prints them side by side.

    /usr/bin/python3 bench/analysis/compare.py [path/to/analysis_bench]

The default binary is build-analysis-bench/bin/analysis_bench under the repository.
"""
import json
import math
import os
import subprocess
import sys
import timeit

import numpy as np
from scipy import signal

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
BINARY = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build-analysis-bench", "bin", "analysis_bench")


def best_ms(f, repeat=7):
    f()
    return min(timeit.repeat(f, number=1, repeat=repeat)) * 1e3


def python_side():
    rng = np.random.default_rng(1)
    y = np.sin(np.arange(1_000_000) * 1e-3) + 0.1 * rng.standard_normal(1_000_000)
    x19 = y[: 1 << 19].copy()
    f = np.logspace(-2, 5, 60)
    z = 10 + 100 / (1 + 100 * 2e-5 * (2j * np.pi * f) ** 0.85)
    w = 1 / np.abs(z) ** 2
    tcs = np.logspace(-6, 2, 20)
    om = 2 * np.pi * f

    def kk():
        re = [np.ones_like(om), np.zeros_like(om)] + [1 / (1 + (om * t) ** 2) for t in tcs] + [np.zeros_like(om)]
        im = [np.zeros_like(om), -1 / om] + [-(om * t) / (1 + (om * t) ** 2) for t in tcs] + [om]
        a = np.vstack([np.column_stack(re), np.column_stack(im)]) * np.sqrt(np.concatenate([w, w]))[:, None]
        np.linalg.lstsq(a, np.concatenate([z.real, z.imag]) * np.sqrt(np.concatenate([w, w])), rcond=None)

    return {
        "SavitzkyGolaySmooth1e6": ("scipy.signal.savgol_filter(y, 11, 2)", best_ms(lambda: signal.savgol_filter(y, 11, 2))),
        "RealFft2e19": ("numpy.fft.fft(x) of 2^19 reals", best_ms(lambda: np.fft.fft(x19))),
        "KramersKronig60": ("numpy.linalg.lstsq of the weighted design matrix", best_ms(kk, 50)),
    }


def native_side():
    out = subprocess.run([BINARY, "--benchmark_format=json", "--benchmark_repetitions=3",
                          "--benchmark_report_aggregates_only=true"], check=True, capture_output=True, text=True).stdout
    results = {}
    for b in json.loads(out)["benchmarks"]:
        if b.get("aggregate_name") != "median":
            continue
        scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b["time_unit"]]
        results[b["run_name"]] = b["real_time"] * scale
    return results


def main():
    native = native_side()
    python = python_side()
    print("| work | Orvalis (ms) | numpy/scipy | numpy/scipy (ms) | ratio |")
    print("|---|---:|---|---:|---:|")
    for name, ms in native.items():
        if name in python:
            label, ref = python[name]
            print("| %s | %.3f | %s | %.3f | %.2f |" % (name, ms, label, ref, ms / ref))
        else:
            print("| %s | %.3f | | | |" % (name, ms))


if __name__ == "__main__":
    main()
