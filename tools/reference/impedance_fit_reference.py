#!/usr/bin/python3
"""Reference fits of impedance spectra to the model RandlesCpeWarburg.MDL, Rs + (CPE || (Rct + W)), by
scipy.optimize.least_squares (trust-region reflective, which keeps the model's limits), for the impedance
script's tests.

Reads each spectrum (the table ZCURVE of a shipped example, data/examples/<name>.DTA, or of a measured file of
the tests' data, data/tests/data/<name>.DTA, rounded to single precision as the fits receive it), weights each point by 1/|Z|^2 and starts from the model's initial values. Writes
data/tests/data/impedance_fit_reference.txt, one line per example: its name, the weighted sum of squares at
the optimum, and the optimum (R1 Yo2 a3 R4 W5).

Run from the repository root with Debian's python3 (python3-numpy, python3-scipy):
    /usr/bin/python3 tools/reference/impedance_fit_reference.py
"""
import numpy as np
from scipy.optimize import least_squares

# name -> the folder of its file
SPECTRA = {"ImpedanceWeakWarburg": "data/examples", "EIS_CHI660E": "data/tests/data"}
OUT = "data/tests/data/impedance_fit_reference.txt"
START = np.array([10.0, 1e-5, 0.8, 100.0, 1e-3])  # the model file's initial values
LOWER = np.array([0.0, 0.0, 0.001, 0.0, 0.0])       # its limits
UPPER = np.array([np.inf, np.inf, 1.0, np.inf, np.inf])


def spectrum(name):
    """Frequency, Zreal and Zimag of the example's ZCURVE table, in single precision."""
    lines = open("%s/%s.DTA" % (SPECTRA[name], name), encoding="cp1252").read().splitlines()
    start = next(k for k, line in enumerate(lines) if line.startswith("ZCURVE"))
    rows = []
    for line in lines[start + 3:]:
        fields = line.split("\t")
        if len(fields) < 8 or fields[0] != "":
            break
        rows.append([float(v) for v in fields[1:]])
    table = np.array(rows, dtype=np.float32).astype(np.float64)
    return table[:, 2], table[:, 3], table[:, 4]


def model(p, f):
    rs, yo, a, rct, w = p
    jw = 2j * np.pi * f
    faradaic = rct + 1.0 / (w * np.sqrt(jw))
    return rs + 1.0 / (yo * jw ** a + 1.0 / faradaic)


def fit(f, re, im):
    scale = 1.0 / np.hypot(re, im)

    def residuals(p):
        z = model(p, f)
        return np.concatenate([scale * (re - z.real), scale * (im - z.imag)])

    r = least_squares(residuals, START, bounds=(LOWER, UPPER), method="trf", x_scale="jac",
                      xtol=1e-15, ftol=1e-15, gtol=1e-15, max_nfev=100000)
    return r.x, float(np.sum(r.fun ** 2))


def main():
    lines = ["# name weighted-sum-of-squares R1 Yo2 a3 R4 W5; written by tools/reference/impedance_fit_reference.py"]
    for name in SPECTRA:
        x, wss = fit(*spectrum(name))
        lines.append("%s %.9g %s" % (name, wss, " ".join("%.9g" % v for v in x)))
    with open(OUT, "w") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
