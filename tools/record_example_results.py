#!/usr/bin/python3
"""Records what every command of its family's menu says of every shipped example (data/examples/*.DTA), run by
the program itself headless in QC mode (as `./run` starts it): its exit status and the last status line ("Notify: ...")
of each run (a run refused by design, such as peaks sought on a blank, fails with its reason), one line
"<file>\t<k>\t<exit status>\t<status line>" per run, into data/tests/data/ExampleQcResults.txt. The data tests run the same
commands and compare each status with the recorded one, its numbers within their printed precision; record
again only when a change is meant to move a result, and say why in the commit.

    /usr/bin/python3 tools/record_example_results.py [BUILD_DIR] [--jobs=N]
"""
import concurrent.futures
import os
import re
import subprocess
import sys
import tempfile
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
OUT = ROOT / "data/tests/data/ExampleQcResults.txt"
# The family script of each tag, as data/databases/AnalysisScripts.sql maps them.
SCRIPTS = {"POTENTIODYNAMIC": "Polarization", "CV": "CyclicVoltammetry", "EISPOT": "Impedance",
           "CHRONOA": "Chronoamperometry", "BATTCYCLE": "BatteryCycling"}


def commands(family):
    """The number of commands of the family script's menu (its Commands list)."""
    text = (ROOT / "data/scripts" / family / "Main.js").read_text()
    block = re.search(r"const Commands = \[(.*?)\n\];", text, re.S).group(1)
    return len(re.findall(r"\brun:", block))


def tag(path):
    first = path.read_bytes().split(b"\n", 2)
    line = first[1] if first[0].startswith(b"QUILLET") else first[0]
    fields = line.decode("latin-1").strip().split("\t")
    return fields[1] if first[0].startswith(b"QUILLET") else fields[0]


def run(program, example, k):
    with tempfile.TemporaryDirectory() as tmp:
        folder = Path(tmp)
        (folder / "run").mkdir(mode=0o700)
        data = folder / example.name
        data.write_bytes(example.read_bytes())
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", XDG_RUNTIME_DIR=str(folder / "run"),
                   XDG_CONFIG_HOME=str(folder / "config"), ORVALIS_APPDATA=str(folder / "appdata"),
                   ORVALIS_DOCUMENTS=str(folder / "documents"), TMPDIR=str(folder),
                   DBUS_SESSION_BUS_ADDRESS="unix:path=" + str(folder / "no-bus"))
        done = subprocess.run([str(program), "/QC %s||%d" % (data, k)], env=env, capture_output=True, timeout=600)
        log = (folder / "appdata/app.log").read_text(errors="replace")
        notices = [line[len("Notify: "):] for line in log.split("\n") if line.startswith("Notify: ")]
        return "%s\t%d\t%d\t%s" % (example.name, k, done.returncode, notices[-1] if notices else "")


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    jobs = int(next((a.split("=")[1] for a in sys.argv[1:] if a.startswith("--jobs=")), "4"))
    program = Path(args[0] if args else ROOT / "build") / "bin/orvalis"
    runs = [(example, k) for example in sorted((ROOT / "data/examples").glob("*.DTA"))
            for k in range(1, commands(SCRIPTS[tag(example)]) + 1)]
    with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
        lines = list(pool.map(lambda r: run(program, *r), runs))
    OUT.write_text("".join(line + "\n" for line in lines))
    print("%d runs recorded in %s" % (len(lines), OUT.relative_to(ROOT)))


if __name__ == "__main__":
    main()
