"""Debian's package database, as the checks ask dpkg-query."""

from __future__ import annotations

import re
import subprocess
from typing import Iterable


def owners(paths: Iterable[str]) -> dict[str, str]:
    """The package that holds each of PATHS, real paths, where one does. On a merged /usr, dpkg
    may know a file under /usr by its name outside it."""
    wanted = sorted(set(paths))
    if not wanted:
        return {}
    asked = wanted + [re.sub(r"^/usr/", "/", path) for path in wanted]
    found: dict[str, str] = {}
    listing = subprocess.run(["dpkg-query", "--search", *asked], capture_output=True,
                             text=True, check=False).stdout
    for line in listing.splitlines():
        package, _, path = line.partition(": ")
        if path and path not in wanted:
            path = "/usr" + path
        if path in wanted:
            found.setdefault(path, package)
    return found


def owner(path: str) -> str:
    """The package that holds PATH, which must be Debian's."""
    found = owners([path]).get(path)
    if found is None:
        raise AssertionError(f"no Debian package holds {path}, which the program took")
    return found


def installed(package: str) -> dict[str, str]:
    """What dpkg-query says of the installed PACKAGE, by the names of its fields."""
    names = ("Package", "Architecture", "Version", "source:Package", "source:Version",
             "Built-Using", "Maintainer")
    values = subprocess.run(["dpkg-query", "-W", "-f=" + "\t".join(f"${{{name}}}"
                                                                   for name in names),
                             package], capture_output=True, text=True, check=True).stdout
    return dict(zip(names, values.split("\t")))
