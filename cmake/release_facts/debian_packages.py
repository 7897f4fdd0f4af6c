"""Debian's package database, as dpkg-query reads it."""

from __future__ import annotations

import functools
import os
import re
import shutil
from typing import Iterable

import commands
from facts import Installed


_FIELDS = (
    "${binary:Package}\t${Package}\t${Architecture}\t${Version}\t${source:Package}\t"
    "${source:Version}\t${Maintainer}\t${Built-Using}\n"
)


def _dpkg_query(*arguments: str, check: bool = True) -> str:
    program = shutil.which("dpkg-query")
    if program is None:
        raise SystemExit("A release file names the Debian packages of what its program holds, "
                         "which dpkg-query finds (Debian: dpkg)")
    done = commands.run([program, *arguments], capture_output=True, text=True, check=False)
    if check and done.returncode != 0:
        raise SystemExit(f"dpkg-query {' '.join(arguments)}: {done.stderr.strip()}")
    return done.stdout


def owners(paths: Iterable[str]) -> dict[str, str]:
    """The package that holds each of PATHS (real paths), where one does.

    On a merged /usr, dpkg may know a file under /usr by its name outside it.
    """
    wanted = sorted(set(paths))
    if not wanted:
        return {}
    outside = [re.sub(r"^/usr/", "/", path) for path in wanted]
    found: dict[str, str] = {}
    # dpkg-query fails where any name is unknown to it, and still prints the rest.
    for line in _dpkg_query("--search", *wanted, *outside, check=False).splitlines():
        if ": " not in line:
            continue
        package, path = line.split(": ", 1)
        if path not in wanted:
            path = "/usr" + path
        found.setdefault(path, package)
    return found


def owner(path: str) -> str:
    """The package that holds the file or program PATH, which must be Debian's."""
    if not os.path.isabs(path):
        path = shutil.which(path) or path
    real = os.path.realpath(path)
    package = owners([real]).get(real)
    if package is None:
        raise SystemExit(f"No Debian package holds {real}")
    return package


def packages(names: Iterable[str]) -> list[Installed]:
    """What dpkg-query says of the installed packages NAMES, in its order."""
    wanted = list(names)
    if not wanted:
        return []
    return [Installed(*line.split("\t")) for line in _dpkg_query("-W", f"-f={_FIELDS}",
                                                                 *wanted).splitlines()]


@functools.cache
def installed_version(name: str) -> str | None:
    """The version of the package NAME, or None where it is not installed."""
    version = _dpkg_query("-W", "-f=${Version}", name, check=False)
    return version or None
