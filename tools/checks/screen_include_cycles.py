#!/usr/bin/env python3
"""Fails when the screens' includes go round in a circle inside a family.

Each family of screens (src/screens/<family>/) is a folder whose files may
include each other, but never in a loop: a loop makes every file of it depend
on every other, and a newcomer can no longer read one without the rest. A
header and the .cpp files named after it (screen_song.h, screen_song.cpp,
screen_song_input.cpp) count as one module. Prints each loop found, and the
families each family reaches, and exits 1 when a family holds a loop.
"""
import os
import re
import sys


def modules(screens):
    headers = {}
    for family in sorted(os.listdir(screens)):
        folder = os.path.join(screens, family)
        if not os.path.isdir(folder):
            continue
        for name in os.listdir(folder):
            if name.endswith(".h"):
                headers.setdefault(family, []).append(name[:-2])
    return headers


def module_of(family, name, headers):
    stem = name.rsplit(".", 1)[0]
    owners = [h for h in headers.get(family, []) if stem == h or stem.startswith(h + "_")]
    return family + "/" + (max(owners, key=len) if owners else stem)


def include_graph(screens, headers):
    edges = {}
    pattern = re.compile(r'#include "screens/([a-z_]+)/([A-Za-z0-9_]+\.h)"')
    for family in headers:
        folder = os.path.join(screens, family)
        for name in os.listdir(folder):
            if not name.endswith((".h", ".cpp")):
                continue
            source = module_of(family, name, headers)
            with open(os.path.join(folder, name), encoding="utf-8") as text:
                for other_family, header in pattern.findall(text.read()):
                    target = module_of(other_family, header, headers)
                    if target != source:
                        edges.setdefault(source, set()).add(target)
    return edges


def loops(edges):
    """Strongly connected groups of more than one module (Tarjan)."""
    index, low, stack, on_stack, found = {}, {}, [], set(), []
    counter = [0]

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on_stack.add(v)
        for w in sorted(edges.get(v, ())):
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
                found.append(sorted(group))

    nodes = set(edges) | {w for targets in edges.values() for w in targets}
    for v in sorted(nodes):
        if v not in index:
            visit(v)
    return found


def main():
    screens = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(__file__), "..", "..", "src", "screens")
    headers = modules(screens)
    edges = include_graph(screens, headers)
    reaches = {}
    for source, targets in edges.items():
        for target in targets:
            if source.split("/")[0] != target.split("/")[0]:
                reaches.setdefault(source.split("/")[0], set()).add(target.split("/")[0])
    for family in sorted(reaches):
        print(f"{family} reaches {', '.join(sorted(reaches[family]))}")
    bad = False
    for group in loops(edges):
        families = {m.split("/")[0] for m in group}
        if len(families) == 1:
            bad = True
            print("loop inside " + families.pop() + ": " + " -> ".join(group))
        else:
            print("loop across families (allowed, through small headers): " + " ".join(group))
    print(f"{len(headers)} families, {len(edges)} modules with includes: "
          + ("a family holds a loop" if bad else "no loop inside a family"))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
