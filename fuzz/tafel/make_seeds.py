#!/usr/bin/env python3
"""Writes the seeds of fuzz_tafel_region (the input form is described in TafelRegionFuzzer.cpp) into the folder
given: a Butler-Volmer sweep with the family script's window and settings, the same with a list of rows, with a
lone row and a limiting current, as raw floats, and the window with a negative SlopeSpan."""
import math
import os
import struct
import sys

RAW = 255  # a setting byte above the palette: a raw double follows


def settings(ecorr=0.0, inner=0.05, outer=0.25, span=0.04, bend=0.7, lone=0.5):
    out = b''
    for value in (ecorr, inner, outer, span, bend, lone):
        out += b'\x00' if value is None else bytes([RAW]) + struct.pack('<d', value)
    return out


def current(e, limit=None):
    i = 1e-6 * (10 ** (e / 0.06) - 10 ** (-e / 0.12))
    return i if limit is None else i / (1 + abs(i) / limit)


def sweep(points):
    """Steps of 1/20000 V and of 1/2000 decade, the sign of the current in the step's low bit."""
    out, e0, l0 = b'', -0.3, -6.0
    for e, i in points:
        de = round((e - e0) * 20000)
        e0 += de / 20000
        dl = round((math.log10(abs(i)) - l0) * 2000) if i else 0
        dl = (dl & ~1) | (1 if i < 0 else 0)
        l0 += dl / 2000
        out += struct.pack('<hh', max(-32767, min(32767, de)), max(-32767, min(32767, dl)))
    return out


def curve(n, lone=None, limit=None):
    points = [(-0.3 + 0.6 * k / (n - 1), 0.0) for k in range(n)]
    points = [(e, current(e, limit)) for e, _ in points]
    if lone is not None:
        e, i = points[lone]
        points[lone] = (e, i * 10)
    return points


def main(folder):
    os.makedirs(folder, exist_ok=True)
    seeds = {
        'window.seed': bytes([0]) + settings() + sweep(curve(200)),
        'rows.seed': bytes([1]) + settings() + bytes([60]) + bytes(range(2, 122, 2)) + sweep(curve(120)),
        'lone-and-limit.seed': bytes([0]) + settings(outer=None) + sweep(curve(240, lone=200, limit=1e-4)),
        'raw.seed': bytes([2]) + settings() + b''.join(struct.pack('<ff', e, i) for e, i in curve(64)),
        'negative-span.seed': bytes([0]) + settings(span=-0.04) + sweep(curve(200)),
    }
    for name, data in seeds.items():
        with open(os.path.join(folder, name), 'wb') as f:
            f.write(data)


if __name__ == '__main__':
    main(sys.argv[1])
