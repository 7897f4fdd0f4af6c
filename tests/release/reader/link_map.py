"""The checks' own reading of a linker's map: what the link took from outside the build."""

from __future__ import annotations

import functools
import os
import re
from dataclasses import dataclass
from pathlib import Path

import packages


@dataclass(frozen=True)
class Taken:
    """An archive member or an object that the program holds, by its archive's real path."""

    archive: str
    member: str  # "" for an object loaded whole

    @property
    def name(self) -> str:
        """As the documents name it: libc.a(fileops.o), or crt1.o."""
        base = os.path.basename(self.archive)
        return f"{base}({self.member})" if self.member else base


@dataclass(frozen=True)
class Link:
    """What the map of one link says it took."""

    taken: frozenset[Taken]  # each member included and each object loaded
    files: frozenset[str]  # each archive or object that it took or searched, by its real path

    @functools.cached_property
    def holders(self) -> dict[str, str]:
        """The package that holds each archive and object that the program took a part of."""
        holders = packages.owners({taken.archive for taken in self.taken})
        missing = sorted({taken.archive for taken in self.taken} - holders.keys())
        if missing:
            raise AssertionError(f"no Debian package holds {missing[0]}, which the program took")
        return holders

    def packages(self) -> list[str]:
        """The packages that gave the program at least one object, as dpkg-query names them."""
        return sorted(set(self.holders.values()))

    def libc_package(self) -> str:
        """The package of the C library whose members the link took."""
        archives = {taken.archive for taken in self.taken if taken.archive.endswith("/libc.a")
                    and taken.member}
        if not archives:
            raise AssertionError("the link took no member of a libc.a")
        return packages.owner(min(archives))

    def glibc_files(self) -> list[str]:
        """Each file that the link took from Debian's own glibc (libc6-dev, its multilib and
        cross kin), archive or object."""
        holders = packages.owners(self.files)
        return sorted(path for path in self.files
                      if holders.get(path, "").startswith("libc6-dev"))


def read(path: Path) -> Link:
    """The link of the map at PATH."""
    taken, files = set(), set()
    text = path.read_text(encoding="utf-8", errors="surrogateescape")
    for archive, member in re.findall(r"^(/[^(\n]*\.a)\(([^)\n]*)\)", text, re.M):
        taken.add(Taken(os.path.realpath(archive), member))
        files.add(os.path.realpath(archive))
    for loaded in re.findall(r"^LOAD (/.*)$", text, re.M):
        files.add(os.path.realpath(loaded))
        if loaded.endswith(".o"):
            taken.add(Taken(os.path.realpath(loaded), ""))
    return Link(frozenset(taken), frozenset(files))
