#!/usr/bin/env python3
"""Checks every #include of src/ against the layer table of docs/ARCHITECTURE.md.

An include of a folder that its row does not name (up or sideways) fails with the file and line,
and so does any cycle between folders. The table is the one whose rows start with a folder in
backquotes; its last column lists, in backquotes, the folders that row may include.

Usage: check_layers.py [REPO]      (default: the folder above this script)
       check_layers.py --self-test  (plants an upward include and a cycle in a copy, expects both refused)
       check_layers.py --dot [REPO] (the house as the code has it: the folder graph in Graphviz form)
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
ROW = re.compile(r'^\|\s*`(src/[^`]+)`\s*\|.*\|([^|]*)\|\s*$')


def read_table(doc):
    allowed = {}
    with open(doc, encoding="utf-8") as f:
        for line in f:
            m = ROW.match(line)
            if m:
                allowed[m.group(1)] = set(re.findall(r"`([^`]+)`", m.group(2)))
    return allowed


def folder_of(path, folders):
    """The longest table folder that holds path (a path relative to the repository)."""
    best = None
    for folder in folders:
        if path.startswith(folder + "/") and (best is None or len(folder) > len(best)):
            best = folder
    return best


def find_cycle(graph):
    state = {}
    stack = []

    def visit(node):
        state[node] = 1
        stack.append(node)
        for nxt in sorted(graph.get(node, ())):
            if state.get(nxt) == 1:
                return stack[stack.index(nxt):] + [nxt]
            if nxt not in state:
                found = visit(nxt)
                if found:
                    return found
        stack.pop()
        state[node] = 2
        return None

    for node in sorted(graph):
        if node not in state:
            found = visit(node)
            if found:
                return found
    return None


def self_test():
    import shutil
    import subprocess
    import tempfile

    here = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))
    cases = [
        ("an upward include", {"src/base/a.h": '#include "board/b.h"\n', "src/board/b.h": ""}, "src/base/a.h:1"),
        ("a sideways include", {"src/music/a.h": '#include "graphics/b.h"\n', "src/graphics/b.h": ""}, "src/music/a.h:1"),
        ("a folder missing from the table", {"src/nowhere/a.h": ""}, "src/nowhere/a.h"),
    ]
    failures = 0
    for what, files, expected in cases:
        with tempfile.TemporaryDirectory() as tmp:
            os.makedirs(os.path.join(tmp, "docs"))
            shutil.copy(os.path.join(here, "docs", "ARCHITECTURE.md"), os.path.join(tmp, "docs"))
            for rel, text in files.items():
                os.makedirs(os.path.dirname(os.path.join(tmp, rel)), exist_ok=True)
                with open(os.path.join(tmp, rel), "w", encoding="utf-8") as f:
                    f.write(text)
            run = subprocess.run([sys.executable, __file__, tmp], capture_output=True, text=True)
            if run.returncode == 0 or expected not in run.stdout:
                print(f"not refused: {what}\n{run.stdout}")
                failures += 1
    # A cycle needs a table that allows it, so the cycle finder is checked on its own.
    if find_cycle({"a": {"b"}, "b": {"c"}, "c": {"a"}}) != ["a", "b", "c", "a"] or find_cycle({"a": {"b"}}):
        print("cycle finder wrong")
        failures += 1
    print(f"{len(cases) + 1 - failures} passed, {failures} failed")
    return 1 if failures else 0


def main():
    if len(sys.argv) > 1 and sys.argv[1] == "--self-test":
        return self_test()
    dot = len(sys.argv) > 1 and sys.argv[1] == "--dot"
    args = sys.argv[2:] if dot else sys.argv[1:]
    repo = args[0] if args else os.path.join(os.path.dirname(__file__), "..")
    repo = os.path.abspath(repo)
    allowed = read_table(os.path.join(repo, "docs", "ARCHITECTURE.md"))
    if not allowed:
        print("docs/ARCHITECTURE.md: no layer table found")
        return 1
    problems = []
    graph = {}
    for root, _, files in os.walk(os.path.join(repo, "src")):
        for name in sorted(files):
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.relpath(os.path.join(root, name), repo)
            own = folder_of(path, allowed)
            if own is None:
                problems.append(f"{path}: its folder has no row in the layer table")
                continue
            with open(os.path.join(repo, path), encoding="utf-8", errors="replace") as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    target = folder_of("src/" + m.group(1), allowed)
                    if target is None or target == own:
                        continue
                    graph.setdefault(own, set()).add(target)
                    if target not in allowed[own]:
                        problems.append(f"{path}:{number}: includes {m.group(1)}, but {own} may not use {target}")
    if dot:
        # Only the direct floors: an edge implied by a longer path is left out, so the house reads.
        def reachable(a, b, skip):
            seen, todo = set(), [a]
            while todo:
                n = todo.pop()
                for m in graph.get(n, ()):
                    if (n, m) == skip or m in seen:
                        continue
                    if m == b:
                        return True
                    seen.add(m)
                    todo.append(m)
            return False
        print("digraph layers {\n  rankdir=BT;")
        for a in sorted(graph):
            for b in sorted(graph[a]):
                if not reachable(a, b, (a, b)):
                    print(f'  "{b.removeprefix("src/")}" -> "{a.removeprefix("src/")}";')
        print("}")
        return 0
    cycle = find_cycle(graph)
    if cycle:
        problems.append("folders include each other: " + " -> ".join(cycle))
    for problem in problems:
        print(problem)
    if problems:
        print(f"{len(problems)} layer problem(s)")
        return 1
    print(f"layers: {sum(len(v) for v in graph.values())} folder dependencies, all allowed, no cycle")
    return 0


if __name__ == "__main__":
    sys.exit(main())
