#!/usr/bin/env python3
"""The include check on small trees: for each rule, trees it must refuse (with the file:line it
must name) and trees it must let pass.

Usage: test_check_includes.py CHECK_SCRIPT
"""

import os
import subprocess
import sys
import tempfile

# Files every tree has: a widget of library/ with its form, a plain model header beside it, a
# dialog of options/ (QDialog, no form) and the window of mainwindow/.
BASE = {
    "downloader/library/listelement.h": '#pragma once\nclass QWidget;\n',
    "downloader/library/listelement.ui": "<ui/>\n",
    "downloader/library/gamerecord.h": "#pragma once\n#include <QString>\n",
    "downloader/options/optiondialog.h": "#pragma once\n#include <QDialog>\n",
    "downloader/mainwindow/mainwindow.h": '#pragma once\n#include "library/gamerecord.h"\n',
    "common/edition.h": "#pragma once\n",
}

# name, files added to BASE, what the output must name (nothing: the tree passes). Each
# expected line is "<file>:<line>" plus a word of its rule, or "circle: a -> b -> a".
CASES = [
    ("clean tree", {
        "downloader/install/gameinstaller.cpp":
            '#include "library/gamerecord.h"\n#include "edition.h"\n#include <QProcess>\n',
        "downloader/app/main.cpp": '#include "mainwindow/mainwindow.h"\n',
        "launcher/mainwindow.h": '#pragma once\n#include <QMainWindow>\n',
        "launcher/main.cpp": '#include "mainwindow.h"\n',
    }, []),

    # No circle among the folders.
    ("circle of two", {
        "downloader/shop/cataloguemerge.h": '#pragma once\n#include "library/gamerecord.h"\n',
        "downloader/library/gamelist.cpp": '\n#include "shop/cataloguemerge.h"\n',
    }, ["circle: library -> shop -> library",
        "downloader/library/gamelist.cpp:2",
        "downloader/shop/cataloguemerge.h:2"]),
    ("circle of three, through common/", {
        "downloader/torrent/torrentsession.h": '#include "http/piececheck.h"\n',
        "downloader/http/piececheck.h": '#include "safefilename.h"\n',
        "common/safefilename.h": '#include "torrent/torrentstatus.h"\n',
        "downloader/torrent/torrentstatus.h": "#pragma once\n",
    }, ["circle: common -> torrent -> http -> common",
        "common/safefilename.h:1", "downloader/torrent/torrentsession.h:1",
        "downloader/http/piececheck.h:1"]),
    ("a file that includes its own folder's header is no circle", {
        "downloader/shop/a.h": '#include "b.h"\n',
        "downloader/shop/b.h": '#include "a.h"\n',
    }, []),

    # A subsystem includes no widget header of another folder.
    ("widget by its form", {
        "downloader/install/gameinstaller.cpp": '#include "library/gamerecord.h"\n'
                                                '#include "library/listelement.h"\n',
    }, ["downloader/install/gameinstaller.cpp:2: install/ includes \"library/listelement.h\", a widget"]),
    ("widget by <QDialog>", {
        "downloader/shop/signinform.cpp": '#include "options/optiondialog.h"\n',
    }, ["downloader/shop/signinform.cpp:1: shop/ includes \"options/optiondialog.h\", a widget"]),
    ("widget by <QtWidgets/...>", {
        "downloader/reporting/bar.h": "#pragma once\n#include <QtWidgets/QProgressBar>\n",
        "downloader/torrent/torrentdisplay.h": '#include "reporting/bar.h"\n',
    }, ["downloader/torrent/torrentdisplay.h:1: torrent/ includes \"reporting/bar.h\", a widget"]),
    ("widget by a ui_*.h it includes", {
        "downloader/reporting/reportdialog.h": '#pragma once\n#include "ui_reportform.h"\n',
        "downloader/reporting/reportform.ui": "<ui/>\n",
        "downloader/http/httptransfer.cpp": '#include "reporting/reportdialog.h"\n',
    }, ["downloader/http/httptransfer.cpp:1: http/ includes \"reporting/reportdialog.h\", a widget"]),
    ("another folder's form included directly", {
        "downloader/reporting/reportdialog.ui": "<ui/>\n",
        "downloader/http/httptransfer.cpp": '#include "ui_reportdialog.h"\n',
    }, ["downloader/http/httptransfer.cpp:1: http/ includes \"ui_reportdialog.h\", a widget"]),
    ("the list view, no widget class itself", {
        "downloader/library/gamelist.h": '#pragma once\n#include <QObject>\nclass ListElement;\n',
        "downloader/shop/gamelisttarget.cpp": '#include "library/gamelist.h"\n',
    }, ["downloader/shop/gamelisttarget.cpp:1: shop/ includes \"library/gamelist.h\", a widget"]),
    ("widget through a header that includes one", {
        "downloader/library/gamelist.h": '#pragma once\n#include "listelement.h"\n',
        "downloader/library/gameentry.h": '#pragma once\n#include "gamelist.h"\n',
        "downloader/torrent/resumefile.cpp": '#include "library/gameentry.h"\n',
    }, ["downloader/torrent/resumefile.cpp:1: torrent/ includes \"library/gameentry.h\", a widget"]),
    ("widget by a relative path", {
        "downloader/install/launchservices.cpp": '#include "../library/listelement.h"\n',
    }, ["downloader/install/launchservices.cpp:1: install/ includes \"../library/listelement.h\", a widget"]),
    ("the views of library/ and the dialog of http/ may show widgets", {
        "downloader/library/gamelist.cpp": '#include "options/optiondialog.h"\n',
        "downloader/library/listelement.cpp": '#include "options/optiondialog.h"\n',
        "downloader/http/httpdownloadstatusdialog.cpp": '#include "library/listelement.h"\n',
        "downloader/reporting/reportdialog.cpp": '#include "options/optiondialog.h"\n',
    }, []),
    ("a form of its own folder is no foreign widget, also where another has its name", {
        "downloader/app/statusform.ui": "<ui/>\n",
        "downloader/http/statusform.ui": "<ui/>\n",
        "downloader/http/statusform.cpp": '#include "ui_statusform.h"\n',
    }, []),
    ("a model of library/ may not show widgets of another folder", {
        "downloader/library/librarystatus.cpp": '#include "options/optiondialog.h"\n',
    }, ["downloader/library/librarystatus.cpp:1: library/ includes \"options/optiondialog.h\", a widget"]),

    # Only app/ includes mainwindow/.
    ("options/ includes mainwindow/", {
        "downloader/options/optiondialog.cpp": '#include "optiondialog.h"\n\n'
                                               '#include "mainwindow/mainwindow.h"\n',
    }, ["downloader/options/optiondialog.cpp:3: options/ includes \"mainwindow/mainwindow.h\" [only app/"]),
    ("launcher/ includes the client's mainwindow/", {
        "launcher/clientupdate.cpp": '#include "mainwindow/mainwindow.h"\n',
    }, ["launcher/clientupdate.cpp:1: launcher/ includes \"mainwindow/mainwindow.h\" [only app/"]),
]


def write_tree(root, files):
    for rel, text in files.items():
        path = os.path.join(root, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)


def run_case(script, name, files, expected):
    with tempfile.TemporaryDirectory() as root:
        write_tree(root, {**BASE, **files})
        run = subprocess.run([sys.executable, script, root], capture_output=True, text=True)
    output = run.stdout + run.stderr
    failures = []
    if expected and run.returncode != 1:
        failures.append(f"exit code {run.returncode}, not 1")
    if not expected and run.returncode != 0:
        failures.append(f"exit code {run.returncode}, not 0")
    for line in expected:
        if line not in output:
            failures.append(f"missing: {line}")
    reported = [l for l in output.splitlines() if l.startswith(("downloader/", "common/", "launcher/"))]
    for line in reported:
        if not any(line.startswith(e) for e in expected):
            failures.append(f"not expected: {line}")
    if failures:
        print(f"FAIL {name}")
        for failure in failures:
            print(f"  {failure}")
        print("  output:\n    " + output.replace("\n", "\n    "))
        return False
    print(f"PASS {name}")
    return True


def main(argv):
    script = argv[1]
    results = [run_case(script, *case) for case in CASES]
    print(f"{results.count(True)} passed, {results.count(False)} failed")
    return 0 if all(results) else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
