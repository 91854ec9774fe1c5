#!/usr/bin/python3
"""The 60-point Randles+CPE Levenberg-Marquardt fit of the analysis library beside
scipy.optimize.least_squares(method='lm') on the same spectrum, from the same starts, with the same weights
1/|Z|^2, run alternately in one run (bench/common/rounds.py): medians and the ratio. Each run is 10 fits.
Then the same fits as built beside the same program with the C library's AVX-512 routines turned off
(GLIBC_TUNABLES=glibc.cpu.hwcaps=-AVX512F,-AVX512VL,-AVX512BW), alternately in the same run.

    /usr/bin/python3 bench/circuits/compare.py <build>/bin/circuit_fit_bench
"""
import os
import sys

import numpy as np
from scipy.optimize import least_squares

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "common"))
import rounds  # noqa: E402

REFERENCE = os.path.join(HERE, "..", "..", "analysis", "circuit", "tests", "data", "randles_cpe_reference.txt")
FITS_PER_RUN = 10
NO_AVX512 = "glibc.cpu.hwcaps=-AVX512F,-AVX512VL,-AVX512BW"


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


def fits(points, start):
    def run():
        for _ in range(FITS_PER_RUN):
            result = scipy_fit(points, start)
        assert abs(result.x[1] / 249.876715 - 1) < 1e-6
    return run


def main():
    bench = sys.argv[1] if len(sys.argv) > 1 else "build-circuits/bin/circuit_fit_bench"
    points, rows = read_reference()
    served = rounds.Served(bench)
    rounds.compare(served, [
        ("LM fit, near start (10 fits)", "LmFitNear", "least_squares(method='lm')", fits(points, rows["start_near"])),
        ("LM fit, far start (10 fits)", "LmFitFar", "least_squares(method='lm')", fits(points, rows["start_far"])),
    ])
    # The same program with the C library's AVX-512 routines turned off, served beside it: whatever state
    # those routines leave in the vector unit, the fits as built should not be slower.
    env = dict(os.environ)
    env["GLIBC_TUNABLES"] = NO_AVX512 + ":" + rounds.WARM_MEMORY
    plain = rounds.Served(bench, env=env)
    print()
    rounds.compare(served, [
        ("LM fit, near start (10 fits)", "LmFitNear", "the same, " + NO_AVX512, rounds.ServedPeer(plain, "LmFitNear")),
        ("LM fit, far start (10 fits)", "LmFitFar", "the same, " + NO_AVX512, rounds.ServedPeer(plain, "LmFitFar")),
    ])
    print("ratio below 1: the build as it runs here is slower than with the C library's AVX-512 routines off")
    plain.close()
    served.close()


if __name__ == "__main__":
    main()
