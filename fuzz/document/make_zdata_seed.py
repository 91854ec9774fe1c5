#!/usr/bin/env python3
"""Writes the seeds of fuzz_zdata_reader into the folder given: a document body alone (first byte 1) and a
small container holding "DocumentInfo" and "ThisDocument" (first byte 0)."""
import os
import sqlite3
import struct
import sys
import tempfile


def text(s):
    data = s.encode("utf-16-le") + b"\0\0"
    return struct.pack("<HI", 8, len(data)) + data


def i32(v):
    return struct.pack("<Hi", 3, v)


def i16(v):
    return struct.pack("<Hh", 2, v)


def f32(v):
    return struct.pack("<Hf", 4, v)


def boolean(v):
    return struct.pack("<Hh", 11, -1 if v else 0)


def page(name, caption):
    return text(name) + text(caption) + i16(1) + f32(0.4) + f32(0.5) + i32(0)


body = (text("Polarization.ZScript") + text("POTENTIODYNAMIC") + i32(0)
        + i32(2) + page("CURVE", "CURVE") + page("Setup", "Set-up")
        + i32(1) + text("/data/Polarization.DTA")
        + i32(0) + i32(0))


def bag():
    # PropertyBag bytes: magic, version, count, then per entry a kind byte, the name and a typed value.
    name = "Version".encode("utf-16-le") + b"\0\0"
    value = "600".encode("utf-16-le") + b"\0\0"
    entry = b"\x00" + struct.pack("<I", len(name)) + name + struct.pack("<HI", 8, len(value)) + value
    return b"OPBG" + struct.pack("<II", 1, 1) + entry


folder = sys.argv[1]
with open(os.path.join(folder, "body.seed"), "wb") as f:
    f.write(b"\x01" + body)

info = bag()
this = text("ThisDocument") + boolean(True) + body
with tempfile.TemporaryDirectory() as tmp:
    path = os.path.join(tmp, "seed.ZData")
    db = sqlite3.connect(path)
    db.executescript("""
    PRAGMA page_size = 512; PRAGMA application_id = 1514952270; PRAGMA user_version = 1;
    CREATE TABLE entry(id INTEGER PRIMARY KEY, parent INTEGER NOT NULL, name TEXT NOT NULL, kind INTEGER NOT NULL, data BLOB);
    CREATE TABLE info(key TEXT PRIMARY KEY, value INTEGER);
    INSERT INTO info VALUES('generation', 1);
    """)
    db.execute("INSERT INTO entry VALUES(1, 0, 'DocumentInfo', 2, ?)", (struct.pack("<I", len(info)) + info,))
    db.execute("INSERT INTO entry VALUES(2, 0, 'ThisDocument', 2, ?)", (this,))
    db.commit()
    db.close()
    with open(path, "rb") as f, open(os.path.join(folder, "container.seed"), "wb") as out:
        out.write(b"\x00" + f.read())
