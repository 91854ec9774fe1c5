#!/usr/bin/python3
"""Records of every family at a given number of rows per table, for timing the family commands on large files.

    /usr/bin/python3 bench/families/records.py OUT_DIR [--sizes=5000,20000,262144]

Writes into OUT_DIR, in the older dialect (the one every earlier reader takes):
  Polarization<n>.DTA       the shipped example scan resampled to n rows along the same curve (same scan rate,
                            the sample period shortened to match)
  CyclicVoltammetry<n>.DTA  the shipped example's three cycles, each resampled to n rows (same scan rate, the
                            step size shortened to match): 3 tables of n rows
  Chronoamperometry<n>.DTA  the generator's Cottrell step at n rows (tools/make_examples.py --chrono-rows)
  BatteryCycling<n>.DTA     the shipped example's three cycles, each resampled to n rows: 3 tables of n rows
and copies the two impedance spectra the impedance commands are timed on (their spectra are small):
  Impedance.DTA             the shipped example (61 points)
  EIS_CHI660E.DTA           the measured spectrum of the tests (73 points)

Resampling: a table's rows are read as a curve over the row index; every column is interpolated linearly at n
evenly spaced positions along it, except a column of a few distinct values (a cycling record's current, which
switches sign at the turn), which takes the value of the row at or before the position, so no row gets a value
the instrument never set. The point column counts 0 .. n-1. 262,144 rows per table is the most a table holds.
"""
import os
import sys
from pathlib import Path

import numpy as np

ROOT = Path(__file__).resolve().parent.parent.parent
sys.dont_write_bytecode = True
sys.path.insert(0, str(ROOT / "tools"))
import make_examples  # noqa: E402

SIZES = (5000, 20000, 262144)
MAX_ROWS = 262144
# Header quantities that hold the spacing of the rows: scaled with it.
SPACINGS = ("SAMPLETIME", "STEPSIZE")


def resample_table(rows, n):
    """rows: the table's value lines (a list of lists of strings, the point column first); n resampled lines."""
    values = np.array([[float(v) for v in row] for row in rows])
    m = len(values)
    position = np.linspace(0.0, m - 1.0, n)
    previous = np.floor(position + 1e-9).astype(int).clip(0, m - 1)
    columns = [np.arange(n, dtype=float)]
    for c in range(1, values.shape[1]):
        column = values[:, c]
        if len(np.unique(column)) <= 4:
            columns.append(column[previous])
        else:
            columns.append(np.interp(position, np.arange(m), column))
    return ["\t%d\t" % k + "\t".join("%.9g" % columns[c][k] for c in range(1, len(columns))) for k in range(n)]


def resample(text, n):
    """The file text with every table resampled to n rows and the spacing quantities of the header scaled."""
    lines = text.split("\r\n")
    out = []
    factor = None
    k = 0
    while k < len(lines):
        line = lines[k]
        fields = line.split("\t")
        if len(fields) >= 2 and fields[1] == "TABLE":
            out += lines[k:k + 3]  # the table line, the column names and the units
            k += 3
            rows = []
            while k < len(lines) and lines[k].startswith("\t"):
                rows.append(lines[k].split("\t")[1:])
                k += 1
            factor = (len(rows) - 1.0) / (n - 1.0)
            out += resample_table(rows, n)
            continue
        out.append(line)
        k += 1
    if factor is None:
        raise ValueError("the file holds no table")
    for i, line in enumerate(out):
        fields = line.split("\t")
        if fields[0] in SPACINGS and len(fields) >= 3:
            fields[2] = "%.9g" % (float(fields[2]) * factor)
            out[i] = "\t".join(fields)
    return "\r\n".join(out)


def example(name):
    return (ROOT / "data/examples" / (name + ".DTA")).read_bytes().decode("cp1252")


def write(path, text):
    write_whole(path, text.encode("cp1252"))


def write_whole(path, data):
    """Whole or not at all: a side-by-side run pinned to another CPU may be copying the same record meanwhile."""
    part = path.with_name(path.name + ".part%d" % os.getpid())
    part.write_bytes(data)
    os.replace(part, path)


def write_records(folder, sizes=SIZES):
    """Writes every family's records at the sizes into folder; returns {(family, label): path}, label the rows per
    table (a number) or the spectrum's name."""
    folder = Path(folder)
    folder.mkdir(parents=True, exist_ok=True)
    records = {}
    for n in sizes:
        if not 2 <= n <= MAX_ROWS:
            raise ValueError("%d rows: a table holds 2 to %d" % (n, MAX_ROWS))
        for family in ("Polarization", "CyclicVoltammetry", "BatteryCycling"):
            path = folder / ("%s%d.DTA" % (family, n))
            write(path, resample(example(family), n))
            records[(family, n)] = path
        path = folder / ("Chronoamperometry%d.DTA" % n)
        write(path, make_examples.chronoamperometry(n)[0])
        records[("Chronoamperometry", n)] = path
    for name, source in (("Impedance", ROOT / "data/examples/Impedance.DTA"),
                         ("EIS_CHI660E", ROOT / "data/tests/data/EIS_CHI660E.DTA")):
        path = folder / (name + ".DTA")
        write_whole(path, source.read_bytes())
        records[("Impedance", name)] = path
    return records


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    sizes = next((a.split("=", 1)[1] for a in sys.argv[1:] if a.startswith("--sizes=")), None)
    if len(args) != 1:
        sys.exit(__doc__)
    sizes = tuple(int(s) for s in sizes.split(",")) if sizes else SIZES
    for (family, label), path in write_records(args[0], sizes).items():
        print("%-18s %8s  %s" % (family, label, path))


if __name__ == "__main__":
    main()
