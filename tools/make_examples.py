#!/usr/bin/python3
"""Writes the shipped example data files, the example circuit models and the generator's truth.

    tools/make_examples.py                      every example into data/examples/ and data/models/
    tools/make_examples.py --chrono-rows N OUT  only a chronoamperometry file of N rows (older dialect) at OUT,
                                                e.g. the 262,144-row file of the benchmarks (too large to commit)

Every family is written in both dialects: the older one (NAME.DTA: "QUILLET", a TAG line, object lines
carrying their type) and version 3 (NAME3.DTA: object lines named by their first field only, the file tag
first). The physical models, their constants and the noise added are below, each family in one function;
the values an analysis must recover go to data/examples/ExampleTruth.json. Only numpy is used and every
random generator has a fixed seed, so a second run writes the same bytes.

  polarization      Butler-Volmer (tools/make_polarization_example.py), 1 % relative current noise
  cyclic voltammetry a reversible (Nernstian) one-electron couple under semi-infinite linear diffusion,
                    the current from the semi-derivative of the surface concentration (Gruenwald-Letnikov),
                    plus the double-layer charging current Cdl*dE/dt, 3 cycles; 0.5 % relative noise on the
                    faradaic current plus 20 nA absolute
  impedance         Randles cell: Rs + (CPE || (Rct + Warburg)), 100 kHz to 0.1 Hz, 10 points per decade;
                    complex noise of 0.2 % of |Z| on each of Zreal and Zimag; three more impedance files carry
                    the flaws of measured spectra (impedance_real_traits below: inductive cable points, a Warburg
                    without influence, a point at 0 Hz, a vanishing constant-phase term)
  chronoamperometry a potential step from a potential without reaction into the diffusion-limited region,
                    the Cottrell current nFAC*sqrt(D/(pi*t)); 0.5 % relative noise plus 2 nA absolute
  battery cycling   galvanostatic charge and discharge of a cell: V = OCV(state of charge) + I*R;
                    1 mV voltage noise

With the traits of measured files (PolarizationPlateau, CyclicVoltammetryShortSegment,
BatteryCyclingRepeatedTimes): a polarization scan whose oxygen reduction reaches a diffusion-limited plateau
with hydrogen evolution below it, one voltammetric cycle stopped three points after its second vertex, and a
cycling record of 1-s time stamps that repeats a time stamp at every step start; their truth holds the
model's slopes and the integrals (capacities, energies) over the time the record's clock counts.
"""
import json
import sys
from pathlib import Path

import numpy as np

sys.dont_write_bytecode = True  # nothing written beside the tools
import make_polarization_example as polarization  # noqa: E402

ROOT = Path(__file__).resolve().parent.parent
EXAMPLES = ROOT / "data/examples"
MODELS = ROOT / "data/models"

FARADAY = 96485.33212
GAS = 8.314462618
TEMPERATURE = 298.15
F_RT = FARADAY / (GAS * TEMPERATURE)


# ---------------------------------------------------------------- file texts

def header(tag, title, notes, generator="tools/make_examples.py"):
    return [
        "QUILLET",
        "TAG\t%s" % tag,
        "TITLE\tLABEL\t%s\tTest &Identifier" % title,
        "DATE\tLABEL\t12/14/2026\tDate",
        "TIME\tLABEL\t10:15:00\tTime",
        "NOTES\tNOTES\t%d\t&Notes..." % (len(notes) + 1),
    ] + ["\t" + n for n in notes] + [
        "\tSimulated (%s)." % generator,
        "TRELLIUMVERSION\tLABEL\t6.10\tAcquisition Version",
    ]


def poten(name, value, prompt):
    return "%s\tPOTEN\t%g\tT\t%s" % (name, value, prompt)


def quant(name, value, prompt, kind="QUANT"):
    return "%s\t%s\t%g\t%s" % (name, kind, value, prompt)


def table(name, prompts, units, rows):
    """rows: a list of (format, columns) where columns are equally long arrays."""
    lines = ["%s\tTABLE" % name, "\t" + "\t".join(prompts), "\t" + "\t".join(units)]
    fmt, columns = rows
    for k in range(len(columns[0])):
        lines.append("\t" + fmt % tuple(c[k] for c in columns))
    return lines


def finish(lines):
    lines.append("EXPERIMENTABORTED\tTOGGLE\tF\tExperiment Aborted")
    return "\r\n".join(lines) + "\r\n"


