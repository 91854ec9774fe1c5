#!/usr/bin/python3
"""Reference results for the analysis library's tests, computed with Debian's numpy and scipy.

Writes small CSV files into analysis/tests/data/ (one header line, then numbers). The tests read them;
nothing at build or test time needs Python. Run from anywhere:  /usr/bin/python3 tools/reference/analysis_reference.py
"""
import math
import os

import numpy as np
from scipy import interpolate, optimize, signal, stats

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "analysis", "tests", "data")
f32 = np.float32


def write(name, header, rows):
    path = os.path.join(OUT, name)
    with open(path, "w") as f:
        f.write(",".join(header) + "\n")
        for row in rows:
            f.write(",".join(repr(float(v)) for v in row) + "\n")
    print("wrote", os.path.relpath(path))


def savgol():
    # Weights that deliver the ld-th coefficient of the local polynomial (the derivative divided by ld!).
    cases = [(2, 2, 2, 0), (3, 3, 2, 0), (5, 5, 4, 0), (4, 4, 2, 1), (3, 1, 2, 0), (0, 4, 3, 0), (6, 2, 3, 2)]
    rows = []
    for nl, nr, order, ld in cases:
        c = signal.savgol_coeffs(nl + nr + 1, order, deriv=ld, pos=nl, use="dot") / math.factorial(ld)
        rows.append([nl, nr, order, ld] + list(c) + [0.0] * (11 - len(c)))
    write("sg_coefficients.csv", ["nl", "nr", "order", "ld"] + ["c%d" % i for i in range(11)], rows)

    # A noisy curve smoothed with a symmetric and a lopsided window (rows outside the window unchanged).
    rng = np.random.default_rng(7)
    n = 80
    y = (np.sin(np.linspace(0, 6, n)) + 0.1 * rng.standard_normal(n)).astype(f32).astype(float)
    out = []
    for nl, nr, order in [(3, 3, 2), (4, 1, 2)]:
        c = signal.savgol_coeffs(nl + nr + 1, order, pos=nl, use="dot")
        s = y.copy()
        for j in range(nl, n - nr):
            s[j] = np.dot(c, y[j - nl:j + nr + 1])
        out.append(s)
    write("sg_smooth.csv", ["y", "symmetric_3_3_2", "lopsided_4_1_2"], zip(y, *out))


def fft():
    rng = np.random.default_rng(11)
    for n, length in [(1400, 1024), (100, 128), (2, 2)]:
        x = rng.standard_normal(n).astype(f32).astype(float)
        work = np.zeros(length)
        work[:min(n, length)] = x[:min(n, length)]
        spectrum = np.fft.fft(work) / length
        rows = n // 2
        write("fft_%d.csv" % n, ["x", "real", "imag"],
              [(x[i], spectrum[i].real if i < rows else 0, spectrum[i].imag if i < rows else 0) for i in range(n)])


def linfit():
    rng = np.random.default_rng(3)
    x = np.linspace(0.5, 10, 40).astype(f32).astype(float)
    y = (2.5 * x + 1.0 + 0.3 * rng.standard_normal(40)).astype(f32).astype(float)
    lo, hi = 5, 30
    fit = stats.linregress(x[lo:hi + 1], y[lo:hi + 1])
    logx = np.log10(np.abs(x)).astype(f32).astype(float)
    fitlog = stats.linregress(logx[lo:hi + 1], y[lo:hi + 1])
    poly = np.polyfit(x[lo:hi + 1], y[lo:hi + 1], 1)
    write("linfit_data.csv", ["x", "y"], zip(x, y))
    write("linfit_result.csv", ["lower", "upper", "slope", "intercept", "r", "log_slope", "log_intercept", "log_r",
                                "polyfit_slope", "polyfit_intercept"],
          [(lo, hi, fit.slope, fit.intercept, fit.rvalue, fitlog.slope, fitlog.intercept, fitlog.rvalue,
            poly[0], poly[1])])


def butler_volmer(p, e):
    icorr, ecorr, bc, ba = p
    return icorr * (np.exp(ba * (e - ecorr)) - np.exp(-bc * (e - ecorr)))


