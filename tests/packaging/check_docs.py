#!/usr/bin/env python3

# SPDX-FileCopyrightText: 2026 The function-plots developers
# SPDX-License-Identifier: MIT

"""Checks the chart library's reference documentation as its readers get it.

help-file: the Qt help file the build made is one Qt Creator and Assistant
can open: an SQLite database of qhelpgenerator's layout, with the namespace
of this version, a page and an index keyword for every public class and
every function of fpchart::ChartExport named in the public headers, the
class's own comment on its page, and every link of every page leading to a
page (and an anchor on it) that the file holds.

undocumented: Doxygen, run with the build's settings on a copy of the public
headers, passes on the copy as it is, and fails on a copy where one
member's comment is gone and an undocumented member was added, naming both
with their file and line.

Usage: check_docs.py help-file --qch FILE --version V --headers DIR
       check_docs.py undocumented --doxygen EXE --doxyfile FILE --headers DIR
                                  --mainpage FILE --work DIR
Exit codes: 0 passed, 1 failed.
"""

import argparse
import glob
import os
import re
import shutil
import sqlite3
import subprocess
import sys
import zlib


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def public_names(headers):
    """Classes and structs defined in the public headers, and the functions
    the headers export outside any class, as the headers spell them."""
    classes, functions = set(), set()
    for path in glob.glob(os.path.join(headers, "*.h")):
        with open(path, encoding="utf-8") as f:
            lines = f.read().splitlines()
        for i, line in enumerate(lines):
            m = re.match(r"\s*(?:class|struct)\s+(?:FPCHART_EXPORT\s+)?(\w+)\b[^;]*$", line)
            if m and i + 1 < len(lines) and lines[i + 1].strip() == "{":
                classes.add(m.group(1))
            m = re.match(r"FPCHART_EXPORT\s+[\w:<>]+\s+(\w+)\(", line)
            if m:
                functions.add(m.group(1))
    return classes, functions


def class_comment(headers, header, name):
    """The first sentence of the /// comment above a class's definition."""
    with open(os.path.join(headers, header), encoding="utf-8") as f:
        lines = f.read().splitlines()
    at = next(i for i, line in enumerate(lines) if re.match(rf"class\s+\w+\s+{name}\b", line))
    comment = []
    for line in reversed(lines[:at]):
        if not line.startswith("///"):
            break
        comment.insert(0, line[3:].strip())
    text = " ".join(comment)
    return text[: text.index(". ") + 1] if ". " in text else text


def page_text(db, file_id):
    (data,) = db.execute("SELECT Data FROM FileDataTable WHERE Id = ?", (file_id,)).fetchone()
    # qCompress: the length as 4 bytes, big-endian, then a zlib stream.
    text = zlib.decompress(data[4:])
    check(len(text) == int.from_bytes(data[:4], "big"), f"page {file_id} is cut short")
    return text.decode("utf-8")


def help_file(args):
    check(os.path.getsize(args.qch) > 0, f"{args.qch} is empty")
    with open(args.qch, "rb") as f:
        check(f.read(16) == b"SQLite format 3\0", f"{args.qch} is not an SQLite database")
    db = sqlite3.connect(f"file:{args.qch}?mode=ro", uri=True)
    tables = {name for (name,) in db.execute("SELECT name FROM sqlite_master WHERE type='table'")}
    for table in ("NamespaceTable", "FolderTable", "FileNameTable", "FileDataTable",
                  "IndexTable", "ContentsTable", "MetaDataTable"):
        check(table in tables, f"the help file has no {table}: {sorted(tables)}")

    major, minor, patch = args.version.split(".")
    namespace = f"org.example.fpchart.{major}{minor}{patch}"
    namespaces = [name for (name,) in db.execute("SELECT Name FROM NamespaceTable")]
    check(namespaces == [namespace], f"namespaces {namespaces}, expected [{namespace!r}]")
    folders = [name for (name,) in db.execute("SELECT Name FROM FolderTable")]
    check(folders == ["fpchart"], f"virtual folders {folders}")
    check(db.execute("SELECT COUNT(*) FROM ContentsTable").fetchone()[0] > 0,
          "the help file has no table of contents")
    print(f"ok: namespace {namespace}, folder fpchart")

    # qhelpgenerator keeps a row of no name and no data of its own.
    files = {name: file_id for name, file_id in db.execute(
        "SELECT Name, FileId FROM FileNameTable WHERE Name != ''")}
    pages = {file_id: page_text(db, file_id) for name, file_id in files.items()
             if name.endswith(".html")}
    for name in ("doxygen.css", "tabs.css"):
        check(name in files, f"the help file lacks the pages' style sheet {name}")
    check("index.html" in files, "the help file has no index.html")

    # Each public class has its page, reached from the index by its name.
    classes, functions = public_names(args.headers)
    check("TChart" in classes and "TFastLineSeries" in classes,
          f"the headers' classes were not found: {sorted(classes)}")
    index = db.execute("SELECT Name, FileId, Anchor FROM IndexTable").fetchall()
    for name in sorted(classes):
        hits = [(full, fid) for full, fid, anchor in index
                if not anchor and (full == name or full.endswith("::" + name))]
        check(len(hits) == 1, f"index entries for the class {name}: {hits}")
        full, fid = hits[0]
        check(fid in pages, f"the index's entry for {full} leads to no page of the file")
        title = re.search(r"<title>(.*?)</title>", pages[fid]).group(1)
        check(re.fullmatch(rf"fpchart: {re.escape(full)} (Class|Struct) Reference", title),
              f"the index's page for {full} is titled {title!r}")
    for name in sorted(functions):
        check(any(full.startswith(name + "(") for full, _fid, anchor in index if anchor),
              f"no index entry for the function {name}()")
    print(f"ok: a page and an index entry for each of the {len(classes)} public classes and "
          f"the {len(functions)} exported functions")

    # Overloads share a name in code; the index must still list each of them.
    with open(os.path.join(args.headers, "TFastLineSeries.h"), encoding="utf-8") as f:
        declared = len(re.findall(r"^ +\w+ addXY\(", f.read(), re.M))
    entries = [full for full, _fid, anchor in index if anchor and full.startswith("addXY(")]
    check(declared == 2 and len(entries) == declared,
          f"{declared} declarations of addXY(), index entries {entries}")
    print("ok: the index lists both overloads of addXY()")

    # The class's comment in its header is what its page says of it.
    brief = class_comment(args.headers, "TChart.h", "TChart")
    (fid,) = [fid for full, fid, anchor in index if full == "TChart" and not anchor]
    text = re.sub(r"\s+", " ", re.sub(r"<[^>]+>", "", pages[fid]))
    check(brief in text, f"TChart's page lacks its comment {brief!r}")
    check("plotRect()" in text, "TChart's page does not document plotRect()")
    print(f"ok: TChart's page says {brief!r}")

    # Every link between pages leads to a page of the file, and an anchor to
    # a place on it, so nothing a reader clicks in Assistant is missing.
    ids = {}
    for file_id, text in pages.items():
        ids[file_id] = set(re.findall(r'\b(?:id|name)="([^"]+)"', text))
    links = 0
    for name, file_id in files.items():
        if file_id not in pages:
            continue
        for target in re.findall(r'\bhref="([^"#:]*\.html)(?:#([^"]*))?"', pages[file_id]):
            page, anchor = target
            check(page in files, f"{name} links to {page}, which the help file lacks")
            if anchor and page.endswith(".html"):
                check(anchor in ids.get(files[page], ()), f"{name} links to {page}#{anchor}, not there")
            links += 1
    print(f"ok: all {links} links of the {len(files)} pages lead into the help file")