def to_version3(text, tag):
    """The same file in the version-3 dialect: the file tag first, every object line without its type."""
    source = text.splitlines()
    out = ["%s\tVersion 3 export" % tag]
    for line in source[2:]:
        fields = line.split("\t")
        if line.startswith("\t") or len(fields) < 2:
            out.append(line)
        else:
            out.append("\t".join([fields[0]] + fields[2:]))
    return "\r\n".join(out) + "\r\n"


# ---------------------------------------------------------------- cyclic voltammetry

CV = dict(e0=0.200, conc=5e-6, diff=7.0e-6, area=0.0707, cdl=40e-6, scan=0.100, step=0.002,
          vinit=-0.100, vlimit1=0.500, vlimit2=-0.100, cycles=3)


def cv_current(e, p, seed):
    """The times and the measured current of the potential program e: faradaic, charging and noise."""
    h = p["step"] / p["scan"]
    n = len(e)
    t = np.arange(n) * h
    theta = np.exp(F_RT * (e - p["e0"]))
    oxidised = p["conc"] * theta / (1.0 + theta)  # C* - C_R(0, t) for R -> O + e
    weights = np.empty(n)
    weights[0] = 1.0
    for j in range(1, n):
        weights[j] = weights[j - 1] * (j - 1.5) / j
    semi = np.convolve(oxidised, weights)[:n] / np.sqrt(h)
    faradaic = FARADAY * p["area"] * np.sqrt(p["diff"]) * semi
    direction = np.sign(np.gradient(e))
    charging = p["cdl"] * p["area"] * p["scan"] * direction
    rng = np.random.default_rng(seed)
    i = faradaic * (1.0 + 0.005 * rng.standard_normal(n)) + 20e-9 * rng.standard_normal(n) + charging
    return t, i


def cv_header(p, title, notes):
    """The header of a voltammetry file with the scan parameters of p."""
    return header("CV", title, notes) + [
        poten("VINIT", p["vinit"], "&Initial E (V)"),
        poten("VLIMIT1", p["vlimit1"], "Scan Limit &1 (V)"),
        poten("VLIMIT2", p["vlimit2"], "Scan Limit &2 (V)"),
        poten("VFINAL", p["vinit"], "&Final E (V)"),
        quant("SCANRATE", p["scan"] * 1000.0, "Scan Ra&te (mV/s)"),
        quant("STEPSIZE", p["step"] * 1000.0, "Step &Size (mV)"),
        quant("CYCLES", p["cycles"], "C&ycles (#)", "IQUANT"),
        quant("AREA", p["area"], "Sample &Area (cm^2)"),
        quant("EOC", p["vinit"], "Open &Circuit (V)"),
    ]


def cyclic_voltammetry():
    p = CV
    up = np.arange(p["vinit"], p["vlimit1"], p["step"])
    down = np.arange(p["vlimit1"], p["vlimit2"], -p["step"])
    e = np.concatenate([np.concatenate([up, down]) for _ in range(p["cycles"])])
    t, i = cv_current(e, p, 202612141)
    per = len(up) + len(down)
    lines = cv_header(p, "Ferrocyanide on glassy carbon", [
        "5 mM K4Fe(CN)6 in 1 M KCl, 3 mm glassy carbon disk, 25 C.",
        "Reversible one-electron couple with double-layer charging."])
    for c in range(p["cycles"]):
        s = slice(c * per, (c + 1) * per)
        lines += table("CURVE%d" % (c + 1), ["Pt", "T", "Vf", "Im"], ["#", "s", "V vs. Ref.", "A"],
                       ("%d\t%.3f\t%.5f\t%.6E", [np.arange(per), t[s], e[s], i[s]]))
    peak = 0.4463 * FARADAY * p["area"] * p["conc"] * np.sqrt(F_RT * p["scan"] * p["diff"])
    truth = {"E0": p["e0"], "Electrons": 1, "Temperature": TEMPERATURE, "C": p["conc"], "D": p["diff"],
             "A": p["area"], "Cdl": p["cdl"],
             "ScanRate": p["scan"], "PeakSeparation": 2.218 / F_RT, "PeakCurrent": peak}
    return finish(lines), truth


# ---------------------------------------------------------------- impedance

EIS = dict(Rs=20.0, Rct=250.0, W=2.0e-3, Yo=2.0e-5, a=0.85)


def randles(f, p):
    jw = 2j * np.pi * f
    cpe = 1.0 / (p["Yo"] * jw ** p["a"])
    warburg = 1.0 / (p["W"] * np.sqrt(jw))
    faradaic = p["Rct"] + warburg
    return p["Rs"] + cpe * faradaic / (cpe + faradaic)


