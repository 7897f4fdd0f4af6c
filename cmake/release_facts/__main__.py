"""Reads what a program's link holds from outside its build, and writes what a release file says
of it. The release targets run it with Debian's Python:

  python3 cmake/release_facts read MAP OUT [--glibc-version VERSION]
      writes OUT/facts.json, and OUT/texts/, the texts of the exceptions and permissions that
      the parts' notices add
  python3 cmake/release_facts bill-of-materials FACTS FILE ...
      writes FILE.cdx.json, the bill of materials of the release file FILE (see --help)
"""

from __future__ import annotations

import argparse
import os
import sys
from pathlib import Path

import boolean
import debian
import license_expression

import cyclonedx
import facts
import read


def _makers(program_version: str, supplier: str, programs: list[str],
            distribution: cyclonedx.Distribution) -> list[dict]:
    """The tools that write a document: this program, its interpreter and its libraries, and
    PROGRAMS, which run it."""
    author = cyclonedx._PERSON.match(supplier).groupdict()
    ours = {"type": "application", "supplier": {"name": author["name"], "contact": [author]},
            "name": "paridispari", "version": program_version,
            "description": "cmake/release_facts, of the program's sources, which read its "
                           "link and wrote this document",
            "purl": f"pkg:generic/paridispari@{program_version}#cmake/release_facts"}
    used = [os.path.realpath(sys.executable)] + [
        module.__file__ for module in (debian, license_expression, boolean)]
    return [ours] + cyclonedx._tools(programs + used, distribution)


def main() -> None:
    """Runs the command that the arguments name."""
    parser = argparse.ArgumentParser(prog="release_facts", description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    commands = parser.add_subparsers(dest="command", required=True)
    reading = commands.add_parser("read", help="read a link's facts into OUT/facts.json")
    reading.add_argument("map", type=Path, help="the linker's map of the program")
    reading.add_argument("out", type=Path, help="the folder of the run's own")
    reading.add_argument("--glibc-version", help="glibc-source's version, which a C library "
                         "that the program links must have")
    writing = commands.add_parser("bill-of-materials",
                                  help="write the release file FILE's FILE.cdx.json")
    writing.add_argument("facts", type=Path, help="the facts.json of the program's link")
    writing.add_argument("file", type=Path, help="the release file")
    writing.add_argument("--root", type=Path, required=True, help="where FILE unpacks")
    writing.add_argument("--program", required=True, help="the program's path in ROOT")
    writing.add_argument("--version", required=True, help="the program's version")
    writing.add_argument("--file-version", help="FILE's version, by default the program's")
    writing.add_argument("--source", required=True, help="the source release's name")
    writing.add_argument("--control", type=Path, required=True,
                         help="debian/control, whose Maintainer supplies the release")
    writing.add_argument("--epoch", type=int, required=True, help="the release's date")
    writing.add_argument("--glibc-source", default="", help="the C library's source release")
    writing.add_argument("--deb", action="store_true",
                         help="FILE is a .deb: it ships no licence texts of its own, and the "
                         "packages that it depends on are what its program loads")
    writing.add_argument("--tool", action="append", default=[], help="a program that built it")
    writing.add_argument("--maker", action="append", default=[],
                         help="a program that runs this one to write the document")
    arguments = parser.parse_args()
    if arguments.command == "read":
        arguments.out.mkdir(parents=True, exist_ok=True)
        facts.write(read.read(arguments.map, arguments.out, arguments.glibc_version),
                    arguments.out / "facts.json")
        return
    supplier = next(line.split(": ", 1)[1].strip() for line in
                    arguments.control.read_text(encoding="utf-8").splitlines()
                    if line.startswith("Maintainer: "))
    distribution = cyclonedx.Distribution.of_this_machine()
    version, externals = arguments.file_version or arguments.version, []
    if arguments.deb:
        version, externals = cyclonedx.deb_dependencies(arguments.file)
    release = cyclonedx.Release(
        arguments.file, version, arguments.root, arguments.program, arguments.version,
        arguments.source, supplier, arguments.epoch, arguments.glibc_source, arguments.deb,
        tuple(externals), tuple(arguments.tool),
        tuple(_makers(arguments.version, supplier, arguments.maker, distribution)))
    cyclonedx.write(cyclonedx.document(facts.load(arguments.facts), release, distribution),
                    arguments.file.with_name(arguments.file.name + ".cdx.json"))


if __name__ == "__main__":
    main()
