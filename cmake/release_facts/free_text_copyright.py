"""The copyright files that are free text, as glibc's and GCC's are: debian.copyright refuses
them, and licensecheck reads the licence that they declare."""

from __future__ import annotations

import tempfile
from pathlib import Path

import licences
import source_notices

_FREE_SOFTWARE = "is free software; you can redistribute"


def is_free_text(path: str) -> bool:
    """Whether the copyright file PATH is free text, not in the machine-readable format."""
    with open(path, encoding="utf-8", errors="surrogateescape") as text:
        return not text.readline().startswith("Format: ")


def declared(paths: dict[str, str]) -> dict[str, object]:
    """The licence that each free-text copyright file of PATHS (by its package) declares for its
    package as a whole: that of its first paragraph that says what is free software, as
    licensecheck reads it. A file without such a paragraph declares none."""
    paragraphs = {}
    for package, path in paths.items():
        with open(path, encoding="utf-8", errors="surrogateescape") as text:
            found = [paragraph for paragraph in text.read().split("\n\n")
                     if _FREE_SOFTWARE in paragraph]
        if found:
            paragraphs[package] = found[0].strip("\n") + "\n"
    with tempfile.TemporaryDirectory() as scratch:
        names = {}
        for number, (package, paragraph) in enumerate(sorted(paragraphs.items())):
            names[f"{number}.txt"] = package
            Path(scratch, f"{number}.txt").write_text(paragraph, encoding="utf-8",
                                                      errors="surrogateescape")
        readings = source_notices.licensecheck(Path(scratch), sorted(names), check=".")
    return {names[file]: licences.parse(reading) for file, reading in readings.items()
            if reading != "UNKNOWN"}