def impedance_file(title, notes, f, z):
    """An impedance file of the spectrum z at the frequencies f (time, frequency, Z and its size and phase)."""
    t = np.cumsum(np.maximum(3.0 / np.maximum(f, 1e-3), 1.0))
    lines = header("EISPOT", title, notes) + [
        quant("FREQINIT", f[0], "&Initial Freq. (Hz)"),
        quant("FREQFINAL", f[-1], "&Final Freq. (Hz)"),
        quant("PTSPERDEC", 10, "Points/&decade"),
        poten("VDC", 0.0, "DC &Voltage (V)"),
        quant("VAC", 10.0, "&AC Voltage (mV rms)"),
        quant("AREA", 1.0, "Sample &Area (cm^2)"),
        quant("EOC", -0.55, "Open &Circuit (V)"),
    ]
    lines += table("ZCURVE", ["Pt", "Time", "Freq", "Zreal", "Zimag", "Zsig", "Zmod", "Zphz"],
                   ["#", "s", "Hz", "ohm", "ohm", "V", "ohm", "\u00b0"],
                   ("%d\t%.1f\t%.6E\t%.6E\t%.6E\t%g\t%.6E\t%.5f",
                    [np.arange(len(f)), t, f, z.real, z.imag, np.ones(len(f)), np.abs(z),
                     np.degrees(np.angle(z))]))
    return finish(lines)


def noisy(z, seed, fraction=0.002):
    rng = np.random.default_rng(seed)
    return z + fraction * np.abs(z) * (rng.standard_normal(len(z)) + 1j * rng.standard_normal(len(z)))


def impedance():
    f = 10.0 ** np.linspace(5.0, -1.0, 61)
    z = noisy(randles(f, EIS), 202612142)
    return impedance_file("Randles cell", [
        "Mild steel under an inhibitor film, 1 cm2, 25 C.",
        "Rs + (CPE || (Rct + Warburg))."], f, z), dict(EIS, NoiseFraction=0.002)


# ---------------------------------------------------------------- impedance spectra with the traits of real data

EIS_INDUCTIVE = dict(Rs=12.0, Rct=180.0, W=5.0e-3, Yo=4.0e-5, a=0.88, L=2.5e-6)
EIS_WEAK_WARBURG = dict(Rs=8.0, Rct=420.0, W=1.0e6, Yo=1.5e-5, a=0.9)
EIS_VANISHING_CPE = dict(Rs=12.0, Rct=350.0, W=2.0e-3, Yo=1.0e-12, a=0.9)


def inductive_points(f, z):
    """Points with a positive imaginary part above the highest frequency at which it is negative."""
    zimag = z.imag.astype(np.float32)
    negative = f[zimag < 0]
    return int(np.sum((f > negative.max()) & (zimag > 0))) if len(negative) else 0


def randles_below_noise(f, p, seed, title, sample, term):
    """A noisy Randles spectrum one of whose terms lies far below the noise, with its truth."""
    z = noisy(randles(f, p), seed)
    return (impedance_file(title, [sample, "Rs + (CPE || (Rct + Warburg)); the %s is far below the noise." % term], f, z),
            dict(p, NoiseFraction=0.002))


def impedance_real_traits():
    """Spectra with the flaws of measured ones, as an instrument from 99.6 kHz to 0.1 Hz writes them:
    ImpedanceInductive   the Randles cell behind a cable of 2.5 uH, whose inductance turns the imaginary part
                         positive at the highest frequencies;
    ImpedanceWeakWarburg a Randles cell whose Warburg element adds less than a millionth to |Z|, so that its
                         parameter has almost no influence on the spectrum (fitted by a model with a Warburg
                         element, Levenberg-Marquardt drives it off towards infinity and meets a singular matrix);
    ImpedanceZeroFrequency the example spectrum followed by a point the instrument wrote at 0 Hz;
    ImpedanceVanishingCpe a Randles cell whose double-layer admittance is a million times below the noise, so
                         that a fit drives the constant-phase term's Yo to its lower limit 0, where its exponent
                         loses all influence and Rs and Rct are no longer told apart (only their sum is)."""
    f = np.geomspace(99600.0, 0.1, 61)
    out = {}
    p = EIS_INDUCTIVE
    z = noisy(randles(f, p) + 2j * np.pi * f * p["L"], 202612145)
    out["ImpedanceInductive"] = (impedance_file("Randles cell on a long cable", [
        "Mild steel under an inhibitor film, 1 cm2, 25 C, 3 m cell cable.",
        "Rs + (CPE || (Rct + Warburg)) in series with the cable's 2.5 uH."], f, z),
        dict(p, NoiseFraction=0.002, InductivePoints=inductive_points(f, z)))
    out["ImpedanceWeakWarburg"] = randles_below_noise(f, EIS_WEAK_WARBURG, 202612148, "Randles cell, kinetic control",
                                                      "Coated steel, 1 cm2, 25 C.", "Warburg term")
    out["ImpedanceVanishingCpe"] = randles_below_noise(f, EIS_VANISHING_CPE, 202612149,
                                                       "Randles cell, bare microelectrode",
                                                       "Platinum wire in 10 mM ferrocyanide, 25 C.", "CPE term")
    f0 = np.append(10.0 ** np.linspace(5.0, -1.0, 61), 0.0)
    z0 = noisy(randles(f0[:-1], EIS), 202612147)
    z0 = np.append(z0, EIS["Rs"] + EIS["Rct"])
    out["ImpedanceZeroFrequency"] = (impedance_file("Randles cell with a DC point", [
        "Mild steel under an inhibitor film, 1 cm2, 25 C.",
        "The last point was written at 0 Hz."], f0, z0),
        dict(EIS, NoiseFraction=0.002, ZeroFrequencyPoints=1))
    return out


