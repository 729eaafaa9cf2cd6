#!/usr/bin/env python3

# SPDX-FileCopyrightText: 2026 The function-plots developers
# SPDX-License-Identifier: MIT

"""Checks the include graph of the chart component: usage check_includes.py CHART_DIR

Fails, naming the files and lines, when
  - components include each other in a circle. A component is a header with
    the source of the same name and its private part (X.h, X.cpp, X_p.h):
    they are built and read together, so a circle through any of them is one;
  - a public header (include/fpchart/) includes a private one;
  - a folder includes one above it. From the bottom: model; layout; paint and
    view, each on its own; widget. A public header counts in the folder of its
    component's source, or in model when it has none;
  - an include of the component's own files names a file that is not there.
Includes of anything outside the component (Qt, the standard library) are
left alone.
"""

import pathlib
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
PUBLIC = "include/fpchart"
# Public headers the build generates (the export macros); they include nothing.
GENERATED = {"fpchart/fpchart_export.h"}
# What each folder may include besides itself.
BELOW = {
    "model": set(),
    "layout": {"model"},
    "paint": {"model", "layout"},
    "view": {"model", "layout"},
    "widget": {"model", "layout", "paint", "view"},
}


def component(path):
    name = path.stem
    return name[:-2] if name.endswith("_p") else name


def main():
    root = pathlib.Path(sys.argv[1]).resolve()
    files = sorted(p for p in root.rglob("*") if p.suffix in (".h", ".cpp"))
    errors = []

    def rel(p):
        return p.relative_to(root).as_posix()

    def folder(p):
        r = rel(p)
        return PUBLIC if r.startswith(PUBLIC + "/") else r.split("/")[0]

    # Components, and the folder each one's source lives in.
    members = {}
    for f in files:
        members.setdefault(component(f), []).append(f)
    for name, group in members.items():
        headers = [f for f in group if f.suffix == ".h" and not f.stem.endswith("_p")]
        if len(headers) > 1:
            errors.append("%s: headers %s share one name" % (name, ", ".join(map(rel, headers))))
    level = {}
    for name, group in members.items():
        sources = sorted({folder(f) for f in group if folder(f) != PUBLIC})
        level[name] = sources[0] if len(sources) == 1 else "model" if not sources else None
        if len(sources) > 1:
            errors.append("%s: spread over %s" % (name, ", ".join(sources)))

    # Edges: file -> file it includes, with the line that does it.
    edges = []
    for f in files:
        for number, line in enumerate(f.read_text(encoding="utf-8").splitlines(), 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            kind, target = m.groups()
            if target in GENERATED:
                continue
            if target.startswith("fpchart/"):
                path = root / "include" / target
            elif kind == '"' and target.split("/")[0] in BELOW:
                path = root / target
            else:
                continue
            where = "%s:%d" % (rel(f), number)
            if not path.is_file():
                errors.append("%s: includes %s, which is not there" % (where, target))
                continue
            edges.append((f, path.resolve(), where))

    for f, target, where in edges:
        if folder(f) == PUBLIC and folder(target) != PUBLIC:
            errors.append("%s: public header includes private %s" % (where, rel(target)))
        mine = level[component(f)] if folder(f) == PUBLIC else folder(f)
        theirs = level[component(target)] if folder(target) == PUBLIC else folder(target)
        if mine and theirs and theirs != mine and theirs not in BELOW[mine]:
            errors.append("%s: %s includes %s, which is not below it" % (where, mine, theirs))

    # Circles among components: Tarjan's strongly connected components.
    graph = {name: {} for name in members}
    for f, target, where in edges:
        a, b = component(f), component(target)
        if a != b:
            graph[a].setdefault(b, where)
    index, low, stack, on_stack, circles = {}, {}, [], set(), []

    def visit(v):
        index[v] = low[v] = len(index)
        stack.append(v)
        on_stack.add(v)
        for w in graph[v]:
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            group = []
            while True:
                w = stack.pop()
                on_stack.discard(w)
                group.append(w)
                if w == v:
                    break
            if len(group) > 1:
                circles.append(sorted(group))

    sys.setrecursionlimit(10000)
    for v in sorted(graph):
        if v not in index:
            visit(v)
    for group in circles:
        links = ["%s -> %s (%s)" % (a, b, graph[a][b])
                 for a in group for b in sorted(graph[a]) if b in group]
        errors.append("include circle among %s:\n    %s" % (", ".join(group), "\n    ".join(links)))

    if errors:
        print("\n".join(errors))
        return 1
    print("chart: %d files in %d components, %d includes among them; no circle, "
          "no private header in a public one, every folder on those below it"
          % (len(files), len(members), len(edges)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
