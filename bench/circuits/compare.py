#!/usr/bin/python3
"""Times the 60-point Randles+CPE Levenberg-Marquardt fit of the analysis library beside
scipy.optimize.least_squares(method='lm') on the same spectrum, from the same starts, with the same
weights 1/|Z|^2, in one run, and prints both. Times are processor times of this process (the machine
may be shared), per fit.

    /usr/bin/python3 bench/circuits/compare.py <build>/bin/circuit_fit_bench
"""
import json
import os
import subprocess
import sys
import time
import timeit

import numpy as np
from scipy.optimize import least_squares

HERE = os.path.dirname(os.path.abspath(__file__))
REFERENCE = os.path.join(HERE, "..", "..", "analysis", "circuit", "tests", "data", "randles_cpe_reference.txt")


def read_reference():
    points, rows = [], {}
    with open(REFERENCE) as f:
        for line in f:
            fields = line.split()
            if not fields or fields[0].startswith("#"):
                continue
            values = [float(v) for v in fields[1:]]
            if fields[0] == "point":
                points.append(values)
            else:
                rows[fields[0]] = np.array(values)
    return np.array(points, dtype=np.float32).astype(np.float64), rows


def scipy_fit(points, start):
    f, re, im, mod = points.T
    sw = 1.0 / mod
    w = 2j * np.pi * f

    def residuals(p):
        rs, rct, yo, a = p
        cpe = 1.0 / (yo * w ** a)
        z = rs + rct * cpe / (rct + cpe)
        return np.concatenate([sw * (re - z.real), sw * (im - z.imag)])

    return least_squares(residuals, start, method="lm")


def main():
    bench = sys.argv[1] if len(sys.argv) > 1 else "build-circuits-bench/bin/circuit_fit_bench"
    points, rows = read_reference()
    print("%-10s %-12s %12s %8s %14s" % ("start", "fit", "time [us]", "steps", "Rct"))
    scipy_us = {}
    for name in ("near", "far"):
        start = rows["start_" + name]
        r = scipy_fit(points, start)
        n = 200
        timer = timeit.Timer(lambda: scipy_fit(points, start), timer=time.process_time)
        t = min(timer.repeat(number=n, repeat=5)) / n * 1e6
        scipy_us[name] = t
        print("%-10s %-12s %12.1f %8d %14.9g" % (name, "scipy lm", t, r.nfev, r.x[1]))  # steps: model evaluations
    out = subprocess.run([bench, "--benchmark_format=json", "--benchmark_filter=LmFit",
                          "--benchmark_repetitions=5", "--benchmark_report_aggregates_only=true"],
                         check=True, capture_output=True, text=True).stdout
    for b in json.loads(out)["benchmarks"]:
        if b.get("aggregate_name") != "median":
            continue
        name = "near" if "Near" in b["run_name"] else "far"
        t = b["cpu_time"] if b["time_unit"] == "us" else b["cpu_time"] / 1000.0
        print("%-10s %-12s %12.1f %8d %14.9g   %.1fx faster than scipy" % (
            name, "Orvalis LM", t, int(b["steps"]), b["Rct"],
            scipy_us[name] / t))


if __name__ == "__main__":
    main()
