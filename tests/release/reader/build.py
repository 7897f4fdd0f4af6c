"""What the build that made a release file knows of it, as run.sh passes it to a check in the
environment, and as CMake recorded it in the build."""

from __future__ import annotations

import os
import re
import sys
from pathlib import Path

import boolean
import debian
import license_expression

import bill_of_materials


class Skip(Exception):
    """The check cannot run here, for the reason that it gives: run.py ends it skipped."""


def cache_tools(build: Path, *languages: str) -> list[str]:
    """The programs that the build BUILD ran, as CMake recorded them: the linker, strip, CMake,
    and the compilers of C++ and of LANGUAGES (RC)."""
    cache = (build / "CMakeCache.txt").read_text(encoding="utf-8")
    found = [re.search(rf"^CMAKE_{tool}:[A-Z]*=(.*)$", cache, re.M).group(1)
             for tool in ("LINKER", "STRIP", "COMMAND")]
    for language in ("CXX", *languages):
        for compiler in sorted(build.glob(f"CMakeFiles/*/CMake{language}Compiler.cmake")):
            found += re.findall(rf'^set\(CMAKE_{language}_COMPILER "(.*)"\)$',
                                compiler.read_text(encoding="utf-8"), re.M)
    return found


def document_makers() -> list[str]:
    """What runs the program that writes the documents: CMake, as the build ran it, and the
    Python 3 that imports Debian's modules, as this one does, with the file of each module."""
    cache = Path(os.environ["BUILD_DIR"], "CMakeCache.txt").read_text(encoding="utf-8")
    return [re.search(r"^CMAKE_COMMAND:[A-Z]*=(.*)$", cache, re.M).group(1),
            os.path.realpath(sys.executable),
            *(module.__file__ for module in (debian, license_expression, boolean))]


def release(file: Path, version: str, program: str, link_map: Path,
            externals: list[tuple[str, str]], tools: list[str]) -> bill_of_materials.Release:
    """The release file FILE of version VERSION, whose program is at PROGRAM in it."""
    source = Path(os.environ["SOURCE_DIR"])
    control = (source / "debian" / "control").read_text(encoding="utf-8")
    licence = (source / "LICENSE").read_text(encoding="utf-8").splitlines()[0]
    build = Path(os.environ["BUILD_DIR"])
    scratch = Path(os.environ["UNPACKED"] + "-bill_of_materials")
    return bill_of_materials.Release(
        file=file, version=version, program=program, link_map=link_map, externals=externals,
        tools=tools, makers=document_makers(), kind=os.environ["KIND"],
        program_version=os.environ["VERSION"], epoch=int(os.environ["EPOCH"]),
        glibc_version=os.environ.get("GLIBC_VERSION", ""),
        maintainer=re.search(r"^Maintainer: (.*)$", control, re.M).group(1),
        licence=licence.removesuffix(" License"), scratch=scratch,
        sources=build / "release-check" / "sources")


def name_of(file: Path) -> str:
    """The release file's name without its format: the folder that it unpacks into."""
    return re.sub(r"(\.tar\.gz|\.zip)$", "", file.name)
