#!/usr/bin/env python3
"""The house's one rule: includes run one way, through one door a folder.

Reads every quoted #include of src/ and tools/, finds the folder that owns
the header, and fails when a folder includes one it may not: a lower layer
a higher one, a view another view, korvi-grid anything of the viewer's, or
any header of another folder but the one public header that folder shows
(its private ones, such as the stretch's stretch_plan.h, stay inside it).
The layers, from the top:

    src/app/program                 the program: start-up, main loop, settings
    src/globe, src/terrain          the views
    src/readout, src/app/overlay    the window title and F12's pictures; what
                                    is drawn over both views
    src/app/viewer_state            the state the views share
    src/colour, src/surface, src/data, src/files, src/resample, src/workers
                                    GL-free libraries

and beside them tools/gridtool (korvi-grid), over the GL-free libraries that
do not draw with GL: src/colour, src/surface, src/data, src/files.

Run with --self-test to see the check fail on includes it must refuse.
"""
import os
import re
import shutil
import sys
import tempfile

TOP = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

BOTTOM = {
    "src/files": set(),
    "src/data": {"src/files"},
    "src/surface": {"src/data", "src/files"},
    "src/colour": {"src/surface", "src/data", "src/files"},
    "src/resample": set(),
    "src/workers": set(),
}
LIBRARIES = set(BOTTOM)
STATE = {"src/app/viewer_state"} | LIBRARIES
BESIDE_VIEWS = {"src/readout", "src/app/overlay"} | STATE
VIEWS = {"src/globe", "src/terrain"}

# Which folders each folder may include, besides its own.
ALLOWED = dict(BOTTOM)
ALLOWED["src/app/viewer_state"] = LIBRARIES
ALLOWED["src/readout"] = STATE
ALLOWED["src/app/overlay"] = STATE
ALLOWED["src/globe"] = BESIDE_VIEWS
ALLOWED["src/terrain"] = BESIDE_VIEWS
ALLOWED["src/app/program"] = VIEWS | BESIDE_VIEWS
ALLOWED["tools/gridtool"] = {"src/colour", "src/surface", "src/data", "src/files"}

# The one header each folder shows the others.
PUBLIC = {
    "src/files": "files.h",
    "src/data": "data.h",
    "src/surface": "surface.h",
    "src/colour": "colour.h",
    "src/resample": "resample.h",
    "src/workers": "workers.h",
    "src/app/viewer_state": "viewer_state.h",
    "src/app/overlay": "overlay.h",
    "src/readout": "readout.h",
    "src/globe": "globe.h",
    "src/terrain": "terrain.h",
    "src/app/program": "program.h",
    "tools/gridtool": "gridtool.h",
}

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)


def source_files(top):
    for folder in ALLOWED:
        path = os.path.join(top, folder)
        for name in sorted(os.listdir(path)):
            if name.endswith((".h", ".cpp", ".c")):
                yield folder, os.path.join(path, name)


def header_owners(top):
    owners = {}
    for folder, path in source_files(top):
        if path.endswith(".h"):
            owners.setdefault(os.path.basename(path), set()).add(folder)
    return owners


def judge(folder, header, owners):
    """Why FOLDER may not include HEADER, or None when it may."""
    owner = owners.get(os.path.basename(header))
    if owner is None:
        return None  # generated (korvi_version.h) or the system's
    if len(owner) > 1:
        return f"{header} is the name of headers in {sorted(owner)}"
    (owner,) = owner
    if owner == folder:
        return None
    if owner not in ALLOWED[folder]:
        return f"includes {header} of {owner}, which {folder} may not use"
    if os.path.basename(header) != PUBLIC[owner]:
        return (f"includes {header}, private to {owner} (its public header is "
                f"{PUBLIC[owner]})")
    return None


def violations(top=TOP):
    owners = header_owners(top)
    found = []
    for folder, path in source_files(top):
        with open(path, encoding="utf-8") as f:
            text = f.read()
        for header in INCLUDE.findall(text):
            why = judge(folder, header, owners)
            if why:
                found.append(f"{os.path.relpath(path, top)} {why}")
    return found


# Includes the check must refuse, each added to a copy of the tree.
MUST_FAIL = [
    ("a private header of a folder below", "src/globe/globe_view.cpp", "stretch_plan.h"),
    ("the import's private header from the viewer", "src/readout/readout.cpp", "import_gdal.h"),
    ("a view from the other view", "src/terrain/terrain_view.cpp", "globe.h"),
    ("upward, from the shared state", "src/app/viewer_state/viewer_state.cpp", "overlay.h"),
    ("the viewer's from korvi-grid", "tools/gridtool/cmd_render.cpp", "viewer_state.h"),
    ("a private header of korvi-grid's import", "src/data/grid_file.cpp", "import_cells.h"),
]


def self_test():
    """Each include of MUST_FAIL, added alone to a copy of the tree, fails."""
    failures = 0
    with tempfile.TemporaryDirectory() as copy:
        for folder in ALLOWED:
            shutil.copytree(os.path.join(TOP, folder), os.path.join(copy, folder))
        if violations(copy):
            print("the tree itself does not pass")
            return 1
        for name, path, header in MUST_FAIL:
            target = os.path.join(copy, path)
            with open(target, encoding="utf-8") as f:
                original = f.read()
            with open(target, "w", encoding="utf-8") as f:
                f.write(f'#include "{header}"\n' + original)
            found = violations(copy)
            with open(target, "w", encoding="utf-8") as f:
                f.write(original)
            ok = len(found) == 1 and header in found[0]
            print(f"{'refused' if ok else 'MISSED '}: {name}: {found}")
            failures += not ok
    return 1 if failures else 0


def main():
    if "--self-test" in sys.argv[1:]:
        return self_test()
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
