#!/usr/bin/env python3
"""The house's one rule: includes run one way.

Reads every quoted #include of src/ and tools/, finds the folder that owns
the header, and fails when a folder includes one it may not: a lower layer
a higher one, a view another view, or korvi-grid anything of the viewer's.
The layers, from the top:

    src/app/program                 the program: start-up, main loop, settings
    src/globe, src/terrain          the views
    src/readout                     the window title and F12's pictures
    src/app/viewer_state            the state the views share
    src/surface, src/data, src/files, src/resample   GL-free libraries

and beside them tools/gridtool (korvi-grid), over the GL-free libraries that
do not draw: src/surface, src/data, src/files.
"""
import os
import re
import sys

TOP = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

BOTTOM = {
    "src/files": set(),
    "src/data": {"src/files"},
    "src/surface": {"src/data", "src/files"},
    "src/resample": set(),
}
LIBRARIES = set(BOTTOM)
STATE = {"src/app/viewer_state"} | LIBRARIES
READOUT = {"src/readout"} | STATE
VIEWS = {"src/globe", "src/terrain"}

# Which folders each folder may include, besides its own.
ALLOWED = dict(BOTTOM)
ALLOWED["src/app/viewer_state"] = LIBRARIES
ALLOWED["src/readout"] = STATE
ALLOWED["src/globe"] = READOUT
ALLOWED["src/terrain"] = READOUT
ALLOWED["src/app/program"] = VIEWS | READOUT
ALLOWED["tools/gridtool"] = {"src/surface", "src/data", "src/files"}

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)


def source_files():
    for folder in ALLOWED:
        path = os.path.join(TOP, folder)
        for name in sorted(os.listdir(path)):
            if name.endswith((".h", ".cpp", ".c")):
                yield folder, os.path.join(path, name)


def header_owners():
    owners = {}
    for folder, path in source_files():
        if path.endswith(".h"):
            owners.setdefault(os.path.basename(path), set()).add(folder)
    return owners


def violations():
    owners = header_owners()
    found = []
    for folder, path in source_files():
        with open(path, encoding="utf-8") as f:
            text = f.read()
        for header in INCLUDE.findall(text):
            owner = owners.get(os.path.basename(header))
            if owner is None:
                continue  # generated (korvi_version.h) or the system's
            if len(owner) > 1:
                found.append(f"{path}: {header} is the name of headers in {sorted(owner)}")
                continue
            (owner,) = owner
            if owner != folder and owner not in ALLOWED[folder]:
                found.append(f"{os.path.relpath(path, TOP)} includes {header} of {owner}, "
                             f"which {folder} may not use")
    return found


def main():
    found = violations()
    for line in found:
        print(line)
    if found:
        print(f"{len(found)} include(s) against the layers", file=sys.stderr)
        return 1
    print("includes run one way")
    return 0


if __name__ == "__main__":
    sys.exit(main())
