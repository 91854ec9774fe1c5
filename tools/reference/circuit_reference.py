#!/usr/bin/python3
"""Reference fits of a Randles cell with a constant-phase element, Rs + (Rct || CPE(Yo, a)), by
scipy.optimize.least_squares(method='lm'), for the circuit-fit tests.

Writes analysis/circuit/tests/data/randles_cpe_reference.txt: a noisy 60-point spectrum (single
precision, as the fits receive it), the start values, and the optimum and weighted chi-square that
scipy finds with the weights 1/|Z|^2 of the measured modulus.

Run from the repository root with Debian's python3 (python3-numpy, python3-scipy): /usr/bin/python3 tools/reference/circuit_reference.py
"""
import os
import numpy as np
from scipy.optimize import least_squares

TRUE = np.array([20.0, 250.0, 2.0e-5, 0.85])
STARTS = {
    "near": np.array([24.0, 300.0, 2.4e-5, 0.8]),
    "far": np.array([100.0, 1000.0, 1.0e-4, 0.6]),
}
OUT = os.path.join("analysis", "circuit", "tests", "data", "randles_cpe_reference.txt")


def model(p, f):
    rs, rct, yo, a = p
    cpe = 1.0 / (yo * (2j * np.pi * f) ** a)
    return rs + rct * cpe / (rct + cpe)


def spectrum():
    f = (10.0 ** (-1.0 + 6.0 * np.arange(60) / 59.0)).astype(np.float32)
    z = model(TRUE, f.astype(np.float64))
    rng = np.random.default_rng(20261214)
    z = z * (1.0 + 0.01 * (rng.standard_normal(60) + 1j * rng.standard_normal(60)))
    re = z.real.astype(np.float32)
    im = z.imag.astype(np.float32)
    mod = np.hypot(re.astype(np.float64), im.astype(np.float64)).astype(np.float32)
    return f, re, im, mod


def fit(f, re, im, mod, start):
    sw = 1.0 / mod.astype(np.float64)
    fd, red, imd = f.astype(np.float64), re.astype(np.float64), im.astype(np.float64)

    def residuals(p):
        z = model(p, fd)
        return np.concatenate([sw * (red - z.real), sw * (imd - z.imag)])

    r = least_squares(residuals, start, method="lm", xtol=1e-15, ftol=1e-15, gtol=1e-15, max_nfev=100000)
    return r.x, float(np.sum(r.fun ** 2))


def main():
    f, re, im, mod = spectrum()
    lines = ["# Randles cell with CPE: Rs + (Rct || CPE(Yo, a)); written by tools/reference/circuit_reference.py",
             "# point: frequency real imaginary modulus (single precision)"]
    for k in range(60):
        lines.append("point %.9g %.9g %.9g %.9g" % (f[k], re[k], im[k], mod[k]))
    for name, start in STARTS.items():
        x, chi = fit(f, re, im, mod, start)
        lines.append("start_%s %s" % (name, " ".join("%.17g" % v for v in start)))
        lines.append("optimum_%s %s" % (name, " ".join("%.17g" % v for v in x)))
        lines.append("chisq_%s %.17g" % (name, chi))
    with open(OUT, "w") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
