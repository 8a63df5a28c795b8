#!/usr/bin/env python3
"""Checks the includes between the folders of the client against the rules below.

Usage: check-includes.py [SOURCE_ROOT]   (default: the repository this script is in)

A folder is one of downloader/<name>/ (named <name>), common/ or launcher/. Every
`#include "..."` of a .h or .cpp file is resolved as the compiler finds it (beside the file,
then under downloader/, then common/); a `ui_<form>.h` belongs to the folder that holds
<form>.ui. Includes that resolve to nothing here (Qt, libtorrent, generated headers) are not
edges. Prints each offending include as file:line and its rule; exits 1 when there is one.
"""

import fnmatch
import os
import re
import sys

# ---------------------------------------------------------------------------------------------
# The rules.

# Subsystems hold models and logic: their files include no widget header of another folder.
# Folder -> its own files that are widgets (views, dialogs) and so are exempt.
NO_FOREIGN_WIDGETS = {
    "install": [],
    "http": ["httpdownloadstatusdialog.*"],
    "shop": [],
    "torrent": [],
    "library": ["listelement.*", "gamelist.*"],
    "settings": [],
}

# The window composes the client; only the application start makes it.
MAINWINDOW = "mainwindow"
MAY_INCLUDE_MAINWINDOW = {"app"}

# A header is a widget header when its folder holds a form of the same base name, when it
# includes one of these, or a ui_*.h, or another widget header of this tree.
WIDGET_INCLUDES = re.compile(r"^(QWidget|QDialog|QMainWindow|QtWidgets(/.*)?)$")
# Views that are no widget class themselves but make, place and show widgets: they count as
# widget headers too (GameList makes an entry's ListElement and lays the list out).
VIEW_HEADERS = {"downloader/library/gamelist.h"}

# The folders, as (directory, how its subfolders are named): downloader's subfolders are
# folders of their own; common/ and launcher/ are one folder each.
TOPS = [("downloader", "subfolders"), ("common", "whole"), ("launcher", "whole")]
# Where a quoted include is looked for after the including file's own directory.
INCLUDE_ROOTS = ["downloader", "common"]

RULE_CIRCLE = "no circle among the folders"
RULE_WIDGET = "a subsystem includes no widget header of another folder"
RULE_MAINWINDOW = "only app/ includes mainwindow/"

# ---------------------------------------------------------------------------------------------

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
SOURCE_SUFFIXES = (".h", ".cpp")


