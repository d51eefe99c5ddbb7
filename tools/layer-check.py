#!/usr/bin/env python3
"""Fails on any #include that crosses the folders' dependency table.

Every folder of the program is one library; a library may include the headers of the
libraries it links, and of what those link in turn. The table below is the one the
README's Layout section shows; the CMake files link exactly these.

Usage: layer-check.py [source root]   (default: the folder above this script)
"""
import pathlib
import re
import sys

# Library folder -> the library folders it links directly.
LINKS = {
    "text": [],
    "search": ["text"],
    "store": ["text"],
    "store/file": ["store"],
    "store/server": ["store"],
    "store/ward": ["store/file", "store/server"],
    "quality": ["store"],
    "ui": ["text"],
    "records": ["store", "ui"],
    "phrases": ["ui", "search"],
    "options": ["ui"],
    "pictures": ["ui", "store/server"],
    "builders": ["records", "phrases", "search"],
    "documents": ["records", "phrases"],
    "app": ["builders", "documents", "pictures", "options", "phrases", "records",
            "store/file", "store/server", "store/ward", "quality", "ui", "store", "search", "text"],
    # The programs beside the main one.
    "ward": ["store/file", "store/ward", "quality"],
    "bench": ["store/file", "store/ward", "records", "quality", "search", "documents", "app"],
}
# Single files that are programs of their own inside a library's folder.
PROGRAMS = {
    "app/initdb_main.cpp": ["store/file", "store/ward"],
}

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def reachable(direct):
    seen, todo = set(), list(direct)
    while todo:
        name = todo.pop()
        if name not in seen:
            seen.add(name)
            todo.extend(LINKS[name])
    return seen


def folder_of(path):
    """The library folder a path (relative to the root) belongs to, or None."""
    best = None
    for name in LINKS:
        if path.startswith(name + "/") and (best is None or len(name) > len(best)):
            best = name
    return best


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parent.parent)
    faults = []
    for name in LINKS:
        for source in sorted((root / name).glob("*")):
            if source.suffix not in (".h", ".cpp"):
                continue
            relative = source.relative_to(root).as_posix()
            allowed = reachable(PROGRAMS.get(relative, LINKS[name])) | {name}
            for number, line in enumerate(source.read_text(encoding="utf-8").splitlines(), 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                target = folder_of(match.group(1))
                if target is None:
                    if "/" in match.group(1):
                        faults.append(f"{relative}:{number}: {match.group(1)} is in no library folder")
                    continue
                if target not in allowed:
                    faults.append(f"{relative}:{number}: {name} may not include {match.group(1)}")
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} include(s) against the dependency table")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