def write_impedance_traits(truth):
    for name, (text, values) in impedance_real_traits().items():
        values["Tag"] = "EISPOT"
        truth[name] = values
        write(EXAMPLES / (name + ".DTA"), text)
        write(EXAMPLES / (name + "3.DTA"), to_version3(text, "EISPOT"))


# ---------------------------------------------------------------- chronoamperometry

CHRONO = dict(conc=5e-6, diff=7.0e-6, area=0.0707, prestep=1.0, duration=20.0, period=0.01,
              vprestep=-0.100, vstep=0.500)


def chronoamperometry(rows=None):
    p = dict(CHRONO)
    if rows:
        p["period"] = (p["prestep"] + p["duration"]) / rows
    n = rows or int(round((p["prestep"] + p["duration"]) / p["period"]))
    t = (np.arange(n) + 1) * p["period"]
    after = t - p["prestep"]
    cottrell = FARADAY * p["area"] * p["conc"] * np.sqrt(p["diff"] / np.pi)
    i = np.where(after > 1e-12, cottrell / np.sqrt(np.maximum(after, 1e-12)), 0.0)
    rng = np.random.default_rng(202612143)
    i = i * (1.0 + 0.005 * rng.standard_normal(n)) + 2e-9 * rng.standard_normal(n)
    e = np.where(after > 1e-12, p["vstep"], p["vprestep"])
    lines = header("CHRONOA", "Cottrell step", [
        "5 mM K4Fe(CN)6 in 1 M KCl, 3 mm glassy carbon disk, 25 C.",
        "Step into the diffusion-limited oxidation."]) + [
        poten("VPRESTEP", p["vprestep"], "&Pre-step V (V)"),
        quant("TPRESTEP", p["prestep"], "Pre-step &Time (s)"),
        poten("VSTEP1", p["vstep"], "Step &1 V (V)"),
        quant("TSTEP1", p["duration"], "Step 1 T&ime (s)"),
        quant("SAMPLETIME", p["period"], "Sample &Period (s)"),
        quant("AREA", p["area"], "Sample &Area (cm^2)"),
        quant("EOC", p["vprestep"], "Open &Circuit (V)"),
    ]
    lines += table("CURVE", ["Pt", "T", "Vf", "Im"], ["#", "s", "V vs. Ref.", "A"],
                   ("%d\t%.6f\t%.5f\t%.6E", [np.arange(n), t, e, i]))
    truth = {"StepTime": p["prestep"], "CottrellSlope": cottrell, "C": p["conc"], "D": p["diff"], "A": p["area"]}
    return finish(lines), truth


# ---------------------------------------------------------------- battery cycling

BATTERY = dict(capacity=0.100, current=0.050, resistance=0.080, period=30.0, cycles=3, soc_low=0.05, soc_high=0.95)


def ocv(soc):
    return 3.45 + 0.55 * soc + 0.05 * np.log(soc / (1.0 - soc))


