"""The shape of facts.json, the one document that the program's readers write about a link.

The release file's third-party/ folder, its glibc.txt and its bill of materials are each made
from this document alone. Every expression in it is an SPDX expression, as licences.render
writes it; every list is in a fixed order, whatever the file system's and Python's.
"""

from __future__ import annotations

import json
from dataclasses import asdict, dataclass
from pathlib import Path


@dataclass
class Part:
    """A file that the program holds of a package: an archive's member, or an object."""

    name: str  # libc.a(fileops.o), or crt1.o
    sources: list[str]  # each under glibc/ or gcc/ for the tarball read, or MinGW-w64's path
    licence: str | None  # concluded from its sources' notices, or from its copyright file
    note: str | None  # why it has no licence, or what its sources are


@dataclass
class Text:
    """The text of an exception or a LicenseRef that a licence names."""

    identifier: str
    text: str


@dataclass(frozen=True)
class Installed:
    """An installed Debian package, as dpkg-query names its fields."""

    binary: str  # ${binary:Package}: the name, with :architecture where several can be installed
    name: str
    architecture: str
    version: str
    source: str
    source_version: str
    maintainer: str
    built_using: str

    @property
    def copyright(self) -> str:
        """Where the package's copyright file is installed."""
        return f"/usr/share/doc/{self.name}/copyright"


@dataclass
class Package:
    """A Debian package that the program holds parts of."""

    installed: Installed
    declared: str  # what its copyright file declares for it as a whole
    concluded: str | None  # what its parts' licences conclude for it
    texts: list[Text]  # of the exceptions and LicenseRefs that the concluded licence names
    read_from: list[str]  # the Debian source packages that its parts' notices were read in
    parts: list[Part]


@dataclass
class Notice:
    """A file of the release file's third-party/ folder, and where its text is."""

    path: str  # in third-party/
    file: str


@dataclass
class GlibcLicence:
    """A licence of what the program holds of glibc, and where third-party/ holds its text."""

    identifier: str
    path: str


@dataclass
class Glibc:
    """The C library that the program holds, which glibc.txt names."""

    package: str  # as dpkg takes it on a machine with several architectures: libc6-dev:amd64
    folder: str  # its folder in third-party/
    licences: list[GlibcLicence]


@dataclass
class Facts:
    """What a program's link holds from outside its build."""

    packages: list[Package]
    notices: list[Notice]
    glibc: Glibc | None


def write(facts: Facts, path: Path) -> None:
    """Writes FACTS to PATH."""
    path.write_text(json.dumps(asdict(facts), indent=2, ensure_ascii=False) + "\n",
                    encoding="utf-8")


def load(path: Path) -> Facts:
    """The facts that write() wrote to PATH."""
    data = json.loads(path.read_text(encoding="utf-8"))
    packages = [Package(**{**package, "installed": Installed(**package["installed"]),
                           "texts": [Text(**text) for text in package["texts"]],
                           "parts": [Part(**part) for part in package["parts"]]})
                for package in data["packages"]]
    glibc = data.get("glibc")
    if glibc is not None:
        glibc = Glibc(glibc["package"], glibc["folder"],
                      [GlibcLicence(**licence) for licence in glibc["licences"]])
    return Facts(packages, [Notice(**notice) for notice in data["notices"]], glibc)
