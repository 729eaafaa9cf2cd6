#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The function-plots developers
# SPDX-License-Identifier: MIT

"""Reads packaging/copyright as Debian's tools read a machine-readable
copyright file (python-debian, strictly) and checks it against the tree:
every Files pattern matches a file, every licence named has its text, the
program's licence text is the one in LICENSES/, and the AppStream metainfo
states the same licences for the program and for itself.

Usage: check_copyright.py SOURCE_DIR APP_ID
Exit codes: 0 passed, 1 failed.
"""

import fnmatch
import os
import re
import sys

from debian import copyright as deb_copyright

# Debian's short names for licences whose SPDX identifier differs.
SPDX_OF_DEBIAN = {"Expat": "MIT"}
COMMON_LICENSES = "/usr/share/common-licenses"
FORMAT = "https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def source_files(root):
    """Paths of the source tree relative to ROOT, without the VCS and build folders."""
    paths = []
    for folder, dirs, files in os.walk(root):
        if folder == root:
            dirs[:] = [d for d in dirs if d not in (".git", "build")]
        paths += [os.path.relpath(os.path.join(folder, f), root) for f in files]
    return paths


def words(text):
    return text.split()


def spdx(debian_name):
    return SPDX_OF_DEBIAN.get(debian_name, debian_name)


def main():
    root, app_id = sys.argv[1:3]
    path = os.path.join(root, "packaging", "copyright")
    try:
        with open(path, encoding="utf-8") as f:
            parsed = deb_copyright.Copyright(f, strict=True)
    except (deb_copyright.Error, ValueError) as e:
        raise Failure(f"{path} is not a machine-readable copyright file: {e}")
    check(parsed.header.format == FORMAT, f"{path} has Format: {parsed.header.format}")
    print(f"ok: {path} parses as a copyright file of format {FORMAT}")

    files = source_files(root)
    texts = {p.license.synopsis: p.license.text for p in parsed.all_license_paragraphs()}
    paragraphs = list(parsed.all_files_paragraphs())
    for paragraph in paragraphs:
        for pattern in paragraph.files:
            check(any(fnmatch.fnmatchcase(f, pattern) for f in files),
                  f"Files: {pattern} matches nothing in the source tree")
        name = paragraph.license.synopsis
        check(paragraph.license.text or texts.get(name),
              f"License: {name} of Files: {' '.join(paragraph.files)} has no text")
        check(paragraph.copyright, f"Files: {' '.join(paragraph.files)} has no Copyright")
    for name, text in texts.items():
        # A licence Debian ships may be referred to; any other is given in full.
        if not os.path.exists(os.path.join(COMMON_LICENSES, name)):
            check(len(words(text)) > 100, f"License: {name} is not given in full")
    print(f"ok: {len(paragraphs)} Files paragraphs match files "
          f"and name licences with texts ({', '.join(texts)})")

    program = parsed.find_files_paragraph("CMakeLists.txt").license.synopsis
    with open(os.path.join(root, "LICENSES", f"{spdx(program)}.txt"), encoding="utf-8") as f:
        reference = f.read()
    # LICENSES/ holds the text with its title and copyright template line first.
    body = reference.split("\n\n", 2)[2]
    check(words(texts[program]) == words(body),
          f"the text of License: {program} differs from LICENSES/{spdx(program)}.txt")
    print(f"ok: License: {program} is the text of LICENSES/{spdx(program)}.txt")

    metainfo_in = f"packaging/{app_id}.metainfo.xml.in"
    with open(os.path.join(root, metainfo_in), encoding="utf-8") as f:
        metainfo = f.read()
    stated = {tag: re.search(f"<{tag}>([^<]*)</{tag}>", metainfo)
              for tag in ("project_license", "metadata_license")}
    check(all(stated.values()), f"{metainfo_in} lacks project_license or metadata_license")
    own = spdx(parsed.find_files_paragraph(metainfo_in).license.synopsis)
    check(stated["metadata_license"].group(1) == own,
          f"{metainfo_in} says its metadata is under {stated['metadata_license'].group(1)}, "
          f"packaging/copyright says {own}")
    check(stated["project_license"].group(1) == spdx(program),
          f"{metainfo_in} says the program is under {stated['project_license'].group(1)}, "
          f"packaging/copyright says {spdx(program)}")
    print(f"ok: the metainfo states project_license {spdx(program)} "
          f"and metadata_license {own}, as packaging/copyright does")


if __name__ == "__main__":
    try:
        main()
    except Failure as e:
        print(f"FAILED: {e}")
        sys.exit(1)
    print("passed")