def battery_cycling():
    p = BATTERY
    half = int(round((p["soc_high"] - p["soc_low"]) * p["capacity"] * 3600.0 / p["current"] / p["period"]))
    rng = np.random.default_rng(202612144)
    lines = header("BATTCYCLE", "Cell 18650-A", [
        "Li-ion cell, 100 mAh, C/2 charge and discharge, 25 C.",
        "Open-circuit curve plus I*R of the internal resistance."]) + [
        quant("ICHARGE", p["current"], "&Charge Current (A)"),
        quant("IDISCHARGE", -p["current"], "&Discharge Current (A)"),
        quant("TSTEP", half * p["period"], "&Step Time (s)"),
        quant("SAMPLETIME", p["period"], "Sample &Period (s)"),
        quant("CAPACITY", p["capacity"], "Ca&pacity (A h)"),
        quant("CYCLES", p["cycles"], "C&ycles (#)", "IQUANT"),
    ]
    t0, charge = 0.0, p["soc_low"] * p["capacity"]
    for c in range(p["cycles"]):
        current = np.concatenate([np.full(half, p["current"]), np.full(half, -p["current"])])
        q = charge + np.cumsum(current) * p["period"] / 3600.0
        soc = q / p["capacity"]
        v = ocv(soc) + current * p["resistance"] + 0.001 * rng.standard_normal(len(q))
        t = t0 + (np.arange(len(q)) + 1) * p["period"]
        lines += table("CYCLE%d" % (c + 1), ["Pt", "T", "Vf", "Im", "Q"], ["#", "s", "V", "A", "A h"],
                       ("%d\t%g\t%.5f\t%.6E\t%.6E", [np.arange(len(q)), t, v, current, q]))
        t0, charge = t[-1], q[-1]
    truth = {"Capacity": p["capacity"], "Current": p["current"], "Resistance": p["resistance"],
             "SocLow": p["soc_low"], "SocHigh": p["soc_high"]}
    return finish(lines), truth


# ---------------------------------------------------------------- traits of measured files
#
# Files with what measured records carry and the clean examples above do not: a polarization scan that runs
# into a diffusion plateau and on into hydrogen evolution, a single voltammetric cycle whose last segment after
# the second vertex has three points, and a cycling record of 1-s time resolution that repeats a time stamp at
# every step start.

PLATEAU = dict(ecorr=-0.650, icorr=4.0e-6, beta_a=0.065, beta_c=0.125, limit=6.0e-3, h_current=1.0e-3,
               h_offset=-0.750, h_beta=0.120, vinit=-0.900, vfinal=0.300, step=0.002, period=2.0, noise=0.01)


def plateau_current(e, p=PLATEAU):
    """Anodic dissolution, oxygen reduction under mixed kinetic and diffusion control (limiting current), and
    hydrogen evolution far below Ecorr."""
    eta = e - p["ecorr"]
    anodic = p["icorr"] * 10.0 ** (eta / p["beta_a"])
    kinetic = p["icorr"] * 10.0 ** (-eta / p["beta_c"])
    oxygen = kinetic / (1.0 + kinetic / p["limit"])
    hydrogen = p["h_current"] * 10.0 ** (-(eta - p["h_offset"]) / p["h_beta"])
    return anodic - oxygen - hydrogen


def polarization_plateau():
    p = PLATEAU
    points = int(round((p["vfinal"] - p["vinit"]) / p["step"])) + 1
    e = p["ecorr"] + p["vinit"] + np.arange(points) * p["step"]
    t = np.arange(points) * p["period"]
    rng = np.random.default_rng(202612145)
    i = plateau_current(e) * (1.0 + p["noise"] * rng.standard_normal(points))
    # the potential of zero current of the model, by bisection, and the anodic current there
    lo, hi = p["ecorr"] - 0.01, p["ecorr"] + 0.01
    for _ in range(80):
        mid = 0.5 * (lo + hi)
        lo, hi = (mid, hi) if plateau_current(mid) < 0 else (lo, mid)
    ecorr = 0.5 * (lo + hi)
    icorr = p["icorr"] * 10.0 ** ((ecorr - p["ecorr"]) / p["beta_a"])
    lines = header("POTENTIODYNAMIC", "Steel in aerated 3.5% NaCl", [
        "Carbon steel coupon, 1 cm2, aerated 3.5% NaCl, 25 C, scanned from -0.9 V to +0.3 V vs. Ecorr.",
        "Oxygen reduction reaches its diffusion-limited plateau; hydrogen evolution below it."]) + [
        poten("VINIT", p["vinit"], "Initial &E (V)"),
        poten("VFINAL", p["vfinal"], "Final &E (V)"),
        quant("SCANRATE", p["step"] / p["period"] * 1000.0, "Scan Ra&te (mV/s)"),
        quant("SAMPLETIME", p["period"], "Sample &Period (s)"),
        quant("AREA", 1.0, "Sample &Area (cm^2)"),
        quant("DENSITY", 7.87, "&Density (gm/cm^3)"),
        quant("EQUIV", 27.92, "Equiv. &Wt"),
        quant("BETAA", 0.12, "&Beta An (V/Decade)"),
        quant("BETAC", 0.12, "Beta &Cat (V/Decade)"),
        "IRCOMP\tTOGGLE\tF\t&IR Comp",
        quant("EOC", p["ecorr"], "Open &Circuit (V)"),
    ]
    lines += table("CURVE", ["Pt", "T", "Vf", "Im"], ["#", "s", "V vs. Ref.", "A"],
                   ("%d\t%g\t%.5f\t%.6E", [np.arange(points), t, e, i]))
    truth = {"Ecorr": ecorr, "Icorr": icorr, "BetaA": p["beta_a"], "BetaC": p["beta_c"],
             "LimitingCurrent": p["limit"], "NoiseFraction": p["noise"]}
    return finish(lines), truth


