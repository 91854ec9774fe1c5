#!/usr/bin/python3
"""Writes the example data file data/examples/Polarization.DTA: a potentiodynamic polarization scan of carbon
steel in 3.5 % NaCl in the older data-file dialect, from the Butler-Volmer equation

    i = i_corr * (10 ** ((E - E_corr) / beta_a) - 10 ** (-(E - E_corr) / beta_c))

with a small seeded measurement noise. Usage: tools/make_polarization_example.py [output]"""
import sys
from pathlib import Path

import numpy as np

E_CORR = -0.620      # V vs. SCE
I_CORR = 8.5e-6      # A (1 cm^2 sample)
BETA_A = 0.062       # V/decade
BETA_C = 0.118       # V/decade
AREA = 1.0           # cm^2
V_INIT = -0.25       # V vs. open circuit
V_FINAL = 0.25       # V vs. open circuit
SCAN_RATE = 1.0      # mV/s
SAMPLE_PERIOD = 2.0  # s
NOISE = 0.01         # relative standard deviation of the current


def butler_volmer(e):
    eta = e - E_CORR
    return I_CORR * (10.0 ** (eta / BETA_A) - 10.0 ** (-eta / BETA_C))


def curve():
    step = SCAN_RATE * 1e-3 * SAMPLE_PERIOD
    points = int(round((V_FINAL - V_INIT) / step)) + 1
    t = np.arange(points) * SAMPLE_PERIOD
    vf = E_CORR + V_INIT + np.arange(points) * step
    rng = np.random.default_rng(20261214)
    im = butler_volmer(vf) * (1.0 + NOISE * rng.standard_normal(points))
    return t, vf, im


def text():
    lines = [
        "QUILLET",
        "TAG\tPOTENTIODYNAMIC",
        "TITLE\tLABEL\tSteel in 3.5% NaCl\tTest &Identifier",
        "DATE\tLABEL\t12/14/2026\tDate",
        "TIME\tLABEL\t10:15:00\tTime",
        "NOTES\tNOTES\t2\t&Notes...",
        "\tCarbon steel coupon, 1 cm2, aerated 3.5% NaCl, 25 C.",
        "\tSimulated from the Butler-Volmer equation (tools/make_polarization_example.py).",
        "TRELLIUMVERSION\tLABEL\t6.10\tAcquisition Version",
        "VINIT\tPOTEN\t%g\tT\tInitial &E (V)" % V_INIT,
        "VFINAL\tPOTEN\t%g\tT\tFinal &E (V)" % V_FINAL,
        "SCANRATE\tQUANT\t%g\tScan Ra&te (mV/s)" % SCAN_RATE,
        "SAMPLETIME\tQUANT\t%g\tSample &Period (s)" % SAMPLE_PERIOD,
        "AREA\tQUANT\t%g\tSample &Area (cm^2)" % AREA,
        "DENSITY\tQUANT\t7.87\t&Density (gm/cm^3)",
        "EQUIV\tQUANT\t27.92\tEquiv. &Wt",
        "BETAA\tQUANT\t%g\t&Beta An (V/Decade)" % BETA_A,
        "BETAC\tQUANT\t%g\tBeta &Cat (V/Decade)" % BETA_C,
        "IRCOMP\tTOGGLE\tF\t&IR Comp",
        "EOC\tQUANT\t%g\tOpen &Circuit (V)" % E_CORR,
        "CURVE\tTABLE",
        "\tPt\tT\tVf\tIm",
        "\t#\ts\tV vs. Ref.\tA",
    ]
    t, vf, im = curve()
    for k in range(len(t)):
        lines.append("\t%d\t%g\t%.5f\t%.6E" % (k, t[k], vf[k], im[k]))
    lines.append("EXPERIMENTABORTED\tTOGGLE\tF\tExperiment Aborted")
    return "\r\n".join(lines) + "\r\n"


def main():
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent / "data/examples/Polarization.DTA"
    out.parent.mkdir(parents=True, exist_ok=True)
    out.write_bytes(text().encode("cp1252"))
    print(out)


if __name__ == "__main__":
    main()