def doxygen(args, headers, out):
    """Doxygen with the build's settings, on the headers in a folder."""
    overrides = (f"INPUT = \"{headers}\" \"{args.mainpage}\"\n"
                 f"OUTPUT_DIRECTORY = \"{out}\"\n"
                 f"STRIP_FROM_PATH = \"{os.path.dirname(headers)}\"\n"
                 "GENERATE_QHP = NO\n")
    with open(args.doxyfile, encoding="utf-8") as f:
        config = f.read() + "\n" + overrides
    done = subprocess.run([args.doxygen, "-"], input=config, capture_output=True, text=True)
    return done.returncode, (done.stdout + done.stderr).strip()


def remove_comment(text, declaration):
    """The header without the /// lines right above a declaration."""
    lines = text.splitlines(keepends=True)
    at = next(i for i, line in enumerate(lines) if line.strip() == declaration)
    start = at
    while lines[start - 1].lstrip().startswith("///"):
        start -= 1
    check(start < at, f"no comment above {declaration!r}")
    return "".join(lines[:start] + lines[at:])


def undocumented(args):
    if os.path.isdir(args.work):
        shutil.rmtree(args.work)
    copy = os.path.join(args.work, "include", "fpchart")
    shutil.copytree(args.headers, copy)

    status, output = doxygen(args, copy, os.path.join(args.work, "clean"))
    check(status == 0 and not output,
          f"Doxygen fails on the headers as they are ({status}):\n{output}")
    print("ok: the public headers as they are document without a warning")

    # A documented member loses its comment, and a new member comes without.
    path = os.path.join(copy, "TChart.h")
    with open(path, encoding="utf-8") as f:
        text = f.read()
    text = remove_comment(text, "QRect plotRect() const;")
    text = text.replace("    int depth3D() const;\n",
                        "    int depth3D() const;\n    void setHistoryDepth(int steps);\n", 1)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    lines = text.splitlines()
    line_of = {decl: lines.index(f"    {decl}") + 1
               for decl in ("QRect plotRect() const;", "void setHistoryDepth(int steps);")}

    status, output = doxygen(args, copy, os.path.join(args.work, "fault"))
    print(output)
    check(status != 0, "Doxygen passed with two undocumented members")
    for member, decl in (("plotRect() const", "QRect plotRect() const;"),
                         ("setHistoryDepth(int steps)", "void setHistoryDepth(int steps);")):
        where = f"TChart.h:{line_of[decl]}:"
        check(re.search(rf"{re.escape(where)} \w+: Member {re.escape(member)} \(function\) "
                        r"of class TChart is not documented", output),
              f"Doxygen's output does not name {member} at {where}")
    print("ok: Doxygen fails on each undocumented member, naming it with its file and line")
    shutil.rmtree(args.work)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("check", choices=("help-file", "undocumented"))
    parser.add_argument("--qch")
    parser.add_argument("--version")
    parser.add_argument("--headers", required=True)
    parser.add_argument("--doxygen")
    parser.add_argument("--doxyfile")
    parser.add_argument("--mainpage")
    parser.add_argument("--work")
    args = parser.parse_args()
    try:
        if args.check == "help-file":
            help_file(args)
        else:
            undocumented(args)
    except Failure as e:
        print(f"FAILED: {e}")
        return 1
    print("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
