#!/usr/bin/env python3

# SPDX-FileCopyrightText: 2026 The function-plots developers
# SPDX-License-Identifier: MIT

"""Every text the program and its chart component mark for translation has a
finished Russian one in the program's catalog.

Usage: check_translations.py LUPDATE CATALOG.ts SOURCE_DIR...

lupdate extracts the marked texts of the source folders into a scratch
catalog, which is compared with the committed one by context, source text and
plural kind. Fails naming each text that has no translation, or only an
unfinished or empty one, and each translation whose text is no longer used.
"""

import os
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET


def messages(path):
    """{(context, source, plural): translations} of a Qt Linguist catalog;
    translations is None where unfinished or empty."""
    found = {}
    for context in ET.parse(path).getroot().iter("context"):
        name = context.findtext("name")
        for message in context.iter("message"):
            plural = message.get("numerus") == "yes"
            translation = message.find("translation")
            texts = [f.text or "" for f in translation.iter("numerusform")] if plural \
                else [translation.text or ""]
            done = translation.get("type") not in ("unfinished", "obsolete", "vanished") \
                and all(t.strip() for t in texts)
            found[(name, message.findtext("source"), plural)] = texts if done else None
    return found


def main(argv):
    if len(argv) < 4:
        print(__doc__, file=sys.stderr)
        return 2
    lupdate, catalog, sources = argv[1], argv[2], argv[3:]
    with tempfile.TemporaryDirectory() as tmp:
        extracted = os.path.join(tmp, "extracted.ts")
        run = subprocess.run([lupdate, "-silent", "-no-obsolete", "-locations", "none",
                              *sources, "-ts", extracted],
                             capture_output=True, text=True, timeout=120)
        if run.returncode != 0 or not os.path.exists(extracted):
            print(f"FAIL: lupdate failed ({run.returncode}): {run.stderr.strip()}")
            return 1
        wanted = messages(extracted)
    have = messages(catalog)
    problems = []
    for key in sorted(wanted):
        context, source, plural = key
        if key not in have:
            problems.append(f"no translation: {context}: {source!r}{' (plural)' if plural else ''}")
        elif have[key] is None:
            problems.append(f"unfinished translation: {context}: {source!r}")
    for key in sorted(set(have) - set(wanted)):
        problems.append(f"translated but no longer used: {key[0]}: {key[1]!r}")
    if not wanted:
        problems.append("lupdate found no texts at all")
    for p in problems:
        print(f"FAIL: {p}")
    if problems:
        return 1
    print(f"PASS: {len(wanted)} texts, each with a finished Russian translation")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
