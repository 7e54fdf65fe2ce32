#!/usr/bin/env python3
"""Checks the include graph of the source tree.

layers:  every quoted include resolves the way the build resolves it, and no layer includes a layer above
         it (engine < game < platforms). The build already refuses an engine file that includes game or
         platform code (the engine compiles with engine/ as its only include path); this also catches a
         relative path ("../Classes/...") around it.
circles: no header includes itself through other headers, and no source file includes a header built on its
         own header (Base.cpp including Derived.h, which includes Base.h: the base knows what is built on it).

Usage: check_includes.py layers|circles [SOURCE_ROOT]   exits 1 with one line per finding
       check_includes.py --self-test                    runs both checks on small trees with known faults"""
import os
import re
import sys
import tempfile

# Layer: its folder, its include path (besides the including file's own folder), the layers it may use.
LAYERS = {
    "engine": ("engine", ["engine"], {"engine"}),
    "game": ("Classes", ["Classes", "engine"], {"game", "engine"}),
    "desktop": ("platform/desktop", ["platform/desktop", "Classes", "engine"], {"desktop", "game", "engine"}),
    "android": ("platform/android", ["platform/android", "Classes", "engine"], {"android", "game", "engine"}),
}
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".inc")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def layer_of(root, path):
    """The layer a file belongs to, or None for a file outside every layer (content, tests, tools)."""
    rel = os.path.relpath(path, root)
    for name, (folder, _, _) in LAYERS.items():
        if rel == folder or rel.startswith(folder + os.sep):
            return name
    return None


def layer_files(root):
    for name, (folder, _, _) in LAYERS.items():
        for dirpath, _, files in os.walk(os.path.join(root, folder)):
            if os.path.basename(dirpath) == "tests":  # host tests of a platform are not part of it
                continue
            for f in sorted(files):
                if f.endswith(SOURCE_SUFFIXES):
                    yield name, os.path.normpath(os.path.join(dirpath, f))


def resolve(root, including, layer, target):
    """Where the compiler finds `#include "target"`: the including file's folder first, then the include path."""
    for base in [os.path.dirname(including)] + [os.path.join(root, d) for d in LAYERS[layer][1]]:
        candidate = os.path.normpath(os.path.join(base, target))
        if os.path.isfile(candidate):
            return candidate
    return None


def circles(graph):
    """The strongly connected groups of more than one node (Tarjan), each sorted."""
    index, low, stack, on_stack, found = {}, {}, [], set(), []

    def visit(node):
        index[node] = low[node] = len(index)
        stack.append(node)
        on_stack.add(node)
        for nxt in sorted(graph.get(node, ())):
            if nxt not in index:
                visit(nxt)
                low[node] = min(low[node], low[nxt])
            elif nxt in on_stack:
                low[node] = min(low[node], index[nxt])
        if low[node] == index[node]:
            group = []
            while True:
                member = stack.pop()
                on_stack.discard(member)
                group.append(member)
                if member == node:
                    break
            if len(group) > 1:
                found.append(sorted(group))

    sys.setrecursionlimit(10000)
    for node in sorted(graph):
        if node not in index:
            visit(node)
    return found


def include_graph(root):
    """File -> the files it includes, and the findings of the layers check."""
    graph, findings = {}, []
    for layer, path in layer_files(root):
        with open(path, encoding="utf-8", errors="replace") as f:
            text = f.read()
        rel = os.path.relpath(path, root)
        for target in INCLUDE.findall(text):
            found = resolve(root, path, layer, target)
            if found is None:
                findings.append(f'{rel}: includes "{target}", which its include path does not find')
                continue
            graph.setdefault(path, set()).add(found)
            used = layer_of(root, found)
            if used is not None and used not in LAYERS[layer][2]:
                findings.append(f'{rel}: the {layer} layer includes "{target}" of the {used} layer')
            elif used is None and layer == "engine":
                findings.append(f'{rel}: the engine includes "{target}" from outside engine/')
    return graph, findings


def check_layers(root):
    return include_graph(root)[1]


