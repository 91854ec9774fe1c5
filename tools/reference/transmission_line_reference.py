#!/usr/bin/python3
"""Reference impedances of the unified two-channel transmission line ("UTL") in 50-digit arithmetic, for
the element tests.

The line's formula is evaluated as written, with sinh and cosh of L/lambda, in mpmath's arbitrary
precision, where neither overflows: the long lines (Re(L/lambda) in the thousands) show what the
double-precision evaluator must reach without its hyperbolic functions overflowing.

Writes analysis/circuit/tests/data/utl_reference.txt, one case per line:
  frequency L r1 r2 r3 Yo3 a3 YoB RB aB RA real imaginary

Run from the repository root with Debian's python3 (python3-mpmath): /usr/bin/python3 tools/reference/transmission_line_reference.py
"""
import os
import mpmath as mp

mp.mp.dps = 50
OUT = os.path.join("analysis", "circuit", "tests", "data", "utl_reference.txt")

ORDINARY = ["100", "100", "1e4", "0.1", "0.9", "1e-3", "10", "0.9", "5"]  # r1 r2 r3 Yo3 a3 YoB RB aB RA
CASES = [
    ("1e3", "10", ORDINARY),     # Re(L/lambda) about 2,300: sinh and cosh overflow in double precision
    ("1e5", "1", ORDINARY),      # about 1,800
    ("10", "0.01", ORDINARY),    # a short line, ordinary arguments
    ("0.1", "0.5", ORDINARY),
    ("1e3", "10", ["20", "60", "300", "1e-4", "0.8", "1e-3", "1e-6", "0.9", "0"]),
]


def parallel_r_cpe(w, r, yo, a):
    return 1 / (1 / r + yo * mp.power(1j * w, a))


def utl(f, L, r1, r2, r3, yo3, a3, yob, rb, ab, ra):
    w = 2 * mp.pi * f
    x1, x2 = mp.mpc(r1), mp.mpc(r2)
    zeta = parallel_r_cpe(w, r3, yo3, a3)
    zb = parallel_r_cpe(w, rb, yob, ab)
    za = mp.mpc(ra)
    s_ = x1 + x2
    lam = mp.sqrt(zeta / s_)
    S, C = mp.sinh(L / lam), mp.cosh(L / lam)
    n = (x1 * x2 * L * s_ * lam * S + zb * x1 * (lam * x1 * S + x2 * L * C)
         + za * x2 * (lam * x2 * S + x1 * L * C)
         + (za * zb / s_) * (2 * x1 * x2 + C * (x1 ** 2 + x2 ** 2) + (x1 * x2 * L / lam) * S))
    d = s_ * (s_ * lam * S + (za + zb) * C + za * zb * S / (s_ * lam))
    return n / d


def main():
    lines = ["# UTL impedance in 50-digit arithmetic; written by tools/reference/transmission_line_reference.py",
             "# frequency L r1 r2 r3 Yo3 a3 YoB RB aB RA real imaginary"]
    for f, L, p in CASES:
        z = utl(mp.mpf(f), mp.mpf(L), *[mp.mpf(v) for v in p])
        lines.append(" ".join([f, L] + p + [mp.nstr(z.real, 20), mp.nstr(z.imag, 20)]))
    with open(OUT, "w") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