def voltammetry_short_segment():
    """One cycle, then three points of the next rising sweep after the second vertex."""
    p = dict(CV, cycles=1)
    up = np.arange(p["vinit"], p["vlimit1"], p["step"])
    down = np.arange(p["vlimit1"], p["vlimit2"] - 0.5 * p["step"], -p["step"])  # down to the vertex itself
    tail = p["vlimit2"] + p["step"] * np.arange(1, 4)
    e = np.concatenate([up, down, tail])
    t, i = cv_current(e, p, 202612146)
    lines = cv_header(p, "Ferrocyanide, one cycle", [
        "5 mM K4Fe(CN)6 in 1 M KCl, 3 mm glassy carbon disk, 25 C.",
        "One cycle; the run stopped three points into the next sweep."])
    lines += table("CURVE1", ["Pt", "T", "Vf", "Im"], ["#", "s", "V vs. Ref.", "A"],
                   ("%d\t%.3f\t%.5f\t%.6E", [np.arange(len(e)), t, e, i]))
    peak = 0.4463 * FARADAY * p["area"] * p["conc"] * np.sqrt(F_RT * p["scan"] * p["diff"])
    truth = {"E0": p["e0"], "Electrons": 1, "Temperature": TEMPERATURE, "Cdl": p["cdl"], "A": p["area"],
             "ScanRate": p["scan"], "Rows": len(e),
             "LastSegmentPoints": len(tail), "PeakSeparation": 2.218 / F_RT, "PeakCurrent": peak}
    return finish(lines), truth


def voltammetry_starts():
    """Single cycles over the example's window that start at either end, in the double-layer region or in a
    peak's tail, as measured ones do:
    CyclicVoltammetryPeakTail       the reduced form in solution, started at the positive end and swept down:
                                    the record begins in the tail of the oxidation, its current faradaic there;
    CyclicVoltammetryReduction      the oxidised form in solution (the example mirrored about E0: potentials
                                    2 E0 - E, currents negated), started at the positive end in the double-layer
                                    region and swept down;
    CyclicVoltammetryReductionTail  that mirror of the peak-tail record: started at the negative end in the
                                    tail of the reduction and swept up;
    CyclicVoltammetryBlank          the supporting electrolyte alone (no couple), started at the positive end:
                                    both sweeps are flat everywhere."""
    p = dict(CV, cycles=1)
    up = np.arange(p["vinit"], p["vlimit1"], p["step"])
    down = np.arange(p["vlimit1"], p["vlimit2"], -p["step"])
    rising = np.concatenate([up, down, [p["vinit"]]])
    falling = np.concatenate([down, up, [p["vlimit1"]]])
    out = {}
    for name, e, mirrored, start, region, seed in [
            ("CyclicVoltammetryPeakTail", falling, False, "positive", "peak tail", 202612150),
            ("CyclicVoltammetryReduction", rising, True, "positive", "double layer", 202612151),
            ("CyclicVoltammetryReductionTail", falling, True, "negative", "peak tail", 202612152),
            ("CyclicVoltammetryBlank", falling, False, "positive", "double layer", 202612153)]:
        blank = name.endswith("Blank")
        t, i = cv_current(e, dict(p, conc=0.0) if blank else p, seed)
        if mirrored:
            e, i = 2.0 * p["e0"] - e, -i
        lines = cv_header(dict(p, vinit=e[0], vlimit1=e[len(up) if e is rising else len(down)], vlimit2=e[0]),
                          "One cycle from the %s end" % start, [
                              ("1 M KCl" if blank else "5 mM K%dFe(CN)6 in 1 M KCl" % (3 if mirrored else 4)) +
                              ", 3 mm glassy carbon disk, 25 C.",
                              "Started at the %s end, in the %s." % (start, region)])
        lines += table("CURVE1", ["Pt", "T", "Vf", "Im"], ["#", "s", "V vs. Ref.", "A"],
                       ("%d\t%.3f\t%.5f\t%.6E", [np.arange(len(e)), t, e, i]))
        out[name] = (finish(lines), {"E0": p["e0"], "Electrons": 1, "Temperature": TEMPERATURE, "Cdl": p["cdl"],
                                     "A": p["area"], "ScanRate": p["scan"],
                                     "Start": start, "Region": region})
    return out


