"""The linker's map of a program: what its link took from outside the build."""

from __future__ import annotations

import os
import re
from dataclasses import dataclass
from pathlib import Path

# "Archive member included to satisfy reference by file (symbol)" names each member so, at the
# start of a line; the memory map loads each object so.
_MEMBER = re.compile(r"^(/[^(]*\.a)\(([^)]*)\)")
_LOADED = re.compile(r"^LOAD (/.*)$")


@dataclass(frozen=True, order=True)
class Part:
    """A file that the program holds: an archive's member, or an object loaded whole."""

    path: str  # the archive or the object, by its real path
    member: str  # the member's name, or "" for an object

    @property
    def name(self) -> str:
        """Its name as the documents give it: libc.a(fileops.o), or crt1.o."""
        base = os.path.basename(self.path)
        return f"{base}({self.member})" if self.member else base

    @property
    def stem(self) -> str:
        """The object's name without .o: fileops, or crt1."""
        name = self.member or os.path.basename(self.path)
        return name[:-2] if name.endswith(".o") else name


@dataclass(frozen=True)
class LinkMap:
    """What one link took: its parts, in the order of their paths and names."""

    parts: tuple[Part, ...]
    loaded: tuple[str, ...]  # every file loaded, object or archive, by its real path

    def files(self) -> list[str]:
        """Each archive that gave a member, and each object loaded, by its real path."""
        return sorted({part.path for part in self.parts})


def read(path: Path) -> LinkMap:
    """The map at PATH. A member of one name in two archives is two parts."""
    members: set[tuple[str, str]] = set()
    loaded: set[str] = set()
    real: dict[str, str] = {}

    def resolved(name: str) -> str:
        if name not in real:
            real[name] = os.path.realpath(name)
        return real[name]

    with open(path, encoding="utf-8", errors="surrogateescape") as lines:
        for line in lines:
            line = line.rstrip("\n")
            if found := _MEMBER.match(line):
                members.add((resolved(found.group(1)), found.group(2)))
            elif found := _LOADED.match(line):
                loaded.add(resolved(found.group(1)))
                if found.group(1).endswith(".o"):
                    members.add((resolved(found.group(1)), ""))
    # As "path member", in bytes' order: an object sorts as its path and a blank.
    ordered = sorted(members, key=lambda part: f"{part[0]} {part[1]}".encode())
    return LinkMap(tuple(Part(*part) for part in ordered), tuple(sorted(loaded)))
