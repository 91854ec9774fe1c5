#!/usr/bin/env python3
"""Puts each target's source files into batches of a unity build (cmake/OrvalisUnity.cmake).

Files of one batch are compiled as one, so a batch may not hold two files whose file-local names meet: the helpers,
types and constants of their anonymous namespaces, their static functions and variables, the macros they define
(which reach every later file), the names that a using-directive of another file may bring in, and the Qt meta types
they declare.
This reads those names from each file, roughly but on the safe side (a name seen where it is not meant only costs a
smaller batch), and fills batches first-fit in the order the target lists its files, so that a changed file moves
few others. A file with a using-directive comes last in its batch, after every file without, and the files with using-directives
in one batch use the same namespaces.

    OrvalisUnityBatches.py <batch size> <input> <output>
input: one line per target, "<target>|<file>;<file>;..."; output: one line per batch, "<target>|<file>|<file>..."
"""
import re
import sys

IDENT = re.compile(r"[A-Za-z_]\w*")
TOKEN = re.compile(r"[A-Za-z_]\w*|::|[{}();=\[\],<>]|\S")
MACRO_CALL = re.compile(r"^[A-Z][A-Z0-9_]*$")


def strip_text(text):
    """The code without comments, string and character literals; preprocessor lines apart."""
    text = re.sub(r'R"([^(\s]*)\((?:.|\n)*?\)\1"', '""', text)
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            i = n if j < 0 else j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            out.append(" ")
            i = n if j < 0 else j + 2
        elif c == '"' or c == "'":
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append('""')
            i = j + 1
        else:
            out.append(c)
            i += 1
    code, directives = [], []
    pending = ""
    for line in "".join(out).split("\n"):
        if pending or line.lstrip().startswith("#"):
            pending += line
            if line.endswith("\\"):
                pending = pending[:-1]
                continue
            directives.append(pending.strip())
            pending = ""
            code.append("")
        else:
            code.append(line)
    return "\n".join(code), directives


class FileNames:
    def __init__(self, path):
        with open(path, encoding="utf-8", errors="replace") as f:
            text = f.read()
        code, directives = strip_text(text)
        self.identifiers = set(IDENT.findall(code))
        self.macros = set()  # and the names of using-declarations: both reach every later file
        for d in directives:
            m = re.match(r"#\s*define\s+([A-Za-z_]\w*)", d)
            if m:
                self.macros.add(m.group(1))
            self.identifiers.update(IDENT.findall(d))
        self.names = set()
        self.using = set()  # the namespaces of its using-directives
        self._scan(TOKEN.findall(code))

    def _declared(self, statement, enum_body=False):
        """The name a namespace-level statement declares, if any."""
        if not statement:
            return
        words = [t for t in statement if IDENT.fullmatch(t)]
        if statement[0] == "using":
            if len(statement) > 1 and statement[1] == "namespace":
                self.using.add("".join(statement[2:-1]))
            elif len(statement) > 2 and statement[2] == "=":
                self.names.add(statement[1])
            elif words:
                # A using-declaration: the name is seen, unqualified, in every later file of the batch.
                self.macros.add(words[-1])
            return
        if words and words[0] == "Q_DECLARE_METATYPE":
            self.names.add("metatype:" + "".join(statement[1:]))
            return
        for key in ("struct", "class", "union", "enum"):
            if key in statement:
                k = statement.index(key)
                rest = [t for t in statement[k + 1:] if t not in ("class", "struct")]
                if rest and IDENT.fullmatch(rest[0]) and (len(rest) == 1 or rest[1] in (":", "{", ";")):
                    if rest[1:] != [";"]:  # a declaration only, e.g. "class QWidget;", declares nothing new
                        self.names.add(rest[0])
                    return
        for i, t in enumerate(statement):
            if t in ("(", "=", "{", "[", ";"):
                if i > 0 and IDENT.fullmatch(statement[i - 1]) and not (i > 1 and statement[i - 2] == "::"):
                    name = statement[i - 1]
                    if not (t == "(" and MACRO_CALL.match(name)) and name not in ("operator", "return"):
                        self.names.add(name)
                return
        if words and IDENT.fullmatch(statement[-1]):
            self.names.add(statement[-1])

    def _scan(self, tokens):
        # The kinds of the open braces: "ns" (named namespace, extern "C"), "anon", "enum" (the enumerators of an
        # unscoped enum reach the enclosing scope), "block" (anything else).
        stack = []
        statement = []
        for t in tokens:
            at_namespace_level = all(k in ("ns", "anon") for k in stack)
            if t == "{":
                if at_namespace_level:
                    if statement[:1] == ["namespace"] or statement[:1] == ["inline"]:
                        stack.append("ns" if any(IDENT.fullmatch(x) and x not in ("namespace", "inline")
                                                 for x in statement) else "anon")
                        statement = []
                        continue
                    if statement[:1] == ["extern"]:
                        stack.append("ns")
                        statement = []
                        continue
                    self._declared(statement + ["{"])
                    unscoped_enum = "enum" in statement and "class" not in statement and "struct" not in statement
                    stack.append("enum" if unscoped_enum else "block")
                    statement = []
                else:
                    stack.append("block")
                continue
            if t == "}":
                if stack:
                    stack.pop()
                statement = []
                continue
            if stack and stack[-1] == "enum":
                if t == "," or t == "=":
                    pass
                elif IDENT.fullmatch(t) and (not statement or statement[-1] == ","):
                    self.names.add(t)
                statement.append(t)
                continue
            if not at_namespace_level:
                continue
            if t == ";":
                self._declared(statement + [";"])
                statement = []
            else:
                statement.append(t)


def conflict(a, b):
    return (bool(a.names & b.names) or bool(a.macros & b.identifiers) or bool(b.macros & a.identifiers)
            or (a.using and b.using and a.using != b.using)
            # A name a using-directive brings in meets the same name of another file.
            or (bool(a.using) and bool(b.names & a.identifiers)) or (bool(b.using) and bool(a.names & b.identifiers)))


def main():
    size = int(sys.argv[1])
    scanned = {}
    lines = []
    with open(sys.argv[2], encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line:
                continue
            target, files = line.split("|", 1)
            files = [x for x in files.split(";") if x]
            batches = []
            for path in files:
                if path not in scanned:
                    scanned[path] = FileNames(path)
                names = scanned[path]
                for batch in batches:
                    if len(batch) < size and not any(conflict(names, scanned[other]) for other in batch):
                        batch.append(path)
                        break
                else:
                    batches.append([path])
            for batch in batches:
                batch.sort(key=lambda p: bool(scanned[p].using))
                lines.append("|".join([target] + batch))
    with open(sys.argv[3], "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
