#!/usr/bin/python3
"""Writes data/examples/Polarization3.DTA: the polarization example in the version-3 dialect.

The version-3 file names each record by its first field only (the tag database maps it to its kind), so
every object line of the older example loses its type field; the file tag comes first and is also the
analysis tag. Line ends are CR LF, as the instrument writes them.
"""
import pathlib

root = pathlib.Path(__file__).resolve().parent.parent
source = (root / "data/examples/Polarization.DTA").read_text(encoding="cp1252").splitlines()
out = ["POTENTIODYNAMIC\tVersion 3 export"]
for line in source[2:]:
    fields = line.split("\t")
    if line.startswith("\t") or len(fields) < 2:
        out.append(line)
    else:
        out.append("\t".join([fields[0]] + fields[2:]))
(root / "data/examples/Polarization3.DTA").write_bytes(("\r\n".join(out) + "\r\n").encode("cp1252"))
