#!/usr/bin/env python3
"""Lists the names local to a .cpp that another .cpp of the same unity batch area also
declares (the unity build fails on them, or worse, silently picks the other file's
overload), and namespace-scope `using namespace` in a .cpp (it leaks into the files
after it in the batch).

  tools/unity_clashes.py [DIR...]      (default: game tests)

An area is the first two folders of a path (game/ui, tests/world), as cmake/unity.cmake
groups them. File-local: anything in an anonymous namespace, `static` at namespace scope,
const/constexpr variables at namespace scope. A heuristic over clang-formatted code;
the compiler has the last word. Exits 1 when it finds something."""
import collections
import os
import re
import sys

# Entry points and benchmark programs: one program each, never batched.
NOT_BATCHED = re.compile(r"^(game/app/[^/]+|tests/(bench|e2e)/.*|.*_main)\.cpp$")
IDENT = re.compile(r"[A-Za-z_]\w*")
KEYWORDS = {"const", "constexpr", "constinit", "static", "inline", "extern", "thread_local", "volatile",
            "unsigned", "signed", "struct", "class", "enum", "union", "typename", "template", "operator",
            "auto", "void", "int", "double", "bool", "char", "long", "short", "float", "final", "noexcept",
            "override", "std", "size_t"}
MACROS = {"TEST", "TEST_F", "TEST_P", "TYPED_TEST", "INSTANTIATE_TEST_SUITE_P", "TYPED_TEST_SUITE",
          "BENCHMARK", "BENCHMARK_MAIN"}


def strip(text):
    """Source without comments, string and character literals, or preprocessor lines."""
    text = re.sub(r"R\"(\w*)\((?:.|\n)*?\)\1\"", '""', text)
    out, i, n = [], 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            i = text.find("\n", i)
            i = n if i < 0 else i
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            i = n if j < 0 else j + 2
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            out.append('""' if c == '"' else "0")
            i = j + 1
        elif c == "#" and (i == 0 or text[i - 1] == "\n"):
            while i < n and text[i] != "\n":
                i = text.find("\n", i)
                i = n if i < 0 else i
                if text[i - 1] == "\\":
                    i += 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def declared_name(stmt):
    """The name a namespace-scope declaration introduces, or None."""
    stmt = re.sub(r"^template\s*<[^{;]*?>\s*(?=[A-Za-z_])", "", stmt.strip())
    m = re.match(r"(?:\w+\s+)*?(?:struct|class|union|enum(?:\s+class)?)\s+([A-Za-z_]\w*)", stmt)
    if m and "(" not in stmt.split(m.group(1))[0]:
        return m.group(1)
    depth, cut = 0, len(stmt)
    for k, c in enumerate(stmt):
        if c in "([<":
            if depth == 0 and c in "([":
                cut = k
                break
            depth += 1
        elif c in ")]>":
            depth -= 1
        elif c == "=" and depth == 0:
            cut = k
            break
    names = [w for w in IDENT.findall(stmt[:cut]) if w not in KEYWORDS]
    if "operator" in stmt[:cut] or not names:
        return None
    return names[-1]


def local_names(path):
    """(qualified name, kind) of each file-local declaration of a .cpp; kind 'using' for a leak."""
    text = strip(open(path, encoding="utf-8", errors="replace").read())
    found = []
    # One frame per open namespace: its name, "" when anonymous.
    frames, stmt, i, n = [], "", 0, len(text)
    while i < n:
        c = text[i]
        if c == ";" or c == "{":
            s = stmt.strip()
            stmt = ""
            ns = re.fullmatch(r"(inline\s+)?namespace(\s+[\w:]+)?|extern\s*\"\"", s)
            if c == "{" and ns:
                frames.append((ns.group(2) or "").strip() if ns.group(0).startswith(("namespace", "inline")) else "extern")
                i += 1
                continue
            if s:
                anon = bool(frames) and frames[-1] == ""
                words = s.split()
                if re.match(r"using namespace (?!std::\w*literals)", s):
                    found.append((s, "using"))
                elif words[0] in MACROS or re.match(r"([A-Z_]+|static_assert)\s*\(", s):
                    pass
                elif words[0] in ("using", "namespace"):
                    # Declarations and aliases: a second one of another meaning is an error the
                    # compiler names; the same one again is allowed.
                    pass
                else:
                    head = s.split("(")[0]
                    is_var = "(" not in s or ("=" in s and s.index("=") < s.index("("))
                    internal = anon or re.match(r"(\w+\s+)*static\b", s) or (
                        is_var and re.search(r"\b(const|constexpr)\b", head)
                        and not re.search(r"\b(inline|extern)\b", head))
                    name = declared_name(s) if internal else None
                    if name:
                        found.append(("::".join([f for f in frames if f] + [name]), "name"))
            if c == "{":
                # Skip the body (a function, class or initializer) to its matching brace.
                depth = 1
                i += 1
                while i < n and depth:
                    depth += {"{": 1, "}": -1}.get(text[i], 0)
                    i += 1
                continue
        elif c == "}":
            if frames:
                frames.pop()
            stmt = ""
        else:
            stmt += c
        i += 1
    return found


def main(roots):
    by_area = collections.defaultdict(lambda: collections.defaultdict(set))
    leaks = []
    for root in roots:
        for folder, _, files in os.walk(root):
            for f in sorted(files):
                if not f.endswith(".cpp"):
                    continue
                path = os.path.normpath(os.path.join(folder, f))
                if NOT_BATCHED.match(path.replace(os.sep, "/")):
                    continue
                area = "/".join(path.split(os.sep)[:2])
                for name, kind in local_names(path):
                    if kind == "using":
                        leaks.append(f"{path}: {name}")
                    else:
                        by_area[area][name].add(path)
    clashes = [f"{area}: {name}: {', '.join(sorted(paths))}"
               for area, names in sorted(by_area.items()) for name, paths in sorted(names.items())
               if len(paths) > 1]
    for line in clashes:
        print("clash", line)
    for line in leaks:
        print("leak ", line)
    return 1 if clashes or leaks else 0


if __name__ == "__main__":
    os.chdir(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    sys.exit(main(sys.argv[1:] or ["game", "tests"]))
