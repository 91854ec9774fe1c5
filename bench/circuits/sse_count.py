#!/usr/bin/python3
"""Counts the instructions a circuit fit runs that are encoded for SSE (not VEX): the code that pays on every
instruction while the upper halves of the vector registers are in use (bench/README.md). Unlike a timing, the
count does not depend on the processor: it shows the cost where the penalty exists, on a machine without it.

Runs `circuit_fit_bench --serve` under valgrind's callgrind once without a work and once with each work named
(its preparation, then one run: 10 fits), reads the instructions each executed, disassembles the objects they
came from (objdump) and prints, per work, the instructions beyond the run without a work, those of them encoded
for SSE (an instruction naming an xmm register without a VEX or EVEX prefix), and the functions that ran them.

    /usr/bin/python3 bench/circuits/sse_count.py <build>/bin/circuit_fit_bench [WORK...] [--functions=N]

WORK: LmFitNear (default), LmFitFar, SimplexFitNear. Needs valgrind and objdump (binutils).
"""
import collections
import os
import re
import subprocess
import sys
import tempfile

POSITION = re.compile(r"^(0x[0-9a-fA-F]+|[+-]\d+|\*)\s+(\d+)")
NAME = re.compile(r"^(c?)(ob|fn)=(?:\((\d+)\))?\s*(.*)$")
SYMBOL = re.compile(r"^([0-9a-f]+) <(.*)>:$")
INSTRUCTION = re.compile(r"^\s+([0-9a-f]+):\s+(\S+)\s*(.*)$")


def read_profile(path):
    """Executed instructions per (object, function) and address, from callgrind's output with
    --dump-instr=yes --dump-line=no (positions are addresses; a call's own line is its inclusive cost)."""
    counts = collections.defaultdict(collections.Counter)
    names = {"ob": {}, "fn": {}}
    current = {"ob": None, "fn": None}
    last = 0
    after_call = False
    with open(path) as f:
        for line in f:
            match = NAME.match(line)
            if match:
                called, kind, ident, name = match.groups()
                if ident and name:
                    names[kind][ident] = name
                value = names[kind].get(ident, name) if ident else name
                if not called:
                    current[kind] = value
                continue
            if line.startswith("calls="):
                after_call = True
                continue
            match = POSITION.match(line)
            if not match:
                continue
            position, cost = match.groups()
            if position.startswith("0x"):
                last = int(position, 16)
            elif position != "*":
                last += int(position)
            if after_call:
                after_call = False
                continue
            counts[(current["ob"], current["fn"])][last] += int(cost)
    return counts


def disassemble(path):
    """Instructions by address in the file, and the first address of each symbol."""
    output = subprocess.run(["objdump", "-d", "-C", "--no-show-raw-insn", path], capture_output=True, text=True,
                            check=True).stdout
    instructions, symbols = {}, {}
    for line in output.splitlines():
        match = SYMBOL.match(line)
        if match:
            symbols.setdefault(match.group(2), int(match.group(1), 16))
            continue
        match = INSTRUCTION.match(line)
        if match:
            instructions[int(match.group(1), 16)] = (match.group(2), match.group(3))
    return instructions, symbols


def sse_encoded(mnemonic, operands):
    return "%xmm" in operands and not mnemonic.startswith("v")


def classify(counts):
    """(all instructions, SSE-encoded ones) per (object, function). A function's addresses in the process are
    its object's load address beyond those in the file: the offset most functions agree on (a function is
    entered at its first instruction)."""
    result = {}
    by_object = collections.defaultdict(list)
    for (obj, function), addresses in counts.items():
        by_object[obj].append((function, addresses))
    for obj, functions in by_object.items():
        if not obj or not os.path.isfile(obj):
            continue
        instructions, symbols = disassemble(obj)
        offsets = collections.Counter(min(a) - symbols[f] for f, a in functions if f in symbols)
        if not offsets:
            continue
        offset = offsets.most_common(1)[0][0]
        for function, addresses in functions:
            sse = sum(n for a, n in addresses.items()
                      if (a - offset) in instructions and sse_encoded(*instructions[a - offset]))
            result[(os.path.basename(obj), function)] = (sum(addresses.values()), sse)
    return result


def profile(bench, works):
    with tempfile.TemporaryDirectory() as folder:
        out = os.path.join(folder, "callgrind.out")
        subprocess.run(["valgrind", "--tool=callgrind", "--dump-instr=yes", "--dump-line=no",
                        "--callgrind-out-file=" + out, bench, "--serve"], input="".join(w + "\n" for w in works),
                       capture_output=True, text=True, check=True)
        return classify(read_profile(out))


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    if not args:
        sys.exit(__doc__)
    shown = int(next((a.split("=", 1)[1] for a in sys.argv[1:] if a.startswith("--functions=")), "8"))
    bench, works = args[0], args[1:] or ["LmFitNear"]
    base = profile(bench, [])
    for work in works:
        rows = []
        for key, (count, sse) in profile(bench, [work]).items():
            base_count, base_sse = base.get(key, (0, 0))
            if count - base_count > 0:
                rows.append((sse - base_sse, count - base_count, key))
        total = sum(r[1] for r in rows)
        sse = sum(r[0] for r in rows)
        library = sum(r[0] for r in rows if re.match(r"lib(c|m)\.so", r[2][0]))
        print("%s (10 fits): %d instructions, %d encoded for SSE (%.2f %%): %d in the C library, %d elsewhere"
              % (work, total, sse, 100.0 * sse / max(total, 1), library, sse - library))
        for sse_count, count, (obj, function) in sorted(rows, reverse=True)[:shown]:
            if sse_count > 0:
                print("  %10d of %10d  %s: %s" % (sse_count, count, obj, function[:100]))


if __name__ == "__main__":
    main()