REPEATED = dict(capacity=2.0, current=0.5, resistance=0.060, period=30.0, cycles=3, soc_start=0.10,
                steps=(3600.7, 600.3, 3499.6, 600.2))


def battery_repeated_times():
    """Constant-current charge, rest, discharge, rest; sampled every 30 s from each step's start and at its end,
    time stamps rounded to whole seconds, so that the first row of a step repeats the last row's time stamp."""
    p = REPEATED
    rng = np.random.default_rng(202612147)
    lines = header("BATTCYCLE", "Cell 18650-B, 1 s log", [
        "Li-ion cell, 2 Ah, C/4 charge, rest, C/4 discharge, rest, 25 C.",
        "Logged every 30 s and at step ends with 1 s resolution: each step's first row repeats a time."]) + [
        quant("ICHARGE", p["current"], "&Charge Current (A)"),
        quant("IDISCHARGE", -p["current"], "&Discharge Current (A)"),
        quant("SAMPLETIME", p["period"], "Sample &Period (s)"),
        quant("CAPACITY", p["capacity"], "Ca&pacity (A h)"),
        quant("CYCLES", p["cycles"], "C&ycles (#)", "IQUANT"),
    ]
    start, charge = 0.0, p["soc_start"] * p["capacity"]
    truth_cycles = []
    for c in range(p["cycles"]):
        times, volts, amps, charges = [], [], [], []
        totals = {"Charge": 0.0, "Discharge": 0.0, "ChargeEnergy": 0.0, "DischargeEnergy": 0.0}
        for duration, current in zip(p["steps"], (p["current"], 0.0, -p["current"], 0.0)):
            offsets = np.append(np.arange(0.0, duration, p["period"]), duration)
            q = charge + current * offsets / 3600.0
            v = ocv(q / p["capacity"]) + current * p["resistance"]
            times += list(np.round(start + offsets))
            volts += list(v + 0.001 * rng.standard_normal(len(v)))
            amps += [current] * len(v)
            charges += list(q)
            # the truth: the charge and the energy of the step, integrated finely over the time the record's
            # clock counts for it (from its first time stamp to its last: whole seconds), the model's voltage
            # without noise
            counted = np.round(start + duration) - np.round(start)
            fine = np.linspace(0.0, counted, 200001)
            energy = np.trapz(abs(current) * (ocv((charge + current * fine / 3600.0) / p["capacity"]) +
                                              current * p["resistance"]), fine) / 3600.0
            if current > 0:
                totals["Charge"] += current * counted / 3600.0
                totals["ChargeEnergy"] += energy
            elif current < 0:
                totals["Discharge"] += -current * counted / 3600.0
                totals["DischargeEnergy"] += energy
            start, charge = start + duration, q[-1]
        totals["Efficiency"] = 100.0 * totals["Discharge"] / totals["Charge"]
        truth_cycles.append(totals)
        lines += table("CYCLE%d" % (c + 1), ["Pt", "T", "Vf", "Im", "Q"], ["#", "s", "V", "A", "A h"],
                       ("%d\t%d\t%.5f\t%.6E\t%.6E", [np.arange(len(times)), times, volts, amps, charges]))
    truth = {"Cycles": truth_cycles, "Period": p["period"]}
    return finish(lines), truth


# ---------------------------------------------------------------- circuit models