def check_circles(root):
    graph, _ = include_graph(root)
    headers = {f: {t for t in ts if not t.endswith(".cpp")} for f, ts in graph.items() if not f.endswith(".cpp")}
    findings = [f"headers include each other in a circle: {' -> '.join(os.path.relpath(h, root) for h in group)}"
                for group in circles(headers)]

    def reaches(start, goal):
        seen, todo = set(), [start]
        while todo:
            node = todo.pop()
            if node == goal:
                return True
            for nxt in headers.get(node, ()):
                if nxt not in seen:
                    seen.add(nxt)
                    todo.append(nxt)
        return False

    for source in sorted(f for f in graph if f.endswith(".cpp")):
        own = os.path.splitext(source)[0] + ".h"
        for header in sorted(graph[source]):
            if header != own and reaches(header, own):
                findings.append(f"{os.path.relpath(source, root)} includes {os.path.relpath(header, root)}, "
                                f"which is built on {os.path.relpath(own, root)}: an include circle")
    return findings


CHECKS = {"layers": check_layers, "circles": check_circles}


def self_test():
    """The check must find each kind of fault in a small tree, and nothing in a clean one."""
    cases = [
        ("clean", "layers", {"engine/a/A.h": "", "engine/a/A.cpp": '#include "a/A.h"\n',
                   "Classes/G.cpp": '#include "a/A.h"\n', "platform/desktop/M.cpp": '#include "G.h"\n',
                   "Classes/G.h": ""}, []),
        ("clean", "circles", {"engine/N.h": "", "engine/N.cpp": '#include "N.h"\n#include "D.h"\n',
                              "engine/D.h": "", "engine/D.cpp": '#include "D.h"\n#include "S.h"\n',
                              "engine/S.h": '#include "N.h"\n'}, []),
        ("engine includes game", "layers", {"engine/A.cpp": '#include "G.h"\n', "Classes/G.h": ""},
         ["which its include path does not find"]),
        ("relative path around the include path", "layers", {"engine/A.cpp": '#include "../Classes/G.h"\n',
                                                   "Classes/G.h": ""}, ["the engine layer includes"]),
        ("game includes platform", "layers", {"Classes/G.cpp": '#include "../platform/desktop/R.h"\n',
                                    "platform/desktop/R.h": ""}, ["the game layer includes"]),
        ("base includes what is built on it", "circles",
         {"Classes/B.h": "", "Classes/B.cpp": '#include "B.h"\n#include "D.h"\n', "Classes/D.h": '#include "B.h"\n'},
         ["Classes/B.cpp includes Classes/D.h, which is built on Classes/B.h"]),
        ("headers in a circle", "circles", {"Classes/P.h": '#include "Q.h"\n', "Classes/Q.h": '#include "P.h"\n'},
         ["headers include each other in a circle: Classes/P.h -> Classes/Q.h"]),
    ]
    failed = 0
    for name, kind, files, expected in cases:
        with tempfile.TemporaryDirectory() as root:
            for rel, text in files.items():
                os.makedirs(os.path.dirname(os.path.join(root, rel)), exist_ok=True)
                with open(os.path.join(root, rel), "w") as f:
                    f.write(text)
            findings = CHECKS[kind](root)
        ok = len(findings) == len(expected) and all(e in f for e, f in zip(expected, findings))
        if not ok:
            failed += 1
            print(f"self-test '{name}' ({kind}): expected {expected}, got {findings}")
    print(f"check_includes self-test: {len(cases) - failed} of {len(cases)} cases passed")
    return 1 if failed else 0


def main():
    if sys.argv[1:] == ["--self-test"]:
        return self_test()
    if len(sys.argv) not in (2, 3) or sys.argv[1] not in CHECKS:
        print(__doc__.strip().splitlines()[-2].strip())
        return 2
    root = sys.argv[2] if len(sys.argv) == 3 else os.path.join(os.path.dirname(__file__), "..", "..")
    findings = CHECKS[sys.argv[1]](os.path.abspath(root))
    for line in findings:
        print(line)
    if findings:
        return 1
    print(f"include graph: {sys.argv[1]}: no finding")
    return 0


if __name__ == "__main__":
    sys.exit(main())
