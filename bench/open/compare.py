#!/usr/bin/python3
"""Times the open of a 262,144-row chronoamperometry file in Orvalis (into the document its shipped script lays
out, with a chart and a grid) beside a plain QTableView and QCustomPlot load of the same file with Qt's own text
parsing, alternately in one run, 7 rounds; prints the medians and the ratio (peer / Orvalis).

    bench/open/compare.py [path/to/bench_chrono_open] [data file]

Writes the data file with tools/make_examples.py --chrono-rows when it is missing. Builds nothing: see
bench/open/README.md.
"""
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "common"))
import rounds  # noqa: E402


def main():
    program = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "..", "build", "bin", "bench_chrono_open")
    data = sys.argv[2] if len(sys.argv) > 2 else "/tmp/Chrono262144.DTA"
    if not os.path.exists(data):
        subprocess.run(["/usr/bin/python3", os.path.join(HERE, "..", "..", "tools", "make_examples.py"),
                        "--chrono-rows", "262144", data], check=True)
    served = rounds.Served(program, "--data-file=" + data)
    try:
        rounds.compare(served, [("open of 262,144 rows into a chart and a grid", "OrvalisOpen",
                                 "QTableView + QCustomPlot, QString parsing",
                                 rounds.ServedPeer(served, "PeerOpen"))])
    finally:
        served.close()


if __name__ == "__main__":
    main()
