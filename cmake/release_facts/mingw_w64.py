"""MinGW-w64's runtime: the source path of each part, by its debug information, and its licence,
by the package's machine-readable copyright file. Debian ships no MinGW-w64 source to read."""

from __future__ import annotations

import os
import re
import shutil
import tempfile
from pathlib import Path

from debian import copyright as dep5

import commands
import licences
from link_map import Part

IMPORT_STUB = ("an import stub that dlltool makes from a module-definition (.def) file: its debug "
               "information names no source file")
NO_DEBUG_PATH = "its debug information names no source file"


def debug_paths(parts: list[Part]) -> dict[Part, str | None]:
    """The path in MinGW-w64's tree that each of PARTS was built from: its first compilation
    unit's name, without the build's leading ./; IMPORT_STUB or NO_DEBUG_PATH where it has none.
    An import library's stubs, which dlltool makes from a module-definition file, are told by
    their import sections (.idata$)."""
    objdump = shutil.which("objdump")
    if objdump is None:
        raise SystemExit("A Windows program's bill of materials reads its runtime's debug "
                         "information with objdump (Debian: binutils)")
    found: dict[Part, str] = {}
    with tempfile.TemporaryDirectory() as scratch:
        files: dict[str, Part] = {}
        by_archive: dict[str, list[Part]] = {}
        for part in parts:
            by_archive.setdefault(part.path, []).append(part)
        for number, (path, members) in enumerate(sorted(by_archive.items())):
            folder = Path(scratch, str(number))
            folder.mkdir()
            names = [part.member for part in members if part.member]
            if names:
                commands.run(["ar", "x", path, *names], cwd=folder, check=True)
            else:
                shutil.copy(path, folder)
            for part in members:
                files[f"{number}/{part.member or os.path.basename(path)}"] = part
        # A file of several compilation units is named by its first.
        listing = commands.run([objdump, "-h", "--dwarf=info", *sorted(files)], cwd=scratch,
                                 capture_output=True, text=True, errors="surrogateescape",
                                 check=False).stdout
        current, named = None, False
        for line in listing.splitlines():
            if header := re.match(r"^(\S+): +file format", line):
                current, named = header.group(1), False
                continue
            if current not in files:
                continue
            words = line.split()
            if len(words) > 1 and words[1].startswith(".idata$"):
                found.setdefault(files[current], IMPORT_STUB)
            if "DW_AT_name" in line and not named:
                source = re.sub(r"^\./", "", re.sub(r".*: ", "", line))
                found[files[current]] = source
                named = True
    return {part: found.get(part, NO_DEBUG_PATH) for part in parts}


class CopyrightFile:
    """A machine-readable copyright file, as debian.copyright reads it."""

    def __init__(self, path: str):
        self.path = path
        with open(path, encoding="utf-8") as text:
            try:
                self._copyright = dep5.Copyright(text, strict=False)
            except (dep5.Error, ValueError) as error:
                raise SystemExit(f"{path}: {error}") from error

    def _stanza_of(self, path: str) -> dep5.FilesParagraph | None:
        """The last Files stanza that names PATH, as the copyright format asks.

        debian.copyright's own find_files_paragraph joins a stanza's globs into one pattern
        that anchors only its last glob, so that an earlier one also matches longer names:
        here each glob is a pattern of its own.
        """
        found = None
        for stanza in self._copyright.all_files_paragraphs():
            if any(dep5.globs_to_re([glob]).match(path) for glob in stanza.files):
                found = stanza
        return found

    def licence_of(self, path: str):
        """The licence that the file gives the source file PATH, or None where none."""
        stanza = self._stanza_of(path)
        if stanza is None or stanza.license is None:
            return None
        return licences.from_debian(stanza.license.synopsis)

    def declared(self):
        """The licence of the package as a whole: that of its last Files: * stanza."""
        whole = [stanza for stanza in self._copyright.all_files_paragraphs()
                 if "*" in stanza.files and stanza.license is not None]
        return licences.from_debian(whole[-1].license.synopsis) if whole else None

    def text_of(self, identifier: str) -> str | None:
        """The text of the licence IDENTIFIER: that of the first stanza whose License names it
        alone, and gives its text."""
        names = licences.debian_name(identifier)
        for stanza in self._copyright.all_paragraphs():
            licence = getattr(stanza, "license", None)
            if licence is not None and licence.synopsis in names and licence.text:
                return licence.text + "\n"
        return None