def models():
    """The example models, in the text the model editor writes (its editor section, then the compiled lists)."""
    simple = "\r\n".join([
        "RE 2  5 ", "WE 20  5 ",
        "Component Cres 4  5 R1 ", "Initial  10 ", "Limit R1 >  0 ",
        "Component Cres 12  3 R2 ", "Initial  100 ", "Limit R2 >  0 ",
        "Component Ccap 12  8 C3 ", "Initial  1E-05 ", "Limit C3 >  0 ",
        "Wire 2  5  4  5 ", "Wire 8  5  12  3 ", "Wire 8  5  12  8 ", "Wire 16  3  20  5 ", "Wire 16  8  20  5 ",
        "ParamList  3 ",
        " R1  10  1  0  0  0 ohms ohms*cm^2",
        " R2  100  1  0  0  0 ohms ohms*cm^2",
        " C3  1E-05  1  0  0  0 F F/cm^2",
        "CheqList  5 ",
        " Cres  0   0   0   0   0   0   0   0   0   0 ",
        " Cres  1   0   0   0   0   0   0   0   0   0 ",
        " Ccap  2   0   0   0   0   0   0   0   0   0 ",
        " Cpar  1   2   0   0   0   0   0   0   0   0 ",
        " Cser  0   3   0   0   0   0   0   0   0   0 ",
    ]) + "\r\n"
    randles_text = "\r\n".join([
        "RE 2  5 ", "WE 24  5 ",
        "Component Cres 4  5 R1 ", "Initial  10 ", "Limit R1 >  0 ",
        "Component Ccpe 12  3 Yo2 a3 ", "Initial  1E-05 ", "Initial  0.8 ", "Limit Yo2 >  0 ",
        "Limit a3 <  1 ", "Limit a3 >  0.001 ",
        "Component Cres 12  8 R4 ", "Initial  100 ", "Limit R4 >  0 ",
        "Component Cwar 18  8 W5 ", "Initial  0.001 ", "Limit W5 >  0 ",
        "Wire 2  5  4  5 ", "Wire 8  5  12  3 ", "Wire 8  5  12  8 ", "Wire 16  8  18  8 ",
        "Wire 16  3  24  5 ", "Wire 22  8  24  5 ",
        "ParamList  5 ",
        " R1  10  1  0  0  0 ohms ohms*cm^2",
        " Yo2  1E-05  1  0  0  0 S*s^a S*s^a/cm^2",
        " a3  0.8  1  0.001  1  1  ",
        " R4  100  1  0  0  0 ohms ohms*cm^2",
        " W5  0.001  1  0  0  0 S*s^(1/2) S*s^(1/2)/cm^2",
        "CheqList  7 ",
        " Cres  0   0   0   0   0   0   0   0   0   0 ",
        " Ccpe  1   2   0   0   0   0   0   0   0   0 ",
        " Cres  3   0   0   0   0   0   0   0   0   0 ",
        " Cwar  4   0   0   0   0   0   0   0   0   0 ",
        " Cser  2   3   0   0   0   0   0   0   0   0 ",
        " Cpar  1   4   0   0   0   0   0   0   0   0 ",
        " Cser  0   5   0   0   0   0   0   0   0   0 ",
    ]) + "\r\n"
    return {"SimpleRC.MDL": simple, "RandlesCpeWarburg.MDL": randles_text}


# ---------------------------------------------------------------- output

def write(path, text):
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_bytes(text.encode("cp1252"))
    print(path)


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "--chrono-rows":
        write(Path(sys.argv[3]), chronoamperometry(int(sys.argv[2]))[0])
        return
    if len(sys.argv) != 1:
        sys.exit(__doc__)
    text = polarization.text()
    write(EXAMPLES / "Polarization.DTA", text)
    write(EXAMPLES / "Polarization3.DTA", to_version3(text, "POTENTIODYNAMIC"))
    truth = {"Polarization": {"Ecorr": polarization.E_CORR, "Icorr": polarization.I_CORR,
                              "BetaA": polarization.BETA_A, "BetaC": polarization.BETA_C}}
    for name, tag, family in [("CyclicVoltammetry", "CV", cyclic_voltammetry), ("Impedance", "EISPOT", impedance),
                              ("Chronoamperometry", "CHRONOA", chronoamperometry),
                              ("BatteryCycling", "BATTCYCLE", battery_cycling)]:
        text, truth[name] = family()
        truth[name]["Tag"] = tag
        write(EXAMPLES / (name + ".DTA"), text)
        write(EXAMPLES / (name + "3.DTA"), to_version3(text, tag))
    truth["Polarization"]["Tag"] = "POTENTIODYNAMIC"
    for name, tag, family in [("PolarizationPlateau", "POTENTIODYNAMIC", polarization_plateau),
                              ("CyclicVoltammetryShortSegment", "CV", voltammetry_short_segment),
                              ("BatteryCyclingRepeatedTimes", "BATTCYCLE", battery_repeated_times)]:
        text, truth[name] = family()
        truth[name]["Tag"] = tag
        write(EXAMPLES / (name + ".DTA"), text)
        write(EXAMPLES / (name + "3.DTA"), to_version3(text, tag))
    write_impedance_traits(truth)
    for name, (text, values) in voltammetry_starts().items():
        values["Tag"] = "CV"
        truth[name] = values
        write(EXAMPLES / (name + ".DTA"), text)
        write(EXAMPLES / (name + "3.DTA"), to_version3(text, "CV"))
    (EXAMPLES / "ExampleTruth.json").write_text(json.dumps(truth, indent=2, sort_keys=True) + "\n")
    for name, text in models().items():
        write(MODELS / name, text)


if __name__ == "__main__":
    main()
