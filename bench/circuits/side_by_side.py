#!/usr/bin/python3
"""The circuit fits of two builds side by side: `circuit_fit_bench` of an older commit and of a newer one, each
served in its own process (bench/common/rounds.py), and a third process of the newer one started with the C
library's AVX-512 routines turned off (GLIBC_TUNABLES=glibc.cpu.hwcaps=-AVX512F,-AVX512VL,-AVX512BW). Each round
runs every work once in each of the three, the order turned every round; every work runs once untimed first.
Prints a Markdown table of the medians (ms, 10 fits a run for the Levenberg-Marquardt works, one simplex fit)
and the ratios new ÷ old and new ÷ new without AVX-512.

    /usr/bin/python3 bench/circuits/side_by_side.py OLD_BENCH NEW_BENCH [--rounds=N]
"""
import os
import statistics
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "common"))
import rounds  # noqa: E402  (restarts this script once with warm memory; the served programs inherit it)

NO_AVX512 = "glibc.cpu.hwcaps=-AVX512F,-AVX512VL,-AVX512BW"
WORKS = ("LmFitNear", "LmFitFar", "SimplexFitNear")


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    if len(args) != 2:
        sys.exit(__doc__)
    count = int(next((a.split("=", 1)[1] for a in sys.argv[1:] if a.startswith("--rounds=")), "11"))
    env = dict(os.environ, GLIBC_TUNABLES=NO_AVX512 + ":" + rounds.WARM_MEMORY)
    sides = {"old": rounds.Served(args[0]), "new": rounds.Served(args[1]),
             "new, AVX-512 off": rounds.Served(args[1], env=env)}
    names = list(sides)
    for work in WORKS:
        for side in names:
            sides[side].run(work)
    times = {(side, work): [] for side in names for work in WORKS}
    for r in range(count):
        order = names[r % 3:] + names[:r % 3]
        if r % 2:
            order.reverse()
        for work in WORKS:
            for side in order:
                times[(side, work)].append(sides[side].run(work)[0])
    for served in sides.values():
        served.close()
    print("| work | old (ms) | new (ms) | new ÷ old | new, AVX-512 off (ms) | new ÷ new with AVX-512 off |")
    print("|---|---:|---:|---:|---:|---:|")
    for work in WORKS:
        old, new, plain = (statistics.median(times[(side, work)]) * 1e3 for side in names)
        flag = " **> 1.10**" if new / old > 1.10 else ""
        print("| %s | %.2f | %.2f | %.2f%s | %.2f | %.2f |" % (work, old, new, new / old, flag, plain, new / plain))
    print("\nCircuit fits: medians of %d rounds, each served process warm (GLIBC_TUNABLES %s)."
          % (count, rounds.WARM_MEMORY))


if __name__ == "__main__":
    main()
