#!/usr/bin/env python3
"""Writes a small valid compound file (a seed for fuzz_compound_file) to the path given."""
import sqlite3
import sys

db = sqlite3.connect(sys.argv[1])
db.executescript("""
PRAGMA page_size = 512; PRAGMA application_id = 1514952270; PRAGMA user_version = 1;
CREATE TABLE entry(id INTEGER PRIMARY KEY, parent INTEGER NOT NULL, name TEXT NOT NULL, kind INTEGER NOT NULL, data BLOB);
CREATE TABLE info(key TEXT PRIMARY KEY, value INTEGER);
INSERT INTO info VALUES('generation', 3);
INSERT INTO entry VALUES(1, 0, 'ScriptProject', 1, NULL);
INSERT INTO entry VALUES(2, 1, 'Project', 2, x'0100000004000000410042000000');
INSERT INTO entry VALUES(3, 0, 'ThisDocument', 2, x'08000400000041004200');
""")
db.commit()
db.close()
