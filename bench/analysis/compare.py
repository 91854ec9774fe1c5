#!/usr/bin/python3
"""The analysis benchmarks beside the same work in numpy/scipy, run alternately in one run
(bench/common/rounds.py): medians and the ratio (peer ÷ Orvalis, above 1 Orvalis is faster); then the
medians of the works that have no peer.

    env -u OPENBLAS_CORETYPE -u OPENBLAS_L2_SIZE /usr/bin/python3 bench/analysis/compare.py [path/to/analysis_bench]

The default binary is build-analysis-bench/bin/analysis_bench under the repository.
"""
import os
import statistics
import sys

import numpy as np
from scipy import signal

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "common"))
import rounds  # noqa: E402

ROOT = os.path.join(HERE, "..", "..")
BINARY = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build-analysis-bench", "bin", "analysis_bench")


def peers():
    rng = np.random.default_rng(1)
    y = np.sin(np.arange(1_000_000) * 1e-3) + 0.1 * rng.standard_normal(1_000_000)
    # The table column as the table holds it: 32-bit floats, 262,144 rows.
    column = y[:262_144].astype(np.float32)
    x19 = y[: 1 << 19].copy()
    f = np.logspace(-2, 5, 60)
    z = 10 + 100 / (1 + 100 * 2e-5 * (2j * np.pi * f) ** 0.85)
    w = 1 / np.abs(z) ** 2
    tcs = np.logspace(-6, 2, 20)
    om = 2 * np.pi * f

    def kk():
        for _ in range(100):
            re = [np.ones_like(om), np.zeros_like(om)] + [1 / (1 + (om * t) ** 2) for t in tcs] + [np.zeros_like(om)]
            im = [np.zeros_like(om), -1 / om] + [-(om * t) / (1 + (om * t) ** 2) for t in tcs] + [om]
            a = np.vstack([np.column_stack(re), np.column_stack(im)]) * np.sqrt(np.concatenate([w, w]))[:, None]
            np.linalg.lstsq(a, np.concatenate([z.real, z.imag]) * np.sqrt(np.concatenate([w, w])), rcond=None)

    return [
        ("Savitzky–Golay, 10^6 points (11, quadratic)", "SavitzkyGolaySmooth1e6",
         "scipy.signal.savgol_filter(y, 11, 2)", lambda: signal.savgol_filter(y, 11, 2)),
        ("ZelvanSGFilter.Smooth, 262,144-row table", "ZelvanSGFilter262144",
         "scipy.signal.savgol_filter of the float32 column", lambda: signal.savgol_filter(column, 11, 2)),
        ("FFT of 2^19 reals", "RealFft2e19", "numpy.fft.rfft(x)", lambda: np.fft.rfft(x19)),
        ("Kramers–Kronig test, 60 points (100 fits)", "KramersKronig60x100",
         "numpy.linalg.lstsq of the weighted design matrix", kk),
    ]


def main():
    served = rounds.Served(BINARY)
    try:
        from threadpoolctl import threadpool_info
        print("BLAS:", ", ".join("%s %s" % (i.get("internal_api"), i.get("architecture")) for i in threadpool_info()))
    except ImportError:
        pass
    rounds.compare(served, peers())
    print()
    print("| work without a peer | Orvalis median (ms) |")
    print("|---|---:|")
    medians = {}
    for name in ("ZelvanFftCalculate2e19", "BackgroundSubtract262144", "ZelvanBackgroundSubtract262144"):
        served.run(name)
        medians[name] = statistics.median(served.run(name)[0] for _ in range(rounds.ROUNDS))
        print("| %s | %.2f |" % (name, medians[name] * 1e3))
    # The table's Savitzky-Golay beside the bare filter over the same 262,144 values, alternately.
    table, bare = [], []
    for name in ("ZelvanSGFilter262144", "SavitzkyGolaySmooth262144"):
        served.run(name)
    for r in range(rounds.ROUNDS):
        order = (("ZelvanSGFilter262144", table), ("SavitzkyGolaySmooth262144", bare))
        for name, times in order if r % 2 == 0 else reversed(order):
            times.append(served.run(name)[0])
    print("| SavitzkyGolaySmooth262144 (the bare filter) | %.2f |" % (statistics.median(bare) * 1e3))
    print("| ZelvanSGFilter262144 ÷ SavitzkyGolaySmooth262144 | %.2f |"
          % (statistics.median(table) / statistics.median(bare)))
    served.close()


if __name__ == "__main__":
    main()