def polarisation():
    # A polarisation curve around Ecorr = -0.45 V with βa = 0.06 V, βc = 0.12 V, Icorr = 1e-6 A and 1 % noise.
    rng = np.random.default_rng(5)
    e = np.linspace(-0.65, -0.25, 81)
    truth = (1e-6, -0.45, 2.302585 / 0.12, 2.302585 / 0.06)
    i = butler_volmer(truth, e) * (1 + 0.01 * rng.standard_normal(e.size))
    e32 = e.astype(f32).astype(float)
    i32 = i.astype(f32).astype(float)
    write("polarisation.csv", ["e", "i"], zip(e32, i32))

    # Tafel: least squares with residuals weighted by 1/|I| over rows 5..75 (a different optimiser).
    lo, hi = 5, 75
    w = 1 / np.maximum(np.abs(i32[lo:hi + 1]), 1e-8)
    res = optimize.least_squares(lambda p: (i32[lo:hi + 1] - butler_volmer(p, e32[lo:hi + 1])) * w,
                                 x0=(2e-6, -0.44, 15, 30), x_scale=(1e-6, 0.01, 10, 10), xtol=1e-14, ftol=1e-14,
                                 gtol=1e-14, max_nfev=10000)
    chi = float(np.sum(res.fun ** 2))
    write("tafel_result.csv", ["lower", "upper", "icorr", "ecorr", "bc", "ba", "chisq"],
          [(lo, hi, *res.x, chi)])

    # E-log-I: ln|I| against E − Ecorr on each branch, the values held as 32-bit floats as the fit holds them.
    ecorr = -0.45
    rows = []
    for positive, lo, hi in [(1, 60, 80), (0, 0, 20)]:
        sel = range(lo, hi + 1)
        xs, ys = [], []
        for k in sel:
            cur = i32[k]
            if (positive and cur >= 1e-12) or (not positive and cur <= -1e-12):
                xs.append(float(f32(e32[k] - ecorr)))
                ys.append(float(f32(math.log(abs(cur)))))
        b, a = np.polyfit(xs, ys, 1)
        beta = 2.302585 / b if positive else -2.302585 / b
        rows.append((positive, lo, hi, ecorr, beta, math.exp(a)))
    write("elogi_result.csv", ["positive", "lower", "upper", "ecorr", "beta", "icorr"], rows)


def kramers_kronig():
    # A Randles circuit with a constant-phase element (not exactly representable), 60 points, 10 mHz..100 kHz.
    f = np.logspace(-2, 5, 60)
    w = 2 * np.pi * f
    rs, rct, q, alpha = 10.0, 100.0, 2e-5, 0.85
    z = rs + rct / (1 + rct * q * (1j * w) ** alpha)
    zr = z.real.astype(f32).astype(float)
    zi = z.imag.astype(f32).astype(float)
    f32v = f.astype(f32).astype(float)
    weight = (1 / np.abs(zr + 1j * zi) ** 2).astype(f32).astype(float)
    tcs = np.logspace(-6, 2, 20).astype(f32).astype(float)
    omega = 2 * np.pi * f32v
    # Design matrix of the real and imaginary basis functions, rows weighted by √w; solved by lstsq.
    cols_re = [np.ones_like(omega), np.zeros_like(omega)] + [1 / (1 + (omega * t) ** 2) for t in tcs] + [np.zeros_like(omega)]
    cols_im = [np.zeros_like(omega), -1 / omega] + [-(omega * t) / (1 + (omega * t) ** 2) for t in tcs] + [omega]
    a = np.vstack([np.column_stack(cols_re), np.column_stack(cols_im)])
    sw = np.sqrt(np.concatenate([weight, weight]))
    x = np.linalg.lstsq(a * sw[:, None], np.concatenate([zr, zi]) * sw, rcond=None)[0]
    fr = np.column_stack(cols_re) @ x
    fi = np.column_stack(cols_im) @ x
    chi = np.sum(weight * ((zr - fr) ** 2 + (zi - fi) ** 2)) / len(f)
    write("kk_impedance.csv", ["freq", "zreal", "zimag", "weight", "fit_real", "fit_imag"],
          zip(f32v, zr, zi, weight, fr, fi))
    write("kk_tcs.csv", ["tau"], [(t,) for t in tcs])
    write("kk_result.csv", ["chisq"], [(chi,)])


def smoothing_window():
    # The parabolic FFT window after taking off the line through the end points, with numpy's real FFT.
    rng = np.random.default_rng(9)
    n, width = 100, 8
    y = (np.cos(np.linspace(0, 4, n)) + 0.2 * rng.standard_normal(n) + np.linspace(0, 2, n)).astype(f32).astype(float)
    m = 2
    while m < n + 2 * width:
        m *= 2
    j = np.arange(n)
    line = ((n - 1 - j) * y[0] + j * y[-1]) / (n - 1)
    work = np.zeros(m)
    work[:n] = y - line
    spec = np.fft.rfft(work)
    k = np.arange(1, m // 2)
    fac = np.maximum(0.0, 1 - (width * k / m) ** 2)
    zero = np.nonzero(fac == 0)[0]
    if zero.size:
        fac[zero[0]:] = 0
    spec[1:m // 2] *= fac
    spec[m // 2] *= 0.0 if zero.size else max(0.0, 1 - 0.25 * width * width)
    out = np.fft.irfft(spec, m)[:n] + line
    write("sw_smooth.csv", ["y", "smoothed"], zip(y, out))


def neville():
    x = np.array([0.0, 0.7, 1.5, 2.0, 3.1, 4.0]).astype(f32).astype(float)
    y = np.array([1.0, 2.2, 0.4, -1.0, 0.5, 3.0]).astype(f32).astype(float)
    poly = interpolate.BarycentricInterpolator(x, y)
    at = np.array([0.35, 1.0, 2.5, 3.9, 4.5, -0.5]).astype(f32).astype(float)
    write("neville_points.csv", ["x", "y"], zip(x, y))
    write("neville_values.csv", ["at", "value"], zip(at, poly(at)))


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    savgol()
    fft()
    linfit()
    polarisation()
    kramers_kronig()
    smoothing_window()
    neville()
