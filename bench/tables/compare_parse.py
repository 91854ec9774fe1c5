#!/usr/bin/python3
"""ZelvanTable.Parse beside pandas.read_csv on the same generated file of 262,144 Tab-led rows and 8 columns,
run alternately in one run (bench/common/rounds.py): medians and the ratio.

    /usr/bin/python3 bench/tables/compare_parse.py [path/to/bench_table_parse]

Builds nothing: build the benchmark first (see bench/tables/README.md). Uses Debian's python3-numpy and
python3-pandas.
"""
import os
import sys
import tempfile

import numpy
import pandas

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "common"))
import rounds  # noqa: E402


def main():
    program = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "..", "build-bench", "bin", "bench_table_parse")
    with tempfile.TemporaryDirectory() as folder:
        data = os.path.join(folder, "table.dta")
        served = rounds.Served(program, "--data-file=" + data)
        columns = list(range(1, 9))  # the leading Tab makes an empty first field

        def read_csv():
            frame = pandas.read_csv(data, sep="\t", header=None, usecols=columns, dtype=numpy.float32, engine="c")
            assert frame.shape == (262144, 8)

        served.run("Parse")  # the program writes the file before it answers
        print("file: 262,144 rows x 8 columns, %.1f MB; pandas %s" % (os.path.getsize(data) / 1e6, pandas.__version__))
        rounds.compare(served, [("Parse, 262,144 x 8", "Parse", "pandas.read_csv (C engine, float32)", read_csv)])
        served.close()


if __name__ == "__main__":
    main()