class Tree:
    def __init__(self, root):
        self.root = os.path.abspath(root)
        self.folder_of = {}      # relative path -> folder name
        self.includes = {}       # relative path -> [(line, kind, text)]
        self.forms = {}          # form base name -> [folder]
        for top, naming in TOPS:
            base = os.path.join(self.root, top)
            for dirpath, dirnames, filenames in os.walk(base):
                dirnames.sort()
                rel_dir = os.path.relpath(dirpath, self.root)
                parts = rel_dir.split(os.sep)
                if naming == "subfolders":
                    if len(parts) < 2:
                        continue   # downloader/'s own files (CMakeLists.txt) are no folder
                    folder = parts[1]
                else:
                    folder = top
                for name in sorted(filenames):
                    rel = os.path.join(rel_dir, name)
                    if name.endswith(".ui"):
                        self.forms.setdefault(name[:-3], []).append(folder)
                    if name.endswith(SOURCE_SUFFIXES):
                        self.folder_of[rel] = folder
                        self.includes[rel] = self._read_includes(rel)

    def _read_includes(self, rel):
        found = []
        with open(os.path.join(self.root, rel), encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                m = INCLUDE.match(line)
                if m:
                    found.append((number, m.group(1), m.group(2)))
        return found

    def resolve(self, rel, text):
        """The file of this tree that `#include "text"` in rel names, or None."""
        name = os.path.basename(text)
        if name.startswith("ui_") and name.endswith(".h") and "/" not in text:
            return ("form", name[3:-2])
        candidates = [os.path.join(os.path.dirname(rel), text)]
        candidates += [os.path.join(r, text) for r in INCLUDE_ROOTS]
        for candidate in candidates:
            candidate = os.path.normpath(candidate)
            if candidate in self.folder_of:
                return ("file", candidate)
        return None

    def form_folder(self, rel, form):
        """The folder whose form a ui_<form>.h included from rel is: its own first."""
        folders = self.forms.get(form, [])
        own = self.folder_of[rel]
        if own in folders:
            return own
        return folders[0] if folders else None

    def widget_headers(self):
        """The widget headers of this tree, the ones that include one found in rounds."""
        widgets = set()
        uses = {}
        for rel in self.folder_of:
            base = os.path.splitext(os.path.basename(rel))[0]
            direct = self.folder_of[rel] in self.forms.get(base, []) or rel in VIEW_HEADERS
            uses[rel] = []
            for _, kind, text in self.includes[rel]:
                if kind == "<":
                    direct = direct or bool(WIDGET_INCLUDES.match(text))
                    continue
                target = self.resolve(rel, text)
                if target and target[0] == "form":
                    direct = True
                elif target:
                    uses[rel].append(target[1])
            if direct:
                widgets.add(rel)
        grown = True
        while grown:
            grown = False
            for rel, used in uses.items():
                if rel not in widgets and any(u in widgets for u in used):
                    widgets.add(rel)
                    grown = True
        return widgets

    def edges(self):
        """Every include from one folder into another: (file, line, text, from, to, widget)."""
        widgets = self.widget_headers()
        for rel in sorted(self.includes):
            source = self.folder_of[rel]
            for line, kind, text in self.includes[rel]:
                if kind != '"':
                    continue
                target = self.resolve(rel, text)
                if target is None:
                    continue
                if target[0] == "form":
                    folder = self.form_folder(rel, target[1])
                    if folder is None:
                        continue
                    widget = True
                else:
                    folder = self.folder_of[target[1]]
                    widget = target[1] in widgets
                if folder != source:
                    yield rel, line, text, source, folder, widget


def exempt(rel, patterns):
    name = os.path.basename(rel)
    return any(fnmatch.fnmatch(name, p) for p in patterns)


def strongly_connected(graph):
    """Tarjan's components of graph {node: set(node)}, each a sorted list."""
    index, low, stack, on_stack, result = {}, {}, [], set(), []

    def visit(v):
        index[v] = low[v] = len(index)
        stack.append(v)
        on_stack.add(v)
        for w in sorted(graph.get(v, ())):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            component = []
            while True:
                w = stack.pop()
                on_stack.discard(w)
                component.append(w)
                if w == v:
                    break
            result.append(sorted(component))

    for v in sorted(graph):
        if v not in index:
            visit(v)
    return result


def shortest_circle(graph, start, members):
    """A shortest circle from start back to start inside members."""
    paths = {start: [start]}
    queue = [start]
    while queue:
        v = queue.pop(0)
        for w in sorted(graph.get(v, ())):
            if w not in members:
                continue
            if w == start:
                return paths[v] + [start]
            if w not in paths:
                paths[w] = paths[v] + [w]
                queue.append(w)
    return [start]


def check(root):
    tree = Tree(root)
    problems = []
    graph = {}
    first_edge = {}
    for rel, line, text, source, folder, widget in tree.edges():
        graph.setdefault(source, set()).add(folder)
        first_edge.setdefault((source, folder), (rel, line, text))
        if (source in NO_FOREIGN_WIDGETS and widget
                and not exempt(rel, NO_FOREIGN_WIDGETS[source])):
            problems.append(f"{rel}:{line}: {source}/ includes \"{text}\", a widget header of "
                            f"{folder}/ [{RULE_WIDGET}]")
        if folder == MAINWINDOW and source not in MAY_INCLUDE_MAINWINDOW:
            problems.append(f"{rel}:{line}: {source}/ includes \"{text}\" [{RULE_MAINWINDOW}]")

    for component in strongly_connected(graph):
        if len(component) < 2:
            continue
        # A shortest circle through each folder of the component, each circle once.
        circles = []
        for start in component:
            circle = shortest_circle(graph, start, set(component))
            turn = circle[circle.index(min(circle[:-1])):-1]
            turn = turn + circle[:circle.index(min(circle[:-1]))] + [turn[0]]
            if turn not in circles:
                circles.append(turn)
        for circle in circles:
            lines = [f"circle: {' -> '.join(circle)} [{RULE_CIRCLE}]"]
            for a, b in zip(circle, circle[1:]):
                rel, line, text = first_edge[(a, b)]
                lines.append(f"  {rel}:{line}: {a}/ includes \"{text}\"")
            problems.append("\n".join(lines))
    return problems


def main(argv):
    root = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    problems = check(root)
    for problem in problems:
        print(problem)
    if problems:
        print(f"{len(problems)} include problem(s)")
        return 1
    print("includes follow the structure")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
