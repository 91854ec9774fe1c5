#!/usr/bin/env python3
"""Writes seeds for fuzz_compound_file into the folder given: a small valid compound file, and crafted ones the
reader must refuse (a looping view, a trigger, storages nested too deep)."""
import os
import sqlite3
import sys

HEADER = """
PRAGMA page_size = 512; PRAGMA application_id = 1514952270; PRAGMA user_version = 1;
CREATE TABLE info(key TEXT PRIMARY KEY, value INTEGER);
INSERT INTO info VALUES('generation', 3);
"""
ENTRY = ("CREATE TABLE entry(id INTEGER PRIMARY KEY, parent INTEGER NOT NULL, name TEXT NOT NULL, "
         "kind INTEGER NOT NULL, data BLOB);")
SEEDS = {
    "seed.ZData": ENTRY + """
INSERT INTO entry VALUES(1, 0, 'ScriptProject', 1, NULL);
INSERT INTO entry VALUES(2, 1, 'Project', 2, x'0100000004000000410042000000');
INSERT INTO entry VALUES(3, 0, 'ThisDocument', 2, x'08000400000041004200');
""",
    "view.ZData": """CREATE VIEW entry AS WITH RECURSIVE r(id, parent, name, kind, data) AS
 (SELECT 1, 0, 'a', 2, NULL UNION ALL SELECT id + 1, 0, 'a' || id, 2, NULL FROM r) SELECT * FROM r;""",
    "trigger.ZData": ENTRY + "CREATE TRIGGER t AFTER INSERT ON entry BEGIN UPDATE entry SET data = x'00'; END;",
    "deep.ZData": ENTRY + """WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100)
 INSERT INTO entry SELECT i, i - 1, 's', 1, NULL FROM n;""",
}

folder = sys.argv[1]
os.makedirs(folder, exist_ok=True)
for name, sql in SEEDS.items():
    path = os.path.join(folder, name)
    if os.path.exists(path):
        os.remove(path)
    db = sqlite3.connect(path)
    db.executescript(HEADER + sql)
    db.commit()
    db.close()
